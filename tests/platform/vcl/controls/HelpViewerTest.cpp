/*
 * Drives a help viewer through the life of its windows. Open records the request and gives back a
 * handle, or 0 when no window can be shown; Close succeeds only for a window the viewer opened
 * itself and that is still there. The tests also cover handles reused by other windows, a window
 * that does not answer in time, and swapping the current viewer for the length of a scope.
 */
#include "platform/vcl/controls/HelpViewer.h"

#include <gtest/gtest.h>

namespace kv::vcl {
namespace {

TEST(HelpViewerTest, OpensRecordsAndClosesItsOwnWindows) {
  TInProcessHelpViewer viewer;
  const HWND h = viewer.Open(GetDesktopWindow(), u"/help/a.chm::/x.htm", HH_DISPLAY_TOPIC, 7);
  ASSERT_NE(h, 0u);
  EXPECT_TRUE(viewer.IsOpen(h));
  EXPECT_EQ(viewer.TargetOf(h), u"/help/a.chm::/x.htm");
  ASSERT_EQ(viewer.Requests().size(), 1u);
  EXPECT_EQ(viewer.Requests()[0].Owner, GetDesktopWindow());
  EXPECT_EQ(viewer.Requests()[0].Data, 7u);
  EXPECT_TRUE(viewer.Close(h));
  EXPECT_FALSE(viewer.IsOpen(h));
  EXPECT_FALSE(viewer.IsWindow(h));
  EXPECT_FALSE(viewer.Close(h));  // already gone
  EXPECT_FALSE(viewer.Close(0));
}

TEST(HelpViewerTest, AReusedHandleIsNotOurs) {
  TInProcessHelpViewer viewer;
  const HWND h = viewer.Open(GetDesktopWindow(), u"/a.chm", HH_DISPLAY_TOPIC, 0);
  // The window goes away without a call to Close, so the viewer has to find out for itself that
  // its handle is stale.
  viewer.CloseByUser(h);
  const HWND foreign = viewer.CreateForeignWindow();
  ASSERT_EQ(foreign, h);  // the window system hands the free handle to the next window
  EXPECT_FALSE(viewer.IsOpen(h));
  EXPECT_FALSE(viewer.Close(h));
  EXPECT_TRUE(viewer.IsWindow(foreign));  // the other window is left alone
}

TEST(HelpViewerTest, ForeignWindowsAreNeverClosed) {
  TInProcessHelpViewer viewer;
  const HWND foreign = viewer.CreateForeignWindow();
  EXPECT_FALSE(viewer.Close(foreign));
  EXPECT_TRUE(viewer.IsWindow(foreign));
}

TEST(HelpViewerTest, AnUnresponsiveWindowTimesOutAndStaysOurs) {
  TInProcessHelpViewer viewer;
  const HWND h = viewer.Open(GetDesktopWindow(), u"/a.chm", HH_DISPLAY_TOPIC, 0);
  viewer.SetResponsive(false);
  // A timed-out Close must not forget the window, or the second Close below would find nothing to
  // close.
  EXPECT_FALSE(viewer.Close(h, std::chrono::milliseconds(10)));
  EXPECT_TRUE(viewer.IsOpen(h));
  viewer.SetResponsive(true);
  EXPECT_TRUE(viewer.Close(h));
}

TEST(HelpViewerTest, UnavailableViewerShowsNothing) {
  TUnavailableHelpViewer none;
  EXPECT_EQ(none.Open(GetDesktopWindow(), u"/a.chm", HH_DISPLAY_TOPIC, 0), 0u);
  TInProcessHelpViewer viewer;
  viewer.SetAvailable(false);
  EXPECT_EQ(viewer.Open(GetDesktopWindow(), u"/a.chm", HH_DISPLAY_TOPIC, 0), 0u);
  // Requests counts attempts, so the refused Open is still recorded although no window exists.
  EXPECT_EQ(viewer.Requests().size(), 1u);
  EXPECT_EQ(viewer.WindowCount(), 0);
}

TEST(HelpViewerTest, ScopeInstallsAndRestores) {
  THelpViewer* before = &CurrentHelpViewer();
  {
    // The viewer is declared before the scope and so outlives it: the earlier viewer is current
    // again before this one is destroyed.
    TInProcessHelpViewer viewer;
    THelpViewerScope scope(viewer);
    EXPECT_EQ(&CurrentHelpViewer(), &viewer);
  }
  EXPECT_EQ(&CurrentHelpViewer(), before);
}

}  // namespace
}  // namespace kv::vcl

/*
 * Checks a hint window that shows itself at a chosen corner and hides after a timed interval.
 * ActivateHint places the window, paints it and starts the timer; the timer's tick reaches
 * TimeOut, which hides it. The fixture replaces the clock and the text metrics, so time passes
 * only through Advance and text sizes are exact.
 */
#include "graphics/vcl/KvHintWindow.h"

#include <gtest/gtest.h>

#include "platform/vcl/controls/Screen.h"

namespace kv::gfx::vcl {
namespace {

using kv::vcl::TFixedTextMetrics;
using kv::vcl::TTestClock;
using kv::vcl::TTimerClockScope;

class KvHintWindowTest : public testing::Test {
 protected:
  TTestClock FClock;
  // Declared after FClock so that the clock exists before it is installed and outlives the scope.
  // Windows are local to the tests and are gone before either.
  TTimerClockScope FClockScope{FClock};
  TFixedTextMetrics FMetrics{8, 16};
};

TEST_F(KvHintWindowTest, NewWindow) {
  TKvHintWindow hint(nullptr);
  EXPECT_EQ(hint.GetInterval(), 1000);
  EXPECT_FALSE(hint.GetTimer()->GetEnabled());
  EXPECT_EQ(hint.GetCorner(), TKvCorner::crTopLeft);
  EXPECT_EQ(hint.GetColor(), kv::vcl::clInfoBk);
  EXPECT_FALSE(hint.HandleAllocated());
  hint.SetInterval(250);
  EXPECT_EQ(hint.GetTimer()->GetInterval(), 250u);
}

TEST_F(KvHintWindowTest, EachCornerSitsAtTheGivenPosition) {
  const struct {
    TKvCorner Corner;
    TRect Expected;
  } cases[] = {
      {TKvCorner::crTopLeft, {100, 100, 160, 120}},
      {TKvCorner::crTopRight, {40, 100, 100, 120}},
      {TKvCorner::crBottomLeft, {100, 80, 160, 100}},
      {TKvCorner::crBottomRight, {40, 80, 100, 100}},
  };
  // The corner names the part of the window that lands on the rectangle's left top point, here
  // 100, 100. The size is 60 by 20, so a right corner puts Left at 100 - 60 = 40 and a bottom
  // corner puts Top at 100 - 20 = 80.
  for (const auto& c : cases) {
    TKvHintWindow hint(nullptr);
    hint.SetCorner(c.Corner);
    hint.ActivateHint(TRect{100, 100, 160, 120}, u"Hint");
    EXPECT_EQ(hint.GetBoundsRect(), c.Expected) << static_cast<int>(c.Corner);
    EXPECT_TRUE(hint.IsWindowVisible());
    EXPECT_EQ(hint.GetCaption(), u"Hint");
    EXPECT_TRUE(hint.GetTimer()->GetEnabled());
  }
}

TEST_F(KvHintWindowTest, PointActivationUsesTheHintsOwnSize) {
  TKvHintWindow hint(nullptr);
  // Must come before the activation, which measures the text to size the window.
  hint.SetTextMetrics(&FMetrics);
  hint.ActivateHint(TPoint{10, 20}, u"Hi");
  // Two characters of 8 pixels and one line of 16, with the margin of 6 and 2.
  EXPECT_EQ(hint.GetBoundsRect(), (TRect{10, 20, 10 + 16 + 6, 20 + 16 + 2}));
  hint.SetCorner(TKvCorner::crBottomRight);
  hint.ActivateHint(TPoint{100, 100}, u"Hi");
  EXPECT_EQ(hint.GetBoundsRect(), (TRect{100 - 22, 100 - 18, 100, 100}));
}

// A hint whose painting activates it again, as a handler run while showing might.
class TReentrantHint : public TKvHintWindow {
 public:
  using TKvHintWindow::TKvHintWindow;
  int Paints = 0;

 protected:
  void Paint() override {
    ++Paints;
    // Runs while the outer ActivateHint is still working, as painting happens inside it. The guard
    // must drop this call; otherwise it would replace the caption and bounds and paint again
    // without end.
    ActivateHint(TRect{500, 500, 510, 510}, u"Nested");
    TKvHintWindow::Paint();
  }
};

TEST_F(KvHintWindowTest, NestedActivationDoesNothing) {
  TReentrantHint hint(nullptr);
  hint.ActivateHint(TRect{10, 10, 50, 30}, u"Outer");
  EXPECT_EQ(hint.Paints, 1);
  EXPECT_EQ(hint.GetCaption(), u"Outer");
  EXPECT_EQ(hint.GetBoundsRect(), (TRect{10, 10, 50, 30}));
  hint.ActivateHint(TRect{20, 20, 60, 40}, u"Again");  // the guard was cleared
  EXPECT_EQ(hint.Paints, 2);
  EXPECT_EQ(hint.GetCaption(), u"Again");
}

TEST_F(KvHintWindowTest, HidesOneIntervalAfterTheTimerStarted) {
  TKvHintWindow hint(nullptr);
  hint.SetInterval(500);
  hint.ActivateHint(TRect{0, 0, 10, 10}, u"x");
  FClock.Advance(499);
  EXPECT_TRUE(hint.IsWindowVisible());
  FClock.Advance(1);
  EXPECT_FALSE(hint.IsWindowVisible());
  EXPECT_FALSE(hint.GetTimer()->GetEnabled());
  EXPECT_TRUE(hint.HandleAllocated());  // hidden, not destroyed
}

TEST_F(KvHintWindowTest, HideHintLeavesTheTimerRunning) {
  TKvHintWindow hint(nullptr);
  hint.ActivateHint(TRect{0, 0, 10, 10}, u"x");
  hint.HideHint();
  EXPECT_FALSE(hint.IsWindowVisible());
  EXPECT_TRUE(hint.GetTimer()->GetEnabled());
  // Hiding by hand doesn't cancel the pending tick. It arrives after the default 1000 and turns
  // the timer off, although the window is already hidden.
  FClock.Advance(1000);
  EXPECT_FALSE(hint.GetTimer()->GetEnabled());
}

TEST_F(KvHintWindowTest, HideHintWithoutAHandleDoesNothing) {
  TKvHintWindow hint(nullptr);
  hint.HideHint();
  EXPECT_FALSE(hint.HandleAllocated());
  hint.TimeOut(nullptr);
  EXPECT_FALSE(hint.HandleAllocated());
}

TEST_F(KvHintWindowTest, TimeOutIsVirtual) {
  struct TCounting : TKvHintWindow {
    using TKvHintWindow::TKvHintWindow;
    int TimeOuts = 0;
    void TimeOut(TObject* Sender) override {
      ++TimeOuts;
      TKvHintWindow::TimeOut(Sender);
    }
  } hint(nullptr);
  hint.ActivateHint(TRect{0, 0, 10, 10}, u"x");
  // Time for five default intervals passes, yet the count is 1 because the timer stops at its
  // first tick.
  FClock.Advance(5000);
  EXPECT_EQ(hint.TimeOuts, 1);
}

TEST_F(KvHintWindowTest, PaintsWithTheWindowFont) {
  TKvHintWindow hint(nullptr);
  hint.SetTextMetrics(&FMetrics);
  hint.GetFont()->SetName(u"Tahoma");
  hint.ActivateHint(TRect{0, 0, 40, 20}, u"Tip");
  const auto texts = hint.GetCanvas()->CallsNamed(u"DrawText");
  // The check stops the test here if nothing was drawn, since texts[0] would then read past the
  // end.
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].Font.Name, u"Tahoma");
}

}  // namespace
}  // namespace kv::gfx::vcl

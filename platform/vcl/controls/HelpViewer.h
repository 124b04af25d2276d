// The help viewer service: opens a page of a compiled help file in a viewer window, tells
// whether a window it opened is still open, and closes it again.
//
// A viewer remembers the windows it opened with their identity (the handle alone is not
// enough: once a window closes, its handle may be reused by any other window). IsOpen and
// Close act only on a handle whose current window is one this viewer opened, so closing a
// stale handle never touches a window that happens to reuse it.
//
// The default service is TUnavailableHelpViewer (no viewer on this system: Open yields 0).
// TInProcessHelpViewer keeps its windows in memory; tests and headless applications use it.
// Nothing here starts a process or opens a shell.
//
// Thread-safety: THelpViewer and TInProcessHelpViewer are synchronised (any thread).
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <vector>

#include "platform/rtl/Types.h"
#include "platform/vcl/controls/ServiceSlot.h"
#include "platform/vcl/controls/WinTypes.h"

namespace kv::vcl {

// Help commands.
inline constexpr Cardinal HH_DISPLAY_TOPIC = 0x0000;
inline constexpr Cardinal HH_DISPLAY_TOC = 0x0001;
inline constexpr Cardinal HH_DISPLAY_INDEX = 0x0002;
inline constexpr Cardinal HH_DISPLAY_SEARCH = 0x0003;
inline constexpr Cardinal HH_HELP_CONTEXT = 0x000F;
inline constexpr Cardinal HH_CLOSE_ALL = 0x0012;

// How long closing a viewer window waits for it to go.
inline constexpr std::chrono::milliseconds DefaultHelpCloseTimeout{5000};

class THelpViewer {
 public:
  THelpViewer() = default;
  THelpViewer(const THelpViewer&) = delete;
  THelpViewer& operator=(const THelpViewer&) = delete;
  virtual ~THelpViewer() = default;

  // Opens Target (a help file, optionally followed by "::/" and a page) owned by Owner with
  // Command and Data; returns the viewer's window or 0 when nothing was shown.
  HWND Open(HWND Owner, const String& Target, Cardinal Command, DWORD_PTR Data);
  // True while Wnd is a window this viewer opened and that is still open.
  bool IsOpen(HWND Wnd) const;
  // Closes Wnd when it is a window this viewer opened, waiting at most Timeout; returns
  // whether it closed. Any other handle (0, stale, reused by another window) is left alone.
  bool Close(HWND Wnd, std::chrono::milliseconds Timeout = DefaultHelpCloseTimeout);

 protected:
  // What an implementation supplies. DoOpen returns 0 when nothing was shown;
  // DoWindowIdentity gives a value that tells one window apart from any other that ever had
  // the same handle (0: no window); DoClose asks the window to close and waits.
  virtual HWND DoOpen(HWND Owner, const String& Target, Cardinal Command, DWORD_PTR Data) = 0;
  virtual UInt64 DoWindowIdentity(HWND Wnd) const = 0;
  virtual bool DoClose(HWND Wnd, std::chrono::milliseconds Timeout) = 0;

 private:
  bool IsOursLocked(HWND Wnd) const;

  mutable std::mutex FLock;
  std::map<HWND, UInt64> FOpened;  // our windows and their identities
};

// No viewer on this system: nothing opens.
class TUnavailableHelpViewer final : public THelpViewer {
 protected:
  HWND DoOpen(HWND, const String&, Cardinal, DWORD_PTR) override { return 0; }
  UInt64 DoWindowIdentity(HWND) const override { return 0; }
  bool DoClose(HWND, std::chrono::milliseconds) override { return false; }
};

// A viewer whose windows live in memory. Handles are reused once free (lowest first), as a
// window system reuses them, so tests can show a handle passing to another window.
class TInProcessHelpViewer : public THelpViewer {
 public:
  struct TRequest {
    HWND Owner = 0;
    String Target;
    Cardinal Command = 0;
    DWORD_PTR Data = 0;
  };

  // Every Open request in order, also those after which nothing was shown.
  std::vector<TRequest> Requests() const;
  // The target shown in Wnd ("" when Wnd is no window).
  String TargetOf(HWND Wnd) const;
  // Whether Wnd is any window (ours or a foreign one): the platform's window test.
  bool IsWindow(HWND Wnd) const;
  // The number of windows that exist.
  Integer WindowCount() const;
  // The user closes Wnd from its title bar.
  void CloseByUser(HWND Wnd);
  // Another program creates a window; it takes the lowest free handle, which is returned.
  HWND CreateForeignWindow();
  // A viewer that does not answer: Open still works, closing times out.
  void SetResponsive(bool Value);
  // Make Open show nothing (as when the viewer library is missing).
  void SetAvailable(bool Value);

 protected:
  HWND DoOpen(HWND Owner, const String& Target, Cardinal Command, DWORD_PTR Data) override;
  UInt64 DoWindowIdentity(HWND Wnd) const override;
  bool DoClose(HWND Wnd, std::chrono::milliseconds Timeout) override;

 private:
  struct TWindow {
    UInt64 Identity = 0;
    String Target;
  };
  HWND CreateWindowLocked(const String& Target);

  static constexpr HWND FirstHandle = 0x20000;
  mutable std::mutex FWinLock;
  std::map<HWND, TWindow> FWindows;
  std::vector<TRequest> FRequests;
  UInt64 FNextIdentity = 1;
  bool FResponsive = true;
  bool FAvailable = true;
};

// The installed help viewer (by default TUnavailableHelpViewer).
TServiceSlot<THelpViewer>& HelpViewerSlot();
inline THelpViewer& CurrentHelpViewer() { return HelpViewerSlot().Get(); }
class THelpViewerScope : public TServiceScope<THelpViewer> {
 public:
  explicit THelpViewerScope(THelpViewer& Viewer) : TServiceScope(HelpViewerSlot(), Viewer) {}
};

}  // namespace kv::vcl

/*
 * Opens and closes help windows and guards against reused handles: THelpViewer records each window
 * with an identity and compares it again before acting on the handle. Its public methods rely on
 * the virtual Do methods of a concrete viewer. The in-process viewer keeps its windows in a map
 * under a second mutex, FWinLock, which is taken while FLock is held when an identity is looked
 * up. Code holding FWinLock must therefore not call Open, IsOpen or Close, or the two locks could
 * deadlock.
 */
#include "platform/vcl/controls/HelpViewer.h"

namespace kv::vcl {

HWND THelpViewer::Open(HWND Owner, const String& Target, Cardinal Command, DWORD_PTR Data) {
  const HWND wnd = DoOpen(Owner, Target, Command, Data);
  if (wnd == 0) return 0;
  std::lock_guard<std::mutex> lock(FLock);
  // Forget windows that have gone since (closed by the user): the list stays as long as the
  // number of our open windows.
  for (auto it = FOpened.begin(); it != FOpened.end();)
    it = DoWindowIdentity(it->first) != it->second ? FOpened.erase(it) : std::next(it);
  const UInt64 identity = DoWindowIdentity(wnd);
  // The window may have gone again since DoOpen; identity 0 means no window, so nothing is
  // recorded.
  if (identity != 0) FOpened[wnd] = identity;
  return wnd;
}

bool THelpViewer::IsOursLocked(HWND Wnd) const {
  if (Wnd == 0) return false;
  const auto it = FOpened.find(Wnd);
  return it != FOpened.end() && DoWindowIdentity(Wnd) == it->second;
}

bool THelpViewer::IsOpen(HWND Wnd) const {
  std::lock_guard<std::mutex> lock(FLock);
  return IsOursLocked(Wnd);
}

bool THelpViewer::Close(HWND Wnd, std::chrono::milliseconds Timeout) {
  {
    // FLock covers the check and the bookkeeping but not DoClose, so a wait of up to Timeout does
    // not hold up IsOpen on another thread.
    std::lock_guard<std::mutex> lock(FLock);
    if (!IsOursLocked(Wnd)) {
      FOpened.erase(Wnd);  // stale: the handle may belong to another window now
      return false;
    }
  }
  const bool closed = DoClose(Wnd, Timeout);
  if (closed) {
    std::lock_guard<std::mutex> lock(FLock);
    FOpened.erase(Wnd);
  }
  return closed;
}

// --- TInProcessHelpViewer ---

std::vector<TInProcessHelpViewer::TRequest> TInProcessHelpViewer::Requests() const {
  std::lock_guard<std::mutex> lock(FWinLock);
  return FRequests;
}

String TInProcessHelpViewer::TargetOf(HWND Wnd) const {
  std::lock_guard<std::mutex> lock(FWinLock);
  const auto it = FWindows.find(Wnd);
  return it == FWindows.end() ? String() : it->second.Target;
}

bool TInProcessHelpViewer::IsWindow(HWND Wnd) const {
  std::lock_guard<std::mutex> lock(FWinLock);
  return FWindows.count(Wnd) != 0;
}

Integer TInProcessHelpViewer::WindowCount() const {
  std::lock_guard<std::mutex> lock(FWinLock);
  return static_cast<Integer>(FWindows.size());
}

// FOpened keeps its entry for the window; the identity comparison makes IsOpen answer false, and a
// later Open or Close drops the entry.
void TInProcessHelpViewer::CloseByUser(HWND Wnd) {
  std::lock_guard<std::mutex> lock(FWinLock);
  FWindows.erase(Wnd);
}

// The caller holds FWinLock. The map is sorted by handle, so the first mismatch is the lowest gap:
// with 0x20000 and 0x20002 in use, the new window gets 0x20001.
HWND TInProcessHelpViewer::CreateWindowLocked(const String& Target) {
  HWND h = FirstHandle;
  for (const auto& [wnd, w] : FWindows) {
    if (wnd != h) break;
    ++h;
  }
  // The counter only goes up, so a reused handle carries a new identity and no longer matches the
  // one in FOpened.
  FWindows[h] = TWindow{FNextIdentity++, Target};
  return h;
}

HWND TInProcessHelpViewer::CreateForeignWindow() {
  std::lock_guard<std::mutex> lock(FWinLock);
  return CreateWindowLocked(u"");
}

void TInProcessHelpViewer::SetResponsive(bool Value) {
  std::lock_guard<std::mutex> lock(FWinLock);
  FResponsive = Value;
}

void TInProcessHelpViewer::SetAvailable(bool Value) {
  std::lock_guard<std::mutex> lock(FWinLock);
  FAvailable = Value;
}

HWND TInProcessHelpViewer::DoOpen(HWND Owner, const String& Target, Cardinal Command, DWORD_PTR Data) {
  std::lock_guard<std::mutex> lock(FWinLock);
  FRequests.push_back(TRequest{Owner, Target, Command, Data});
  if (!FAvailable) return 0;
  return CreateWindowLocked(Target);
}

UInt64 TInProcessHelpViewer::DoWindowIdentity(HWND Wnd) const {
  std::lock_guard<std::mutex> lock(FWinLock);
  const auto it = FWindows.find(Wnd);
  return it == FWindows.end() ? 0 : it->second.Identity;
}

bool TInProcessHelpViewer::DoClose(HWND Wnd, std::chrono::milliseconds /*Timeout*/) {
  std::lock_guard<std::mutex> lock(FWinLock);
  // An unresponsive window never answers: the wait ends at the timeout with the window open.
  if (!FResponsive) return false;
  return FWindows.erase(Wnd) != 0;
}

TServiceSlot<THelpViewer>& HelpViewerSlot() {
  static TServiceSlot<THelpViewer> slot(std::make_unique<TUnavailableHelpViewer>());
  return slot;
}

}  // namespace kv::vcl

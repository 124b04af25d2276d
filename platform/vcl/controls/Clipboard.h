// The clipboard: text that cut and copy put there and paste takes. In-process: it is shared by
// the controls of this process only (no other program sees it).
// Thread-safety: synchronised.
#pragma once

#include <mutex>

#include "platform/rtl/Types.h"
#include "platform/vcl/controls/ServiceSlot.h"

namespace kv::vcl {

class TClipboard {
 public:
  TClipboard() = default;
  TClipboard(const TClipboard&) = delete;
  TClipboard& operator=(const TClipboard&) = delete;
  // "" when the clipboard holds no text.
  String GetAsText() const;
  void SetAsText(const String& Value);
  bool HasText() const;
  void Clear();

 private:
  mutable std::mutex FLock;
  String FText;
  bool FHasText = false;
};

TServiceSlot<TClipboard>& ClipboardSlot();
inline TClipboard& Clipboard() { return ClipboardSlot().Get(); }
class TClipboardScope : public TServiceScope<TClipboard> {
 public:
  explicit TClipboardScope(TClipboard& Board) : TServiceScope(ClipboardSlot(), Board) {}
};

}  // namespace kv::vcl

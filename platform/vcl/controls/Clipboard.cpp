/*
 * Keeps the text and its has-text flag in step by changing both under one mutex. Setting an empty
 * string still counts as holding text; only Clear resets the flag. The slot is created on first
 * use.
 */
#include "platform/vcl/controls/Clipboard.h"

namespace kv::vcl {

String TClipboard::GetAsText() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FText;
}

void TClipboard::SetAsText(const String& Value) {
  std::lock_guard<std::mutex> lock(FLock);
  FText = Value;
  FHasText = true;
}

bool TClipboard::HasText() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FHasText;
}

void TClipboard::Clear() {
  std::lock_guard<std::mutex> lock(FLock);
  FText.clear();
  FHasText = false;
}

TServiceSlot<TClipboard>& ClipboardSlot() {
  static TServiceSlot<TClipboard> slot(std::make_unique<TClipboard>());
  return slot;
}

}  // namespace kv::vcl

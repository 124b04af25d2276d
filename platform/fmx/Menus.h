// The FMX menu item: an object with a Text and a visibility whose children may be menu items
// (or any other objects).
// Thread safety: one thread at a time (the UI thread).
#pragma once

#include "platform/fmx/Controls.h"

namespace kv::fmx {

class TMenuItem : public TFmxObject {
  KV_CLASS(TMenuItem, TFmxObject)
 public:
  using TFmxObject::TFmxObject;
  const String& GetText() const { return FText; }
  void SetText(const String& Value) { FText = Value; }
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }

 private:
  String FText;
  bool FVisible = true;
};

}  // namespace kv::fmx

// The FMX font: a family name, a Single size in points and a style set, with no colour (text
// takes the canvas fill). OnChanged fires exactly once after each change of an attribute:
// once per setter call that changes a value and once per Assign, never when a setter stores
// the value already held. One thread at a time per font.
#pragma once

#include "platform/rtl/Events.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/Types.h"

namespace kv::fmx {

enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;

// The family a new font takes (and that "Default" stands for when text is drawn).
const String& DefaultFontFamily();
inline constexpr Single DefaultFontSize = 12;

class TFont : public TPersistent {
  KV_CLASS(TFont, TPersistent)
 public:
  TFont() = default;

  const String& GetFamily() const { return FFamily; }
  void SetFamily(const String& Value);
  Single GetSize() const { return FSize; }
  // Any Single is stored (a NaN size differs from every size, itself included, and so always
  // counts as a change).
  void SetSize(Single Value);
  TFontStyles GetStyle() const { return FStyle; }
  void SetStyle(TFontStyles Value);

  // Fired after every change of an attribute, with the font as sender.
  const TNotifyEvent& GetOnChanged() const { return FOnChanged; }
  void SetOnChanged(const TNotifyEvent& Value) { FOnChanged = Value; }

  // True when family, size and style are all equal.
  bool Equals(const TFont& Other) const;

 protected:
  // Copies family, size and style of another font, then fires OnChanged once.
  void DoAssign(TPersistent* Source) override;
  virtual void Change();

 private:
  String FFamily = DefaultFontFamily();
  Single FSize = DefaultFontSize;
  TFontStyles FStyle;
  TNotifyEvent FOnChanged;
};

}  // namespace kv::fmx

// The delta font of the FMX build: an FMX font that remembers which of its attributes were set
// to differ from an original font its owner supplies (OnGetOriginalFont), so the owner can
// later copy the original's other attributes into it (UpdateNonDelta) while the attributes set
// to differ stay. The FMX font has no colour: daColor is never set nor consulted. Sizes are
// compared as floats; a size that is not a number differs from every size.
//
// The delta font takes the FMX font's own change event for itself: each change recomputes
// Deltas (unless the font is comparing or copying) and then fires OnChanged, once per change.
// Thread-safety: one thread at a time.
#pragma once

#include "platform/fmx/Font.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Types.h"

namespace kv::gfx::fmx {

enum class TDeltaAttribute { daBold, daColor, daFace, daItalic, daSize, daStrikeOut, daUnderline };
using TDeltaAttributes = TSet<TDeltaAttribute, 8>;

// Asks the owner for the original font; the handler sets Font or leaves it nil.
using TFontEvent = TEvent<void(TObject* Sender, kv::fmx::TFont*& Font)>;

class TKvCustomDeltaFont : public kv::fmx::TFont {
  KV_CLASS(TKvCustomDeltaFont, kv::fmx::TFont)
 public:
  // Binds the font's change event to the delta font.
  TKvCustomDeltaFont();

  // The delta font's change event, fired after each change with the font as sender.
  const TNotifyEvent& GetOnChanged() const { return FOnChange; }
  void SetOnChanged(const TNotifyEvent& Value) { FOnChange = Value; }
  const TFontEvent& GetOnGetOriginalFont() const { return FOnGetOriginalFont; }
  void SetOnGetOriginalFont(const TFontEvent& Value) { FOnGetOriginalFont = Value; }
  TDeltaAttributes GetDeltas() const { return FDeltas; }
  // Stores the set without comparing.
  void SetDeltas(TDeltaAttributes Value) { FDeltas = Value; }
  // Deltas is written to a form file only when not empty.
  bool IsDeltasStored() const { return !FDeltas.Empty(); }

  // Replaces Deltas by the attributes in which this font differs from Font: the four style
  // flags, the family (exactly) and the size; nothing for a nil Font or while the font compares
  // or copies.
  virtual void UpdateDeltas(kv::fmx::TFont* Font);
  // Copies from Font the style flags, then the family and the size, not in Deltas; nothing for
  // a nil Font or while the font compares or copies. OnChanged still fires for each change.
  virtual void UpdateNonDelta(kv::fmx::TFont* Font);
  // The same against the font OnGetOriginalFont supplies (nothing without one).
  void UpdateDeltas();
  void UpdateNonDelta();

 protected:
  // Recomputes Deltas unless the font compares or copies.
  virtual void Changed();

 private:
  void FontChanged(TObject* Sender);
  kv::fmx::TFont* OriginalFont();

  TDeltaAttributes FDeltas;
  TFontEvent FOnGetOriginalFont;
  bool FUpdating = false;
  TNotifyEvent FOnChange;
};

class TKvDeltaFont : public TKvCustomDeltaFont {
  KV_CLASS(TKvDeltaFont, TKvCustomDeltaFont)
};

}  // namespace kv::gfx::fmx

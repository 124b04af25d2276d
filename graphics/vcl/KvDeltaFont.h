// The delta font: a font that remembers which of its attributes were set to differ from an
// original font its owner supplies (through OnGetOriginalFont), so the owner can later copy
// the original's other attributes into it (UpdateNonDelta) while the attributes set to
// differ stay as they are. Every change made to the font from outside recomputes Deltas
// against the current original; the font's change event (OnChange) fires for every change,
// and OnChanged after it.
// Thread-safety: one thread at a time.
#pragma once

#include "platform/rtl/Events.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/GraphicsObjects.h"

namespace kv::gfx::vcl {

enum class TDeltaAttribute { daBold, daColor, daFace, daItalic, daSize, daStrikeOut, daUnderline };
using TDeltaAttributes = TSet<TDeltaAttribute, 8>;

// Asks the owner for the original font; the handler sets Font or leaves it nil.
using TFontEvent = TEvent<void(TObject* Sender, kv::vcl::TFont*& Font)>;

class TKvCustomDeltaFont : public kv::vcl::TFont {
  KV_CLASS(TKvCustomDeltaFont, kv::vcl::TFont)
 public:
  const TNotifyEvent& GetOnChanged() const { return FOnChange; }
  void SetOnChanged(const TNotifyEvent& Value) { FOnChange = Value; }
  const TFontEvent& GetOnGetOriginalFont() const { return FOnGetOriginalFont; }
  void SetOnGetOriginalFont(const TFontEvent& Value) { FOnGetOriginalFont = Value; }
  TDeltaAttributes GetDeltas() const { return FDeltas; }
  // Stores the set without comparing.
  void SetDeltas(TDeltaAttributes Value) { FDeltas = Value; }
  // Deltas is written to a form file only when not empty.
  bool IsDeltasStored() const { return !FDeltas.Empty(); }

  // Replaces Deltas by the attributes in which this font differs from Font (the face name
  // compared exactly); nothing for a nil Font or while the font compares or copies.
  virtual void UpdateDeltas(kv::vcl::TFont* Font);
  // Copies from Font every attribute not in Deltas; nothing for a nil Font or while the font
  // compares or copies. Deltas stays as it is.
  virtual void UpdateNonDelta(kv::vcl::TFont* Font);
  // The same against the font OnGetOriginalFont supplies (nothing without one).
  void UpdateDeltas();
  void UpdateNonDelta();

 protected:
  // Recomputes Deltas (unless the font compares or copies), then the font's change event,
  // then OnChanged.
  void Changed() override;

 private:
  kv::vcl::TFont* OriginalFont();

  TDeltaAttributes FDeltas;
  TFontEvent FOnGetOriginalFont;
  bool FUpdating = false;
  TNotifyEvent FOnChange;
};

class TKvDeltaFont : public TKvCustomDeltaFont {
  KV_CLASS(TKvDeltaFont, TKvCustomDeltaFont)
};

}  // namespace kv::gfx::vcl

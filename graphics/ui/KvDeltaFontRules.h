// The delta font of both builds (graphics/vcl/KvDeltaFont.h and graphics/fmx/KvFmxDeltaFont.h),
// written once over the font type: the comparing and copying (the four style flags, the face
// (the VCL font's name, the FMX font's family; compared exactly), the colour where the font has
// one, and the size (compared with "!=", so a size that is not a number differs from every
// size)), and TDeltaFontBody, the state and operations both delta fonts share; each build adds
// only how it hears of its font's changes. The function templates are stateless: safe from any
// thread as far as the fonts they are given.
#pragma once

#include "platform/rtl/Events.h"
#include "platform/rtl/Types.h"

namespace kv::gfx::deltafont {

template <class TFontT>
const String& FaceOf(const TFontT& Font) {
  if constexpr (requires { Font.GetFamily(); }) return Font.GetFamily();
  else return Font.GetName();
}

template <class TFontT>
void SetFace(TFontT& Font, const String& Value) {
  if constexpr (requires { Font.SetFamily(Value); }) Font.SetFamily(Value);
  else Font.SetName(Value);
}

template <class TFontT>
constexpr bool HasColor = requires(const TFontT& Font) { Font.GetColor(); };

// Sets a flag for the scope's lifetime, clearing it also when a step raises.
struct TUpdatingScope {
  explicit TUpdatingScope(bool& Flag) : F(Flag) { F = true; }
  ~TUpdatingScope() { F = false; }
  TUpdatingScope(const TUpdatingScope&) = delete;
  TUpdatingScope& operator=(const TUpdatingScope&) = delete;
  bool& F;
};

// The style flags with the delta attribute of each.
template <class TAttr, class TStyle>
struct TStyleDelta {
  TAttr Attribute;
  TStyle Style;
};
template <class TAttr, class TStyle>
constexpr TStyleDelta<TAttr, TStyle> StyleDeltas[] = {{TAttr::daBold, TStyle::fsBold},
                                                      {TAttr::daItalic, TStyle::fsItalic},
                                                      {TAttr::daStrikeOut, TStyle::fsStrikeOut},
                                                      {TAttr::daUnderline, TStyle::fsUnderline}};

// The attributes in which Self differs from Font.
template <class TAttrs, class TAttr, class TStyle, class TFontT>
TAttrs Deltas(const TFontT& Self, const TFontT& Font) {
  TAttrs Result;
  for (const auto& d : StyleDeltas<TAttr, TStyle>)
    if (Self.GetStyle().Contains(d.Style) != Font.GetStyle().Contains(d.Style)) Result.Include(d.Attribute);
  if constexpr (HasColor<TFontT>)
    if (Self.GetColor() != Font.GetColor()) Result.Include(TAttr::daColor);
  if (FaceOf(Self) != FaceOf(Font)) Result.Include(TAttr::daFace);
  if (Self.GetSize() != Font.GetSize()) Result.Include(TAttr::daSize);
  return Result;
}

// Copies into Self, from Font, every attribute not in Deltas: the style flags (in one change),
// then the colour, the face and the size.
template <class TAttr, class TStyle, class TFontT, class TAttrs>
void CopyNonDeltas(TFontT& Self, const TFontT& Font, const TAttrs& Deltas) {
  auto Style = Self.GetStyle();
  for (const auto& d : StyleDeltas<TAttr, TStyle>)
    if (!Deltas.Contains(d.Attribute)) {
      if (Font.GetStyle().Contains(d.Style)) Style.Include(d.Style);
      else Style.Exclude(d.Style);
    }
  Self.SetStyle(Style);
  if constexpr (HasColor<TFontT>)
    if (!Deltas.Contains(TAttr::daColor)) Self.SetColor(Font.GetColor());
  if (!Deltas.Contains(TAttr::daFace)) SetFace(Self, FaceOf(Font));
  if (!Deltas.Contains(TAttr::daSize)) Self.SetSize(Font.GetSize());
}

// The attributes a delta font can differ in from its original.
enum class TDeltaAttribute { daBold, daColor, daFace, daItalic, daSize, daStrikeOut, daUnderline };
using TDeltaAttributes = TSet<TDeltaAttribute, 8>;

// Asks the owner for the original font; the handler sets Font or leaves it nil.
template <class TFontT>
using TOriginalFontEvent = TEvent<void(TObject* Sender, TFontT*& Font)>;

// The delta font over the build's font and font style: a font that remembers
// which of its attributes were set to differ from an original font its owner supplies (through
// OnGetOriginalFont), so the owner can later copy the original's other attributes into it
// (UpdateNonDelta) while the attributes set to differ stay as they are. The build's class
// recomputes Deltas on each change made from outside and fires OnChanged.
// Thread-safety: one thread at a time.
template <class TFontT, class TStyle>
class TDeltaFontBody : public TFontT {
 public:
  using TFontEvent = TOriginalFontEvent<TFontT>;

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

  // Replaces Deltas by the attributes in which this font differs from Font (the face compared
  // exactly); nothing for a nil Font or while the font compares or copies.
  virtual void UpdateDeltas(TFontT* Font) {
    if (FUpdating || !Font) return;
    TUpdatingScope updating(FUpdating);
    FDeltas = Deltas<TDeltaAttributes, TDeltaAttribute, TStyle>(static_cast<const TFontT&>(*this), *Font);
  }
  // Copies from Font every attribute not in Deltas; nothing for a nil Font or while the font
  // compares or copies. Deltas stays as it is; OnChanged still fires for each change.
  virtual void UpdateNonDelta(TFontT* Font) {
    if (FUpdating || !Font) return;
    TUpdatingScope updating(FUpdating);
    CopyNonDeltas<TDeltaAttribute, TStyle>(static_cast<TFontT&>(*this), *Font, FDeltas);
  }
  // The same against the font OnGetOriginalFont supplies (nothing without one).
  void UpdateDeltas() {
    if (TFontT* font = OriginalFont()) UpdateDeltas(font);
  }
  void UpdateNonDelta() {
    if (TFontT* font = OriginalFont()) UpdateNonDelta(font);
  }

 protected:
  // Recomputes Deltas against the original unless the font compares or copies.
  void RecomputeDeltas() {
    if (!FUpdating) UpdateDeltas();
  }
  // OnChanged, with the font as sender.
  void NotifyChanged() {
    if (FOnChange) FOnChange(this);
  }

 private:
  TFontT* OriginalFont() {
    TFontT* font = nullptr;
    if (FOnGetOriginalFont) FOnGetOriginalFont(this, font);
    return font;
  }

  TDeltaAttributes FDeltas;
  TFontEvent FOnGetOriginalFont;
  bool FUpdating = false;
  TNotifyEvent FOnChange;
};

}  // namespace kv::gfx::deltafont

// The comparing and copying behind the delta fonts of both builds (graphics/vcl/KvDeltaFont.h and
// graphics/fmx/KvFmxDeltaFont.h), written once over the font type: the four style flags, the
// face (the VCL font's name, the FMX font's family; compared exactly), the colour where the font
// has one, and the size (compared with "!=", so a size that is not a number differs from every
// size). Stateless function templates: safe from any thread as far as the fonts they are given.
#pragma once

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

}  // namespace kv::gfx::deltafont

/*
 * Holds the state of gradients, fill brushes and stroke brushes, and tells an owner when it
 * changes. Setters raise the event only for a new value. A gradient's event feeds into that of the
 * brush owning it, and assignments are arranged so that a whole copy raises one event. The bitmap
 * in a brush is its own copy, made only when needed.
 */
#include "platform/fmx/Brush.h"

#include <algorithm>
#include <cmath>

#include "platform/fmx/Bitmap.h"

namespace kv::fmx {

// The return leaves the setter that uses the macro, so an equal value raises no event and any
// statement after the macro would be skipped.
#define KV_FMX_SET(Field, Value) \
  do {                           \
    if ((Field) == (Value)) return; \
    (Field) = (Value);           \
    Change();                    \
  } while (0)

// --- TGradient ---

TGradient::TGradient() = default;

void TGradient::Change() {
  if (FOnChanged) FOnChanged(this);
}

void TGradient::AddPoint(TAlphaColor Color, Single Offset) {
  FPoints.push_back({Color, Offset});
  Change();
}

void TGradient::ClearPoints() {
  if (FPoints.empty()) return;
  FPoints.clear();
  Change();
}

void TGradient::SetStyle(TGradientStyle Value) { KV_FMX_SET(FStyle, Value); }
void TGradient::SetStartPosition(const TPointF& Value) { KV_FMX_SET(FStartPosition, Value); }
void TGradient::SetStopPosition(const TPointF& Value) { KV_FMX_SET(FStopPosition, Value); }
void TGradient::SetRadialCenter(const TPointF& Value) { KV_FMX_SET(FRadialCenter, Value); }

TAlphaColor TGradient::InterpolateColor(Single Offset) const {
  if (FPoints.empty()) return TAlphaColors::Null;
  std::vector<TGradientPoint> p = FPoints;
  // Sorts a copy, so points may be added in any order. The stable sort keeps points with equal
  // offsets in the order they were added, which decides the colours on each side of a hard edge.
  std::stable_sort(p.begin(), p.end(), [](const auto& a, const auto& b) { return a.Offset < b.Offset; });
  // Written as a negation so that a NaN offset also takes the first colour.
  if (!(Offset > p.front().Offset)) return p.front().Color;
  if (Offset >= p.back().Offset) return p.back().Color;
  for (size_t i = 1; i < p.size(); ++i) {
    // Stops at the first point not below Offset. With red at 0, blue and then green at 0.5 and
    // white at 1, an offset of 0.5 gives pure blue, while 0.6 already mixes green with white.
    if (Offset > p[i].Offset) continue;
    const double span = double{p[i].Offset} - p[i - 1].Offset;
    const double t = span > 0 ? (Offset - double{p[i - 1].Offset}) / span : 1.0;
    const auto a = TAlphaColorRec::From(p[i - 1].Color), b = TAlphaColorRec::From(p[i].Color);
    // Works in double so that falling channels go negative properly, and rounds to nearest: from 0
    // to 255 at t = 0.25 gives 63.75, stored as 64. Alpha is mixed in the same way as the colours.
    auto mix = [t](uint8_t x, uint8_t y) {
      return static_cast<uint8_t>(std::lround(x + (double{static_cast<double>(y)} - x) * t));
    };
    return TAlphaColorRec{mix(a.A, b.A), mix(a.R, b.R), mix(a.G, b.G), mix(a.B, b.B)}.Color();
  }
  return p.back().Color;
}

// Copies the fields directly instead of using the setters, so listeners get one event. The target
// keeps its own FOnChanged.
void TGradient::DoAssign(TPersistent* Source) {
  if (auto* g = dynamic_cast<TGradient*>(Source)) {
    FPoints = g->FPoints;
    FStyle = g->FStyle;
    FStartPosition = g->FStartPosition;
    FStopPosition = g->FStopPosition;
    FRadialCenter = g->FRadialCenter;
    Change();
    return;
  }
  TPersistent::DoAssign(Source);
}

// --- TBrush ---

TBrush::TBrush(TBrushKind AKind, TAlphaColor AColor)
    : FKind(AKind), FColor(AColor), FGradient(std::make_unique<TGradient>()) {
  // Passes gradient edits on as changes of the brush. The handler holds this, which is sound
  // because the brush owns the gradient.
  FGradient->SetOnChanged([this](TObject*) { Change(); });
}

TBrush::~TBrush() = default;

void TBrush::Change() {
  if (FOnChanged) FOnChanged(this);
}

void TBrush::SetKind(TBrushKind Value) { KV_FMX_SET(FKind, Value); }
void TBrush::SetColor(TAlphaColor Value) { KV_FMX_SET(FColor, Value); }
void TBrush::SetWrapMode(TWrapMode Value) { KV_FMX_SET(FWrapMode, Value); }

// Creates an empty bitmap on first use without raising an event; until it is given a size,
// PaintsNothing still holds for a bitmap brush.
TBitmap* TBrush::GetBitmap() {
  if (!FBitmap) FBitmap = std::make_unique<TBitmap>();
  return FBitmap.get();
}

void TBrush::SetBitmap(const TBitmap* Value) {
  if (!Value) {
    FBitmap.reset();
  } else {
    // The copy is complete before the old bitmap is released, so passing the brush's own bitmap
    // works.
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(const_cast<TBitmap*>(Value));
    FBitmap = std::move(copy);
  }
  Change();
}

bool TBrush::PaintsNothing() const {
  switch (FKind) {
    case TBrushKind::None:
    case TBrushKind::Resource:
      return true;
    case TBrushKind::Solid:
      // Only the alpha byte counts: 0x00FFFFFF paints nothing, whatever its colour.
      return (FColor >> 24) == 0;
    case TBrushKind::Gradient:
      // Looks at the count alone, so a gradient whose points are all transparent is still reported
      // as painting.
      return FGradient->GetCount() == 0;
    case TBrushKind::Bitmap:
      return !FBitmap || FBitmap->IsEmpty();
  }
  return true;
}

// Raises no event itself: the DoAssign that calls it does so once its own fields are copied too.
void TBrush::AssignBrushPart(const TBrush& Source) {
  FKind = Source.FKind;
  FColor = Source.FColor;
  {
    // One notification for the whole copy: the gradient's own event is held back.
    const TNotifyEvent held = FGradient->GetOnChanged();
    FGradient->SetOnChanged(nullptr);
    FGradient->Assign(Source.FGradient.get());
    FGradient->SetOnChanged(held);
  }
  if (Source.FBitmap) {
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(Source.FBitmap.get());
    FBitmap = std::move(copy);
  } else {
    FBitmap.reset();
  }
  FWrapMode = Source.FWrapMode;
}

void TBrush::DoAssign(TPersistent* Source) {
  if (auto* b = dynamic_cast<TBrush*>(Source)) {
    AssignBrushPart(*b);
    Change();
    return;
  }
  TPersistent::DoAssign(Source);
}

// --- TStrokeBrush ---

TStrokeBrush::TStrokeBrush(TBrushKind AKind, TAlphaColor AColor) : TBrush(AKind, AColor) {}

void TStrokeBrush::SetThickness(Single Value) { KV_FMX_SET(FThickness, Value); }
void TStrokeBrush::SetCap(TStrokeCap Value) { KV_FMX_SET(FCap, Value); }
void TStrokeBrush::SetJoin(TStrokeJoin Value) { KV_FMX_SET(FJoin, Value); }
void TStrokeBrush::SetDash(TStrokeDash Value) { KV_FMX_SET(FDash, Value); }

// Lengths alternate between drawn and blank, so DashDot is a dash of 3, a gap of 1, a dot of 1 and
// a gap of 1. Solid and Custom both give an empty list, so a caller must look at FDash to tell
// them apart.
std::vector<Single> TStrokeBrush::DashArray() const {
  switch (FDash) {
    case TStrokeDash::Dash:
      return {3, 1};
    case TStrokeDash::Dot:
      return {1, 1};
    case TStrokeDash::DashDot:
      return {3, 1, 1, 1};
    case TStrokeDash::DashDotDot:
      return {3, 1, 1, 1, 1, 1};
    case TStrokeDash::Solid:
    case TStrokeDash::Custom:
      break;
  }
  return {};
}

void TStrokeBrush::DoAssign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TStrokeBrush*>(Source)) {
    // Calls the shared part rather than TBrush::DoAssign, which would raise an event before the
    // stroke fields were copied.
    AssignBrushPart(*s);
    FThickness = s->FThickness;
    FCap = s->FCap;
    FJoin = s->FJoin;
    FDash = s->FDash;
    Change();
    return;
  }
  // A plain brush as source ends up here: its fill settings are copied, and thickness, cap, join
  // and dash stay as they were.
  TBrush::DoAssign(Source);
}

}  // namespace kv::fmx

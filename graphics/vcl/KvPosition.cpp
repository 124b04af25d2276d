/*
 * Holds a point whose changes are announced through OnChange and whose coordinates are streamed
 * only when they differ from a default given at construction. SetPoint is the common path for
 * Reflect, assignment and the old text property, so each of these notifies once for both
 * coordinates. SetPointNoChange is the way round that for an owner that updates several positions
 * and then reacts once itself.
 */
#include "graphics/vcl/KvPosition.h"

#include <cmath>

#include "graphics/model/KvGraphicsGeometry.h"
#include "platform/rtl/Filer.h"

namespace kv::gfx::KV_GFX_NS {

namespace {
// Coordinates closer than this count as equal when deciding what to store: far below the
// precision of a Single, so any two different Singles of ordinary size differ.
constexpr double kStoreTolerance = 1E-12;

// Subtracts in double, so the difference of two Singles is not rounded: 1 and the next Single
// above it differ by about 1.2E-7 and count as different.
bool Differs(Single Value, Single Default) {
  return std::fabs(static_cast<double>(Value) - static_cast<double>(Default)) > kStoreTolerance;
}
}  // namespace

// The property list is built per object and not shared, because its defaults vary: a scale may
// start at 1 where a position starts at 0.
TKvPosition::TKvPosition(const TPointF& ADefaultValue)
    : FY(ADefaultValue.Y),
      FX(ADefaultValue.X),
      FDefaultValue(ADefaultValue),
      FProps({
          Property<TKvPosition>(u"X", &TKvPosition::GetX, &TKvPosition::SetX)
              .Default(ADefaultValue.X)
              .Stored(&TKvPosition::IsXStored),
          Property<TKvPosition>(u"Y", &TKvPosition::GetY, &TKvPosition::SetY)
              .Default(ADefaultValue.Y)
              .Stored(&TKvPosition::IsYStored),
      }) {}

void TKvPosition::SetX(Single Value) {
  if (Value == FX) return;
  FX = Value;
  Change();
}

void TKvPosition::SetY(Single Value) {
  if (Value == FY) return;
  FY = Value;
  Change();
}

void TKvPosition::SetPoint(const TPointF& P) {
  FX = P.X;
  FY = P.Y;
  Change();
}

void TKvPosition::SetPointNoChange(const TPointF& P) {
  FX = P.X;
  FY = P.Y;
}

// Moves the point by twice its distance from the line, against the normal: (3, 4) with normal (0,
// 1) gives d = -8 and so (3, -4). A normal of another length would also change how far the point
// moves.
void TKvPosition::Reflect(const TVector& Normal) {
  const Single d = -2 * (FX * Normal.X + FY * Normal.Y);
  SetVector({FX + Normal.X * d, FY + Normal.Y * d, 1});
}

bool TKvPosition::IsXStored() const { return Differs(FX, FDefaultValue.X); }
bool TKvPosition::IsYStored() const { return Differs(FY, FDefaultValue.Y); }

void TKvPosition::DefineProperties(TFiler* Filer) {
  TPersistent::DefineProperties(Filer);
  Filer->DefineProperty(
      u"Point", [this](TReader* Reader) { SetPoint(StringToKvPoint(Reader->ReadString())); }, TWriterProc(),
      false);
}

void TKvPosition::Change() {
  if (FOnChange) FOnChange(this);
}

// The default value is not copied, so what gets stored is still judged against this object's own
// default. Other sources, nil included, go to the base class.
void TKvPosition::DoAssign(TPersistent* Source) {
  if (auto* Src = dynamic_cast<TKvPosition*>(Source)) {
    SetPoint(Src->GetPoint());
    return;
  }
  TPersistent::DoAssign(Source);
}

}  // namespace kv::gfx::KV_GFX_NS

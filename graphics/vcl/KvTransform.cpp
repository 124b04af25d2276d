/*
 * Keeps a matrix in step with four owned positions and an angle. Each position's OnChange leads to
 * MatrixChanged, which rebuilds the whole matrix from the current parts, stores it and then calls
 * Change to tell the listener. Assignment bypasses the positions' notifications and calls
 * MatrixChanged itself.
 */
#include "graphics/vcl/KvTransform.h"

#include <numbers>

#include "graphics/model/KvGraphicsGeometry.h"
#include "graphics/model/KvGraphicsMatrix.h"

namespace kv::gfx::KV_GFX_NS {

// The handler captures this, so a position must not notify once the transform is gone; the
// destructor unhooks it for that reason. It is hooked up after construction, so the starting value
// triggers no rebuild.
std::unique_ptr<TKvPosition> TKvTransform::MakePosition(const TPointF& Default) {
  auto P = New<TKvPosition>(Default);
  P->SetOnChange(TNotifyEvent([this](TObject* Sender) { MatrixChanged(Sender); }));
  return P;
}

TKvTransform::TKvTransform()
    : FPosition(MakePosition({0, 0})),
      FScale(MakePosition({1, 1})),
      FSkew(MakePosition({0, 0})),
      FRotationCenter(MakePosition({0.5f, 0.5f})) {}

TKvTransform::~TKvTransform() {
  // Freed in this order, each unhooked first so that nothing calls back into a transform
  // being destroyed.
  for (auto* P : {&FRotationCenter, &FScale, &FSkew, &FPosition}) {
    (*P)->SetOnChange(TNotifyEvent());
    P->reset();
  }
}

void TKvTransform::SetRotationAngle(Single Value) {
  if (Value == FRotationAngle) return;
  FRotationAngle = Value;
  MatrixChanged(this);
}

// With Scale (2, 2), Position (10, 0) and 90 degrees, the point (1, 0) becomes (12, 0) and is then
// turned about the origin to (0, 12).
void TKvTransform::MatrixChanged(TObject* /*Sender*/) {
  TMatrix M = KvIdentityMatrix;
  M.m31 = FPosition->GetX();
  M.m32 = FPosition->GetY();
  M.m13 = FSkew->GetX();
  M.m23 = FSkew->GetY();
  M.m11 = FScale->GetX();
  M.m22 = FScale->GetY();
  // At angle 0 the matrix is left unmultiplied and OnGetShapeRect is not called.
  if (FRotationAngle != 0) {
    const Single Radians = static_cast<Single>(FRotationAngle * std::numbers::pi / 180.0);
    TMatrix R;
    if (FOnGetShapeRect) {
      // Starts as zeros, so a handler that leaves it alone gives a rotation about the origin.
      TRectF ShapeRect{};
      FOnGetShapeRect(this, ShapeRect);
      R = CreateRotationKvMatrix(KvCenterPoint(ShapeRect), Radians);
    } else {
      R = CreateRotationKvMatrix(Radians);
    }
    // M stands on the left because points are row vectors: it applies before the rotation.
    // Swapping the two would rotate first and leave Position unrotated.
    M = KvMatrixMultiply(M, R);
  }
  // Stored complete before the notification, so a listener that reads GetMatrix sees the new one.
  FMatrix = M;
  Change();
}

void TKvTransform::Change() {
  if (FOnChanged) FOnChanged(this);
}

void TKvTransform::DoAssign(TPersistent* Source) {
  auto* Src = dynamic_cast<TKvTransform*>(Source);
  if (Src == nullptr) {
    TPersistent::DoAssign(Source);
    return;
  }
  // Ordinary setters would rebuild and notify four times, with a mix of old and new parts in
  // between.
  FPosition->SetPointNoChange(Src->FPosition->GetPoint());
  FScale->SetPointNoChange(Src->FScale->GetPoint());
  FSkew->SetPointNoChange(Src->FSkew->GetPoint());
  FRotationCenter->SetPointNoChange(Src->FRotationCenter->GetPoint());
  // A copy keeps the rotation too, so that it describes the same transformation.
  FRotationAngle = Src->FRotationAngle;
  // Rebuilt and not copied, since this transform may have its own OnGetShapeRect and so another
  // centre.
  MatrixChanged(this);
}

// One list serves all transforms, as the only default here, angle 0, is the same for each. The
// positions have no setter because the transform owns them for its whole life.
const TPropList& TKvTransform::GetPropList() const {
  static const TPropList props({
      Property<TKvTransform>(u"Position", &TKvTransform::GetPosition, nullptr),
      Property<TKvTransform>(u"Scale", &TKvTransform::GetScale, nullptr),
      Property<TKvTransform>(u"Skew", &TKvTransform::GetSkew, nullptr),
      Property<TKvTransform>(u"RotationAngle", &TKvTransform::GetRotationAngle, &TKvTransform::SetRotationAngle)
          .Default(0.0f),
      Property<TKvTransform>(u"RotationCenter", &TKvTransform::GetRotationCenter, nullptr),
  });
  return props;
}

}  // namespace kv::gfx::KV_GFX_NS

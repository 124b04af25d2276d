// TKvTransform: four positions (Position, Scale, Skew, RotationCenter) and a rotation angle
// bundled into the 3x3 matrix of a shape's transformation. Any change of a part rebuilds the
// matrix and fires OnChanged once. A point (X, Y, 1) is taken through the matrix as a row
// vector: scaled, moved by Position, then rotated (clockwise on the screen for a positive
// angle) about the origin, or about the centre of the rectangle OnGetShapeRect reports.
// Skew fills the third-column cells, which the point transform does not read; RotationCenter
// is stored and copied but the matrix does not use it.
//
// Thread-safety: none; one thread at a time.
#pragma once

#include <memory>

#include "graphics/vcl/KvPosition.h"

namespace kv::gfx::KV_GFX_NS {

class TKvTransform : public TPersistent, public TPublishedProperties {
  KV_CLASS(TKvTransform, TPersistent)
 public:
  // The identity matrix, rotation 0, Position (0, 0), Scale (1, 1), Skew (0, 0) and
  // RotationCenter (0.5, 0.5); nothing is notified.
  TKvTransform();
  ~TKvTransform() override;

  const TMatrix& GetMatrix() const { return FMatrix; }
  TKvPosition* GetPosition() const { return FPosition.get(); }
  TKvPosition* GetScale() const { return FScale.get(); }
  TKvPosition* GetSkew() const { return FSkew.get(); }
  TKvPosition* GetRotationCenter() const { return FRotationCenter.get(); }
  // Copy the given position's point into the owned one (the caller keeps its object).
  void SetPosition(TKvPosition* Value) { FPosition->Assign(Value); }
  void SetScale(TKvPosition* Value) { FScale->Assign(Value); }
  void SetSkew(TKvPosition* Value) { FSkew->Assign(Value); }
  void SetRotationCenter(TKvPosition* Value) { FRotationCenter->Assign(Value); }
  // Degrees.
  Single GetRotationAngle() const { return FRotationAngle; }
  void SetRotationAngle(Single Value);

  const TNotifyEvent& GetOnChanged() const { return FOnChanged; }
  void SetOnChanged(const TNotifyEvent& Value) { FOnChanged = Value; }
  const TKvGetRectEvent& GetOnGetShapeRect() const { return FOnGetShapeRect; }
  void SetOnGetShapeRect(const TKvGetRectEvent& Value) { FOnGetShapeRect = Value; }

  const TPropList& GetPropList() const override;

 protected:
  virtual void Change();
  // From a TKvTransform: the four positions' coordinates (without their notifications) and
  // the rotation angle, then one rebuild of the matrix.
  void DoAssign(TPersistent* Source) override;

 private:
  void MatrixChanged(TObject* Sender);
  std::unique_ptr<TKvPosition> MakePosition(const TPointF& Default);

  TMatrix FMatrix = KvIdentityMatrix;
  Single FRotationAngle = 0;
  std::unique_ptr<TKvPosition> FPosition;
  std::unique_ptr<TKvPosition> FScale;
  std::unique_ptr<TKvPosition> FSkew;
  std::unique_ptr<TKvPosition> FRotationCenter;
  TNotifyEvent FOnChanged;
  TKvGetRectEvent FOnGetShapeRect;
};

}  // namespace kv::gfx::KV_GFX_NS

// TKvPosition: a persistent two-dimensional point with a default value, meant as a published
// sub-object of components (a position, a scale, a skew, a centre). The streamer stores X and
// Y only where they differ from the default's coordinate (also when the value is 0 and the
// default is not); an older stream's text property "Point" ("(x,y)") is still read.
//
// Thread-safety: none; one thread at a time.
#pragma once

#include "graphics/model/KvGraphicsTypes.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/TypInfo.h"

namespace kv {
class TFiler;
}

namespace kv::gfx::KV_GFX_NS {

class TKvPosition : public TPersistent, public TPublishedProperties {
  KV_CLASS(TKvPosition, TPersistent)
 public:
  // X, Y and DefaultValue start as ADefaultValue.
  explicit TKvPosition(const TPointF& ADefaultValue = {});

  Single GetX() const { return FX; }
  Single GetY() const { return FY; }
  // Store the value and notify, when it differs from the current one.
  void SetX(Single Value);
  void SetY(Single Value);
  TPointF GetPoint() const { return {FX, FY}; }
  // Stores both coordinates and notifies, even when they did not change.
  void SetPoint(const TPointF& P);
  // Stores both coordinates without a notification.
  void SetPointNoChange(const TPointF& P);
  // (X, Y, 1).
  TVector GetVector() const { return {FX, FY, 1}; }
  void SetVector(const TVector& V) { SetPoint({V.X, V.Y}); }
  const TPointF& GetDefaultValue() const { return FDefaultValue; }
  // X and Y both exactly 0.
  bool Empty() const { return FX == 0 && FY == 0; }
  // Mirrors the point at the line through the origin whose unit normal is Normal.
  void Reflect(const TVector& Normal);

  const TNotifyEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }

  bool IsXStored() const;
  bool IsYStored() const;
  const TPropList& GetPropList() const override { return FProps; }
  // The legacy text property "Point": read (through StringToKvPoint and SetPoint), never
  // written.
  void DefineProperties(TFiler* Filer) override;

 protected:
  virtual void Change();
  // From a TKvPosition: SetPoint with its point.
  void DoAssign(TPersistent* Source) override;

 private:
  TNotifyEvent FOnChange;
  Single FY = 0;
  Single FX = 0;
  TPointF FDefaultValue;
  // The published X and Y with this position's default (the filer leaves out default values).
  TPropList FProps;
};

}  // namespace kv::gfx::KV_GFX_NS

// Rectangle objects for component properties: TKvCustomRect holds an integer rectangle and
// TKvCustomKvRect a Single one, each with side and size properties that stream with the
// owning component (a property at its default 0 is left out) and a change event that fires
// on every change. The published descendants choose which properties stream.
//
// Integer sides and sizes are computed in 64 bits: a result outside the Integer range raises
// EIntOverflow and leaves the rectangle as it was. Comparisons in the float class are exact.
// One thread at a time per object.
#pragma once

#include "graphics/model/KvGraphicsTypes.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Geometry.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/TypInfo.h"

namespace kv::gfx::KV_GFX_NS {

// The indexes of the six size properties.
enum class TKvRectSize : Integer { Left = 0, Top = 1, Right = 2, Bottom = 3, Height = 4, Width = 5 };

class TKvCustomRect : public TPersistent {
  KV_CLASS(TKvCustomRect, TPersistent)
 public:
  const TRect& GetBoundsRect() const { return FBoundsRect; }
  // Stores R and runs Change, even when R is the current rectangle.
  virtual void SetBoundsRect(const TRect& R);
  const TNotifyEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }

  // Index 0 Left, 1 Top, 2 Right, 3 Bottom, 4 Height (Bottom - Top); any other index the
  // width (Right - Left).
  virtual Integer GetSize(Integer Index) const;
  // Sets the side per index (Height moves Bottom, Width moves Right; Left and Top do not move
  // the opposite side) and runs Change; nothing happens when the value is already there.
  virtual void SetSize(Integer Index, Integer Value);
  // Moves the top-left to (X, Y) keeping the size; nothing happens when it is already there.
  virtual void MoveTo(Integer X, Integer Y);
  // Moves the sides by (DX, DY); Change runs when either is not 0.
  virtual void Translate(Integer DX, Integer DY);
  // Grows by DX div 2 left and right and DY div 2 top and bottom (a negative value shrinks);
  // Change runs always.
  virtual void Scale(Integer DX, Integer DY);

  Integer GetLeft() const { return GetSize(0); }
  void SetLeft(Integer Value) { SetSize(0, Value); }
  Integer GetTop() const { return GetSize(1); }
  void SetTop(Integer Value) { SetSize(1, Value); }
  Integer GetRight() const { return GetSize(2); }
  void SetRight(Integer Value) { SetSize(2, Value); }
  Integer GetBottom() const { return GetSize(3); }
  void SetBottom(Integer Value) { SetSize(3, Value); }
  Integer GetHeight() const { return GetSize(4); }
  void SetHeight(Integer Value) { SetSize(4, Value); }
  Integer GetWidth() const { return GetSize(5); }
  void SetWidth(Integer Value) { SetSize(5, Value); }

 protected:
  // Copies another TKvCustomRect and runs Change; other sources go to the inherited
  // assignment (EConvertError unless the source can assign itself).
  void DoAssign(TPersistent* Source) override;
  // Fires OnChange when a handler is set.
  virtual void Change();

 private:
  TRect FBoundsRect;
  TNotifyEvent FOnChange;
};

class TKvCustomKvRect : public TPersistent {
  KV_CLASS(TKvCustomKvRect, TPersistent)
 public:
  const TRectF& GetBoundsRect() const { return FBoundsRect; }
  virtual void SetBoundsRect(const TRectF& R);
  const TNotifyEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }

  virtual Single GetSize(Integer Index) const;
  virtual void SetSize(Integer Index, Single Value);
  virtual void MoveTo(Single X, Single Y);
  virtual void Translate(Single DX, Single DY);
  // Grows by DX / 2 left and right and DY / 2 top and bottom; Change runs always.
  virtual void Scale(Single DX, Single DY);

  Single GetLeft() const { return GetSize(0); }
  void SetLeft(Single Value) { SetSize(0, Value); }
  Single GetTop() const { return GetSize(1); }
  void SetTop(Single Value) { SetSize(1, Value); }
  Single GetRight() const { return GetSize(2); }
  void SetRight(Single Value) { SetSize(2, Value); }
  Single GetBottom() const { return GetSize(3); }
  void SetBottom(Single Value) { SetSize(3, Value); }
  Single GetHeight() const { return GetSize(4); }
  void SetHeight(Single Value) { SetSize(4, Value); }
  Single GetWidth() const { return GetSize(5); }
  void SetWidth(Single Value) { SetSize(5, Value); }

 protected:
  // Copies another TKvCustomKvRect and runs Change; anything else goes to the inherited
  // assignment.
  void DoAssign(TPersistent* Source) override;
  virtual void Change();

 private:
  TRectF FBoundsRect;
  TNotifyEvent FOnChange;
};

// Publishes Left, Top, Right and Bottom.
class TKvObjectRect : public TKvCustomRect, public TPublishedProperties {
  KV_CLASS(TKvObjectRect, TKvCustomRect)
 public:
  const TPropList& GetPropList() const override;
};

// Publishes Left, Top, Right, Bottom, Height and Width.
class TObjectSize : public TKvCustomRect, public TPublishedProperties {
  KV_CLASS(TObjectSize, TKvCustomRect)
 public:
  const TPropList& GetPropList() const override;
};

// Publishes the float Left, Top, Right and Bottom.
class TKvObjectKvRect : public TKvCustomKvRect, public TPublishedProperties {
  KV_CLASS(TKvObjectKvRect, TKvCustomKvRect)
 public:
  const TPropList& GetPropList() const override;
};

}  // namespace kv::gfx::KV_GFX_NS

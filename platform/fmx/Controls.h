// The headless FMX object and control model. A TFmxObject is a component with a parent (where
// it is shown) and an ordered list of children; its owner (which frees it) is set apart from
// its parent. Each object carries two free tags, TagString and TagObject. A TControl adds
// bounds in its parent's coordinates, padding, visibility, mouse hit-testing, an alignment and
// the canvas its text is measured with (a control's own canvas, else its parent's).
//
// Freeing an object frees the objects it owns, then takes the remaining children off it and
// takes it off its parent.
// Thread safety: one thread at a time (the UI thread).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/fmx/Canvas.h"
#include "platform/rtl/Components.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Geometry.h"
#include "platform/rtl/Types.h"

namespace kv::fmx {

class TFmxObject : public TComponent {
  KV_CLASS(TFmxObject, TComponent)
 public:
  explicit TFmxObject(TComponent* AOwner);
  ~TFmxObject() override;

  TFmxObject* GetParent() const { return FParent; }
  // Moves the object to the end of Value's children (nil: shown nowhere). EInvalidOperation
  // when Value is the object itself or one of its descendants.
  void SetParent(TFmxObject* Value);
  Integer GetChildrenCount() const { return static_cast<Integer>(FChildren.size()); }
  // EListError when Index is out of range.
  TFmxObject* GetChild(Integer Index) const;
  void AddObject(TFmxObject* AObject) { if (AObject) AObject->SetParent(this); }
  void RemoveObject(TFmxObject* AObject) { if (AObject && AObject->FParent == this) AObject->SetParent(nullptr); }
  // Puts the object last among its parent's children, where it is drawn over its siblings.
  void BringToFront();
  void SendToBack();

  // How many times, on the calling thread, an object has left a parent (moved elsewhere,
  // removed, or let go by a parent being freed). A walk over children that calls back into
  // the caller reads it around each call: when it moved, objects the walk holds may be gone.
  static uint64_t GetDepartures();

  const String& GetTagString() const { return FTagString; }
  void SetTagString(const String& Value) { FTagString = Value; }
  TObject* GetTagObject() const { return FTagObject; }
  void SetTagObject(TObject* Value) { FTagObject = Value; }

 protected:
  // A child joined (or left) this object.
  virtual void DoAddObject(TFmxObject*) {}
  virtual void DoRemoveObject(TFmxObject*) {}

 private:
  TFmxObject* FParent = nullptr;
  std::vector<TFmxObject*> FChildren;
  String FTagString;
  TObject* FTagObject = nullptr;
};

// Inner margins of a control.
struct TBounds {
  Single Left = 0;
  Single Top = 0;
  Single Right = 0;
  Single Bottom = 0;
  constexpr bool operator==(const TBounds&) const = default;
};

enum class TAlignLayout { None, Top, Left, Right, Bottom, Client, Contents };

class TControl : public TFmxObject {
  KV_CLASS(TControl, TFmxObject)
 public:
  using TFmxObject::TFmxObject;

  // Position and size in the parent's coordinates; every change goes through SetBoundsRect.
  TRectF GetBoundsRect() const { return FBounds; }
  virtual void SetBoundsRect(const TRectF& Value) { FBounds = Value; }
  void SetBounds(Single X, Single Y, Single AWidth, Single AHeight) { SetBoundsRect({X, Y, X + AWidth, Y + AHeight}); }
  Single GetWidth() const { return FBounds.Width(); }
  Single GetHeight() const { return FBounds.Height(); }
  TBounds GetPadding() const { return FPadding; }
  void SetPadding(const TBounds& Value) { FPadding = Value; }
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  bool GetHitTest() const { return FHitTest; }
  void SetHitTest(bool Value) { FHitTest = Value; }
  TAlignLayout GetAlign() const { return FAlign; }
  void SetAlign(TAlignLayout Value) { FAlign = Value; }

  // The canvas that measures and draws this control: its own, else the nearest parent
  // control's; nil when none has one.
  TCanvas* GetCanvas() const;
  // Gives the control a canvas of its own (a form's, say); not owned.
  void SetCanvas(TCanvas* Value) { FCanvas = Value; }

 private:
  TRectF FBounds{0, 0, 0, 0};
  TBounds FPadding;
  bool FVisible = true;
  bool FHitTest = true;
  TAlignLayout FAlign = TAlignLayout::None;
  TCanvas* FCanvas = nullptr;
};

}  // namespace kv::fmx

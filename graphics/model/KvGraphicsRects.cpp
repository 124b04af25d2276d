/*
 * Keeps one bounds rectangle per object, in an Integer and a Single variant, and reports changes
 * through FOnChange. Edges, height and width are reached by index, and the property lists at the
 * end bind published names to those indices, so a value set by name takes the same SetSize path as
 * one set in code. The mutators store the new bounds first and then call Change, so a handler sees
 * the new state. The Integer variant checks its sums for range before storing them, while the
 * Single one adds offsets and sizes in double and narrows the result.
 */
#include "graphics/model/KvGraphicsRects.h"

#include "common/routines/HelperFunctions.h"

#include "graphics/model/KvGraphicsGeometry.h"
#include "platform/rtl/Exceptions.h"

namespace kv::gfx::KV_GFX_NS {

namespace {
Integer Checked(Int64 v) { return kv::gfx::detail::CheckedInteger(v); }
}  // namespace

// --- TKvCustomRect ---

void TKvCustomRect::SetBoundsRect(const TRect& R) {
  FBoundsRect = R;
  Change();
}

// Indices 0 to 3 are the edges, 4 is the height and any other index gives the width. Both sizes
// are checked because the distance between two valid edges can exceed an Integer: from -2000000000
// to 2000000000 it is 4000000000.
Integer TKvCustomRect::GetSize(Integer Index) const {
  const TRect& r = FBoundsRect;
  switch (Index) {
    case 0: return r.Left;
    case 1: return r.Top;
    case 2: return r.Right;
    case 3: return r.Bottom;
    case 4: return Checked(r.Height());
    default: return Checked(r.Width());
  }
}

// An edge moves alone and so changes the size, while height and width keep Top and Left. With Left
// 10 and Right 50, index 0 set to 20 leaves a width of 30, but index 5 set to 100 puts Right at
// 110. An equal value returns without a notification.
void TKvCustomRect::SetSize(Integer Index, Integer Value) {
  if (GetSize(Index) == Value) return;
  // The work is done on a copy, so a sum refused by Checked leaves the bounds untouched.
  TRect r = FBoundsRect;
  switch (Index) {
    case 0: r.Left = Value; break;
    case 1: r.Top = Value; break;
    case 2: r.Right = Value; break;
    case 3: r.Bottom = Value; break;
    case 4: r.Bottom = Checked(Int64{r.Top} + Value); break;
    default: r.Right = Checked(Int64{r.Left} + Value); break;
  }
  FBoundsRect = r;
  Change();
}

void TKvCustomRect::MoveTo(Integer X, Integer Y) {
  const TRect& r = FBoundsRect;
  if (r.Left == X && r.Top == Y) return;
  // The size is kept: {10, 10, 50, 30} moved to (0, 0) becomes {0, 0, 40, 20}. The new value is
  // complete before it is assigned, so r still reads the old edges.
  FBoundsRect = {X, Y, Checked(X + r.Width()), Checked(Y + r.Height())};
  Change();
}

void TKvCustomRect::Translate(Integer DX, Integer DY) {
  if (DX == 0 && DY == 0) return;
  const TRect& r = FBoundsRect;
  FBoundsRect = {Checked(Int64{r.Left} + DX), Checked(Int64{r.Top} + DY), Checked(Int64{r.Right} + DX),
                 Checked(Int64{r.Bottom} + DY)};
  Change();
}

void TKvCustomRect::Scale(Integer DX, Integer DY) {
  // Halves truncated towards zero; an edge pushed past the Integer range raises and leaves the
  // rectangle as it was.
  FBoundsRect = ::kv::ScaleRect(FBoundsRect, DX, DY);
  Change();
}

// Takes over the bounds only; this object's own FOnChange stays and is the one called. A source of
// another type, or null, goes to the base class.
void TKvCustomRect::DoAssign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TKvCustomRect*>(Source)) {
    FBoundsRect = src->FBoundsRect;
    Change();
    return;
  }
  TPersistent::DoAssign(Source);
}

void TKvCustomRect::Change() {
  if (FOnChange) FOnChange(this);
}

// --- TKvCustomKvRect ---

void TKvCustomKvRect::SetBoundsRect(const TRectF& R) {
  FBoundsRect = R;
  Change();
}

Single TKvCustomKvRect::GetSize(Integer Index) const {
  const TRectF& r = FBoundsRect;
  switch (Index) {
    case 0: return r.Left;
    case 1: return r.Top;
    case 2: return r.Right;
    case 3: return r.Bottom;
    case 4: return KvRectHeight(r);
    default: return KvRectWidth(r);
  }
}

void TKvCustomKvRect::SetSize(Integer Index, Single Value) {
  if (GetSize(Index) == Value) return;
  TRectF& r = FBoundsRect;
  switch (Index) {
    case 0: r.Left = Value; break;
    case 1: r.Top = Value; break;
    case 2: r.Right = Value; break;
    case 3: r.Bottom = Value; break;
    // The sum is rounded to single precision only once, on its way into the edge.
    case 4: r.Bottom = static_cast<Single>(double{r.Top} + Value); break;
    default: r.Right = static_cast<Single>(double{r.Left} + Value); break;
  }
  Change();
}

void TKvCustomKvRect::MoveTo(Single X, Single Y) {
  const TRectF r = FBoundsRect;
  if (r.Left == X && r.Top == Y) return;
  FBoundsRect = {X, Y, static_cast<Single>(X + (double{r.Right} - r.Left)),
                 static_cast<Single>(Y + (double{r.Bottom} - r.Top))};
  Change();
}

void TKvCustomKvRect::Translate(Single DX, Single DY) {
  if (DX == 0 && DY == 0) return;
  TRectF& r = FBoundsRect;
  if (DX != 0) {
    r.Left = static_cast<Single>(double{r.Left} + DX);
    r.Right = static_cast<Single>(double{r.Right} + DX);
  }
  if (DY != 0) {
    r.Top = static_cast<Single>(double{r.Top} + DY);
    r.Bottom = static_cast<Single>(double{r.Bottom} + DY);
  }
  Change();
}

void TKvCustomKvRect::Scale(Single DX, Single DY) {
  FBoundsRect = ScaleRect(FBoundsRect, DX, DY);
  Change();
}

void TKvCustomKvRect::DoAssign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TKvCustomKvRect*>(Source)) {
    FBoundsRect = src->FBoundsRect;
    Change();
    return;
  }
  TPersistent::DoAssign(Source);
}

void TKvCustomKvRect::Change() {
  if (FOnChange) FOnChange(this);
}

// --- published descendants ---

namespace {
template <class C>
TPropInfo IntSize(const char16_t* Name, Integer Index) {
  // The lambdas hold only the index and are handed the object as r, which lets one static list
  // serve all instances of a class.
  return Property<C>(
             Name, [Index](C* r) { return r->GetSize(Index); },
             [Index](C* r, Integer v) { r->SetSize(Index, v); })
      .Default(0);
}
template <class C>
TPropInfo FloatSize(const char16_t* Name, Integer Index) {
  return Property<C>(
             Name, [Index](C* r) { return r->GetSize(Index); },
             [Index](C* r, Single v) { r->SetSize(Index, v); })
      .Default(0.0f);
}
}  // namespace

const TPropList& TKvObjectRect::GetPropList() const {
  static const TPropList props({IntSize<TKvObjectRect>(u"Left", 0), IntSize<TKvObjectRect>(u"Top", 1),
                                IntSize<TKvObjectRect>(u"Right", 2), IntSize<TKvObjectRect>(u"Bottom", 3)});
  return props;
}

// Height and Width overlap with Bottom and Right: writing one of them moves that edge, so the six
// values are not independent.
const TPropList& TObjectSize::GetPropList() const {
  static const TPropList props({IntSize<TObjectSize>(u"Left", 0), IntSize<TObjectSize>(u"Top", 1),
                                IntSize<TObjectSize>(u"Right", 2), IntSize<TObjectSize>(u"Bottom", 3),
                                IntSize<TObjectSize>(u"Height", 4), IntSize<TObjectSize>(u"Width", 5)});
  return props;
}

const TPropList& TKvObjectKvRect::GetPropList() const {
  static const TPropList props({FloatSize<TKvObjectKvRect>(u"Left", 0), FloatSize<TKvObjectKvRect>(u"Top", 1),
                                FloatSize<TKvObjectKvRect>(u"Right", 2),
                                FloatSize<TKvObjectKvRect>(u"Bottom", 3)});
  return props;
}

}  // namespace kv::gfx::KV_GFX_NS

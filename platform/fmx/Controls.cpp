/*
 * Keeps both sides of the object tree's links, a child's parent and the parent's child list, in
 * step while objects join, move and die. SetParent does the moving and tells the old parent, then
 * the new one. A per-thread count rises when children part from a parent, and reordering siblings
 * leaves it alone.
 */
#include "platform/fmx/Controls.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"

namespace kv::fmx {

namespace {
// The objects of one tree live on one thread, so each thread counts its own departures.
thread_local uint64_t Departures = 0;
}  // namespace

uint64_t TFmxObject::GetDepartures() { return Departures; }

TFmxObject::TFmxObject(TComponent* AOwner) : TComponent(AOwner) {}

TFmxObject::~TFmxObject() {
  // The owned objects go first, while this object is still whole for their leaving.
  DestroyComponents();
  // One step covers all the children let go here; they get no DoRemoveObject call.
  if (!FChildren.empty()) ++Departures;
  for (TFmxObject* child : FChildren) child->FParent = nullptr;
  FChildren.clear();
  if (FParent) SetParent(nullptr);
}

void TFmxObject::SetParent(TFmxObject* Value) {
  if (Value == FParent) return;
  // The walk up from Value runs before any link changes, so a refused move leaves the tree as it
  // was.
  for (TFmxObject* p = Value; p; p = p->FParent)
    if (p == this) throw EInvalidOperation(u"An object cannot become a child of itself or of its own descendant");
  if (FParent) {
    ++Departures;
    TFmxObject* old = FParent;
    // Both links are cut before the hook runs, so DoRemoveObject sees the child already parted.
    std::erase(old->FChildren, this);
    FParent = nullptr;
    old->DoRemoveObject(this);
  }
  if (Value) {
    Value->FChildren.push_back(this);
    FParent = Value;
    Value->DoAddObject(this);
  }
}

TFmxObject* TFmxObject::GetChild(Integer Index) const {
  if (Index < 0 || Index >= GetChildrenCount()) throw EListError(u"List index out of bounds (%d)", {Index});
  return FChildren[static_cast<size_t>(Index)];
}

void TFmxObject::BringToFront() {
  if (!FParent) return;
  auto& siblings = FParent->FChildren;
  std::erase(siblings, this);
  siblings.push_back(this);
}

void TFmxObject::SendToBack() {
  if (!FParent) return;
  auto& siblings = FParent->FChildren;
  std::erase(siblings, this);
  siblings.insert(siblings.begin(), this);
}

TCanvas* TControl::GetCanvas() const {
  // The search starts at the control itself and steps over parents that are not controls.
  for (const TFmxObject* o = this; o; o = o->GetParent())
    if (const auto* c = dynamic_cast<const TControl*>(o); c && c->FCanvas) return c->FCanvas;
  return nullptr;
}

}  // namespace kv::fmx

/*
 * Maintains the parent and child links between controls and passes size changes down to the
 * children that fill their parent. SetParent keeps both sides of a link in step, and SetBounds and
 * Realign call each other down the tree until no alClient child is left.
 */
#include "platform/vcl/controls/Controls.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/controls/Forms.h"

namespace kv::vcl {

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {}

TControl::~TControl() {
  // Children are unlinked, not freed, so that their own destructors do not reach back into this
  // list.
  for (TControl* c : FControls) c->FParent = nullptr;
  FControls.clear();
  SetParent(nullptr);
}

void TControl::SetParent(TControl* Value) {
  if (Value == FParent) return;
  // Walking up from the new parent catches cycles before any link changes, so a refused move
  // leaves the tree as it was.
  for (TControl* p = Value; p; p = p->FParent)
    if (p == this) throw EInvalidOperation(u"Control cannot have itself as parent");
  if (FParent) {
    auto& list = FParent->FControls;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  FParent = Value;
  if (FParent) {
    FParent->FControls.push_back(this);
    if (FAlign == TAlign::alClient) FParent->Realign();
  }
}

TControl* TControl::GetControl(Integer Index) const {
  if (Index < 0 || Index >= GetControlCount()) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  return FControls[static_cast<size_t>(Index)];
}

TForm* TControl::GetParentForm() {
  TControl* c = this;
  while (c->FParent) c = c->FParent;
  return dynamic_cast<TForm*>(c);
}

void TControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  FLeft = ALeft;
  FTop = ATop;
  FWidth = std::max(AWidth, 0);
  FHeight = std::max(AHeight, 0);
  Realign();
}

void TControl::SetClientSize(Integer AWidth, Integer AHeight) {
  const TRect c = GetClientRect();
  // The frame is the bounds minus the client area: with width 100 and client width 90, asking for
  // 200 sets 210.
  SetBounds(FLeft, FTop, AWidth + (FWidth - (c.Right - c.Left)), AHeight + (FHeight - (c.Bottom - c.Top)));
}

void TControl::SetAlign(TAlign Value) {
  FAlign = Value;
  if (FParent) FParent->Realign();
}

void TControl::Realign() {
  const TRect r = GetClientRect();
  for (TControl* c : FControls)
    if (c->FAlign == TAlign::alClient) c->SetBoundsRect(r);
}

void TControl::Click() {
  if (FEnabled && FOnClick) FOnClick(this);
}

}  // namespace kv::vcl

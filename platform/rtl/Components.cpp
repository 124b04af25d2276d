#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Components.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/RtlConsts.h"

namespace kv {

namespace {

using enum TComponentStateItem;


bool IsIdentStart(Char c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; }
bool IsIdentChar(Char c) { return IsIdentStart(c) || (c >= u'0' && c <= u'9'); }

bool IsValidIdent(StringView s) {
  if (s.empty() || !IsIdentStart(s[0])) return false;
  return std::all_of(s.begin() + 1, s.end(), IsIdentChar);
}

bool Contains(const std::vector<TComponent*>& list, const TComponent* c) {
  return std::find(list.begin(), list.end(), c) != list.end();
}

// Passing a notification to the owned components, and freeing them, nest one call per level
// of ownership. Up to this many levels the calls nest as they come; the walk at the last of
// them takes over the levels below, so the call stack stays bounded however deep components
// are owned. Below the bound an override's code after its inherited Notification runs before
// its own components hear of it, and a component's destructor ends before its components go.
constexpr int kOwnedNesting = 64;

// The owned-component walks running on this thread.
struct TOwnedWalks {
  // Notification: how many walks nest, and the components whose components the walk at the
  // bound is still to tell, with what.
  int NotifyDepth = 0;
  struct TPending {
    TComponent* Owner;
    TComponent* Component;
    TOperation Operation;
  };
  std::vector<TPending>* NotifyPending = nullptr;
  // Freeing: how many walks nest, and the component whose walk at the bound frees the
  // components of deeper ones.
  int FreeDepth = 0;
  TComponent* FreeBase = nullptr;
};
thread_local TOwnedWalks tWalks;

}  // namespace

void TComponent::AfterConstruction() {
  TPersistent::AfterConstruction();
  if (FOwner && !Contains(FOwner->FComponents, this)) {
    TComponent* owner = std::exchange(FOwner, nullptr);
    owner->InsertComponent(this);
  }
}

TComponent::~TComponent() {
  Destroying();
  // Leaving the owner first tells the owner and its components (which drop their links to
  // this one as they hear of it); the watchers left are told next.
  if (FOwner) FOwner->RemoveComponent(this);
  while (!FFreeNotifies.empty()) {
    TComponent* watcher = FFreeNotifies.back();
    watcher->Notification(this, TOperation::opRemove);
    // An override that skipped the inherited step leaves the link: drop it here, so the loop
    // ends and the watcher keeps no pointer to this component.
    if (Contains(FFreeNotifies, watcher)) {
      RemoveNotification(watcher);
      watcher->RemoveNotification(this);
    }
  }
  DestroyComponents();
}

HRESULT TComponent::QueryInterface(const TGUID& iid, void** obj) {
  *obj = nullptr;
  if (GetInterface(iid, obj)) return S_OK;
  *obj = nullptr;
  return E_NOINTERFACE;
}

bool TComponent::GetInterface(const TGUID& iid, void** obj) {
  if (iid == IInterface::IID) {
    *obj = static_cast<IInterface*>(this);
    return true;
  }
  return false;
}

void TComponent::SetName(const String& NewName) {
  if (FName == NewName) return;
  if (!NewName.empty() && !IsValidIdent(NewName)) throw EComponentError(rtlconsts::SInvalidName, {NewName});
  if (FOwner)
    FOwner->ValidateRename(this, FName, NewName);
  else
    ValidateRename(nullptr, FName, NewName);
  FName = NewName;
}

void TComponent::ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName) {
  if (!AComponent || SameText(CurName, NewName)) return;
  const TComponent* other = FindComponent(NewName);
  if (other && other != AComponent) throw EComponentError(rtlconsts::SDuplicateName, {NewName});
}

TComponent* TComponent::GetComponent(Integer Index) const {
  if (Index < 0 || Index >= GetComponentCount()) RaiseListIndexError(Index);
  return FComponents[static_cast<size_t>(Index)];
}

TComponent* TComponent::FindComponent(StringView AName) const {
  if (AName.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (SameText(c->FName, AName)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (!AComponent) return;
  // An owner inside the component's own tree would make ownership circular.
  for (const TComponent* o = this; o; o = o->FOwner)
    if (o == AComponent) throw EComponentError(String(rtlconsts::SInvalidOperation));
  // The name is checked before the component leaves its current owner, so a clash leaves it
  // where it was rather than owned by nobody.
  ValidateRename(AComponent, String(), AComponent->FName);
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  Insert(AComponent);
  if (FComponentState.Contains(csDesigning)) AComponent->SetDesigning(true);
  Notification(AComponent, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (!AComponent || !Contains(FComponents, AComponent)) {
    // A component that never joined (its creation did not complete) only forgets its owner.
    if (AComponent && AComponent->FOwner == this) AComponent->FOwner = nullptr;
    return;
  }
  Notification(AComponent, TOperation::opRemove);
  Remove(AComponent);
}

void TComponent::DestroyComponents() {
  if (FComponents.empty()) return;
  TOwnedWalks& walks = tWalks;
  if (walks.FreeDepth >= kOwnedNesting && walks.FreeBase != this) {
    // Below the bound: the walk at the bound takes these components over and frees them next,
    // the last first, as this loop would have.
    for (TComponent* c : FComponents) c->FOwner = walks.FreeBase;
    walks.FreeBase->FComponents.insert(walks.FreeBase->FComponents.end(), FComponents.begin(), FComponents.end());
    FComponents.clear();
    return;
  }
  TComponent* const base = walks.FreeBase;
  if (++walks.FreeDepth == kOwnedNesting) walks.FreeBase = this;
  while (!FComponents.empty()) {
    TComponent* c = FComponents.back();
    FComponents.pop_back();
    c->FOwner = nullptr;
    std::unique_ptr<TComponent> dropped(c);
  }
  --walks.FreeDepth;
  walks.FreeBase = base;
}

void TComponent::Insert(TComponent* AComponent) {
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
}

void TComponent::Remove(TComponent* AComponent) {
  std::erase(FComponents, AComponent);
  AComponent->FOwner = nullptr;
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  // A component on its way out takes no new watchers: the link would outlive it.
  if (FComponentState.Contains(csDestroying) || AComponent->FComponentState.Contains(csDestroying)) return;
  if (!Contains(FFreeNotifies, AComponent)) {
    FFreeNotifies.push_back(AComponent);
    AComponent->FreeNotification(this);
  }
  FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  RemoveNotification(AComponent);
  AComponent->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* AComponent) {
  std::erase(FFreeNotifies, AComponent);
  if (FFreeNotifies.empty()) FComponentState.Exclude(csFreeNotification);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == TOperation::opRemove && AComponent) RemoveFreeNotification(AComponent);
  NotifyComponents(AComponent, Operation);
}

void TComponent::NotifyComponents(TComponent* AComponent, TOperation Operation) {
  if (FComponents.empty()) return;
  TOwnedWalks& walks = tWalks;
  if (walks.NotifyDepth >= kOwnedNesting) {
    // Below the bound: the walk at the bound tells these components when the call it is in
    // returns.
    walks.NotifyPending->push_back({this, AComponent, Operation});
    return;
  }
  std::vector<TOwnedWalks::TPending>* const outer = walks.NotifyPending;
  struct TLeave {
    TOwnedWalks& Walks;
    std::vector<TOwnedWalks::TPending>* Outer;
    ~TLeave() {
      --Walks.NotifyDepth;
      Walks.NotifyPending = Outer;
    }
  } leave{walks, outer};
  // The owned components may change while they hear of it: each owner is walked down, clamping
  // the index.
  if (++walks.NotifyDepth < kOwnedNesting) {
    Integer i = GetComponentCount() - 1;
    while (i >= 0) {
      FComponents[static_cast<size_t>(i)]->Notification(AComponent, Operation);
      --i;
      if (i >= GetComponentCount()) i = GetComponentCount() - 1;
    }
    return;
  }
  // The walk at the bound: each frame is an owner whose components up to Next are still to
  // hear of it; the owners handed over by the calls below join the stack.
  std::vector<TOwnedWalks::TPending> pending;
  walks.NotifyPending = &pending;
  struct TFrame {
    TOwnedWalks::TPending Walk;
    Integer Next;
  };
  std::vector<TFrame> frames{{{this, AComponent, Operation}, GetComponentCount() - 1}};
  while (!frames.empty()) {
    TFrame& top = frames.back();
    TComponent* owner = top.Walk.Owner;
    if (top.Next >= owner->GetComponentCount()) top.Next = owner->GetComponentCount() - 1;
    if (top.Next < 0) {
      frames.pop_back();
      continue;
    }
    TComponent* c = owner->FComponents[static_cast<size_t>(top.Next--)];
    const TOwnedWalks::TPending walk = top.Walk;
    c->Notification(walk.Component, walk.Operation);
    // Owners handed over during the call come next, the first of them first.
    for (auto it = pending.rbegin(); it != pending.rend(); ++it)
      frames.push_back({*it, it->Owner->GetComponentCount() - 1});
    pending.clear();
  }
}

void TComponent::SetDesigning(bool Value, bool SetChildren) {
  std::vector<TComponent*> pending{this};
  while (!pending.empty()) {
    TComponent* c = pending.back();
    pending.pop_back();
    if (Value)
      c->FComponentState.Include(csDesigning);
    else
      c->FComponentState.Exclude(csDesigning);
    if (SetChildren) pending.insert(pending.end(), c->FComponents.begin(), c->FComponents.end());
  }
}

void TComponent::Loading() { FComponentState.Include(csLoading); }

void TComponent::Loaded() { FComponentState.Exclude(csLoading); }

void TComponent::LoadFailed() { Loaded(); }

void TComponent::Destroying() {
  std::vector<TComponent*> pending{this};
  while (!pending.empty()) {
    TComponent* c = pending.back();
    pending.pop_back();
    if (c->FComponentState.Contains(csDestroying)) continue;
    c->FComponentState.Include(csDestroying);
    pending.insert(pending.end(), c->FComponents.begin(), c->FComponents.end());
  }
}

}  // namespace kv

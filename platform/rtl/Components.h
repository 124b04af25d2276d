// Components: persistent objects with an owner, a name unique among the owner's components,
// free notification and a state (loading, designing, destroying, ...).
//
// Ownership: an owner frees the components it still lists when it is destroyed (last first).
// A component destroyed by other code first leaves its owner and tells the components that
// watch it, so an owner never frees a component twice. A component made with an owner joins it
// when its creation completes (AfterConstruction, which kv::New and class references run), so
// the owner's Notification(opInsert) sees the whole component, and belongs to the owner from
// then on: code that keeps the unique_ptr kv::New returns must free it before the owner (or
// release it). Components answer interface queries but are not reference counted.
#pragma once

#include <vector>

#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/Types.h"

namespace kv {

enum class TOperation { opInsert, opRemove };

enum class TComponentStateItem {
  csLoading,
  csReading,
  csWriting,
  csDestroying,
  csDesigning,
  csAncestor,
  csUpdating,
  csFixups,
  csFreeNotification,
  csInline,
  csDesignInstance
};
using TComponentState = TSet<TComponentStateItem>;

// Thread safety: one thread at a time.
class TComponent : public TPersistent, public virtual IInterface {
  KV_CLASS(TComponent, TPersistent)
 public:
  // Class references create components with their owner.
  using TCtorArg = TComponent*;

  // AOwner (nil: none) is the component's owner from here on (names are checked against its
  // components); the component joins it in AfterConstruction.
  explicit TComponent(TComponent* AOwner) : FOwner(AOwner) {}
  // Marks the component and its children destroying, tells its watchers (Notification
  // opRemove), frees its components and leaves its owner.
  ~TComponent() override;

  // Joins the owner given to the constructor (InsertComponent). Overrides call this first.
  void AfterConstruction() override;

  // IInterface without reference counting: _AddRef/_Release return -1.
  HRESULT QueryInterface(const TGUID& iid, void** obj) override;
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }
  // Answers a query for an interface this class implements (see KV_INTERFACES).
  virtual bool GetInterface(const TGUID& iid, void** obj);

  const String& GetName() const { return FName; }
  // Raises EComponentError for a name that is not an identifier ("" is allowed) or that
  // another component of the same owner has (letter case ignored).
  virtual void SetName(const String& NewName);
  TComponent* GetOwner() override { return FOwner; }
  String GetNamePath() override { return FName; }

  Integer GetComponentCount() const { return static_cast<Integer>(FComponents.size()); }
  // EListError when Index is out of range.
  TComponent* GetComponent(Integer Index) const;
  // The owned component named AName (letter case ignored), or nil; nil for "".
  TComponent* FindComponent(StringView AName) const;
  // Takes AComponent from its current owner into this one (name checked first), then
  // Notification(AComponent, opInsert).
  void InsertComponent(TComponent* AComponent);
  // Notification(AComponent, opRemove), then unlists it: the caller owns it afterwards.
  // Nothing happens when AComponent is not listed here.
  void RemoveComponent(TComponent* AComponent);
  // Frees every owned component, last first (past 64 nested levels after the owner's end).
  void DestroyComponents();

  // AComponent is told (Notification opRemove) when this component is destroyed, and this one
  // when AComponent is, whoever their owners are. Nothing happens while either is destroying.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  TComponentState GetComponentState() const { return FComponentState; }
  // Includes or excludes csDesigning here and, with SetChildren, in the owned components.
  void SetDesigning(bool Value, bool SetChildren = true);
  // Marks the component as being loaded (csLoading) until Loaded.
  virtual void Loading();
  // Called when loading finished; clears csLoading.
  virtual void Loaded();
  // Called in place of Loaded when the read that Loading began failed, so that a component can
  // put back what the read changed. Here: Loaded.
  virtual void LoadFailed();

  NativeInt GetTag() const { return FTag; }
  void SetTag(NativeInt Value) { FTag = Value; }

 protected:
  // Told about a component inserted into or removed from the owner (and its components), and
  // about a watched component being destroyed (from its TComponent destructor: compare the
  // pointer, read its name). The base drops a free-notification link on opRemove and passes the
  // call on to the owned components (nested up to 64 levels; deeper ones hear of it once the
  // call at that level has returned, so the stack stays bounded); overrides call it.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  // Raises EComponentError when AComponent, owned here, cannot be renamed to NewName.
  virtual void ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName);

 private:
  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);
  void RemoveNotification(TComponent* AComponent);
  // Passes Notification on to the owned components (and so to theirs), the last first.
  void NotifyComponents(TComponent* AComponent, TOperation Operation);
  void Destroying();

  TComponent* FOwner = nullptr;
  String FName;
  NativeInt FTag = 0;
  TComponentState FComponentState;
  std::vector<TComponent*> FComponents;     // owned: freed by this component
  std::vector<TComponent*> FFreeNotifies;  // watched and watching, not owned
};

}  // namespace kv

// Reference-counted iterators that adapt lists and string lists to the library's iterator
// interfaces:
//   TStringsIterator   a platform string list, as IStringIterator (strings), IObjectIterator
//                      and IIterator (the attached objects);
//   TListIterator      a platform pointer list, as IObjectIterator and IIterator;
//   TFreeListIterator  a TFreeList, as IObjectIterator and IIterator;
//   interfacecollections::TInterfaceListIterator   a platform TInterfaceList or a
//                      TGInterfaceList, as IInterfaceIterator (any other object: count 0 and
//                      nil elements).
// Each starts before the first element. The count is read on every call and elements are read
// by position through the collection's own range-checked access, so changes to the collection
// are seen at once, and reading outside it raises the collection's index error. An iterator
// neither owns nor counts its collection, which must outlive it.
#pragma once

#include <cstdint>

#include "common/interfaces/CommonInterfaces.h"
#include "common/containers/GLists.FreeList.h"
#include "common/containers/InterfaceCollections.Lists.h"
#include "common/containers/IteratorBridge.h"
#include "platform/rtl/InterfaceList.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/StringList.h"

namespace kv {

// Thread safety: one thread at a time; the collection is read without a lock.
class TStringsIterator : public TInterfacedObject,
                         public TIteratorBridge<IStringIterator>,
                         public TIteratorBridge<IObjectIterator>,
                         public TIteratorBridge<IIterator> {
  KV_CLASS(TStringsIterator, TInterfacedObject)
  KV_INTERFACES(TInterfacedObject, IStringIterator, IObjectIterator, IIterator)
 public:
  explicit TStringsIterator(TStrings* AStrings) : FStrings(AStrings) {}

  int32_t GetCount() override { return FStrings->GetCount(); }
  bool HasMoreElements() override { return FIndex < GetCount() - 1; }
  void Reset() override { FIndex = -1; }
  TStrings* GetStrings() const { return FStrings; }

  String CurrentElementS() { return FStrings->Get(FIndex); }
  String NextElementS() { return FStrings->Get(++FIndex); }
  TObject* CurrentElementO() { return FStrings->GetObject(FIndex); }
  TObject* NextElementO() { return FStrings->GetObject(++FIndex); }

 protected:
  String BridgeCurrent(IStringIterator*) override { return CurrentElementS(); }
  String BridgeNext(IStringIterator*) override { return NextElementS(); }
  TObject* BridgeCurrent(IObjectIterator*) override { return CurrentElementO(); }
  TObject* BridgeNext(IObjectIterator*) override { return NextElementO(); }
  void* BridgeCurrent(IIterator*) override { return CurrentElementO(); }
  void* BridgeNext(IIterator*) override { return NextElementO(); }

 private:
  int32_t FIndex = -1;
  TStrings* FStrings;
};

// Thread safety: one thread at a time; the collection is read without a lock.
class TListIterator : public TInterfacedObject,
                      public TIteratorBridge<IObjectIterator>,
                      public TIteratorBridge<IIterator> {
  KV_CLASS(TListIterator, TInterfacedObject)
  KV_INTERFACES(TInterfacedObject, IObjectIterator, IIterator)
 public:
  explicit TListIterator(TPointerList* AList) : FList(AList) {}

  int32_t GetCount() override { return FList->GetCount(); }
  bool HasMoreElements() override { return FIndex < GetCount() - 1; }
  void Reset() override { FIndex = -1; }
  TPointerList* GetList() const { return FList; }

 protected:
  TObject* BridgeCurrent(IObjectIterator*) override { return static_cast<TObject*>(FList->Get(FIndex)); }
  TObject* BridgeNext(IObjectIterator*) override { return static_cast<TObject*>(FList->Get(++FIndex)); }
  void* BridgeCurrent(IIterator*) override { return FList->Get(FIndex); }
  void* BridgeNext(IIterator*) override { return FList->Get(++FIndex); }

 private:
  int32_t FIndex = -1;
  TPointerList* FList;
};

// Thread safety: one thread at a time; the collection is read without a lock.
class TFreeListIterator : public TInterfacedObject,
                          public TIteratorBridge<IObjectIterator>,
                          public TIteratorBridge<IIterator> {
  KV_CLASS(TFreeListIterator, TInterfacedObject)
  KV_INTERFACES(TInterfacedObject, IObjectIterator, IIterator)
 public:
  explicit TFreeListIterator(TFreeList* AList) : FList(AList) {}

  int32_t GetCount() override { return FList->GetCount(); }
  bool HasMoreElements() override { return FIndex < GetCount() - 1; }
  void Reset() override { FIndex = -1; }
  TFreeList* GetList() const { return FList; }

 protected:
  TObject* BridgeCurrent(IObjectIterator*) override { return FList->Get(FIndex); }
  TObject* BridgeNext(IObjectIterator*) override { return FList->Get(++FIndex); }
  void* BridgeCurrent(IIterator*) override { return FList->Get(FIndex); }
  void* BridgeNext(IIterator*) override { return FList->Get(++FIndex); }

 private:
  int32_t FIndex = -1;
  TFreeList* FList;
};

namespace interfacecollections {

// Thread safety: one thread at a time; the collection is read without a lock.
class TInterfaceListIterator : public TInterfacedObject, public IInterfaceIterator {
  KV_CLASS(TInterfaceListIterator, TInterfacedObject)
  KV_INTERFACES(TInterfacedObject, IInterfaceIterator)
 public:
  explicit TInterfaceListIterator(TObject* AList);

  TIntf<IInterface> CurrentElement() override { return ItemAt(FIndex); }
  int32_t GetCount() override;
  bool HasMoreElements() override { return FIndex < GetCount() - 1; }
  TIntf<IInterface> NextElement() override { return ItemAt(++FIndex); }
  void Reset() override { FIndex = -1; }
  TObject* GetList() const { return FList; }

 private:
  TIntf<IInterface> ItemAt(int32_t Index);

  int32_t FIndex = -1;
  TObject* FList;
  TInterfaceList* FPlatformList;
  TGInterfaceList* FGList;
};

using TStringsIterator = kv::TStringsIterator;

}  // namespace interfacecollections

namespace kvinterfacecollections {
using TStringsIterator = kv::TStringsIterator;
}

}  // namespace kv

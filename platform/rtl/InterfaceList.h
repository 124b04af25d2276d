// The platform's list of interface references: the interface IInterfaceList and its
// reference-counted implementation TInterfaceList.
//
// Each entry holds one counted reference (or nil); entries are compared by reference identity
// (the IInterface pointer, which is one per object). Index errors raise EListError with the
// platform's list messages and the offending value.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Lists.h"

namespace kv {

struct IInterfaceList : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{285DEA8A-B865-11D1-AAA7-00C04FB17A72}");
  virtual TIntf<IInterface> Get(int32_t Index) = 0;
  virtual int32_t GetCapacity() = 0;
  virtual int32_t GetCount() = 0;
  virtual void Put(int32_t Index, IInterface* Item) = 0;
  virtual void SetCapacity(int32_t NewCapacity) = 0;
  virtual void SetCount(int32_t NewCount) = 0;
  virtual void Clear() = 0;
  virtual void Delete(int32_t Index) = 0;
  virtual void Exchange(int32_t Index1, int32_t Index2) = 0;
  virtual TIntf<IInterface> First() = 0;
  virtual int32_t IndexOf(IInterface* Item) = 0;
  virtual int32_t Add(IInterface* Item) = 0;
  virtual void Insert(int32_t Index, IInterface* Item) = 0;
  virtual TIntf<IInterface> Last() = 0;
  virtual int32_t Remove(IInterface* Item) = 0;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

// Thread safety: synchronised; every operation holds the list's re-entrant lock, and Lock and
// Unlock let a caller make several operations one step.
class TInterfaceList : public TInterfacedObject, public IInterfaceList {
  KV_CLASS(TInterfaceList, TInterfacedObject)
  KV_INTERFACES(TInterfacedObject, IInterfaceList)
 public:
  TInterfaceList() = default;
  ~TInterfaceList() override;

  TIntf<IInterface> Get(int32_t Index) override;
  int32_t GetCapacity() override;
  int32_t GetCount() override;
  void Put(int32_t Index, IInterface* Item) override;
  // EListError below Count or above MaxListSize.
  void SetCapacity(int32_t NewCapacity) override;
  // Growing appends nil entries; shrinking releases the trailing ones. EListError below 0 or
  // above MaxListSize.
  void SetCount(int32_t NewCount) override;
  void Clear() override;
  void Delete(int32_t Index) override;
  void Exchange(int32_t Index1, int32_t Index2) override;
  TIntf<IInterface> First() override;
  int32_t IndexOf(IInterface* Item) override;
  int32_t Add(IInterface* Item) override;
  void Insert(int32_t Index, IInterface* Item) override;
  TIntf<IInterface> Last() override;
  int32_t Remove(IInterface* Item) override;
  void Lock() override { FLock.lock(); }
  void Unlock() override { FLock.unlock(); }

 private:
  std::recursive_mutex FLock;
  TList<TIntf<IInterface>> FList;
};

}  // namespace kv

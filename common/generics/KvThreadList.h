// A list that several threads share: every operation of its own holds the list's lock for its
// duration, and a caller that needs several steps in one piece locks the list, works on the
// inner list and unlocks it. The lock is re-entrant for the thread that holds it (its users lock
// around operations that lock again); each LockList needs its UnlockList, on every path.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/StringList.h"

namespace kv::generics {

// Which occurrence RemoveItem looks for.
enum class TDirection { FromBeginning, FromEnd };

// Thread safety: synchronised; every operation takes the list's lock, LockList holds it for a batch.
template <class T>
class TThreadList : public TObject {
  KV_CLASS_NAMED(TThreadList, TObject, u"TThreadList")
 public:
  TThreadList() = default;

  // Waits for any other holder of the lock, then empties the list (releasing counted items).
  ~TThreadList() override {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FList.Clear();
  }

  // Appends Item unless it is present: with dupIgnore (the default) nothing happens, with
  // dupError EListError (duplicate item) is raised; dupAccept always appends. Equality is the
  // list's (for interface references, the reference itself).
  void Add(const T& Item) {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    if (GetDuplicates() == TDuplicates::dupAccept || FList.IndexOf(Item) == -1)
      FList.Add(Item);
    else if (GetDuplicates() == TDuplicates::dupError)
      throw EListError(String(rtlconsts::SGenericDuplicateItem));
  }

  void Clear() {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FList.Clear();
  }

  // Takes the lock (waiting while another thread holds it) and hands out the inner list, which
  // the caller may read and change until the matching UnlockList.
  TList<T>* LockList() {
    FLock.lock();
    return &FList;
  }
  void UnlockList() { FLock.unlock(); }

  // Deletes the first occurrence of Item, if any.
  void Remove(const T& Item) { RemoveItem(Item, TDirection::FromBeginning); }

  // Deletes one occurrence of Item: the first (FromBeginning) or the last (FromEnd).
  void RemoveItem(const T& Item, TDirection Direction) {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    int32_t index = -1;
    if (Direction == TDirection::FromBeginning) {
      index = FList.IndexOf(Item);
    } else {
      for (int32_t i = FList.GetCount() - 1; i >= 0; --i)
        if (FList.GetItem(i) == Item) {
          index = i;
          break;
        }
    }
    if (index >= 0) FList.Delete(index);
  }

  // Read and written without the lock; atomic, so a change from another thread is no race.
  TDuplicates GetDuplicates() const { return FDuplicates.load(std::memory_order_relaxed); }
  void SetDuplicates(TDuplicates Value) { FDuplicates.store(Value, std::memory_order_relaxed); }

 private:
  TList<T> FList;
  std::recursive_mutex FLock;
  std::atomic<TDuplicates> FDuplicates{TDuplicates::dupIgnore};
};

}  // namespace kv::generics

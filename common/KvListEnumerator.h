// A reference-counted cursor over a generic list with the method set of the library's
// iterator interfaces (descendants add the interface they answer for).
#pragma once

#include <cstdint>

#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Lists.h"

namespace kv::generics {

// Walks a TList<T> that it does not own; the list must outlive the enumerator. Element reads
// go through the list's range-checked access, so reading before the first move or past the
// last element raises EListError.
template <class T>
class TKvListEnumerator : public TInterfacedObject {
  KV_CLASS_NAMED(TKvListEnumerator, TInterfacedObject, u"TKvListEnumerator")
 public:
  explicit TKvListEnumerator(const TList<T>* AList) : FList(AList) {}

  // Advances; false (without moving further) once the end is reached.
  bool MoveNext() {
    if (FIndex >= FList->GetCount()) return false;
    ++FIndex;
    return FIndex < FList->GetCount();
  }
  virtual T GetCurrent() { return FList->GetItem(FIndex); }

  T CurrentElement() { return GetCurrent(); }
  // Advances and returns the element there (raising past the end, where the cursor stays).
  T NextElement() {
    if (FIndex < FList->GetCount()) ++FIndex;
    return FList->GetItem(FIndex);
  }
  int32_t GetCount() const { return FList->GetCount(); }
  int32_t get_Count() const { return GetCount(); }
  bool HasMoreElements() const { return FIndex < FList->GetCount() - 1; }
  void Reset() { FIndex = -1; }

 protected:
  const TList<T>* GetList() const { return FList; }
  int32_t GetIndex() const { return FIndex; }

 private:
  const TList<T>* FList;
  int32_t FIndex = -1;
};

}  // namespace kv::generics

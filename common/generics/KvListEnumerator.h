// A reference-counted cursor over a generic list with the method set of the library's
// iterator interfaces (descendants add the interface they answer for).
#pragma once

#include <cstdint>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/RtlConsts.h"

namespace kv::generics {

// Walks a TList<T> that it does not own; the list must outlive the enumerator. Reading before
// the first move or past the last element raises EArgumentOutOfRangeException ("Argument out
// of range"): the cursor, not a caller's index, is out of place.
//
// Thread safety: one thread at a time; the list must not change while another thread reads it.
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
  virtual T GetCurrent() { return ItemAt(FIndex); }

  T CurrentElement() { return GetCurrent(); }
  // Advances and returns the element there (raising past the end, where the cursor stays).
  T NextElement() {
    if (FIndex < FList->GetCount()) ++FIndex;
    return ItemAt(FIndex);
  }
  int32_t GetCount() const { return FList->GetCount(); }
  int32_t get_Count() const { return GetCount(); }
  bool HasMoreElements() const { return FIndex < FList->GetCount() - 1; }
  void Reset() { FIndex = -1; }

 protected:
  const TList<T>* GetList() const { return FList; }
  // The list's element at Index; EArgumentOutOfRangeException outside 0 to Count - 1.
  T ItemAt(int32_t Index) const {
    if (Index < 0 || Index >= FList->GetCount())
      throw EArgumentOutOfRangeException(String(rtlconsts::SArgumentOutOfRange));
    return FList->GetItem(Index);
  }
  int32_t GetIndex() const { return FIndex; }

 private:
  const TList<T>* FList;
  int32_t FIndex = -1;
};

}  // namespace kv::generics

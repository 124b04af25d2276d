// TListCollection: a list of object references that frees the objects it still holds when it
// is destroyed, with iteration and search by callback.
//
// Only destruction frees objects: removing, deleting, extracting or clearing items through
// the inherited list operations frees nothing. An object is held at most once; should it be
// held twice all the same, destruction frees it once.
#pragma once

#include <functional>

#include "platform/rtl/Lists.h"
#include "platform/rtl/Objects.h"

namespace kv {

// Called for one object.
using TForEachProc = std::function<void(TObject* O)>;
// A test of one object.
using TFirstLastFunc = std::function<bool(TObject* O)>;

// Thread safety: one thread at a time; nothing is locked.
class TListCollection : public TList<TObject*> {
  KV_CLASS_NAMED(TListCollection, TList<TObject*>, u"TListCollection")
 public:
  TListCollection() = default;
  // Frees every object still held, from position 0 on (nil items are skipped).
  ~TListCollection() override;

  // Calls Proc for the items at positions 0 to Count - 1, Count read once before the first
  // call: items a callback adds are not visited, and a callback that removes items makes the
  // positions no longer held raise EListError "List index out of bounds (%d)".
  void ForEach(const TForEachProc& Proc);
  // The first item from position 0 upwards that passes TestFunc, or nil.
  TObject* FirstThat(const TFirstLastFunc& TestFunc);
  // The same from the last position down.
  TObject* LastThat(const TFirstLastFunc& TestFunc);
  // The first item after AnObject (its first occurrence) that passes TestFunc; nil when
  // AnObject is absent or no later item passes.
  TObject* NextThat(TObject* AnObject, const TFirstLastFunc& TestFunc);
  // The same towards the start, from the item before AnObject.
  TObject* PrevThat(TObject* AnObject, const TFirstLastFunc& TestFunc);
};

}  // namespace kv

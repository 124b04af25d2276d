#include "common/containers/ListColl.h"

#include <memory>
#include <unordered_set>
#include <vector>

namespace kv {

TListCollection::~TListCollection() {
  // The list is emptied before any object is freed, so an object whose destructor reaches
  // back into the list finds nothing of its own there.
  const std::vector<TObject*> items(begin(), end());
  Clear();
  std::unordered_set<TObject*> freed;
  for (TObject* item : items)
    if (item && freed.insert(item).second) std::unique_ptr<TObject> dropped(item);
}

void TListCollection::ForEach(const TForEachProc& Proc) {
  // The count is read once; every position is read through the checked indexed access, so a
  // position that a callback's removal took away raises EListError instead of being read.
  const int32_t count = GetCount();
  for (int32_t i = 0; i < count; ++i) Proc(GetItem(i));
}

TObject* TListCollection::FirstThat(const TFirstLastFunc& TestFunc) {
  for (int32_t i = 0; i < GetCount(); ++i) {
    TObject* item = GetItem(i);
    if (TestFunc(item)) return item;
  }
  return nullptr;
}

TObject* TListCollection::LastThat(const TFirstLastFunc& TestFunc) {
  for (int32_t i = GetCount() - 1; i >= 0; --i) {
    TObject* item = GetItem(i);
    if (TestFunc(item)) return item;
  }
  return nullptr;
}

TObject* TListCollection::NextThat(TObject* AnObject, const TFirstLastFunc& TestFunc) {
  const int32_t index = IndexOf(AnObject);
  if (index < 0) return nullptr;
  for (int32_t i = index + 1; i < GetCount(); ++i) {
    TObject* item = GetItem(i);
    if (TestFunc(item)) return item;
  }
  return nullptr;
}

TObject* TListCollection::PrevThat(TObject* AnObject, const TFirstLastFunc& TestFunc) {
  const int32_t index = IndexOf(AnObject);
  for (int32_t i = index - 1; i >= 0; --i) {
    TObject* item = GetItem(i);
    if (TestFunc(item)) return item;
  }
  return nullptr;
}

}  // namespace kv

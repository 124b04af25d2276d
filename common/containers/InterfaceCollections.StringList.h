// TIStringList: a platform string list whose items carry a string, an object and a counted
// interface reference (Data). It sorts and searches under one of four compare modes, can own
// its objects (FreeObjects), and tells an IStringsOwner and the OnChanging/OnChange events
// about every change, as the library's other notifying string lists do.
//
// Items grow by 4 up to 8, by 16 up to 64 and by a quarter beyond. Index errors, positional
// writes to a sorted list and duplicates under dupError raise EStringListError with the
// platform's messages; Put, PutObject, Delete and Clear tell the owner before their checks.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "common/strings/ItemStringList.h"
#include "platform/rtl/Interfaces.h"
#include "platform/rtl/StringList.h"

namespace kv {

// One item: a string, an object (not counted) and an interface (counted).
struct TIStringItem {
  String FString;
  TObject* FObject = nullptr;
  TIntf<IInterface> FData;
};
using PIStringItem = TIStringItem*;
using TIStringItemList = std::vector<TIStringItem>;

// Orders two items of List by index: negative, zero or positive.
using TStringsSortCompare = std::function<int32_t(TStrings* List, int32_t Index1, int32_t Index2)>;

// The shared body (growth, insertion, deletion, search, sorting, notification) is
// TItemStringList's; the interface column, CustomSort and Assign are this class's.
//
// Thread safety: none; a list, its owner and its events are used by one thread at a time.
class TIStringList : public TItemStringList<TIStringItem> {
  KV_CLASS(TIStringList, TStrings)
 public:
  // Empty, unsorted, dupIgnore, soCaseInsensitiveLocale, owning no objects, no owner.
  TIStringList() = default;
  // Tells nobody; releases every item (its object freed under FreeObjects).
  ~TIStringList() override;

  virtual TIntf<IInterface> GetData(int32_t Index) const;
  // Stores a counted reference, releasing the old one.
  virtual void PutData(int32_t Index, IInterface* AInterface);
  // The list's comparison: the routine of the current mode.
  int32_t CompareStrings(const String& S1, const String& S2) const override;

  // The first item whose interface is D (nil finds the first item without one), or -1.
  virtual int32_t IndexOfData(IInterface* D) const;
  // Nothing on a sorted list or below two items; otherwise Changing, a quicksort by Compare,
  // Changed. Not stable: the order of equal items follows the quicksort's steps. A Compare
  // that raises leaves the items where they were.
  virtual void CustomSort(const TStringsSortCompare& Compare);

 protected:
  // From a TIStringList: whole items (string, object, interface) in its order, with its mode;
  // a sorted list whose items are then out of order under that mode is sorted again. From a
  // platform string list: the base's copy (a sorted source's order kept, then re-sorted when
  // out of order). All in one update bracket; assigning the list to itself changes nothing.
  void DoAssign(TPersistent* Source) override;
  // Releases the interface.
  void ReleaseData(TIStringItem& Item) override;
};

}  // namespace kv

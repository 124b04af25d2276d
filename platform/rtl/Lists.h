// Lists: the untyped pointer list TPointerList, the generic list TList<T> and the owning
// object list TObjectList<T>.
//
// Every list reports misuse with EListError and the platform's list messages, naming the
// offending index or count. Each list tells its descendants about every element that enters
// or leaves it through the virtual Notify; the generic list also fires OnNotify.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/rtl/Events.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Objects.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/Types.h"

namespace kv {

// What happened to an element. Generic lists report cnAdded, cnExtracted (taken out and
// handed to the caller) and cnRemoved (taken out and dropped); collections (Collections.h)
// report cnAdded, cnExtracting (about to leave the collection) and cnDeleting (about to be
// freed by the collection).
enum class TCollectionNotification { cnAdded, cnExtracting, cnDeleting, cnExtracted, cnRemoved };

// What happened to a pointer of a TPointerList.
enum class TListNotification { lnAdded, lnExtracted, lnDeleted };

// The largest count or capacity of a list, and of every array of slots a caller sizes (string
// lists, interface lists, hash tables): as many pointer-sized slots as fit in 2 GiB. A larger
// value is refused with EListError "List capacity out of bounds" / "List count out of bounds"
// before any memory is taken.
inline constexpr Integer MaxListSize = 0x0FFFFFFE;

[[noreturn]] void RaiseListIndexError(Integer Index);
[[noreturn]] void RaiseListCapacityError(Int64 Capacity);
[[noreturn]] void RaiseListCountError(Int64 Count);

namespace detail {
// The capacity a full list grows to: small lists jump to 4 and 16, larger ones by a quarter
// (at least 16), as the platform's lists grow. In 64 bits: the caller decides what a capacity
// past the Integer range means.
inline Int64 GrowCapacity(Integer Capacity) {
  if (Capacity > 64) return Int64{Capacity} + Capacity / 4;
  if (Capacity > 8) return Int64{Capacity} + 16;
  return Int64{Capacity} + 4;
}
// GrowCapacity within MaxListSize; raises the capacity error when a full list is at the limit.
inline Integer GrowCapacityWithinLimit(Integer Capacity) {
  const Int64 wanted = std::min<Int64>(GrowCapacity(Capacity), MaxListSize);
  if (wanted <= Capacity) RaiseListCapacityError(GrowCapacity(Capacity));
  return static_cast<Integer>(wanted);
}
// Moves the element at CurIndex of the array at Base to NewIndex, shifting those between.
template <class It>
void MoveElement(It Base, Integer CurIndex, Integer NewIndex) {
  if (CurIndex < NewIndex)
    std::rotate(Base + CurIndex, Base + CurIndex + 1, Base + NewIndex + 1);
  else
    std::rotate(Base + NewIndex, Base + CurIndex, Base + CurIndex + 1);
}

// The sorts behind every list sort that calls a caller's comparison. Both work on a copy of
// the items (pointers or indexes) and the list commits the result itself, so a comparison
// that raises leaves the list as it was; whatever the comparison answers (constant,
// inconsistent, random) they end after a bounded number of calls with a permutation of the
// items, never read or write outside them, and keep the call stack logarithmic.
//
// SortSteps::Stable: a stable merge sort (insertion-sorted short runs, then merges) by
// Before(a, b), true when a belongs before b; items neither precedes keep their order. It only
// ever compares items inside the run or pair of runs it is working on, and every level touches
// each item once.
//
// SortSteps::Quick: the lists' quicksort by a three-way Compare(a, b) (negative: a first,
// positive: b first). Not stable: the order of equal items follows the quicksort's steps,
// which these lists have always taken, so a consistent Compare gives the order it always gave.
// The scans stay inside the range being partitioned, and each pass leaves two parts strictly
// smaller than the range: at most a quadratic number of calls whatever Compare answers.
enum class SortSteps { Stable, Quick };

namespace sorting {
constexpr size_t kRun = 8;

// Sorts the N items at A (halves first, so that each part is sorted while it is still in the
// cache); the result lands at B when IntoB, else at A. The other array is scratch.
template <class T, class Before>
void MergeSort(T* A, T* B, size_t N, bool IntoB, Before& before) {
  if (N <= kRun) {
    if (N < 2) {
      if (IntoB && N == 1) *B = *A;
      return;
    }
    for (T* i = A + 1; i < A + N; ++i) {
      const T x = *i;
      T* j = i;
      for (; j > A && before(x, j[-1]); --j) *j = j[-1];
      *j = x;
    }
    if (IntoB) std::copy(A, A + N, B);
    return;
  }
  const size_t half = N / 2;
  MergeSort(A, B, half, !IntoB, before);
  MergeSort(A + half, B + half, N - half, !IntoB, before);
  const T* i = IntoB ? A : B;
  const T* const mid = i + half;
  const T* const end = i + N;
  const T* j = mid;
  T* out = IntoB ? B : A;
  // Two halves already in order (the common case for nearly sorted lists) cost one call.
  if (before(*j, mid[-1])) {
    while (i < mid && j < end) {
      if (before(*j, *i))
        *out++ = *j++;
      else
        *out++ = *i++;
    }
  }
  out = std::copy(i, mid, out);
  std::copy(j, end, out);
}

// Sorts A[L..R] by Hoare partitioning around the item in the middle of the range: I scans up
// while Compare(A[I], pivot) < 0, J scans down while Compare(A[J], pivot) > 0, and while
// I <= J the two are exchanged and both move on. Then L..J and I..R are sorted the same way.
// The pivot is a copy of the middle item (a pointer or an index), so it stays the same item
// however the exchanges move it. The parts are disjoint, so sorting the smaller one by
// recursion and the larger one in the loop gives the same order with a logarithmic depth.
// For a consistent Compare the scans stop at the pivot or at an item an exchange left behind,
// inside L..R: the bounds only matter to a Compare that is no order. Compare is taken by
// value, as the standard algorithms take theirs, so that a small callable stays in registers
// across the calls; the lists' callables refer to their state.
template <class T, class Compare>
void QuickSort(T* A, Integer L, Integer R, Compare compare) {
  while (L < R) {
    Integer i = L, j = R;
    const T pivot = A[L + (R - L) / 2];
    do {
      while (i < R && compare(A[i], pivot) < 0) ++i;
      while (j > L && compare(A[j], pivot) > 0) --j;
      if (i <= j) {
        std::swap(A[i], A[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - L < R - i) {
      if (L < j) QuickSort(A, L, j, compare);
      L = i;
    } else {
      if (i < R) QuickSort(A, i, R, compare);
      R = j;
    }
  }
}
}  // namespace sorting

// A sorted copy of the Count items at Items, by the steps chosen (see above): Compare is
// Before(a, b) for SortSteps::Stable and a three-way Compare(a, b) for SortSteps::Quick.
template <SortSteps Steps = SortSteps::Stable, class T, class Compare>
std::vector<T> SortedCopy(const T* Items, size_t Count, Compare&& compare) {
  static_assert(std::is_trivially_copyable_v<T>, "sorts pointers or indexes; lists commit the result themselves");
  std::vector<T> a(Items, Items + Count);
  if constexpr (Steps == SortSteps::Quick) {
    if (Count > 1) sorting::QuickSort(a.data(), 0, static_cast<Integer>(Count - 1), compare);
  } else {
    std::vector<T> b(Count > sorting::kRun ? Count : 0);
    sorting::MergeSort(a.data(), b.data(), Count, false, compare);
  }
  return a;
}

// The positions 0 .. Count-1 in the order Compare(Index1, Index2) gives, sorted as SortedCopy
// sorts; for lists whose comparison reads the items in place by index.
template <SortSteps Steps = SortSteps::Stable, class Compare>
std::vector<Integer> SortedOrder(Integer Count, Compare&& compare) {
  std::vector<Integer> order(static_cast<size_t>(std::max<Integer>(Count, 0)));
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<Integer>(i);
  return SortedCopy<Steps>(order.data(), order.size(), std::forward<Compare>(compare));
}

// Rearranges a sequence so that position k holds what position Order[k] held (Order is a
// permutation, as SortedOrder gives), by Exchange(i, j) calls that walk each cycle once.
template <class Exchange>
void ApplyOrder(std::vector<Integer> Order, Exchange&& exchange) {
  const Integer count = static_cast<Integer>(Order.size());
  for (Integer start = 0; start < count; ++start) {
    Integer cur = start;
    for (;;) {
      const Integer next = Order[static_cast<size_t>(cur)];
      Order[static_cast<size_t>(cur)] = cur;  // placed
      if (next == start) break;
      exchange(cur, next);
      cur = next;
    }
  }
}

// Sorts the plain items (pointers, numbers) a list holds at Data() through SortedCopy, then
// copies them back. CountNow gives the list's current length: a comparison that changed it
// stops the sort (EInvalidOperation) before anything is written.
template <SortSteps Steps = SortSteps::Stable, class Data, class CountNow, class Compare>
void SortPlain(Data&& data, CountNow&& countNow, Compare&& compare) {
  const Integer count = countNow();
  const auto sorted = SortedCopy<Steps>(data(), static_cast<size_t>(count), std::forward<Compare>(compare));
  if (countNow() != count) throw EInvalidOperation(String(rtlconsts::SInvalidOperation));
  std::copy(sorted.begin(), sorted.end(), data());
}

// Sorts the first elements of Items (any indexable sequence of swappable elements) by
// Compare(Index1, Index2), for a list whose comparison reads its elements in place. The order
// is worked out before any element moves, then committed by swaps: any answers of Compare
// leave the same elements, and a Compare that raises leaves them where they were. CountNow
// gives the list's current length: a comparison that changes it stops the sort
// (EInvalidOperation) before anything is read past the elements or moved.
template <SortSteps Steps = SortSteps::Stable, class Items, class CountNow, class Compare>
void SortIndexed(Items& items, CountNow&& countNow, Compare&& compare) {
  const Integer count = countNow();
  const auto check = [&] {
    if (countNow() != count) throw EInvalidOperation(String(rtlconsts::SInvalidOperation));
  };
  std::vector<Integer> order = SortedOrder<Steps>(count, [&](Integer a, Integer b) {
    check();
    return compare(a, b);
  });
  check();
  ApplyOrder(std::move(order), [&](Integer a, Integer b) {
    using std::swap;
    swap(items[static_cast<size_t>(a)], items[static_cast<size_t>(b)]);
  });
}
}  // namespace detail

// ---------------------------------------------------------------------------------------------
// An untyped list of pointers. Notify is called for every non-nil pointer that enters or leaves
// the list; the list never frees what its pointers refer to.
using TListSortCompare = Integer (*)(void* Item1, void* Item2);

// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
class TPointerList : public TObject {
  KV_CLASS(TPointerList, TObject)
 public:
  TPointerList() = default;
  // Deletes every pointer (notifying them as lnDeleted through this class's Notify).
  ~TPointerList() override;

  Integer Add(void* Item);
  void Insert(Integer Index, void* Item);
  // Removes the pointer at Index and notifies it as lnDeleted.
  void Delete(Integer Index);
  // Deletes the first occurrence of Item; returns its former index or -1.
  Integer Remove(void* Item);
  // Removes the first occurrence of Item, notifies it as lnExtracted and returns it (nil when
  // absent).
  void* Extract(void* Item);
  Integer IndexOf(void* Item) const;
  void Exchange(Integer Index1, Integer Index2);
  void Move(Integer CurIndex, Integer NewIndex);
  // Deletes every pointer, last first, and releases the storage.
  void Clear();
  void* First() const { return Get(0); }
  void* Last() const { return Get(FItems.empty() ? -1 : GetCount() - 1); }
  // Removes every nil pointer.
  void Pack();
  // Sorts by Compare (negative: Item1 first). Equal pointers keep their order.
  void Sort(TListSortCompare Compare);

  void* Get(Integer Index) const;
  void Put(Integer Index, void* Item);
  void* operator[](Integer Index) const { return Get(Index); }

  Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
  // Growing appends nil pointers; shrinking deletes from the end. EListError "List count out of
  // bounds" below 0 or above MaxListSize.
  void SetCount(Integer NewCount);
  Integer GetCapacity() const { return static_cast<Integer>(FItems.capacity()); }
  // EListError "List capacity out of bounds" below Count or above MaxListSize.
  void SetCapacity(Integer NewCapacity);

  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 protected:
  virtual void Notify(void* Ptr, TListNotification Action);

 private:
  void CheckIndex(Integer Index) const {
    if (Index < 0 || Index >= GetCount()) RaiseListIndexError(Index);
  }
  void Grow();

  std::vector<void*> FItems;
};

// ---------------------------------------------------------------------------------------------
// The generic list. Access is range checked; Sort is stable and safe with any compare function.
template <class T>
using TCollectionNotifyEvent =
    TEvent<void(TObject* Sender, const T& Item, TCollectionNotification Action)>;

// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
template <class T>
class TList : public TObject {
  KV_CLASS_NAMED(TList, TObject, u"TList")
 public:
  using value_type = T;
  using const_iterator = typename std::vector<T>::const_iterator;

  TList() = default;
  // Removes every element (firing OnNotify with cnRemoved for each). A descendant whose
  // Notify must see them clears the list in its own destructor.
  ~TList() override { Clear(); }

  Integer Add(const T& Value) {
    const Integer index = GetCount();
    Insert(index, Value);
    return index;
  }
  void Insert(Integer Index, const T& Value) {
    if (Index < 0 || Index > GetCount()) RaiseListIndexError(Index);
    T v(Value);  // Value may refer into this list, which growing reallocates
    if (FItems.size() == FItems.capacity()) Grow();
    FItems.insert(FItems.begin() + Index, v);
    Notify(v, TCollectionNotification::cnAdded);
  }
  // Removes the element at Index and notifies it as cnRemoved.
  void Delete(Integer Index) {
    CheckIndex(Index);
    T old = std::move(FItems[static_cast<size_t>(Index)]);
    FItems.erase(FItems.begin() + Index);
    Notify(old, TCollectionNotification::cnRemoved);
  }
  // Deletes the first element equal to Value; returns its former index or -1.
  Integer Remove(const T& Value) {
    const Integer index = IndexOf(Value);
    if (index >= 0) Delete(index);
    return index;
  }
  // Removes the first element equal to Value, notifies it as cnExtracted and returns it; a
  // default value when absent.
  T Extract(const T& Value) {
    const Integer index = IndexOf(Value);
    if (index < 0) return T{};
    T old = std::move(FItems[static_cast<size_t>(index)]);
    FItems.erase(FItems.begin() + index);
    Notify(old, TCollectionNotification::cnExtracted);
    return old;
  }
  Integer IndexOf(const T& Value) const {
    for (size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i] == Value) return static_cast<Integer>(i);
    return -1;
  }
  bool Contains(const T& Value) const { return IndexOf(Value) >= 0; }
  void Exchange(Integer Index1, Integer Index2) {
    CheckIndex(Index1);
    CheckIndex(Index2);
    std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
  }
  // Moves the element at CurIndex to NewIndex; the elements between shift by one.
  void Move(Integer CurIndex, Integer NewIndex) {
    CheckIndex(CurIndex);
    CheckIndex(NewIndex);
    auto first = FItems.begin();
    if (CurIndex < NewIndex)
      std::rotate(first + CurIndex, first + CurIndex + 1, first + NewIndex + 1);
    else if (CurIndex > NewIndex)
      std::rotate(first + NewIndex, first + CurIndex, first + CurIndex + 1);
  }
  // Removes every element, notifying them as cnRemoved in index order, and releases the
  // storage.
  void Clear() {
    std::vector<T> old;
    old.swap(FItems);
    for (const T& v : old) Notify(v, TCollectionNotification::cnRemoved);
  }
  const T& First() const { return GetItem(0); }
  const T& Last() const { return GetItem(GetCount() - 1); }

  // Sorts with Compare(a, b) returning a negative number when a comes first, positive when b
  // does, 0 when they are equal (equal elements keep their order). The order is worked out
  // before any element moves: whatever Compare answers the list ends with the same elements,
  // and a Compare that raises leaves it as it was.
  template <class F>
  void Sort(F Compare) {
    SortBy([&](const T& a, const T& b) { return Compare(a, b) < 0; });
  }
  void Sort() {
    SortBy([](const T& a, const T& b) { return a < b; });
  }
  // Searches a list sorted by Compare. True when Value is found; FoundIndex is then the first
  // equal element's index, otherwise the index where Value would be inserted.
  template <class F>
  bool BinarySearch(const T& Value, Integer& FoundIndex, F Compare) const {
    Integer lo = 0, hi = GetCount() - 1;
    bool found = false;
    while (lo <= hi) {
      const Integer mid = lo + (hi - lo) / 2;
      const auto c = Compare(FItems[static_cast<size_t>(mid)], Value);
      if (c < 0) {
        lo = mid + 1;
      } else {
        if (c == 0) found = true;
        hi = mid - 1;
      }
    }
    FoundIndex = lo;
    return found;
  }
  bool BinarySearch(const T& Value, Integer& FoundIndex) const {
    return BinarySearch(Value, FoundIndex, [](const T& a, const T& b) { return a < b ? -1 : b < a ? 1 : 0; });
  }

  const T& GetItem(Integer Index) const {
    CheckIndex(Index);
    return FItems[static_cast<size_t>(Index)];
  }
  // Replaces the element at Index: the old one is notified as cnRemoved, the new as cnAdded.
  void SetItem(Integer Index, const T& Value) {
    CheckIndex(Index);
    T v(Value);  // Value may be the very element replaced
    T old = std::move(FItems[static_cast<size_t>(Index)]);
    FItems[static_cast<size_t>(Index)] = v;
    Notify(old, TCollectionNotification::cnRemoved);
    Notify(v, TCollectionNotification::cnAdded);
  }
  const T& operator[](Integer Index) const { return GetItem(Index); }

  Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
  Integer GetCapacity() const { return static_cast<Integer>(FItems.capacity()); }
  // Raises EListError "List capacity out of bounds" below Count or above MaxListSize.
  void SetCapacity(Integer NewCapacity) {
    if (NewCapacity < GetCount() || NewCapacity > MaxListSize) RaiseListCapacityError(NewCapacity);
    if (NewCapacity > GetCapacity()) {
      FItems.reserve(static_cast<size_t>(NewCapacity));
    } else if (NewCapacity < GetCapacity()) {
      std::vector<T> shrunk;
      shrunk.reserve(static_cast<size_t>(NewCapacity));
      for (T& v : FItems) shrunk.push_back(std::move(v));
      FItems.swap(shrunk);
    }
  }
  bool IsEmpty() const { return FItems.empty(); }

  const TCollectionNotifyEvent<T>& GetOnNotify() const { return FOnNotify; }
  void SetOnNotify(TCollectionNotifyEvent<T> Value) { FOnNotify = std::move(Value); }

  const_iterator begin() const { return FItems.begin(); }
  const_iterator end() const { return FItems.end(); }

 protected:
  // Called after an element entered the list or left it; fires OnNotify.
  virtual void Notify(const T& Item, TCollectionNotification Action) {
    if (FOnNotify) FOnNotify(this, Item, Action);
  }

 private:
  void CheckIndex(Integer Index) const {
    if (Index < 0 || Index >= GetCount()) RaiseListIndexError(Index);
  }
  void Grow() { FItems.reserve(static_cast<size_t>(detail::GrowCapacityWithinLimit(GetCapacity()))); }
  // Plain elements are sorted as a copy, others by index (their comparison reads them in place).
  template <class Before>
  void SortBy(Before before) {
    const auto count = [this] { return GetCount(); };
    if constexpr (std::is_trivially_copyable_v<T>) {
      detail::SortPlain([this] { return FItems.data(); }, count, before);
    } else {
      detail::SortIndexed(FItems, count, [&](Integer a, Integer b) {
        return before(FItems[static_cast<size_t>(a)], FItems[static_cast<size_t>(b)]);
      });
    }
  }

  std::vector<T> FItems;
  TCollectionNotifyEvent<T> FOnNotify;
};

// ---------------------------------------------------------------------------------------------
// A list of object pointers that (while OwnsObjects, the default) frees every object it drops:
// on Delete, Remove, Clear, SetItem and its own destruction. Extract hands the object back to
// the caller without freeing it. TObjectList<> is the untyped object list.
// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
template <class T = TObject>
class TObjectList : public TList<T*> {
  KV_CLASS_NAMED(TObjectList, TList<T*>, u"TObjectList")
 public:
  explicit TObjectList(bool AOwnsObjects = true) : FOwnsObjects(AOwnsObjects) {}
  ~TObjectList() override { this->Clear(); }

  bool GetOwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

  // Storing the object already at Index changes nothing (it would otherwise be freed as the
  // element replaced and stay listed as the element added).
  void SetItem(Integer Index, T* Value) {
    if (this->GetItem(Index) != Value) TList<T*>::SetItem(Index, Value);
  }

 protected:
  void Notify(T* const& Item, TCollectionNotification Action) override {
    TList<T*>::Notify(Item, Action);
    if (FOwnsObjects && Action == TCollectionNotification::cnRemoved) std::unique_ptr<T> dropped(Item);
  }

 private:
  bool FOwnsObjects;
};

}  // namespace kv

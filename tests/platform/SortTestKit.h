// The compares of the list-sort tables: every way a comparison an application hands a list
// can answer, the check of what the sort left behind, and the quicksort the unstable lists
// follow, written out plainly as the reference for their order of equal items.
//
// The items are the ids 0 .. kSortItems-1, added in that order; an item's key is KeyOf(id),
// four ids to a key. A row's driver builds its list, sorts it through Answers and reads the
// ids back in list order.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Objects.h"

namespace sorttest {

using namespace kv;

KV_DECLARE_EXCEPTION(ECompareFailed, Exception);

inline constexpr int kSortItems = 200;
inline int KeyOf(int Id) { return Id * 37 % 50; }

// By key (a consistent order), always -1, always +1, always 0, seeded random answers, or by
// key until the 29th call raises ECompareFailed.
enum class TAnswer { ByKey, Minus, Plus, Zero, Random, RaisesOnCall29 };
inline constexpr TAnswer kAnswerKinds[] = {TAnswer::ByKey, TAnswer::Minus,  TAnswer::Plus,
                                           TAnswer::Zero,  TAnswer::Random, TAnswer::RaisesOnCall29};

class TAnswers {
 public:
  explicit TAnswers(TAnswer AKind) : Kind(AKind) {}
  // The answer for the items with ids IdA and IdB.
  int32_t operator()(int IdA, int IdB) {
    ++FCalls;
    const int32_t byKey = KeyOf(IdA) < KeyOf(IdB) ? -1 : KeyOf(IdA) > KeyOf(IdB) ? 1 : 0;
    switch (Kind) {
      case TAnswer::Minus: return -1;
      case TAnswer::Plus: return 1;
      case TAnswer::Zero: return 0;
      case TAnswer::Random: return static_cast<int32_t>(FRandom() % 3) - 1;
      case TAnswer::RaisesOnCall29:
        if (FCalls == 29) throw ECompareFailed(u"compare failed");
        return byKey;
      case TAnswer::ByKey: break;
    }
    return byKey;
  }

  const TAnswer Kind;

 private:
  int FCalls = 0;
  std::mt19937 FRandom{20240611};
};

// An object (of Base, a TObject) with an id that counts the live ones, for the lists that own
// their objects or hold counted references.
template <class Base = TObject>
class TNumbered : public Base {
 public:
  TNumbered(int AId, int& AAlive) : Id(AId), FAlive(AAlive) { ++FAlive; }
  ~TNumbered() override { --FAlive; }
  const int Id;

 private:
  int& FAlive;
};
inline int IdOf(const TObject* Object) { return dynamic_cast<const TNumbered<>*>(Object)->Id; }

// The lists' quicksort taken literally: the pivot is the item in the middle of L..R, followed
// by its index when an exchange moves it; I scans up while Compare(item I, pivot) < 0, J down
// while Compare(item J, pivot) > 0; while I <= J the two are exchanged and both move on; then
// L..J is sorted by recursion and the loop goes on with L = I while I < R. The scans have no
// bounds, so Compare must be an order; at() turns a stray scan into an exception.
template <class Compare>
void ReferenceQuickSort(std::vector<int>& Items, int L, int R, Compare& compare) {
  int I = 0;
  do {
    I = L;
    int J = R, P = (L + R) / 2;
    do {
      while (compare(Items.at(I), Items.at(P)) < 0) ++I;
      while (compare(Items.at(J), Items.at(P)) > 0) --J;
      if (I <= J) {
        std::swap(Items[I], Items[J]);
        if (P == I)
          P = J;
        else if (P == J)
          P = I;
        ++I;
        --J;
      }
    } while (I <= J);
    if (L < J) ReferenceQuickSort(Items, L, J, compare);
    L = I;
  } while (I < R);
}

// Items in the reference quicksort's order by Compare (nothing to do below two items).
template <class Compare>
std::vector<int> ReferenceQuickSorted(std::vector<int> Items, Compare compare) {
  if (Items.size() > 1) ReferenceQuickSort(Items, 0, static_cast<int>(Items.size()) - 1, compare);
  return Items;
}

// How a list orders items of equal keys: stably, or as the reference quicksort leaves them.
enum class TTies { Stable, Quick };

// For lists whose compare is a plain function: the answers of the row being run.
inline TAnswers* CurrentAnswers = nullptr;

// What a row's driver reports: the ids in list order after the sort, whether the sort raised
// the compare's exception, and for a list that owns its objects how many of them were still
// alive once the list was cleared (a second free shows as a negative count, or to ASan).
struct TSortOutcome {
  std::vector<int> Ids;
  bool Raised = false;
  bool Owning = false;
  int AliveAfterClear = 0;
};

// Runs Sort; true when the compare's exception came out of it.
template <class F>
bool RaisesCompareFailed(F&& Sort) {
  try {
    Sort();
  } catch (const ECompareFailed&) {
    return true;
  }
  return false;
}

// The sort kept every item once whatever the answers; a raising compare left the order as it
// was; a consistent one gave the order by key, equal keys in their order or in the reference
// quicksort's as Ties says; an owning list freed every object once.
inline void ExpectSortOutcome(const std::string& Row, TAnswer Kind, TTies Ties, const TSortOutcome& Out) {
  SCOPED_TRACE(Row + " / answers " + std::to_string(static_cast<int>(Kind)));
  std::vector<int> added(kSortItems);
  std::iota(added.begin(), added.end(), 0);
  std::vector<int> held = Out.Ids;
  std::sort(held.begin(), held.end());
  EXPECT_EQ(held, added) << "items lost or duplicated";
  EXPECT_EQ(Out.Raised, Kind == TAnswer::RaisesOnCall29);
  if (Out.Raised) {
    EXPECT_EQ(Out.Ids, added) << "a raising compare moved items";
  }
  if (Kind == TAnswer::ByKey) {
    std::vector<int> byKey = added;
    if (Ties == TTies::Stable) {
      std::stable_sort(byKey.begin(), byKey.end(), [](int a, int b) { return KeyOf(a) < KeyOf(b); });
    } else {
      byKey = ReferenceQuickSorted(byKey, [](int a, int b) { return KeyOf(a) - KeyOf(b); });
    }
    EXPECT_EQ(Out.Ids, byKey);
  }
  if (Out.Owning) {
    EXPECT_EQ(Out.AliveAfterClear, 0) << "owned objects not freed once";
  }
}

// A row of a sort table: a list class, its driver and how it orders equal keys.
struct TSortRow {
  const char* Name;
  std::function<TSortOutcome(TAnswers&)> Run;
  TTies Ties = TTies::Stable;
};

// Runs every row with answers of every kind and checks each outcome.
template <size_t N>
void ExpectSortTable(const TSortRow (&Rows)[N]) {
  for (const TSortRow& row : Rows)
    for (TAnswer kind : kAnswerKinds) {
      TAnswers answers(kind);
      ExpectSortOutcome(row.Name, kind, row.Ties, row.Run(answers));
    }
}

}  // namespace sorttest

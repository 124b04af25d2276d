// The compares of the list-sort tables: every way a comparison an application hands a list
// can answer, and the check of what the sort left behind.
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
// was; a consistent one gave the order by key, equal keys in their order; an owning list
// freed every object once.
inline void ExpectSortOutcome(const std::string& Row, TAnswer Kind, const TSortOutcome& Out) {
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
    std::stable_sort(byKey.begin(), byKey.end(), [](int a, int b) { return KeyOf(a) < KeyOf(b); });
    EXPECT_EQ(Out.Ids, byKey);
  }
  if (Out.Owning) {
    EXPECT_EQ(Out.AliveAfterClear, 0) << "owned objects not freed once";
  }
}

// A row of a sort table: a list class and its driver.
struct TSortRow {
  const char* Name;
  std::function<TSortOutcome(TAnswers&)> Run;
};

// Runs every row with answers of every kind and checks each outcome.
template <size_t N>
void ExpectSortTable(const TSortRow (&Rows)[N]) {
  for (const TSortRow& row : Rows)
    for (TAnswer kind : kAnswerKinds) {
      TAnswers answers(kind);
      ExpectSortOutcome(row.Name, kind, row.Run(answers));
    }
}

}  // namespace sorttest

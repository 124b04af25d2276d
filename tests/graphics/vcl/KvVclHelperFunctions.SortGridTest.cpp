#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "graphics/vcl/KvVclHelperFunctions.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/SysUtils.h"

namespace kv::gfx::vcl {
namespace {

using kv::vcl::TStringGrid;

// A grid of two columns: the key in column 0, a row id in column 1; every cell carries an
// object so that moved objects can be checked.
class SortGridTest : public testing::Test {
 protected:
  void Fill(std::initializer_list<const char16_t*> Keys, Integer FixedRows = 0) {
    FGrid.SetColCount(2);
    FGrid.SetRowCount(static_cast<Integer>(Keys.size()));
    FGrid.SetFixedRows(FixedRows);
    FObjects.clear();
    for (size_t i = 0; i < Keys.size() * 2; ++i) FObjects.push_back(std::make_unique<TObject>());
    Integer r = 0;
    for (const char16_t* k : Keys) {
      FGrid.SetCells(0, r, k);
      FGrid.SetCells(1, r, IntToStr(r));
      FGrid.SetObjects(0, r, FObjects[static_cast<size_t>(r) * 2].get());
      FGrid.SetObjects(1, r, FObjects[static_cast<size_t>(r) * 2 + 1].get());
      ++r;
    }
  }
  std::vector<String> Column(Integer C) const {
    std::vector<String> out;
    for (Integer r = 0; r < FGrid.GetRowCount(); ++r) out.push_back(FGrid.GetCells(C, r));
    return out;
  }
  // Every row still has its own objects with it.
  void ExpectRowsIntact() const {
    for (Integer r = 0; r < FGrid.GetRowCount(); ++r) {
      const size_t id = static_cast<size_t>(StrToInt(FGrid.GetCells(1, r)));
      EXPECT_EQ(FGrid.GetObjects(0, r), FObjects[id * 2].get());
      EXPECT_EQ(FGrid.GetObjects(1, r), FObjects[id * 2 + 1].get());
    }
  }

  TStringGrid FGrid{nullptr};
  std::vector<std::unique_ptr<TObject>> FObjects;
  TRandomGenerator FGenerator{42};
  TRandomScope FRandom{FGenerator};
};

using V = std::vector<String>;

TEST_F(SortGridTest, NumbersAndTexts) {
  Fill({u"10", u"9", u"100"});
  SortGrid(&FGrid, 0, true, true, true);
  EXPECT_EQ(Column(0), (V{u"9", u"10", u"100"}));
  ExpectRowsIntact();
  SortGrid(&FGrid, 0, true, false, true);
  EXPECT_EQ(Column(0), (V{u"10", u"100", u"9"}));
  SortGrid(&FGrid, 0, true, true, false);
  EXPECT_EQ(Column(0), (V{u"100", u"10", u"9"}));
  ExpectRowsIntact();
}

TEST_F(SortGridTest, TextIgnoresCase) {
  Fill({u"b", u"A", u"c", u"B2", u"a1"});
  SortGrid(&FGrid, 0, true, false, true);
  EXPECT_EQ(Column(0), (V{u"A", u"a1", u"b", u"B2", u"c"}));
  SortGrid(&FGrid, 0, true, false, false);
  EXPECT_EQ(Column(0), (V{u"c", u"B2", u"b", u"a1", u"A"}));
  ExpectRowsIntact();
}

TEST_F(SortGridTest, FixedRowsStayUnlessIncluded) {
  Fill({u"Key", u"3", u"1", u"2"}, 1);
  SortGrid(&FGrid, 0, false, true, true);
  EXPECT_EQ(Column(0), (V{u"Key", u"1", u"2", u"3"}));
  ExpectRowsIntact();
  SortGrid(&FGrid, 0, true, false, false);
  EXPECT_EQ(Column(0), (V{u"Key", u"3", u"2", u"1"}));
}

TEST_F(SortGridTest, EmptyOrOutsideRangesChangeNothing) {
  Fill({u"3", u"1", u"2"});
  const struct {
    Integer From, To;
  } ranges[] = {{1, 1}, {0, 3}, {-1, 2}, {2, 1}, {0, -1}};
  for (const auto& r : ranges) {
    SortGrid(&FGrid, 0, r.From, r.To, true, true);
    EXPECT_EQ(Column(0), (V{u"3", u"1", u"2"})) << r.From << ".." << r.To;
  }
  SortGrid(&FGrid, 0, 1, 2, true, true);  // a part of the grid
  EXPECT_EQ(Column(0), (V{u"3", u"1", u"2"}));
  SortGrid(&FGrid, 0, 0, 1, true, true);
  EXPECT_EQ(Column(0), (V{u"1", u"3", u"2"}));
  SortGrid(nullptr, 0, true, true, true);
}

TEST_F(SortGridTest, AColumnOutsideTheGridRaisesAndLeavesTheRows) {
  Fill({u"3", u"1", u"2"});
  EXPECT_THROW(SortGrid(&FGrid, 5, true, true, true), kv::vcl::EInvalidGridOperation);
  EXPECT_EQ(Column(0), (V{u"3", u"1", u"2"}));
  ExpectRowsIntact();
}

TEST_F(SortGridTest, PivotsComeFromTheGlobalGenerator) {
  // Three equal keys: the order they end in shows which pivots were drawn.
  Fill({u"1", u"1", u"1"});
  TScriptedRandom script{1, 0};
  TRandomScope scope(script);
  SortGrid(&FGrid, 0, true, true, true);
  EXPECT_EQ(Column(1), (V{u"1", u"0", u"2"}));
  EXPECT_EQ(script.Remaining(), 0u);
}

TEST_F(SortGridTest, NumbersMixedWithTextStayAPermutation) {
  // A cell that is not a number equals every number, so the order is not strict; the sort
  // must still end with every row present once. The numbers on each side of a text cell
  // stay ordered among themselves only when no text lies between them, so only the
  // permutation is checked here, over many seeds.
  for (UInt64 seed = 1; seed <= 50; ++seed) {
    TRandomGenerator gen(seed);
    TRandomScope scope(gen);
    FGrid.SetColCount(2);
    FGrid.SetRowCount(40);
    for (Integer r = 0; r < 40; ++r) {
      FGrid.SetCells(0, r, r % 7 == 3 ? String(u"x") : IntToStr(Random(10)));
      FGrid.SetCells(1, r, IntToStr(r));
    }
    SortGrid(&FGrid, 0, true, true, seed % 2 == 0);
    auto ids = Column(1);
    std::sort(ids.begin(), ids.end(), [](const String& a, const String& b) { return StrToInt(a) < StrToInt(b); });
    for (Integer r = 0; r < 40; ++r) ASSERT_EQ(ids[static_cast<size_t>(r)], IntToStr(r)) << seed;
  }
}

TEST_F(SortGridTest, LargeSortsAreOrderedAndManyEqualKeysDoNotExhaustTheStack) {
  FGrid.SetColCount(2);
  FGrid.SetRowCount(3000);
  for (Integer r = 0; r < 3000; ++r) {
    FGrid.SetCells(0, r, IntToStr(Random(100)));
    FGrid.SetCells(1, r, IntToStr(r));
  }
  SortGrid(&FGrid, 0, true, true, true);
  for (Integer r = 1; r < 3000; ++r) ASSERT_LE(StrToInt(FGrid.GetCells(0, r - 1)), StrToInt(FGrid.GetCells(0, r)));
  for (Integer r = 0; r < 3000; ++r) FGrid.SetCells(0, r, u"same");
  SortGrid(&FGrid, 0, true, false, true);  // quadratic but shallow: the pending ranges are on the heap
  EXPECT_EQ(FGrid.GetCells(0, 2999), u"same");
}

}  // namespace
}  // namespace kv::gfx::vcl

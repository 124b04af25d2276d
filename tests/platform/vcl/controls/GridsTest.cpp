/*
 * Exercises a string grid as a store of texts and objects addressed by column and row: rows are
 * copied out to string lists and back, and the column and row counts are changed to see which
 * cells survive and which indexes are refused.
 */
#include "platform/vcl/controls/Grids.h"

#include <gtest/gtest.h>

namespace kv::vcl {
namespace {

TEST(GridsTest, CellsObjectsAndRows) {
  TStringGrid grid(nullptr);
  EXPECT_EQ(grid.GetColCount(), 5);
  EXPECT_EQ(grid.GetRowCount(), 5);
  EXPECT_EQ(grid.GetFixedRows(), 1);
  TObject o;
  grid.SetCells(1, 2, u"x");
  grid.SetObjects(1, 2, &o);
  auto row = grid.GetRows(2);
  ASSERT_EQ(row->GetCount(), 5);
  EXPECT_EQ(row->Get(1), u"x");
  EXPECT_EQ(row->GetObject(1), &o);
  grid.SetRows(0, row.get());
  EXPECT_EQ(grid.GetObjects(1, 0), &o);
  TStringList shortRow;
  shortRow.Add(u"only");
  // A list shorter than the row clears the rest: one entry for five columns leaves cell (1, 2)
  // without its "x" and its object.
  grid.SetRows(2, &shortRow);
  EXPECT_EQ(grid.GetCells(0, 2), u"only");
  EXPECT_EQ(grid.GetCells(1, 2), u"");
  EXPECT_EQ(grid.GetObjects(1, 2), nullptr);
  for (auto [c, r] : {std::pair{5, 0}, {0, 5}, {-1, 0}, {0, -1}})
    EXPECT_THROW(grid.GetCells(c, r), EInvalidGridOperation);
}

TEST(GridsTest, ResizingKeepsCellsAndChecksLimits) {
  TStringGrid grid(nullptr);
  grid.SetCells(4, 4, u"corner");
  grid.SetCells(1, 1, u"kept");
  grid.SetColCount(3);
  grid.SetRowCount(10);
  EXPECT_EQ(grid.GetCells(1, 1), u"kept");
  // Narrowing to 3 columns dropped column 4 for good, so widening again shows an empty cell, not
  // "corner".
  grid.SetColCount(5);
  EXPECT_EQ(grid.GetCells(4, 4), u"");
  EXPECT_THROW(grid.SetFixedRows(10), EInvalidGridOperation);
  // Fixed rows must stay below the row count, so a single row forces the count from 1 to 0.
  grid.SetRowCount(1);
  EXPECT_EQ(grid.GetFixedRows(), 0);
  EXPECT_THROW(grid.SetRowCount(-1), EInvalidGridOperation);
  EXPECT_THROW(grid.SetRowCount(1 << 30), EInvalidGridOperation);
  EXPECT_EQ(grid.GetRowCount(), 1);
}

}  // namespace
}  // namespace kv::vcl

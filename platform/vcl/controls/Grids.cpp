/*
 * Keeps a table of text cells with object pointers in one row-by-row vector. A size change goes
 * through Resize, which rebuilds the vector and cuts the header counts to fit. Reads and writes go
 * through Cell, which holds the bounds check and the index formula, and the row copies are built
 * on it too.
 */
#include "platform/vcl/controls/Grids.h"

#include <algorithm>

namespace kv::vcl {

TStringGrid::TStringGrid(TComponent* AOwner) : TControl(AOwner) {
  Resize(5, 5);
  FFixedRows = 1;
  FFixedCols = 1;
}

void TStringGrid::Resize(Integer Cols, Integer Rows) {
  if (Cols < 0 || Rows < 0) throw EInvalidGridOperation(u"Grid index out of range");
  // Multiplied in 64 bits, so 65536 by 65536 gives 4294967296 and is refused instead of wrapping
  // around.
  if (Int64{Cols} * Rows > MaxCells) throw EInvalidGridOperation(u"Grid too large for operation");
  std::vector<TCell> cells(static_cast<size_t>(Cols) * static_cast<size_t>(Rows));
  const Integer keepCols = std::min(Cols, FColCount), keepRows = std::min(Rows, FRowCount);
  // Old and new positions use their own column counts: going from 5 to 3 columns, the cell in
  // column 1, row 2 moves from index 11 to index 7.
  for (Integer r = 0; r < keepRows; ++r)
    for (Integer c = 0; c < keepCols; ++c)
      cells[static_cast<size_t>(r) * Cols + c] = std::move(FCells[static_cast<size_t>(r) * FColCount + c]);
  FCells = std::move(cells);
  FColCount = Cols;
  FRowCount = Rows;
  // Leaves one ordinary row where there is a row at all: 3 fixed rows in a grid cut to 2 rows
  // become 1, and with 0 rows they become 0.
  FFixedRows = std::min(FFixedRows, std::max(Rows - 1, 0));
  FFixedCols = std::min(FFixedCols, std::max(Cols - 1, 0));
}

void TStringGrid::SetColCount(Integer Value) { Resize(Value, FRowCount); }
void TStringGrid::SetRowCount(Integer Value) { Resize(FColCount, Value); }

void TStringGrid::SetFixedRows(Integer Value) {
  if (Value < 0) throw EInvalidGridOperation(u"Grid index out of range");
  if (Value >= FRowCount) throw EInvalidGridOperation(u"Fixed row count must be less than row count");
  FFixedRows = Value;
}

void TStringGrid::SetFixedCols(Integer Value) {
  if (Value < 0) throw EInvalidGridOperation(u"Grid index out of range");
  if (Value >= FColCount) throw EInvalidGridOperation(u"Fixed column count must be less than column count");
  FFixedCols = Value;
}

const TStringGrid::TCell& TStringGrid::Cell(Integer ACol, Integer ARow) const {
  if (ACol < 0 || ACol >= FColCount || ARow < 0 || ARow >= FRowCount)
    throw EInvalidGridOperation(u"Grid index out of range");
  return FCells[static_cast<size_t>(ARow) * FColCount + ACol];
}

TStringGrid::TCell& TStringGrid::Cell(Integer ACol, Integer ARow) {
  return const_cast<TCell&>(static_cast<const TStringGrid*>(this)->Cell(ACol, ARow));
}

const String& TStringGrid::GetCells(Integer ACol, Integer ARow) const { return Cell(ACol, ARow).Text; }
void TStringGrid::SetCells(Integer ACol, Integer ARow, const String& Value) { Cell(ACol, ARow).Text = Value; }
TObject* TStringGrid::GetObjects(Integer ACol, Integer ARow) const { return Cell(ACol, ARow).Object; }
void TStringGrid::SetObjects(Integer ACol, Integer ARow, TObject* Value) { Cell(ACol, ARow).Object = Value; }

std::unique_ptr<TStringList> TStringGrid::GetRows(Integer ARow) const {
  auto out = std::make_unique<TStringList>();
  for (Integer c = 0; c < FColCount; ++c) {
    const TCell& cell = Cell(c, ARow);
    out->AddObject(cell.Text, cell.Object);
  }
  return out;
}

void TStringGrid::SetRows(Integer ARow, const TStrings* Value) {
  // Checked up front because in a grid with 0 columns the loops never reach the check in Cell.
  if (ARow < 0 || ARow >= FRowCount) throw EInvalidGridOperation(u"Grid index out of range");
  // A list shorter than the row leaves the rest empty: 2 lines in 5 columns leave columns 2 to 4
  // cleared. A null list just clears the row.
  for (Integer c = 0; c < FColCount; ++c) Cell(c, ARow) = TCell{};
  if (!Value) return;
  const Integer n = std::min(Value->GetCount(), FColCount);
  for (Integer c = 0; c < n; ++c) Cell(c, ARow) = TCell{Value->Get(c), Value->GetObject(c)};
}

}  // namespace kv::vcl

// TStringGrid: a table of text cells, each with an associated object (not owned), ColCount
// columns by RowCount rows numbered from 0, the first FixedRows rows and FixedCols columns
// being headers. A row can be read and written as a string list (one string and one object
// per column). Cells outside the grid raise EInvalidGridOperation "Grid index out of range";
// a grid larger than MaxCells cells is refused ("Grid too large for operation").
// Thread-safety: one thread at a time (the UI thread).
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/controls/Controls.h"

namespace kv::vcl {

KV_DECLARE_EXCEPTION(EInvalidGridOperation, Exception);

class TStringGrid : public TControl {
  KV_CLASS(TStringGrid, TControl)
 public:
  static constexpr Int64 MaxCells = Int64{1} << 24;

  // 5 columns by 5 rows, one fixed row and one fixed column.
  explicit TStringGrid(TComponent* AOwner);

  Integer GetColCount() const { return FColCount; }
  Integer GetRowCount() const { return FRowCount; }
  // Resizing keeps the cells that stay inside; new cells are empty. Fixed counts shrink with
  // the grid.
  void SetColCount(Integer Value);
  void SetRowCount(Integer Value);
  Integer GetFixedRows() const { return FFixedRows; }
  Integer GetFixedCols() const { return FFixedCols; }
  // EInvalidGridOperation "Fixed row count must be less than row count" (columns alike).
  void SetFixedRows(Integer Value);
  void SetFixedCols(Integer Value);

  const String& GetCells(Integer ACol, Integer ARow) const;
  void SetCells(Integer ACol, Integer ARow, const String& Value);
  TObject* GetObjects(Integer ACol, Integer ARow) const;
  void SetObjects(Integer ACol, Integer ARow, TObject* Value);
  // A copy of a row: one line and one object per column.
  std::unique_ptr<TStringList> GetRows(Integer ARow) const;
  // Replaces a row: its cells are cleared, then the lines (and objects) of Value fill the
  // columns from 0 (lines beyond ColCount are dropped).
  void SetRows(Integer ARow, const TStrings* Value);

 private:
  struct TCell {
    String Text;
    TObject* Object = nullptr;
  };
  void Resize(Integer Cols, Integer Rows);
  const TCell& Cell(Integer ACol, Integer ARow) const;
  TCell& Cell(Integer ACol, Integer ARow);

  Integer FColCount = 0;
  Integer FRowCount = 0;
  Integer FFixedRows = 0;
  Integer FFixedCols = 0;
  std::vector<TCell> FCells;  // row by row
};

}  // namespace kv::vcl

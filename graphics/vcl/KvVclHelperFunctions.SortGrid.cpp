// The string-grid sort of KvVclHelperFunctions.
//
// The comparison is not a strict weak order (an unparsable cell equals every number, so
// "equal" is not transitive), so no library sort may be used with it; the partition below
// only ever asks "does this row belong after (before) the pivot" and stays within its range
// whatever the answers are.
#include <memory>
#include <utility>
#include <vector>

#include "graphics/vcl/KvVclHelperFunctions.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace kv::gfx::vcl {

using kv::vcl::TStringGrid;

namespace {

Integer CompareCells(const String& A, const String& B, bool Numeric) {
  if (!Numeric) return AnsiCompareText(A, B);
  double a = 0, b = 0;
  if (!TryStrToFloat(A, a) || !TryStrToFloat(B, b)) return 0;
  return a < b ? -1 : (a > b ? 1 : 0);
}

class TGridSorter {
 public:
  TGridSorter(const TStringGrid& Grid, Integer Column, bool Numeric, bool Ascending, std::vector<Integer>& Perm)
      : FGrid(Grid), FColumn(Column), FNumeric(Numeric), FAscending(Ascending), FPerm(Perm) {}

  // Sorts Perm[Lo .. Hi]. The ranges left to sort wait on a stack of our own, left part on
  // top, so they are taken in the order a recursive quicksort takes them (the same draws of
  // the random generator) while the depth costs no call stack.
  void Sort(Integer Lo, Integer Hi) {
    std::vector<std::pair<Integer, Integer>> pending{{Lo, Hi}};
    while (!pending.empty()) {
      const auto [lo, hi] = pending.back();
      pending.pop_back();
      if (lo >= hi) continue;
      const Integer i = Partition(lo, hi);
      pending.emplace_back(i + 1, hi);
      pending.emplace_back(lo, i - 1);
    }
  }

 private:
  Integer Compare(Integer RowA, Integer RowB) const {
    return CompareCells(FGrid.GetCells(FColumn, RowA), FGrid.GetCells(FColumn, RowB), FNumeric);
  }
  bool After(Integer Row, Integer Pivot) const {
    const Integer c = Compare(Row, Pivot);
    return FAscending ? c >= 0 : c <= 0;
  }
  bool Before(Integer Row, Integer Pivot) const {
    const Integer c = Compare(Row, Pivot);
    return FAscending ? c < 0 : c > 0;
  }

  // Moves the pivot into its place and returns that place.
  Integer Partition(Integer Lo, Integer Hi) {
    std::vector<Integer>& p = FPerm;
    const Integer k = Lo + Random(Hi - Lo + 1);
    const Integer pivot = p[k];
    p[k] = p[Lo];  // the hole is at Lo
    Integer i = Lo, j = Hi;
    for (;;) {
      while (j > i && After(p[j], pivot)) --j;
      if (j <= i) {
        p[i] = pivot;
        return i;
      }
      p[i] = p[j];  // the hole moves to j
      ++i;
      while (i < j && Before(p[i], pivot)) ++i;
      if (i >= j) {
        i = j;
        p[j] = pivot;
        return i;
      }
      p[j] = p[i];  // the hole moves to i
    }
  }

  const TStringGrid& FGrid;
  Integer FColumn;
  bool FNumeric;
  bool FAscending;
  std::vector<Integer>& FPerm;
};

}  // namespace

void SortGrid(TStringGrid* Grid, Integer Column, Integer FromRow, Integer ToRow, bool Numeric, bool Ascending) {
  if (!Grid || FromRow < 0 || FromRow >= ToRow || ToRow >= Grid->GetRowCount()) return;
  std::vector<Integer> perm(static_cast<size_t>(Grid->GetRowCount()));
  std::vector<std::unique_ptr<TStringList>> rows(perm.size());
  for (Integer r = FromRow; r <= ToRow; ++r) {
    perm[r] = r;
    rows[r] = Grid->GetRows(r);
  }
  TGridSorter(*Grid, Column, Numeric, Ascending, perm).Sort(FromRow, ToRow);
  for (Integer r = FromRow; r <= ToRow; ++r) Grid->SetRows(r, rows[perm[r]].get());
}

void SortGrid(TStringGrid* Grid, Integer Column, bool IncludeFixedRows, bool Numeric, bool Ascending) {
  if (!Grid) return;
  SortGrid(Grid, Column, IncludeFixedRows ? 0 : Grid->GetFixedRows(), Grid->GetRowCount() - 1, Numeric, Ascending);
}

}  // namespace kv::gfx::vcl

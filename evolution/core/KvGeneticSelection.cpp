// The data of the built-in selection methods: the roulette wheel and the elitist ranking.
#include "evolution/core/KvGeneticSelection.h"

#include <algorithm>

#include "evolution/core/KvGeneticBase.h"
#include "platform/rtl/SysUtils.h"

namespace kv {

TGAFitness* TKvRouletteWheel::Begin(const TKvPopulation* Source, Integer Count) {
  FValid = false;
  FTable.resize(static_cast<size_t>(Count));
  FSource = Source;
  return FTable.data();
}

Integer TKvRouletteWheel::Spin(double R) const {
  const Integer length = static_cast<Integer>(FTable.size());
  Integer lo = 0, hi = length - 1;
  while (lo <= hi) {
    const Integer mid = lo + (hi - lo) / 2;
    if (R >= FTable[static_cast<size_t>(mid)])
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return lo >= length ? length - 1 : lo;
}

TFloatPriorityQueue* TKvElitistRanking::Begin(const TKvPopulation* Source, bool Maximizing) {
  FValid = false;
  if (!FQueue) FQueue = New<TFloatPriorityQueue>();
  FQueue->Clear();
  FQueue->SetOrder(Maximizing ? THeapOrder::hpDecreasing : THeapOrder::hpIncreasing);
  FSource = Source;
  return FQueue.get();
}

TKvIndividual* TKvElitistRanking::Next(Integer& Cursor, Integer Range) const {
  ++Cursor;
  // With Range 2, a cursor starting at -1 visits ranks 0, 1, 2, then 0 again.
  if (Cursor > Range) Cursor = 0;
  return static_cast<TKvIndividual*>(FQueue->GetItem(Cursor));
}

Integer TKvElitistRanking::Range(Integer Count, TGAProbability ElitistPct) {
  // A share that reaches the whole ranking stops at its last slot.
  const auto r = static_cast<Integer>(Round(Count * ElitistPct));
  // Ten individuals at a share of 1 give 9; an empty ranking gives -1.
  return std::min(r, Count - 1);
}

Integer TKvElitistRanking::PairStart(Integer Index, Integer Range) {
  const Integer steps = 2 * Index;
  if (Range < 0 || steps == 0) return -1;
  // Range 2, Index 2: four steps visit 0, 1, 2, 0, and (4 - 1) % 3 is 0. The test above also keeps
  // Range -1 from dividing by zero.
  return (steps - 1) % (Range + 1);
}

}  // namespace kv

// The fitness column of a population: what it describes, and the statistics over it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "evolution/core/KvFitnessColumn.h"
#include "platform/rtl/UpdateScope.h"
#include "tests/evolution/GeneticTestKit.h"

using namespace kv;
using namespace kvtest;

namespace {

std::unique_ptr<TGeneComponent> ComponentWithGenes(const std::vector<double>& Genes) {
  auto ga = NewGeneComponent();
  ga->UseGeneFitness();
  ga->SetGenes(Genes);
  ga->Fitnesses();  // evaluates every individual
  return ga;
}

}  // namespace

// A column taken from a population describes it until anything the count sees happens to it:
// each change below, made between two generations or by a handler in the middle of one, is
// noticed by the count alone.
TEST(KvFitnessColumn, DescribesThePopulationUntilItChanges) {
  struct Case {
    const char* Name;
    std::function<void(TKvPopulation*)> Change;
  } cases[] = {
      {"modified", [](TKvPopulation* p) { p->GetItem(1)->Modified(); }},
      {"marked outside an update", [](TKvPopulation* p) { p->GetItem(2)->MarkNeedFitness(); }},
      {"renamed", [](TKvPopulation* p) { p->GetItem(0)->SetName(u"renamed"); }},
      {"added", [](TKvPopulation* p) { p->Add(); }},
      {"deleted", [](TKvPopulation* p) { p->Delete(3); }},
      {"updated as a whole", [](TKvPopulation* p) { TUpdateScope update(*p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto ga = ComponentWithGenes({4, 1, 3, 2});
    TKvPopulation* population = ga->GetPopulation();
    TKvFitnessColumn& column = population->GetFitnessColumn();
    ASSERT_TRUE(column.Take(*population));
    EXPECT_TRUE(column.Describes(*population));
    EXPECT_EQ(std::vector<double>(column.Values(), column.Values() + column.GetCount()),
              (std::vector<double>{4, 1, 3, 2}));
    c.Change(population);
    EXPECT_FALSE(column.Describes(*population));
  }
}

// A population with a stale individual gives no column; values written but not completed, or
// invalidated by an individual joining before the seal, describe nothing either.
TEST(KvFitnessColumn, DescribesNothingUnlessEveryValueIsCachedAndSealed) {
  auto ga = ComponentWithGenes({4, 1, 3});
  TKvPopulation* population = ga->GetPopulation();
  TKvFitnessColumn& column = population->GetFitnessColumn();
  population->GetItem(1)->MarkNeedFitness();
  EXPECT_FALSE(column.Take(*population));
  EXPECT_FALSE(column.Describes(*population));

  population->GetItem(1)->GetFitness();
  column.Fill(population->GetCount());
  column.Seal(population->GetChangeCount());
  EXPECT_FALSE(column.Describes(*population)) << "sealed without being completed";

  column.Fill(population->GetCount());
  column.Complete();
  population->Add();
  population->Delete(population->GetCount() - 1);
  column.Seal(population->GetChangeCount());
  EXPECT_FALSE(column.Describes(*population)) << "an individual joined before the seal";

  column.Fill(population->GetCount());
  population->Add();
  population->Delete(population->GetCount() - 1);
  column.Complete();
  column.Seal(population->GetChangeCount());
  EXPECT_FALSE(column.Describes(*population)) << "an individual joined while the values were written";
}

// The statistics over a column, read whole or written in runs, are those of one pass in index
// order: the range, the first fittest index, and the sum bit for bit, whether the runs add up
// exactly
// (whole numbers) or the sum is added again in index order (fractions, where the order of the
// additions shows).
TEST(KvFitnessColumn, StatisticsOfRunsAreThoseOfOnePass) {
  const std::vector<double> wholes = {3, -7, 12, 12, 0, 5, -7, 9};
  const std::vector<double> fractions = {0.1, 1e16, 0.2, -1e16, 0.3, 0.7, 0.3, 1.3};
  const std::vector<double> huge = {1e308, 1.5e308, -1e308, 1e308, 2, 1e308, 0.5, 1e308};  // the sum overflows
  for (const auto& values : {wholes, fractions, huge}) {
    for (bool maximizing : {false, true}) {
      auto ga = ComponentWithGenes(values);
      TKvFitnessColumn& column = ga->GetPopulation()->GetFitnessColumn();
      ASSERT_TRUE(column.Take(*ga->GetPopulation()));
      TKvFitnessRange pass;
      pass.Start(values[0]);
      Integer best = 0;
      for (Integer i = 1; i < static_cast<Integer>(values.size()); ++i) {
        pass.Add(values[i]);
        if (maximizing ? values[i] > values[best] : values[i] < values[best]) best = i;
      }
      const TKvFitnessRuns whole = ColumnStatistics(column.Values(), column.GetCount(), maximizing);
      EXPECT_EQ(whole.Range.Min, pass.Min);
      EXPECT_EQ(whole.Range.Max, pass.Max);
      EXPECT_EQ(whole.Range.Sum, pass.Sum);
      EXPECT_EQ(whole.Range.ScaledSum, pass.ScaledSum);
      EXPECT_EQ(whole.Best, best);
      for (Integer runLength : {1, 3, 8}) {
        std::vector<TKvFitnessRun> runs;
        for (Integer i = 0; i < static_cast<Integer>(values.size()); ++i) {
          if (i % runLength == 0) runs.emplace_back();
          runs.back().Add(values[i], i, maximizing);
        }
        const TKvFitnessRuns s =
            ColumnStatistics(column, runs.data(), static_cast<Integer>(runs.size()), maximizing);
        EXPECT_EQ(s.Range.Min, pass.Min);
        EXPECT_EQ(s.Range.Max, pass.Max);
        EXPECT_EQ(s.Range.Sum, pass.Sum) << "runs of " << runLength;
        EXPECT_EQ(s.Range.ScaledSum, pass.ScaledSum) << "runs of " << runLength;
        EXPECT_EQ(s.Best, best);
      }
    }
  }
}

// The tournament over a column draws as the component's built-in tournament draws (one index
// per contestant) and keeps the first of equally fit contestants.
TEST(KvFitnessColumn, TournamentDrawsOneIndexPerContestant) {
  const double values[] = {5, 2, 9, 2, 7};
  for (bool maximizing : {false, true}) {
    for (Integer field : {2, 3, 7}) {
      TRandomGenerator draws(99 + field), replay(99 + field);
      const Integer winner = ColumnTournament(values, 5, field, maximizing, draws);
      Integer expected = replay.NextInt(5);
      for (Integer i = 1; i < field; ++i) {
        const Integer c = replay.NextInt(5);
        if (maximizing ? values[c] > values[expected] : values[c] < values[expected]) expected = c;
      }
      EXPECT_EQ(winner, expected);
      EXPECT_EQ(draws.NextInt(1000), replay.NextInt(1000)) << "the same number of draws";
    }
  }
}

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <limits>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "tests/AllocationWatchKit.h"
#include "tests/evolution/GATestKit.h"
#include "evolution/documents/KvGeneticAlgorithmXML.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Parallel.h"
#include "platform/rtl/Prefetch.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

using allocationwatch::TAllocationWatch;
using namespace gatest;

namespace {

std::vector<String> Chromosomes(const TKvGAPopulation* Population) {
  std::vector<String> out;
  for (Integer i = 0; i < Population->GetCount(); ++i) out.push_back(Text(Population->GetItem(i)->GetBits()));
  return out;
}

void CountOnes(TKvCustomGeneticAlgorithm* Algorithm) {
  Algorithm->SetOnEvaluateFitness([](TObject*, TKvIndividual* item, TGAFitness& f) {
    f = static_cast<TKvGAIndividual*>(item)->GetBits()->NumberOfOnes();
  });
}

// A small OneMax: Bits bits, a population of Count, tournament selection.
std::unique_ptr<TTestAlgorithm> OneMax(Integer Bits, Integer Count) {
  auto ga = NewAlgorithm();
  AddGenes(ga->GetGenes(), {Bits}, TGeneType::gtUnknown);
  ga->SetInitialPopulation(Count);
  ga->SetFitnessMethod(TGAFitnessMethod::fmMaximize);
  ga->SetSelectionMethod(TGASelectionMethod::smTournament);
  ga->SetCrossoverMethod(TGACrossoverMethod::cmBitBoundary);
  ga->SetMutationProbability(0.01);
  CountOnes(ga.get());
  return ga;
}

}  // namespace

TEST(GeneticAlgorithm, CrossoverPointByMethod) {
  using M = TGACrossoverMethod;
  const struct {
    M Method;
    std::vector<Integer> Genes;
    Integer GeneSize;
    Integer Draw;  // the one integer draw the rule takes
    Integer Bit;
  } cases[] = {
      // Gene boundaries: a gene from the second to the last, never the first.
      {M::cmGeneBoundary, {8, 8, 16}, 32, 0, 8},
      {M::cmGeneBoundary, {8, 8, 16}, 32, 1, 16},
      // One gene: a bit of the chromosome, rounded down to the gene's size.
      {M::cmGeneBoundary, {8}, 32, 7, 0},
      {M::cmGeneBoundary, {8}, 32, 13, 8},
      {M::cmGeneBoundary, {8}, 32, 31, 24},
      {M::cmBitBoundary, {12}, 12, 11, 11},
      {M::cmByteBoundary, {12}, 12, 5, 5},  // fewer than 16 bits: any bit
      {M::cmByteBoundary, {32}, 32, 0, 8},
      {M::cmByteBoundary, {32}, 32, 3, 32},  // the whole first parent
      {M::cmWordBoundary, {31}, 31, 30, 30},
      {M::cmWordBoundary, {32}, 32, 1, 32},
      {M::cmLongwordBoundary, {63}, 63, 62, 62},
      {M::cmLongwordBoundary, {64}, 64, 0, 32},
  };
  for (const auto& c : cases) {
    auto ga = NewAlgorithm();
    for (Integer size : c.Genes) AddGenes(ga->GetGenes(), {size});
    ga->SetGeneSize(c.GeneSize);
    ga->SetCrossoverMethod(c.Method);
    TScriptedRandom script{c.Draw};
    TRandomScope scope(script);
    EXPECT_EQ(ga->DrawCrossoverBit(c.GeneSize), c.Bit) << StringToUtf8(GetEnumName(c.Method)) << " draw " << c.Draw;
    EXPECT_EQ(script.Remaining(), 0u);
  }
}

TEST(GeneticAlgorithm, GeneBoundaryNeedsAGeneWithBits) {
  auto ga = NewAlgorithm();
  ga->SetGeneSize(16);
  EXPECT_THROW(ga->DrawCrossoverBit(16), EListError);
  TKvGAGene* gene = ga->GetGenes()->Add();
  gene->SetName(u"empty");
  try {
    ga->DrawCrossoverBit(16);
    FAIL() << "no exception";
  } catch (const EGAException& e) {
    EXPECT_EQ(e.Message(), u"Gene boundary crossover needs a gene of at least one bit; \"empty\" has size 0");
  }
}

TEST(GeneticAlgorithm, CrossoverEventMovesTheBitOrVetoes) {
  auto ga = NewAlgorithm();
  AddGenes(ga->GetGenes(), {4, 4});
  auto* population = ga->GetPopulation();
  TKvGAIndividual* p1 = population->Add();
  TKvGAIndividual* p2 = population->Add();
  TKvGAIndividual* c1 = population->Add();
  TKvGAIndividual* c2 = population->Add();
  SetText(p1->GetBits(), u"11111111");
  SetText(p2->GetBits(), u"00000000");

  struct TCall {
    TKvGAIndividual *Parent1, *Parent2, *Child;
    Integer Bit;
  };
  std::vector<TCall> calls;
  bool vetoFirst = false;
  ga->SetOnCrossover([&](TObject*, TKvGAIndividual* a, TKvGAIndividual* b, TKvGAIndividual* child, Integer& bit,
                         bool& flag) {
    calls.push_back({a, b, child, bit});
    if (calls.size() == 1) {
      bit = 2;
      if (vetoFirst) flag = false;
    }
  });

  SetText(c1->GetBits(), u"01010101");
  SetText(c2->GetBits(), u"01010101");
  EXPECT_TRUE(ga->DoCrossover(p1, p2, c1, c2));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].Bit, 4);  // the only gene after the first
  EXPECT_EQ(calls[0].Parent1, p1);
  EXPECT_EQ(calls[0].Child, c1);
  EXPECT_EQ(calls[1].Parent1, p2);
  EXPECT_EQ(calls[1].Parent2, p1);
  EXPECT_EQ(calls[1].Child, c2);
  EXPECT_EQ(calls[1].Bit, 2);  // the second call sees the bit as the first left it
  EXPECT_EQ(Text(c1->GetBits()), u"11100000");
  EXPECT_EQ(Text(c2->GetBits()), u"00011111");

  // A veto in the first call holds for the second child too, unless the handler lifts it.
  calls.clear();
  vetoFirst = true;
  SetText(c1->GetBits(), u"01010101");
  SetText(c2->GetBits(), u"01010101");
  EXPECT_FALSE(ga->DoCrossover(p1, p2, c1, c2));
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(Text(c1->GetBits()), u"01010101");
  EXPECT_EQ(Text(c2->GetBits()), u"01010101");

  // One child: one call.
  calls.clear();
  vetoFirst = false;
  EXPECT_TRUE(ga->DoCrossover(p2, p1, c1, nullptr));
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(Text(c1->GetBits()), u"00011111");
}

TEST(GeneticAlgorithm, MutateDrawsOnlyPerBitAndHonoursTheVeto) {
  auto ga = NewAlgorithm();
  ga->SetGeneSize(4);
  ga->SetMutationProbability(0.6);
  TKvGAIndividual* item = ga->GetPopulation()->Add();
  {
    TScriptedRandom script{0.5, 0.7, 0.1, 0.6};  // no draw against the probability first
    TRandomScope scope(script);
    EXPECT_TRUE(ga->Mutate(item));
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_EQ(Text(item->GetBits()), u"1010");
  ga->SetOnMutation([](TObject*, TKvIndividual*, bool& flag) { flag = false; });
  TScriptedRandom none;
  TRandomScope scope(none);
  EXPECT_FALSE(ga->Mutate(item));
  EXPECT_EQ(Text(item->GetBits()), u"1010");
}

TEST(GeneticAlgorithm, InversionFlipsARandomRun) {
  auto ga = NewAlgorithm();
  ga->SetGeneSize(6);
  TKvGAIndividual* item = ga->GetPopulation()->Add();
  TScriptedRandom script{1, 2};
  TRandomScope scope(script);
  EXPECT_TRUE(ga->DoInvert(item));
  EXPECT_EQ(Text(item->GetBits()), u"011100");
}

TEST(GeneticAlgorithm, ZeroMutationStillEvaluatesEveryChild) {
  auto ga = NewAlgorithm();
  ga->SetGeneSize(16);
  ga->SetInitialPopulation(6);
  ga->SetOperations({TGAGeneticOperation::goMutate});
  ga->SetMutationProbability(0);
  int evaluations = 0;
  ga->SetOnEvaluateFitness([&](TObject*, TKvIndividual*, TGAFitness& f) {
    ++evaluations;
    f = 1;
  });
  SetRandSeed(5);
  ga->Initialize();
  const std::vector<String> parents = Chromosomes(ga->GetPopulation());
  EXPECT_EQ(evaluations, 6);
  ga->Evolve();
  EXPECT_EQ(evaluations, 12);
  // No bit flipped: every child is one of the parents.
  const std::set<String> pool(parents.begin(), parents.end());
  for (const String& child : Chromosomes(ga->GetPopulation())) EXPECT_TRUE(pool.count(child)) << StringToUtf8(child);
}

TEST(GeneticAlgorithm, InitialisationRetriesDuplicatesWithinTheBudget) {
  auto build = [](Integer Count, Integer Retries) {
    auto ga = NewAlgorithm();
    ga->SetGeneSize(2);
    ga->SetInitialDuplicatesRetries(Retries);
    for (Integer i = 0; i < Count; ++i) ga->GetPopulation()->Add();
    return ga;
  };
  // A draw below one half sets its bit: (0.1, 0.9) gives "10".
  {
    auto ga = build(3, 10);
    TScriptedRandom script{0.1, 0.9, 0.1, 0.9, 0.9, 0.1, 0.9, 0.9};
    TRandomScope scope(script);
    EXPECT_EQ(ga->InitializeChromosomes(), 3);
    EXPECT_EQ(Chromosomes(ga->GetPopulation()), (std::vector<String>{u"10", u"01", u"00"}));
    EXPECT_EQ(script.Remaining(), 0u);
  }
  // The budget is shared: once spent, chromosomes are drawn once and kept unchecked.
  {
    auto ga = build(3, 1);
    TScriptedRandom script{0.1, 0.9, 0.1, 0.9, 0.1, 0.9, 0.1, 0.9};
    TRandomScope scope(script);
    EXPECT_EQ(ga->InitializeChromosomes(), 1);
    EXPECT_EQ(Chromosomes(ga->GetPopulation()), (std::vector<String>{u"10", u"10", u"10"}));
    EXPECT_EQ(script.Remaining(), 0u);
  }
  // No retries: no check at all.
  {
    auto ga = build(5, 0);
    EXPECT_EQ(ga->InitializeChromosomes(), 0);
  }
  // Eight individuals over four possible chromosomes: at most four are unique.
  {
    auto ga = build(8, 10);
    SetRandSeed(11);
    const Integer unique = ga->InitializeChromosomes();
    EXPECT_GE(unique, 1);
    EXPECT_LE(unique, 4);
  }
  // With budget to spare, no two chromosomes are the same (words compared, not text).
  {
    auto ga = build(300, 1000);
    ga->SetGeneSize(12);
    SetRandSeed(3);
    EXPECT_EQ(ga->InitializeChromosomes(), 300);
    const std::vector<String> all = Chromosomes(ga->GetPopulation());
    EXPECT_EQ(std::set<String>(all.begin(), all.end()).size(), 300u);
  }
}

// The first generation of ParallelEvolve initialises on the pool: the individuals are made,
// randomised, evaluated and copied there. A fitness cutoff that the first population already
// reaches stops the run right after the initialisation, which must keep Initialize's contract:
// every individual added and announced, duplicates retried within the budget, the fitness and
// statistics evaluated, the previous generation a copy; and the same population on any number
// of threads.
namespace {

class TAddCountingAlgorithm : public TTestAlgorithm {
  KV_CLASS(TAddCountingAlgorithm, TTestAlgorithm)
 public:
  explicit TAddCountingAlgorithm(TComponent* AOwner = nullptr) : TTestAlgorithm(AOwner) {}
  void PopulationNotify(TCollectionItem* Item, TCollectionNotification Action) override {
    TTestAlgorithm::PopulationNotify(Item, Action);
    if (Action == TCollectionNotification::cnAdded) ++Added;
  }
  Integer Added = 0;
};

}  // namespace

TEST(GeneticAlgorithm, ParallelInitialisationKeepsTheContractOnAnyNumberOfThreads) {
  struct TCase {
    Integer Bits, Count, Retries, Unique;  // Unique: the distinct chromosomes expected, 0 unchecked
  };
  const TCase cases[] = {
      {48, 61, 10, 61},     // no two hashes alike: every chromosome registered at once
      {5, 32, 100000, 32},  // every 5-bit value, found by retrying duplicates
      {2, 9, 1000, 4},      // more individuals than values: the budget runs out
      {16, 40, 0, 0},       // no check
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Bits) + " bits, " + std::to_string(c.Count) + " individuals");
    std::vector<std::vector<String>> results;
    for (int threads : {1, 2, 8}) {
      TParallelLimit limit(threads);
      auto ga = New<TAddCountingAlgorithm>();
      AddGenes(ga->GetGenes(), {c.Bits}, TGeneType::gtUnknown);
      ga->SetInitialPopulation(c.Count);
      ga->SetInitialDuplicatesRetries(c.Retries);
      ga->SetFitnessMethod(TGAFitnessMethod::fmMaximize);
      ga->SetSelectionMethod(TGASelectionMethod::smTournament);
      CountOnes(ga.get());
      ga->SetUseFitnessCutoff(true);
      ga->SetFitnessCutoff(0);
      SetRandSeed(41);
      EXPECT_EQ(ga->ParallelEvolve(3), 0);
      ASSERT_TRUE(ga->GetInitialized());
      const TKvGAPopulation* population = ga->GetPopulation();
      const TKvGAPopulation* previous = ga->GetPreviousGeneration();
      ASSERT_EQ(population->GetCount(), c.Count);
      ASSERT_EQ(previous->GetCount(), c.Count);
      EXPECT_EQ(ga->Added, 2 * c.Count);
      double sum = 0, max = 0, min = c.Bits;
      for (Integer i = 0; i < c.Count; ++i) {
        TKvGAIndividual* item = population->GetItem(i);
        EXPECT_EQ(item->GetBits()->GetSize(), c.Bits);
        EXPECT_FALSE(item->GetNeedFitness());
        const double ones = item->GetBits()->NumberOfOnes();
        EXPECT_EQ(item->GetFitness(), ones);
        sum += ones;
        max = std::max(max, ones);
        min = std::min(min, ones);
        EXPECT_TRUE(previous->GetItem(i)->GetBits()->SameBits(item->GetBits())) << i;
        EXPECT_EQ(previous->GetItem(i)->GetFitness(), ones) << i;
        EXPECT_NE(previous->GetItem(i), item);
      }
      EXPECT_EQ(ga->GetMaxFitness(), max);
      EXPECT_EQ(ga->GetMinFitness(), min);
      EXPECT_EQ(ga->GetAvgFitness(), sum / c.Count);
      const std::vector<String> all = Chromosomes(population);
      if (c.Unique > 0) {
        EXPECT_EQ(std::set<String>(all.begin(), all.end()).size(), static_cast<size_t>(c.Unique));
      }
      results.push_back(all);
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], results[2]);
  }
}

// A fitness handler that raises while the first parallel generation evaluates the new
// population leaves the component uninitialised, and the next ParallelEvolve starts over.
TEST(GeneticAlgorithm, ParallelInitialisationThatRaisesCanBeRunAgain) {
  TParallelLimit limit(4);
  auto ga = OneMax(40, 50);
  bool raise = true;
  ga->SetOnEvaluateFitness([&raise](TObject*, TKvIndividual* Item, TGAFitness& Fitness) {
    if (raise && Item->GetIndex() == 33) throw EGAException(u"no fitness today");
    Fitness = static_cast<TKvGAIndividual*>(Item)->GetBits()->NumberOfOnes();
  });
  SetRandSeed(8);
  EXPECT_THROW(ga->ParallelEvolve(3), EGAException);
  EXPECT_FALSE(ga->GetInitialized());
  EXPECT_EQ(ga->GetGeneration(), 0);
  raise = false;
  EXPECT_EQ(ga->ParallelEvolve(3), 3);
  EXPECT_EQ(ga->GetPopulation()->GetCount(), 50);
  EXPECT_EQ(ga->GetPreviousGeneration()->GetCount(), 50);
  for (Integer i = 0; i < 50; ++i) {
    TKvGAIndividual* item = ga->GetPopulation()->GetItem(i);
    EXPECT_EQ(item->GetFitness(), item->GetBits()->NumberOfOnes()) << i;
  }
}

TEST(GeneticAlgorithm, GeneSizeGrowsWithTheGenesAndResizesThePopulation) {
  auto ga = NewAlgorithm();
  CountOnes(ga.get());
  ga->SetGeneSize(32);
  AddGenes(ga->GetGenes(), {12, 8});
  EXPECT_EQ(ga->GetGeneSize(), 32);
  AddGenes(ga->GetGenes(), {16});
  EXPECT_EQ(ga->GetGeneSize(), 36);
  TKvGAIndividual* item = ga->GetPopulation()->Add();
  EXPECT_EQ(item->GetBits()->GetSize(), 36);
  item->GetFitness();
  ga->SetGeneSize(40);
  EXPECT_EQ(item->GetBits()->GetSize(), 40);
  EXPECT_TRUE(item->GetNeedFitness());
  // Deleting genes never shrinks the chromosomes; setting a smaller size cuts them.
  ga->GetGenes()->Delete(2);
  EXPECT_EQ(ga->GetGeneSize(), 40);
  ga->SetGeneSize(10);
  EXPECT_EQ(item->GetBits()->GetSize(), 10);
  EXPECT_THROW(ga->SetGeneSize(-1), EArgumentOutOfRangeException);
  EXPECT_EQ(ga->GetGeneSize(), 10);
}

TEST(GeneticAlgorithm, AssignCopiesGenotypeAndSettings) {
  auto source = NewAlgorithm();
  AddGenes(source->GetGenes(), {3, 5});
  source->GetGenes()->GetItem(1)->SetName(u"second");
  source->SetGeneSize(16);
  source->SetCrossoverMethod(TGACrossoverMethod::cmWordBoundary);
  source->SetOnCrossover([](TObject*, TKvGAIndividual*, TKvGAIndividual*, TKvGAIndividual*, Integer&, bool&) {});
  SetText(source->GetPopulation()->Add()->GetBits(), String(16, u'1'));

  auto target = NewAlgorithm();
  target->Assign(source.get());
  EXPECT_EQ(target->GetGeneSize(), 16);
  EXPECT_EQ(target->GetCrossoverMethod(), TGACrossoverMethod::cmWordBoundary);
  ASSERT_EQ(target->GetGenes()->GetCount(), 2);
  EXPECT_EQ(target->GetGenes()->GetItem(1)->GetName(), u"second");
  EXPECT_EQ(target->GetGenes()->GetItem(1)->GetOffset(), 3);
  EXPECT_FALSE(target->GetOnCrossover());
  ASSERT_EQ(target->GetPopulation()->GetCount(), 1);
  EXPECT_EQ(Text(target->GetPopulation()->GetItem(0)->GetBits()), String(16, u'1'));
  EXPECT_NE(target->GetGenes()->GetItem(0), source->GetGenes()->GetItem(0));
}

TEST(GeneticAlgorithm, FormRoundTripKeepsGenesAndSettings) {
  auto source = New<TKvGeneticAlgorithm>(nullptr);
  TKvGAGenes* genes = source->GetGenes();
  TKvGAGene* offset = genes->Add();
  offset->SetName(u"offset");
  offset->SetGeneType(TGeneType::gtInteger);
  offset->SetSize(8);
  offset->SetPreserveSignBit(true);
  offset->SetMaxValue(50);
  offset->SetMinValue(-50);
  TKvGAGene* level = genes->Add();
  level->SetGeneType(TGeneType::gtFloat);
  level->SetSize(16);
  level->SetPreserveSignBit(true);
  level->SetMaxValue(0);
  level->SetMinValue(-20);
  TKvGAGene* flag = genes->Add();
  flag->SetGeneType(TGeneType::gtBoolean);
  flag->SetSize(1);
  TKvGAGene* colour = genes->Add();
  colour->SetGeneType(TGeneType::gtEnumeration);
  for (const char16_t* name : {u"Red", u"Green", u"Blue"}) colour->GetEnumerations()->Add(name);
  source->SetGeneSize(40);
  source->SetCrossoverMethod(TGACrossoverMethod::cmWordBoundary);
  source->SetSelectionMethod(TGASelectionMethod::smTournament);
  source->SetMutationProbability(0.25);
  source->GetPopulation()->Add()->SetName(u"first");
  source->GetPopulation()->Add();

  TMemoryStream stream;
  WriteComponent(&stream, source.get());
  stream.SetPosition(0);
  auto target = New<TKvGeneticAlgorithm>(nullptr);
  ReadComponent(&stream, target.get());

  ASSERT_EQ(target->GetGenes()->GetCount(), 4);
  const TKvGAGene* signedGene = target->GetGenes()->GetItem(0);
  EXPECT_EQ(signedGene->GetName(), u"offset");
  EXPECT_TRUE(signedGene->GetPreserveSignBit());
  EXPECT_EQ(signedGene->GetMinValue(), -50);
  EXPECT_EQ(signedGene->GetMaxValue(), 50);
  const TKvGAGene* negative = target->GetGenes()->GetItem(1);
  EXPECT_EQ(negative->GetOffset(), 8);
  EXPECT_EQ(negative->GetMinValue(), -20);
  EXPECT_EQ(negative->GetMaxValue(), 0);
  EXPECT_EQ(target->GetGenes()->GetItem(2)->GetGeneType(), TGeneType::gtBoolean);
  // The enumerated values travel with the form, and their number sets the gene's size again.
  const TKvGAGene* enumerated = target->GetGenes()->GetItem(3);
  ASSERT_NE(enumerated->GetEnumerations(), nullptr);
  EXPECT_EQ(enumerated->GetEnumerations()->GetText(), u"Red\nGreen\nBlue\n");
  EXPECT_EQ(enumerated->GetSize(), 2);
  EXPECT_EQ(enumerated->GetOffset(), 25);
  EXPECT_EQ(target->GetGeneSize(), 40);
  EXPECT_EQ(target->GetCrossoverMethod(), TGACrossoverMethod::cmWordBoundary);
  EXPECT_EQ(target->GetSelectionMethod(), TGASelectionMethod::smTournament);
  EXPECT_EQ(target->GetMutationProbability(), 0.25);
  ASSERT_EQ(target->GetPopulation()->GetCount(), 2);
  EXPECT_EQ(target->GetPopulation()->GetItem(0)->GetName(), u"first");
  EXPECT_EQ(target->GetPopulation()->GetItem(1)->GetBits()->GetSize(), 40);
}

TEST(GeneticAlgorithm, FormRoundTripKeepsGeneSize) {
  struct Case {
    Integer GeneBits;  // one gene of that many bits; 0: no gene
    Integer GeneSize;  // set after the genes; -1: left as the genes made it
    Integer Expected;
  };
  const Case cases[] = {
      {0, -1, 0},    // no genes: GeneSize stays out of the form
      {10, -1, 10},  // GeneSize followed the genes
      {10, 4, 4},    // cut below the genes
      {10, 0, 0},    // cut to nothing below genes with bits: a read must not grow it again
      {10, 16, 16},  // above the genes
  };
  for (const Case& c : cases) {
    auto source = New<TKvGeneticAlgorithm>(nullptr);
    if (c.GeneBits > 0) AddGenes(source->GetGenes(), {c.GeneBits});
    if (c.GeneSize >= 0) source->SetGeneSize(c.GeneSize);
    ASSERT_EQ(source->GetGeneSize(), c.Expected);
    TBytesStream stream;
    WriteComponent(&stream, source.get());
    const std::string form(stream.Bytes().begin(), stream.Bytes().end());
    EXPECT_EQ(form.find("GeneSize") != std::string::npos, c.GeneBits > 0) << c.GeneSize;
    stream.SetPosition(0);
    auto target = New<TKvGeneticAlgorithm>(nullptr);
    ReadComponent(&stream, target.get());
    EXPECT_EQ(target->GetGeneSize(), c.Expected) << c.GeneSize;
  }
}

TEST(GeneticAlgorithm, EvolvesOneMaxTheSameOnAnyNumberOfThreads) {
  std::vector<std::vector<String>> results;
  for (int threads : {1, 4}) {
    TParallelLimit limit(threads);
    auto ga = OneMax(96, 40);
    SetRandSeed(77);
    ga->Initialize();
    const double start = ga->GetMaxFitness();
    EXPECT_EQ(ga->ParallelEvolve(25), 25);
    EXPECT_GT(ga->GetMaxFitness(), start);
    results.push_back(Chromosomes(ga->GetPopulation()));
  }
  EXPECT_EQ(results[0], results[1]);
  // The serial loop breeds the same kind of population.
  auto serial = OneMax(96, 40);
  SetRandSeed(77);
  serial->Initialize();
  const double start = serial->GetMaxFitness();
  EXPECT_EQ(serial->Evolve(25), 25);
  EXPECT_GT(serial->GetMaxFitness(), start);
}

// A parallel generation takes its statistics from the children's fitness as they were
// evaluated; the serial pass over the same population must give the same values bit for bit
// (the sum in index order, the first of equally fit individuals as the fittest).
TEST(GeneticAlgorithm, ParallelStatisticsMatchTheSerialPass) {
  for (TGAFitnessMethod method : {TGAFitnessMethod::fmMaximize, TGAFitnessMethod::fmMinimize}) {
    for (bool parallel : {false, true}) for (double unit : {0.1, 1.0}) {
      SCOPED_TRACE(StringToUtf8(GetEnumName(method)) + (parallel ? " parallel" : " serial") + " unit " +
                   std::to_string(unit));
      TParallelLimit limit(4);
      auto ga = OneMax(40, 61);
      ga->SetFitnessMethod(method);
      // Tenths do not add up exactly, so a different order of the sum shows (whole numbers
      // do, and are summed by blocks); few distinct values make ties for the fittest.
      ga->SetOnEvaluateFitness([unit](TObject*, TKvIndividual* item, TGAFitness& f) {
        f = unit * (static_cast<TKvGAIndividual*>(item)->GetBits()->NumberOfOnes() / 4);
      });
      SetRandSeed(5);
      if (parallel)
        ga->ParallelEvolve(6);
      else
        ga->Evolve(6);
      // The statistics as a plain pass in index order gives them: the sum from the first
      // individual on, the fittest the first of the best values.
      TKvPopulation* population = ga->GetPopulation();
      TKvIndividual* fittest = population->GetItem(0);
      double sum = fittest->GetFitness(), max = sum, min = sum;
      for (Integer i = 1; i < population->GetCount(); ++i) {
        TKvIndividual* item = population->GetItem(i);
        const double f = item->GetFitness();
        sum += f;
        max = std::max(max, f);
        min = std::min(min, f);
        if (method == TGAFitnessMethod::fmMaximize ? f > fittest->GetFitness() : f < fittest->GetFitness())
          fittest = item;
      }
      EXPECT_EQ(ga->GetMaxFitness(), max);
      EXPECT_EQ(ga->GetMinFitness(), min);
      EXPECT_EQ(ga->GetAvgFitness(), sum / population->GetCount());
      EXPECT_EQ(ga->GetFittestIndividual(), fittest);
    }
  }
}

// A generation keeps its children's fitness values for the next one (as its tournament
// snapshot, and to know the parents need no evaluation). Anything that changes the population
// in between must make it give them up, also a chromosome changed in place, which marks its
// individual without announcing it: the runs must end as the runs of a class that takes no
// snapshot and asks every contestant.
namespace {

class TAskingAlgorithm : public TTestAlgorithm {
  KV_CLASS(TAskingAlgorithm, TTestAlgorithm)
 public:
  explicit TAskingAlgorithm(TComponent* AOwner = nullptr) : TTestAlgorithm(AOwner) {}
  TKvIndividual* Fittest(TKvIndividual* Parent1, TKvIndividual* Parent2, bool UsePureFitness) override {
    return TTestAlgorithm::Fittest(Parent1, Parent2, UsePureFitness);
  }
};

template <class TAlgorithm>
std::vector<std::string> EditedRun(bool Parallel, bool Edit) {
  TParallelLimit limit(4);
  auto ga = New<TAlgorithm>();
  AddGenes(ga->GetGenes(), {48}, TGeneType::gtUnknown);
  ga->SetInitialPopulation(30);
  ga->SetFitnessMethod(TGAFitnessMethod::fmMaximize);
  ga->SetSelectionMethod(TGASelectionMethod::smTournament);
  ga->SetTournamentField(4);
  ga->SetMutationProbability(0.02);
  CountOnes(ga.get());
  SetRandSeed(3);
  auto evolve = [&](Integer n) { return Parallel ? ga->ParallelEvolve(n) : ga->Evolve(n); };
  // The least fit individual, cleared and complemented, becomes the fittest by far.
  auto weakest = [&ga] {
    TKvGAPopulation* population = ga->GetPopulation();
    TKvGAIndividual* weakest = population->GetItem(0);
    for (Integer i = 1; i < population->GetCount(); ++i)
      if (population->GetItem(i)->GetBits()->NumberOfOnes() < weakest->GetBits()->NumberOfOnes())
        weakest = population->GetItem(i);
    weakest->GetBits()->Clear();
    return weakest->GetBits();
  };
  evolve(4);
  if (Edit) weakest()->Invert(0, 47);  // marked, not announced
  evolve(1);
  if (Edit) {
    TKvGAPopulation* population = ga->GetPopulation();
    population->BeginUpdate();
    weakest()->Invert(0, 47);
    population->EndUpdate();
  }
  evolve(2);
  std::vector<std::string> out;
  for (Integer i = 0; i < ga->GetPopulation()->GetCount(); ++i) {
    TKvGAIndividual* item = ga->GetPopulation()->GetItem(i);
    out.push_back(StringToUtf8(Text(item->GetBits())) + " " + std::to_string(item->GetFitness()));
  }
  return out;
}

}  // namespace

TEST(GeneticAlgorithm, KeptFitnessValuesGiveWayToChangesBetweenGenerations) {
  for (const bool parallel : {false, true}) {
    SCOPED_TRACE(parallel ? "parallel" : "serial");
    const std::vector<std::string> edited = EditedRun<TTestAlgorithm>(parallel, true);
    EXPECT_EQ(edited, EditedRun<TAskingAlgorithm>(parallel, true));
    EXPECT_EQ(EditedRun<TTestAlgorithm>(parallel, false), EditedRun<TAskingAlgorithm>(parallel, false));
    EXPECT_NE(edited, EditedRun<TTestAlgorithm>(parallel, false)) << "the edits changed nothing";
  }
}

namespace {

// A handler that changes the parent pool in the middle of a generation: after the generation's
// fifth pair, at generation 3, the least fit parent becomes the fittest by far (changed in
// place, marked without an announcement, as its chromosome's operators mark it). The
// tournaments of the pairs that follow must see it.
template <class TAlgorithm>
std::vector<std::string> MidGenerationRun(bool Parallel) {
  TParallelLimit limit(1);
  auto ga = New<TAlgorithm>();
  AddGenes(ga->GetGenes(), {48}, TGeneType::gtUnknown);
  ga->SetInitialPopulation(30);
  ga->SetFitnessMethod(TGAFitnessMethod::fmMaximize);
  ga->SetSelectionMethod(TGASelectionMethod::smTournament);
  ga->SetTournamentField(6);
  ga->SetMutationProbability(0.02);
  CountOnes(ga.get());
  Integer pairs = 0;
  ga->SetOnReproduction([&](TObject*, TKvIndividual*, bool&) {
    if (ga->GetGeneration() != 3 || ++pairs != 10) return;
    TKvGAPopulation* parents = ga->GetPreviousGeneration();
    TKvGAIndividual* weakest = parents->GetItem(0);
    for (Integer i = 1; i < parents->GetCount(); ++i)
      if (parents->GetItem(i)->GetFitness() < weakest->GetFitness()) weakest = parents->GetItem(i);
    weakest->GetBits()->Clear();
    weakest->GetBits()->Invert(0, 47);
  });
  SetRandSeed(11);
  if (Parallel)
    ga->ParallelEvolve(6);
  else
    ga->Evolve(6);
  std::vector<std::string> out;
  for (Integer i = 0; i < ga->GetPopulation()->GetCount(); ++i) {
    TKvGAIndividual* item = ga->GetPopulation()->GetItem(i);
    out.push_back(StringToUtf8(Text(item->GetBits())) + " " + std::to_string(item->GetFitness()));
  }
  return out;
}

}  // namespace

// The fitness values a generation keeps for its tournaments describe the parents only while
// nothing changes them: runs with the kept values end as the runs of a class that asks every
// contestant, serially and on the pool's road.
TEST(GeneticAlgorithm, TournamentsSeeAParentChangedInTheMiddleOfAGeneration) {
  for (const bool parallel : {false, true}) {
    SCOPED_TRACE(parallel ? "parallel" : "serial");
    EXPECT_EQ(MidGenerationRun<TTestAlgorithm>(parallel), MidGenerationRun<TAskingAlgorithm>(parallel));
  }
}

TEST(GeneticAlgorithm, SteadyStateAllocatesNothing) {
  // The counter sees allocations at all.
  TAllocationWatch probeWatch;
  auto probe = std::make_unique<int>(1);
  probeWatch.Stop();
  ASSERT_EQ(probeWatch.Count(), 1);
  for (TGASelectionMethod method : {TGASelectionMethod::smTournament, TGASelectionMethod::smRoulette}) {
    auto ga = OneMax(300, 50);
    ga->SetSelectionMethod(method);
    ga->SetInversionProbability(0.5);
    SetRandSeed(1);
    ga->Evolve(2);  // initialisation and the second population are made here
    TAllocationWatch watch;
    ga->Evolve(3);
    watch.Stop();
    EXPECT_EQ(watch.Count(), 0) << StringToUtf8(GetEnumName(method));
  }
}

// A form holds each changed float setting once (the component's own property definitions
// write it; the published property of the same name only reads it back) and none that keeps
// its default; reading the form restores every value.
TEST(GeneticAlgorithm, FormWritesEachChangedFloatSettingOnce) {
  auto source = New<TKvGeneticAlgorithm>(nullptr);
  source->SetFitnessCutoff(0);  // 0 differs from the default cutoff of 1, so it is written
  source->SetDiversityLimit(0.5);
  source->SetElitistPct(0.25);
  source->SetCrossoverProbability(0.75);
  source->SetMutationProbability(0.125);
  // InversionProbability keeps its default and is not written.

  TMemoryStream stream;
  WriteComponent(&stream, source.get());
  const auto* bytes = reinterpret_cast<const char*>(stream.Memory());
  const std::string form(bytes, bytes + stream.GetSize());
  const auto occurrences = [&](const std::string& name) {
    // Property names are written with a length byte in front of them.
    const std::string tagged = std::string(1, static_cast<char>(name.size())) + name;
    size_t count = 0;
    for (size_t at = form.find(tagged); at != std::string::npos; at = form.find(tagged, at + 1)) ++count;
    return count;
  };
  for (const char* name :
       {"FitnessCutoff", "DiversityLimit", "ElitistPct", "CrossoverProbability", "MutationProbability"})
    EXPECT_EQ(occurrences(name), 1u) << name;
  EXPECT_EQ(occurrences("InversionProbability"), 0u);

  stream.SetPosition(0);
  auto target = New<TKvGeneticAlgorithm>(nullptr);
  ReadComponent(&stream, target.get());
  EXPECT_EQ(target->GetFitnessCutoff(), 0);
  EXPECT_EQ(target->GetDiversityLimit(), source->GetDiversityLimit());
  EXPECT_EQ(target->GetElitistPct(), source->GetElitistPct());
  EXPECT_EQ(target->GetCrossoverProbability(), source->GetCrossoverProbability());
  EXPECT_EQ(target->GetMutationProbability(), source->GetMutationProbability());
  EXPECT_EQ(target->GetInversionProbability(), source->GetInversionProbability());
}

// Without genes there is nothing to breed: both evolution roads say so before any work.
TEST(GeneticAlgorithm, EvolvingWithoutGenesRaisesAClearError) {
  for (const bool parallel : {false, true}) {
    auto ga = New<TKvGeneticAlgorithm>(nullptr);
    ga->SetInitialPopulation(4);
    ga->SetOnEvaluateFitness([](TObject*, TKvIndividual*, TGAFitness& Fitness) { Fitness = 1; });
    try {
      if (parallel)
        ga->ParallelEvolve();
      else
        ga->Evolve();
      ADD_FAILURE() << "no exception, parallel " << parallel;
    } catch (const EGAException& e) {
      EXPECT_EQ(e.Message(), SNoGenesToEvolve);
    }
    EXPECT_EQ(ga->GetGeneration(), 0);
  }
}

// A handler that leaves NaN is reported with the individual it was asked about, before the
// statistics see it, on the serial road and on the parallel one (where the children are
// evaluated inside the breeding blocks).
TEST(GeneticAlgorithm, NaNFitnessNamesTheIndividualOnBothRoads) {
  for (const bool parallel : {false, true}) {
    SCOPED_TRACE(parallel ? "parallel" : "serial");
    TParallelLimit limit(parallel ? 4 : 1);
    auto ga = OneMax(32, 24);
    SetRandSeed(5);
    ga->Initialize();
    const Integer generation = ga->GetGeneration();
    ga->SetOnEvaluateFitness([](TObject*, TKvIndividual* Item, TGAFitness& Fitness) {
      Fitness = Item->GetIndex() == 7 ? std::numeric_limits<double>::quiet_NaN() : 1.0;
    });
    ga->SetMutationProbability(1);  // every child changes, so every child is evaluated
    try {
      parallel ? ga->ParallelEvolve(1) : ga->Evolve(1);
      ADD_FAILURE() << "no exception";
    } catch (const EGAException& e) {
      EXPECT_EQ(StringToUtf8(e.Message()), "The fitness of individual 7 (TKvGAIndividual) is not a number");
    }
    EXPECT_EQ(ga->GetGeneration(), generation);
  }
}

// A seeded OneMax-like run of 20 generations: the final population's chromosomes and cached
// fitnesses hashed in index order. The hashes are pinned: a change of the generation loop, the
// operators or the parallel loop that moves one draw or one bit shows here. The parallel road
// draws from per-block generators (blocks of 8 pairs: 61 individuals make blocks of 8, 8, 8
// and 7 pairs, the last pair with one child), initialises the population in the same blocks,
// and a tournament block draws all its parents before it breeds, so it has a value of its own,
// the same on every number of threads. With Drawing, the fitness handler draws too (from the fitness loop's
// block generators in parallel) and adds a half now and then, so that the statistics cannot
// take their sum from whole numbers.
namespace {

// Evaluates a parallel generation's children in the work items that bred them, one region per
// generation: the results must be those of the two loops.
class TOneRegionAlgorithm : public TTestAlgorithm {
  KV_CLASS(TOneRegionAlgorithm, TTestAlgorithm)
 public:
  explicit TOneRegionAlgorithm(TComponent* AOwner = nullptr) : TTestAlgorithm(AOwner) {
    SetEvaluateWhileBreeding(true);
  }

 protected:
  TKvBuiltInSteps BuiltInSteps() const override {
    return {TKvBuiltInStep::bsFittest, TKvBuiltInStep::bsWeightedFitness, TKvBuiltInStep::bsReproduction};
  }
};

// Overrides SelectParent only to call the base: a class that declares no built-in step, so every
// step of its generations runs through the virtual methods; its runs must be those of the
// algorithm's own roads, draw for draw.
class TSelectingAlgorithm : public TTestAlgorithm {
  KV_CLASS(TSelectingAlgorithm, TTestAlgorithm)
 public:
  explicit TSelectingAlgorithm(TComponent* AOwner = nullptr) : TTestAlgorithm(AOwner) {}
  TKvIndividual* SelectParent(TKvPopulation* Population) override {
    Calls.fetch_add(1, std::memory_order_relaxed);
    return TTestAlgorithm::SelectParent(Population);
  }
  std::atomic<int> Calls{0};
};

template <class TAlgorithm = TTestAlgorithm>
UInt64 SeededRunHash(TGASelectionMethod Method, int Threads, bool Drawing = false, Integer Population = 61,
                     Integer Generations = 20) {
  auto ga = New<TAlgorithm>();
  AddGenes(ga->GetGenes(), {64, 64, 64, 8});
  ga->SetInitialPopulation(Population);
  ga->SetFitnessMethod(TGAFitnessMethod::fmMaximize);
  ga->SetSelectionMethod(Method);
  ga->SetCrossoverMethod(TGACrossoverMethod::cmBitBoundary);
  ga->SetMutationProbability(0.01);
  ga->SetOnEvaluateFitness([Drawing](TObject*, TKvIndividual* item, TGAFitness& f) {
    f = static_cast<TKvGAIndividual*>(item)->GetBits()->NumberOfOnes();
    if (Drawing && Random() < 0.3) f += 0.5;
  });
  SetRandSeed(20261217);
  if (Threads == 0) {
    ga->Evolve(Generations);
  } else {
    TParallelLimit limit(Threads);
    ga->ParallelEvolve(Generations);
  }
  UInt64 h = 0xCBF29CE484222325ull;
  auto mix = [&h](UInt64 v) { h = (h ^ v) * 0x100000001B3ull; };
  const TKvGAPopulation* population = ga->GetPopulation();
  for (Integer i = 0; i < population->GetCount(); ++i) {
    TKvGAIndividual* item = population->GetItem(i);
    mix(item->GetBits()->Hash());
    mix(static_cast<UInt64>(item->GetFitness()));
  }
  mix(static_cast<UInt64>(ga->GetGeneration()));
  if (Drawing) mix(std::bit_cast<UInt64>(ga->GetAvgFitness()));
  return h;
}

}  // namespace

TEST(GeneticAlgorithm, SeededRunFinalPopulationIsPinnedOnAnyNumberOfThreads) {
  struct TCase {
    TGASelectionMethod Method;
    bool Drawing;
    UInt64 Serial, Parallel;
  };
  const TCase cases[] = {
      {TGASelectionMethod::smTournament, false, 0x3bf2961cc13e06a1ull, 0xb251f9f4ddcb9864ull},
      {TGASelectionMethod::smStochasticTournament, false, 0xf333b41b4c7cf8b1ull, 0xef0e23e2fe0b4f46ull},
      {TGASelectionMethod::smRoulette, false, 0xea63aa8efb210a32ull, 0xf1bf2874c59c0c1aull},
      {TGASelectionMethod::smElitist, false, 0xa457e6e15f012d55ull, 0x473ea967a9549fc9ull},
      {TGASelectionMethod::smTournament, true, 0x7ebaae0663e153e0ull, 0xfc5ef0a3b0039a31ull},
      {TGASelectionMethod::smRoulette, true, 0xce714ed81725c659ull, 0x394a3490ae49c015ull},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(StringToUtf8(GetEnumName(c.Method)) + (c.Drawing ? ", drawing fitness" : ""));
    EXPECT_EQ(SeededRunHash(c.Method, 0, c.Drawing), c.Serial);
    for (int threads : {1, 2, 8})
      EXPECT_EQ(SeededRunHash(c.Method, threads, c.Drawing), c.Parallel) << threads << " threads";
    for (int threads : {1, 8})
      EXPECT_EQ(SeededRunHash<TOneRegionAlgorithm>(c.Method, threads, c.Drawing), c.Parallel)
          << threads << " threads, one region";
    EXPECT_EQ(SeededRunHash<TSelectingAlgorithm>(c.Method, 0, c.Drawing), c.Serial) << "overridden SelectParent";
    for (int threads : {1, 2, 8})
      EXPECT_EQ(SeededRunHash<TSelectingAlgorithm>(c.Method, threads, c.Drawing), c.Parallel)
          << threads << " threads, overridden SelectParent";
  }
}

// The parallel road breeds a pair from the tournaments it drew ahead only for the library's own
// classes: a class that overrides SelectParent has it called for both parents of every pair, on
// any number of threads.
TEST(GeneticAlgorithm, AnOverriddenSelectParentIsCalledForEveryParentInParallel) {
  for (int threads : {1, 8}) {
    auto ga = New<TSelectingAlgorithm>();
    AddGenes(ga->GetGenes(), {64, 8});
    ga->SetInitialPopulation(61);
    ga->SetFitnessMethod(TGAFitnessMethod::fmMaximize);
    ga->SetSelectionMethod(TGASelectionMethod::smTournament);
    ga->SetOnEvaluateFitness([](TObject*, TKvIndividual* item, TGAFitness& f) {
      f = static_cast<TKvGAIndividual*>(item)->GetBits()->NumberOfOnes();
    });
    TParallelLimit limit(threads);
    ga->ParallelEvolve(5);
    EXPECT_EQ(ga->Calls.load(), 2 * 31 * 5) << threads << " threads";
  }
}

// On one thread the blocks draw their tournaments ahead of the pairs only when the two
// populations are more than a core's own caches hold (on more threads always). Drawing ahead is
// a hint: a population that large runs as it does for a class that never draws ahead (one that
// overrides SelectParent declares no built-in step), on one thread and on several, with the
// children evaluated while breeding and after it.
TEST(GeneticAlgorithm, ALargePopulationRunsTheSameWhetherOrNotItsTournamentsAreDrawnAhead) {
  // Two populations of at least two cache lines an individual exceed the core's caches.
  const auto large = static_cast<Integer>(CoreCacheBytes() / (2 * 2 * 64)) + 1;
  constexpr auto kTournament = TGASelectionMethod::smTournament;
  const UInt64 reference = SeededRunHash<TSelectingAlgorithm>(kTournament, 1, false, large, 3);
  for (int threads : {1, 2, 8}) {
    EXPECT_EQ(SeededRunHash(kTournament, threads, false, large, 3), reference) << threads << " threads";
    EXPECT_EQ(SeededRunHash<TOneRegionAlgorithm>(kTournament, threads, false, large, 3), reference)
        << threads << " threads, one region";
  }
}

// The evaluate-while-breeding contract. Off (the default), a fitness handler called under
// ParallelEvolve finds every child of the generation bred, on any number of threads, so it may
// read the population. On, a block evaluates its children before later blocks are bred: on one
// thread, where the blocks run in order, the first evaluations find the generation half bred.
TEST(GeneticAlgorithm, EvaluateWhileBreedingDecidesWhetherTheHandlerFindsTheGenerationBred) {
  struct TCase {
    bool WhileBreeding;
    int Threads;
    bool HalfBredSeen;
  };
  for (const TCase& c : {TCase{false, 1, false}, TCase{false, 8, false}, TCase{true, 1, true}}) {
    SCOPED_TRACE(std::to_string(c.Threads) + (c.WhileBreeding ? " threads, while breeding" : " threads"));
    TParallelLimit limit(c.Threads);
    auto ga = NewAlgorithm();
    EXPECT_FALSE(ga->GetEvaluateWhileBreeding());
    AddGenes(ga->GetGenes(), {32});
    ga->SetInitialPopulation(64);
    ga->SetMutationProbability(0.1);
    ga->SetEvaluateWhileBreeding(c.WhileBreeding);
    EXPECT_EQ(ga->GetEvaluateWhileBreeding(), c.WhileBreeding);
    std::atomic<Integer> bred{0};
    std::atomic<int> evaluated{0}, halfBred{0};
    std::atomic<bool> generation{false};
    ga->SetOnReproduction([&bred](TObject*, TKvIndividual*, bool&) { bred.fetch_add(1); });
    ga->SetOnEvaluateFitness([&](TObject*, TKvIndividual* item, TGAFitness& f) {
      f = static_cast<TKvGAIndividual*>(item)->GetBits()->NumberOfOnes();
      if (!generation.load()) return;
      evaluated.fetch_add(1);
      if (bred.load() < 64) halfBred.fetch_add(1);
    });
    ga->SetOnEvolve([&](TObject*) { bred.store(0); });
    SetRandSeed(5);
    ga->Initialize();
    generation.store(true);
    EXPECT_EQ(ga->ParallelEvolve(3), 3);
    EXPECT_GT(evaluated.load(), 0);
    EXPECT_EQ(halfBred.load() > 0, c.HalfBredSeen) << halfBred.load() << " of " << evaluated.load();
  }
}

// A child written straight from both parents (the algorithm's own reproduction road) must end
// exactly where a copy of the first parent rewritten by the crossover ends. A descendant that
// overrides InitializeChild, even only to call the base, keeps the copying road: both classes
// run the same seeded generations and must agree on every chromosome, fitness, name, the
// Reproduce results and the next draw.
namespace {

class TCopyingAlgorithm : public TKvGeneticAlgorithm {
  KV_CLASS(TCopyingAlgorithm, TKvGeneticAlgorithm)
 public:
  explicit TCopyingAlgorithm(TComponent* AOwner = nullptr) : TKvGeneticAlgorithm(AOwner) {}
  Integer Copies = 0;

 protected:
  void InitializeChild(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child) override {
    ++Copies;
    TKvGeneticAlgorithm::InitializeChild(Parent1, Parent2, Child);
  }
};

struct TRoadCase {
  const char* Name;
  TGAGeneticOperations Operations;
  TGACrossoverMethod Method;
  std::initializer_list<Integer> Genes;
  bool VetoingMutationHandler;
};

std::vector<std::string> RunRoad(TKvGeneticAlgorithm* Ga, const TRoadCase& Case) {
  AddGenes(Ga->GetGenes(), Case.Genes);
  Ga->SetInitialPopulation(31);
  Ga->SetFitnessMethod(TGAFitnessMethod::fmMaximize);
  Ga->SetSelectionMethod(TGASelectionMethod::smTournament);
  Ga->SetCrossoverMethod(Case.Method);
  Ga->SetCrossoverProbability(0.7);
  Ga->SetMutationProbability(0.05);
  Ga->SetInversionProbability(0.3);
  Ga->SetOperations(Case.Operations);
  CountOnes(Ga);
  Integer mutations = 0;
  if (Case.VetoingMutationHandler)
    Ga->SetOnMutation([&mutations](TObject*, TKvIndividual*, bool& flag) { flag = ++mutations % 3 != 0; });
  std::vector<std::string> out;
  Ga->SetOnReproduction([&out](TObject*, TKvIndividual*, bool& result) { out.push_back(result ? "+" : "-"); });
  SetRandSeed(77);
  Ga->Initialize();
  // Named parents: a child takes its first parent's name.
  for (Integer i = 0; i < Ga->GetPopulation()->GetCount(); i += 3)
    Ga->GetPopulation()->GetItem(i)->SetName(u"n" + IntToStr(i));
  Ga->Evolve(6);
  const TKvGAPopulation* population = Ga->GetPopulation();
  for (Integer i = 0; i < population->GetCount(); ++i) {
    TKvGAIndividual* item = population->GetItem(i);
    out.push_back(StringToUtf8(item->GetName() + u" " + Text(item->GetBits())) + " " +
                  std::to_string(item->GetFitness()));
  }
  out.push_back(std::to_string(Random()));
  return out;
}

}  // namespace

TEST(GeneticAlgorithm, DirectBreedingEndsWhereTheCopyingRoadEnds) {
  using O = TGAGeneticOperation;
  const TRoadCase cases[] = {
      {"crossover and mutation", {O::goCrossover, O::goMutate}, TGACrossoverMethod::cmBitBoundary, {64, 64, 8}, false},
      {"all three, gene boundaries", {O::goCrossover, O::goMutate, O::goInvert}, TGACrossoverMethod::cmGeneBoundary,
       {5, 17, 40}, false},
      {"crossover only, bytes", {O::goCrossover}, TGACrossoverMethod::cmByteBoundary, {70}, false},
      {"mutation only", {O::goMutate}, TGACrossoverMethod::cmBitBoundary, {33}, false},
      {"a vetoing mutation handler", {O::goCrossover, O::goMutate}, TGACrossoverMethod::cmBitBoundary, {12, 12},
       true},
  };
  for (const TRoadCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto direct = NewAlgorithm();
    auto copying = New<TCopyingAlgorithm>();
    const std::vector<std::string> a = RunRoad(direct.get(), c);
    const std::vector<std::string> b = RunRoad(copying.get(), c);
    EXPECT_GT(copying->Copies, 0);
    EXPECT_EQ(a, b);
  }
}

// A handler that loads a document, a domain or a genotype into the algorithm it serves, while
// that algorithm evolves, gets a clear error instead of pulling the chromosomes from under the
// running generation; genes and population stay as they were.
TEST(GeneticAlgorithm, HandlersCannotLoadIntoTheEvolvingAlgorithm) {
  auto source = OneMax(12, 4);
  source->Evolve(1);
  const TIntf<IXMLGeneticAlgorithm> doc = NewGeneticAlgorithm();
  source->SaveToXML(doc);
  struct TLoad {
    const char* Name;
    std::function<void(TTestAlgorithm*)> Load;
  };
  const TLoad loads[] = {
      {"document", [&](TTestAlgorithm* ga) { ga->LoadFromXML(doc); }},
      {"domain", [&](TTestAlgorithm* ga) { ga->LoadFromXML(doc->Get_Domain()); }},
      {"genotype", [&](TTestAlgorithm* ga) { ga->GetGenes()->LoadFromXML(doc->Get_Domain()->Get_GenoType()); }},
      {"stream",
       [&](TTestAlgorithm* ga) {
         TMemoryStream stream;
         source->SaveToStream(&stream);
         stream.SetPosition(0);
         ga->LoadFromStream(&stream);
       }},
  };
  for (const TLoad& load : loads)
    for (const bool fromFitness : {false, true})
      for (const bool parallel : {false, true}) {
        SCOPED_TRACE(std::string(load.Name) + (fromFitness ? " from OnEvaluateFitness" : " from OnEvolve") +
                     (parallel ? " parallel" : " serial"));
        TRandomGenerator g(9);
        TRandomScope scope(g);
        auto ga = OneMax(8, 6);
        TTestAlgorithm* raw = ga.get();
        if (fromFitness) {
          ga->SetOnEvaluateFitness([&](TObject*, TKvIndividual*, TGAFitness& f) {
            f = 0;
            load.Load(raw);
          });
        } else {
          ga->SetOnEvolve([&](TObject*) { load.Load(raw); });
        }
        try {
          if (parallel)
            ga->ParallelEvolve(2);
          else
            ga->Evolve(2);
          ADD_FAILURE() << "no exception";
        } catch (const EGAException& e) {
          EXPECT_EQ(e.Message(), u"Cannot load while the component is evolving");
        }
        EXPECT_EQ(ga->GetGenes()->GetCount(), 1);
        EXPECT_EQ(ga->GetGeneSize(), 8);
        ASSERT_EQ(ga->GetPopulation()->GetCount(), 6);
        for (Integer i = 0; i < 6; ++i) EXPECT_EQ(ga->GetPopulation()->GetItem(i)->GetBits()->GetSize(), 8);
        // Outside the run the same load goes through.
        ga->SetOnEvolve(nullptr);
        CountOnes(raw);
        load.Load(raw);
        EXPECT_EQ(ga->GetGeneSize(), 12);
      }
}

TEST(GeneticAlgorithm, NilIndividualsAndDocumentsRaiseTheArgumentNilError) {
  auto ga = OneMax(8, 4);
  ga->Initialize();
  const std::function<void()> calls[] = {
      [&] { ga->Mutate(nullptr); },
      [&] { ga->LoadFromXML(TIntf<IXMLGeneticAlgorithm>()); },
      [&] { ga->LoadFromXML(TIntf<IXMLGADomainType>()); },
      [&] { ga->SaveToXML(TIntf<IXMLGeneticAlgorithm>()); },
      [&] { ga->SaveToXML(TIntf<IXMLGADomainType>()); },
      [&] { ga->CheckDomain(TIntf<IXMLGADomainType>()); },
      [&] { ga->LoadFromStream(nullptr); },
      [&] { ga->SaveToStream(nullptr); },
  };
  for (size_t i = 0; i < std::size(calls); ++i)
    EXPECT_THROW(calls[i](), EArgumentNilException) << "call " << i;
  EXPECT_EQ(ga->GetPopulation()->GetCount(), 4);
}

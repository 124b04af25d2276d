#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/evolution/GPComponentKit.h"
#include "evolution/documents/KvGeneticProgrammingXML.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Parallel.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Random.h"

using namespace kv;
using namespace kvtest;
using enum TGPGeneticInstruction;

namespace {

TGAFloat Eval(TKvGPIndividual<TGAFloat>* I) {
  TKvGPContext<TGAFloat> context;
  return I->Execute(&context);
}

}  // namespace

TEST(KvCustomGeneticProgramming, DefaultsAndSetterClamps) {
  auto gp = New<TTestGP>(nullptr);
  EXPECT_EQ(gp->GetCrossoverProbability(), 0.9);
  EXPECT_EQ(gp->GetTournamentField(), 7);
  EXPECT_EQ(gp->GetBloatLimit(), 10);
  EXPECT_EQ(gp->GetMutationWeights(), DefaultMutationWeights);
  EXPECT_EQ(gp->GetMutationWeightSum(), 75u);
  EXPECT_EQ(gp->GetSelectionNonTerminalsProbability(), 0.9);
  EXPECT_EQ(gp->GetPointMutationProbability(), 0.1);
  EXPECT_EQ(gp->GetParsimonyCoefficient(), 1.0);
  EXPECT_EQ(gp->GetTarpeianProbability(), 0.3);
  EXPECT_EQ(gp->GetInitializationDepth(), 0);
  EXPECT_EQ(gp->GetInitializationMethod(), TGPInitializationMethod::imFull);
  EXPECT_EQ(gp->GetBloatStrategy(), TGPBloatStrategy::bsNone);
  EXPECT_EQ(gp->GetPointMutationMethod(), TGPPointMutationMethod::pmmPerNode);
  gp->SetBloatLimit(3);
  EXPECT_EQ(gp->GetBloatLimit(), 5);
  gp->SetInitializationDepth(-2);
  EXPECT_EQ(gp->GetInitializationDepth(), 0);
  gp->SetMutateHoistWeight(-4);
  EXPECT_EQ(gp->GetMutateHoistWeight(), 0);
  EXPECT_EQ(gp->GetMutationWeightSum(), 50u);
  gp->SetMutatePointWeight(300);
  EXPECT_EQ(gp->GetMutatePointWeight(), 255);
  EXPECT_EQ(gp->GetMutationWeightSum(), 305u);
}

TEST(KvCustomGeneticProgramming, FunctionAndTerminalBookkeepingEmptiesThePopulation) {
  auto gp = New<TTestGP>(nullptr);
  gp->GetPopulation()->Add();
  TKvGPInstruction<TGAFloat>* item = gp->GetInstructions()->Add();
  EXPECT_EQ(gp->GetTerminalsCount(), 1);
  EXPECT_EQ(gp->GetPopulation()->GetCount(), 0);
  gp->GetPopulation()->Add();
  item->SetArity(2);
  EXPECT_EQ(gp->GetFunctionsCount(), 1);
  EXPECT_EQ(gp->GetTerminalsCount(), 0);
  gp->GetPopulation()->Add();
  gp->SetPreviousGeneration(gp->GetPopulation());
  delete item;
  EXPECT_EQ(gp->GetFunctionsCount() + gp->GetTerminalsCount(), 0);
  EXPECT_EQ(gp->GetPopulation()->GetCount(), 0);
  EXPECT_EQ(gp->GetPreviousGeneration()->GetCount(), 0);
}

// An instruction load that deletes many instructions, between kept ones and with new ones
// appended, takes them out of the lists of functions and terminals, which keep their order.
TEST(KvCustomGeneticProgramming, ALoadDeletingManyInstructionsKeepsTheListsInOrder) {
  auto gp = New<TTestGP>(nullptr);
  std::vector<String> functions, terminals;
  TIntf<IXMLGPInstructions> document = NewGPInstructions();
  for (Integer i = 0; i < 30; ++i) {
    const bool function = i % 2 == 0;
    const String name = (function ? u"f" : u"v") + IntToStr(i);
    Add(*gp, name.c_str(), gpVariable, function ? 2 : 0);
    if (i % 5 != 1 && i % 5 != 2) continue;  // the others go
    (function ? functions : terminals).push_back(name);
    if (function) {
      const TIntf<IXMLFunctionInstructionType> f = document->Get_Function_()->Add();
      f->Set_Name(name);
      f->Set_Arity(2);
    } else {
      document->Get_Variable()->Add()->Set_Name(name);
    }
  }
  const TIntf<IXMLFunctionInstructionType> g = document->Get_Function_()->Add();
  g->Set_Name(u"g");
  g->Set_Arity(3);
  document->Get_Variable()->Add()->Set_Name(u"w");
  functions.push_back(u"g");
  terminals.push_back(u"w");
  gp->LoadFromXML(document);
  const auto names = [](Integer Count, const std::function<TKvGPInstruction<TGAFloat>*(Integer)>& Item) {
    std::vector<String> list;
    for (Integer i = 0; i < Count; ++i) list.push_back(Item(i)->GetName());
    return list;
  };
  EXPECT_EQ(names(gp->GetFunctionsCount(), [&](Integer i) { return gp->GetFunctions(i); }), functions);
  EXPECT_EQ(names(gp->GetTerminalsCount(), [&](Integer i) { return gp->GetTerminals(i); }), terminals);
  EXPECT_EQ(gp->GetInstructions()->GetCount(), static_cast<Integer>(functions.size() + terminals.size()));
}

// The search-space size at any level, up to the largest, without work or stack that grow with
// the level: each set's sizes match the level-by-level definition for the first levels, and the
// largest level gives the value the definition tends to.
TEST(KvCustomGeneticProgramming, SearchSpaceSizeAtEveryLevel) {
  struct TRow {
    const char* Name;
    std::vector<Integer> Arities;  // of the functions
    Integer Terminals;
    double AtLargestLevel;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const TRow rows[] = {
      {"arities 2 and 1", {2, 1}, 2, inf},
      {"two unary functions", {1, 1}, 1, inf},
      {"one unary function", {1}, 1, 1.0 + 4294967295.0},
      {"one unary function, three terminals", {1}, 3, 1.0 + 3.0 * 4294967295.0},
      {"a binary function and no terminals", {2}, 0, 1},
      {"no functions", {}, 3, 0},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    auto gp = New<TTestGP>(nullptr);
    for (size_t i = 0; i < row.Arities.size(); ++i)
      Add(*gp, (u"f" + IntToStr(static_cast<Integer>(i))).c_str(), gpFunction, row.Arities[i]);
    for (Integer i = 0; i < row.Terminals; ++i) Add(*gp, (u"t" + IntToStr(i)).c_str(), gpVariable);
    double expected = static_cast<double>(row.Arities.size());
    for (Cardinal level = 0; level < 40; ++level) {
      EXPECT_EQ(gp->SearchSpaceSize(level), expected) << "level " << level;
      double next = 0;
      for (Integer arity : row.Arities) next += std::pow(expected + row.Terminals, arity);
      expected = next;
    }
    EXPECT_EQ(gp->SearchSpaceSize(std::numeric_limits<Cardinal>::max()), row.AtLargestLevel);
  }
}

TEST(KvCustomGeneticProgramming, FactoriesSimilarInstructionAndSearchSpace) {
  auto gp = New<TTestGP>(nullptr);
  EXPECT_THROW(gp->GetNode(nullptr, 0), EGPException);
  EXPECT_THROW(gp->GetOperationNode(nullptr, 0), EGPException);
  EXPECT_THROW(gp->GetTerminalNode(nullptr, 0), EGPException);
  auto* f2 = Add(*gp, u"f2", gpFunction, 2);
  Add(*gp, u"f1", gpFunction, 1);
  Add(*gp, u"x", gpVariable);
  Add(*gp, u"y", gpVariable);
  EXPECT_EQ(gp->SearchSpaceSize(0), 2);
  EXPECT_EQ(gp->SearchSpaceSize(1), 20);
  std::unique_ptr<TKvGPNode<TGAFloat>> node(gp->CreateNode(f2, nullptr));
  std::unique_ptr<TKvGPNode<TGAFloat>> similar(gp->GetNode(nullptr, node.get(), 0));
  EXPECT_EQ(similar->GetInstruction(), f2);
  // Two functions of arity 2: the draw picks among them, in set order.
  auto* g2 = Add(*gp, u"g2", gpFunction, 2);
  {
    TScriptedRandom script{TScriptedRandom::TDraw(1)};
    TRandomScope scope(script);
    EXPECT_EQ(gp->GetSimilarInstruction(f2), g2);
  }
  // An instruction of another set has no counterpart here.
  auto other = New<TTestGP>(nullptr);
  auto* foreign = Add(*other, u"c", gpConstant);
  EXPECT_THROW(gp->GetSimilarInstruction(foreign), EGPException);
}

TEST(KvCustomGeneticProgramming, StatisticsDescribeTheCurrentPopulation) {
  auto gp = New<TTestGP>(nullptr);
  auto* f = Add(*gp, u"f", gpFunction, 2);
  auto* x = Add(*gp, u"x", gpVariable);
  auto tree = [&](int Levels) {  // a chain of f's: size 2 * Levels - 1 ... built by hand
    TKvGPNode<TGAFloat>* root = gp->CreateNode(x, nullptr);
    for (int i = 1; i < Levels; ++i) {
      TKvGPNode<TGAFloat>* up = gp->CreateNode(f, nullptr);
      up->AddChild(root);
      gp->CreateNode(x, up);
      root = up;
    }
    return root;
  };
  for (int levels : {2, 4, 3}) gp->GetPopulation()->Add()->AssignDNA(tree(levels));
  EXPECT_EQ(gp->GetMinProgramSize(), 3);
  EXPECT_EQ(gp->GetMaxProgramSize(), 7);
  EXPECT_EQ(gp->GetAvgProgramSize(), 5.0f);
  EXPECT_EQ(gp->GetMinProgramDepth(), 1);
  EXPECT_EQ(gp->GetMaxProgramDepth(), 3);
  gp->GetPopulation()->Clear();
  EXPECT_EQ(gp->GetMaxProgramSize(), 0);
  EXPECT_EQ(gp->GetAvgProgramDepth(), 0.0f);
}

TEST(KvCustomGeneticProgramming, AssignRebindsTreesToTheTargetsInstructions) {
  auto target = New<TTestGP>(nullptr);
  {
    auto source = New<TTestGP>(nullptr);
    auto* k = Add(*source, u"k", gpConstant);
    k->SetValue(2.5);
    source->GetPopulation()->Add()->AssignDNA(source->CreateNode(k, nullptr));
    source->SetPreviousGeneration(source->GetPopulation());
    source->SetEvaluateWhileBreeding(true);
    target->Assign(source.get());
  }
  EXPECT_TRUE(target->GetEvaluateWhileBreeding());
  ASSERT_EQ(target->GetPopulation()->GetCount(), 1);
  TKvGPIndividual<TGAFloat>* ind = target->GetPopulation()->GetItem(0);
  EXPECT_EQ(ind->GetDNA()->GetInstruction(), target->GetInstructions()->GetItem(0));
  EXPECT_EQ(target->GetPreviousGeneration()->GetItem(0)->GetDNA()->GetInstruction(),
            target->GetInstructions()->GetItem(0));
  EXPECT_EQ(Eval(ind), 2.5);
}

TEST(KvCustomGeneticProgramming, FullAndGrowBuilders) {
  auto gp = New<TTestGP>(nullptr);
  Add(*gp, u"f", gpFunction, 2);
  Add(*gp, u"x", gpVariable);
  std::unique_ptr<TKvGPNode<TGAFloat>> full(gp->DoInitializeFull(nullptr, 0, 3));
  EXPECT_EQ(full->Size(), 7);
  EXPECT_EQ(full->Depth(), 2);
  std::unique_ptr<TKvGPNode<TGAFloat>> leaf(gp->DoInitializeFull(nullptr, 0, 1));
  EXPECT_EQ(leaf->Size(), 1);
  // Grow: draws over the whole set; x (index 1) at the root stops at once.
  TScriptedRandom script{TScriptedRandom::TDraw(1)};
  {
    TRandomScope scope(script);
    std::unique_ptr<TKvGPNode<TGAFloat>> grown(gp->DoInitializeGrow(nullptr, 0, 5));
    EXPECT_EQ(grown->ToString(), u"x");
  }
  // A depth that would need more nodes than the budget raises instead of exhausting memory.
  gp->NodeBudget = 100;
  EXPECT_NO_THROW(std::unique_ptr<TKvGPNode<TGAFloat>>(gp->DoInitializeFull(nullptr, 0, 6)));
  EXPECT_THROW(gp->DoInitializeFull(nullptr, 0, 40), EGPException);
  EXPECT_THROW(gp->DoInitializeFull(nullptr, 0, 7), EGPException);
}

TEST(KvCustomGeneticProgramming, RampedBudgetsAndDuplicates) {
  auto gp = New<TTestGP>(nullptr);
  Add(*gp, u"f", gpFunction, 1);
  Add(*gp, u"x", gpVariable);
  gp->SetInitializationMethod(TGPInitializationMethod::imRampedFull);
  gp->SetInitializationDepth(5);
  gp->SetInitialDuplicatesRetries(0);
  for (int i = 0; i < 4; ++i) gp->GetPopulation()->Add();
  gp->InitializePrograms();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(gp->GetPopulation()->GetItem(i)->GetDNA()->Size(), i + 2);
  // The duplicate example: individual 1 is rebuilt ten times at budget 2, then at 3.
  gp->SetInitializationMethod(TGPInitializationMethod::imFull);
  gp->SetInitializationDepth(2);
  gp->SetInitialDuplicatesRetries(10);
  EXPECT_EQ(gp->InitializePrograms(), 33);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(gp->GetPopulation()->GetItem(i)->GetDNA()->Size(), i + 2);
  // Terminals only, grow: no distinct program exists; the run still ends.
  auto leaves = New<TTestGP>(nullptr);
  Add(*leaves, u"x", gpVariable);
  leaves->SetInitializationMethod(TGPInitializationMethod::imGrow);
  for (int i = 0; i < 3; ++i) leaves->GetPopulation()->Add();
  leaves->InitializePrograms();
  EXPECT_EQ(leaves->GetPopulation()->GetItem(2)->GetDNA()->ToString(), u"x");
}

namespace {

// The program texts of the population after four parallel generations from Seed.
std::vector<String> ParallelPrograms(int Threads, UInt64 Seed) {
  TParallelLimit limit(Threads);
  TRandomGenerator g(Seed);
  TRandomScope scope(g);
  auto gp = New<TTestGP>(nullptr);
  auto* plus = Add(*gp, u"plus", gpFunction, 2);
  plus->SetOnExecute([](TObject*, const TKvGPNode<TGAFloat>* n, const TKvGPContext<TGAFloat>* c, TGAFloat& r) {
    r = n->GetChild(0)->Execute(c) + n->GetChild(1)->Execute(c);
  });
  for (const char16_t* name : {u"one", u"two", u"three"}) {
    auto* k = Add(*gp, name, gpConstant);
    k->SetValue(name[1] == u'n' ? 1 : name[1] == u'w' ? 2 : 3);
  }
  gp->SetInitializationMethod(TGPInitializationMethod::imRampedHalfAndHalf);
  gp->SetInitializationDepth(4);
  gp->SetInitialPopulation(24);
  gp->SetSelectionMethod(TGASelectionMethod::smTournament);
  TTestGP* raw = gp.get();
  // The fitness reads the program statistics from pool threads, as the Tarpeian test does.
  gp->SetOnEvaluateFitness([raw](TObject*, TKvIndividual* Item, TGAFitness& F) {
    TKvGPContext<TGAFloat> context;
    F = static_cast<TKvGPIndividual<TGAFloat>*>(Item)->Execute(&context) + 0 * raw->GetAvgProgramSize();
  });
  gp->ParallelEvolve(4);
  std::vector<String> texts;
  for (Integer i = 0; i < gp->GetPopulation()->GetCount(); ++i) texts.push_back(gp->GetPopulation()->GetItem(i)->ToString());
  return texts;
}

}  // namespace

TEST(KvCustomGeneticProgramming, ParallelEvolveGivesTheSamePopulationOnAnyNumberOfThreads) {
  const std::vector<String> reference = ParallelPrograms(1, 5);
  ASSERT_EQ(reference.size(), 24u);
  for (int threads : {2, 8}) EXPECT_EQ(ParallelPrograms(threads, 5), reference) << threads << " threads";
}

namespace {

struct TInitializationCase {
  const char* Name;
  TGPInitializationMethod Method;
  Integer Depth, Population, Retries;
  Int64 PopulationNodes;  // 0: the default limit
  Integer TreeNodes;      // 0: the default budget
};

// The parallel initialisation of Case from seed 11 on at most Threads threads: the programs'
// texts and the number of rebuilt trees, or the message it raised (after checking that every
// individual kept its empty program).
std::vector<String> ParallelInitialization(const TInitializationCase& Case, int Threads) {
  TParallelLimit limit(Threads);
  TRandomGenerator g(11);
  TRandomScope scope(g);
  auto gp = New<TTestGP>(nullptr);
  Add(*gp, u"plus", gpFunction, 2);
  Add(*gp, u"neg", gpFunction, 1);
  Add(*gp, u"x", gpVariable);
  Add(*gp, u"one", gpConstant)->SetValue(1);
  gp->SetInitializationMethod(Case.Method);
  gp->SetInitializationDepth(Case.Depth);
  gp->SetInitialDuplicatesRetries(Case.Retries);
  if (Case.PopulationNodes > 0) {
    TKvGeneticLimits limits = gp->GetLimits();
    limits.MaxPopulationNodes = Case.PopulationNodes;
    gp->SetLimits(limits);
  }
  if (Case.TreeNodes > 0) gp->NodeBudget = Case.TreeNodes;
  for (Integer i = 0; i < Case.Population; ++i) gp->GetPopulation()->Add();
  std::vector<String> result;
  try {
    result.push_back(IntToStr(gp->InitializeProgramsInParallel()));
  } catch (const Exception& E) {
    for (Integer i = 0; i < Case.Population; ++i) EXPECT_EQ(gp->GetPopulation()->GetItem(i)->GetDNA()->Size(), 1);
    return {u"raised: " + E.Message()};
  }
  for (Integer i = 0; i < Case.Population; ++i) result.push_back(gp->GetPopulation()->GetItem(i)->GetDNA()->ToString());
  return result;
}

}  // namespace

// The parallel initialisation builds the same programs, rebuilds the same duplicates and raises
// the same limit on any number of threads. The four full trees of 8 levels of seed 11 have 17,
// 87, 8 and 81 nodes, 193 in all: under a population limit of 193 nodes the pool on 8 threads
// builds no tree above 24 nodes and leaves the two large ones to the pass on the caller's
// thread, which builds each again from its own generator; one node less and the last tree does
// not fit.
TEST(KvCustomGeneticProgramming, ParallelInitializationGivesTheSameProgramsOnAnyNumberOfThreads) {
  using enum TGPInitializationMethod;
  const TInitializationCase cases[] = {
      {"ramped, duplicates kept", imRampedHalfAndHalf, 5, 100, 0, 0, 0},
      {"duplicates rebuilt, depth raised", imGrow, 2, 60, 2, 0, 0},
      {"trees left to the pass", imFull, 8, 4, 0, 193, 0},
      {"population limit", imFull, 8, 4, 0, 192, 0},
      {"tree limit", imFull, 8, 4, 0, 0, 86},
  };
  for (const TInitializationCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<String> reference = ParallelInitialization(c, 1);
    for (int threads : {2, 8}) EXPECT_EQ(ParallelInitialization(c, threads), reference) << threads << " threads";
  }
  EXPECT_NE(ParallelInitialization(cases[1], 1).front(), u"0");
  EXPECT_EQ(ParallelInitialization(cases[2], 1).front(), u"0");
  EXPECT_EQ(ParallelInitialization(cases[3], 1).front(), u"raised: Initial programs exceed the limit of 192 nodes per population");
  EXPECT_EQ(ParallelInitialization(cases[4], 1).front(), u"raised: Program tree exceeds the initialisation budget of 86 nodes");
}

namespace {

struct TFirstPopulation {
  std::vector<String> Programs;
  double MeanSize = 0, MeanDepth = 0;
};

// The first population of a boolean problem at the 6-multiplexer's usual settings (its four
// functions and six terminals, 500 individuals, ramped half-and-half of 6 levels, 10 duplicate
// retries) from Seed, built by the serial road or by the parallel one on at most Threads threads;
// the programs' texts only when Texts is set.
TFirstPopulation MultiplexerFirstPopulation(UInt64 Seed, bool Parallel, int Threads, bool Texts = false) {
  TParallelLimit limit(Threads);
  TRandomGenerator g(Seed);
  TRandomScope scope(g);
  auto gp = New<TTestGP>(nullptr);
  Add(*gp, u"and", gpFunction, 2);
  Add(*gp, u"or", gpFunction, 2);
  Add(*gp, u"not", gpFunction, 1);
  Add(*gp, u"if", gpFunction, 3);
  for (const char16_t* name : {u"a0", u"a1", u"d0", u"d1", u"d2", u"d3"}) Add(*gp, name, gpVariable);
  gp->SetInitializationMethod(TGPInitializationMethod::imRampedHalfAndHalf);
  gp->SetInitializationDepth(6);
  gp->SetInitialDuplicatesRetries(10);
  for (Integer i = 0; i < 500; ++i) gp->GetPopulation()->Add();
  if (Parallel)
    gp->InitializeProgramsInParallel();
  else
    gp->InitializePrograms();
  TFirstPopulation result;
  for (Integer i = 0; i < 500; ++i) {
    const TKvGPNode<TGAFloat>* program = gp->GetPopulation()->GetItem(i)->GetDNA();
    if (Texts) result.Programs.push_back(program->ToString());
    result.MeanSize += program->Size() / 500.0;
    result.MeanDepth += program->Depth() / 500.0;
  }
  return result;
}

}  // namespace

// Both roads raise the level budget for every later individual when the duplicate retries run
// out: here the small programs at the start of the ramp meet duplicates at once, and the
// budget rises by four levels before the ramp goes on. The programs differ between the roads;
// their sizes and depths do not, and the parallel road's do not depend on the threads. One
// seed's mean size spreads by some 17% (the rises come sooner or later, and sizes of trees of
// up to 10 levels spread widely), so the means are taken over 16 seeds, where chance alone
// moves them apart by some 6%; building the later individuals under the starting budget gives
// a tenth of the size.
TEST(KvCustomGeneticProgramming, ParallelFirstPopulationFollowsTheSerialDuplicateRule) {
  double serialSize = 0, parallelSize = 0, serialDepth = 0, parallelDepth = 0;
  for (UInt64 seed = 1; seed <= 16; ++seed) {
    const TFirstPopulation serial = MultiplexerFirstPopulation(seed, false, 1);
    const TFirstPopulation parallel = MultiplexerFirstPopulation(seed, true, 1, seed == 1);
    serialSize += serial.MeanSize;
    parallelSize += parallel.MeanSize;
    serialDepth += serial.MeanDepth;
    parallelDepth += parallel.MeanDepth;
    if (seed == 1) {
      for (int threads : {3, 8})
        EXPECT_EQ(MultiplexerFirstPopulation(seed, true, threads, true).Programs, parallel.Programs) << threads << " threads";
    }
  }
  EXPECT_NEAR(parallelSize / serialSize, 1, 0.2) << parallelSize / 16 << " against " << serialSize / 16 << " nodes";
  EXPECT_NEAR(parallelDepth / serialDepth, 1, 0.08) << parallelDepth / 16 << " against " << serialDepth / 16;
}

namespace {

// Counts its initialisations.
class TCountingGP : public TTestGP {
  KV_CLASS(TCountingGP, TTestGP)
 public:
  using TTestGP::TTestGP;
  Integer InitializePrograms() override {
    ++Calls;
    return TTestGP::InitializePrograms();
  }
  int Calls = 0;
};

}  // namespace

// The generation of ParallelEvolve that initialises the population builds the programs on the
// pool; Initialize keeps the serial road. A class's own InitializePrograms is called on both
// roads, and the base it calls builds where the initialisation runs. The initial programs are
// the previous generation after the first generation.
TEST(KvCustomGeneticProgramming, ParallelEvolveInitialisesOnThePoolThroughTheClassInitialisation) {
  enum TRoad { rdParallelEvolve, rdInitialize, rdInitializeInParallel };
  const auto programs = [](auto Make, TRoad Road) {
    TRandomGenerator g(3);
    TRandomScope scope(g);
    auto gp = Make();
    Add(*gp, u"plus", gpFunction, 2);
    Add(*gp, u"x", gpVariable);
    gp->SetInitializationMethod(TGPInitializationMethod::imRampedHalfAndHalf);
    gp->SetInitializationDepth(4);
    gp->SetInitialPopulation(40);
    gp->SetOnEvaluateFitness([](TObject*, TKvIndividual* Item, TGAFitness& F) {
      F = static_cast<TKvGPIndividual<TGAFloat>*>(Item)->GetDNA()->Size();
    });
    TKvGPPopulation<TGAFloat>* initial = gp->GetPopulation();
    if (Road == rdParallelEvolve) {
      EXPECT_EQ(gp->ParallelEvolve(1), 1);
      initial = gp->GetPreviousGeneration();
    } else if (Road == rdInitialize) {
      gp->Initialize();
    } else {
      for (Integer i = 0; i < 40; ++i) gp->GetPopulation()->Add();
      gp->InitializeProgramsInParallel();
    }
    std::vector<String> texts;
    for (Integer i = 0; i < initial->GetCount(); ++i) texts.push_back(initial->GetItem(i)->GetDNA()->ToString());
    return std::make_pair(texts, std::move(gp));
  };
  const auto plain = [] { return New<TTestGP>(nullptr); };
  const auto counting = [] { return New<TCountingGP>(nullptr); };
  const std::vector<String> serial = programs(plain, rdInitialize).first;
  const std::vector<String> pool = programs(plain, rdInitializeInParallel).first;
  ASSERT_EQ(serial.size(), 40u);
  EXPECT_NE(pool, serial);
  EXPECT_EQ(programs(plain, rdParallelEvolve).first, pool);
  const auto own = programs(counting, rdParallelEvolve);
  EXPECT_EQ(own.first, pool);
  EXPECT_EQ(own.second->Calls, 1);
  const auto ownSerial = programs(counting, rdInitialize);
  EXPECT_EQ(ownSerial.first, serial);
  EXPECT_EQ(ownSerial.second->Calls, 1);
}

// A parallel run stopped by its fitness cutoff right after the initialisation keeps
// Initialize's contract: the previous generation, copied on the pool, is a copy of the
// population, program for program and fitness for fitness, the same on any number of threads.
TEST(KvCustomGeneticProgramming, ParallelInitialisationCopiesThePopulationIntoThePreviousGeneration) {
  std::vector<std::vector<String>> runs;
  for (int threads : {1, 8}) {
    TParallelLimit limit(threads);
    auto gp = New<TTestGP>(nullptr);
    Add(*gp, u"plus", gpFunction, 2);
    Add(*gp, u"x", gpVariable);
    gp->SetInitializationMethod(TGPInitializationMethod::imRampedHalfAndHalf);
    gp->SetInitializationDepth(4);
    gp->SetInitialPopulation(37);
    gp->SetFitnessMethod(TGAFitnessMethod::fmMaximize);
    gp->SetOnEvaluateFitness([](TObject*, TKvIndividual* Item, TGAFitness& F) {
      F = static_cast<TKvGPIndividual<TGAFloat>*>(Item)->GetDNA()->Size();
    });
    gp->SetUseFitnessCutoff(true);
    gp->SetFitnessCutoff(0);
    SetRandSeed(9);
    EXPECT_EQ(gp->ParallelEvolve(2), 0);
    TKvGPPopulation<TGAFloat>* population = gp->GetPopulation();
    TKvGPPopulation<TGAFloat>* previous = gp->GetPreviousGeneration();
    ASSERT_EQ(previous->GetCount(), 37);
    std::vector<String> texts;
    for (Integer i = 0; i < 37; ++i) {
      const String text = population->GetItem(i)->GetDNA()->ToString();
      EXPECT_EQ(previous->GetItem(i)->GetDNA()->ToString(), text) << i;
      EXPECT_NE(previous->GetItem(i)->GetDNA(), population->GetItem(i)->GetDNA()) << i;
      EXPECT_EQ(previous->GetItem(i)->GetFitness(), population->GetItem(i)->GetFitness()) << i;
      texts.push_back(text);
    }
    runs.push_back(texts);
  }
  EXPECT_EQ(runs[0], runs[1]);
}

// On one thread the blocks run in pair order, so the handlers show when the children are
// evaluated: after all 24 are bred (the second loop), or each pair's right after that pair
// (EvaluateWhileBreeding), unless the Tarpeian strategy needs the statistics of the whole bred
// population first. Crossover always applies, so every child is evaluated again.
TEST(KvCustomGeneticProgramming, EvaluateWhileBreedingEvaluatesEachPairAsItIsBred) {
  TParallelLimit limit(1);
  const struct {
    bool WhileBreeding;
    TGPBloatStrategy Strategy;
    bool Interleaved;
  } cases[] = {{false, TGPBloatStrategy::bsNone, false},
               {true, TGPBloatStrategy::bsNone, true},
               {true, TGPBloatStrategy::bsUnfitSize, true},
               {true, TGPBloatStrategy::bsTarpeianSize, false}};
  for (const auto& c : cases) {
    TRandomGenerator g(7);
    TRandomScope scope(g);
    auto gp = New<TTestGP>(nullptr);
    Add(*gp, u"plus", gpFunction, 2);
    Add(*gp, u"one", gpConstant)->SetValue(1);
    gp->SetInitializationDepth(3);
    gp->SetInitialPopulation(24);
    gp->SetCrossoverProbability(1);
    gp->SetBloatStrategy(c.Strategy);
    gp->SetBloatLimit(100);
    gp->SetTarpeianProbability(0);
    gp->SetEvaluateWhileBreeding(c.WhileBreeding);
    EXPECT_EQ(gp->GetEvaluateWhileBreeding(), c.WhileBreeding);
    int bred = 0;
    std::vector<int> bredAtEvaluation;
    gp->SetOnReproduction([&bred](TObject*, TKvIndividual*, bool&) { ++bred; });
    gp->SetOnEvaluateFitness([&](TObject*, TKvIndividual* Item, TGAFitness& F) {
      bredAtEvaluation.push_back(bred);
      F = static_cast<TKvGPIndividual<TGAFloat>*>(Item)->GetDNA()->Size();
    });
    gp->Initialize();
    bredAtEvaluation.clear();
    ASSERT_EQ(gp->ParallelEvolve(1), 1);
    std::vector<int> expected;
    for (int i = 0; i < 24; ++i) expected.push_back(c.Interleaved ? 2 * (i / 2 + 1) : 24);
    EXPECT_EQ(bredAtEvaluation, expected) << c.WhileBreeding << " " << static_cast<int>(c.Strategy);
  }
}

TEST(KvCustomGeneticProgramming, FloatSettingsInFormStreams) {
  auto names = [](TComponent* C) {
    TMemoryStream s;
    WriteComponent(&s, C);
    s.SetPosition(0);
    TReader r(&s);
    r.ReadSignature();
    r.ReadStr();
    r.ReadStr();
    std::vector<String> out;
    while (!r.EndOfList()) {
      out.push_back(r.ReadStr());
      r.ReadFloat();
    }
    return out;
  };
  auto a = New<TTestGP>(nullptr);
  // All defaults: of the floats only the crossover probability (0.9, not the base's 0.98).
  EXPECT_EQ(names(a.get()), std::vector<String>{u"CrossoverProbability"});
  a->SetTarpeianProbability(0.5);
  a->SetParsimonyCoefficient(2);
  // The base's settings are restored through published properties, which this bare
  // component has none of: keep them at their defaults here.
  a->SetCrossoverProbability(0.98);
  EXPECT_EQ(names(a.get()), (std::vector<String>{u"ParsimonyCoefficient", u"TarpeianProbability"}));
  TMemoryStream form;
  WriteComponent(&form, a.get());
  form.SetPosition(0);
  auto b = New<TTestGP>(nullptr);
  ReadComponent(&form, b.get());
  EXPECT_EQ(b->GetTarpeianProbability(), 0.5);
  EXPECT_EQ(b->GetParsimonyCoefficient(), 2.0);
  EXPECT_EQ(b->GetSelectionNonTerminalsProbability(), 0.9);
}

TEST(KvCustomGeneticProgramming, InitialisationErrorsAndEdgeCases) {
  auto gp = New<TTestGP>(nullptr);
  int initialised = 0;
  auto* x = Add(*gp, u"x", gpVariable);
  x->SetOnInitialize([&initialised](TObject*) { ++initialised; });
  // No individuals: every instruction is initialised, nothing is built.
  EXPECT_EQ(gp->InitializePrograms(), 0);
  EXPECT_EQ(initialised, 1);
  // No functions: a full tree of more than one level cannot be built; the individual keeps
  // its old tree.
  gp->GetPopulation()->Add();
  gp->SetInitializationDepth(3);
  EXPECT_THROW(gp->InitializePrograms(), EGPException);
  EXPECT_EQ(gp->GetPopulation()->GetItem(0)->GetDNA()->GetInstruction(), nullptr);
  // Depth 1 still builds two levels: the budget is at least 2.
  Add(*gp, u"neg", gpFunction, 1);
  gp->GetPopulation()->Add();
  gp->SetInitializationDepth(1);
  gp->SetInitialDuplicatesRetries(0);
  gp->InitializePrograms();
  EXPECT_EQ(gp->GetPopulation()->GetItem(0)->GetDNA()->Size(), 2);
  EXPECT_EQ(gp->GetMaxProgramSize(), 2);
}

// A handler that loads a document, a domain or an instruction set into the component it
// serves, or evolves it again, while that component evolves, gets a clear error; the programs
// and the instructions stay as they were.
TEST(KvCustomGeneticProgramming, HandlersCannotLoadOrEvolveTheEvolvingComponent) {
  const auto make = [] {
    auto gp = New<TTestGP>(nullptr);
    auto* plus = Add(*gp, u"plus", gpFunction, 2);
    plus->SetOnExecute([](TObject*, const TKvGPNode<TGAFloat>* n, const TKvGPContext<TGAFloat>* c, TGAFloat& r) {
      r = n->GetChild(0)->Execute(c) + n->GetChild(1)->Execute(c);
    });
    Add(*gp, u"one", gpConstant)->SetValue(1);
    gp->SetInitializationDepth(3);
    gp->SetInitialPopulation(10);
    gp->SetOnEvaluateFitness([](TObject*, TKvIndividual* Item, TGAFitness& F) {
      F = Eval(static_cast<TKvGPIndividual<TGAFloat>*>(Item));
    });
    return gp;
  };
  auto source = make();
  Add(*source, u"two", gpConstant)->SetValue(2);
  source->Evolve(1);
  const TIntf<IXMLGeneticProgram> doc = NewGeneticProgram();
  source->SaveToXML(doc);
  struct TCall {
    const char* Name;
    std::function<void(TTestGP*)> Call;
    const char16_t* Message;
  };
  const TCall calls[] = {
      {"document", [&](TTestGP* gp) { gp->LoadFromXML(doc); }, SLoadWhileEvolving},
      {"domain", [&](TTestGP* gp) { gp->LoadFromXML(doc->Get_Domain()); }, SLoadWhileEvolving},
      {"instructions", [&](TTestGP* gp) { gp->LoadFromXML(doc->Get_Domain()->Get_Instructions()); },
       SLoadWhileEvolving},
      {"evolve", [](TTestGP* gp) { gp->ParallelEvolve(); }, SEvolveWhileEvolving},
      {"initialize", [](TTestGP* gp) { gp->Initialize(); }, SInitializeWhileEvolving},
  };
  for (const TCall& call : calls)
    for (const bool fromFitness : {false, true})
      for (const bool parallel : {false, true}) {
        SCOPED_TRACE(std::string(call.Name) + (fromFitness ? " from OnEvaluateFitness" : " from OnEvolve") +
                     (parallel ? " parallel" : " serial"));
        TRandomGenerator g(4);
        TRandomScope scope(g);
        auto gp = make();
        TTestGP* raw = gp.get();
        gp->Initialize();
        if (fromFitness) {
          gp->SetOnEvaluateFitness([&](TObject*, TKvIndividual*, TGAFitness& F) {
            F = 0;
            call.Call(raw);
          });
        } else {
          gp->SetOnEvolve([&](TObject*) { call.Call(raw); });
        }
        try {
          if (parallel)
            gp->ParallelEvolve(2);
          else
            gp->Evolve(2);
          ADD_FAILURE() << "no exception";
        } catch (const EGAException& e) {
          EXPECT_EQ(e.Message(), call.Message);
        }
        EXPECT_EQ(gp->GetInstructions()->GetCount(), 2);
        EXPECT_EQ(gp->GetPopulation()->GetCount(), 10);
        // From OnEvolve the generation was complete; its programs were bred from the old ones.
        if (!fromFitness) {
          EXPECT_EQ(gp->GetGeneration(), 1);
        }
        // The loads go through outside the run.
        gp->SetOnEvolve(nullptr);
        gp->SetOnEvaluateFitness([](TObject*, TKvIndividual*, TGAFitness& F) { F = 0; });
        if (call.Message == SLoadWhileEvolving) {
          call.Call(raw);
          EXPECT_EQ(gp->GetInstructions()->GetCount(), 3);
        }
      }
}

// The component's functions that work on an individual, a node, a population or a document
// raise the argument-nil error for nil.
TEST(KvCustomGeneticProgramming, NilIndividualsNodesAndDocumentsRaiseTheArgumentNilError) {
  auto gp = New<TTestGP>(nullptr);
  Add(*gp, u"plus", gpFunction, 2);
  Add(*gp, u"x", gpVariable);
  gp->SetInitializationDepth(3);
  gp->SetInitialPopulation(4);
  gp->Initialize();
  using TIndividual = TKvGPIndividual<TGAFloat>;
  TIndividual* a = gp->GetPopulation()->GetItem(0);
  TIndividual* none = nullptr;
  TKvIndividual* parent = nullptr;
  const std::function<void()> calls[] = {
      [&] { gp->Mutate(none, TGPMutationMethod::mmSubtree); },
      [&] { gp->DoSubtreeMutation(none); },
      [&] { gp->DoReplacementMutation(none); },
      [&] { gp->DoConstantMutation(none); },
      [&] { gp->DoShrinkMutation(none); },
      [&] { gp->DoHoistMutation(none); },
      [&] { gp->DoPointMutation(none); },
      [&] { gp->DoFairCrossover(a, nullptr, a); },
      [&] { gp->DoFairCrossover(a, a, nullptr); },
      [&] { gp->SelectSizeFairNode(none, TGAFitnessArray{1.0}); },
      [&] { gp->DoAntiBloating(nullptr, a, a, true); },
      [&] { gp->DoAntiBloating(a, a, nullptr, true); },
      [&] { gp->EvaluateFitness(none, false); },
      [&] { gp->SelectTournament(gp.get(), nullptr, parent); },
      [&] { gp->GetNode(nullptr, nullptr, 0); },
      [&] { gp->Describe(nullptr, u""); },
      [&] { gp->LoadFromXML(TIntf<IXMLGeneticProgram>()); },
      [&] { gp->LoadFromXML(TIntf<IXMLGPDomainType>()); },
      [&] { gp->SaveToXML(TIntf<IXMLGeneticProgram>()); },
      [&] { gp->SaveToXML(TIntf<IXMLGPDomainType>()); },
      [&] { gp->LoadFromStream(nullptr); },
      [&] { gp->SaveToStream(nullptr); },
  };
  for (size_t i = 0; i < std::size(calls); ++i)
    EXPECT_THROW(calls[i](), EArgumentNilException) << "call " << i;
  EXPECT_EQ(gp->GetPopulation()->GetCount(), 4);
}

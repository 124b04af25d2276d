#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/evolution/GPOperatorKit.h"
#include "evolution/gp/KvGPCrossover.h"
#include "platform/rtl/Parallel.h"
#include "platform/rtl/Random.h"

using namespace kv;
using namespace kvtest;
using enum TGPGeneticInstruction;
using TDraw = TScriptedRandom::TDraw;

namespace {

// The operator set with a second binary function g.
struct GPCrossoverFixture : GPOperatorFixture {
  void SetUp() override { AddOperatorSet(*gp, {u"f", u"g"}); }
};

}  // namespace

// The donor (f (g a b) c) and a target of size 3: g weighs 1/3, f 1/9 and each leaf 1/27.
TEST_F(GPCrossoverFixture, SizeFairTableAndDraws) {
  TOpGP::TInd* donor = Individual(*gp, u"(f (g a b) c)");
  const TGAFitnessArray table = gp->CreateSizeFairRoulette(donor->GetFlattenedDNA(), 3, 3, 1, 1, 1.0, 5.0);
  const double expected[] = {0.2, 0.8, 0.8 + 1.0 / 15, 0.8 + 2.0 / 15, 1.0};
  ASSERT_EQ(table.size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(table[i], expected[i], 1e-12) << i;
  EXPECT_NEAR(table[2], 0.8667, 5e-5);
  EXPECT_NEAR(table[3], 0.9333, 5e-5);
  // Each draw takes the first entry above it; a draw at or past the end takes the last node.
  const struct {
    double Draw;
    Integer Node;
  } cases[] = {{0.0, 0}, {0.19, 0}, {0.2, 1}, {0.79, 1}, {0.8, 2}, {0.87, 3}, {0.95, 4}, {0.999999, 4}};
  for (const auto& c : cases) {
    TScriptedRandom script{c.Draw};
    TRandomScope scope(script);
    EXPECT_EQ(gp->SelectSizeFairNode(donor, table), donor->GetFlattenedDNA()[static_cast<size_t>(c.Node)]) << c.Draw;
  }
  EXPECT_EQ(FirstAbove({0.5, 0.999}, 0.9995), 1);
}

TEST_F(GPCrossoverFixture, SizeFairCrossoverGraftsACopyOfTheDrawnDonorSubtree) {
  gp->SetBloatStrategy(TGPBloatStrategy::bsSizeFairCrossover);
  TOpGP::TInd* parent1 = Individual(*gp, u"(u a)");
  TOpGP::TInd* parent2 = Individual(*gp, u"(f (g b c) a)");
  TOpGP::TInd* child = Individual(*gp, u"(f (g a b) c)");
  // Target g (index 1, a function once the sum passes 0.1), size 3; the table draw 0.1 takes
  // the donor's root (size 5), whose copy replaces the target as the root's last child.
  TScriptedRandom script{TDraw(1), 0.5, 0.1};
  TRandomScope scope(script);
  EXPECT_TRUE(gp->DoCrossover(parent1, parent2, child, nullptr));
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(Text(child), u"(f c (f (g b c) a))");
  EXPECT_EQ(Text(parent2), u"(f (g b c) a)");
  ExpectConsistent(child);
  ExpectConsistent(parent2);
  EXPECT_TRUE(child->GetNeedFitness());
}

TEST_F(GPCrossoverFixture, FairCrossoverWithAOneNodeDonorReselectsTheTargetUntilItIsALeaf) {
  gp->SetBloatStrategy(TGPBloatStrategy::bsSizeFairCrossover);
  TOpGP::TInd* donor = Individual(*gp, u"b");
  TOpGP::TInd* child = Individual(*gp, u"(f (g a b) c)");
  // Target g (size 3): the donor's one node is smaller, none is larger or equal, so the target
  // is drawn again until it is a leaf: c (index 4, taken once the sum 0.5 + 0.5 passes 0.9).
  TScriptedRandom script{TDraw(1), 0.5, TDraw(4), 0.5, TDraw(4), 0.5, TDraw(0)};
  TRandomScope scope(script);
  EXPECT_TRUE(gp->DoCrossover(donor, donor, child, nullptr));
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(Text(child), u"(f (g a b) b)");
  ExpectConsistent(child);
}

// A depth-fair target of depth 1 whose smaller donor nodes are all leaves has a smaller mean
// of 0: the choice falls back to a uniform draw among the donor nodes of depth 1.
TEST_F(GPCrossoverFixture, DepthFairCrossoverWithASmallerMeanOfZeroFallsBackToAUniformChoice) {
  gp->SetBloatStrategy(TGPBloatStrategy::bsDepthFairCrossover);
  TOpGP::TInd* donor = Individual(*gp, u"(f (g a b) (u c))");
  TOpGP::TInd* child = Individual(*gp, u"(f (g a b) c)");
  // Target g (depth 1); donor depths 2, 1, 0, 0, 1, 0: two nodes of depth 1, the draw takes (u c).
  TScriptedRandom script{TDraw(1), 0.5, TDraw(1)};
  TRandomScope scope(script);
  EXPECT_TRUE(gp->DoCrossover(donor, donor, child, nullptr));
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(Text(child), u"(f c (u c))");
  ExpectConsistent(child);

  // The table itself refuses the undefined ratio, and weights that sum to 0 or to no number.
  EXPECT_TRUE(gp->CreateSizeFairRoulette(donor->GetFlattenedDNA(), 1, 3, 2, 1, 0.0, 2.0).empty());
  TGAFitnessArray zeros{0, 0};
  EXPECT_FALSE(MakeCumulative(zeros));
  EXPECT_TRUE(zeros.empty());
  TGAFitnessArray invalid{1, std::numeric_limits<double>::infinity()};
  EXPECT_FALSE(MakeCumulative(invalid));
  TGAFitnessArray notANumber{1, std::nan("")};
  EXPECT_FALSE(MakeCumulative(notANumber));
}

TEST_F(GPCrossoverFixture, PlainCrossoverSwapsSubtreesAndKeepsBothTreesConsistent) {
  TOpGP::TInd* p = Individual(*gp, u"a");
  TOpGP::TInd* child1 = Individual(*gp, u"(f (g a b) c)");
  TOpGP::TInd* child2 = Individual(*gp, u"(u (f b c))");
  {
    // g of child 1 and the leaf b of child 2 change places; each is appended to its new parent.
    TScriptedRandom script{TDraw(1), 0.5, TDraw(2), 0.95};
    TRandomScope scope(script);
    EXPECT_TRUE(gp->DoCrossover(p, p, child1, child2));
  }
  EXPECT_EQ(Text(child1), u"(f c b)");
  EXPECT_EQ(Text(child2), u"(u (f c (g a b)))");
  ExpectConsistent(child1);
  ExpectConsistent(child2);
  EXPECT_EQ(child2->GetDNA()->Size(), 6);
  EXPECT_EQ(child2->GetDNA()->Depth(), 3);
  {
    // A single-terminal child swaps its whole tree: the other child's subtree becomes its root.
    TOpGP::TInd* leaf = Individual(*gp, u"a");
    TScriptedRandom script{TDraw(0), 0.95, TDraw(1), 0.5};
    TRandomScope scope(script);
    EXPECT_TRUE(gp->DoCrossover(p, p, leaf, child2));
    EXPECT_EQ(Text(leaf), u"(f c (g a b))");
    EXPECT_EQ(Text(child2), u"(u a)");
    ExpectConsistent(leaf);
    ExpectConsistent(child2);
  }
}

TEST_F(GPCrossoverFixture, PlainCrossoverOfASingleChildGraftsACopyFromParent2) {
  TOpGP::TInd* parent1 = Individual(*gp, u"a");
  TOpGP::TInd* parent2 = Individual(*gp, u"(g b c)");
  TOpGP::TInd* child = Individual(*gp, u"(f a b)");
  TScriptedRandom script{TDraw(1), 0.95, TDraw(0), 0.5};
  TRandomScope scope(script);
  EXPECT_TRUE(gp->DoCrossover(parent1, parent2, child, nullptr));
  EXPECT_EQ(Text(child), u"(f b (g b c))");
  EXPECT_EQ(Text(parent2), u"(g b c)");
  ExpectConsistent(child);
  ExpectConsistent(parent2);
}

// Many random crossovers of random programs, of tree nodes and of binary nodes, under the three
// forms: the trees stay consistent and the fair forms leave Parent2 as it was.
TEST_F(GPCrossoverFixture, RandomCrossoversKeepEveryTreeConsistent) {
  for (const bool binary : {false, true}) {
    auto other = New<TOpGP>(nullptr);
    other->Binary = binary;
    Add(*other, u"f", gpFunction, 2);
    Add(*other, u"g", gpFunction, 2);
    Add(*other, u"a", gpVariable);
    Add(*other, u"b", gpVariable);
    TRandomGenerator generator(binary ? 7 : 11);
    TRandomScope scope(generator);
    using enum TGPBloatStrategy;
    for (const TGPBloatStrategy strategy : {bsNone, bsSizeFairCrossover, bsDepthFairCrossover}) {
      other->SetBloatStrategy(strategy);
      for (int round = 0; round < 60; ++round) {
        TOpGP::TInd* parent = other->GetPopulation()->Add();
        parent->AssignDNA(other->DoInitializeGrow(nullptr, 0, 2 + round % 5));
        TOpGP::TInd* child1 = other->GetPopulation()->Add();
        child1->AssignDNA(other->DoInitializeGrow(nullptr, 0, 2 + round % 4));
        TOpGP::TInd* child2 = other->GetPopulation()->Add();
        child2->AssignDNA(other->DoInitializeFull(nullptr, 0, 1 + round % 4));
        const String before = Text(parent);
        ASSERT_TRUE(other->DoCrossover(parent, parent, child1, round % 3 ? child2 : nullptr));
        ExpectConsistent(child1);
        ExpectConsistent(child2);
        if (strategy != bsNone) {
          EXPECT_EQ(Text(parent), before);
        }
        other->GetPopulation()->Clear();
      }
    }
  }
}

// Programs a few levels short of the depth bound, bred for 20 generations with crossover
// probability 1: no child may pass the bound (the engine would refuse to run it), on either road
// and under every crossover form.
TEST(GPCrossoverDepth, DeepPopulationsBreedWithinTheDepthBound) {
  const auto sum = [](TObject*, const TKvGPNode<TGAFloat>* n, const TKvGPContext<TGAFloat>* c, TGAFloat& r) {
    r = 0;
    for (Integer i = 0; i < n->GetChildCount(); ++i) r += n->GetChild(i)->Execute(c);
  };
  const struct {
    TGPBloatStrategy Strategy;
    bool Parallel;
  } cases[] = {{TGPBloatStrategy::bsNone, false},
               {TGPBloatStrategy::bsNone, true},
               {TGPBloatStrategy::bsSizeFairCrossover, false},
               {TGPBloatStrategy::bsDepthFairCrossover, true}};
  for (const auto& [strategy, parallel] : cases) {
    {
      SCOPED_TRACE(testing::Message() << StringToUtf8(GetEnumName(strategy)) << (parallel ? " ParallelEvolve" : " Evolve"));
      TRandomGenerator g(5);
      TRandomScope scope(g);
      auto gp = New<TTestGP>(nullptr);
      TKvGPInstruction<TGAFloat>* plus = Add(*gp, u"plus", gpFunction, 2);
      plus->SetOnExecute(sum);
      Add(*gp, u"x", gpVariable);
      gp->SetOnEvaluateFitness([](TObject*, TKvIndividual* Item, TGAFitness& F) {
        TKvGPContext<TGAFloat> context;
        context.GetValues()->AddOrSetValue(u"x", 1);
        F = static_cast<TKvGPIndividual<TGAFloat>*>(Item)->Execute(&context);
      });
      gp->SetInitialPopulation(8);
      gp->SetInitializationDepth(2);
      gp->SetCrossoverProbability(1);
      gp->SetMutationProbability(0.1);
      gp->SetFitnessMethod(TGAFitnessMethod::fmMaximize);
      gp->SetInversionProbability(0);
      gp->SetBloatStrategy(strategy);
      gp->Initialize();
      // Each program: a spine of plus nodes whose right children are x leaves, 990 to 1001
      // levels deep less one level per individual.
      for (Integer i = 0; i < gp->GetPopulation()->GetCount(); ++i) {
        std::unique_ptr<TKvGPNode<TGAFloat>> root(gp->CreateNode(plus, nullptr));
        TKvGPNode<TGAFloat>* node = root.get();
        for (Integer level = 1; level < GPMaxProgramDepth - i; ++level) {
          TKvGPNode<TGAFloat>* next = gp->CreateNode(plus, node);
          gp->CreateNode(gp->GetInstructions()->GetItemByName(u"x"), node);
          node = next;
        }
        gp->CreateNode(gp->GetInstructions()->GetItemByName(u"x"), node);
        gp->CreateNode(gp->GetInstructions()->GetItemByName(u"x"), node);
        gp->GetPopulation()->GetItem(i)->AssignDNA(root.release());
      }
      TParallelLimit threads(4);
      EXPECT_NO_THROW(parallel ? gp->ParallelEvolve(20) : gp->Evolve(20));
      EXPECT_EQ(gp->GetGeneration(), 20);
      Integer deepest = 0;
      for (Integer i = 0; i < gp->GetPopulation()->GetCount(); ++i)
        deepest = std::max(deepest, gp->GetPopulation()->GetItem(i)->GetDNA()->Depth());
      EXPECT_LE(deepest, GPMaxProgramDepth);
      EXPECT_GT(deepest, GPMaxProgramDepth - 50);  // the deep programs were bred, not lost
    }
  }
}

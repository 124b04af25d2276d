#include <gtest/gtest.h>

#include "tests/evolution/GPOperatorKit.h"
#include "evolution/gp/KvGPMutation.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/Streams.h"

using namespace kv;
using namespace kvtest;
using enum TGPGeneticInstruction;
using enum TGPMutationMethod;
using TDraw = TScriptedRandom::TDraw;

namespace {

struct GPMutationFixture : GPOperatorFixture {
  // A fitness handler, so that an evaluated program is no longer marked.
  void Evaluate(TOpGP::TInd* Item) {
    gp->SetOnEvaluateFitness([](TObject*, TKvIndividual*, TGAFitness& F) { F = 1; });
    Item->GetFitness();
    ASSERT_FALSE(Item->GetNeedFitness());
  }
};

// Records which mutation DoMutate ran instead of running it.
class TRecordingGP : public TOpGP {
  KV_CLASS(TRecordingGP, TOpGP)
 public:
  using TOpGP::TOpGP;
  std::vector<TGPMutationMethod> Ran;
  void DoSubtreeMutation(TInd*) override { Ran.push_back(mmSubtree); }
  void DoReplacementMutation(TInd*) override { Ran.push_back(mmReplacement); }
  void DoConstantMutation(TInd*) override { Ran.push_back(mmConstant); }
  void DoShrinkMutation(TInd*) override { Ran.push_back(mmShrink); }
  void DoHoistMutation(TInd*) override { Ran.push_back(mmHoist); }
  void DoPointMutation(TInd*) override { Ran.push_back(mmPoint); }
  using TOpGP::DoPointMutation;
};

}  // namespace

TEST(GPMutation, WeightedChoiceTakesOneDrawOfTheWeightSum) {
  auto gp = New<TRecordingGP>(nullptr);
  Add(*gp, u"a", gpVariable);
  TOpGP::TInd* item = Individual(*gp, u"a");
  const struct {
    TGPMutationMethodWeights Weights;
    Integer Draw;
    TGPMutationMethod Method;
  } cases[] = {
      {DefaultMutationWeights, 0, mmSubtree},  {DefaultMutationWeights, 24, mmSubtree},
      {DefaultMutationWeights, 25, mmShrink},  {DefaultMutationWeights, 49, mmShrink},
      {DefaultMutationWeights, 50, mmHoist},   {DefaultMutationWeights, 74, mmHoist},
      {{{1, 2, 3, 4, 5, 6}}, 0, mmSubtree},    {{{1, 2, 3, 4, 5, 6}}, 2, mmReplacement},
      {{{1, 2, 3, 4, 5, 6}}, 3, mmConstant},   {{{1, 2, 3, 4, 5, 6}}, 9, mmShrink},
      {{{1, 2, 3, 4, 5, 6}}, 14, mmHoist},     {{{1, 2, 3, 4, 5, 6}}, 20, mmPoint},
      {{{0, 0, 0, 0, 0, 255}}, 254, mmPoint},
  };
  for (const auto& c : cases) {
    gp->SetMutationWeights(c.Weights);
    gp->Ran.clear();
    TScriptedRandom script{TDraw(c.Draw)};
    TRandomScope scope(script);
    EXPECT_TRUE(gp->DoMutate(item));
    EXPECT_EQ(script.Remaining(), 0u);
    EXPECT_EQ(gp->Ran, std::vector<TGPMutationMethod>{c.Method}) << c.Draw;
  }
  TGPMutationMethod method;
  EXPECT_FALSE(PickMutationMethod(DefaultMutationWeights, 75, method));
}

TEST(GPMutation, WeightsAreClampedWithTheirSumAndAllZeroMeansNoMutation) {
  auto gp = New<TRecordingGP>(nullptr);
  Add(*gp, u"a", gpVariable);
  gp->SetMutateReplacementWeight(1000);
  gp->SetMutateSubtreeWeight(-3);
  gp->SetMutateReplacementWeight(255);  // equal to the stored value: no change
  EXPECT_EQ(gp->GetMutateReplacementWeight(), 255);
  EXPECT_EQ(gp->GetMutateSubtreeWeight(), 0);
  EXPECT_EQ(gp->GetMutationWeightSum(), 255u + 25 + 25);
  {
    // The last draw of the sum reaches the last weighted method.
    TOpGP::TInd* item = Individual(*gp, u"a");
    TScriptedRandom script{TDraw(304)};
    TRandomScope scope(script);
    EXPECT_TRUE(gp->DoMutate(item));
    EXPECT_EQ(gp->Ran.back(), mmHoist);
  }
  gp->SetMutationWeights(TGPMutationMethodWeights{});
  EXPECT_EQ(gp->GetMutationWeightSum(), 0u);
  TOpGP::TInd* item = Individual(*gp, u"a");
  gp->SetOnEvaluateFitness([](TObject*, TKvIndividual*, TGAFitness& F) { F = 1; });
  item->GetFitness();
  ASSERT_FALSE(item->GetNeedFitness());
  gp->Ran.clear();
  TScriptedRandom none;  // no draw is taken
  TRandomScope scope(none);
  EXPECT_FALSE(gp->DoMutate(item));
  EXPECT_TRUE(gp->Ran.empty());
  EXPECT_TRUE(item->GetNeedFitness());  // flattened all the same
  ExpectConsistent(item);
}

// The base's Mutate asks OnMutation, and DoMutate asks it again: a veto at the second call
// stops the mutation.
TEST(GPMutation, TheSecondOnMutationCallCanVeto) {
  auto gp = New<TRecordingGP>(nullptr);
  Add(*gp, u"a", gpVariable);
  gp->SetMutationProbability(1);
  TOpGP::TInd* item = Individual(*gp, u"a");
  int calls = 0;
  gp->SetOnMutation([&calls](TObject*, TKvIndividual*, bool& Do) { Do = ++calls == 1; });
  TScriptedRandom script{0.0};  // the base's probability draw only
  TRandomScope scope(script);
  EXPECT_FALSE(gp->Mutate(static_cast<TKvIndividual*>(item)));
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(gp->Ran.empty());
  EXPECT_EQ(script.Remaining(), 0u);
}

TEST_F(GPMutationFixture, SubtreeMutationGrowsWithinTheReplacedDepthAndTheDepthLimit) {
  {
    // A leaf: the budget is its depth 0, so the new subtree is one terminal.
    TOpGP::TInd* item = Individual(*gp, u"(f a b)");
    TScriptedRandom script{TDraw(2), 0.95, TDraw(2)};
    TRandomScope scope(script);
    gp->DoSubtreeMutation(item);
    EXPECT_EQ(Text(item), u"(f a c)");
    ExpectConsistent(item);
  }
  // A root of depth 9 under a depth limit of 5 grows with the budget 5: depth at most 4.
  gp->SetBloatStrategy(TGPBloatStrategy::bsDepthLimit);
  gp->SetBloatLimit(5);
  TOpGP::TInd* item = Individual(*gp, u"(u (u (u (u (u (u (u (u (u a)))))))))");
  ASSERT_EQ(item->GetDNA()->Depth(), 9);
  // Four levels of u (GetNode over the set: u is at 1), then a terminal (a is at 0).
  TScriptedRandom script{TDraw(0), 0.5, TDraw(1), TDraw(1), TDraw(1), TDraw(1), TDraw(0)};
  TRandomScope scope(script);
  gp->DoSubtreeMutation(item);
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(Text(item), u"(u (u (u (u a))))");
  ExpectConsistent(item);
}

// Replacement keeps the node's position, unlike crossover, which appends.
TEST_F(GPMutationFixture, ReplacementMutationKeepsThePosition) {
  TOpGP::TInd* item = Individual(*gp, u"(f a b)");
  TScriptedRandom script{TDraw(1), 0.95, TDraw(2)};  // node a; similar instructions a, b, c: c
  TRandomScope scope(script);
  gp->DoReplacementMutation(item);
  EXPECT_EQ(Text(item), u"(f c b)");
  ExpectConsistent(item);
}

// A binary parent with both slots taken hands the replaced child back, which is freed once;
// a lone right child is replaced on the right. (The sanitizer build checks leaks and frees.)
TEST_F(GPMutationFixture, BinaryReplacementPutsTheNewNodeInTheReplacedSlot) {
  gp->Binary = true;
  for (const Integer index : {1, 2}) {
    TOpGP::TInd* item = Individual(*gp, u"(f a b)");
    TScriptedRandom script{TDraw(index), 0.95, TDraw(2)};
    TRandomScope scope(script);
    gp->DoReplacementMutation(item);
    EXPECT_EQ(Text(item), index == 1 ? u"(f c b)" : u"(f a c)");
    auto* root = dynamic_cast<TKvGPBinaryNode<TGAFloat>*>(item->GetDNA());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetLeft()->GetInstruction()->GetName(), index == 1 ? u"c" : u"a");
    ExpectConsistent(item);
  }
  TOpGP::TInd* item = Individual(*gp, u"(f a b)");
  auto* root = dynamic_cast<TKvGPBinaryNode<TGAFloat>*>(item->GetDNA());
  delete root->GetLeft();
  item->FlattenDNA();
  TScriptedRandom script{TDraw(1), 0.95, TDraw(0)};  // node b, the right child; new: a
  TRandomScope scope(script);
  gp->DoReplacementMutation(item);
  EXPECT_EQ(root->GetLeft(), nullptr);
  ASSERT_NE(root->GetRight(), nullptr);
  EXPECT_EQ(root->GetRight()->GetInstruction()->GetName(), u"a");
  ExpectConsistent(item);
}

// A subtree that grows past the node budget (a deep node, a set whose functions branch more
// than they end) is given up: no error, the program stays, and the run can go on.
TEST_F(GPMutationFixture, ASubtreePastTheNodeBudgetIsGivenUp) {
  gp->NodeBudget = 3;
  const struct {
    const char* Name;
    void (TOpGP::*Run)(TOpGP::TInd*);
    std::vector<TDraw> Draws;
  } cases[] = {
      // The root u, budget 4: f, f, f, and the fourth node is past the budget.
      {"subtree", &TOpGP::DoSubtreeMutation, {TDraw(0), 0.5, TDraw(0), TDraw(0), TDraw(0)}},
      // The root u becomes u (the only unary function); below it, budget 3: f, f, a, and the
      // fourth node is past the budget.
      {"replacement", &TOpGP::DoReplacementMutation, {TDraw(0), 0.5, TDraw(0), TDraw(0), TDraw(0), TDraw(0)}},
  };
  for (const auto& c : cases) {
    TOpGP::TInd* item = Individual(*gp, u"(u (u (u (u a))))");
    TScriptedRandom script;
    for (const TDraw& d : c.Draws) d.IsReal ? script.Real(d.Real) : script.Int(d.Int);
    TRandomScope scope(script);
    EXPECT_NO_THROW((gp.get()->*c.Run)(item)) << c.Name;
    EXPECT_EQ(script.Remaining(), 0u) << c.Name;
    EXPECT_EQ(Text(item), u"(u (u (u (u a))))") << c.Name;
    ExpectConsistent(item);
  }
}

// A factory that raises midway: the program is as it was, its node list rebuilt and sound.
TEST_F(GPMutationFixture, AMutationThatRaisesLeavesASoundProgram) {
  const struct {
    const char* Name;
    void (TOpGP::*Run)(TOpGP::TInd*);
    std::vector<TDraw> Draws;
    Integer FailAfter;
  } cases[] = {
      // Root (f (u a) b), budget 2: one node grown, the second factory call raises.
      {"subtree", &TOpGP::DoSubtreeMutation, {TDraw(0), 0.5, TDraw(0)}, 1},
      // Root; similar instruction f; its first child's factory call raises.
      {"replacement", &TOpGP::DoReplacementMutation, {TDraw(0), 0.5, TDraw(0)}, 0},
      {"shrink", &TOpGP::DoShrinkMutation, {TDraw(1), 0.5}, 0},
  };
  for (const auto& c : cases) {
    TOpGP::TInd* item = Individual(*gp, u"(f (u a) b)");
    Evaluate(item);
    TScriptedRandom script;
    for (const TDraw& d : c.Draws) d.IsReal ? script.Real(d.Real) : script.Int(d.Int);
    TRandomScope scope(script);
    gp->FailAfter = c.FailAfter;
    EXPECT_THROW((gp.get()->*c.Run)(item), EGPException) << c.Name;
    gp->FailAfter = -1;
    EXPECT_EQ(Text(item), u"(f (u a) b)") << c.Name;
    EXPECT_TRUE(item->GetNeedFitness()) << c.Name;
    ExpectConsistent(item);
  }
  // Through DoMutate, the individual is flattened on the way out as well.
  TOpGP::TInd* item = Individual(*gp, u"(f (u a) b)");
  gp->SetMutationWeights(TGPMutationMethodWeights{{0, 0, 0, 1, 0, 0}});
  TScriptedRandom script{TDraw(0), TDraw(2), 0.95};
  TRandomScope scope(script);
  gp->FailAfter = 0;
  EXPECT_THROW(gp->DoMutate(item), EGPException);
  ExpectConsistent(item);
}

TEST_F(GPMutationFixture, ConstantShrinkAndHoistMutation) {
  TKvGPInstruction<TGAFloat>* k = Add(*gp, u"k", gpConstant);
  {
    TOpGP::TInd* item = Individual(*gp, u"(f a k)");
    item->GetFlattenedDNA()[2]->SetValue(2);
    TScriptedRandom script{TDraw(0), 0.5};  // the only constant node, drawn as a terminal
    TRandomScope scope(script);
    gp->DoConstantMutation(item);  // no handler: nothing changes
    EXPECT_EQ(item->GetFlattenedDNA()[2]->GetValue(), 2);
    gp->SetOnConstantMutation([](TObject*, TKvGPNode<TGAFloat>* Node) { Node->SetValue(Node->GetValue() * 10); });
    script.Int(0).Real(0.5);
    gp->DoConstantMutation(item);
    EXPECT_EQ(item->GetFlattenedDNA()[2]->GetValue(), 20);
    EXPECT_EQ(item->GetFlattenedDNA()[2]->GetInstruction(), k);
  }
  {
    TOpGP::TInd* item = Individual(*gp, u"(f a b)");
    TScriptedRandom script;  // no constant node: no draw
    TRandomScope scope(script);
    gp->DoConstantMutation(item);
    EXPECT_EQ(Text(item), u"(f a b)");
  }
  {
    // Shrink of the root leaves a one-node program; of an inner node, a terminal in its place.
    TOpGP::TInd* item = Individual(*gp, u"(f (u a) b)");
    TScriptedRandom script{TDraw(1), 0.5, TDraw(2), TDraw(0), 0.5, TDraw(0)};
    TRandomScope scope(script);
    gp->DoShrinkMutation(item);
    EXPECT_EQ(Text(item), u"(f c b)");
    gp->DoShrinkMutation(item);
    EXPECT_EQ(Text(item), u"a");
    ExpectConsistent(item);
  }
  {
    // Hoist of the root changes nothing; of (u a), it becomes the program.
    TOpGP::TInd* item = Individual(*gp, u"(f (u a) b)");
    TScriptedRandom script{TDraw(0), 0.5, TDraw(1), 0.5};
    TRandomScope scope(script);
    gp->DoHoistMutation(item);
    EXPECT_EQ(Text(item), u"(f (u a) b)");
    gp->DoHoistMutation(item);
    EXPECT_EQ(Text(item), u"(u a)");
    ExpectConsistent(item);
  }
}

TEST_F(GPMutationFixture, PointMutationPerNodeAndPerTreeKeepsValuesAndShape) {
  Add(*gp, u"g", gpFunction, 2);
  TKvGPInstruction<TGAFloat>* k1 = Add(*gp, u"k1", gpConstant);
  Add(*gp, u"k2", gpConstant);
  gp->SetPointMutationProbability(1);
  {
    // Per node: every node, in pre-order, draws and takes a similar instruction.
    TOpGP::TInd* item = Individual(*gp, u"(f k1 (u a))");
    item->GetFlattenedDNA()[1]->SetValue(7);
    TScriptedRandom script{0.5, TDraw(1), 0.5, TDraw(1), 0.5, TDraw(0), 0.5, TDraw(2)};
    TRandomScope scope(script);
    EXPECT_TRUE(gp->DoPointMutation(item, item->GetDNA()));
    EXPECT_EQ(script.Remaining(), 0u);
    item->FlattenDNA();
    EXPECT_EQ(Text(item), u"(g 7 (u c))");
    EXPECT_EQ(item->GetFlattenedDNA()[1]->GetInstruction()->GetName(), u"k2");
    EXPECT_EQ(item->GetFlattenedDNA()[1]->GetValue(), 7);
    ExpectConsistent(item);
  }
  {
    // Per tree: the walk ends at the first node that mutates, the root.
    gp->SetPointMutationMethod(TGPPointMutationMethod::pmmPerTree);
    TOpGP::TInd* item = Individual(*gp, u"(f k1 (u a))");
    TScriptedRandom script{0.5, TDraw(1)};
    TRandomScope scope(script);
    gp->DoPointMutation(item);
    EXPECT_EQ(Text(item), u"(g 0 (u a))");
    // With probability 0.5 the first hit, here the second node, ends it.
    gp->SetPointMutationProbability(0.5);
    script.Real(0.7).Real(0.2).Int(0);
    EXPECT_TRUE(gp->DoPointMutation(item, item->GetDNA()));
    EXPECT_EQ(item->GetFlattenedDNA()[1]->GetInstruction(), k1);
    EXPECT_EQ(script.Remaining(), 0u);
  }
  {
    // Inversion is a point mutation of the whole tree; it reports false and marks the program.
    gp->SetPointMutationMethod(TGPPointMutationMethod::pmmPerNode);
    gp->SetPointMutationProbability(0);
    TOpGP::TInd* item = Individual(*gp, u"(f a b)");
    Evaluate(item);
    TScriptedRandom script{0.5, 0.5, 0.5};
    TRandomScope scope(script);
    EXPECT_FALSE(gp->DoInvert(item));
    EXPECT_EQ(script.Remaining(), 0u);
    EXPECT_TRUE(item->GetNeedFitness());
  }
}

namespace {

// Publishes the six weights as a concrete component does (and the crossover probability, which
// the base writes as a defined property and reads back through the published one).
class TWeightsGP : public TTestGP, public TPublishedProperties {
  KV_CLASS(TWeightsGP, TTestGP)
 public:
  using TTestGP::TTestGP;
  const TPropList& GetPropList() const override {
    using C = TKvCustomGeneticProgramming<TGAFloat>;
    static const TPropList props({
        Property<C>(u"CrossoverProbability", &C::GetCrossoverProbability, &C::SetCrossoverProbability).Stored(false),
        MutationWeightProperty<C>(mmSubtree),
        MutationWeightProperty<C>(mmReplacement),
        MutationWeightProperty<C>(mmConstant),
        MutationWeightProperty<C>(mmShrink),
        MutationWeightProperty<C>(mmHoist),
        MutationWeightProperty<C>(mmPoint),
    });
    return props;
  }
};

}  // namespace

TEST(GPMutation, TheWeightsStreamWithTheirDeclaredDefaults) {
  auto source = New<TWeightsGP>(nullptr);
  TMemoryStream defaults;
  WriteComponent(&defaults, source.get());
  source->SetMutateReplacementWeight(25);
  source->SetMutateHoistWeight(0);
  TMemoryStream changed;
  WriteComponent(&changed, source.get());
  // Two weights that differ from their defaults are written, the four others are not.
  EXPECT_GT(changed.GetSize(), defaults.GetSize());
  changed.SetPosition(0);
  auto target = New<TWeightsGP>(nullptr);
  ReadComponent(&changed, target.get());
  EXPECT_EQ(target->GetMutationWeights(), (TGPMutationMethodWeights{{25, 25, 0, 25, 0, 0}}));
  EXPECT_EQ(target->GetMutationWeightSum(), 75u);
}

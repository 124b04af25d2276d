#include <gtest/gtest.h>

#include <limits>

#include "tests/evolution/GPComponentKit.h"
#include "platform/rtl/Random.h"

using namespace kv;
using namespace kvtest;
using enum TGPGeneticInstruction;

namespace {

using TInd = TKvGPIndividual<TGAFloat>;
using TNode = TKvGPNode<TGAFloat>;

struct GPIndividualFixture : ::testing::Test {
  std::unique_ptr<TTestGP> gp = New<TTestGP>(nullptr);
  TKvGPInstruction<TGAFloat>* f = nullptr;
  TKvGPInstruction<TGAFloat>* a = nullptr;
  TKvGPInstruction<TGAFloat>* b = nullptr;
  TKvGPInstruction<TGAFloat>* c = nullptr;
  void SetUp() override {
    f = Add(*gp, u"f", gpFunction, 2);
    a = Add(*gp, u"a", gpVariable);
    b = Add(*gp, u"b", gpVariable);
    c = Add(*gp, u"c", gpVariable);
  }
  // (f a b) built by hand.
  TNode* Fab() {
    TNode* root = gp->CreateNode(f, nullptr);
    gp->CreateNode(a, root);
    gp->CreateNode(b, root);
    return root;
  }
  static String Text(TInd* I) { return I->GetDNA()->ToString(); }
};

}  // namespace

TEST_F(GPIndividualFixture, NewIndividualSelectsNothingUntilFlattened) {
  TInd* ind = gp->GetPopulation()->Add();
  EXPECT_TRUE(ind->GetFlattenedDNA().empty());
  EXPECT_EQ(ind->SelectNode(0.9), nullptr);
  EXPECT_EQ(ind->SelectNode(0.9, TGPGeneticInstructions{gpConstant}), nullptr);
  EXPECT_EQ(ind->SelectNode(5, true), nullptr);
}

TEST_F(GPIndividualFixture, DoSelectNodeDrawsIndexThenRealAndKeepsTheSumInSingle) {
  TInd* ind = gp->GetPopulation()->Add();
  ind->AssignDNA(Fab());
  ASSERT_EQ(ind->GetFlattenedDNA().size(), 3u);
  // Terminal a (index 1): the sum must pass 0.9. 0.5 + 0.3 = 0.8 not yet; + 0.15 = 0.95 taken.
  {
    TScriptedRandom script{TScriptedRandom::TDraw(1), 0.5, TScriptedRandom::TDraw(2), 0.3,
                           TScriptedRandom::TDraw(1), 0.15};
    TRandomScope scope(script);
    EXPECT_EQ(ind->SelectNode(0.9), ind->GetFlattenedDNA()[1]);
    EXPECT_EQ(script.Used(), 6u);
  }
  // The function (index 0) is taken once the sum passes 1 - 0.9.
  {
    TScriptedRandom script{TScriptedRandom::TDraw(0), 0.05, TScriptedRandom::TDraw(0), 0.06};
    TRandomScope scope(script);
    EXPECT_EQ(ind->SelectNode(0.9), ind->GetDNA());
    EXPECT_EQ(script.Used(), 4u);
  }
  // A probability that is no number behaves as the default instead of looping for ever.
  {
    TScriptedRandom script{TScriptedRandom::TDraw(1), 0.95};
    TRandomScope scope(script);
    EXPECT_EQ(ind->SelectNode(std::nan("")), ind->GetFlattenedDNA()[1]);
  }
}

TEST_F(GPIndividualFixture, GraftAppendsAndCrossoverSwapsRoots) {
  TInd* one = gp->GetPopulation()->Add();
  TInd* two = gp->GetPopulation()->Add();
  one->AssignDNA(Fab());
  two->AssignDNA(gp->CreateNode(c, nullptr));
  // Crossing the first argument of (f a b) with c yields (f b c), per the append rule.
  TNode* first = one->GetDNA()->GetChild(0);
  one->Crossover(first, two, two->GetDNA());
  EXPECT_EQ(Text(one), u"(f b c)");
  EXPECT_EQ(Text(two), u"a");
  ASSERT_EQ(one->GetFlattenedDNA().size(), 3u);
  EXPECT_EQ(one->GetFlattenedDNA()[2], one->GetDNA()->GetChild(1));
  EXPECT_EQ(two->GetFlattenedDNA(), std::vector<TNode*>{two->GetDNA()});
  // Root with root swaps the whole trees; both lists follow and both need fitness.
  one->Crossover(one->GetDNA(), two, two->GetDNA());
  EXPECT_EQ(Text(one), u"a");
  EXPECT_EQ(Text(two), u"(f b c)");
  EXPECT_EQ(two->GetFlattenedDNA().size(), 3u);
  EXPECT_TRUE(one->GetNeedFitness());
  EXPECT_TRUE(two->GetNeedFitness());
}

TEST_F(GPIndividualFixture, AssignCopiesDeeplyAndSelectNodeByLimit) {
  TInd* one = gp->GetPopulation()->Add();
  one->AssignDNA(Fab());
  TInd* copy = gp->GetPopulation()->Add();
  copy->Assign(one);
  EXPECT_EQ(Text(copy), u"(f a b)");
  EXPECT_NE(copy->GetDNA(), one->GetDNA());
  copy->GetDNA()->GetChild(0)->SetInstruction(c);
  EXPECT_EQ(Text(one), u"(f a b)");
  EXPECT_EQ(one->SelectNode(0, true), nullptr);
  TScriptedRandom script{TScriptedRandom::TDraw(1)};
  TRandomScope scope(script);
  EXPECT_EQ(one->SelectNode(0, false), one->GetDNA()->GetChild(1));
}

TEST_F(GPIndividualFixture, SaveEvaluatesFitnessAndLoadDoesNotRestoreIt) {
  int calls = 0;
  gp->SetOnEvaluateFitness([&calls](TObject*, TKvIndividual*, TGAFitness& F) {
    ++calls;
    F = 4.5;
  });
  TInd* ind = gp->GetPopulation()->Add();
  ind->SetName(u"x");
  ind->AssignDNA(Fab());
  TIntf<IXMLGPPopulation> pop = NewGPPopulation();
  gp->GetPopulation()->SaveToXML(pop);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(pop->Get_Individual(0)->Get_Fitness(), 4.5f);
  gp->GetPopulation()->LoadFromXML(pop);
  ASSERT_EQ(gp->GetPopulation()->GetCount(), 1);
  TInd* back = gp->GetPopulation()->GetItem(0);
  EXPECT_EQ(back->GetName(), u"x");
  EXPECT_EQ(Text(back), u"(f a b)");
  EXPECT_EQ(back->GetFlattenedDNA().size(), 3u);
  EXPECT_TRUE(back->GetNeedFitness());
  // An unknown instruction raises before anything changes: the individual loaded stays.
  pop->Get_Individual(0)->Get_DNA()->Set_Instruction(u"zz");
  EXPECT_THROW(gp->GetPopulation()->LoadFromXML(pop), EGPException);
  ASSERT_EQ(gp->GetPopulation()->GetCount(), 1);
  EXPECT_EQ(gp->GetPopulation()->GetItem(0), back);
  EXPECT_EQ(Text(back), u"(f a b)");
  EXPECT_EQ(gp->GetPopulation()->GetUpdateCount(), 0);
  // A fitness beyond the single range is saved as the largest single of its sign.
  gp->SetOnEvaluateFitness([](TObject*, TKvIndividual*, TGAFitness& F) { F = -1e300; });
  TInd* far = gp->GetPopulation()->GetItem(0);
  far->AssignDNA(Fab());
  TIntf<IXMLIndividualType> element = NewGPPopulation()->Add();
  far->SaveToXML(element);
  EXPECT_EQ(element->Get_Fitness(), -std::numeric_limits<float>::max());
}

// Programs past the component's node limit are refused before anything changes, by the
// individual's load and the population's.
TEST_F(GPIndividualFixture, ProgramsPastTheNodeLimitAreRefusedBeforeAnythingChanges) {
  TInd* ind = gp->GetPopulation()->Add();
  ind->SetName(u"kept");
  ind->AssignDNA(Fab());
  TIntf<IXMLGPPopulation> pop = NewGPPopulation();
  gp->GetPopulation()->SaveToXML(pop);
  pop->Get_Individual(0)->Set_Name(u"other");
  TKvGeneticLimits limits;
  limits.MaxProgramNodes = 2;
  gp->SetLimits(limits);
  EXPECT_THROW(ind->LoadFromXML(pop->Get_Individual(0)), EGPException);
  EXPECT_THROW(gp->GetPopulation()->LoadFromXML(pop), EGPException);
  ASSERT_EQ(gp->GetPopulation()->GetCount(), 1);
  EXPECT_EQ(ind->GetName(), u"kept");
  EXPECT_EQ(Text(ind), u"(f a b)");
  limits.MaxProgramNodes = 3;
  limits.MaxPopulationNodes = 2;
  gp->SetLimits(limits);
  ind->LoadFromXML(pop->Get_Individual(0));
  EXPECT_EQ(ind->GetName(), u"other");
  EXPECT_THROW(gp->GetPopulation()->LoadFromXML(pop), EGPException);
  EXPECT_EQ(gp->GetPopulation()->GetItem(0), ind);
}

TEST_F(GPIndividualFixture, AFailedGraftStillLeavesAnUpToDateNodeList) {
  TInd* ind = gp->GetPopulation()->Add();
  ind->AssignDNA(Fab());
  TNode* root = ind->GetDNA();
  std::unique_ptr<TNode> a(root->GetChild(0));  // detached by the graft; the test owns it then
  // A node cannot become the child of its own descendant: the graft raises after cutting a.
  EXPECT_THROW(ind->Graft(a.get(), root), EGPException);
  EXPECT_EQ(a->GetParent(), nullptr);
  EXPECT_EQ(ind->GetFlattenedDNA(), (std::vector<TNode*>{root, root->GetChild(0)}));
  EXPECT_EQ(Text(ind), u"(f b)");
}

TEST_F(GPIndividualFixture, SelectNodeFiltersByInstructionKind) {
  auto* k = Add(*gp, u"k", gpConstant);
  TInd* ind = gp->GetPopulation()->Add();
  TNode* root = Fab();
  gp->CreateNode(k, root);
  ind->AssignDNA(root);
  // Only the constant qualifies: one index draw, one real past 0.9.
  TScriptedRandom script{TScriptedRandom::TDraw(0), 0.95};
  TRandomScope scope(script);
  EXPECT_EQ(ind->SelectNode(0.9, TGPGeneticInstructions{gpConstant}), root->GetChild(2));
  EXPECT_EQ(script.Used(), 2u);
}

TEST_F(GPIndividualFixture, NilElementsRaiseTheArgumentNilError) {
  TInd* ind = gp->GetPopulation()->Add();
  EXPECT_THROW(ind->LoadFromXML(TIntf<IXMLIndividualType>()), EArgumentNilException);
  EXPECT_THROW(ind->SaveToXML(TIntf<IXMLIndividualType>()), EArgumentNilException);
  EXPECT_THROW(gp->GetPopulation()->LoadFromXML(TIntf<IXMLGPPopulation>()), EArgumentNilException);
  EXPECT_THROW(gp->GetPopulation()->SaveToXML(TIntf<IXMLGPPopulation>()), EArgumentNilException);
  EXPECT_EQ(gp->GetPopulation()->GetCount(), 1);
}

// Individuals and populations: the cached fitness, copies, item classes and the XML form of a
// population.
#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"
#include "platform/xml/XMLDoc.h"
#include "tests/evolution/GeneticTestKit.h"

using namespace kv;
using namespace kvtest;

namespace {

// A component whose fitness handler counts its calls; fitness = gene.
struct CountingFixture : ::testing::Test {
  std::unique_ptr<TGeneComponent> ga = NewGeneComponent();
  int calls = 0;
  void SetUp() override {
    ga->SetOnEvaluateFitness([this](TObject*, TKvIndividual* item, TGAFitness& f) {
      ++calls;
      f = Gene(item)->Gene;
    });
  }
};

}  // namespace

TEST_F(CountingFixture, FitnessIsEvaluatedOnceUntilModified) {
  auto* ind = Gene(ga->GetPopulation()->Add());
  ind->Gene = 4;
  EXPECT_TRUE(ind->GetNeedFitness());
  EXPECT_EQ(ind->GetFitness(), 4);
  EXPECT_EQ(ind->GetFitness(), 4);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(ind->GetNeedFitness());

  ind->SetName(u"");  // same name: nothing changes
  ind->GetFitness();
  EXPECT_EQ(calls, 1);
  ind->SetName(u"alpha");  // a rename marks it
  ind->Gene = 5;
  EXPECT_EQ(ind->GetFitness(), 5);
  EXPECT_EQ(calls, 2);
  ind->Modified();
  ind->GetFitness();
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(ind->GetDisplayName(), u"alpha");
}

TEST_F(CountingFixture, AssignCopiesFitnessMarkAndNameWithoutReevaluating) {
  auto* source = Gene(ga->GetPopulation()->Add());
  auto* target = Gene(ga->GetPopulation()->Add());
  source->Gene = 7;
  source->SetName(u"src");
  target->Assign(source);  // evaluates the marked source once
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(target->GetNeedFitness());
  EXPECT_EQ(target->GetFitness(), 7);
  EXPECT_EQ(target->GetName(), u"src");
  EXPECT_EQ(calls, 1);

  // Writing an item keeps the object and copies the value.
  TKvIndividual* before = ga->GetPopulation()->GetItem(1);
  ga->GetPopulation()->SetItem(1, source);
  EXPECT_EQ(ga->GetPopulation()->GetItem(1), before);

  // Self-assignment changes nothing, not even the mark.
  target->Modified();
  target->Assign(target);
  EXPECT_TRUE(target->GetNeedFitness());
  EXPECT_EQ(target->GetName(), u"src");

  TKvIndividual* copy = source->Clone();
  EXPECT_EQ(ga->GetPopulation()->GetCount(), 3);
  EXPECT_EQ(copy->GetFitness(), 7);
  EXPECT_EQ(calls, 1);
}

TEST(KvIndividual, WithoutComponentOrHandlerReadsZeroAndStaysMarked) {
  // Outside any population, in a population without a component, and in a component
  // without a fitness handler.
  TKvPopulation orphanPopulation(nullptr, TKvIndividual::StaticClass());
  auto ga = NewGeneComponent();
  TKvIndividual* inPopulation = orphanPopulation.Add();
  auto* inComponent = Gene(ga->GetPopulation()->Add());
  inComponent->Gene = 3;
  std::unique_ptr<TKvIndividual> loose = New<TKvIndividual>(nullptr);
  for (TKvIndividual* ind : {loose.get(), inPopulation, static_cast<TKvIndividual*>(inComponent)}) {
    EXPECT_EQ(ind->GetFitness(), 0);
    EXPECT_TRUE(ind->GetNeedFitness()) << "no handler: 0 is no fitness";
  }
  for (TKvIndividual* ind : {loose.get(), inPopulation}) {
    EXPECT_EQ(ind->GetAdjustedFitness(), 0);
    EXPECT_EQ(ind->GetWeightedFitness(), 0);
    EXPECT_EQ(ind->GetNormalizedFitness(), 0);
    EXPECT_EQ(ind->GetNormalizedWeigthedFitness(), 0);
  }
  EXPECT_EQ(loose->GetDisplayName(), u"TKvIndividual");
  EXPECT_THROW(loose->Clone(), EInvalidOperation);

  // Once a handler is there, the marked individual is evaluated.
  ga->UseGeneFitness();
  EXPECT_EQ(inComponent->GetFitness(), 3);
  EXPECT_FALSE(inComponent->GetNeedFitness());
}

TEST(KvPopulation, RefusesForeignItemClassesAndNamesItsComponent) {
  EXPECT_THROW(TKvPopulation(nullptr, TCollectionItem::StaticClass()), EInvalidCast);
  auto ga = NewGeneComponent();
  EXPECT_EQ(ga->GetPopulation()->GetOwner(), ga.get());
  TKvPopulation loose(nullptr, TKvIndividual::StaticClass());
  EXPECT_EQ(loose.GetOwner(), nullptr);
}

TEST(GeneticPopulationXML, OneElementPerIndividualAndALoadOfThreeLeavesThree) {
  auto c = NewGeneComponent();
  TKvPopulation* population = c->GetPopulation();
  population->Add()->SetName(u"first");
  population->Add();
  population->Add()->SetName(u"third");
  TIntf<IXMLDocument> doc = NewXMLDocument();
  doc->LoadFromXML(u"<Population/>");
  population->SaveToXML(doc->GetDocumentElement());
  EXPECT_EQ(doc->GetDocumentElement()->GetXML(),
            u"<Population><first/><" + population->GetItem(1)->GetDisplayName() + u"/><third/></Population>");

  for (int i = 0; i < 2; ++i) population->Add();
  ASSERT_EQ(population->GetCount(), 5);
  population->LoadFromXML(doc->GetDocumentElement());
  EXPECT_EQ(population->GetCount(), 3);
  EXPECT_EQ(population->GetUpdateCount(), 0);

  // More children than the component allows are refused before the population changes.
  TKvGeneticLimits limits;
  limits.MaxPopulation = 2;
  c->SetInitialPopulation(2);  // limits below the settings are refused
  c->SetLimits(limits);
  TKvIndividual* kept = population->GetItem(0);
  EXPECT_THROW(population->LoadFromXML(doc->GetDocumentElement()), EGAException);
  ASSERT_EQ(population->GetCount(), 3);
  EXPECT_EQ(population->GetItem(0), kept);
}

TEST(KvPopulation, NilElementsRaiseTheArgumentNilError) {
  auto ga = NewGeneComponent();
  ga->GetPopulation()->Add();
  EXPECT_THROW(ga->GetPopulation()->LoadFromXML(TIntf<IXMLNode>()), EArgumentNilException);
  EXPECT_THROW(ga->GetPopulation()->SaveToXML(TIntf<IXMLNode>()), EArgumentNilException);
  EXPECT_EQ(ga->GetPopulation()->GetCount(), 1);
}

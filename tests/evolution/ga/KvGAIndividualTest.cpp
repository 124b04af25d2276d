// The individuals of the genetic algorithm: chromosome ownership and copies.
#include <gtest/gtest.h>

#include "evolution/documents/KvGADomainXML.h"
#include "platform/rtl/Exceptions.h"
#include "tests/evolution/GATestKit.h"

using namespace gatest;

TEST(GAIndividual, ChromosomeOwnershipAndCopies) {
  auto ga = NewAlgorithm();
  ga->SetGeneSize(24);
  TKvGAIndividual* first = ga->GetPopulation()->Add();
  EXPECT_EQ(first->GetBits()->GetOwner(), first);
  // GeneSize was set before Add, so the new individual starts with 24 zero bits.
  EXPECT_EQ(Text(first->GetBits()), String(24, u'0'));

  SetText(first->GetBits(), u"0110");
  EXPECT_EQ(first->ToString(), u"TKvGAIndividual 0110");
  // Set away from the plain bits so that the copy below has to carry this flag too.
  first->GetBits()->SetPreserveSignBit(true);

  // Assign copies the chromosome's size with its bits, whatever the target's GeneSize.
  auto other = NewAlgorithm();
  // The source has 4 bits and this component makes individuals of 8, so a result of exactly "0110"
  // shows that the size came from the source. The owner is not copied: it stays the target.
  other->SetGeneSize(8);
  TKvGAIndividual* second = other->GetPopulation()->Add();
  second->Assign(first);
  EXPECT_EQ(Text(second->GetBits()), u"0110");
  EXPECT_TRUE(second->GetBits()->GetPreserveSignBit());
  EXPECT_EQ(second->GetBits()->GetOwner(), second);

  // Writing Bits copies and marks.
  TKvEncodedBits plain;
  SetText(&plain, u"111");
  ga->SetOnEvaluateFitness([](TObject*, TKvIndividual*, TGAFitness& f) { f = 1; });
  // Fitness is evaluated before the write, so that a mark left over from creation cannot satisfy
  // the check below.
  first->GetFitness();
  first->SetBits(&plain);
  EXPECT_EQ(Text(first->GetBits()), u"111");
  EXPECT_TRUE(first->GetNeedFitness());

  // A clone is a chromosome without an owner.
  std::unique_ptr<TKvEncodedBits> clone = first->GetBits()->Clone();
  ASSERT_EQ(clone->ClassType(), TKvGABits::StaticClass());
  // The cast relies on the class check above, which ends the test on another class.
  EXPECT_EQ(static_cast<TKvGABits*>(clone.get())->GetOwner(), nullptr);
  EXPECT_EQ(Text(clone.get()), u"111");
}

TEST(GAIndividual, NilElementsRaiseTheArgumentNilError) {
  auto ga = NewAlgorithm();
  TKvGAIndividual* item = ga->GetPopulation()->Add();
  EXPECT_THROW(item->LoadFromXML(TIntf<IXMLChromosome>()), EArgumentNilException);
  EXPECT_THROW(item->SaveToXML(TIntf<IXMLChromosome>()), EArgumentNilException);
  EXPECT_THROW(ga->GetPopulation()->LoadFromXML(TIntf<IXMLChromosomes>()), EArgumentNilException);
  EXPECT_THROW(ga->GetPopulation()->SaveToXML(TIntf<IXMLChromosomes>()), EArgumentNilException);
  // A refused load must not have emptied the population first.
  EXPECT_EQ(ga->GetPopulation()->GetCount(), 1);
}

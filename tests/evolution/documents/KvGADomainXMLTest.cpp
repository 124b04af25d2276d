/*
 * Checks the XML binding of genotypes, chromosomes and the domain that holds them. The tests build
 * a tree through the typed interfaces or parse literal text, then compare the exact serialized XML
 * or read values back through the getters. A getter for a nested element creates that element when
 * it is absent, so reading can change the tree, and the order of reads shows in the XML compared
 * afterwards. KindOf reduces the interfaces a node answers for to one word, so that a whole child
 * list can be compared at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocumentTestKit.h"
#include "evolution/documents/KvGADomainXML.h"
#include "platform/rtl/SysUtils.h"

using namespace kv;
using namespace kvtest;

namespace {

// The kind of a gene node, told by the interfaces it answers for as a genotype reader does.
std::string KindOf(const TIntf<IXMLNode>& node) {
  // The order of the questions matters. Boolean is asked before the numeric interface, because a
  // node without the numeric one is reported as plain "gene" and never reaches the three concrete
  // numeric kinds.
  if (!Supports<IXMLGeneType>(node)) return "none";
  if (Supports<IXMLBooleanGeneType>(node)) return "boolean";
  if (!Supports<IXMLNumericGeneType>(node)) return "gene";
  if (Supports<IXMLFloatGeneType>(node)) return "float";
  if (Supports<IXMLIntegerGeneType>(node)) return "integer";
  if (Supports<IXMLEnumerationGeneType>(node)) return "enumeration";
  // Reached only by a numeric node that is none of the three concrete kinds, so a lost interface
  // shows as a different word in the comparison.
  return "numeric";
}

}  // namespace

// The lists per kind are views over one shared sequence of children. Add through any of them
// appends at the end of the genotype, so the kinds interleave in the order of the calls.
TEST(GADomainXML, GenoTypeKeepsTheGeneOrderAcrossKinds) {
  TIntf<IXMLGenoType> geno = NewGenoType();
  TIntf<IXMLBooleanGeneType> flag = geno->Get_BooleanGene()->Add();
  flag->Set_Name(u"Flag");
  flag->Set_Size(1);
  TIntf<IXMLFloatGeneType> weight = geno->Get_FloatGene()->Add();
  weight->Set_Name(u"Weight");
  weight->Set_Size(8);
  // The maximum is set before the minimum, and the expected text keeps that order: elements follow
  // the first write, not a fixed layout.
  weight->Set_MaxValue(255);
  weight->Set_MinValue(-0.5);
  weight->Set_PreserveSignBit(true);
  // Index 1 among the Boolean genes, yet the third child of the genotype, since Weight was added
  // in between.
  geno->Get_BooleanGene()->Add()->Set_Name(u"Other");
  TIntf<IXMLEnumerationGeneType> colour = geno->Get_EnumerationGene()->Add();
  colour->Set_Name(u"Colour");
  colour->Get_Enumeration()->Add(u"Red");
  colour->Get_Enumeration()->Add(u"Blue");
  // The index counts the gene's own strings: Red stays at 0, Green takes 1 and Blue moves to 2.
  // Each string is an Enumeration element of its own.
  colour->Get_Enumeration()->Insert(1, u"Green");
  // Inserting among the genes of one kind puts the new one before that kind's item.
  geno->Get_BooleanGene()->Insert(1)->Set_Name(u"Between");
  // The size is an attribute of the root, so setting it last does not disturb the order of the
  // children.
  geno->Set_Size(12);

  // GetXML on a node gives that element alone; the XML declaration appears only when the owner
  // document is serialized.
  EXPECT_EQ(geno->GetXML(),
            u"<GenoType Size=\"12\"><BooleanGene><Name>Flag</Name><Size>1</Size></BooleanGene>"
            u"<FloatGene><Name>Weight</Name><Size>8</Size><MaxValue>255</MaxValue><MinValue>-0.5</MinValue>"
            u"<PreserveSignBit>true</PreserveSignBit></FloatGene>"
            u"<BooleanGene><Name>Between</Name></BooleanGene>"
            u"<BooleanGene><Name>Other</Name></BooleanGene>"
            u"<EnumerationGene><Name>Colour</Name><Enumeration>Red</Enumeration><Enumeration>Green</Enumeration>"
            u"<Enumeration>Blue</Enumeration></EnumerationGene></GenoType>");

  // Read back from text, as a loaded file is.
  TIntf<IXMLGenoType> back = GetGenoType(Parse(geno->GetOwnerDocument()->GetXML()));
  EXPECT_EQ(back->Get_Size(), 12);
  // The indexed reads below rely on this count, so a wrong one ends the test here.
  ASSERT_EQ(back->Get_BooleanGene()->GetCount(), 3);
  EXPECT_EQ(back->Get_BooleanGene()->Get_Item(1)->Get_Name(), u"Between");
  // Item 2 is Other, which was never given a size; the missing element reads as 0.
  EXPECT_EQ(back->Get_BooleanGene()->Get_Item(2)->Get_Size(), 0);
  ASSERT_EQ(back->Get_FloatGene()->GetCount(), 1);
  // Asking for a kind that has no genes gives an empty list and adds nothing to the tree: the
  // child list below still has five entries.
  EXPECT_EQ(back->Get_IntegerGene()->GetCount(), 0);
  TIntf<IXMLFloatGeneType> w = back->Get_FloatGene()->Get_Item(0);
  // Both limits are exact in binary floating point, so plain equality is enough after the trip
  // through text.
  EXPECT_EQ(w->Get_MinValue(), -0.5);
  EXPECT_EQ(w->Get_MaxValue(), 255.0);
  EXPECT_TRUE(w->Get_PreserveSignBit());
  TIntf<IXMLString_List> values = back->Get_EnumerationGene()->Get_Item(0)->Get_Enumeration();
  ASSERT_EQ(values->GetCount(), 3);
  EXPECT_EQ(values->Get_Item(0), u"Red");
  EXPECT_EQ(values->Get_Item(1), u"Green");
  EXPECT_EQ(values->Get_Item(2), u"Blue");

  // All children in document order, each telling its kind by the interfaces it answers for.
  TIntf<IXMLNodeList> children = back->GetChildNodes();
  std::vector<std::string> kinds;
  for (Integer i = 0; i < children->GetCount(); ++i) kinds.push_back(KindOf(children->GetNode(i)));
  EXPECT_EQ(kinds, (std::vector<std::string>{"boolean", "float", "boolean", "boolean", "enumeration"}));
}

TEST(GADomainXML, AbsentAttributesElementsAndChildrenReadAsDefaults) {
  // The enumeration gene has no children at all. The integer gene has empty elements for name,
  // size and minimum, in both the self-closed and the open-and-close form, and lacks the remaining
  // two.
  TIntf<IXMLGenoType> geno = GetGenoType(
      Parse(u"<GenoType><EnumerationGene/><IntegerGene><Name/><Size></Size><MinValue/></IntegerGene></GenoType>"));
  EXPECT_EQ(geno->Get_Size(), 0);
  TIntf<IXMLEnumerationGeneType> e = geno->Get_EnumerationGene()->Get_Item(0);
  EXPECT_EQ(e->Get_Enumeration()->GetCount(), 0);
  TIntf<IXMLIntegerGeneType> i = geno->Get_IntegerGene()->Get_Item(0);
  // Reading both genes through their common numeric interface lets the same five checks cover
  // absent and empty elements alike.
  for (const TIntf<IXMLNumericGeneType>& gene : {TIntf<IXMLNumericGeneType>(e), TIntf<IXMLNumericGeneType>(i)}) {
    EXPECT_EQ(gene->Get_Name(), u"");
    EXPECT_EQ(gene->Get_Size(), 0);
    EXPECT_EQ(gene->Get_MinValue(), 0.0);
    EXPECT_EQ(gene->Get_MaxValue(), 0.0);
    EXPECT_FALSE(gene->Get_PreserveSignBit());
  }

  // A domain without its children: an empty genotype, an empty fittest individual and no
  // chromosomes, each created empty on access.
  TIntf<IXMLGADomainType> domain = GetGADomain(Parse(u"<GADomain/>"));
  TIntf<IXMLChromosome> fittest = domain->Get_FittestIndividual();
  EXPECT_EQ(fittest->Get_Name(), u"");
  EXPECT_EQ(fittest->Get_Fitness(), 0.0f);
  // Get_Genes has to create its element to return it, while plain values such as the name, fitness
  // and bits are read without creating anything. The XML below therefore holds Genes but no Name,
  // Fitness or Bits.
  EXPECT_EQ(fittest->Get_Genes()->Get_Bits(), u"");
  EXPECT_EQ(fittest->Get_Genes()->Get_IntegerGeneValue()->GetCount(), 0);
  EXPECT_EQ(domain->Get_GenoType()->Get_Size(), 0);
  EXPECT_EQ(domain->Get_Chromosomes()->GetCount(), 0);
  // The children stand in the order in which the reads above first touched them, so reordering
  // those reads changes this text.
  EXPECT_EQ(domain->GetXML(),
            u"<GADomain><FittestIndividual><Genes/></FittestIndividual><GenoType/><Chromosomes/></GADomain>");

  EXPECT_EQ(GetChromosomes(Parse(u"<Chromosomes/>"))->GetCount(), 0);
}

TEST(GADomainXML, OnlyTheFourGeneTagsAnswerAsGenes) {
  TIntf<IXMLGenoType> geno = GetGenoType(Parse(
      u"<GenoType><BooleanGene/><DoubleGene/><!--note--><FloatGene/>text<IntegerGene/><EnumerationGene/></GenoType>"));
  TIntf<IXMLNodeList> children = geno->GetChildNodes();
  std::vector<std::string> kinds;
  for (Integer i = 0; i < children->GetCount(); ++i) kinds.push_back(KindOf(children->GetNode(i)));
  // Comments and text are nodes too and take up indexes: the unknown DoubleGene is 1, the comment
  // 2 and the text 4. None of them answers as a gene.
  EXPECT_EQ(kinds, (std::vector<std::string>{"boolean", "none", "none", "float", "none", "integer", "enumeration"}));
  // Where Supports answers false, IntfCast raises.
  EXPECT_THROW(IntfCast<IXMLGeneType>(children->GetNode(1)), EIntfCastError);
  // A gene element under a foreign parent is not bound to a gene class.
  EXPECT_FALSE(Supports<IXMLGeneType>(
      GetChromosomes(Parse(u"<Chromosomes><BooleanGene/></Chromosomes>"))->GetChildNodes()->GetNode(0)));
}

TEST(GADomainXML, ChromosomeValuesInterleaveAfterTheBits) {
  TIntf<IXMLChromosomes> list = NewChromosomes();
  // Created first but second in the list, because the next line inserts another chromosome at
  // index 0.
  TIntf<IXMLChromosome> second = list->Add();
  TIntf<IXMLChromosome> first = list->Insert(0);
  first->Set_Name(u"First");
  // 0.1 has no exact binary form. The single is widened to a double when written, which gives
  // 0.10000000149011612, and narrowing that on reading gives back the same single, so the equality
  // check below holds.
  first->Set_Fitness(0.1f);
  TIntf<IXMLGenes> genes = first->Get_Genes();
  genes->Set_Bits(u"0110");
  genes->Get_BooleanGeneValue()->Add(true);
  genes->Get_FloatGeneValue()->Add(-2.5f);
  genes->Get_IntegerGeneValue()->Add(-7);
  genes->Get_EnumerationGeneValue()->Add(u"Green");
  genes->Get_BooleanGeneValue()->Add(false);
  // The index counts integer values only. The 3 goes directly before -7, behind the bits, the
  // Boolean and the float value, and not to the front of Genes.
  genes->Get_IntegerGeneValue()->Insert(0, 3);
  second->Set_Name(u"Second");

  // Second has no Genes element because nothing has asked for its genes yet.
  EXPECT_EQ(list->GetXML(),
            u"<Chromosomes><Chromosome><Name>First</Name><Fitness>0.10000000149011612</Fitness><Genes>"
            u"<Bits>0110</Bits><BooleanGeneValue>true</BooleanGeneValue><FloatGeneValue>-2.5</FloatGeneValue>"
            u"<IntegerGeneValue>3</IntegerGeneValue><IntegerGeneValue>-7</IntegerGeneValue>"
            u"<EnumerationGeneValue>Green</EnumerationGeneValue><BooleanGeneValue>false</BooleanGeneValue>"
            u"</Genes></Chromosome><Chromosome><Name>Second</Name></Chromosome></Chromosomes>");

  TIntf<IXMLChromosomes> back = GetChromosomes(Parse(list->GetOwnerDocument()->GetXML()));
  ASSERT_EQ(back->GetCount(), 2);
  EXPECT_EQ(back->Get_Chromosome(0)->Get_Fitness(), 0.1f);
  EXPECT_EQ(back->Get_Chromosome(1)->Get_Name(), u"Second");
  // Second was saved without genes, so this read creates an empty element in the loaded tree.
  EXPECT_EQ(back->Get_Chromosome(1)->Get_Genes()->Get_Bits(), u"");
  TIntf<IXMLGenes> g = back->Get_Chromosome(0)->Get_Genes();
  EXPECT_EQ(g->Get_Bits(), u"0110");
  ASSERT_EQ(g->Get_BooleanGeneValue()->GetCount(), 2);
  EXPECT_TRUE(g->Get_BooleanGeneValue()->Get_Item(0));
  EXPECT_FALSE(g->Get_BooleanGeneValue()->Get_Item(1));
  EXPECT_EQ(g->Get_FloatGeneValue()->Get_Item(0), -2.5f);
  EXPECT_EQ(g->Get_IntegerGeneValue()->Get_Item(0), 3);
  EXPECT_EQ(g->Get_IntegerGeneValue()->Get_Item(1), -7);
  EXPECT_EQ(g->Get_EnumerationGeneValue()->Get_Item(0), u"Green");
  // An index equal to the count is already out of range: there are two integer values, at 0 and 1.
  // A negative index and an insert beyond the end raise the same error.
  EXPECT_THROW(g->Get_IntegerGeneValue()->Get_Item(2), EListError);
  EXPECT_THROW(back->Get_Chromosome(-1), EListError);
  EXPECT_THROW(back->Insert(3), EListError);
}

// List items are converted straight from their text, with no default for an empty one. An empty
// Size of a gene reads as 0, but an empty IntegerGeneValue raises.
TEST(GADomainXML, ValueListItemsConvertWithoutAnAbsentTest) {
  TIntf<IXMLGenes> genes =
      IntfCast<IXMLChromosome>(GetChromosomes(Parse(u"<Chromosomes><Chromosome><Genes>"
                                                    u"<BooleanGeneValue>TRUE</BooleanGeneValue>"
                                                    u"<BooleanGeneValue>1</BooleanGeneValue>"
                                                    u"<BooleanGeneValue>0</BooleanGeneValue>"
                                                    u"<BooleanGeneValue>yes</BooleanGeneValue>"
                                                    u"<IntegerGeneValue/><IntegerGeneValue>x1</IntegerGeneValue>"
                                                    u"<FloatGeneValue>1e300</FloatGeneValue>"
                                                    u"<EnumerationGeneValue/>"
                                                    u"</Genes></Chromosome></Chromosomes>"))
                                   ->Get_Chromosome(0))
          ->Get_Genes();
  // The general Boolean conversion: numbers count, other words do not convert.
  EXPECT_TRUE(genes->Get_BooleanGeneValue()->Get_Item(0));
  EXPECT_TRUE(genes->Get_BooleanGeneValue()->Get_Item(1));
  EXPECT_FALSE(genes->Get_BooleanGeneValue()->Get_Item(2));
  // The bad word did not stop the document from loading or the items before it from being read;
  // only reading this item fails.
  EXPECT_THROW(genes->Get_BooleanGeneValue()->Get_Item(3), EConvertError);
  EXPECT_THROW(genes->Get_IntegerGeneValue()->Get_Item(0), EConvertError);
  EXPECT_THROW(genes->Get_IntegerGeneValue()->Get_Item(1), EConvertError);
  // 1e300 is a valid double but lies far beyond the range of a single, about 3.4e38, so the read
  // raises instead of giving infinity.
  EXPECT_THROW(genes->Get_FloatGeneValue()->Get_Item(0), EConvertError);
  // A string needs no conversion, so here the empty item is simply the empty string.
  EXPECT_EQ(genes->Get_EnumerationGeneValue()->Get_Item(0), u"");
}

TEST(GADomainXML, DocumentFunctionsBindTheirRootsOnly) {
  EXPECT_EQ(NewGADomain()->GetOwnerDocument()->GetXML(), u"<?xml version=\"1.0\"?><GADomain/>");
  EXPECT_EQ(NewGenoType()->GetOwnerDocument()->GetXML(), u"<?xml version=\"1.0\"?><GenoType/>");
  EXPECT_EQ(NewChromosomes()->GetOwnerDocument()->GetXML(), u"<?xml version=\"1.0\"?><Chromosomes/>");
  // The Get functions compare the root with the one they bind. Even a lone Chromosome, valid as an
  // item, is refused where Chromosomes is expected.
  EXPECT_THROW(GetGADomain(Parse(u"<GenoType/>")), EIntfCastError);
  EXPECT_THROW(GetGenoType(Parse(u"<GADomain/>")), EIntfCastError);
  EXPECT_THROW(GetChromosomes(Parse(u"<Chromosome/>")), EIntfCastError);

  // A domain file written and loaded back.
  const String file = TempFile("ga_domain_binding.xml");
  {
    // The block keeps this handle apart from the loaded one below, so the checks read only what
    // the file held.
    TIntf<IXMLGADomainType> domain = NewGADomain();
    domain->Get_GenoType()->Set_Size(24);
    domain->Get_GenoType()->Get_IntegerGene()->Add()->Set_Name(u"Count");
    domain->Get_FittestIndividual()->Set_Name(u"Best");
    domain->Get_Chromosomes()->Add()->Get_Genes()->Set_Bits(u"101");
    domain->GetOwnerDocument()->SaveToFile(file);
  }
  TIntf<IXMLGADomainType> domain = LoadGADomain(file);
  EXPECT_EQ(domain->Get_GenoType()->Get_Size(), 24);
  EXPECT_EQ(domain->Get_GenoType()->Get_IntegerGene()->Get_Item(0)->Get_Name(), u"Count");
  EXPECT_EQ(domain->Get_FittestIndividual()->Get_Name(), u"Best");
  EXPECT_EQ(domain->Get_Chromosomes()->Get_Chromosome(0)->Get_Genes()->Get_Bits(), u"101");
  // Loading checks the root as well. The file does contain GenoType and Chromosomes elements, but
  // below a GADomain root, and no search is made for them.
  EXPECT_THROW(LoadGenoType(file), EIntfCastError);
  EXPECT_THROW(LoadChromosomes(file), EIntfCastError);

  // A malformed number in the genotype fails when read.
  EXPECT_THROW(GetGenoType(Parse(u"<GenoType Size=\"12bits\"/>"))->Get_Size(), EConvertError);
}

/*
 * Checks that a genetic algorithm's genes, chromosomes, domain and whole component survive the way
 * into XML and back, and that input which does not fit is refused without half a load. Most tests
 * build a source component, save it, parse the text again and load it into a second component that
 * is then compared with the first. The helpers below share that path. A load may evaluate the
 * loaded individuals, so tests that depend on fitness set the handler before loading. The later
 * tests add error messages, awkward text and seeded genotypes of extreme sizes.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/evolution/documents/DocumentTestKit.h"
#include "tests/evolution/GATestKit.h"
#include "tests/RoundTripKit.h"
#include "evolution/documents/KvGADomainXML.h"
#include "evolution/documents/KvGeneticAlgorithmXML.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

using namespace kv;
using namespace kvtest;
using namespace gatest;

namespace {

// Writes the component's domain and reads the text back into a fresh document, as a file
// would carry it.
TIntf<IXMLGADomainType> SavedDomain(TKvCustomGeneticAlgorithm* Algorithm) {
  // Going through the text keeps the loading side from sharing nodes with the saving side; what
  // the writer leaves out of the text is really gone for the reader.
  TIntf<IXMLGADomainType> domain = NewGADomain();
  Algorithm->SaveToXML(domain);
  return GetGADomain(Parse(domain->GetOwnerDocument()->GetXML()));
}

std::string ReadFile(const String& file) {
  // Binary mode keeps line ends as they are in the file, so the start of the document can be
  // compared exactly.
  std::ifstream in(StringToUtf8(file), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<String> Chromosomes(const TKvGAPopulation* Population) {
  std::vector<String> out;
  for (Integer i = 0; i < Population->GetCount(); ++i) out.push_back(Text(Population->GetItem(i)->GetBits()));
  return out;
}

void CountOnes(TKvCustomGeneticAlgorithm* Algorithm) {
  // The fitness follows from the bits alone, so a test can foretell it: "1110" gives 3. The cast
  // holds because the populations here contain TKvGAIndividual objects.
  Algorithm->SetOnEvaluateFitness([](TObject*, TKvIndividual* item, TGAFitness& fitness) {
    fitness = static_cast<TKvGAIndividual*>(item)->GetBits()->NumberOfOnes();
  });
}

// Source (counting ones) runs a generation and is saved; Target (counting ones too) loads
// what was saved, which is returned.
String EvolveSaveAndLoad(TKvCustomGeneticAlgorithm* Source, TKvCustomGeneticAlgorithm* Target) {
  // Both components need their handler early: the source to evolve, the target because loading
  // evaluates what it reads. A second stream over the saved text starts at its beginning, which
  // spares a rewind. The text is returned so that a later save can be compared with it.
  CountOnes(Source);
  Source->Evolve(1);
  TStringStream saved;
  Source->SaveToStream(&saved);
  CountOnes(Target);
  TStringStream input(saved.DataString());
  Target->LoadFromStream(&input);
  return saved.DataString();
}

TKvGAGene* AddGene(TKvGAGenes* Genes, const String& Name, TGeneType Type, Integer Size) {
  TKvGAGene* gene = Genes->Add();
  gene->SetName(Name);
  gene->SetGeneType(Type);
  gene->SetSize(Size);
  return gene;
}

TKvGAGene* AddColours(TKvGAGenes* Genes) {
  // The size is passed as 0 because an enumeration gets its bits from its values: three names need
  // 2 bits, which the sizes checked in the tests include.
  TKvGAGene* gene = AddGene(Genes, u"Colour", TGeneType::gtEnumeration, 0);
  for (const char16_t* name : {u"Red", u"Green", u"Blue"}) gene->GetEnumerations()->Add(name);
  return gene;
}

}  // namespace

// ---- Genotype -------------------------------------------------------------------------------

TEST(GeneticAlgorithmIO, GenotypeRoundTripKeepsKindsRangesAndValues) {
  auto source = NewAlgorithm();
  TKvGAGenes* genes = source->GetGenes();
  AddGene(genes, u"Flag", TGeneType::gtBoolean, 1);
  TKvGAGene* count = AddGene(genes, u"Count", TGeneType::gtInteger, 8);
  count->SetPreserveSignBit(true);
  count->SetMaxValue(20);
  count->SetMinValue(-10);
  TKvGAGene* weight = AddGene(genes, u"Weight", TGeneType::gtFloat, 12);
  weight->SetMaxValue(100);
  weight->SetMinValue(0.5);
  AddColours(genes);
  AddGene(genes, u"", TGeneType::gtBoolean, 1);     // written under its class name
  AddGene(genes, u"Raw", TGeneType::gtUnknown, 4);  // not written
  // 1 + 8 + 12 + 2 + 1 + 4 bits; the 2 are the three colours. The gene without a kind counts here
  // although it is not written.
  ASSERT_EQ(source->GetGeneSize(), 28);

  TIntf<IXMLGenoType> saved = NewGenoType();
  genes->SaveToXML(saved);
  std::vector<String> tags;
  // Reads the element names in document order, since the order of the genes decides their offsets.
  for (Integer i = 0; i < saved->GetChildNodes()->GetCount(); ++i)
    tags.push_back(saved->GetChildNodes()->GetNode(i)->GetNodeName());
  EXPECT_EQ(tags,
            (std::vector<String>{u"BooleanGene", u"IntegerGene", u"FloatGene", u"EnumerationGene", u"BooleanGene"}));
  EXPECT_EQ(saved->GetAttribute(u"Size"), TXMLValue(u"28"));

  auto target = NewAlgorithm();
  target->GetGenes()->LoadFromXML(GetGenoType(Parse(saved->GetOwnerDocument()->GetXML())));
  const TKvGAGenes* back = target->GetGenes();
  ASSERT_EQ(back->GetCount(), 5);
  // The five genes that were written take 24 bits. The 4 of "Raw" are missing from the genes, but
  // the size attribute still keeps them in the chromosome.
  EXPECT_EQ(back->GetSize(), 24);
  EXPECT_EQ(target->GetGeneSize(), 28);  // from the attribute
  for (Integer i = 0; i < back->GetCount(); ++i) {
    const TKvGAGene* b = back->GetItem(i);
    const TKvGAGene* s = genes->GetItem(i);
    SCOPED_TRACE(StringToUtf8(s->GetDisplayName()));
    // Display names are compared because the fifth gene has no name of its own: it is written as
    // its class name and comes back with that as a real name.
    EXPECT_EQ(b->GetDisplayName(), s->GetDisplayName());
    EXPECT_EQ(b->GetGeneType(), s->GetGeneType());
    EXPECT_EQ(b->GetSize(), s->GetSize());
    EXPECT_EQ(b->GetOffset(), s->GetOffset());
    EXPECT_EQ(b->GetPreserveSignBit(), s->GetPreserveSignBit());
    // The bounds of boolean genes are left out of the comparison; for the other kinds they must
    // come back exactly.
    if (s->GetGeneType() != TGeneType::gtBoolean) {
      EXPECT_EQ(b->GetMinValue(), s->GetMinValue());
      EXPECT_EQ(b->GetMaxValue(), s->GetMaxValue());
    }
  }
  EXPECT_EQ(back->GetItem(4)->GetName(), u"TKvGAGene");
  EXPECT_EQ(back->GetItem(1)->GetMinValue(), -10.0);
  EXPECT_EQ(back->GetItem(2)->GetMinValue(), 0.5);
  EXPECT_EQ(back->GetItem(3)->GetEnumerations()->GetCommaText(), u"Red,Green,Blue");
}

TEST(GeneticAlgorithmIO, SavedGenotypeSizeKeepsGeneSize) {
  struct TCase {
    Integer GeneSizeBefore;  // set before the genes are added
    std::vector<Integer> Sizes;
    Integer GeneSizeAfter;  // set after them; -1 for none
    const char16_t* Saved;
  };
  // The saved size is the larger of GeneSize and the sum of the genes. The first row has 20 bits
  // of genes in a chromosome of 32 and saves 32; the third has 10 bits of genes and a GeneSize of
  // 4 and saves 10.
  const TCase cases[] = {
      {32, {8, 8, 4}, -1, u"32"},  // the chromosome is longer than the genes
      {0, {8, 2}, -1, u"10"},      // GeneSize followed the genes
      {0, {10}, 4, u"10"},         // GeneSize cut below the genes
      {24, {}, -1, u"24"},         // no genes at all
  };
  for (const TCase& c : cases) {
    auto ga = NewAlgorithm();
    ga->SetGeneSize(c.GeneSizeBefore);
    for (Integer size : c.Sizes) AddGene(ga->GetGenes(), u"G", TGeneType::gtInteger, size);
    // The marker for "not set" is -1 because 0 is a real size.
    if (c.GeneSizeAfter >= 0) ga->SetGeneSize(c.GeneSizeAfter);
    TIntf<IXMLGenoType> saved = NewGenoType();
    ga->GetGenes()->SaveToXML(saved);
    EXPECT_EQ(saved->GetAttribute(u"Size"), TXMLValue(c.Saved)) << c.GeneSizeBefore << " " << c.GeneSizeAfter;
  }
  // Genes that belong to no algorithm write what they need.
  auto loose = New<TKvGAGenes>(nullptr, TKvGAGene::StaticClass());
  AddGene(loose.get(), u"G", TGeneType::gtInteger, 6);
  TIntf<IXMLGenoType> saved = NewGenoType();
  loose->SaveToXML(saved);
  EXPECT_EQ(saved->Get_Size(), 6);
}

TEST(GeneticAlgorithmIO, DomainRoundTripNeverCutsChromosomes) {
  auto source = NewAlgorithm();
  source->SetGeneSize(32);
  AddGenes(source->GetGenes(), {8, 8, 4});
  // The genes cover 20 of the 32 bits. The second text has its ones only in the 12 bits after
  // them, so a load that sized the chromosomes by the genes would lose every one of them.
  for (const char16_t* text : {u"11111111000000001111000011110000", u"00000000000000000000111111111111"})
    SetText(source->GetPopulation()->Add()->GetBits(), text);

  auto target = NewAlgorithm();
  target->LoadFromXML(SavedDomain(source.get()));
  EXPECT_EQ(target->GetGeneSize(), 32);
  EXPECT_EQ(Chromosomes(target->GetPopulation()), Chromosomes(source->GetPopulation()));
}

TEST(GeneticAlgorithmIO, UnfitGenotypeElementsFailClearly) {
  auto ga = NewAlgorithm();
  // Indentation between the gene elements is no child of its own.
  ga->GetGenes()->LoadFromXML(GetGenoType(
      Parse(u"<GenoType Size=\"8\">\n  <IntegerGene>\n    <Size>4</Size>\n  </IntegerGene>\n</GenoType>\n")));
  EXPECT_EQ(ga->GetGenes()->GetCount(), 1);
  // A child that is no gene: the genes before it stay, and the update batch is closed.
  EXPECT_THROW(ga->GetGenes()->LoadFromXML(GetGenoType(
                   Parse(u"<GenoType Size=\"8\"><IntegerGene><Size>4</Size></IntegerGene><Other/><BooleanGene/>"
                         u"</GenoType>"))),
               EIntfCastError);
  EXPECT_EQ(ga->GetGenes()->GetCount(), 1);
  // An update batch left open by the exception would hold back later change handling, so the count
  // must be back at 0 after each failure.
  EXPECT_EQ(ga->GetGenes()->GetUpdateCount(), 0);

  // Sizes that no chromosome can hold.
  try {
    ga->GetGenes()->LoadFromXML(
        GetGenoType(Parse(u"<GenoType><BooleanGene><Name>Flag</Name><Size>-3</Size></BooleanGene></GenoType>")));
    FAIL();
  } catch (const EGAException& e) {
    EXPECT_EQ(e.Message(), u"Invalid size -3 of gene \"Flag\"");
  }
  // Each of these sizes is already past the default limit for a chromosome, and their sum of
  // 4000000000 would not fit an Integer.
  EXPECT_THROW(
      ga->GetGenes()->LoadFromXML(GetGenoType(Parse(u"<GenoType><IntegerGene><Size>2000000000</Size></IntegerGene>"
                                                    u"<IntegerGene><Size>2000000000</Size></IntegerGene></GenoType>"))),
      EGAException);
  EXPECT_EQ(ga->GetGenes()->GetCount(), 1);
  EXPECT_EQ(ga->GetGenes()->GetUpdateCount(), 0);
  // The size attribute is checked even when there are no genes to read.
  EXPECT_THROW(ga->GetGenes()->LoadFromXML(GetGenoType(Parse(u"<GenoType Size=\"-1\"/>"))), Exception);
  EXPECT_THROW(ga->GetGenes()->LoadFromXML(GetGenoType(Parse(u"<GenoType Size=\"8\"><FloatGene><Size>x</Size>"
                                                             u"</FloatGene></GenoType>"))),
               EConvertError);
}

// ---- Individuals and population ---------------------------------------------------------------

TEST(GeneticAlgorithmIO, ChromosomeElementHoldsNameFitnessBitsAndDecodedValues) {
  auto ga = NewAlgorithm();
  AddGene(ga->GetGenes(), u"Flag", TGeneType::gtBoolean, 1);
  AddGene(ga->GetGenes(), u"Count", TGeneType::gtInteger, 4);
  AddColours(ga->GetGenes());
  AddGene(ga->GetGenes(), u"Raw", TGeneType::gtUnknown, 2);
  AddGene(ga->GetGenes(), u"Last", TGeneType::gtBoolean, 1);
  ga->SetOnEvaluateFitness([](TObject*, TKvIndividual*, TGAFitness& fitness) { fitness = 0.1; });
  TKvGAIndividual* item = ga->GetPopulation()->Add();
  // The genes lie one after another: bit 0 is Flag, the next four "0110" are Count, then "01" is
  // Colour, "11" Raw and the last bit Last. The lowest bit of a number comes first, so "01" is 2
  // and picks the third name, Blue.
  SetText(item->GetBits(), u"1011001111");  // Flag 1, Count 6, Colour 2 (Blue), Raw 11, Last 1

  TIntf<IXMLChromosome> element = NewChromosomes()->Add();
  // Passed as a plain node, so that the individual has to find out by itself that it is a
  // chromosome element. The expected fitness is 0.1 rounded to a single. Raw takes its two bits in
  // the bit text but has no value element, since it has no kind.
  item->SaveToXML(TIntf<IXMLNode>(element));
  EXPECT_EQ(element->GetXML(),
            u"<Chromosome><Name>TKvGAIndividual</Name><Fitness>0.10000000149011612</Fitness><Genes>"
            u"<Bits>1011001111</Bits><BooleanGeneValue>true</BooleanGeneValue><IntegerGeneValue>6</IntegerGeneValue>"
            u"<EnumerationGeneValue>Blue</EnumerationGeneValue><BooleanGeneValue>true</BooleanGeneValue>"
            u"</Genes></Chromosome>");

  // An individual outside any algorithm writes no decoded values; a node of another kind is
  // left alone.
  auto loose = New<TKvGAPopulation>(nullptr, TKvGAIndividual::StaticClass());
  TKvGAIndividual* other = loose->Add();
  SetText(other->GetBits(), u"01");
  other->SetName(u"Loose");
  // The typed element goes in directly here, where the one above went in as a plain node; both
  // ways must write the same structure. No handler is there to set a fitness, so 0 is written.
  TIntf<IXMLChromosome> plain = NewChromosomes()->Add();
  other->SaveToXML(plain);
  EXPECT_EQ(plain->GetXML(),
            u"<Chromosome><Name>Loose</Name><Fitness>0</Fitness><Genes><Bits>01</Bits></Genes></Chromosome>");
  TIntf<IXMLNode> foreign = NewGenoType();
  other->SaveToXML(foreign);
  other->LoadFromXML(foreign);
  EXPECT_FALSE(foreign->HasChildNodes());
  EXPECT_EQ(Text(other->GetBits()), u"01");
}

TEST(GeneticAlgorithmIO, ChromosomeLoadFillsTheChromosomeAsItIsSized) {
  struct TCase {
    const char16_t* Bits;
    const char16_t* Expected;
  };
  // The chromosome keeps its 24 bits whatever the text holds: 5 bits are filled up with zeros, 30
  // are cut, and an empty text clears them all.
  const TCase cases[] = {
      {u"10110", u"101100000000000000000000"},
      {u"111111111111111111111111000000", u"111111111111111111111111"},
      {u"", u"000000000000000000000000"},
  };
  auto ga = NewAlgorithm();
  ga->SetGeneSize(24);
  CountOnes(ga.get());
  TKvGAIndividual* item = ga->GetPopulation()->Add();
  for (const TCase& c : cases) {
    // Ones spread over the whole length make bits left from before visible. Reading the fitness
    // afterwards, 12 for this pattern, means that the mark checked at the end was set by the load.
    SetText(item->GetBits(), u"010101010101010101010101");
    ASSERT_EQ(item->GetFitness(), 12);
    TIntf<IXMLChromosome> element = NewChromosomes()->Add();
    element->Set_Name(u"Loaded");
    element->Get_Genes()->Set_Bits(c.Bits);
    item->LoadFromXML(TIntf<IXMLNode>(element));
    EXPECT_EQ(Text(item->GetBits()), c.Expected);
    EXPECT_EQ(item->GetName(), u"Loaded");
    EXPECT_TRUE(item->GetNeedFitness());
  }
}

TEST(GeneticAlgorithmIO, PopulationLoadReplacesTheIndividuals) {
  auto ga = NewAlgorithm();
  ga->SetGeneSize(6);
  // Three individuals against two in the document, so a load that filled the existing ones in
  // place would leave one too many.
  for (int i = 0; i < 3; ++i) ga->GetPopulation()->Add();

  TIntf<IXMLChromosomes> good =
      GetChromosomes(Parse(u"<Chromosomes><Chromosome><Name>a</Name><Genes><Bits>101</Bits></Genes></Chromosome>"
                           u"<Chromosome><Name>b</Name></Chromosome></Chromosomes>"));
  ga->GetPopulation()->LoadFromXML(TIntf<IXMLNode>(good));
  ASSERT_EQ(ga->GetPopulation()->GetCount(), 2);
  EXPECT_EQ(ga->GetPopulation()->GetItem(0)->GetName(), u"a");
  // "101" is filled up to the GeneSize of 6, and the chromosome without a bit text gets zeros.
  EXPECT_EQ(Chromosomes(ga->GetPopulation()), (std::vector<String>{u"101000", u"000000"}));

  // A bad bit text stops the load before anything changes: the individuals (the same
  // objects) keep their names and bits.
  TKvGAIndividual* first = ga->GetPopulation()->GetItem(0);
  // The faulty text is in the second of three elements: the first is valid, so a load that applied
  // each element as it read it would already have renamed an individual to "c".
  TIntf<IXMLChromosomes> bad =
      GetChromosomes(Parse(u"<Chromosomes><Chromosome><Name>c</Name><Genes><Bits>11</Bits></Genes></Chromosome>"
                           u"<Chromosome><Name>d</Name><Genes><Bits>1x1</Bits></Genes></Chromosome>"
                           u"<Chromosome><Name>e</Name></Chromosome></Chromosomes>"));
  try {
    ga->GetPopulation()->LoadFromXML(bad);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Invalid Bit String Input");
  }
  ASSERT_EQ(ga->GetPopulation()->GetCount(), 2);
  // The address is compared as well, because equal names and bits could also belong to newly made
  // objects.
  EXPECT_EQ(ga->GetPopulation()->GetItem(0), first);
  EXPECT_EQ(ga->GetPopulation()->GetItem(1)->GetName(), u"b");
  EXPECT_EQ(Chromosomes(ga->GetPopulation()), (std::vector<String>{u"101000", u"000000"}));
  EXPECT_EQ(ga->GetPopulation()->GetUpdateCount(), 0);
}

// ---- Domain ---------------------------------------------------------------------------------

TEST(GeneticAlgorithmIO, DomainWithAnEnumerationIndexPastItsValuesStillSaves) {
  auto source = NewAlgorithm();
  AddColours(source->GetGenes());
  AddGene(source->GetGenes(), u"Flag", TGeneType::gtBoolean, 1);
  // The colour's two bits "11" make 3, and the three names have the indices 0 to 2. In the next
  // text "10" makes 1, as the lowest bit comes first.
  SetText(source->GetPopulation()->Add()->GetBits(), u"111");  // index 3: no such colour
  SetText(source->GetPopulation()->Add()->GetBits(), u"100");  // index 1: Green

  TIntf<IXMLGADomainType> domain = SavedDomain(source.get());
  TIntf<IXMLChromosomes> chromosomes = domain->Get_Chromosomes();
  ASSERT_EQ(chromosomes->GetCount(), 2);
  // An empty value is written instead of leaving the element out, so the chromosome still has one
  // value for its enumeration gene.
  EXPECT_EQ(chromosomes->Get_Chromosome(0)->Get_Genes()->Get_EnumerationGeneValue()->Get_Item(0), u"");
  EXPECT_TRUE(chromosomes->Get_Chromosome(0)->Get_Genes()->Get_BooleanGeneValue()->Get_Item(0));
  EXPECT_EQ(chromosomes->Get_Chromosome(1)->Get_Genes()->Get_EnumerationGeneValue()->Get_Item(0), u"Green");

  auto target = NewAlgorithm();
  target->LoadFromXML(domain);
  // The bit text decides what is loaded, not the decoded values; an index without a name therefore
  // loses nothing.
  EXPECT_EQ(Chromosomes(target->GetPopulation()), (std::vector<String>{u"111", u"100"}));
}

TEST(GeneticAlgorithmIO, DomainWritesGenotypeFittestAndChromosomes) {
  auto ga = NewAlgorithm();
  AddGenes(ga->GetGenes(), {4});
  CountOnes(ga.get());
  ga->SetFitnessMethod(TGAFitnessMethod::fmMaximize);
  for (const char16_t* text : {u"1000", u"1110", u"0100"}) SetText(ga->GetPopulation()->Add()->GetBits(), text);
  TIntf<IXMLGADomainType> domain = NewGADomain();
  ga->SaveToXML(domain);
  // Without statistics there is no fittest individual to write.
  EXPECT_EQ(domain->GetChildNodes()->FindNode(u"FittestIndividual"), nullptr);

  // The evaluation builds the statistics that the fittest individual comes from. Under maximising
  // that is "1110" with three ones, against one in each of the others.
  ga->EvaluateFitness();
  ASSERT_NE(ga->GetFittestIndividual(), nullptr);
  domain = NewGADomain();
  ga->SaveToXML(domain);
  std::vector<String> tags;
  for (Integer i = 0; i < domain->GetChildNodes()->GetCount(); ++i)
    tags.push_back(domain->GetChildNodes()->GetNode(i)->GetNodeName());
  EXPECT_EQ(tags, (std::vector<String>{u"GenoType", u"FittestIndividual", u"Chromosomes"}));
  EXPECT_EQ(domain->Get_FittestIndividual()->Get_Genes()->Get_Bits(), u"1110");
  EXPECT_EQ(domain->Get_FittestIndividual()->Get_Fitness(), 3.0f);
  EXPECT_EQ(domain->Get_Chromosomes()->GetCount(), 3);
}

TEST(GeneticAlgorithmIO, DomainLoadedIntoANewComponentEvolvesFromTheLoadedChromosomes) {
  // A generator of this test's own, in force for the scope, keeps the drawn chromosomes the same
  // whatever ran before.
  TRandomGenerator generator(20240607);
  TRandomScope scope(generator);
  auto source = NewAlgorithm();
  AddGenes(source->GetGenes(), {8, 8});
  source->SetInitialPopulation(6);
  source->Initialize();

  auto target = NewAlgorithm();
  // Set apart from the source's 6 so that a target which drew its own population, or filled up the
  // loaded one, would show in the counts.
  target->SetInitialPopulation(50);
  target->LoadFromXML(SavedDomain(source.get()));
  EXPECT_TRUE(target->GetInitialized());
  EXPECT_EQ(target->GetGeneration(), 0);
  EXPECT_EQ(target->GetInitialPopulation(), 50);
  EXPECT_EQ(target->GetGeneSize(), 16);
  ASSERT_EQ(target->GetGenes()->GetCount(), 2);
  const std::vector<String> loaded = Chromosomes(source->GetPopulation());
  EXPECT_EQ(Chromosomes(target->GetPopulation()), loaded);
  // The previous generation is filled with the same chromosomes, so the first step has parents to
  // breed from.
  EXPECT_EQ(Chromosomes(target->GetPreviousGeneration()), loaded);

  // With no crossover, mutation or inversion every child is a copy of a loaded parent: the
  // first step breeds from the loaded chromosomes instead of drawing new ones.
  target->SetCrossoverProbability(0);
  target->SetMutationProbability(0);
  target->SetInversionProbability(0);
  CountOnes(target.get());
  target->Evolve();
  EXPECT_EQ(target->GetGeneration(), 1);
  // A set is enough: selection may take one parent several times and another not at all, so only
  // membership can be checked, not order or number.
  const std::set<String> parents(loaded.begin(), loaded.end());
  ASSERT_EQ(target->GetPopulation()->GetCount(), 6);
  for (const String& child : Chromosomes(target->GetPopulation()))
    EXPECT_TRUE(parents.count(child)) << StringToUtf8(child);
}

// A domain load into a component not initialised yet runs the initialisation first: its handler
// is called before the loaded chromosomes are evaluated, and its exception reaches the caller.
// A load that fails anywhere leaves the new component as it was.
TEST(GeneticAlgorithmIO, DomainLoadIntoANewComponentInitialisesItBeforeEvaluating) {
  auto source = NewAlgorithm();
  AddGenes(source->GetGenes(), {4, 4});
  for (const char16_t* text : {u"10000000", u"11000000", u"11100000"})
    SetText(source->GetPopulation()->Add()->GetBits(), text);
  const TIntf<IXMLGADomainType> domain = SavedDomain(source.get());
  const std::vector<String> loaded = Chromosomes(source->GetPopulation());

  // The "-" stands for "refuse nothing", as no bit text can equal it. An empty text would not do,
  // because the individual added by the handler in the last case has no bits and would be refused.
  // The expected calls are compared as a whole, so an evaluation that runs too early or goes on
  // after a failure is noticed.
  const struct {
    const char* Name;
    bool InitializationRaises;
    // The handler adds an individual and declares the population initialised.
    bool InitializationAdds;
    String RefusedBits;  // the fitness handler raises on this chromosome
    std::vector<String> Calls;
    String Message;
  } cases[] = {
      {"the handlers run", false, false, u"-",
       {u"initialise", u"evaluate 10000000", u"evaluate 11000000", u"evaluate 11100000"}, u""},
      {"the initialisation raises", true, false, u"-", {u"initialise"}, u"refused by the initialisation"},
      {"the evaluation raises", false, false, u"11000000",
       {u"initialise", u"evaluate 10000000", u"evaluate 11000000"}, u"refused by the evaluation"},
      // The initialisation evaluates the individual it added (no bits yet); the load then
      // replaces it by the document's.
      {"the handler's individual goes", false, true, u"-",
       {u"initialise", u"evaluate ", u"evaluate 10000000", u"evaluate 11000000", u"evaluate 11100000"}, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto target = NewAlgorithm();
    target->SetInitialPopulation(50);
    // Any value other than 0 would serve: a successful load sets the generation to 0 and a failed
    // one must leave the 5.
    target->SetGeneration(5);
    std::vector<String> calls;
    target->SetOnInitialization([&](TObject* Sender, bool& Initialized) {
      calls.push_back(u"initialise");
      if (c.InitializationRaises) throw EGAException(u"refused by the initialisation");
      if (c.InitializationAdds) {
        static_cast<TKvCustomGeneticAlgorithm*>(Sender)->GetPopulation()->Add();
        Initialized = true;
      }
    });
    // Each call is recorded before the handler may raise, so the refused chromosome is the last
    // one in the list.
    target->SetOnEvaluateFitness([&](TObject*, TKvIndividual* Item, TGAFitness& Fitness) {
      const String bits = Text(static_cast<TKvGAIndividual*>(Item)->GetBits());
      calls.push_back(u"evaluate " + bits);
      if (bits == c.RefusedBits) throw EGAException(u"refused by the evaluation");
      Fitness = static_cast<TKvGAIndividual*>(Item)->GetBits()->NumberOfOnes();
    });
    // An empty expected message stands for a load that raises nothing.
    EXPECT_EQ(RaisedMessage([&] { target->LoadFromXML(domain); }), c.Message);
    EXPECT_EQ(calls, c.Calls);
    EXPECT_EQ(target->GetInitialPopulation(), 50);
    if (c.Message.empty()) {
      EXPECT_TRUE(target->GetInitialized());
      EXPECT_EQ(target->GetGeneration(), 0);
      EXPECT_EQ(Chromosomes(target->GetPopulation()), loaded);
      EXPECT_EQ(Chromosomes(target->GetPreviousGeneration()), loaded);
      // The previous generation has the fitness as well as the bits: "11100000" counts three ones.
      EXPECT_EQ(target->GetPreviousGeneration()->GetItem(2)->GetFitness(), 3);
    } else {
      // The initialisation had already begun in both failing cases, so its work has to be undone
      // too: no previous generation, no genes and the old counter.
      EXPECT_FALSE(target->GetInitialized());
      EXPECT_EQ(target->GetGeneration(), 5);
      EXPECT_EQ(target->GetGeneSize(), 0);
      EXPECT_EQ(target->GetGenes()->GetCount(), 0);
      EXPECT_EQ(target->GetPopulation()->GetCount(), 0);
      EXPECT_EQ(target->GetPreviousGeneration(), nullptr);
    }
  }
}

// ---- Component document ---------------------------------------------------------------------

TEST(GeneticAlgorithmIO, ComponentRoundTripThroughAStreamKeepsSettingsAndGeneration) {
  TRandomGenerator generator(99);
  TRandomScope scope(generator);
  auto source = NewAlgorithm();
  AddGenes(source->GetGenes(), {6, 6});
  CountOnes(source.get());
  source->SetCrossoverMethod(TGACrossoverMethod::cmWordBoundary);
  // These fractions are powers of two or sums of them, so they are exact in binary and can be
  // compared for equality after the trip through text.
  source->SetCrossoverProbability(0.5);
  source->SetInversionProbability(0.25);
  source->SetMutationProbability(0.125);
  source->SetSelectionMethod(TGASelectionMethod::smTournament);
  source->SetElitistPct(0.75);
  source->SetTournamentField(5);
  source->SetFitnessMethod(TGAFitnessMethod::fmMaximize);
  source->SetGenerationLimit(40);
  source->SetUseGenerationLimit(true);
  source->SetInitialPopulation(4);
  ASSERT_EQ(source->Evolve(3), 3);

  TStringStream stream;
  source->SaveToStream(&stream);
  const String text = stream.DataString();
  // Saved without indentation: settings, then "Reproduction", then "Domain".
  EXPECT_EQ(text.rfind(u"<?xml version=\"1.0\"?><GeneticAlgorithm><", 0), 0u);
  EXPECT_LT(text.find(u"<Generation>3</Generation>"), text.find(u"<Reproduction>"));
  EXPECT_LT(text.find(u"<Reproduction>"), text.find(u"<Domain>"));

  TStringStream input(text);
  auto target = NewAlgorithm();
  target->LoadFromStream(&input);
  EXPECT_EQ(target->GetCrossoverMethod(), TGACrossoverMethod::cmWordBoundary);
  EXPECT_EQ(target->GetCrossoverProbability(), 0.5);
  EXPECT_EQ(target->GetInversionProbability(), 0.25);
  EXPECT_EQ(target->GetMutationProbability(), 0.125);
  EXPECT_EQ(target->GetSelectionMethod(), TGASelectionMethod::smTournament);
  EXPECT_EQ(target->GetElitistPct(), 0.75);
  EXPECT_EQ(target->GetTournamentField(), 5);
  EXPECT_EQ(target->GetFitnessMethod(), TGAFitnessMethod::fmMaximize);
  EXPECT_EQ(target->GetGenerationLimit(), 40);
  EXPECT_TRUE(target->GetUseGenerationLimit());
  EXPECT_EQ(target->GetGeneSize(), 12);
  EXPECT_EQ(Chromosomes(target->GetPopulation()), Chromosomes(source->GetPopulation()));
  // The domain load initialised the component; the generation is still the document's.
  EXPECT_TRUE(target->GetInitialized());
  // The domain load alone would leave the counter at 0, as the domain tests above show. The
  // document's 3 has to be applied after it.
  EXPECT_EQ(target->GetGeneration(), 3);

  // The handler is not part of the document, so it is set again before the next step.
  CountOnes(target.get());
  target->Evolve();
  EXPECT_EQ(target->GetGeneration(), 4);
}

TEST(GeneticAlgorithmIO, UnknownNamesAreIgnoredAndAbsentElementsReadAsDefaults) {
  struct TCase {
    const char16_t* Xml;
    TGACrossoverMethod Crossover;
    TGASelectionMethod Selection;
    double CrossoverProbability;
    Integer TournamentField;
  };
  // In the first case an unknown name keeps the cmBitBoundary set before the load, while in the
  // second an absent element gives cmGeneBoundary: a name that is not recognised and a name that
  // is not there are treated differently.
  const TCase cases[] = {
      // Unknown names leave the methods; absent values read 0 (the field's floor is 2).
      {u"<GeneticAlgorithm><Reproduction><CrossoverMethod>cmNoSuchMethod</CrossoverMethod><SelectionMethod>"
       u"<Method>smNoSuchMethod</Method></SelectionMethod></Reproduction></GeneticAlgorithm>",
       TGACrossoverMethod::cmBitBoundary, TGASelectionMethod::smElitist, 0, 2},
      // No "Reproduction": the crossover method reads its default, the empty selection name
      // changes nothing.
      {u"<GeneticAlgorithm/>", TGACrossoverMethod::cmGeneBoundary, TGASelectionMethod::smElitist, 0, 2},
      // Names are matched without letter case.
      {u"<GeneticAlgorithm><Reproduction><CrossoverMethod>CMBYTEBOUNDARY</CrossoverMethod>"
       u"<CrossoverProbability>0.25</CrossoverProbability><SelectionMethod><Method>smrandom</Method>"
       u"<TournamentField>7</TournamentField></SelectionMethod></Reproduction></GeneticAlgorithm>",
       TGACrossoverMethod::cmByteBoundary, TGASelectionMethod::smRandom, 0.25, 7},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Xml));
    auto ga = NewAlgorithm();
    // The component starts with values of its own, so the checks can tell a setting that was kept
    // from one that was read. The tournament of 5 becomes 2 where the element is absent: 0 is read
    // and raised to the lowest value allowed.
    ga->SetCrossoverMethod(TGACrossoverMethod::cmBitBoundary);
    ga->SetSelectionMethod(TGASelectionMethod::smElitist);
    ga->SetTournamentField(5);
    ga->SetGeneration(9);
    ga->LoadFromXML(GetGeneticAlgorithm(Parse(c.Xml)));
    EXPECT_EQ(ga->GetCrossoverMethod(), c.Crossover);
    EXPECT_EQ(ga->GetSelectionMethod(), c.Selection);
    EXPECT_EQ(ga->GetCrossoverProbability(), c.CrossoverProbability);
    EXPECT_EQ(ga->GetMutationProbability(), 0.0);
    EXPECT_EQ(ga->GetElitistPct(), 0.0);
    EXPECT_EQ(ga->GetTournamentField(), c.TournamentField);
    // An absent "Generation" reads 0; an absent domain gives an empty, initialised component.
    EXPECT_EQ(ga->GetGeneration(), 0);
    EXPECT_TRUE(ga->GetInitialized());
    EXPECT_EQ(ga->GetGenes()->GetCount(), 0);
    EXPECT_EQ(ga->GetPopulation()->GetCount(), 0);
  }
}

TEST(GeneticAlgorithmIO, FileRoadAndForeignDocuments) {
  const String file = TempFile("ga_component_io.xml");
  auto source = NewAlgorithm();
  AddGenes(source->GetGenes(), {3});
  SetText(source->GetPopulation()->Add()->GetBits(), u"101");
  source->SetGeneration(12);
  source->SaveToFile(file);
  EXPECT_EQ(ReadFile(file).rfind("<?xml version=\"1.0\"?><GeneticAlgorithm><", 0), 0u);

  auto target = NewAlgorithm();
  target->LoadFromFile(file);
  EXPECT_EQ(target->GetGeneration(), 12);
  EXPECT_EQ(Chromosomes(target->GetPopulation()), (std::vector<String>{u"101"}));
  // The other way round: the loader of the settings document must refuse a genetic algorithm's
  // root element.
  EXPECT_THROW(LoadGeneticDocument(file), EIntfCastError);

  // A shared settings document is not a genetic-algorithm document, and text that is not
  // well-formed loads nothing.
  const String other = TempFile("ga_component_io_other.xml");
  NewGeneticDocument()->GetOwnerDocument()->SaveToFile(other);
  EXPECT_THROW(target->LoadFromFile(other), EIntfCastError);
  // The root element is not closed. The generation inside it reads well, yet the 12 loaded before
  // must stay and not become 5.
  TStringStream broken(u"<GeneticAlgorithm><Generation>5</Generation>");
  EXPECT_THROW(target->LoadFromStream(&broken), EDOMParseError);
  EXPECT_EQ(target->GetGeneration(), 12);
}

// Load errors name the file; a document of another kind names the root element expected and
// the one found. The exception classes stay those of the failure.
TEST(GeneticAlgorithmIO, LoadErrorsNameTheFileAndTheRootElements) {
  const String settings = TempFile("ga_load_error_settings.xml");
  NewGeneticDocument()->GetOwnerDocument()->SaveToFile(settings);
  const String broken = TempFile("ga_load_error_broken.xml");
  // The unnamed stream closes the file at the end of the statement, so the load below finds the
  // whole text on disk.
  std::ofstream(StringToUtf8(broken)) << "<GeneticAlgorithm><Generation>5</Generation>";
  const String missing = TempFile("ga_load_error_missing.xml");

  auto ga = NewAlgorithm();
  try {
    ga->LoadFromFile(settings);
    // A failure that does not end the test, so the other two kinds of error are still tried.
    ADD_FAILURE() << "a settings document loaded as a genetic algorithm";
  } catch (const EIntfCastError& e) {
    EXPECT_NE(e.Message().find(settings), String::npos) << e.what();
    EXPECT_NE(e.Message().find(u"\"GeneticDocument\"; expected \"GeneticAlgorithm\""), String::npos) << e.what();
  }
  try {
    ga->LoadFromFile(broken);
    ADD_FAILURE() << "a broken document loaded";
  } catch (const EDOMParseError& e) {
    // The file's name must open the message, followed by the parser's own text, while the
    // exception keeps its class.
    EXPECT_EQ(e.Message().rfind(broken + u": ", 0), 0u) << e.what();
  }
  try {
    ga->LoadFromFile(missing);
    ADD_FAILURE() << "a missing file loaded";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find(missing), String::npos) << e.what();
  }
  EXPECT_EQ(ga->GetGeneration(), 0);
}

// Gene names and enumerated values that are blank or hold a carriage return come back as they
// were written, and a second save writes the same document. Lists that a pretty-printer filled
// with indentation only still read as empty.
TEST(GeneticAlgorithmIO, BlankAndCarriageReturnTextRoundTrips) {
  // XML readers turn a bare carriage return into a line feed and may drop text that is only white
  // space, so such texts survive only if the writer marks them specially.
  const char16_t* const texts[] = {u" ", u"\t", u"\n", u"a\rb", u"end\r"};
  auto source = NewAlgorithm();
  for (const char16_t* text : texts) AddGene(source->GetGenes(), text, TGeneType::gtBoolean, 1);
  TKvGAGene* shape = AddGene(source->GetGenes(), u"shape", TGeneType::gtEnumeration, 0);
  for (const char16_t* text : texts) shape->GetEnumerations()->Add(text);
  source->SetInitialPopulation(3);
  auto target = NewAlgorithm();
  const String saved = EvolveSaveAndLoad(source.get(), target.get());
  const TKvGAGenes* genes = target->GetGenes();
  ASSERT_EQ(genes->GetCount(), 6);
  // The five boolean genes have the texts as names and the sixth gene has them as its values in
  // the same order, so one index serves both checks.
  for (Integer i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(genes->GetItem(i)->GetName(), texts[i]);
    EXPECT_EQ(genes->GetItem(5)->GetEnumerations()->Get(i), texts[i]);
  }
  target->EvaluateFitness();  // the statistics and the fittest individual, as the source had them
  TStringStream again;
  target->SaveToStream(&again);
  EXPECT_EQ(again.DataString(), saved);

  // The genotype and the chromosomes of a domain, each emptied and indented by another tool.
  target->LoadFromXML(GetGADomain(Parse(
      u"<GADomain>\n    <GenoType Size=\"0\">\n    </GenoType>\n    <Chromosomes>\n    </Chromosomes>\n</GADomain>\n")));
  EXPECT_EQ(target->GetGenes()->GetCount(), 0);
  EXPECT_EQ(target->GetPopulation()->GetCount(), 0);
}

// Seeded genotypes of every gene kind at extreme sizes and ranges, with names and enumerated
// values of every awkward character: save, load and save give the same genes and the same
// document. A name XML cannot hold is refused by the save, which writes nothing.
TEST(GeneticAlgorithmIO, EveryGeneKindAndTextRoundTrips) {
  // Lone surrogates and the character 0 are kept out here because XML cannot hold them; the end of
  // the test feeds them in and expects a refusal.
  const std::vector<String> texts = roundtrip::EdgeTexts(21, {.LoneSurrogates = false, .Nul = false}, 40);
  std::mt19937 gen(21);
  const Integer sizes[] = {1, 2, 31, 32, 33, 52, 53, 63, 64};
  auto source = NewAlgorithm();
  TKvGAGenes* genes = source->GetGenes();
  for (size_t i = 0; i < texts.size(); ++i) {
    // Starts from 1 to pass over the gene without a kind, which is not written. It relies on the
    // four kinds following it in the enumeration in the order given here.
    const auto kind = static_cast<TGeneType>(1 + i % 4);  // Boolean, integer, float, enumeration
    TKvGAGene* gene = AddGene(genes, texts[i], kind, kind == TGeneType::gtEnumeration ? 0 : sizes[gen() % 9]);
    if (kind == TGeneType::gtEnumeration) {
      // The condition draws a new number on each pass. The first pass always succeeds, as 0 is
      // below 1 or more, and a sixth cannot, so each gene gets one to five values. The step of 7
      // spreads them over the list of texts.
      for (size_t k = 0; k < 1 + gen() % 5; ++k) gene->GetEnumerations()->Add(texts[(i + 7 * k + 1) % texts.size()]);
      // The conversion to a signed number makes about half of these lower bounds negative.
      gene->SetMinValue(static_cast<double>(static_cast<int32_t>(gen())));
    } else if (kind != TGeneType::gtBoolean) {
      gene->SetPreserveSignBit(gen() % 2 == 0);
      // A range that fits the size, at its top, its bottom, or around zero.
      const double span = std::ldexp(1.0, gene->GetSize()) - 1;
      // For 2 bits the span is 3, and the three choices give the ranges -3 to 0, 0 to 3 and -1 to
      // 2. For 63 and 64 bits a double cannot hold the 1 that is taken off, so the span is the
      // power of two itself.
      const double bottom = std::array<double, 3>{-span, 0, -std::floor(span / 3)}[gen() % 3];
      gene->SetMaxValue(bottom + span);
      gene->SetMinValue(bottom);
    }
  }
  source->SetInitialPopulation(2);
  auto target = NewAlgorithm();
  const String saved = EvolveSaveAndLoad(source.get(), target.get());
  ASSERT_EQ(target->GetGenes()->GetCount(), genes->GetCount());
  for (Integer i = 0; i < genes->GetCount(); ++i) {
    const TKvGAGene* s = genes->GetItem(i);
    const TKvGAGene* b = target->GetGenes()->GetItem(i);
    SCOPED_TRACE(i);
    // An unnamed gene comes back named after its class, which the display name already showed
    // before the save.
    EXPECT_EQ(b->GetDisplayName(), s->GetDisplayName());
    EXPECT_EQ(b->GetGeneType(), s->GetGeneType());
    EXPECT_EQ(b->GetSize(), s->GetSize());
    EXPECT_EQ(b->GetPreserveSignBit(), s->GetPreserveSignBit());
    EXPECT_EQ(b->GetMinValue(), s->GetMinValue());
    EXPECT_EQ(b->GetMaxValue(), s->GetMaxValue());
    if (s->IsEnumeration()) {
      EXPECT_EQ(b->GetEnumerations()->GetText(), s->GetEnumerations()->GetText());
    }
  }
  // The source was saved after a generation had been evaluated. Without the same statistics the
  // second document would lack the fittest individual and could not be equal.
  target->EvaluateFitness();
  TStringStream again;
  target->SaveToStream(&again);
  EXPECT_EQ(again.DataString(), saved);

  // The length is given for the first text because it would otherwise end at the character 0. The
  // second is half of a surrogate pair, which is no character by itself.
  for (const String& bad : {String(u"a\0b", 3), String(1, char16_t(0xDC00))}) {
    genes->GetItem(0)->SetName(bad);
    TStringStream refused;
    EXPECT_THROW(source->SaveToStream(&refused), EXMLDocError);
    // Nothing at all may reach the stream: the whole document has to be built and checked before
    // the first byte is written.
    EXPECT_EQ(refused.GetSize(), 0);
  }
}

/*
 * Checks the XML binding of the GeneticAlgorithm document, which joins general settings, a
 * reproduction section and a domain under one root. The tests read defaults from an empty root,
 * compare the full text of a filled document and send it through a file. They also pin which
 * interfaces the sections answer for, since the reproduction types here share names with those of
 * the general settings document but are not interchangeable with them.
 */
#include <gtest/gtest.h>

#include <string>

#include "DocumentTestKit.h"
#include "evolution/documents/KvGeneticAlgorithmXML.h"
#include "platform/rtl/SysUtils.h"

using namespace kv;
using namespace kvtest;

namespace {

// Parses the text and binds its root; a root of another name raises EIntfCastError.
TIntf<IXMLGeneticAlgorithm> Bind(StringView xml) { return GetGeneticAlgorithm(Parse(xml)); }

}  // namespace

TEST(GeneticAlgorithmXML, AnEmptyRootReadsTheDefaults) {
  TIntf<IXMLGeneticAlgorithm> root = Bind(u"<GeneticAlgorithm/>");
  // The namespace is spelled out because the settings binding has an interface of the same name.
  TIntf<KvGeneticAlgorithmXML::IXMLReproductionType> repro = root->Get_Reproduction();
  // The crossover method has a named default, while the selection method below simply reads as the
  // empty string.
  EXPECT_EQ(repro->Get_CrossoverMethod(), u"cmGeneBoundary");
  EXPECT_EQ(repro->Get_CrossoverProbability(), 0.0f);
  EXPECT_EQ(repro->Get_InversionProbability(), 0.0f);
  EXPECT_EQ(repro->Get_MutationProbability(), 0.0f);
  TIntf<IXMLSelectionMethod> sel = repro->Get_SelectionMethod();
  EXPECT_EQ(sel->Get_Method(), u"");
  EXPECT_EQ(sel->Get_ElitistPercent(), 0.0f);
  EXPECT_EQ(sel->Get_TournamentField(), 0);

  TIntf<IXMLGADomainType> domain = root->Get_Domain();
  EXPECT_EQ(domain->Get_GenoType()->Get_Size(), 0);
  // The genotype element exists by now, created by the read above, but reading its size attribute
  // gave it no children.
  EXPECT_FALSE(domain->Get_GenoType()->HasChildNodes());
  EXPECT_EQ(domain->Get_Chromosomes()->GetCount(), 0);

  // The shared settings, through the base interface.
  TIntf<IXMLGeneticDocumentType> settings = IntfCast<IXMLGeneticDocumentType>(root);
  EXPECT_EQ(settings->Get_Generation(), 0);
  EXPECT_EQ(settings->Get_FitnessMethod(), u"");
  EXPECT_FALSE(settings->Get_UseGenerationLimit());
}

TEST(GeneticAlgorithmXML, CrossoverMethodTextIsReadUnchecked) {
  // The default stands in only for an empty element. Other text comes back as written, even a name
  // that no method has, so a caller must check it.
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"<CrossoverMethod/>", u"cmGeneBoundary"},
      {u"<CrossoverMethod>cmBitBoundary</CrossoverMethod>", u"cmBitBoundary"},
      {u"<CrossoverMethod>cmNoSuchMethod</CrossoverMethod>", u"cmNoSuchMethod"},
  };
  for (const auto& [element, expected] : cases) {
    const String xml = String(u"<GeneticAlgorithm><Reproduction>") + element + u"</Reproduction></GeneticAlgorithm>";
    // The element is added to the failure message to show which case went wrong.
    EXPECT_EQ(Bind(xml)->Get_Reproduction()->Get_CrossoverMethod(), expected) << StringToUtf8(element);
  }
}

TEST(GeneticAlgorithmXML, WrittenAsSettingsThenReproductionThenDomain) {
  TIntf<IXMLGeneticAlgorithm> root = NewGeneticAlgorithm();
  // The settings are written straight under the root. They come first in the text because they are
  // set before the reproduction section is asked for.
  root->Set_Generation(3);
  root->Set_FitnessMethod(u"fmMaximize");
  TIntf<KvGeneticAlgorithmXML::IXMLReproductionType> repro = root->Get_Reproduction();
  repro->Set_CrossoverMethod(u"cmWordBoundary");
  // These fractions are exact in binary, so they are written short, unlike 0.1 or 0.02 held as a
  // single.
  repro->Set_CrossoverProbability(0.5f);
  repro->Set_InversionProbability(0.25f);
  repro->Set_MutationProbability(0.125f);
  TIntf<IXMLSelectionMethod> sel = repro->Get_SelectionMethod();
  sel->Set_Method(u"smTournament");
  sel->Set_ElitistPercent(0.75f);
  sel->Set_TournamentField(4);
  // Two nested reads create Domain and GenoType on the way to the attribute. FittestIndividual and
  // Chromosomes are never touched and so stay out of the text.
  root->Get_Domain()->Get_GenoType()->Set_Size(8);

  EXPECT_EQ(root->GetOwnerDocument()->GetXML(),
            u"<?xml version=\"1.0\"?><GeneticAlgorithm><Generation>3</Generation>"
            u"<FitnessMethod>fmMaximize</FitnessMethod><Reproduction><CrossoverMethod>cmWordBoundary</CrossoverMethod>"
            u"<CrossoverProbability>0.5</CrossoverProbability><InversionProbability>0.25</InversionProbability>"
            u"<MutationProbability>0.125</MutationProbability><SelectionMethod><Method>smTournament</Method>"
            u"<ElitistPercent>0.75</ElitistPercent><TournamentField>4</TournamentField></SelectionMethod>"
            u"</Reproduction><Domain><GenoType Size=\"8\"/></Domain></GeneticAlgorithm>");

  // Through a file and back.
  const String file = TempFile("genetic_algorithm_binding.xml");
  root->GetOwnerDocument()->SaveToFile(file);
  // Loading builds a new tree, so the checks below depend on the file and not on the objects set
  // above.
  TIntf<IXMLGeneticAlgorithm> back = LoadGeneticAlgorithm(file);
  EXPECT_EQ(back->Get_Generation(), 3);
  EXPECT_EQ(back->Get_Reproduction()->Get_CrossoverMethod(), u"cmWordBoundary");
  EXPECT_EQ(back->Get_Reproduction()->Get_InversionProbability(), 0.25f);
  EXPECT_EQ(back->Get_Reproduction()->Get_SelectionMethod()->Get_Method(), u"smTournament");
  EXPECT_EQ(back->Get_Reproduction()->Get_SelectionMethod()->Get_ElitistPercent(), 0.75f);
  EXPECT_EQ(back->Get_Reproduction()->Get_SelectionMethod()->Get_TournamentField(), 4);
  EXPECT_EQ(back->Get_Domain()->Get_GenoType()->Get_Size(), 8);

  // A component document is not a shared settings document, and the reverse.
  EXPECT_THROW(LoadGeneticDocument(file), EIntfCastError);
  // The root check works in both directions: a GeneticDocument root is refused here, just as the
  // GeneticAlgorithm file was refused as a settings document.
  TIntf<IXMLDocument> settings = NewXMLDocument();
  settings->LoadFromXML(u"<GeneticDocument/>");
  EXPECT_THROW(GetGeneticAlgorithm(settings), EIntfCastError);
}

TEST(GeneticAlgorithmXML, ItsReproductionIsNotTheSharedOne) {
  TIntf<IXMLGeneticAlgorithm> root = NewGeneticAlgorithm();
  TIntf<IXMLNode> repro = root->Get_Reproduction();
  // Both bindings use the tag Reproduction, so the tag alone does not decide the interface; the
  // binding of the parent does.
  EXPECT_FALSE(Supports<KvGeneticDocumentXML::IXMLReproductionType>(repro));
  EXPECT_FALSE(Supports<IXMLReproductionType_SelectionMethod>(root->Get_Reproduction()->Get_SelectionMethod()));
  // The section answers as a domain although its tag is Domain and not GADomain.
  EXPECT_TRUE(Supports<IXMLGADomainType>(root->Get_Domain()));
  // "Domain" holds the domain elements, bound as under "GADomain".
  EXPECT_TRUE(Supports<IXMLChromosome>(root->Get_Domain()->Get_FittestIndividual()));
}

/*
 * Checks the typed view of a genetic program document by reading defaults, writing values and
 * comparing the resulting XML text. Text is parsed and bound to a root, and getters lead from
 * there down to reproduction, weights and domain. Getters of child elements can add a missing
 * element, so merely asking for one changes the tree, and the order of calls becomes the order of
 * elements. The tests build their own documents and share no state.
 */
#include <gtest/gtest.h>

#include "DocumentTestKit.h"
#include "evolution/documents/KvGeneticProgrammingXML.h"
#include "platform/rtl/SysUtils.h"

using namespace kv;
using namespace kvtest;

namespace {

TIntf<IXMLGeneticProgram> Bind(StringView xml) { return GetGeneticProgram(Parse(xml)); }

}  // namespace

TEST(GeneticProgrammingXML, AbsentAndEmptyElementsReadTheDefaults) {
  // The first document lacks every child element; the second has several that hold nothing, so
  // empty must read like absent. CrossoverProbability and SelectionMethod are missing from both.
  for (const char16_t* xml :
       {u"<GeneticProgram/>",
        u"<GeneticProgram><Reproduction><CrossoverMethod/><InitializationMethod/><InitializationDepth/>"
        u"<SelectionNonterminalsProbability/><PointMutationMethod/><PointMutationProbability/>"
        u"<MutationWeights><mmSubtree/></MutationWeights></Reproduction></GeneticProgram>"}) {
    TIntf<IXMLGeneticProgram> root = Bind(xml);
    TIntf<IXMLGPReproductionType> repro = root->Get_Reproduction();
    // The crossover, initialization and point mutation methods fall back to a named method, while
    // the selection and fitness methods read as empty text.
    EXPECT_EQ(repro->Get_CrossoverMethod(), u"cmSubtree");
    EXPECT_EQ(repro->Get_InitializationMethod(), u"imFull");
    EXPECT_EQ(repro->Get_InitializationDepth(), 0);
    EXPECT_EQ(repro->Get_SelectionNonterminalsProbability(), 0.0f);
    EXPECT_EQ(repro->Get_PointMutationMethod(), u"pmmPerNode");
    EXPECT_EQ(repro->Get_PointMutationProbability(), 0.0f);
    EXPECT_EQ(repro->Get_CrossoverProbability(), 0.0f);
    EXPECT_EQ(repro->Get_SelectionMethod()->Get_Method(), u"");
    TIntf<IXMLGPReproductionType_MutationWeights> weights = repro->Get_MutationWeights();
    // The second document holds only an empty mmSubtree, so the other five weights are absent in
    // both passes.
    EXPECT_EQ(weights->Get_MmSubtree() + weights->Get_MmReplacement() + weights->Get_MmConstant() +
                  weights->Get_MmShrink() + weights->Get_MmHoist() + weights->Get_MmPoint(),
              0);
    EXPECT_EQ(root->Get_Generation(), 0);
    EXPECT_EQ(root->Get_FitnessMethod(), u"");
    EXPECT_FALSE(root->Get_UseGenerationLimit());
    EXPECT_EQ(root->Get_Domain()->Get_Population()->GetCount(), 0);
  }
  // Reading the weights of a document without them creates the element empty.
  TIntf<IXMLGeneticProgram> bare = Bind(u"<GeneticProgram/>");
  bare->Get_Reproduction()->Get_MutationWeights();
  // Get_Reproduction added the outer element as well, so a caller that only looks still changes
  // what is saved.
  EXPECT_EQ(bare->GetXML(), u"<GeneticProgram><Reproduction><MutationWeights/></Reproduction></GeneticProgram>");
}

TEST(GeneticProgrammingXML, PresentValuesReadAsWrittenAndInWritingOrder) {
  TIntf<IXMLGeneticProgram> root = NewGeneticProgram();
  root->Set_Generation(12);
  TIntf<IXMLGPReproductionType> repro = root->Get_Reproduction();
  repro->Set_CrossoverMethod(u"cmSubtree");
  repro->Set_CrossoverProbability(0.9f);
  // The getter adds its element at this point, which is why SelectionMethod lands between
  // CrossoverProbability and InitializationMethod. Moving this line would change the expected
  // text.
  repro->Get_SelectionMethod()->Set_Method(u"smTournament");
  repro->Set_InitializationMethod(u"imRampedHalfAndHalf");
  repro->Set_InitializationDepth(6);
  TIntf<IXMLGPReproductionType_MutationWeights> weights = repro->Get_MutationWeights();
  weights->Set_MmSubtree(25);
  weights->Set_MmReplacement(1);
  weights->Set_MmConstant(2);
  weights->Set_MmShrink(3);
  weights->Set_MmHoist(4);
  weights->Set_MmPoint(5);
  repro->Set_SelectionNonterminalsProbability(0.9f);
  repro->Set_PointMutationMethod(u"pmmSometimes");  // not a method name: returned as it stands
  repro->Set_PointMutationProbability(0.125f);
  root->Get_Domain()->Get_Instructions()->Get_Variable()->Add()->Set_Name(u"x");
  // Probabilities are single precision and are written as doubles: 0.9f becomes
  // 0.8999999761581421, while 0.125f is exact and stays short.
  EXPECT_EQ(root->GetXML(),
            u"<GeneticProgram><Generation>12</Generation><Reproduction><CrossoverMethod>cmSubtree</CrossoverMethod>"
            u"<CrossoverProbability>0.8999999761581421</CrossoverProbability>"
            u"<SelectionMethod><Method>smTournament</Method></SelectionMethod>"
            u"<InitializationMethod>imRampedHalfAndHalf</InitializationMethod>"
            u"<InitializationDepth>6</InitializationDepth><MutationWeights><mmSubtree>25</mmSubtree>"
            u"<mmReplacement>1</mmReplacement><mmConstant>2</mmConstant><mmShrink>3</mmShrink><mmHoist>4</mmHoist>"
            u"<mmPoint>5</mmPoint></MutationWeights>"
            u"<SelectionNonterminalsProbability>0.8999999761581421</SelectionNonterminalsProbability>"
            u"<PointMutationMethod>pmmSometimes</PointMutationMethod>"
            u"<PointMutationProbability>0.125</PointMutationProbability></Reproduction>"
            u"<Domain><Instructions><Variable Name=\"x\"/></Instructions></Domain></GeneticProgram>");

  // The values are read from a second document parsed from the text, not from the objects that
  // wrote them. Narrowed to float, 0.8999999761581421 is 0.9f again, so exact comparison holds.
  TIntf<IXMLGeneticProgram> back = Bind(root->GetXML());
  TIntf<IXMLGPReproductionType> r = back->Get_Reproduction();
  EXPECT_EQ(back->Get_Generation(), 12);
  EXPECT_EQ(r->Get_CrossoverProbability(), 0.9f);
  EXPECT_EQ(r->Get_InitializationMethod(), u"imRampedHalfAndHalf");
  EXPECT_EQ(r->Get_InitializationDepth(), 6);
  EXPECT_EQ(r->Get_MutationWeights()->Get_MmHoist(), 4);
  EXPECT_EQ(r->Get_MutationWeights()->Get_MmPoint(), 5);
  EXPECT_EQ(r->Get_SelectionNonterminalsProbability(), 0.9f);
  EXPECT_EQ(r->Get_PointMutationMethod(), u"pmmSometimes");
  EXPECT_EQ(r->Get_PointMutationProbability(), 0.125f);
  EXPECT_EQ(r->Get_SelectionMethod()->Get_Method(), u"smTournament");
  EXPECT_EQ(back->Get_Domain()->Get_Instructions()->Get_Variable()->Get_Item(0)->Get_Name(), u"x");
  // The reproduction element is the shared one too.
  EXPECT_TRUE(Supports<KvGeneticDocumentXML::IXMLReproductionType>(r));
}

TEST(GeneticProgrammingXML, DocumentFunctions) {
  EXPECT_EQ(NewGeneticProgram()->GetNodeName(), u"GeneticProgram");
  EXPECT_EQ(NewGeneticProgram()->GetOwnerDocument()->GetVersion(), u"1.0");
  // Well-formed XML with another root name is refused on binding instead of reading as a program
  // full of defaults.
  EXPECT_THROW(Bind(u"<GeneticAlgorithm/>"), EIntfCastError);
  EXPECT_TRUE(Supports<IXMLGeneticDocumentType>(Bind(u"<GeneticProgram/>")));
}

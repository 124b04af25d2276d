/*
 * Checks the XML binding of the document that holds instructions, a population of individuals and
 * the fittest individual. Literal documents show how absent, empty and filled fields are read, and
 * a tree built through the setters shows the order in which elements are written. Individuals
 * carry a DNA node whose children are DNA nodes again, so programs nest to several levels. The
 * last test pins which root names the New, Get and Load functions use or accept, which is not the
 * same for all three.
 */
#include <gtest/gtest.h>

#include <string>

#include "DocumentTestKit.h"
#include "evolution/documents/KvGPDomainXML.h"
#include "platform/rtl/SysUtils.h"

using namespace kv;
using namespace kvtest;

TEST(GPDomainXML, InstructionFieldsAbsentEmptyAndPresent) {
  // Each kind of constant appears bare, and again with a value or an empty Value element, so that
  // a missing field can be told from an empty one.
  TIntf<IXMLGPInstructions> set = GetGPInstructions(Parse(
      u"<Instructions>"
      u"<Function/><Function Name=\"f\" Comment=\"c\" Arity=\"300\"/><Function Arity=\"\"/>"
      u"<Constant/><Constant Name=\"k\"><Value>1.5</Value></Constant><Constant><Value/></Constant>"
      u"<FloatConstant/><FloatConstant><Value>2</Value></FloatConstant>"
      u"<VariantConstant/><VariantConstant><Value/></VariantConstant><VariantConstant><Value>7</Value></VariantConstant>"
      u"<Variable Name=\"x\"/>"
      u"</Instructions>"));
  // The list picks out its own kind: three of the instructions, numbered from 0 whatever else lies
  // between them.
  TIntf<IXMLFunctionInstructionTypeList> functions = set->Get_Function_();
  ASSERT_EQ(functions->GetCount(), 3);
  EXPECT_EQ(functions->Get_Item(0)->Get_Name(), u"");
  EXPECT_EQ(functions->Get_Item(0)->Get_Comment(), u"");
  EXPECT_EQ(functions->Get_Item(0)->Get_Arity(), 0);
  EXPECT_EQ(functions->Get_Item(1)->Get_Name(), u"f");
  EXPECT_EQ(functions->Get_Item(1)->Get_Comment(), u"c");
  EXPECT_THROW(functions->Get_Item(1)->Get_Arity(), EConvertError);  // 300 is no byte
  // An attribute that is present but empty is converted and fails, whereas the absent one of item
  // 0 reads as 0.
  EXPECT_THROW(functions->Get_Item(2)->Get_Arity(), EConvertError);

  TIntf<IXMLConstantInstructionTypeList> constants = set->Get_Constant();
  EXPECT_EQ(constants->Get_Item(0)->Get_Value(), u"");
  EXPECT_EQ(constants->Get_Item(1)->Get_Value(), u"1.5");
  EXPECT_EQ(constants->Get_Item(2)->Get_Value(), u"");
  EXPECT_EQ(set->Get_FloatConstant()->Get_Item(0)->Get_Value(), u"");
  EXPECT_EQ(set->Get_FloatConstant()->Get_Item(1)->Get_Value(), u"2");
  // A variant constant without text reads null, where the other constants read "".
  TIntf<IXMLVariantConstantInstructionTypeList> variants = set->Get_VariantConstant();
  EXPECT_TRUE(variants->Get_Item(0)->Get_Value().IsNull());
  EXPECT_TRUE(variants->Get_Item(1)->Get_Value().IsNull());
  // The text is not turned into a number: 7 comes back as a string variant.
  EXPECT_EQ(variants->Get_Item(2)->Get_Value().VarType(), varUString);
  EXPECT_EQ(VarToStr(variants->Get_Item(2)->Get_Value()), u"7");
  EXPECT_EQ(set->Get_Variable()->Get_Item(0)->Get_Name(), u"x");

  // Each node answers for its own kind (and the common instruction interface) only.
  TIntf<IXMLNode> node = set->Get_Function_()->GetNode(1);
  // The node is the function named f, taken from the list as a plain node and then asked for its
  // interfaces.
  EXPECT_TRUE(Supports<IXMLInstructionType>(node));
  EXPECT_FALSE(Supports<IXMLVariableInstructionType>(node));
  EXPECT_FALSE(Supports<IXMLIntegerConstantInstructionType>(constants->GetNode(1)));
}

TEST(GPDomainXML, WritersAppendInTheOrderOfFirstAccess) {
  TIntf<IXMLGPDomainType> domain = NewGPDomain();
  TIntf<IXMLGPInstructions> set = domain->Get_Instructions();
  TIntf<IXMLVariantConstantInstructionType> v = set->Get_VariantConstant()->Add();
  v->Set_Name(u"v");
  // An integer variant is stored as its text, here 2.
  v->Set_Value(Variant(int32_t{2}));
  // The Function list is still empty, so there is no item to insert before and the element goes
  // behind the variant constant that already exists.
  TIntf<IXMLFunctionInstructionType> f = set->Get_Function_()->Insert(0);
  f->Set_Name(u"f");
  // Setting an empty comment still writes the attribute, as the expected text shows, though it
  // would read the same as an absent one.
  f->Set_Comment(u"");
  f->Set_Arity(2);
  TIntf<IXMLIndividualType> best = domain->Get_FittestIndividual();
  best->Set_Name(u"best");
  best->Set_Fitness(0.5f);
  best->Get_DNA()->Set_Instruction(u"f");
  TIntf<IXMLDnaType> child = best->Get_DNA()->Get_Child()->Add();
  child->Set_Instruction(u"k");
  // The instruction of a DNA node is an attribute, but its value is a child element.
  child->Set_Value(u"0.25");
  domain->Get_Population()->Add()->Set_Name(u"one");
  domain->Get_Population()->Insert(0)->Set_Name(u"zero");
  // Instructions, FittestIndividual and Population stand in the order in which they were first
  // asked for above.
  EXPECT_EQ(domain->GetXML(),
            u"<GPDomain><Instructions><VariantConstant Name=\"v\"><Value>2</Value></VariantConstant>"
            u"<Function Name=\"f\" Comment=\"\" Arity=\"2\"/></Instructions>"
            u"<FittestIndividual><Name>best</Name><Fitness>0.5</Fitness><DNA Instruction=\"f\">"
            u"<Child Instruction=\"k\"><Value>0.25</Value></Child></DNA></FittestIndividual>"
            u"<Population><Individual><Name>zero</Name></Individual><Individual><Name>one</Name></Individual>"
            u"</Population></GPDomain>");
  EXPECT_EQ(domain->Get_Population()->Get_Individual(1)->Get_Name(), u"one");
}

TEST(GPDomainXML, IndividualAndDnaDefaultsAndNesting) {
  TIntf<IXMLGPPopulation> population = GetGPPopulation(Parse(
      u"<Population><Individual/>"
      u"<Individual><Name>n</Name><Fitness>-2.5</Fitness><DNA Instruction=\"f\"><Value>v</Value>"
      u"<Child Instruction=\"a\"><Child Instruction=\"b\"/></Child><Child Instruction=\"c\"/></DNA></Individual>"
      u"</Population>"));
  ASSERT_EQ(population->GetCount(), 2);
  TIntf<IXMLIndividualType> empty = population->Get_Individual(0);
  EXPECT_EQ(empty->Get_Name(), u"");
  EXPECT_EQ(empty->Get_Fitness(), 0.0f);
  TIntf<IXMLDnaType> bare = empty->Get_DNA();  // created empty on access: a one-node program
  EXPECT_EQ(bare->Get_Instruction(), u"");
  EXPECT_EQ(bare->Get_Value(), u"");
  EXPECT_EQ(bare->Get_Child()->GetCount(), 0);

  TIntf<IXMLIndividualType> full = population->Get_Individual(1);
  EXPECT_EQ(full->Get_Name(), u"n");
  EXPECT_EQ(full->Get_Fitness(), -2.5f);
  TIntf<IXMLDnaType> dna = full->Get_DNA();
  EXPECT_EQ(dna->Get_Value(), u"v");
  ASSERT_EQ(dna->Get_Child()->GetCount(), 2);  // this level's children only
  // The path goes through a, the first child, down to b, which the count of 2 above leaves out
  // because it lies one level deeper.
  EXPECT_EQ(dna->Get_Child()->Get_Item(0)->Get_Child()->Get_Item(0)->Get_Instruction(), u"b");
  EXPECT_EQ(dna->Get_Child()->Get_Item(1)->Get_Instruction(), u"c");
  EXPECT_THROW(dna->Get_Child()->Get_Item(2), EListError);
}

TEST(GPDomainXML, DocumentFunctionsBindTheirRoots) {
  // All three functions name the root GPDomain and differ in the interface bound to it. Items
  // added through the instructions or population interface therefore lie directly under that root.
  EXPECT_EQ(NewGPInstructions()->GetNodeName(), u"GPDomain");
  EXPECT_EQ(NewGPPopulation()->GetNodeName(), u"GPDomain");
  EXPECT_EQ(NewGPDomain()->GetNodeName(), u"GPDomain");
  // Get binds "Instructions" and "Population" roots only.
  EXPECT_THROW(GetGPInstructions(Parse(u"<GPDomain/>")), EIntfCastError);
  EXPECT_THROW(GetGPPopulation(Parse(u"<GPDomain/>")), EIntfCastError);
  EXPECT_THROW(GetGPDomain(Parse(u"<Instructions/>")), EIntfCastError);

  // A domain file opened as an instructions file shows no instruction items (they lie under
  // "Instructions"); a population file opened as a domain shows an empty "Population".
  const String domainFile = TempFile("gp_domain.xml");
  TIntf<IXMLGPDomainType> domain = NewGPDomain();
  domain->Get_Instructions()->Get_Variable()->Add()->Set_Name(u"x");
  domain->GetOwnerDocument()->SaveToFile(domainFile);
  // Load accepts the GPDomain root that GetGPInstructions refuses above. The interface looks among
  // the root's direct children, and the variable lies one level lower.
  EXPECT_EQ(LoadGPInstructions(domainFile)->Get_Variable()->GetCount(), 0);
  EXPECT_EQ(LoadGPDomain(domainFile)->Get_Instructions()->Get_Variable()->Get_Item(0)->Get_Name(), u"x");

  const String populationFile = TempFile("gp_population.xml");
  TIntf<IXMLGPPopulation> population = NewGPPopulation();
  // The individual becomes a direct child of GPDomain. Opened as a domain, the file has no
  // Population element, so the count is 0; opened as a population, it gives the individual back.
  population->Add()->Set_Name(u"only");
  population->GetOwnerDocument()->SaveToFile(populationFile);
  EXPECT_EQ(LoadGPDomain(populationFile)->Get_Population()->GetCount(), 0);
  EXPECT_EQ(LoadGPPopulation(populationFile)->Get_Individual(0)->Get_Name(), u"only");
}

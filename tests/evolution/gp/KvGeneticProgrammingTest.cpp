#include <gtest/gtest.h>

#include <memory>

#include "evolution/gp/KvGeneticProgramming.h"
#include "platform/rtl/TypInfo.h"

using namespace kv;

namespace {

using enum TGPGeneticInstruction;

template <class TSet>
auto* AddConstant(TSet& Set, const char16_t* Name) {
  auto* item = Set.Add();
  item->SetName(Name);
  item->SetOperation(gpConstant);
  return item;
}

}  // namespace

// Restores the process's number settings when it goes.
struct TSettingsScope {
  TFormatSettings Saved = FormatSettings();
  explicit TSettingsScope(char16_t Separator) {
    TFormatSettings fs = Saved;
    fs.DecimalSeparator = Separator;
    SetFormatSettings(fs);
  }
  ~TSettingsScope() { SetFormatSettings(Saved); }
};

TEST(GPValueClasses, FloatConstantsTakeTheNumberSettingsOfTheCall) {
  TKvGPFloatInstructions set(nullptr);
  auto* k = AddConstant(set, u"k");
  k->SetValue(0.5);
  TIntf<IXMLGPInstructions> doc = NewGPInstructions();
  TIntf<IXMLDnaType> dna = NewGPPopulation()->Add()->Get_DNA();
  TKvGPFloatNode node(k);
  {
    TSettingsScope comma(u',');
    set.SaveToXML(doc);
    node.SaveToXML(dna);
    EXPECT_EQ(doc->Get_Constant()->Get_Item(0)->Get_Value(), u"0,5");
    EXPECT_EQ(dna->Get_Value(), u"0,5");
    EXPECT_EQ(node.ValueToString(), u"0,5");
    k->SetValue(2);
    set.LoadFromXML(doc);
    EXPECT_EQ(k->GetValue(), 0.5);
    node.SetValue(0);
    node.LoadFromXML(dna);
    EXPECT_EQ(node.GetValue(), 0.5);
  }
  // Under a decimal point the same text is no number: the instruction keeps its value, the
  // node raises the conversion error.
  TSettingsScope point(u'.');
  k->SetValue(2);
  set.LoadFromXML(doc);
  EXPECT_EQ(k->GetValue(), 2.0);
  EXPECT_THROW(node.LoadFromXML(dna), EConvertError);
  // At most 15 significant digits, and what is written reads back.
  k->SetValue(1.0 / 3);
  TIntf<IXMLGPInstructions> thirds = NewGPInstructions();
  set.SaveToXML(thirds);
  EXPECT_EQ(thirds->Get_Constant()->Get_Item(0)->Get_Value(), u"0.333333333333333");
  // Text that is no finite number leaves the instruction's value as it was.
  TIntf<IXMLDocument> bad = NewXMLDocument();
  bad->LoadFromXML(u"<Instructions><Constant Name=\"k\"><Value>inf</Value></Constant>"
                   u"<FloatConstant Name=\"f\"><Value>1.25</Value></FloatConstant></Instructions>");
  set.LoadFromXML(GetGPInstructions(bad));
  EXPECT_EQ(k->GetValue(), 1.0 / 3);
  EXPECT_EQ(set.FindItemName(u"f")->GetValue(), 1.25);
}

TEST(GPValueClasses, InstructionsPublishTheirSettingsAndOnExecute) {
  TKvGPFloatInstructions set(nullptr);
  TKvGPInstruction<TGAFloat>* item = set.Add();
  const TPropList* props = GetPropList(item);
  ASSERT_NE(props, nullptr);
  for (const char16_t* name : {u"Arity", u"Name", u"Comment", u"OnInitialize", u"Operation", u"OnExecute"})
    EXPECT_NE(GetPropInfo(item, name), nullptr) << StringToUtf8(name);
  const TPropInfo* operation = GetPropInfo(item, u"Operation");
  SetOrdProp(item, *operation, 2);
  EXPECT_EQ(item->GetOperation(), gpFunction);
  EXPECT_TRUE(IsDefaultPropValue(item, *GetPropInfo(item, u"Arity")));
}

TEST(GPValueClasses, VariantConstantsTravelAsText) {
  TKvGPVariantInstructions set(nullptr);
  auto* two = AddConstant(set, u"two");
  two->SetValue(Variant(int32_t{2}));
  auto* word = AddConstant(set, u"word");
  word->SetValue(Variant(u"hello"));
  TIntf<IXMLGPInstructions> doc = NewGPInstructions();
  set.SaveToXML(doc);
  TKvGPVariantInstructions back(nullptr);
  back.LoadFromXML(doc);
  EXPECT_EQ(back.FindItemName(u"two")->GetValue().VarType(), varUString);  // read back as a string
  EXPECT_EQ(VarToStr(back.FindItemName(u"two")->GetValue()), u"2");
  EXPECT_EQ(VarToStr(back.FindItemName(u"word")->GetValue()), u"hello");
  // "VariantConstant" elements load the kind but no value.
  TIntf<IXMLDocument> other = NewXMLDocument();
  other->LoadFromXML(u"<Instructions><VariantConstant Name=\"v\"><Value>9</Value></VariantConstant></Instructions>");
  back.LoadFromXML(GetGPInstructions(other));
  EXPECT_TRUE(back.GetItem(0)->GetValue().IsEmpty());

  // Nodes: the text of the value, and string variants from documents.
  TKvGPVariantNode node(two);
  EXPECT_EQ(node.ValueToString(), u"2");
  TIntf<IXMLIndividualType> individual = NewGPPopulation()->Add();
  node.SaveToXML(individual->Get_DNA());
  TKvGPVariantNode loaded(word);
  loaded.LoadFromXML(individual->Get_DNA());
  EXPECT_EQ(loaded.GetInstruction(), two);
  EXPECT_EQ(loaded.GetValue().VarType(), varUString);
  EXPECT_EQ(VarToStr(loaded.Execute(nullptr) + Variant(int32_t{1})), u"3");
}

TEST(GPValueClasses, VariantProgramsRunWithVariantArithmetic) {
  TKvGPVariantInstructions set(nullptr);
  auto* cat = set.Add();
  cat->SetName(u"cat");
  cat->SetArity(2);
  cat->SetOnExecute([](TObject*, const TKvGPNode<Variant>* n, const TKvGPContext<Variant>* c, Variant& r) {
    r = n->GetChild(0)->Execute(c) + n->GetChild(1)->Execute(c);
  });
  auto* s = set.Add();
  s->SetName(u"s");
  TKvGPVariantNode root(cat);
  root.CreateNode(s, &root);
  root.CreateNode(s, &root);
  TKvGPContext<Variant> context;
  context.GetValues()->Add(u"s", Variant(u"ab"));
  EXPECT_EQ(VarToStr(root.Execute(&context)), u"abab");
  EXPECT_EQ(root.ToString(), u"(cat s s)");
  TKvGPContext<Variant> none;
  EXPECT_TRUE(root.Execute(&none).VarType() == varInteger);  // Empty + Empty
}

TEST(GPValueClasses, NodesWithoutEngineMakeTheirOwnClass) {
  TKvGPFloatInstructions set(nullptr);
  auto* x = set.Add();
  x->SetName(u"x");
  TKvGPBinaryFloatNode binary(nullptr);
  std::unique_ptr<TKvGPNode<TGAFloat>> b(binary.CreateNode(x, nullptr));
  EXPECT_NE(dynamic_cast<TKvGPBinaryFloatNode*>(b.get()), nullptr);
  TKvGPFloatNode tree(nullptr);
  std::unique_ptr<TKvGPNode<TGAFloat>> t(tree.CreateNode(x, nullptr));
  EXPECT_NE(dynamic_cast<TKvGPFloatNode*>(t.get()), nullptr);
  EXPECT_EQ(t->ValueToString(), u"x");
}

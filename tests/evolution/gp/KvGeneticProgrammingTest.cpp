/*
 * Checks how float and variant constants of a genetic program are kept, written to XML and read
 * back. An instruction set holds named items and a node is built on one of them; most tests save
 * or load both and compare the values. The decimal separator is process-wide state, so tests that
 * change it do so through a scope object that puts the old settings back. The later tests cover
 * published properties, running variant programs and the class of the nodes that a node creates.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "evolution/gp/KvGeneticProgramming.h"
#include "platform/rtl/TypInfo.h"

using namespace kv;

namespace {

using enum TGPGeneticInstruction;

// The return type follows the set, so SetValue on the result takes a number or a Variant
// accordingly. Callers never delete the item, which stays part of Set.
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
  // Initialised before the constructor body runs, so it holds the settings from before the change.
  // Scopes may nest if they end in reverse order.
  TFormatSettings Saved = FormatSettings();
  explicit TSettingsScope(char16_t Separator) {
    TFormatSettings fs = Saved;
    fs.DecimalSeparator = Separator;
    SetFormatSettings(fs);
  }
  ~TSettingsScope() { SetFormatSettings(Saved); }
};

// The text a float constant gets in an instruction set and in a program's DNA.
struct TConstantTexts {
  String Instruction, Node;
};

TConstantTexts WriteConstant(double Value) {
  TKvGPFloatInstructions set(nullptr);
  auto* k = AddConstant(set, u"k");
  k->SetValue(Value);
  TIntf<IXMLGPInstructions> doc = NewGPInstructions();
  set.SaveToXML(doc);
  TIntf<IXMLDnaType> dna = NewGPPopulation()->Add()->Get_DNA();
  // The node gets no SetValue of its own, so its text can only come out right if it takes its
  // value from k, which must therefore be set first.
  TKvGPFloatNode node(k);
  node.SaveToXML(dna);
  return {doc->Get_Constant()->Get_Item(0)->Get_Value(), dna->Get_Value()};
}

TEST(GPValueClasses, FloatConstantsAreWrittenInOneFormWhateverTheNumberSettings) {
  struct TCase {
    double Value;
    const char16_t* Text;
  };
  // The texts are the shortest that read back to the same double: 2.2250738585072009e-308 needs
  // only 16 digits and becomes 2.225073858507201e-308. Whole numbers carry no decimal point, and
  // large ones appear in full, as 123456789012345680, or with an exponent, as 1e+300.
  const TCase cases[] = {
      {0.1, u"0.1"},
      {0.5, u"0.5"},
      {1.0 / 3, u"0.3333333333333333"},  // all 17 digits it takes, not 15
      {-2.0, u"-2"},
      {1e300, u"1e+300"},
      {-0.0, u"-0"},
      {std::numeric_limits<double>::denorm_min(), u"5e-324"},
      {2.2250738585072009e-308, u"2.225073858507201e-308"},  // the largest denormal
      {123456789012345680.0, u"123456789012345680"},
  };
  for (const char16_t separator : {u'.', u','}) {
    TSettingsScope settings(separator);
    for (const TCase& c : cases) {
      const TConstantTexts texts = WriteConstant(c.Value);
      EXPECT_EQ(texts.Instruction, c.Text) << StringToUtf8(c.Text);
      EXPECT_EQ(texts.Node, c.Text) << StringToUtf8(c.Text);
    }
  }
  // The program text shown to people keeps the process's settings.
  TKvGPFloatInstructions set(nullptr);
  auto* k = AddConstant(set, u"k");
  k->SetValue(0.5);
  TKvGPFloatNode node(k);
  // Made after the node and its value, so the comma in the result shows that ValueToString reads
  // the settings when it is called.
  TSettingsScope comma(u',');
  EXPECT_EQ(node.ValueToString(), u"0,5");
}

// Runs all four pairings of writer and reader separator, so a document saved under one setting is
// also loaded under the other.
TEST(GPValueClasses, FloatConstantsReadBackExactlyUnderEitherSeparator) {
  const double values[] = {0.1, 1.0 / 3, -0.0, 1e300, -1.5e-310, std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::max()};
  for (const char16_t writer : {u'.', u','}) {
    for (const char16_t reader : {u'.', u','}) {
      for (const double value : values) {
        TKvGPFloatInstructions set(nullptr);
        auto* k = AddConstant(set, u"k");
        k->SetValue(value);
        TIntf<IXMLGPInstructions> doc = NewGPInstructions();
        TIntf<IXMLDnaType> dna = NewGPPopulation()->Add()->Get_DNA();
        TKvGPFloatNode node(k);
        {
          // The block ends the writer's scope before the reader's begins; otherwise the two would
          // overlap.
          TSettingsScope settings(writer);
          set.SaveToXML(doc);
          node.SaveToXML(dna);
        }
        TSettingsScope settings(reader);
        // Seven is none of the tested values, so a load that quietly did nothing would fail the
        // comparison. k is read again after the load, which therefore has to update the item of
        // that name in place and not replace it.
        k->SetValue(7);
        set.LoadFromXML(doc);
        node.SetValue(7);
        node.LoadFromXML(dna);
        // Bit for bit: the sign of zero counts.
        EXPECT_EQ(std::bit_cast<uint64_t>(k->GetValue()), std::bit_cast<uint64_t>(value)) << value;
        EXPECT_EQ(std::bit_cast<uint64_t>(node.GetValue()), std::bit_cast<uint64_t>(value)) << value;
      }
    }
  }
}

// Documents written by FloatToStr under the writer's settings: a "." or a "," as the decimal
// separator, never a thousands separator. Both load under either setting; text that is no
// such number is refused.
TEST(GPValueClasses, ConstantsWrittenUnderTheProcessSettingsStillLoad) {
  struct TCase {
    const char16_t* Text;
    bool Valid;
    double Value;
  };
  const TCase cases[] = {
      {u"0,5", true, 0.5},
      {u"-1,25E-10", true, -1.25e-10},
      {u"1,5E300", true, 1.5e300},
      {u"0.333333333333333", true, 0.333333333333333},
      {u"1E300", true, 1e300},
      {u"1234", true, 1234},
      {u"1,234", true, 1.234},  // a decimal comma: FloatToStr never grouped thousands
      {u"1,234.5", false, 0},   // thousands and decimal separators together
      {u"1.234,5", false, 0},
      {u"1,2,3", false, 0},  // a list, not a number
      {u"1;2", false, 0},
      {u",", false, 0},
      {u"", false, 0},
      {u"INF", false, 0},
      {u"NAN", false, 0},
      {u"1e400", false, 0},  // beyond the double range
  };
  for (const char16_t separator : {u'.', u','}) {
    TSettingsScope settings(separator);
    for (const TCase& c : cases) {
      SCOPED_TRACE(StringToUtf8(c.Text));
      TIntf<IXMLDocument> doc = NewXMLDocument();
      doc->LoadFromXML(u"<Instructions><Constant Name=\"k\"/></Instructions>");
      TIntf<IXMLGPInstructions> instructions = GetGPInstructions(doc);
      instructions->Get_Constant()->Get_Item(0)->Set_Value(c.Text);
      TKvGPFloatInstructions set(nullptr);
      auto* k = AddConstant(set, u"k");
      k->SetValue(7);
      set.LoadFromXML(instructions);
      // The set's load does not throw on refused text: k keeps its earlier 7. A node reports the
      // same text with EConvertError, so the two paths are checked separately.
      EXPECT_EQ(k->GetValue(), c.Valid ? c.Value : 7.0);
      TIntf<IXMLDnaType> dna = NewGPPopulation()->Add()->Get_DNA();
      dna->Set_Value(c.Text);
      TKvGPFloatNode node(k);
      if (c.Valid) {
        node.LoadValueFromXML(dna);
        EXPECT_EQ(node.GetValue(), c.Value);
      } else {
        EXPECT_THROW(node.LoadValueFromXML(dna), EConvertError);
      }
    }
  }
  // "FloatConstant" elements are read the same way.
  TIntf<IXMLDocument> doc = NewXMLDocument();
  // Here the number sits in a child element and the set starts empty, so the load itself has to
  // create the item f.
  doc->LoadFromXML(u"<Instructions><FloatConstant Name=\"f\"><Value>1,25</Value></FloatConstant></Instructions>");
  TKvGPFloatInstructions set(nullptr);
  set.LoadFromXML(GetGPInstructions(doc));
  EXPECT_EQ(set.FindItemName(u"f")->GetValue(), 1.25);
}

// Documents hold finite numbers only: an instruction refuses a value that is none, and a node
// that holds one (set by a handler) is refused when saved, before anything is written.
TEST(GPValueClasses, ValuesThatAreNoFiniteNumberNeverReachADocument) {
  for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(bad);
    TKvGPFloatInstructions set(nullptr);
    auto* k = AddConstant(set, u"k");
    k->SetValue(0.5);
    try {
      k->SetValue(bad);
      ADD_FAILURE() << "no error";
    } catch (const EGPException& e) {
      EXPECT_EQ(e.Message(), u"Value of \"k\" must be a finite number");
    }
    EXPECT_EQ(k->GetValue(), 0.5);

    TKvGPFloatNode node(k);
    TKvGPBinaryFloatNode binary(k);
    for (TKvGPNode<TGAFloat>* held : {static_cast<TKvGPNode<TGAFloat>*>(&node), static_cast<TKvGPNode<TGAFloat>*>(&binary)}) {
      // A node accepts the value that its instruction refused; the error comes from SaveToXML.
      held->SetValue(bad);
      TIntf<IXMLDnaType> dna = NewGPPopulation()->Add()->Get_DNA();
      try {
        held->SaveToXML(dna);
        ADD_FAILURE() << "no error";
      } catch (const EGPException& e) {
        EXPECT_EQ(e.Message(), u"Value of \"k\" must be a finite number");
      }
      EXPECT_EQ(dna->GetXML(), u"<DNA Instruction=\"k\"/>");  // no "Value"
      // The largest finite values still travel.
      held->SetValue(std::copysign(std::numeric_limits<double>::max(), bad));
      held->SaveToXML(dna);
      TKvGPFloatNode back(k);
      back.LoadFromXML(dna);
      EXPECT_EQ(back.GetValue(), held->GetValue());
    }
  }
}

TEST(GPValueClasses, InstructionsPublishTheirSettingsAndOnExecute) {
  TKvGPFloatInstructions set(nullptr);
  TKvGPInstruction<TGAFloat>* item = set.Add();
  const TPropList* props = GetPropList(item);
  ASSERT_NE(props, nullptr);
  for (const char16_t* name : {u"Arity", u"Name", u"Comment", u"OnInitialize", u"Operation", u"OnExecute"})
    EXPECT_NE(GetPropInfo(item, name), nullptr) << StringToUtf8(name);
  const TPropInfo* operation = GetPropInfo(item, u"Operation");
  // The property is set by ordinal, so this fixes gpFunction at position 2 of the enumeration;
  // reordering the enumerators would break it.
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
  // back still holds two and word from the first load; an empty first item shows that this load
  // leaves no old value in that place.
  back.LoadFromXML(GetGPInstructions(other));
  EXPECT_TRUE(back.GetItem(0)->GetValue().IsEmpty());

  // Nodes: the text of the value, and string variants from documents.
  TKvGPVariantNode node(two);
  EXPECT_EQ(node.ValueToString(), u"2");
  TIntf<IXMLIndividualType> individual = NewGPPopulation()->Add();
  node.SaveToXML(individual->Get_DNA());
  // Starts on word, so that ending on two proves that the instruction is looked up by the name in
  // the DNA.
  TKvGPVariantNode loaded(word);
  loaded.LoadFromXML(individual->Get_DNA());
  EXPECT_EQ(loaded.GetInstruction(), two);
  EXPECT_EQ(loaded.GetValue().VarType(), varUString);
  // The string "2" plus the integer 1 is added as numbers and gives 3, not the text 21.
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
  // No operation is set, so s keeps the default one, which reads the context's value of the same
  // name.
  auto* s = set.Add();
  s->SetName(u"s");
  TKvGPVariantNode root(cat);
  // With a parent given, the new node joins root's children and the returned pointer can be
  // dropped. With a null parent, as in the next test, the caller has to own the result.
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
  // Built on no instruction and with no engine, so CreateNode has only the node's own class to go
  // by when choosing what to make.
  TKvGPBinaryFloatNode binary(nullptr);
  std::unique_ptr<TKvGPNode<TGAFloat>> b(binary.CreateNode(x, nullptr));
  EXPECT_NE(dynamic_cast<TKvGPBinaryFloatNode*>(b.get()), nullptr);
  TKvGPFloatNode tree(nullptr);
  std::unique_ptr<TKvGPNode<TGAFloat>> t(tree.CreateNode(x, nullptr));
  EXPECT_NE(dynamic_cast<TKvGPFloatNode*>(t.get()), nullptr);
  EXPECT_EQ(t->ValueToString(), u"x");
}

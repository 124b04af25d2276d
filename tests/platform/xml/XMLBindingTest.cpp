#include "platform/xml/XMLBinding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "platform/rtl/Encoding.h"
#include "platform/rtl/SysUtils.h"

using namespace kv;

namespace {

// Pins the process's decimal separator for one test.
struct TCommaDecimals {
  TFormatSettings Saved = FormatSettings();
  TCommaDecimals() {
    TFormatSettings fs = Saved;
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'.';
    SetFormatSettings(fs);
  }
  ~TCommaDecimals() { SetFormatSettings(Saved); }
};

}  // namespace

TEST(XMLValueKinds, IntegerTextRules) {
  // Unsigned values and bytes read their whole range; a number outside it is no value of the
  // kind and is refused, as the Integer kind refuses one beyond 32 bits.
  EXPECT_EQ(FromXML<Cardinal>(u"0"), 0u);
  EXPECT_EQ(FromXML<Cardinal>(u"4294967295"), 4294967295u);
  EXPECT_EQ(FromXML<Byte>(u"255"), 255);
  for (const char16_t* text : {u"4294967296", u"-1"}) {
    try {
      FromXML<Cardinal>(text);
      ADD_FAILURE() << StringToUtf8(text);
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), u"'" + String(text) + u"' is not a valid integer value");
    }
  }
  for (const char16_t* text : {u"256", u"300", u"-1"})
    EXPECT_THROW(FromXML<Byte>(text), EConvertError) << StringToUtf8(text);
  try {
    FromXML<Integer>(u"12x");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'12x' is not a valid integer value");
  }
  EXPECT_THROW(FromXML<Integer>(u"2147483648"), EConvertError);
  EXPECT_EQ(ToXML(Cardinal{4294967295u}), u"4294967295");
  EXPECT_EQ(ToXML(Byte{255}), u"255");
}

TEST(XMLValueKinds, BooleanTextRules) {
  for (const char16_t* text : {u"true", u"TRUE", u"True", u"tRuE"}) EXPECT_TRUE(FromXML<bool>(text));
  for (const char16_t* text : {u"1", u"", u"yes", u" true", u"false", u"-1"}) EXPECT_FALSE(FromXML<bool>(text));
  EXPECT_TRUE(FromXML<bool>(ToXML(true)));
  EXPECT_FALSE(FromXML<bool>(ToXML(false)));

  // The value lists use the general conversion, which also takes numbers.
  EXPECT_TRUE(XMLListToBoolean(ToXML(true)));
  EXPECT_FALSE(XMLListToBoolean(ToXML(false)));
  EXPECT_TRUE(XMLListToBoolean(u"-1"));
  EXPECT_FALSE(XMLListToBoolean(u"0"));
  EXPECT_THROW(XMLListToBoolean(u"yes"), EConvertError);
}

TEST(XMLValueKinds, FloatsRoundTripWithAPointWhateverTheNumberSettings) {
  TCommaDecimals comma;
  const double doubles[] = {0.1,
                            -0.0,
                            1.0 / 3,
                            123456789.125,
                            1e21,
                            1e-300,
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::max(),
                            -std::numeric_limits<double>::max()};
  for (double d : doubles) {
    const String text = ToXML(d);
    EXPECT_EQ(text.find(u','), String::npos) << StringToUtf8(text);
    const double back = FromXML<Double>(text);
    EXPECT_EQ(back, d) << StringToUtf8(text);
    EXPECT_EQ(std::signbit(back), std::signbit(d));
  }
  EXPECT_EQ(ToXML(0.5), u"0.5");
  // A single is written widened to double and narrowed back when read.
  for (float f : {0.02f, 0.98f, std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min()})
    EXPECT_EQ(FromXML<Single>(ToXML(f)), f);
  EXPECT_EQ(ToXML(0.02f), u"0.019999999552965164");

  for (const char16_t* text : {u"nan", u"NaN", u"inf", u"-inf", u"Infinity", u"1e999", u"0,5", u""})
    EXPECT_THROW(FromXML<Double>(text), EConvertError) << StringToUtf8(text);
  EXPECT_THROW(FromXML<Single>(u"1e300"), EConvertError);
  // What a writer produces for a non-finite value is refused when read.
  EXPECT_THROW(FromXML<Double>(ToXML(std::numeric_limits<double>::quiet_NaN())), EConvertError);
  EXPECT_THROW(FromXML<Double>(ToXML(-std::numeric_limits<double>::infinity())), EConvertError);
}

// ---- The generic collections ---------------------------------------------------------------

namespace {

struct IXMLProbeItem : virtual IXMLNode {
  static constexpr TGUID IID = TGUID::Parse("{0B6F3C2E-7A41-4D1B-9E55-2C8A61F0D3A7}");
};
class TXMLProbeItem : public TXMLNode, public virtual IXMLProbeItem {
  KV_CLASS(TXMLProbeItem, TXMLNode)
  KV_INTERFACES(TXMLNode, IXMLProbeItem)
};
using IXMLProbeItems = IXMLItemList<IXMLProbeItem, TGUID::Parse("{5C1E9D74-2B8F-4A36-8D0C-71E4B9A2F605}")>;
using TXMLProbeItems = TXMLItemList<IXMLProbeItems, u"TXMLProbeItems">;
using IXMLProbeFlags = IXMLValueList<bool, TGUID::Parse("{9A2D47E1-C3B8-4F05-A6D9-0E71F2B85C34}")>;
using TXMLProbeFlags = TXMLValueList<IXMLProbeFlags, u"TXMLProbeFlags">;

// A root with a list of "Item" elements and a list of "Flag" values.
class TXMLProbeRoot : public TXMLNode {
  KV_CLASS(TXMLProbeRoot, TXMLNode)
 public:
  void AfterConstruction() override {
    RegisterChildNode(u"Item", TXMLProbeItem::StaticClass());
    Items = CreateCollection<IXMLProbeItems>(TXMLProbeItems::StaticClass(), IXMLProbeItem::IID, u"Item");
    Flags = CreateCollection<IXMLProbeFlags>(TXMLProbeFlags::StaticClass(), IXMLNode::IID, u"Flag");
    TXMLNode::AfterConstruction();
  }
  IXMLProbeItems* Items = nullptr;
  IXMLProbeFlags* Flags = nullptr;
};

}  // namespace

TEST(XMLGenericCollections, ItemsAndValuesInDocumentOrder) {
  const TIntf<IXMLDocument> doc = NewXMLDocument();
  doc->LoadFromXML(u"<Root><Flag>1</Flag><Item/><Flag>TRUE</Flag><Flag>false</Flag></Root>");
  auto* root = dynamic_cast<TXMLProbeRoot*>(GetDocBinding(doc, u"Root", TXMLProbeRoot::StaticClass()).Get());
  ASSERT_NE(root, nullptr);

  // Values read through the general Boolean conversion; new ones are written as "true"/"false".
  ASSERT_EQ(root->Flags->GetCount(), 3);
  EXPECT_TRUE(root->Flags->Get_Item(0));
  EXPECT_TRUE(root->Flags->Get_Item(1));
  EXPECT_FALSE(root->Flags->Get_Item(2));
  root->Flags->Insert(1, false);
  EXPECT_EQ(root->Flags->GetNode(1)->GetText(), u"false");
  EXPECT_FALSE(root->Flags->Get_Item(1));

  // Items are bound to the registered class; Insert goes before the item at Index.
  const TIntf<IXMLProbeItem> appended = root->Items->Add();
  const TIntf<IXMLProbeItem> first = root->Items->Insert(0);
  ASSERT_EQ(root->Items->GetCount(), 3);
  EXPECT_EQ(root->Items->Get_Item(0).Get(), first.Get());
  EXPECT_EQ(root->Items->Get_Item(2).Get(), appended.Get());

  // Each list class carries the name it was given, and answers for its own interface.
  EXPECT_EQ(TXMLProbeItems::StaticClass()->ClassName(), u"TXMLProbeItems");
  EXPECT_EQ(TXMLProbeFlags::StaticClass()->ClassName(), u"TXMLProbeFlags");
  EXPECT_TRUE(Supports<IXMLProbeItems>(static_cast<IXMLNode*>(root->Items)));
  EXPECT_FALSE(Supports<IXMLProbeFlags>(static_cast<IXMLNode*>(root->Items)));
}

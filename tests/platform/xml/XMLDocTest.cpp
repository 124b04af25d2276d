#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xml/XMLDoc.h"
#include "tests/RoundTripKit.h"

using namespace kv;

namespace {

TIntf<IXMLDocument> Parse(StringView text) {
  TIntf<IXMLDocument> doc = NewXMLDocument();
  doc->LoadFromXML(text);
  return doc;
}

String ParseError(StringView text) {
  try {
    Parse(text);
  } catch (const EDOMParseError& e) {
    return e.Message();
  }
  return u"<loaded>";
}

// A small binding: a box holds "Item" children (a collection view) and one "Inner" box.
struct IXMLItem : virtual IXMLNode {
  static constexpr TGUID IID = TGUID::Parse("{0F1C7D21-52B0-4C5B-9E4A-6A1F0B9E2C01}");
  virtual String Get_Name() = 0;
  virtual void Set_Name(const String& Value) = 0;
};

class TXMLItem : public TXMLNode, public virtual IXMLItem {
  KV_CLASS(TXMLItem, TXMLNode)
  KV_INTERFACES(TXMLNode, IXMLItem)
 public:
  String Get_Name() override { return GetAttribute(u"name").value_or(String()); }
  void Set_Name(const String& Value) override { SetAttribute(u"name", Value); }
  // State of the node object itself, not of the document: it tells one object from the next.
  int Mark = 0;
};

struct IXMLItemList : virtual IXMLNodeCollection {
  static constexpr TGUID IID = TGUID::Parse("{0F1C7D21-52B0-4C5B-9E4A-6A1F0B9E2C02}");
  virtual TIntf<IXMLItem> Add() = 0;
  virtual TIntf<IXMLItem> Insert(Integer Index) = 0;
  virtual TIntf<IXMLItem> Get_Item(Integer Index) = 0;
};

class TXMLItemList : public TXMLNodeCollection, public virtual IXMLItemList {
  KV_CLASS(TXMLItemList, TXMLNodeCollection)
  KV_INTERFACES(TXMLNodeCollection, IXMLItemList)
 public:
  TIntf<IXMLItem> Add() override { return IntfCast<IXMLItem>(AddItem(-1)); }
  TIntf<IXMLItem> Insert(Integer Index) override { return IntfCast<IXMLItem>(AddItem(Index)); }
  TIntf<IXMLItem> Get_Item(Integer Index) override { return IntfCast<IXMLItem>(GetNode(Index)); }
};

struct IXMLBox : virtual IXMLNode {
  static constexpr TGUID IID = TGUID::Parse("{0F1C7D21-52B0-4C5B-9E4A-6A1F0B9E2C03}");
  virtual TIntf<IXMLItemList> Get_Items() = 0;
  virtual TIntf<IXMLBox> Get_Inner() = 0;
};

class TXMLBox : public TXMLNode, public virtual IXMLBox {
  KV_CLASS(TXMLBox, TXMLNode)
  KV_INTERFACES(TXMLNode, IXMLBox)
 public:
  void AfterConstruction() override {
    RegisterChildNode(u"Item", TXMLItem::StaticClass());
    RegisterChildNode(u"Inner", TXMLBox::StaticClass());
    FItems = CreateCollection<IXMLItemList>(TXMLItemList::StaticClass(), IXMLItem::IID, u"Item");
    TXMLNode::AfterConstruction();
  }
  TIntf<IXMLItemList> Get_Items() override { return FItems; }
  TIntf<IXMLBox> Get_Inner() override {
    TIntf<IXMLNode> n = GetChildNodes()->FindNode(u"Inner");
    if (!n) n = AddChild(u"Inner");
    return IntfCast<IXMLBox>(n);
  }

 private:
  IXMLItemList* FItems = nullptr;
};

TIntf<IXMLBox> GetBox(const TIntf<IXMLDocument>& doc) {
  return IntfCast<IXMLBox>(GetDocBinding(doc, u"Box", TXMLBox::StaticClass()));
}

}  // namespace

TEST(XMLDocument, NewDocumentSavesDeclarationAndIndentsOnlyWhenAsked) {
  TIntf<IXMLDocument> doc = NewXMLDocument();
  EXPECT_EQ(doc->GetVersion(), u"1.0");
  EXPECT_EQ(doc->GetDocumentElement(), nullptr);
  TIntf<IXMLNode> root = doc->AddChild(u"Root");
  root->AddChild(u"A")->SetText(u"1");
  EXPECT_EQ(doc->GetXML(), u"<?xml version=\"1.0\"?><Root><A>1</A></Root>");
  EXPECT_THROW(doc->AddChild(u"Second"), EXMLDocError);

  doc->SetOptions(TXMLDocOptions{TXMLDocOption::doNodeAutoIndent});
  EXPECT_EQ(doc->GetXML(), u"<?xml version=\"1.0\"?>\n<Root>\n  <A>1</A>\n</Root>\n");

  // Streams carry UTF-8 without a byte-order mark, and the text loads back.
  TMemoryStream stream;
  root->SetAttribute(u"note", u"\u00e9<&\"");
  doc->SaveToStream(&stream);
  const std::string bytes(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.GetSize()));
  EXPECT_EQ(bytes.rfind("<?xml", 0), 0u);
  stream.SetPosition(0);
  TIntf<IXMLDocument> copy = NewXMLDocument();
  copy->LoadFromStream(&stream);
  EXPECT_EQ(copy->GetDocumentElement()->GetAttribute(u"note"), TXMLValue(u"\u00e9<&\""));
  EXPECT_EQ(copy->GetDocumentElement()->GetChildNodes()->FindNode(u"A")->GetText(), u"1");
}

TEST(XMLDocument, NodeValuesAndText) {
  TIntf<IXMLDocument> doc = Parse(u"<r><empty/><t>abc</t><mixed>a<![CDATA[<b>]]></mixed><p><c/></p><!--note--></r>");
  TIntf<IXMLNodeList> kids = doc->GetDocumentElement()->GetChildNodes();
  ASSERT_EQ(kids->GetCount(), 5);

  TIntf<IXMLNode> empty = kids->FindNode(u"empty");
  EXPECT_EQ(empty->GetNodeValue(), std::nullopt);
  EXPECT_EQ(empty->GetText(), u"");
  EXPECT_FALSE(empty->GetIsTextElement());
  EXPECT_EQ(kids->FindNode(u"t")->GetNodeValue(), TXMLValue(u"abc"));
  EXPECT_EQ(kids->FindNode(u"mixed")->GetText(), u"a<b>");
  EXPECT_TRUE(kids->FindNode(u"mixed")->GetIsTextElement());
  EXPECT_THROW(kids->FindNode(u"p")->GetNodeValue(), EXMLDocError);

  TIntf<IXMLNode> comment = kids->GetNode(4);
  EXPECT_EQ(comment->GetNodeType(), TNodeType::ntComment);
  EXPECT_EQ(comment->GetNodeName(), u"#comment");
  EXPECT_EQ(comment->GetNodeValue(), TXMLValue(u"note"));

  // Setting replaces all text; null or empty text leaves the element without text.
  TIntf<IXMLNode> mixed = kids->FindNode(u"mixed");
  mixed->SetNodeValue(u"x");
  EXPECT_EQ(mixed->GetXML(), u"<mixed>x</mixed>");
  mixed->SetNodeValue(std::nullopt);
  EXPECT_EQ(mixed->GetNodeValue(), std::nullopt);
  mixed->SetText(u"");
  EXPECT_FALSE(mixed->HasChildNodes());
}

// Blank text is an element's value when it is the element's whole content; indentation between
// nodes, and an element that a pretty-printer filled with indentation only, are no content.
TEST(XMLDocument, BlankTextIsAValueAndIndentationIsNot) {
  TIntf<IXMLDocument> doc = Parse(
      u"<Box>\n"
      u"    <Item name=\"a\"/>\n"
      u"    <Inner>\n"
      u"    </Inner>\n"
      u"    <Space> </Space>\n"
      u"    <Tab>\t</Tab>\n"
      u"    <Line>\n</Line>\n"
      u"    <Mixed>a <!--c--> b</Mixed>\n"
      u"    <Around> <!--c--> </Around>\n"
      u"    <Padded>  x  </Padded>\n"
      u"</Box>\n");
  TIntf<IXMLBox> box = GetBox(doc);
  EXPECT_EQ(box->GetChildNodes()->GetCount(), 8);  // the elements, no indentation between them
  EXPECT_EQ(box->Get_Items()->GetCount(), 1);
  TIntf<IXMLBox> inner = box->Get_Inner();
  EXPECT_FALSE(inner->HasChildNodes());
  EXPECT_EQ(inner->GetChildNodes()->GetCount(), 0);
  EXPECT_EQ(inner->Get_Items()->GetCount(), 0);
  const struct {
    const char16_t* Tag;
    TXMLValue Value;
  } values[] = {
      {u"Space", u" "}, {u"Tab", u"\t"}, {u"Line", u"\n"}, {u"Mixed", u"a  b"}, {u"Around", std::nullopt},
      {u"Padded", u"  x  "},
  };
  for (const auto& v : values) {
    SCOPED_TRACE(StringToUtf8(v.Tag));
    TIntf<IXMLNode> node = box->GetChildNodes()->FindNode(v.Tag);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->GetNodeValue(), v.Value);
  }
}

namespace {

// Doc is <r v="Value"><t>Value</t></r>: it is saved and read back, the attribute and the text
// are Value again, and saving what was read (with the same indenting) writes the same document.
void ExpectTextAndAttributeReadBack(const TIntf<IXMLDocument>& Doc, const String& Value, bool Indent) {
  const String saved = Doc->GetXML();
  TIntf<IXMLDocument> back = Parse(saved);
  TIntf<IXMLNode> backRoot = back->GetDocumentElement();
  EXPECT_EQ(backRoot->GetAttribute(u"v"), TXMLValue(Value));
  EXPECT_EQ(backRoot->GetChildNodes()->FindNode(u"t")->GetText(), Value);
  if (Indent) back->SetOptions(TXMLDocOptions{TXMLDocOption::doNodeAutoIndent});
  EXPECT_EQ(back->GetXML(), saved);
}

}  // namespace

// What XML readers normalise (a carriage return in text; tab, line feed and carriage return in
// attribute values) is written as character references: save, load and save give the same.
TEST(XMLDocument, TextAndAttributesRoundTripAsTheyAre) {
  for (const bool indent : {false, true}) {
    for (const char16_t* value : {u" ", u"\t", u"\n", u"a\rb", u"end\r", u"a\r\nb", u"\r"}) {
      SCOPED_TRACE(StringToUtf8(value));
      TIntf<IXMLDocument> doc = NewXMLDocument();
      if (indent) doc->SetOptions(TXMLDocOptions{TXMLDocOption::doNodeAutoIndent});
      TIntf<IXMLNode> root = doc->AddChild(u"r");
      root->SetAttribute(u"v", value);
      root->AddChild(u"t")->SetText(value);
      ExpectTextAndAttributeReadBack(doc, value, indent);
      EXPECT_EQ(Parse(u"<r>" + root->GetChildNodes()->FindNode(u"t")->GetXML() + u"</r>")
                    ->GetDocumentElement()->GetChildNodes()->GetNode(0)->GetText(), value);
    }
  }
  // A carriage return in a CDATA section: the section is closed around its reference.
  TIntf<IXMLDocument> doc = Parse(u"<r><![CDATA[x]]></r>");
  doc->GetDocumentElement()->GetChildNodes()->GetNode(0)->SetNodeValue(u"a\r<b>");
  EXPECT_EQ(doc->GetXML(), u"<r><![CDATA[a]]>&#13;<![CDATA[<b>]]></r>");
  EXPECT_EQ(Parse(doc->GetXML())->GetDocumentElement()->GetText(), u"a\r<b>");
}

TEST(XMLDocument, AttributesAsValuesAndNodes) {
  TIntf<IXMLDocument> doc = Parse(u"<r a=\"1\" b=\"two\"/>");
  TIntf<IXMLNode> r = doc->GetDocumentElement();
  EXPECT_EQ(r->GetAttribute(u"a"), TXMLValue(u"1"));
  EXPECT_EQ(r->GetAttribute(u"zz"), std::nullopt);
  EXPECT_FALSE(r->HasAttribute(u"zz"));

  TIntf<IXMLNodeList> attrs = r->GetAttributeNodes();
  ASSERT_EQ(attrs->GetCount(), 2);
  TIntf<IXMLNode> b = attrs->FindNode(u"b");
  EXPECT_EQ(b->GetNodeType(), TNodeType::ntAttribute);
  EXPECT_EQ(b->GetNodeValue(), TXMLValue(u"two"));
  EXPECT_EQ(b->GetParentNode(), r);
  b->SetNodeValue(u"2");
  EXPECT_EQ(r->GetAttribute(u"b"), TXMLValue(u"2"));

  r->SetAttribute(u"a", std::nullopt);
  EXPECT_EQ(attrs->GetCount(), 1);
  r->SetAttribute(u"c", u"3");
  EXPECT_EQ(r->GetXML(), u"<r b=\"2\" c=\"3\"/>");
  EXPECT_THROW(r->SetAttribute(u"1bad", u"x"), EXMLDocError);
  EXPECT_THROW(r->AddChild(u"a b"), EXMLDocError);
}

TEST(XMLDocument, ChildListEditing) {
  TIntf<IXMLDocument> doc = Parse(u"<r><a/><b/><c/></r>");
  TIntf<IXMLNode> r = doc->GetDocumentElement();
  TIntf<IXMLNodeList> kids = r->GetChildNodes();
  r->AddChild(u"first", 0);
  r->AddChild(u"beforeC", 3);
  r->AddChild(u"last", kids->GetCount());
  EXPECT_EQ(r->GetXML(), u"<r><first/><a/><b/><beforeC/><c/><last/></r>");
  EXPECT_EQ(kids->IndexOf(u"b"), 2);
  EXPECT_EQ(kids->IndexOf(kids->FindNode(u"c")), 4);
  EXPECT_EQ(kids->FindNode(u"none"), nullptr);

  try {
    r->AddChild(u"x", 7);
    FAIL();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), u"List index out of bounds (7)");
  }
  EXPECT_THROW(kids->GetNode(6), EListError);

  EXPECT_EQ(kids->Remove(kids->FindNode(u"a")), 1);
  kids->Delete(0);
  EXPECT_EQ(r->GetXML(), u"<r><b/><beforeC/><c/><last/></r>");
  kids->Clear();
  EXPECT_EQ(kids->GetCount(), 0);
}

TEST(XMLDocument, NodesKeepTheirDocumentAliveAndRemovedNodesRefuseWork) {
  TIntf<IXMLNode> kept;
  TIntf<IXMLNode> removed;
  {
    TIntf<IXMLDocument> doc = Parse(u"<r><a>1</a><b>2</b></r>");
    kept = doc->GetDocumentElement()->GetChildNodes()->FindNode(u"a");
    removed = doc->GetDocumentElement()->GetChildNodes()->FindNode(u"b");
    doc->GetDocumentElement()->GetChildNodes()->Remove(removed);
  }
  // The document lives on through the node references.
  EXPECT_EQ(kept->GetText(), u"1");
  EXPECT_EQ(kept->GetParentNode()->GetNodeName(), u"r");
  EXPECT_EQ(kept->GetOwnerDocument()->GetDocumentElement()->GetChildNodes()->GetCount(), 1);
  EXPECT_THROW(removed->GetText(), EXMLDocError);

  // Reloading replaces the content: nodes of the old content no longer work.
  TIntf<IXMLDocument> doc = kept->GetOwnerDocument();
  doc->LoadFromXML(u"<other/>");
  EXPECT_THROW(kept->GetNodeName(), EXMLDocError);
  EXPECT_EQ(doc->GetDocumentElement()->GetNodeName(), u"other");
}

TEST(XMLBinding, ChildClassesCollectionsAndRootBinding) {
  TIntf<IXMLDocument> doc = NewXMLDocument();
  TIntf<IXMLBox> box = GetBox(doc);
  EXPECT_EQ(box->GetNodeName(), u"Box");

  TIntf<IXMLItemList> items = box->Get_Items();
  box->AddChild(u"Other");  // a child of another tag between the items
  items->Add()->Set_Name(u"b");
  items->Insert(0)->Set_Name(u"a");
  items->Add()->Set_Name(u"d");
  items->Insert(2)->Set_Name(u"c");
  box->Get_Inner()->Get_Items()->Add()->Set_Name(u"inner");

  ASSERT_EQ(items->GetCount(), 4);
  for (Integer i = 0; i < 4; ++i) EXPECT_EQ(items->Get_Item(i)->Get_Name(), String(1, static_cast<Char>(u'a' + i)));
  EXPECT_EQ(doc->GetXML(),
            u"<?xml version=\"1.0\"?><Box><Other/><Item name=\"a\"/><Item name=\"b\"/><Item name=\"c\"/>"
            u"<Item name=\"d\"/><Inner><Item name=\"inner\"/></Inner></Box>");

  // A second access to a structured child reaches the same element.
  EXPECT_EQ(box->Get_Inner(), box->Get_Inner());
  EXPECT_EQ(box->Get_Inner()->Get_Items()->GetCount(), 1);

  // Children of unregistered tags are plain nodes.
  TIntf<IXMLNode> other = box->GetChildNodes()->FindNode(u"Other");
  EXPECT_FALSE(Supports<IXMLItem>(other));
  EXPECT_TRUE(Supports<IXMLItem>(box->GetChildNodes()->FindNode(u"Item")));

  items->Delete(1);
  EXPECT_EQ(items->Remove(items->GetNode(0)), 0);
  EXPECT_EQ(items->Remove(other), -1);
  ASSERT_EQ(items->GetCount(), 2);
  EXPECT_EQ(items->Get_Item(0)->Get_Name(), u"c");
  EXPECT_THROW(items->Insert(3), EListError);
  items->Clear();
  EXPECT_EQ(items->GetCount(), 0);
  EXPECT_TRUE(box->GetChildNodes()->FindNode(u"Other"));
}

TEST(XMLBinding, ListsStayCurrentThroughInterleavedChanges) {
  // Two collections over one parent and its child list, edited in a seeded random order; after
  // every step each must agree with the document's own text.
  TIntf<IXMLDocument> doc = NewXMLDocument();
  TIntf<IXMLBox> box = GetBox(doc);
  TIntf<IXMLItemList> items = box->Get_Items();
  TIntf<IXMLNodeList> kids = box->GetChildNodes();
  std::mt19937 rng(20240611);
  int next = 0;
  for (int step = 0; step < 400; ++step) {
    const Integer count = items->GetCount();
    switch (rng() % 6) {
      case 0: items->Add()->Set_Name(IntToStr(next++)); break;
      case 1: items->Insert(static_cast<Integer>(rng() % (count + 1)))->Set_Name(IntToStr(next++)); break;
      case 2: if (count > 0) items->Delete(static_cast<Integer>(rng() % count)); break;
      case 3: box->AddChild(u"Other")->SetText(u"x"); break;
      case 4: box->AddChild(u"Other", static_cast<Integer>(rng() % (kids->GetCount() + 1))); break;
      case 5: if (kids->GetCount() > 0) kids->Delete(static_cast<Integer>(rng() % kids->GetCount())); break;
    }
    TIntf<IXMLDocument> copy = NewXMLDocument();
    copy->LoadFromXML(doc->GetXML());
    TIntf<IXMLNodeList> expected = copy->GetDocumentElement()->GetChildNodes();
    ASSERT_EQ(kids->GetCount(), expected->GetCount()) << step;
    std::vector<String> names;
    for (Integer i = 0; i < expected->GetCount(); ++i) {
      EXPECT_EQ(kids->GetNode(i)->GetNodeName(), expected->GetNode(i)->GetNodeName()) << step;
      if (expected->GetNode(i)->GetNodeName() == u"Item")
        names.push_back(expected->GetNode(i)->GetAttribute(u"name").value_or(String()));
    }
    ASSERT_EQ(items->GetCount(), static_cast<Integer>(names.size())) << step;
    for (Integer i = 0; i < items->GetCount(); ++i) EXPECT_EQ(items->Get_Item(i)->Get_Name(), names[i]) << step;
  }
}

TEST(XMLBinding, LoadedDocumentBindsByRootTag) {
  TIntf<IXMLDocument> doc = Parse(u"<Box><Item name=\"x\"/><Item name=\"y\"/></Box>");
  TIntf<IXMLBox> box = GetBox(doc);
  ASSERT_EQ(box->Get_Items()->GetCount(), 2);
  EXPECT_EQ(box->Get_Items()->Get_Item(1)->Get_Name(), u"y");
  EXPECT_EQ(box->Get_Inner()->Get_Items()->GetCount(), 0);

  // Another root tag is not bound: the conversion to the binding fails.
  EXPECT_THROW(GetBox(Parse(u"<Crate/>")), EIntfCastError);

  // A document element reached before the binding is rebound to the class.
  TIntf<IXMLDocument> early = Parse(u"<Box/>");
  EXPECT_FALSE(Supports<IXMLBox>(early->GetDocumentElement()));
  EXPECT_TRUE(GetBox(early));
}

TEST(XMLLoad, MalformedDocumentsRaiseReadableErrors) {
  struct Case {
    const char16_t* Text;
    const char16_t* Reason;
  } cases[] = {
      {u"", u"No document element found"},
      {u"<a>", u"Start-end tags mismatch"},
      {u"<a></b>", u"Start-end tags mismatch"},
      {u"<a x=1/>", u"Error parsing element attribute"},
      {u"<a/><b/>", u"Only one top level element"},
      {u"text<a/>", u"Text is not allowed outside the document element"},
      {u"<a/>tail", u"Text is not allowed outside the document element"},
      {u"<a x='1' x='2'/>", u"Attribute \"x\" appears twice in element \"a\""},
      {u"<a/><?xml version='1.0'?>", u"The XML declaration must come first"},
  };
  for (const Case& c : cases) {
    const String message = ParseError(c.Text);
    EXPECT_NE(message.find(c.Reason), String::npos) << StringToUtf8(c.Text) << " -> " << StringToUtf8(message);
    EXPECT_NE(message.find(u"(offset "), String::npos) << StringToUtf8(message);
  }
}

TEST(XMLLoad, DocumentTypeDefinitionsAreRefused) {
  for (const char16_t* text : {
           u"<!DOCTYPE r><r/>",
           u"<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><r>&b;</r>",
           u"<!DOCTYPE r SYSTEM \"file:///etc/passwd\"><r/>",
       }) {
    const String message = ParseError(text);
    EXPECT_NE(message.find(u"document type definition"), String::npos) << StringToUtf8(message);
  }
}

TEST(XMLLoad, FailedLoadLeavesTheDocumentAsItWas) {
  TIntf<IXMLDocument> doc = Parse(u"<r><a>1</a></r>");
  TIntf<IXMLNode> a = doc->GetDocumentElement()->GetChildNodes()->FindNode(u"a");
  EXPECT_THROW(doc->LoadFromXML(u"<r><a>2</a>"), EDOMParseError);
  EXPECT_THROW(doc->LoadFromXML(u"<!DOCTYPE r><r/>"), EDOMParseError);
  EXPECT_EQ(a->GetText(), u"1");
  EXPECT_EQ(doc->GetXML(), u"<r><a>1</a></r>");
}

TEST(XMLLoad, EncodingsFromByteOrderMarkOrDeclaration) {
  const String text = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><r>\u00e9\u4e2d\U0001F600</r>";
  auto load = [](const TBytes& bytes) {
    TBytesStream stream(bytes);
    TIntf<IXMLDocument> doc = NewXMLDocument();
    doc->LoadFromStream(&stream);
    return doc;
  };
  for (TEncoding* enc : {TEncoding::Unicode(), TEncoding::BigEndianUnicode(), TEncoding::UTF8()}) {
    TBytes bytes = enc->GetPreamble();
    const TBytes body = enc->GetBytes(text);
    bytes.insert(bytes.end(), body.begin(), body.end());
    TIntf<IXMLDocument> doc = load(bytes);
    EXPECT_EQ(doc->GetDocumentElement()->GetText(), u"\u00e9\u4e2d\U0001F600") << StringToUtf8(enc->ClassName());
    // The document is saved as UTF-8; the loaded encoding name is not carried over.
    EXPECT_EQ(doc->GetXML().find(u"encoding"), String::npos);
  }
  // Bytes that are not valid in the document's encoding are refused, not replaced.
  for (const std::string& bad : {std::string("<r>\xff</r>"), std::string("<r a=\"\xc0\xaf\"/>"),
                                 std::string("<r\xed\xa0\x80/>"),
                                 std::string("\xfe\xff\x00<\x00r\x00>\xdc\x00\x00<\x00/\x00r\x00>", 18)}) {
    try {
      load(TBytes(bad.begin(), bad.end()));
      ADD_FAILURE() << bad;
    } catch (const EDOMParseError& e) {
      EXPECT_NE(e.Message().find(u"not valid in the document's encoding"), String::npos);
    }
  }
  EXPECT_THROW(Parse(String(u"<r>") + Char(0xD800) + u"</r>"), EDOMParseError);
  // A declared single-byte encoding without a byte-order mark.
  const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xe9</r>";
  EXPECT_EQ(load(TBytes(latin1.begin(), latin1.end()))->GetDocumentElement()->GetText(), u"\u00e9");
}

TEST(XMLLoad, CodeZeroIsRefusedInEveryEncoding) {
  // Each text once with a NUL and once with a space in its place: the first is refused in every
  // encoding (the rest of the document is not dropped), the second loads.
  const std::u16string texts[] = {
      u"<r/>#<!--x-->", u"<r>a#b</r>", u"<r a='#'/>", u"<!--#--><r/>", u"<r><!--#--></r>", u"<r/>#",
  };
  auto bytes = [](const std::u16string& text, TEncoding* enc, bool mark) {
    TBytes b = mark ? enc->GetPreamble() : TBytes();
    const TBytes body = enc->GetBytes(text);
    b.insert(b.end(), body.begin(), body.end());
    return b;
  };
  auto load = [](const TBytes& b) {
    TBytesStream stream(b);
    NewXMLDocument()->LoadFromStream(&stream);
  };
  for (const std::u16string& t : texts) {
    std::u16string nul = t, blank = t;
    std::replace(nul.begin(), nul.end(), u'#', u'\0');
    std::replace(blank.begin(), blank.end(), u'#', u' ');
    EXPECT_NE(ParseError(nul).find(u"U+0000"), String::npos) << StringToUtf8(blank);
    EXPECT_EQ(ParseError(blank), u"<loaded>") << StringToUtf8(blank);
    for (TEncoding* enc : {TEncoding::UTF8(), TEncoding::Unicode(), TEncoding::BigEndianUnicode()})
      for (const bool mark : {false, true}) {
        const std::string where = StringToUtf8(blank) + " " + StringToUtf8(enc->ClassName()) + (mark ? " marked" : "");
        EXPECT_NO_THROW(load(bytes(blank, enc, mark))) << where;
        try {
          load(bytes(nul, enc, mark));
          ADD_FAILURE() << where;
        } catch (const EDOMParseError& e) {
          EXPECT_NE(e.Message().find(u"U+0000"), String::npos) << where << ": " << StringToUtf8(e.Message());
        }
      }
  }
  // A reference to code 0 is refused as the character itself is; the references and text
  // beside it read as written.
  for (const char16_t* text : {u"<r>a&#0;b</r>", u"<r>a&#x0;b</r>", u"<r>a&#X00;b</r>", u"<r a='x&#000;y'/>",
                               u"<r><s>&#0;</s></r>"})
    EXPECT_NE(ParseError(text).find(u"U+0000"), String::npos) << StringToUtf8(text);
  const std::pair<const char16_t*, const char16_t*> valid[] = {
      {u"<r>a&#48;b</r>", u"a0b"},      {u"<r>a&#x30;b</r>", u"a0b"}, {u"<r>&#10;&#x0A;</r>", u"\n\n"},
      {u"<r><![CDATA[&#0;]]></r>", u"&#0;"}, {u"<r>&amp;#0;</r>", u"&#0;"},  {u"<r>&#0</r>", u"&#0"},
      {u"<r><!--&#0;-->x</r>", u"x"},
  };
  for (const auto& [text, value] : valid)
    EXPECT_EQ(Parse(text)->GetDocumentElement()->GetText(), value) << StringToUtf8(text);
  // UTF-32 in both byte orders, told by how the text starts.
  for (const bool big : {false, true}) {
    for (const char* text : {"<r/> ", "<r/>\0"}) {
      TBytes b;
      for (const char* c = text; c < text + 5; ++c) {
        const uint8_t unit[4] = {static_cast<uint8_t>(*c), 0, 0, 0};
        for (int k = 0; k < 4; ++k) b.push_back(unit[big ? 3 - k : k]);
      }
      if (text[4] == ' ') EXPECT_NO_THROW(load(b)) << big;
      else EXPECT_THROW(load(b), EDOMParseError) << big;
    }
  }
}

TEST(XMLLoad, FilesLoadAndMissingFilesRaise) {
  const String name = Utf8ToString(testing::TempDir()) + u"xmldoc_file_test.xml";
  TIntf<IXMLDocument> doc = NewXMLDocument();
  doc->AddChild(u"r")->SetText(u"x");
  doc->SaveToFile(name);
  EXPECT_EQ(LoadXMLDocument(name)->GetDocumentElement()->GetText(), u"x");
  EXPECT_THROW(LoadXMLDocument(name + u".missing"), EFOpenError);
}

TEST(XMLLoad, DeepNestingLoadsWithoutExhaustingTheStack) {
  constexpr int kDepth = 200000;
  String text;
  for (int i = 0; i < kDepth; ++i) text += u"<a>";
  for (int i = 0; i < kDepth; ++i) text += u"</a>";
  TIntf<IXMLDocument> doc = Parse(text);
  EXPECT_EQ(doc->GetDocumentElement()->GetNodeName(), u"a");
  EXPECT_EQ(doc->GetXML().size(), static_cast<size_t>(kDepth) * 7 - 3);
  doc->GetDocumentElement()->GetChildNodes()->Clear();
  EXPECT_FALSE(doc->GetDocumentElement()->HasChildNodes());
}

TEST(XMLDocument, CountNestedElementsFollowsOneTagAndStopsPastTheLimit) {
  // Counted: the root and each "c" below a counted element; a "c" under another tag, or the
  // other tags themselves, are not.
  TIntf<IXMLDocument> doc =
      Parse(u"<c><c><c/><x><c/></x>text<c><c/></c></c><!--c--><c/><y/></c>");
  const TIntf<IXMLNode> root = doc->GetDocumentElement();
  EXPECT_EQ(CountNestedElements(root.Get(), u"c", 100), 6);
  EXPECT_EQ(CountNestedElements(root.Get(), u"x", 100), 1);
  // Counting stops at Limit + 1.
  EXPECT_EQ(CountNestedElements(root.Get(), u"c", 6), 6);
  EXPECT_EQ(CountNestedElements(root.Get(), u"c", 3), 4);
  EXPECT_EQ(CountNestedElements(root.Get(), u"c", 0), 1);
  // A text node, a removed element and nil are no elements of a document.
  EXPECT_EQ(CountNestedElements(root->GetChildNodes()->GetNode(0)->GetChildNodes()->GetNode(2).Get(), u"c", 9), 0);
  const TIntf<IXMLNode> first = root->GetChildNodes()->GetNode(0);
  root->GetChildNodes()->Delete(0);
  EXPECT_EQ(CountNestedElements(first.Get(), u"c", 9), 0);
  EXPECT_EQ(CountNestedElements(nullptr, u"c", 9), 0);
  EXPECT_EQ(CountNestedElements(root.Get(), u"c", 100), 2);

  // A deep nesting is counted without recursion.
  constexpr int kDepth = 200000;
  String deep;
  for (int i = 0; i < kDepth; ++i) deep += u"<c>";
  for (int i = 0; i < kDepth; ++i) deep += u"</c>";
  EXPECT_EQ(CountNestedElements(Parse(deep)->GetDocumentElement().Get(), u"c", kDepth), kDepth);
}

TEST(XMLDocument, TransientNodeObjectsGoWithTheirLastReference) {
  TIntf<IXMLDocument> doc = Parse(u"<Box><Item/><Item/><Item/><Inner><Item/></Inner></Box>");
  const TIntf<IXMLBox> box = GetBox(doc);
  const auto mark = [](const TIntf<IXMLItem>& Item) -> int& { return dynamic_cast<TXMLItem*>(Item.Get())->Mark; };
  // Outside a scope a node object lives as long as its document.
  mark(box->Get_Items()->Get_Item(0)) = 1;
  EXPECT_EQ(mark(box->Get_Items()->Get_Item(0)), 1);
  TIntf<IXMLItem> held;
  {
    const TXMLTransientNodes scope(box.Get());
    EXPECT_EQ(mark(box->Get_Items()->Get_Item(0)), 1);  // made before the scope: kept
    // Made inside: gone with its last reference, made anew when reached again.
    mark(box->Get_Items()->Get_Item(1)) = 2;
    EXPECT_EQ(mark(box->Get_Items()->Get_Item(1)), 0);
    held = box->Get_Items()->Get_Item(1);
    mark(held) = 3;
    EXPECT_EQ(mark(box->Get_Items()->Get_Item(1)), 3);
    // A reference to a node's collection keeps the node.
    const TIntf<IXMLItemList> inner = box->Get_Inner()->Get_Items();
    inner->Add()->Set_Name(u"added");
    EXPECT_EQ(inner->GetCount(), 2);
    EXPECT_EQ(inner->Get_Item(1)->Get_Name(), u"added");
    // Deleting elements: a node still held is detached as before.
    const TIntf<IXMLItem> third = box->Get_Items()->Get_Item(2);
    box->Get_Items()->Delete(2);
    EXPECT_THROW(third->Get_Name(), EXMLDocError);
    box->Get_Inner()->Get_Items()->Delete(0);
    EXPECT_EQ(box->Get_Inner()->Get_Items()->Get_Item(0)->Get_Name(), u"added");
  }
  // Still referenced after the scope: the same object until its last reference goes.
  EXPECT_EQ(mark(box->Get_Items()->Get_Item(1)), 3);
  held = nullptr;
  mark(box->Get_Items()->Get_Item(1)) = 4;  // made outside a scope now: kept
  EXPECT_EQ(mark(box->Get_Items()->Get_Item(1)), 4);
  EXPECT_EQ(doc->GetXML(), u"<Box><Item/><Item/><Inner><Item name=\"added\"/></Inner></Box>");

  // New content detaches what is held and frees the rest.
  {
    const TXMLTransientNodes scope(box.Get());
    held = box->Get_Inner()->Get_Items()->Get_Item(0);
    doc->LoadFromXML(u"<Box/>");
  }
  EXPECT_THROW(held->Get_Name(), EXMLDocError);
  EXPECT_EQ(GetBox(doc)->Get_Items()->GetCount(), 0);
  // A node of no document opens no scope.
  EXPECT_NO_THROW(TXMLTransientNodes(nullptr));
}

// Seeded texts of every awkward character, as element text and as attribute values: save,
// load and save give the same text and the same document. What XML cannot hold (U+0000, a
// lone surrogate) is refused when set, and the document keeps its old value.
TEST(XMLDocument, EveryTextRoundTripsOrIsRefusedWhenSet) {
  for (const bool indent : {false, true}) {
    for (const String& value : roundtrip::EdgeTexts(indent ? 7 : 8)) {
      SCOPED_TRACE(StringToUtf8(value));
      TIntf<IXMLDocument> doc = NewXMLDocument();
      if (indent) doc->SetOptions(TXMLDocOptions{TXMLDocOption::doNodeAutoIndent});
      TIntf<IXMLNode> root = doc->AddChild(u"r");
      root->SetAttribute(u"v", u"old");
      TIntf<IXMLNode> text = root->AddChild(u"t");
      text->SetText(u"old");
      if (value.find(u'\0') != String::npos || roundtrip::HasLoneSurrogate(value)) {
        EXPECT_THROW(root->SetAttribute(u"v", value), EXMLDocError);
        EXPECT_THROW(text->SetText(value), EXMLDocError);
        EXPECT_EQ(root->GetAttribute(u"v"), TXMLValue(u"old"));
        EXPECT_EQ(text->GetText(), u"old");
        continue;
      }
      root->SetAttribute(u"v", value);
      text->SetText(value);
      ExpectTextAndAttributeReadBack(doc, value, indent);
    }
  }
}

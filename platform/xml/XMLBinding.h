// Value binding for the XML data-binding classes: the value kinds with their text forms and
// read rules, access to value elements, text elements, attributes and structured children,
// the generic collections of bound items and of values, and the Get, Load and New functions
// of a document root.
//
// Value kinds, by C++ type:
//   Integer   decimal text; read as a 32-bit integer
//   Cardinal  decimal text 0..4294967295; other numbers are refused
//   Byte      decimal text 0..255; other numbers are refused
//   Single    the value widened to double, as text; read as a double, then narrowed
//   Double    shortest decimal text that reads back to the same double, with a "." whatever
//             the process's number settings; "nan" and "inf" are refused when read
//   bool      "true" or "false"; reads true exactly when the text, lower-cased, is "true"
//   String    the text itself, blanks included
// A value element that is absent, or present without text, reads as the field's default; so
// does one of any kind but String whose text is blank.
// Text that does not convert raises EConvertError.
#pragma once

#include <cstddef>
#include <type_traits>

#include "platform/rtl/EnumNames.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Types.h"
#include "platform/xml/XMLDoc.h"
#include "platform/xml/XMLSpace.h"

namespace kv {

// The text form of a value (the writers' form).
String ToXML(Integer Value);
String ToXML(Cardinal Value);
String ToXML(Byte Value);
String ToXML(Single Value);
String ToXML(Double Value);
String ToXML(bool Value);
inline String ToXML(const String& Value) { return Value; }

// A double narrowed to the single that a document stores. A finite value beyond the single
// range becomes the largest single of its sign (so that what is written reads back);
// infinities and NaN stay what they are.
Single NarrowToSingle(Double Value);

// Reads present text as a value of kind T (Integer, Cardinal, Byte, Single, Double, bool or
// String).
template <class T>
T FromXML(StringView Text);
template <>
Integer FromXML<Integer>(StringView Text);
template <>
Cardinal FromXML<Cardinal>(StringView Text);
template <>
Byte FromXML<Byte>(StringView Text);
template <>
Single FromXML<Single>(StringView Text);
template <>
Double FromXML<Double>(StringView Text);
template <>
bool FromXML<bool>(StringView Text);
template <>
String FromXML<String>(StringView Text);

// The general text-to-Boolean conversion of the Boolean value lists: "true" and "false" in any
// letter case, or a number (0 is false). Other text raises EConvertError.
bool XMLListToBoolean(StringView Text);

// The node value of Parent's first child element of the tag; null when there is none or it
// has no text.
TXMLValue GetChildValue(IXMLNode* Parent, StringView Tag);
// Sets the node value of Parent's first child element of the tag, which is appended to
// Parent's children when absent; a second write replaces the text of the same element.
void SetChildValue(IXMLNode* Parent, StringView Tag, const TXMLValue& Value);
// Parent's first child element of the tag, appended empty when absent.
TIntf<IXMLNode> GetChildElement(IXMLNode* Parent, StringView Tag);

// A value element: the default when absent or without text. Blank text (only XML white space)
// is a value of a string, and for any other kind as good as no text: a number or a switch
// written by a pretty-printer as an element holding indentation reads as its default.
template <class T>
T ReadChild(IXMLNode* Parent, StringView Tag, const T& Default = T{}) {
  const TXMLValue v = GetChildValue(Parent, Tag);
  if (!v) return Default;
  if constexpr (!std::is_same_v<T, String>)
    if (IsXMLBlank(StringView(*v))) return Default;
  return FromXML<T>(*v);
}
template <class T>
void WriteChild(IXMLNode* Parent, StringView Tag, const T& Value) {
  SetChildValue(Parent, Tag, ToXML(Value));
}
// A text element: the element's text, "" when it is absent or has none.
String ReadChildText(IXMLNode* Parent, StringView Tag);

// An enumeration value read from a document by its name (the letters A to Z without case),
// with the XML white space around the name ignored, as pretty-printers put it there: true and
// Value set when the name is one of E's, false and Value unchanged otherwise.
template <HasEnumNames E>
bool TryEnumFromXML(StringView Name, E& Value) {
  return TryGetEnumValue(TrimXMLSpace(Name), Value);
}

// An attribute: the default when absent.
template <class T>
T ReadAttribute(IXMLNode* Node, StringView Name, const T& Default = T{}) {
  const TXMLValue v = Node->GetAttribute(Name);
  return v ? FromXML<T>(*v) : Default;
}
template <class T>
void WriteAttribute(IXMLNode* Node, StringView Name, const T& Value) {
  Node->SetAttribute(Name, ToXML(Value));
}

// A structured child bound to its registered class, appended empty when absent.
template <class I>
TIntf<I> GetChildBinding(IXMLNode* Parent, StringView Tag) {
  return IntfCast<I>(GetChildElement(Parent, Tag));
}

// A name (of an element, or of a binding class) given as a template argument, as in
// TXMLItemList<IXMLDnaTypeList, u"TXMLDnaTypeList">.
// Thread safety: a constant; any thread.
template <size_t N>
struct TXMLName {
  char16_t Text[N] = {};
  // Implicit, so that a string literal converts.
  constexpr TXMLName(const char16_t (&Value)[N]) {
    for (size_t i = 0; i < N; ++i) Text[i] = Value[i];
  }
  constexpr StringView View() const { return StringView(Text, N - 1); }
};

// ---- Collections of bound items ---------------------------------------------------------
// A collection whose items are bound to the interface Item: Add appends an item, Insert puts
// one before the item at Index (-1 or Count append). A document's own collection interface
// derives from it (or from IXMLItemList) and gives itself an IID.
template <class Item>
struct IXMLItemCollection : virtual IXMLNodeCollection {
  using TItem = Item;
  virtual TIntf<Item> Add() = 0;
  virtual TIntf<Item> Insert(Integer Index) = 0;
};

// An item collection whose items are read by index through Get_Item, answering for Id.
template <class Item, TGUID Id>
struct IXMLItemList : virtual IXMLItemCollection<Item> {
  static constexpr TGUID IID = Id;
  virtual TIntf<Item> Get_Item(Integer Index) = 0;
};

// The class of a collection interface Intf derived from IXMLItemCollection: Add and Insert, and
// ItemAt for the collection's own getter.
// Thread safety: one thread at a time, readers included (as every node of a document).
template <class Intf>
class TXMLItemCollection : public TXMLNodeCollection, public virtual Intf {
 public:
  using TItem = typename Intf::TItem;

  TIntf<TItem> Add() override { return IntfCast<TItem>(AddItem(-1)); }
  TIntf<TItem> Insert(Integer Index) override { return IntfCast<TItem>(AddItem(Index)); }

 protected:
  TIntf<TItem> ItemAt(Integer Index) { return IntfCast<TItem>(GetNode(Index)); }
  // For a collection that is an element of its own (made by its document functions or
  // registered as a child): its items are its children of ItemTag, bound to ItemClass.
  void BindItems(StringView ItemTag, TClass ItemClass) {
    RegisterChildNode(ItemTag, ItemClass);
    SetItemTag(ItemTag);
    SetItemInterface(TItem::IID);
  }
};

// The class of a list interface Intf (an IXMLItemList), registered under the class name Name.
// The node that owns the list makes it with CreateCollection, naming the item tag.
// Thread safety: one thread at a time, readers included (as every node of a document).
template <class Intf, TXMLName Name>
class TXMLItemList : public TXMLItemCollection<Intf> {
  KV_CLASS_NAMED(TXMLItemList, TXMLNodeCollection, Name.Text)
  KV_INTERFACES(TXMLNodeCollection, Intf)
 public:
  TIntf<typename Intf::TItem> Get_Item(Integer Index) override { return this->ItemAt(Index); }
};

// ---- Collections of values -----------------------------------------------------------------
// Repeated value elements of one tag, each holding one value of kind T (see the value kinds at
// the top), answering for Id. Items are read with no absent test: an item without text reads
// as its text "" converts; Booleans read through the general conversion XMLListToBoolean.
template <class T, TGUID Id>
struct IXMLValueList : virtual IXMLNodeCollection {
  static constexpr TGUID IID = Id;
  using TValue = T;
  using TValueParam = std::conditional_t<std::is_scalar_v<T>, T, const T&>;
  virtual TIntf<IXMLNode> Add(TValueParam Value) = 0;
  virtual TIntf<IXMLNode> Insert(Integer Index, TValueParam Value) = 0;
  virtual T Get_Item(Integer Index) = 0;
};

// The class of a value list interface Intf (an IXMLValueList), registered under the class
// name Name.
// Thread safety: one thread at a time, readers included (as every node of a document).
template <class Intf, TXMLName Name>
class TXMLValueList : public TXMLNodeCollection, public virtual Intf {
  KV_CLASS_NAMED(TXMLValueList, TXMLNodeCollection, Name.Text)
  KV_INTERFACES(TXMLNodeCollection, Intf)
 public:
  using TValue = typename Intf::TValue;
  using TValueParam = typename Intf::TValueParam;

  TIntf<IXMLNode> Add(TValueParam Value) override { return WithValue(AddItem(-1), Value); }
  TIntf<IXMLNode> Insert(Integer Index, TValueParam Value) override { return WithValue(AddItem(Index), Value); }
  TValue Get_Item(Integer Index) override {
    const String text = GetNode(Index)->GetText();
    if constexpr (std::is_same_v<TValue, bool>)
      return XMLListToBoolean(text);
    else
      return FromXML<TValue>(text);
  }

 private:
  // Gives a new item element its value text and returns the item.
  static TIntf<IXMLNode> WithValue(const TIntf<IXMLNode>& Item, TValueParam Value) {
    Item->SetNodeValue(ToXML(Value));
    return Item;
  }
};

// The three document functions of a root: bind a document's root element (creating it when
// the document has none), load a file and bind it, make a new "1.0" document and bind it.
// A document element of another tag raises EIntfCastError naming the element expected and the
// one found; the errors of a load name the file.
void CheckDocumentRoot(const TIntf<IXMLDocument>& Doc, StringView RootTag);
template <class I>
TIntf<I> GetDocumentRoot(const TIntf<IXMLDocument>& Doc, StringView RootTag, TClass RootClass) {
  CheckDocumentRoot(Doc, RootTag);
  return IntfCast<I>(GetDocBinding(Doc, RootTag, RootClass));
}
template <class I>
TIntf<I> LoadDocumentRoot(const String& FileName, StringView RootTag, TClass RootClass) {
  try {
    return GetDocumentRoot<I>(LoadXMLDocument(FileName), RootTag, RootClass);
  } catch (Exception& e) {
    NameFileInMessage(e, FileName);
    throw;
  }
}
template <class I>
TIntf<I> NewDocumentRoot(StringView RootTag, TClass RootClass) {
  return GetDocumentRoot<I>(NewXMLDocument(), RootTag, RootClass);
}

}  // namespace kv

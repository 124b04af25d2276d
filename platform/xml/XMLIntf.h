// The XML document object model as interfaces: documents, nodes, node lists and the node
// collections of the data-binding layer.
//
// Every interface here derives *virtually* from its base so that a binding class can implement
// a derived binding interface while inheriting the implementation of the base one:
//     struct IXMLFoo : virtual IXMLNode { ... };
//     struct IXMLBar : virtual IXMLFoo { ... };
//     class TXMLBar : public TXMLFoo, public virtual IXMLBar { ... };
//
// Node objects belong to their document: a counted reference to a node (or a node list) also
// keeps its document alive, and a node lives as long as its document does. A node removed from
// its document stays a valid object, but every operation on it raises EXMLDocError.
#pragma once

#include <optional>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Types.h"

namespace kv {

class TStream;

// Errors of the XML layer: misuse of nodes and documents.
KV_DECLARE_EXCEPTION(EXMLDocError, Exception);
// A document that cannot be loaded: not well-formed, a document type definition, no element.
KV_DECLARE_EXCEPTION(EDOMParseError, EXMLDocError);

enum class TNodeType { ntElement, ntAttribute, ntText, ntCData, ntComment, ntProcessingInstr };

enum class TXMLDocOption {
  doNodeAutoIndent  // saved text puts every node on its own line, indented by depth
};
using TXMLDocOptions = TSet<TXMLDocOption>;

// A node value: the text, or null (an element without text).
using TXMLValue = std::optional<String>;

struct IXMLNodeList;
struct IXMLDocument;

// Thread safety: that of the object that implements it (reference counting itself is atomic).
struct IXMLNode : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{8D7E9D26-B3B5-4097-8467-3C2039075D16}");

  virtual TNodeType GetNodeType() const = 0;
  // The tag of an element, the name of an attribute or processing instruction, "#text",
  // "#cdata-section" or "#comment".
  virtual String GetNodeName() const = 0;
  // An element's value is its text: null when it has no text; EXMLDocError when it has child
  // elements. Other nodes give their own value.
  virtual TXMLValue GetNodeValue() const = 0;
  // On an element, replaces its text; null or empty text leaves it without text.
  virtual void SetNodeValue(const TXMLValue& Value) = 0;
  // The node value with null read as the empty string.
  virtual String GetText() const = 0;
  virtual void SetText(StringView Value) = 0;
  // True for an element holding text and no child elements.
  virtual bool GetIsTextElement() const = 0;
  virtual bool HasChildNodes() const = 0;

  // The children in document order: elements, text, CDATA sections, comments and
  // processing instructions. Text that is only XML white space is not among them: a loaded
  // document keeps it only as the whole content of an element, where it is the element's
  // value (GetNodeValue, GetText) and not structure, so an element that a pretty-printer
  // filled with indentation has no children; indentation between child elements is dropped.
  virtual TIntf<IXMLNodeList> GetChildNodes() = 0;
  // The attributes of an element as nodes (empty for other nodes).
  virtual TIntf<IXMLNodeList> GetAttributeNodes() = 0;
  virtual bool HasAttribute(StringView Name) const = 0;
  // The attribute's value; null when the element has no such attribute.
  virtual TXMLValue GetAttribute(StringView Name) const = 0;
  // Sets the attribute, adding it when absent; null removes it.
  virtual void SetAttribute(StringView Name, const TXMLValue& Value) = 0;

  // Adds a child element: at the end for Index -1, otherwise before the child at position
  // Index of GetChildNodes (Index = count appends). Returns the new element's node.
  virtual TIntf<IXMLNode> AddChild(StringView TagName, Integer Index = -1) = 0;
  // The parent element (the owner element of an attribute); nil for the document element.
  virtual TIntf<IXMLNode> GetParentNode() = 0;
  virtual TIntf<IXMLDocument> GetOwnerDocument() = 0;
  // The node as XML text.
  virtual String GetXML() const = 0;
};

// A live list over the children (or the attributes) of a node.
// Thread safety: that of the object that implements it (reference counting itself is atomic).
struct IXMLNodeList : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{A055B3D4-A43F-4F24-A743-C8D955D02DC8}");

  virtual Integer GetCount() const = 0;
  // EListError "List index out of bounds (%d)" outside 0..Count-1.
  virtual TIntf<IXMLNode> GetNode(Integer Index) = 0;
  // The first node with the name (for a child list, the first element of that tag); nil
  // when there is none.
  virtual TIntf<IXMLNode> FindNode(StringView NodeName) = 0;
  virtual Integer IndexOf(StringView NodeName) const = 0;
  virtual Integer IndexOf(const TIntf<IXMLNode>& Node) const = 0;
  virtual void Delete(Integer Index) = 0;
  // Removes the node when it is in the list and returns its former index, else -1.
  virtual Integer Remove(const TIntf<IXMLNode>& Node) = 0;
  virtual void Clear() = 0;
};

// A node whose items are the child elements of one tag (the item tag) of an element: either
// its own element, or the element of the node that created it as a view.
// Thread safety: that of the object that implements it (reference counting itself is atomic).
struct IXMLNodeCollection : virtual IXMLNode {
  static constexpr TGUID IID = TGUID::Parse("{5A159ECF-864F-48AF-922D-D95B2626D514}");

  virtual Integer GetCount() const = 0;
  // The item at Index (0-based, document order); EListError outside 0..Count-1.
  virtual TIntf<IXMLNode> GetNode(Integer Index) = 0;
  virtual void Clear() = 0;
  virtual void Delete(Integer Index) = 0;
  // Removes the node when it is an item and returns its former index, else -1.
  virtual Integer Remove(const TIntf<IXMLNode>& Node) = 0;
};

// Thread safety: that of the object that implements it (reference counting itself is atomic).
struct IXMLDocument : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{78882188-81B6-459E-A795-390E1E5C42BA}");

  // The root element; nil when the document has none.
  virtual TIntf<IXMLNode> GetDocumentElement() = 0;
  // Creates the document element; EXMLDocError when the document has one.
  virtual TIntf<IXMLNode> AddChild(StringView TagName) = 0;
  // The node class that the document element gets when its tag is TagName.
  virtual void RegisterDocBinding(StringView TagName, TClass DocNodeClass) = 0;

  virtual TXMLDocOptions GetOptions() const = 0;
  virtual void SetOptions(TXMLDocOptions Value) = 0;
  // The version of the XML declaration; empty when the document has none.
  virtual String GetVersion() const = 0;

  // Loading replaces the whole content, or, when the text cannot be loaded, raises and
  // leaves the document as it was. The encoding comes from the byte-order mark or the
  // declaration. Nodes of the former content are no longer part of the document.
  virtual void LoadFromFile(const String& FileName) = 0;
  // Reads the stream from its position to its end.
  virtual void LoadFromStream(TStream* Stream) = 0;
  virtual void LoadFromXML(StringView XML) = 0;

  // Saved text is UTF-8 without a byte-order mark.
  virtual void SaveToFile(const String& FileName) = 0;
  virtual void SaveToStream(TStream* Stream) = 0;
  virtual String GetXML() const = 0;
};

}  // namespace kv

// The XML document object model over pugixml, and the data-binding base classes.
//
// A document (TXMLDocument) owns the parsed tree and one node object per node reached so far.
// The node object of an element is created when the element is first reached; its class is
// the one that the parent's node registered for the tag (RegisterChildNode), or, for the
// document element, the document's root binding (RegisterDocBinding); otherwise TXMLNode.
//
// A binding is a node class per element kind with typed accessors:
//     struct IXMLPoint : virtual IXMLNode { static constexpr TGUID IID = ...; ... };
//     class TXMLPoint : public TXMLNode, public virtual IXMLPoint {
//       KV_CLASS(TXMLPoint, TXMLNode) KV_INTERFACES(TXMLNode, IXMLPoint)
//      public:
//       void AfterConstruction() override {
//         RegisterChildNode(u"Origin", TXMLPoint::StaticClass());
//         FItems = CreateCollection<IXMLItemList>(TXMLItemList::StaticClass(), IXMLItem::IID, u"Item");
//         TXMLNode::AfterConstruction();
//       }
//       ...
//      private:
//       IXMLItemList* FItems = nullptr;  // owned by this node
//     };
// Node classes are created through their class reference, so they keep the default
// constructor; their set-up belongs in AfterConstruction.
//
// Reference counts: node objects, node lists and collections count their references on the
// document that owns them, so any reference keeps the whole document alive, and all of them
// are freed with the document. Inside a TXMLTransientNodes scope the node objects made are
// freed with their last reference instead (a node's lists and collections count as references
// to it), so that a walk over a large document does not keep one object per element.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/xml/XMLIntf.h"

namespace pugi {
struct xml_node_struct;
struct xml_attribute_struct;
}  // namespace pugi

namespace kv {

class TXMLDocument;
class TXMLNodeList;
class TXMLNodeCollection;
class TXMLTransientNodes;

// The elements of the nesting of Tag under Node: Node itself and, level by level, every child
// element of the tag of an element counted. Counting stops once the count passes Limit (the
// result is then Limit + 1), so a nesting too large for a limit is refused for no more work than
// the limit. Only the tree is read: no node objects are made. 0 when Node is no element of a
// document.
Int64 CountNestedElements(IXMLNode* Node, StringView Tag, Int64 Limit);

// Thread safety: one thread at a time, readers included (reads create and cache node objects).
class TXMLNode : public TInterfacedObject, public virtual IXMLNode {
  KV_CLASS(TXMLNode, TInterfacedObject)
  KV_INTERFACES(TInterfacedObject, IXMLNode)
 public:
  TXMLNode();
  ~TXMLNode() override;

  // Counted on the owning document, and on the node itself (a collection made as a view of a
  // node counts on that node); a node that no document owns yet counts nothing.
  int32_t _AddRef() override;
  int32_t _Release() override;

  TNodeType GetNodeType() const override;
  String GetNodeName() const override;
  TXMLValue GetNodeValue() const override;
  void SetNodeValue(const TXMLValue& Value) override;
  String GetText() const override;
  void SetText(StringView Value) override;
  bool GetIsTextElement() const override;
  bool HasChildNodes() const override;
  TIntf<IXMLNodeList> GetChildNodes() override;
  TIntf<IXMLNodeList> GetAttributeNodes() override;
  bool HasAttribute(StringView Name) const override;
  TXMLValue GetAttribute(StringView Name) const override;
  void SetAttribute(StringView Name, const TXMLValue& Value) override;
  TIntf<IXMLNode> AddChild(StringView TagName, Integer Index = -1) override;
  TIntf<IXMLNode> GetParentNode() override;
  TIntf<IXMLDocument> GetOwnerDocument() override;
  String GetXML() const override;

 protected:
  // The node class for child elements of the tag (a TXMLNode descendant).
  void RegisterChildNode(StringView TagName, TClass ChildNodeClass);
  // Creates a collection of class CollectionClass (a TXMLNodeCollection descendant) as a
  // view over this node's child elements of ItemTag, whose items answer for ItemInterface.
  // The collection belongs to this node; the pointer stays valid as long as the node does.
  template <class I>
  I* CreateCollection(TClass CollectionClass, const TGUID& ItemInterface, StringView ItemTag);

 private:
  friend class TXMLDocument;
  friend class TXMLNodeList;
  friend class TXMLNodeCollection;
  friend class TXMLTransientNodes;
  friend Int64 CountNestedElements(IXMLNode* Node, StringView Tag, Int64 Limit);

  TXMLNodeCollection* DoCreateCollection(TClass CollectionClass, const TGUID& ItemInterface,
                                         StringView ItemTag);
  TClass ChildNodeClass(StringView TagName) const;
  void Attach(TXMLDocument* Document, TNodeType NodeType, pugi::xml_node_struct* Node,
              pugi::xml_attribute_struct* Attribute);
  void Detach();
  // The document, or EXMLDocError when the node is not (or no longer) part of one.
  TXMLDocument& Doc() const;
  // The element this node stands for, or EXMLDocError when it is not an element.
  pugi::xml_node_struct* Element() const;

  TXMLDocument* FDocument = nullptr;
  // The node whose view this collection is (CreateCollection): references count on it.
  TXMLNode* FOwnerNode = nullptr;
  // References held to this node (with its lists and view collections).
  std::atomic<int32_t> FRefs{0};
  // Made inside a TXMLTransientNodes scope: freed with its last reference.
  bool FTransient = false;
  pugi::xml_node_struct* FNode = nullptr;            // the node, or an attribute's owner
  pugi::xml_attribute_struct* FAttribute = nullptr;  // attribute nodes only
  TNodeType FNodeType = TNodeType::ntElement;
  bool FDetached = false;
  std::vector<std::pair<String, TClass>> FChildNodeClasses;
  std::vector<std::unique_ptr<TXMLNodeCollection>> FCollections;
  std::unique_ptr<TXMLNodeList> FChildNodes;
  std::unique_ptr<TXMLNodeList> FAttributeNodes;
};

// Thread safety: one thread at a time, readers included (reads create and cache node objects).
class TXMLNodeCollection : public TXMLNode, public virtual IXMLNodeCollection {
  KV_CLASS(TXMLNodeCollection, TXMLNode)
  KV_INTERFACES(TXMLNode, IXMLNodeCollection)
 public:
  TXMLNodeCollection();
  ~TXMLNodeCollection() override;

  Integer GetCount() const override;
  // Raises EIntfCastError when the item does not answer for the item interface.
  TIntf<IXMLNode> GetNode(Integer Index) override;
  void Clear() override;
  void Delete(Integer Index) override;
  Integer Remove(const TIntf<IXMLNode>& Node) override;

  const String& GetItemTag() const { return FItemTag; }
  const TGUID& GetItemInterface() const { return FItemInterface; }

 protected:
  void SetItemTag(StringView Value) { FItemTag = String(Value); }
  void SetItemInterface(const TGUID& Value) { FItemInterface = Value; }
  // A new, empty item element: appended after all children of the element for Index -1 or
  // Count, otherwise inserted before the item at Index. EListError for other indexes.
  TIntf<IXMLNode> AddItem(Integer Index);

 private:
  friend class TXMLNode;
  const std::vector<pugi::xml_node_struct*>& Items() const;
  TIntf<IXMLNode> ItemNode(pugi::xml_node_struct* Item);

  String FItemTag;
  TGUID FItemInterface = IXMLNode::IID;
  mutable std::vector<pugi::xml_node_struct*> FItems;
  mutable pugi::xml_node_struct* FItemsSeen = nullptr;  // the last child when cached
  mutable uint64_t FItemsVersion = 0;
  mutable bool FItemsValid = false;
};

template <class I>
I* TXMLNode::CreateCollection(TClass CollectionClass, const TGUID& ItemInterface, StringView ItemTag) {
  TXMLNodeCollection* c = DoCreateCollection(CollectionClass, ItemInterface, ItemTag);
  I* r = dynamic_cast<I*>(c);
  if (!r) RaiseNoInterface();
  return r;
}

// Thread safety: one thread at a time, readers included (reads create and cache node objects).
class TXMLDocument : public TInterfacedObject, public virtual IXMLDocument {
  KV_CLASS(TXMLDocument, TInterfacedObject)
  KV_INTERFACES(TInterfacedObject, IXMLDocument)
 public:
  // An empty document: no declaration, no element.
  TXMLDocument();
  ~TXMLDocument() override;

  TIntf<IXMLNode> GetDocumentElement() override;
  TIntf<IXMLNode> AddChild(StringView TagName) override;
  void RegisterDocBinding(StringView TagName, TClass DocNodeClass) override;
  TXMLDocOptions GetOptions() const override { return FOptions; }
  void SetOptions(TXMLDocOptions Value) override { FOptions = Value; }
  String GetVersion() const override;
  void LoadFromFile(const String& FileName) override;
  void LoadFromStream(TStream* Stream) override;
  void LoadFromXML(StringView XML) override;
  void SaveToFile(const String& FileName) override;
  void SaveToStream(TStream* Stream) override;
  String GetXML() const override;

  // Adds the declaration <?xml version="..."?> in front of the content (or changes its version).
  void SetVersion(StringView Version);

 private:
  friend class TXMLNode;
  friend class TXMLNodeList;
  friend class TXMLNodeCollection;
  friend class TXMLTransientNodes;
  struct TState;

  // The node object of a tree node, created on first use.
  TXMLNode* NodeFor(pugi::xml_node_struct* Node);
  TXMLNode* AttributeNodeFor(pugi::xml_node_struct* Owner, pugi::xml_attribute_struct* Attribute);
  TXMLNode* CreateNodeFor(pugi::xml_node_struct* Node);
  // Before a tree node or attribute is destroyed: its node objects (and those of everything
  // below it) leave the cache and are detached.
  void ForgetSubtree(pugi::xml_node_struct* Node);
  void ForgetAttribute(pugi::xml_attribute_struct* Attribute);
  void ForgetAll();
  // A node object that leaves the cache: detached and kept while it may be referenced, freed
  // at once when it is a transient node without references.
  void Retire(std::unique_ptr<TXMLNode> Node);
  // Frees a transient node whose last reference went, when the cache still holds it.
  void FreeTransient(TXMLNode* Node);
  // The change counts of a node's children and attributes, by which node lists and
  // collections know when their cached items are stale. AppendsFrom is the count from which on
  // every change of the children was an append at the end: a cache taken at that count or
  // later catches up by reading only the children after the last one it saw.
  struct TChanges {
    uint64_t Children = 0;
    uint64_t AppendsFrom = 0;
    uint64_t Attributes = 0;
  };
  const TChanges& ChangesOf(const pugi::xml_node_struct* Node) const;
  void ChildrenChanged(pugi::xml_node_struct* Node, bool Appended);
  void AttributesChanged(pugi::xml_node_struct* Node);
  void LoadFromBuffer(const void* Data, size_t Size, bool Utf16Native);

  std::unique_ptr<TState> FState;
  TXMLDocOptions FOptions;
  std::vector<std::pair<String, TClass>> FDocBindings;
};

// While a scope lives, the node objects that the document of a node makes for its elements and
// attributes are freed with their last reference instead of living as long as the document: a
// walk over a large document that keeps references only to the nodes it still uses then holds
// few node objects at a time (a node reached again is made anew). Node objects made before the
// scope stay as they were; those made inside and still referenced when it ends go with their
// last reference. Scopes nest. A node of no document opens no scope.
// Thread safety: as the document (one thread at a time).
class TXMLTransientNodes {
 public:
  explicit TXMLTransientNodes(IXMLNode* Node);
  ~TXMLTransientNodes();
  TXMLTransientNodes(const TXMLTransientNodes&) = delete;
  TXMLTransientNodes& operator=(const TXMLTransientNodes&) = delete;

 private:
  TIntf<IXMLDocument> FHold;  // keeps the document alive while the scope is open
  TXMLDocument* FDocument = nullptr;
};

// A new, empty document whose declaration has the version (by default "1.0").
TIntf<IXMLDocument> NewXMLDocument(StringView Version = u"1.0");
// Loads and parses a file into a new document; the load errors of LoadFromFile.
TIntf<IXMLDocument> LoadXMLDocument(const String& FileName);
// Binds the document element to DocNodeClass by its tag (see RegisterDocBinding) and returns
// it; a document without an element gets one with the tag.
TIntf<IXMLNode> GetDocBinding(const TIntf<IXMLDocument>& Doc, StringView TagName, TClass DocNodeClass);

}  // namespace kv

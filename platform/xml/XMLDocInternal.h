// Shared by the sources of the XMLDoc unit only: the document's state and the node list.
#pragma once

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/xml/XMLDoc.h"

namespace kv {

// Thread safety: one thread at a time, readers included (reads create and cache node objects).
struct TXMLDocument::TState {
  std::unique_ptr<pugi::xml_document> Tree = std::make_unique<pugi::xml_document>();
  // Node objects of the tree's nodes and attributes, by their tree address.
  std::unordered_map<const void*, std::unique_ptr<TXMLNode>> Cache;
  // Node objects that left the tree (or were replaced) but may still be referenced.
  std::vector<std::unique_ptr<TXMLNode>> Detached;
  // The change counts of the nodes whose children or attributes changed.
  std::unordered_map<const pugi::xml_node_struct*, TChanges> Changes;
  // Open TXMLTransientNodes scopes.
  int TransientScopes = 0;
};

// The children (or attributes) of a node as a live list.
// Thread safety: one thread at a time, readers included (the list caches its items).
class TXMLNodeList : public TInterfacedObject, public virtual IXMLNodeList {
  KV_CLASS(TXMLNodeList, TInterfacedObject)
  KV_INTERFACES(TInterfacedObject, IXMLNodeList)
 public:
  enum class TKind { lkChildren, lkAttributes };
  TXMLNodeList(TXMLNode* Owner, TKind Kind) : FOwner(Owner), FKind(Kind) {}

  int32_t _AddRef() override { return FOwner->_AddRef(); }
  int32_t _Release() override { return FOwner->_Release(); }

  Integer GetCount() const override;
  TIntf<IXMLNode> GetNode(Integer Index) override;
  TIntf<IXMLNode> FindNode(StringView NodeName) override;
  Integer IndexOf(StringView NodeName) const override;
  Integer IndexOf(const TIntf<IXMLNode>& Node) const override;
  void Delete(Integer Index) override;
  Integer Remove(const TIntf<IXMLNode>& Node) override;
  void Clear() override;

 private:
  // The tree addresses of the items, rebuilt after each structural change of the document.
  const std::vector<const void*>& Items() const;
  TXMLNode* ItemObject(const void* Item) const;
  void DeleteItem(const void* Item);

  TXMLNode* FOwner;
  TKind FKind;
  mutable std::vector<const void*> FItems;
  mutable pugi::xml_node_struct* FItemsSeen = nullptr;  // the last child when cached
  mutable uint64_t FItemsVersion = 0;
  mutable bool FItemsValid = false;
};

namespace xmldetail {

// The UTF-8 that pugixml keeps of a name or text. U+0000 (which would end the text there) and a
// lone surrogate (which would become U+FFFD) have no place in a document: EXMLDocError.
std::string ToUtf8(StringView s);
String FromUtf8(const char* s);
// The child nodes that the object model shows (no declarations or document types, no blank
// text).
bool IsListedChild(const pugi::xml_node& n);
// Raises EXMLDocError unless Name is a valid XML name.
void CheckName(StringView Name);
void RaiseIndex(Integer Index);
// Written XML text with every carriage return of text and CDATA sections as a character
// reference, which reads back as itself; the text unchanged when it holds none.
std::string EscapeCarriageReturns(std::string Text);
// Removes Child from Parent. pugixml frees a removed subtree recursively, so the subtree is
// taken apart from its leaves first: any depth is removed without deep recursion.
void RemoveChild(pugi::xml_node Parent, pugi::xml_node Child);

}  // namespace xmldetail
}  // namespace kv

// The tree view: nodes with a text, an untyped data reference (an object here), a level (0
// for a root) and ordered children. TTreeNodes holds the nodes of one view and gives them by
// absolute index in pre-order (a node before its children, children in order, then the next
// sibling); TTreeNode::GetNext is the pre-order successor. Changes between BeginUpdate and
// EndUpdate are announced once, when the bracket closes. AlphaSort orders siblings by their
// text, ignoring letter case by the user's locale, keeping the order of equal texts.
// Thread-safety: one thread at a time (the UI thread).
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/Events.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/controls/Controls.h"

namespace kv::vcl {

class TTreeNode;
class TTreeNodes;
class TCustomTreeView;

KV_DECLARE_EXCEPTION(ETreeViewError, Exception);

// The view, its nodes collection and the nodes follow one another in that order: each one's
// GetOwner overrides TPersistent's with the type of the one before it.
class TCustomTreeView : public TControl {
  KV_CLASS(TCustomTreeView, TControl)
 public:
  explicit TCustomTreeView(TComponent* AOwner);
  ~TCustomTreeView() override;
  TTreeNodes* GetItems() const { return FItems.get(); }
  TTreeNode* GetSelected() const { return FSelected; }
  void SetSelected(TTreeNode* Value) { FSelected = Value; }
  // Sorts the nodes by text (recursively by default).
  bool AlphaSort(bool Recurse = true);

 private:
  friend class TTreeNodes;
  std::unique_ptr<TTreeNodes> FItems;
  TTreeNode* FSelected = nullptr;
};

class TTreeNodes : public TPersistent {
  KV_CLASS(TTreeNodes, TPersistent)
 public:
  explicit TTreeNodes(TCustomTreeView* AOwner = nullptr) : FOwner(AOwner) {}
  ~TTreeNodes() override;

  // The view, which is also the persistent owner.
  TCustomTreeView* GetOwner() override { return FOwner; }
  TCustomTreeView* GetOwner() const { return FOwner; }
  // All nodes of the view.
  Integer GetCount() const;
  // The node at an absolute index; ETreeViewError "List index out of bounds (%d)".
  TTreeNode* GetItem(Integer Index) const;
  TTreeNode* GetFirstNode() const { return FRoots.empty() ? nullptr : FRoots.front().get(); }
  Integer GetRootCount() const { return static_cast<Integer>(FRoots.size()); }

  // A new last node on Sibling's level (a root when Sibling is nil).
  TTreeNode* Add(TTreeNode* Sibling, const String& S) { return AddObject(Sibling, S, nullptr); }
  TTreeNode* AddObject(TTreeNode* Sibling, const String& S, TObject* Ptr);
  // A new last child of Parent (a root when Parent is nil).
  TTreeNode* AddChild(TTreeNode* Parent, const String& S) { return AddChildObject(Parent, S, nullptr); }
  TTreeNode* AddChildObject(TTreeNode* Parent, const String& S, TObject* Ptr);
  // A new node before Sibling, on its level (a last root when Sibling is nil).
  TTreeNode* Insert(TTreeNode* Sibling, const String& S);
  // Removes Node with its children.
  void Delete(TTreeNode* Node);
  void Clear();

  void BeginUpdate() { ++FUpdateCount; }
  // Announces the changes made inside the bracket once, when it closes.
  void EndUpdate();
  Integer GetUpdateCount() const { return FUpdateCount; }
  // Fires after each change (once per bracket).
  const TNotifyEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }

  // Sorts the roots (and with Recurse the whole tree) by text.
  void AlphaSort(bool Recurse = false);

 private:
  friend class TTreeNode;
  using TChildren = std::vector<std::unique_ptr<TTreeNode>>;  // TTreeNode::TChildren
  TChildren& ListOf(TTreeNode* Parent);
  TTreeNode* InsertAt(TTreeNode* Parent, size_t Pos, const String& S, TObject* Ptr);
  const std::vector<TTreeNode*>& Order() const;
  void Changed();
  static void SortList(TChildren& List, bool Recurse);
  void CheckOwn(const TTreeNode* Node) const;

  TCustomTreeView* FOwner;
  TChildren FRoots;
  Integer FUpdateCount = 0;
  bool FPending = false;
  TNotifyEvent FOnChange;
  mutable std::vector<TTreeNode*> FOrder;  // pre-order, rebuilt after a change
  mutable bool FOrderValid = false;
};

class TTreeNode : public TPersistent {
  KV_CLASS(TTreeNode, TPersistent)
 public:
  TTreeNode(TTreeNodes* AOwner, TTreeNode* AParent) : FOwner(AOwner), FParent(AParent) {}
  ~TTreeNode() override;

  const String& GetText() const { return FText; }
  void SetText(const String& Value);
  TObject* GetData() const { return FData; }
  void SetData(TObject* Value) { FData = Value; }
  Integer GetLevel() const;
  TTreeNode* GetParent() const { return FParent; }
  // The nodes of the view, which are also the node's persistent owner.
  TTreeNodes* GetOwner() override { return FOwner; }
  TTreeNodes* GetOwner() const { return FOwner; }
  Integer GetCount() const { return static_cast<Integer>(FChildren.size()); }
  bool HasChildren() const { return !FChildren.empty(); }
  // ETreeViewError "List index out of bounds (%d)" for a bad index.
  TTreeNode* GetItem(Integer Index) const;
  TTreeNode* GetFirstChild() const { return FChildren.empty() ? nullptr : FChildren.front().get(); }
  TTreeNode* GetLastChild() const { return FChildren.empty() ? nullptr : FChildren.back().get(); }
  TTreeNode* GetNextSibling() const;
  TTreeNode* GetPrevSibling() const;
  // The pre-order successor, or nil after the last node.
  TTreeNode* GetNext() const;
  // The position among the siblings.
  Integer GetIndex() const;
  // The position in the pre-order of the whole view.
  Integer GetAbsoluteIndex() const;
  // Whether this node lies below Node.
  bool HasAsParent(const TTreeNode* Node) const;
  // Sorts the children (and with Recurse their children) by text.
  void AlphaSort(bool Recurse = false);

 private:
  friend class TTreeNodes;
  using TChildren = std::vector<std::unique_ptr<TTreeNode>>;
  const TChildren& Siblings() const;

  TTreeNodes* FOwner;
  TTreeNode* FParent;
  String FText;
  TObject* FData = nullptr;
  TChildren FChildren;
};

inline TTreeNodes::TChildren& TTreeNodes::ListOf(TTreeNode* Parent) { return Parent ? Parent->FChildren : FRoots; }

class TTreeView : public TCustomTreeView {
  KV_CLASS(TTreeView, TCustomTreeView)
 public:
  using TCustomTreeView::TCustomTreeView;
};

}  // namespace kv::vcl

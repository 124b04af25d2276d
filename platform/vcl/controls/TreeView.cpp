/*
 * Keeps a tree of text nodes, its flat top-to-bottom order and the change notice for its view.
 * Nodes own their children, and TTreeNodes owns the roots. Edits end in Changed, which discards
 * the cached order and then calls FOnChange or, during an update, postpones it. Absolute indexes,
 * counts and item lookups all go through that cache, which Order rebuilds on demand.
 */
#include "platform/vcl/controls/TreeView.h"

#include <algorithm>

#include "platform/rtl/Lists.h"
#include "platform/rtl/OwnedTrees.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace kv::vcl {

namespace {
[[noreturn]] void IndexError(Integer Index) {
  throw ETreeViewError(Format(u"List index out of bounds (%d)", {Index}));
}
}  // namespace

// --- TTreeNode ---

TTreeNode::~TTreeNode() { FreeOwnedSubtrees(FChildren, &TTreeNode::FChildren); }

void TTreeNode::SetText(const String& Value) {
  FText = Value;
  if (FOwner) FOwner->Changed();
}

Integer TTreeNode::GetLevel() const {
  Integer level = 0;
  for (const TTreeNode* p = FParent; p; p = p->FParent) ++level;
  return level;
}

TTreeNode* TTreeNode::GetItem(Integer Index) const {
  if (Index < 0 || Index >= GetCount()) IndexError(Index);
  return FChildren[static_cast<size_t>(Index)].get();
}

// A root has no parent, so its siblings are the owner's root list.
const TTreeNode::TChildren& TTreeNode::Siblings() const { return FParent ? FParent->FChildren : FOwner->FRoots; }

Integer TTreeNode::GetIndex() const {
  const TChildren& s = Siblings();
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i].get() == this) return static_cast<Integer>(i);
  return -1;
}

TTreeNode* TTreeNode::GetNextSibling() const {
  const TChildren& s = Siblings();
  const size_t i = static_cast<size_t>(GetIndex()) + 1;
  return i < s.size() ? s[i].get() : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  const Integer i = GetIndex();
  return i > 0 ? Siblings()[static_cast<size_t>(i - 1)].get() : nullptr;
}

// Steps in display order: first child, else the next sibling of this node or of its nearest
// ancestor that has one. With roots A (children B, C) and D, the steps are A, B, C, D, then null.
TTreeNode* TTreeNode::GetNext() const {
  if (!FChildren.empty()) return FChildren.front().get();
  for (const TTreeNode* n = this; n; n = n->FParent)
    if (TTreeNode* s = n->GetNextSibling()) return s;
  return nullptr;
}

Integer TTreeNode::GetAbsoluteIndex() const {
  const auto& order = FOwner->Order();
  const auto it = std::find(order.begin(), order.end(), this);
  return it == order.end() ? -1 : static_cast<Integer>(it - order.begin());
}

// The search starts at the parent, so a node does not count as its own parent.
bool TTreeNode::HasAsParent(const TTreeNode* Node) const {
  for (const TTreeNode* p = FParent; p; p = p->FParent)
    if (p == Node) return true;
  return false;
}

void TTreeNode::AlphaSort(bool Recurse) {
  TTreeNodes::SortList(FChildren, Recurse);
  FOwner->Changed();
}

// --- TTreeNodes ---

TTreeNodes::~TTreeNodes() = default;

// The cache holds plain pointers, so whatever adds, removes or reorders nodes must call Changed,
// or the order would be out of date or point to destroyed nodes. The first read after a change
// walks the whole tree; later reads reuse the result.
const std::vector<TTreeNode*>& TTreeNodes::Order() const {
  if (!FOrderValid) {
    FOrder.clear();
    for (TTreeNode* n = GetFirstNode(); n; n = n->GetNext()) FOrder.push_back(n);
    FOrderValid = true;
  }
  return FOrder;
}

Integer TTreeNodes::GetCount() const { return static_cast<Integer>(Order().size()); }

TTreeNode* TTreeNodes::GetItem(Integer Index) const {
  const auto& order = Order();
  if (Index < 0 || Index >= static_cast<Integer>(order.size())) IndexError(Index);
  return order[static_cast<size_t>(Index)];
}

void TTreeNodes::Changed() {
  // Cleared even during an update, so lookups made before EndUpdate already see the new order;
  // only the notice waits.
  FOrderValid = false;
  if (FUpdateCount > 0) {
    FPending = true;
    return;
  }
  if (FOnChange) FOnChange(this);
}

void TTreeNodes::EndUpdate() {
  // A surplus call is ignored, so the count never drops below zero.
  if (FUpdateCount <= 0) return;
  if (--FUpdateCount == 0 && FPending) {
    // Cleared before the handler runs, so an empty update block inside the handler does not fire
    // it again.
    FPending = false;
    if (FOnChange) FOnChange(this);
  }
}

void TTreeNodes::CheckOwn(const TTreeNode* Node) const {
  // A null node passes, as callers use it to mean the root level.
  if (Node && Node->FOwner != this) throw ETreeViewError(u"Node belongs to another tree view");
}

TTreeNode* TTreeNodes::InsertAt(TTreeNode* Parent, size_t Pos, const String& S, TObject* Ptr) {
  auto node = std::make_unique<TTreeNode>(this, Parent);
  // Written straight to the field, since SetText would send a notice before the node is in the
  // tree.
  node->FText = S;
  node->FData = Ptr;
  TTreeNode* out = node.get();
  TChildren& list = ListOf(Parent);
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(Pos), std::move(node));
  Changed();
  return out;
}

TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const String& S, TObject* Ptr) {
  CheckOwn(Sibling);
  TTreeNode* parent = Sibling ? Sibling->FParent : nullptr;
  // Sibling picks only the level, and the node goes last there. With siblings A and B, adding X
  // beside A gives A, B, X, whereas Insert before B gives A, X, B.
  return InsertAt(parent, ListOf(parent).size(), S, Ptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const String& S, TObject* Ptr) {
  CheckOwn(Parent);
  return InsertAt(Parent, ListOf(Parent).size(), S, Ptr);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* Sibling, const String& S) {
  CheckOwn(Sibling);
  if (!Sibling) return InsertAt(nullptr, FRoots.size(), S, nullptr);
  return InsertAt(Sibling->FParent, static_cast<size_t>(Sibling->GetIndex()), S, nullptr);
}

void TTreeNodes::Delete(TTreeNode* Node) {
  if (!Node) return;
  CheckOwn(Node);
  // Done while the nodes still exist, because HasAsParent climbs from the selected node. A
  // selection anywhere in the deleted branch would otherwise be left pointing to a destroyed node.
  if (FOwner && FOwner->FSelected && (FOwner->FSelected == Node || FOwner->FSelected->HasAsParent(Node)))
    FOwner->FSelected = nullptr;
  TChildren& list = ListOf(Node->FParent);
  list.erase(list.begin() + Node->GetIndex());
  Changed();
}

void TTreeNodes::Clear() {
  if (FOwner) FOwner->FSelected = nullptr;
  FRoots.clear();
  Changed();
}

// Sends no notice itself; both AlphaSort methods call Changed once after the whole sort.
void TTreeNodes::SortList(TChildren& List, bool Recurse) {
  // Sorted through the lists' own sort: the nodes move only once their order is known, so a
  // comparison that raises leaves every node where it was.
  detail::SortIndexed(List, [&List] { return static_cast<Integer>(List.size()); }, [&List](Integer a, Integer b) {
    return AnsiCompareText(List[static_cast<size_t>(a)]->FText, List[static_cast<size_t>(b)]->FText) < 0;
  });
  if (!Recurse) return;
  // The lists below wait on an explicit stack, so a deep tree sorts in flat stack space.
  std::vector<TChildren*> lists;
  // These addresses stay valid while lists are sorted, since sorting moves the owning pointers and
  // not the nodes that contain the lists.
  for (auto& n : List) lists.push_back(&n->FChildren);
  while (!lists.empty()) {
    TChildren* below = lists.back();
    lists.pop_back();
    // Passing false sorts this one list only, so the calls nest no deeper than one level.
    SortList(*below, false);
    for (auto& n : *below) lists.push_back(&n->FChildren);
  }
}

void TTreeNodes::AlphaSort(bool Recurse) {
  SortList(FRoots, Recurse);
  Changed();
}

// --- TCustomTreeView ---

TCustomTreeView::TCustomTreeView(TComponent* AOwner)
    : TControl(AOwner), FItems(std::make_unique<TTreeNodes>(this)) {}

TCustomTreeView::~TCustomTreeView() = default;

bool TCustomTreeView::AlphaSort(bool Recurse) {
  FItems->AlphaSort(Recurse);
  // The result is true whenever the sort returns; a comparison that raises leaves through the
  // exception instead.
  return true;
}

}  // namespace kv::vcl

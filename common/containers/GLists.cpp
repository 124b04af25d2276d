// Nodes, the linked-list base with its cursor, and the singly and doubly linked lists.
#include "common/containers/GLists.h"
#include "platform/rtl/UpdateScope.h"

#include "platform/rtl/Exceptions.h"

namespace kv {

namespace {
[[noreturn]] void RaiseListError(const char16_t* Message) { throw EListError(String(Message)); }
}  // namespace

// ---- nodes ----------------------------------------------------------------------------------

void TSQNode::DoAssign(TPersistent* Source) {
  if (auto* node = dynamic_cast<TSQNode*>(Source)) {
    // Only the item reference is copied; the links stay, so a linked node keeps its place in its
    // own list.
    FItem = node->FItem;
    return;
  }
  TPersistent::DoAssign(Source);
}

void TSQStringNode::DoAssign(TPersistent* Source) {
  if (auto* node = dynamic_cast<TSQStringNode*>(Source)) FValue = node->FValue;
  TSQNode::DoAssign(Source);
}

// ---- enumerator -----------------------------------------------------------------------------

bool TGCustomLinkedListEnumerator::MoveNext() {
  // Null means before the first node. At the end the enumerator stays on the last node, so a
  // further call returns false again unless a node was appended.
  if (!FNode) {
    FNode = FList->FHead;
    return FNode != nullptr;
  }
  if (!FNode->GetNext()) return false;
  FNode = FNode->GetNext();
  return true;
}

// ---- the base list --------------------------------------------------------------------------

TGCustomLinkedList::~TGCustomLinkedList() {
  FOnChange = nullptr;
  FreeNodes();
}

void TGCustomLinkedList::FreeNodes() {
  while (TSQNode* node = FHead) {
    // The node leaves the chain before it is freed, so the head and the count describe only the
    // remaining nodes. The cursor is not touched here; Clear resets it.
    FHead = node->FNext;
    --FCount;
    std::unique_ptr<TSQNode> dropped(node);
  }
  FTail = nullptr;
  FCount = 0;
}

std::unique_ptr<TSQNode> TGCustomLinkedList::NewNode() const { return std::make_unique<TSQNode>(); }

TSQNode* TGCustomLinkedList::Add(TObject* AnObject) {
  std::unique_ptr<TSQNode> node = NewNode();
  node->SetItem(AnObject);
  return AddNode(std::move(node));
}

TSQNode* TGCustomLinkedList::AddNode(std::unique_ptr<TSQNode> ANode) { return Insert(std::move(ANode), nullptr); }

// Puts copies in front in the source's order: A, B before C, D gives A, B, C, D. Taking all copies
// first lets a list prepend itself, and checking them all before linking means a wrong node class
// leaves the list unchanged.
void TGCustomLinkedList::PrependCopies(const TGCustomLinkedList* Source) {
  std::vector<std::unique_ptr<TSQNode>> copies = CopyNodes(Source);
  for (std::unique_ptr<TSQNode>& copy : copies) CheckNode(copy.get());
  TSQNode* previous = nullptr;
  for (std::unique_ptr<TSQNode>& copy : copies) {
    TSQNode* node = copy.release();
    LinkAfter(previous, node);
    previous = node;
  }
  Change();
}

// A null Previous means the head. The list owns Node through its raw links from here on, so the
// caller must have released it, and must call Change itself.
void TGCustomLinkedList::LinkAfter(TSQNode* Previous, TSQNode* Node) {
  TSQNode* next = Previous ? Previous->FNext : FHead;
  Node->FNext = next;
  if (Previous) Previous->FNext = Node;
  else FHead = Node;
  if (!next) FTail = Node;
  Node->LinkPrevious(Previous);
  if (next) next->LinkPrevious(Node);
  ++FCount;
}

// Previous must be the node directly before Node, or null for the head. Ownership passes to the
// caller; taking out the only node leaves head and tail null.
void TGCustomLinkedList::Unlink(TSQNode* Previous, TSQNode* Node) {
  TSQNode* next = Node->FNext;
  if (Previous) Previous->FNext = next;
  else FHead = next;
  if (Node == FTail) FTail = Previous;
  if (next) next->LinkPrevious(Previous);
  Node->FNext = nullptr;
  Node->LinkPrevious(nullptr);
  --FCount;
}

TSQNode* TGCustomLinkedList::Insert(std::unique_ptr<TSQNode> ANode, TSQNode* BeforeNode) {
  CheckNode(ANode.get());
  TSQNode* node;
  if (!BeforeNode) {
    const int32_t position = FCount;
    node = ANode.release();
    LinkAfter(FTail, node);
    FLastAccessedIndex = position;
  } else {
    // Find raises for an unknown BeforeNode while ANode still owns the new node, so that node is
    // freed and the list stays as it was.
    TSQNode* previous = Find(BeforeNode);
    if (BeforeNode == FLastAccessedNode && FLastAccessedIndex >= 0) ++FLastAccessedIndex;
    node = ANode.release();
    LinkAfter(previous, node);
  }
  FLastAccessedNode = node;
  Change();
  return node;
}

// Returns the node before ANode. Null means that ANode is the head; a missing node raises instead.
// The pointer is only compared, not followed.
TSQNode* TGCustomLinkedList::Find(TSQNode* ANode) const {
  if (FCount == 0) RaiseListError(glists::SListEmpty);
  if (!ANode) RaiseListError(glists::SInvalidIndex);
  TSQNode* previous = nullptr;
  for (TSQNode* node = FHead; node; node = node->FNext) {
    if (node == ANode) return previous;
    previous = node;
  }
  RaiseListError(glists::SUnknownNode);
}

void TGCustomLinkedList::Delete(TSQNode* ANode) {
  if (!ANode) RaiseListError(glists::SInvalidIndex);
  TSQNode* previous = Find(ANode);
  Unlink(previous, ANode);
  // The node is freed on return, after Change, so it still exists while a handler runs.
  std::unique_ptr<TSQNode> dropped(ANode);
  // The cursor may have stood on the freed node.
  Reset();
  Change();
}

TSQNode* TGCustomLinkedList::FindItem(TObject* AnObject) const {
  for (TSQNode* node = FHead; node; node = node->FNext)
    if (node->FItem == AnObject) return node;
  return nullptr;
}

int32_t TGCustomLinkedList::IndexOfItem(TObject* AnObject) {
  Reset();
  while (!GetEndOfList())
    if (GetNext()->FItem == AnObject) return FLastAccessedIndex - 1;
  return -1;
}

void TGCustomLinkedList::Clear() {
  FreeNodes();
  FLastAccessedIndex = -1;
  FLastAccessedNode = nullptr;
  Change();
}

// ---- cursor and positional access -----------------------------------------------------------

void TGCustomLinkedList::Reset() {
  FLastAccessedIndex = 0;
  FLastAccessedNode = FHead;
}

TSQNode* TGCustomLinkedList::GetNext() {
  TSQNode* node = FLastAccessedNode;
  if (!node) RaiseListError(glists::SEndOfList);
  // After a change the position is unknown (-1) while the walk goes on from the cursor node;
  // it stays unknown rather than counting from a wrong start.
  if (FLastAccessedIndex >= 0) ++FLastAccessedIndex;
  FLastAccessedNode = node->FNext;
  return node;
}

std::unique_ptr<TGCustomLinkedListEnumerator> TGCustomLinkedList::GetEnumerator() const {
  return std::make_unique<TGCustomLinkedListEnumerator>(this);
}

void TGCustomLinkedList::CheckIndex(int32_t Index) const {
  if (Index < 0 || Index >= FCount) RaiseListError(glists::SInvalidIndex);
}

TSQNode* TGCustomLinkedList::Walk(TSQNode* Node, int32_t Steps) {
  while (Steps-- > 0) Node = Node->FNext;
  return Node;
}

// Starts from the cursor when its index is known and not past Index, so reading in rising order
// costs one step each. From a cursor at 5, index 7 takes two steps, while index 4 is walked from
// the head.
TSQNode* TGCustomLinkedList::GetNode(int32_t Index) {
  CheckIndex(Index);
  TSQNode* node;
  if (FLastAccessedIndex < 0 || FLastAccessedIndex > Index || !FLastAccessedNode)
    node = Walk(FHead, Index);
  else
    node = Walk(FLastAccessedNode, Index - FLastAccessedIndex);
  SetCursor(Index, node);
  return node;
}

void TGCustomLinkedList::SetNode(int32_t Index, std::unique_ptr<TSQNode> Value) {
  TSQNode* old = GetNode(Index);
  if (Value.get() == old) {
    // The node is already in its place (and owned by this list).
    (void)Value.release();
    return;
  }
  if (!Value) RaiseListError(glists::SInvalidIndex);
  CheckNode(Value.get());
  TSQNode* previous = Find(old);
  Unlink(previous, old);
  std::unique_ptr<TSQNode> dropped(old);
  TSQNode* node = Value.release();
  LinkAfter(previous, node);
  FLastAccessedNode = node;
  Change();
}

// Walks back from the tail when that is no longer than the way from the head: of 10 nodes, index 7
// is 2 steps from the tail, while index 3 is 6 away and goes through the base method.
TSQDoubleNode* TGDoublyLinkedList::GetNode(int32_t Index) {
  CheckIndex(Index);
  const int32_t fromTail = GetCount() - Index - 1;
  if (Index < fromTail) return static_cast<TSQDoubleNode*>(TGLinkedList::GetNode(Index));
  TSQDoubleNode* node = GetTail();
  for (int32_t i = 0; i < fromTail; ++i) node = node->GetPrevious();
  SetCursor(Index, node);
  return node;
}

void TGDoublyLinkedList::CheckNode(const TSQNode* Node) const {
  if (!dynamic_cast<const TSQDoubleNode*>(Node)) RaiseInvalidCast();
}

// ---- copying --------------------------------------------------------------------------------

std::vector<std::unique_ptr<TSQNode>> TGCustomLinkedList::CopyNodes(const TGCustomLinkedList* Source) const {
  std::vector<std::unique_ptr<TSQNode>> copies;
  copies.reserve(static_cast<size_t>(Source->FCount));
  for (TSQNode* node = Source->FHead; node; node = node->FNext) {
    // The copies have this list's node class, not the source's, so a list can take over nodes of
    // another kind.
    copies.push_back(NewNode());
    copies.back()->Assign(node);
  }
  return copies;
}

void TGCustomLinkedList::AddLinkedList(TGCustomLinkedList* LinkedList) {
  TUpdateScope update(*this);
  for (std::unique_ptr<TSQNode>& node : CopyNodes(LinkedList)) AddNode(std::move(node));
}

void TGCustomLinkedList::DoAssign(TPersistent* Source) {
  auto* list = dynamic_cast<TGCustomLinkedList*>(Source);
  if (!list) {
    TPersistent::DoAssign(Source);
    return;
  }
  TUpdateScope update(*this);
  Clear();
  AddLinkedList(list);
}

// Adds in index order, so a list that links new nodes at its head ends up reversed. Source must
// not be nil.
void TGCustomLinkedList::Assign(const TPointerList* Source) {
  TUpdateScope update(*this);
  Clear();
  for (int32_t i = 0; i < Source->GetCount(); ++i) Add(static_cast<TObject*>(Source->Get(i)));
}

void TGCustomLinkedList::Assign(const TList<TObject*>* Source) {
  TUpdateScope update(*this);
  Clear();
  for (int32_t i = 0; i < Source->GetCount(); ++i) Add(Source->GetItem(i));
}

// ---- change notification --------------------------------------------------------------------

void TGCustomLinkedList::BeginUpdate() { ++FUpdateCount; }

void TGCustomLinkedList::EndUpdate() {
  // A call without a matching BeginUpdate keeps the count at 0 and still reports a change. With
  // two nested pairs, the inner end takes 2 to 1 and stays silent, and the outer reaches 0 and
  // reports.
  if (FUpdateCount > 0) --FUpdateCount;
  if (FUpdateCount == 0) Change();
}

// The index is dropped even while reports are held back, because a change may shift positions. The
// cursor node is kept, so a method that frees nodes must first move the cursor off them, as
// Delete, Clear and SetNode do.
void TGCustomLinkedList::Change() {
  FLastAccessedIndex = -1;
  if (FUpdateCount <= 0 && FOnChange) FOnChange(this);
}

}  // namespace kv

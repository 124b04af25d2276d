// Queues, stacks and priority queues on the linked-list base, and the string queues' copying
// and streaming.
#include <vector>

#include "common/containers/GLists.h"
#include "platform/rtl/UpdateScope.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"

namespace kv {

namespace {
[[noreturn]] void RaiseListEmpty() { throw EListError(String(glists::SListEmpty)); }
}  // namespace

// ---- TGQueue and TGStack --------------------------------------------------------------------

TObject* TGQueue::Pop() {
  if (IsEmpty()) RaiseListEmpty();
  TSQNode* head = GetHead();
  // The reference is read first because Delete frees the node that holds it.
  TObject* item = head->GetItem();
  Delete(head);
  return item;
}

TSQNode* TGQueue::Push(TObject* Value) {
  TSQNode* node = AddNode(NewNode());
  node->SetItem(Value);
  return node;
}

TObject* TGQueue::GetTop() const {
  if (IsEmpty()) RaiseListEmpty();
  return GetHead()->GetItem();
}

namespace {
// The priority of every node of List from its head (0 for nodes without one), taken before a
// copy starts, so that a queue may add itself.
template <class TPriorityNode>
std::vector<int32_t> PrioritiesOf(TSQNode* Head) {
  std::vector<int32_t> priorities;
  for (TSQNode* node = Head; node; node = node->GetNext()) {
    auto* prioritized = dynamic_cast<TPriorityNode*>(node);
    priorities.push_back(prioritized ? prioritized->GetPriority() : 0);
  }
  return priorities;
}
}  // namespace

// Copies a stack onto a stack in unchanged order, and returns false for another kind of source so
// that the caller can use the general copy. That copy adds node by node at the head and would turn
// C, B, A (from the head) into A, B, C. This object must itself be a TStack, since it is cast
// without a check.
template <class TStack>
bool TGQueue::AssignStack(TPersistent* Source) {
  auto* stack = dynamic_cast<TStack*>(Source);
  if (!stack) return false;
  TUpdateScope update(*this);
  Clear();
  static_cast<TStack*>(this)->AddStack(stack);
  return true;
}

// Adds copies of another list's nodes, each at its sorted place. Priorities and copies are both
// taken before the first node is linked, so they match index by index even when the queue adds
// itself. The priority is set before AddNode because Insert reads it to find the place.
template <class TPriorityNode>
void TGQueue::AddWithPriorities(TGCustomLinkedList* LinkedList) {
  TUpdateScope update(*this);
  const std::vector<int32_t> priorities = PrioritiesOf<TPriorityNode>(HeadOf(LinkedList));
  std::vector<std::unique_ptr<TSQNode>> copies = CopyNodes(LinkedList);
  for (size_t i = 0; i < copies.size(); ++i) {
    SetNodePriority(As<TPriorityNode>(copies[i].get()), priorities[i]);
    AddNode(std::move(copies[i]));
  }
}

// A node's place follows from its priority, so a change inserts a copy and deletes the old node.
// ANode is freed: callers must go on with the returned node.
template <class TPriorityNode>
TPriorityNode* TGQueue::ReplaceWithPriority(TPriorityNode* ANode, int32_t NewPriority) {
  // Raises for nil or for a node that is not in this list before anything is copied or linked.
  Find(ANode);
  std::unique_ptr<TSQNode> node = NewNode();
  node->Assign(ANode);
  SetNodePriority(As<TPriorityNode>(node.get()), NewPriority);
  auto* result = static_cast<TPriorityNode*>(Insert(std::move(node), nullptr));
  Delete(ANode);
  return result;
}

TSQNode* TGStack::AddNode(std::unique_ptr<TSQNode> ANode) { return AddAtHead(std::move(ANode)); }

void TGStack::AddStack(TGStack* Stack) { PrependCopies(Stack); }

// A source that is not a stack is added node by node at the head, so its last item ends on top: A,
// B, C is popped as C, B, A.
void TGStack::DoAssign(TPersistent* Source) {
  if (!AssignStack<TGStack>(Source)) TGQueue::DoAssign(Source);
}

// ---- TGStringQueue and TGStringStack --------------------------------------------------------

void TGStringQueue::CheckNode(const TSQNode* Node) const {
  // Insert, SetNode and PrependCopies run this check, which is what lets the methods below cast
  // nodes statically. The cast of a null pointer gives null, so a missing node is refused too.
  if (!dynamic_cast<const TSQStringNode*>(Node)) RaiseInvalidCast();
}

TSQStringNode* TGStringQueue::PushString(const String& Value) {
  std::unique_ptr<TSQNode> node = NewNode();
  As<TSQStringNode>(node.get())->SetValue(Value);
  return static_cast<TSQStringNode*>(AddNode(std::move(node)));
}

TSQStringNode* TGStringQueue::PushItem(const String& Value, TObject* AnObject) {
  std::unique_ptr<TSQNode> node = NewNode();
  As<TSQStringNode>(node.get())->SetValue(Value);
  node->SetItem(AnObject);
  return static_cast<TSQStringNode*>(AddNode(std::move(node)));
}

String TGStringQueue::PopString() {
  TObject* item;
  return PopItem(item);
}

String TGStringQueue::PopItem(TObject*& AnObject) {
  if (IsEmpty()) RaiseListEmpty();
  auto* head = static_cast<TSQStringNode*>(GetHead());
  // Pop frees the head, so the string is copied out first. On an empty queue the error comes
  // before AnObject is written.
  String value = head->GetValue();
  AnObject = Pop();
  return value;
}

String TGStringQueue::GetTopString() const {
  if (IsEmpty()) RaiseListEmpty();
  return static_cast<TSQStringNode*>(GetHead())->GetValue();
}

// Leaves the list's cursor where it is, unlike IndexOfString.
TSQStringNode* TGStringQueue::FindString(const String& Value) const {
  for (auto* node = static_cast<TSQStringNode*>(GetHead()); node; node = node->GetNext())
    if (SameText(node->GetValue(), Value)) return node;
  return nullptr;
}

// Walks with the list's cursor, which has already moved past the node being compared: a match on
// the third node finds the cursor index at 3 and returns 2. The cursor stays behind the match, so
// GetNext continues from there.
int32_t TGStringQueue::IndexOfString(const String& Value) {
  Reset();
  while (!GetEndOfList())
    if (SameText(GetNext()->GetValue(), Value)) return GetCursorIndex() - 1;
  return -1;
}

// Strings are compared with != rather than SameText, and attached objects are ignored. The equal
// counts keep other from running out before node does.
bool TGStringQueue::Equals(const TGStringQueue* StringQueue) const {
  if (!StringQueue || StringQueue->GetCount() != GetCount()) return false;
  auto* other = static_cast<TSQStringNode*>(StringQueue->GetHead());
  for (auto* node = static_cast<TSQStringNode*>(GetHead()); node; node = node->GetNext(), other = other->GetNext())
    if (node->GetValue() != other->GetValue()) return false;
  return true;
}

void TGStringQueue::DoAssign(TPersistent* Source) {
  auto* lines = dynamic_cast<TStrings*>(Source);
  if (!lines) {
    TGQueue::DoAssign(Source);
    return;
  }
  TUpdateScope update(*this);
  Clear();
  for (int32_t i = 0; i < lines->GetCount(); ++i) PushItem(lines->Get(i), lines->GetObject(i));
}

void TGStringQueue::AssignTo(TPersistent* Dest) {
  auto* lines = dynamic_cast<TStrings*>(Dest);
  if (!lines) {
    TGQueue::AssignTo(Dest);
    return;
  }
  lines->Clear();
  for (auto* node = static_cast<TSQStringNode*>(GetHead()); node; node = node->GetNext())
    lines->AddObject(node->GetValue(), node->GetItem());
}

void TGStringQueue::DefineProperties(TFiler* Filer) {
  TGQueue::DefineProperties(Filer);
  Filer->DefineProperty(u"Strings", TReaderProc::Bind(this, &TGStringQueue::ReadStrings),
                        TWriterProc::Bind(this, &TGStringQueue::WriteStrings), true);
}

// Only the strings are written, neither the attached objects nor the priorities.
void TGStringQueue::WriteStrings(TWriter* Writer) {
  Writer->WriteListBegin();
  for (auto* node = static_cast<TSQStringNode*>(GetHead()); node; node = node->GetNext())
    Writer->WriteString(node->GetValue());
  Writer->WriteListEnd();
}

// The whole list is read before the queue changes, so a damaged stream leaves it as it was.
// Nodes are linked with Insert at the end (by priority 0 in a priority queue), not AddNode:
// a stack reads back the order it wrote.
void TGStringQueue::ReadStrings(TReader* Reader) {
  std::vector<String> strings;
  Reader->ReadListBegin();
  while (!Reader->EndOfList()) strings.push_back(Reader->ReadString());
  Reader->ReadListEnd();
  TUpdateScope update(*this);
  Clear();
  for (const String& value : strings) {
    std::unique_ptr<TSQNode> node = NewNode();
    As<TSQStringNode>(node.get())->SetValue(value);
    Insert(std::move(node), nullptr);
  }
}

TSQNode* TGStringStack::AddNode(std::unique_ptr<TSQNode> ANode) { return AddAtHead(std::move(ANode)); }

void TGStringStack::AddStack(TGStringStack* Stack) { PrependCopies(Stack); }

void TGStringStack::DoAssign(TPersistent* Source) {
  if (!AssignStack<TGStringStack>(Source)) TGStringQueue::DoAssign(Source);
}

// ---- priority queues ------------------------------------------------------------------------

void TGPriorityQueue::CheckNode(const TSQNode* Node) const {
  if (!dynamic_cast<const TSQPriorityNode*>(Node)) RaiseInvalidCast();
}

// Keeps priorities ascending from the head, so the lowest number is popped first; BeforeNode is
// ignored. The place among equals depends on where they stand: with 1, 3, 3, 5 in the queue, a new
// 3 goes before both others, a new 1 to the head and a new 5 to the tail.
TSQNode* TGPriorityQueue::Insert(std::unique_ptr<TSQNode> ANode, TSQNode* /*BeforeNode*/) {
  CheckNode(ANode.get());
  const int32_t priority = static_cast<TSQPriorityNode*>(ANode.get())->GetPriority();
  Reset();
  auto* head = static_cast<TSQPriorityNode*>(GetHead());
  auto* tail = static_cast<TSQPriorityNode*>(GetTail());
  TSQNode* previous = nullptr;
  if (!head || head->GetPriority() >= priority) {
    previous = nullptr;
  } else if (tail->GetPriority() <= priority) {
    previous = tail;
  } else {
    // The tail's priority is above the new one here, so the walk stops before the end and needs no
    // null check.
    auto* node = head;
    while (node->GetPriority() < priority) {
      previous = node;
      node = node->GetNext();
    }
    // The cursor goes to the node that will follow the new one; Change then drops its index but
    // keeps the node.
    SetCursor(GetCursorIndex(), node);
  }
  TSQNode* node = ANode.release();
  LinkAfter(previous, node);
  Change();
  return node;
}

void TGPriorityQueue::AddLinkedList(TGCustomLinkedList* LinkedList) {
  AddWithPriorities<TSQPriorityNode>(LinkedList);
}

TSQPriorityNode* TGPriorityQueue::PushP(TObject* Value, int32_t APriority) {
  std::unique_ptr<TSQNode> node = NewNode();
  // The node needs its priority before AddNode, since Insert places it by that value.
  SetNodePriority(As<TSQPriorityNode>(node.get()), APriority);
  node->SetItem(Value);
  return static_cast<TSQPriorityNode*>(AddNode(std::move(node)));
}

TSQPriorityNode* TGPriorityQueue::ChangePriority(TSQPriorityNode* ANode, int32_t NewPriority) {
  return ReplaceWithPriority(ANode, NewPriority);
}

// Index is the position before the change; the returned node may stand elsewhere.
TSQPriorityNode* TGPriorityQueue::ChangePriority(int32_t Index, int32_t NewPriority) {
  return ChangePriority(GetNode(Index), NewPriority);
}

void TGPriorityStringQueue::CheckNode(const TSQNode* Node) const {
  if (!dynamic_cast<const TSQPriorityStringNode*>(Node)) RaiseInvalidCast();
}

// Unlike in TGPriorityQueue, equal priorities keep their order of arrival: the walk passes each
// node up to and including the new priority, so in 1, 3, 3, 5 a new 3 lands after both others.
TSQNode* TGPriorityStringQueue::Insert(std::unique_ptr<TSQNode> ANode, TSQNode* /*BeforeNode*/) {
  CheckNode(ANode.get());
  const int32_t priority = static_cast<TSQPriorityStringNode*>(ANode.get())->GetPriority();
  Reset();
  TSQNode* previous = nullptr;
  auto* node = static_cast<TSQPriorityStringNode*>(GetHead());
  while (node && node->GetPriority() <= priority) {
    previous = node;
    node = node->GetNext();
  }
  // After an append node is null, which puts the cursor at the end of the list, where GetNext
  // raises.
  SetCursor(GetCursorIndex(), node);
  TSQNode* added = ANode.release();
  LinkAfter(previous, added);
  Change();
  return added;
}

void TGPriorityStringQueue::AddLinkedList(TGCustomLinkedList* LinkedList) {
  AddWithPriorities<TSQPriorityStringNode>(LinkedList);
}

TSQPriorityStringNode* TGPriorityStringQueue::PushP(TObject* Value, int32_t APriority) {
  return PushItemP(String(), Value, APriority);
}

TSQPriorityStringNode* TGPriorityStringQueue::PushItemP(const String& Value, TObject* AnObject, int32_t APriority) {
  std::unique_ptr<TSQNode> node = NewNode();
  auto* typed = As<TSQPriorityStringNode>(node.get());
  SetNodePriority(typed, APriority);
  typed->SetValue(Value);
  typed->SetItem(AnObject);
  return static_cast<TSQPriorityStringNode*>(AddNode(std::move(node)));
}

TSQPriorityStringNode* TGPriorityStringQueue::ChangePriority(TSQPriorityStringNode* ANode, int32_t NewPriority) {
  return ReplaceWithPriority(ANode, NewPriority);
}

TSQPriorityStringNode* TGPriorityStringQueue::ChangePriority(int32_t Index, int32_t NewPriority) {
  return ChangePriority(GetNode(Index), NewPriority);
}

}  // namespace kv

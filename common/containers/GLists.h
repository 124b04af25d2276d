// Node-based lists, and the queues, stacks and priority queues built on them.
//
// A list owns its nodes (persistent objects that can be assigned to each other); a node
// carries an object reference (Item) that nobody here owns. Lists keep a count, a head, a
// tail and a cursor that makes sequential and nearby positional access cheap, and announce
// every structural change through Change (OnChange), silenced between BeginUpdate and
// EndUpdate.
//   TGLinkedList           singly linked;
//   TGDoublyLinkedList     doubly linked (positions in the back half are reached from the tail);
//   TGQueue / TGStack      first-in first-out / last-in first-out over plain nodes;
//   TGStringQueue / TGStringStack        the same over nodes with a string, streamed as the
//                                        property "Strings";
//   TGPriorityQueue        ascending 32-bit priorities, the head holds the smallest; among
//                          equal priorities the newest node is served first (except a push
//                          at or above the tail's priority, which goes behind the tail);
//   TGPriorityStringQueue  the same with string nodes; equal priorities are first-in
//                          first-out.
// A priority push walks the list to its place: it costs time linear in the queue's length.
//
// Misuse raises EListError with this unit's texts ("Invalid Index", "List is empty",
// "Cannot find node within list", "End of list"); a node of the wrong class raises
// EInvalidCast. A failed operation leaves the list unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/Events.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/Types.h"

namespace kv {

class TFiler;
class TReader;
class TWriter;
class TStrings;

namespace glists {
inline constexpr char16_t SInvalidIndex[] = u"Invalid Index";
inline constexpr char16_t SListEmpty[] = u"List is empty";
inline constexpr char16_t SUnknownNode[] = u"Cannot find node within list";
inline constexpr char16_t SEndOfList[] = u"End of list";
}  // namespace glists

class TGCustomLinkedList;

// ---- nodes ----------------------------------------------------------------------------------

// A node: an object reference and the link to the next node. The list that holds a node
// links it; from outside only its item may change.
// Thread safety: as the list that holds it.
class TSQNode : public TPersistent {
  KV_CLASS(TSQNode, TPersistent)
 public:
  TSQNode() = default;

  TObject* GetItem() const { return FItem; }
  void SetItem(TObject* Value) { FItem = Value; }
  TSQNode* GetNext() const { return FNext; }

 protected:
  // From any node: copies the item (never the link).
  void DoAssign(TPersistent* Source) override;
  // Told the node before it after every relinking; doubly linked nodes keep it.
  virtual void LinkPrevious(TSQNode* Previous) { (void)Previous; }

 private:
  friend class TGCustomLinkedList;
  TObject* FItem = nullptr;
  TSQNode* FNext = nullptr;
};

// A node that also knows the node before it.
// Thread safety: as the list that holds it.
class TSQDoubleNode : public TSQNode {
  KV_CLASS(TSQDoubleNode, TSQNode)
 public:
  TSQDoubleNode* GetNext() const { return static_cast<TSQDoubleNode*>(TSQNode::GetNext()); }
  TSQDoubleNode* GetPrevious() const { return FPrevious; }

 protected:
  void LinkPrevious(TSQNode* Previous) override { FPrevious = dynamic_cast<TSQDoubleNode*>(Previous); }

 private:
  TSQDoubleNode* FPrevious = nullptr;
};

// A node with a string.
// Thread safety: as the list that holds it.
class TSQStringNode : public TSQNode {
  KV_CLASS(TSQStringNode, TSQNode)
 public:
  const String& GetValue() const { return FValue; }
  void SetValue(const String& Value) { FValue = Value; }
  TSQStringNode* GetNext() const { return static_cast<TSQStringNode*>(TSQNode::GetNext()); }

 protected:
  // Copies the string from a string node, then the item.
  void DoAssign(TPersistent* Source) override;

 private:
  String FValue;
};

// A node with a 32-bit priority (smaller is served first). Assign does not copy it.
// Thread safety: as the list that holds it.
class TSQPriorityNode : public TSQNode {
  KV_CLASS(TSQPriorityNode, TSQNode)
 public:
  explicit TSQPriorityNode(int32_t APriority = 0) : FPriority(APriority) {}
  int32_t GetPriority() const { return FPriority; }
  TSQPriorityNode* GetNext() const { return static_cast<TSQPriorityNode*>(TSQNode::GetNext()); }

 private:
  friend class TGCustomLinkedList;
  int32_t FPriority;
};

// A string node with a 32-bit priority.
// Thread safety: as the list that holds it.
class TSQPriorityStringNode : public TSQStringNode {
  KV_CLASS(TSQPriorityStringNode, TSQStringNode)
 public:
  explicit TSQPriorityStringNode(int32_t APriority = 0) : FPriority(APriority) {}
  int32_t GetPriority() const { return FPriority; }
  TSQPriorityStringNode* GetNext() const { return static_cast<TSQPriorityStringNode*>(TSQNode::GetNext()); }

 private:
  friend class TGCustomLinkedList;
  int32_t FPriority;
};

// ---- lists ----------------------------------------------------------------------------------

// Walks a list from its head for the for-each pattern; the caller frees it. At the end
// MoveNext returns false and Current stays on the last node.
// Thread safety: one thread at a time, together with its list.
class TGCustomLinkedListEnumerator : public TObject {
  KV_CLASS(TGCustomLinkedListEnumerator, TObject)
 public:
  explicit TGCustomLinkedListEnumerator(const TGCustomLinkedList* List) : FList(List) {}
  bool MoveNext();
  TSQNode* GetCurrent() const { return FNode; }

 private:
  TSQNode* FNode = nullptr;
  const TGCustomLinkedList* FList;
};

// The singly linked base of every list, queue and stack here.
// Thread safety: one thread at a time; nothing is locked.
class TGCustomLinkedList : public TPersistent {
  KV_CLASS(TGCustomLinkedList, TPersistent)
 public:
  TGCustomLinkedList() = default;
  // Fires no OnChange.
  ~TGCustomLinkedList() override;

  // A new node of the class this list uses; fill it and hand it to AddNode or Insert.
  virtual std::unique_ptr<TSQNode> NewNode() const;
  // A new node with AnObject, added with AddNode.
  TSQNode* Add(TObject* AnObject);
  // Appends (descendants decide where: a stack adds at the front, a priority queue by
  // priority). Returns the node, which the list now owns.
  virtual TSQNode* AddNode(std::unique_ptr<TSQNode> ANode);
  // Links ANode before BeforeNode, or at the end when BeforeNode is nil. A BeforeNode that is
  // not in the list raises (and ANode is freed).
  virtual TSQNode* Insert(std::unique_ptr<TSQNode> ANode, TSQNode* BeforeNode);
  // Unlinks and frees a node of the list.
  virtual void Delete(TSQNode* ANode);
  // The node before ANode (nil for the head): "List is empty", "Invalid Index" for nil,
  // "Cannot find node within list".
  virtual TSQNode* Find(TSQNode* ANode) const;
  // The first node from the head whose item is AnObject, or nil.
  TSQNode* FindItem(TObject* AnObject) const;
  // The position of the first node holding AnObject, or -1; walks with the cursor and leaves
  // it after the node found.
  int32_t IndexOfItem(TObject* AnObject);

  // Positional access ("Invalid Index" outside 0..Count-1), through the cursor.
  virtual TSQNode* GetNode(int32_t Index);
  // Value takes the place of the node at Index, which is freed (nothing happens when Value
  // is that node).
  virtual void SetNode(int32_t Index, std::unique_ptr<TSQNode> Value);
  TObject* GetItem(int32_t Index) { return GetNode(Index)->GetItem(); }
  // Replaces the item at Index (no change notification).
  void SetItem(int32_t Index, TObject* Value) { GetNode(Index)->SetItem(Value); }

  // The cursor walk: Reset, then GetNext until GetEndOfList.
  void Reset();
  // The cursor node, and the cursor moves on; "End of list" when none is left.
  TSQNode* GetNext();
  bool GetEndOfList() const { return FLastAccessedNode == nullptr; }
  std::unique_ptr<TGCustomLinkedListEnumerator> GetEnumerator() const;

  // Appends copies (NewNode, then Assign) of LinkedList's nodes, in one update bracket. A list
  // may add itself: the nodes it held before the call are copied once.
  virtual void AddLinkedList(TGCustomLinkedList* LinkedList);
  using TPersistent::Assign;
  // Replaces the nodes by one node per item of a pointer list (items are objects).
  void Assign(const TPointerList* Source);
  void Assign(const TList<TObject*>* Source);

  virtual void BeginUpdate();
  // Closes a bracket and runs Change when none is left open (so a stray EndUpdate notifies).
  virtual void EndUpdate();
  // Frees every node and runs Change.
  virtual void Clear();
  bool IsEmpty() const { return FCount == 0; }
  bool GetEmpty() const { return FCount == 0; }
  int32_t GetCount() const { return FCount; }
  const TNotifyEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

 protected:
  friend class TGCustomLinkedListEnumerator;

  // From another linked list (its nodes copied) or the persistent base's rules.
  void DoAssign(TPersistent* Source) override;
  // Forgets the cursor position (keeping the cursor node), then fires OnChange unless an
  // update bracket is open.
  virtual void Change();
  // Raises EInvalidCast when the list cannot hold a node of Node's class.
  virtual void CheckNode(const TSQNode* Node) const { (void)Node; }

  TSQNode* GetHead() const { return FHead; }
  static TSQNode* HeadOf(const TGCustomLinkedList* List) { return List->FHead; }
  TSQNode* GetTail() const { return FTail; }
  // Links Node after Previous (at the head when Previous is nil) and counts it; no Change.
  void LinkAfter(TSQNode* Previous, TSQNode* Node);
  // Unlinks Node, whose predecessor is Previous (nil for the head); no Change, not freed.
  void Unlink(TSQNode* Previous, TSQNode* Node);
  void SetCursor(int32_t Index, TSQNode* Node) {
    FLastAccessedIndex = Index;
    FLastAccessedNode = Node;
  }
  int32_t GetCursorIndex() const { return FLastAccessedIndex; }
  TSQNode* GetCursorNode() const { return FLastAccessedNode; }
  // Walks Steps nodes on from Node.
  static TSQNode* Walk(TSQNode* Node, int32_t Steps);
  static void SetNodePriority(TSQPriorityNode* Node, int32_t Priority) { Node->FPriority = Priority; }
  static void SetNodePriority(TSQPriorityStringNode* Node, int32_t Priority) { Node->FPriority = Priority; }
  // The range check of positional access.
  void CheckIndex(int32_t Index) const;
  // Copies of Source's nodes (NewNode, then Assign), made before any is linked.
  std::vector<std::unique_ptr<TSQNode>> CopyNodes(const TGCustomLinkedList* Source) const;
  // Copies Source's nodes, checks every copy, then puts them in front of the list in Source's
  // order and runs Change: a copy the list cannot hold raises with the list unchanged.
  void PrependCopies(const TGCustomLinkedList* Source);

 private:
  void FreeNodes();

  int32_t FLastAccessedIndex = -1;
  TSQNode* FLastAccessedNode = nullptr;
  int32_t FCount = 0;
  TSQNode* FHead = nullptr;
  TSQNode* FTail = nullptr;
  TNotifyEvent FOnChange;
  int32_t FUpdateCount = 0;
};

// The singly linked list.
// Thread safety: one thread at a time; nothing is locked.
class TGLinkedList : public TGCustomLinkedList {
  KV_CLASS(TGLinkedList, TGCustomLinkedList)
 public:
  using TGCustomLinkedList::GetHead;
  using TGCustomLinkedList::GetTail;
};

// The doubly linked list: its nodes are TSQDoubleNode (another class raises EInvalidCast).
// Thread safety: one thread at a time; nothing is locked.
class TGDoublyLinkedList : public TGLinkedList {
  KV_CLASS(TGDoublyLinkedList, TGLinkedList)
 public:
  std::unique_ptr<TSQNode> NewNode() const override { return std::make_unique<TSQDoubleNode>(); }
  // Positions in the back half are reached by walking back from the tail.
  TSQDoubleNode* GetNode(int32_t Index) override;
  TSQDoubleNode* GetHead() const { return static_cast<TSQDoubleNode*>(TGLinkedList::GetHead()); }
  TSQDoubleNode* GetTail() const { return static_cast<TSQDoubleNode*>(TGLinkedList::GetTail()); }

 protected:
  void CheckNode(const TSQNode* Node) const override;
};

// ---- queues and stacks ----------------------------------------------------------------------

// First-in first-out: Push adds at the tail, Pop and Top take the head.
// Thread safety: one thread at a time; nothing is locked.
class TGQueue : public TGCustomLinkedList {
  KV_CLASS(TGQueue, TGCustomLinkedList)
 public:
  // The head's item; the head node is freed (not the item). "List is empty".
  virtual TObject* Pop();
  // A new node (NewNode, AddNode) that then receives Value as its item.
  virtual TSQNode* Push(TObject* Value);
  // The head's item, left in place. "List is empty".
  TObject* GetTop() const;

 protected:
  // The steps the object and string forms of the stacks and priority queues share; TStack and
  // TPriorityNode name the form.
  // A stack's AddNode: in front of the head.
  TSQNode* AddAtHead(std::unique_ptr<TSQNode> ANode) { return Insert(std::move(ANode), GetHead()); }
  // A stack's copy of a stack of its own kind (false for any other source): cleared, then
  // AddStack, in one update bracket.
  template <class TStack>
  bool AssignStack(TPersistent* Source);
  // Copies of LinkedList's nodes with their priorities (0 for nodes without one), each added
  // through AddNode, in one update bracket.
  template <class TPriorityNode>
  void AddWithPriorities(TGCustomLinkedList* LinkedList);
  // A copy of ANode with NewPriority placed by priority; ANode (which must be in the queue) is
  // freed.
  template <class TPriorityNode>
  TPriorityNode* ReplaceWithPriority(TPriorityNode* ANode, int32_t NewPriority);
};

// Last-in first-out: nodes are added in front of the head.
// Thread safety: one thread at a time; nothing is locked.
class TGStack : public TGQueue {
  KV_CLASS(TGStack, TGQueue)
 public:
  TSQNode* AddNode(std::unique_ptr<TSQNode> ANode) override;
  // Copies of Stack's nodes, in its order, in front of this stack's nodes: the top of Stack
  // becomes the top here. One Change.
  virtual void AddStack(TGStack* Stack);

 protected:
  // From a TGStack: the same order. From other lists: item by item through AddNode, so the
  // last item ends on top.
  void DoAssign(TPersistent* Source) override;
};

// A queue of string nodes, streamed as the property "Strings" (the strings only).
// Thread safety: one thread at a time; nothing is locked.
class TGStringQueue : public TGQueue {
  KV_CLASS(TGStringQueue, TGQueue)
 public:
  std::unique_ptr<TSQNode> NewNode() const override { return std::make_unique<TSQStringNode>(); }
  TSQStringNode* GetNode(int32_t Index) override { return static_cast<TSQStringNode*>(TGQueue::GetNode(Index)); }
  TSQStringNode* GetNext() { return static_cast<TSQStringNode*>(TGQueue::GetNext()); }

  TSQStringNode* PushString(const String& Value);
  TSQStringNode* PushItem(const String& Value, TObject* AnObject);
  // The head's string; the head is removed. "List is empty".
  virtual String PopString();
  // The head's string, and its item in AnObject; the head is removed. "List is empty".
  String PopItem(TObject*& AnObject);
  String GetTopString() const;
  // The first node whose string equals Value with ASCII letters compared without case.
  TSQStringNode* FindString(const String& Value) const;
  // Its position, or -1 (walks with the cursor and leaves it after the node found).
  int32_t IndexOfString(const String& Value);
  // The same count and exactly the same strings position by position (items not compared).
  bool Equals(const TGStringQueue* StringQueue) const;
  const String& GetStrings(int32_t Index) { return GetNode(Index)->GetValue(); }
  // Replaces the string at Index (no change notification).
  void SetStrings(int32_t Index, const String& Value) { GetNode(Index)->SetValue(Value); }

  void DefineProperties(TFiler* Filer) override;

 protected:
  // From a string list: one node per line (PushItem with the line's object). Otherwise the
  // linked list's copy.
  void DoAssign(TPersistent* Source) override;
  // To a string list: one line per node, head first, with the item as the object.
  void AssignTo(TPersistent* Dest) override;
  void CheckNode(const TSQNode* Node) const override;

 private:
  void ReadStrings(TReader* Reader);
  void WriteStrings(TWriter* Writer);
};

// A stack of string nodes.
// Thread safety: one thread at a time; nothing is locked.
class TGStringStack : public TGStringQueue {
  KV_CLASS(TGStringStack, TGStringQueue)
 public:
  TSQNode* AddNode(std::unique_ptr<TSQNode> ANode) override;
  virtual void AddStack(TGStringStack* Stack);

 protected:
  void DoAssign(TPersistent* Source) override;
};

// A queue kept in ascending priority.
// Thread safety: one thread at a time; nothing is locked.
class TGPriorityQueue : public TGQueue {
  KV_CLASS(TGPriorityQueue, TGQueue)
 public:
  std::unique_ptr<TSQNode> NewNode() const override { return std::make_unique<TSQPriorityNode>(); }
  // Links ANode by its priority (BeforeNode is ignored): before the head when the head's
  // priority is at least its own, behind the tail when the tail's is at most its own,
  // otherwise before the first node of a priority at least its own.
  TSQNode* Insert(std::unique_ptr<TSQNode> ANode, TSQNode* BeforeNode) override;
  // Copies of LinkedList's nodes with their priorities (0 for nodes without one).
  void AddLinkedList(TGCustomLinkedList* LinkedList) override;
  TSQPriorityNode* GetNode(int32_t Index) override { return static_cast<TSQPriorityNode*>(TGQueue::GetNode(Index)); }
  TSQPriorityNode* GetNext() { return static_cast<TSQPriorityNode*>(TGQueue::GetNext()); }
  int32_t GetPriority(int32_t Index) { return GetNode(Index)->GetPriority(); }

  virtual TSQPriorityNode* PushP(TObject* Value, int32_t APriority);
  // Replaces ANode by a new node with its item and NewPriority, placed by priority, and frees
  // ANode; use the returned node from then on. A node that is not in the queue raises
  // ("Cannot find node within list", "List is empty", "Invalid Index") before anything changes.
  virtual TSQPriorityNode* ChangePriority(TSQPriorityNode* ANode, int32_t NewPriority);
  TSQPriorityNode* ChangePriority(int32_t Index, int32_t NewPriority);

 protected:
  void CheckNode(const TSQNode* Node) const override;
};

// A string queue kept in ascending priority; equal priorities first-in first-out.
// Thread safety: one thread at a time; nothing is locked.
class TGPriorityStringQueue : public TGStringQueue {
  KV_CLASS(TGPriorityStringQueue, TGStringQueue)
 public:
  std::unique_ptr<TSQNode> NewNode() const override { return std::make_unique<TSQPriorityStringNode>(); }
  // Links ANode before the first node of a greater priority, or at the end.
  TSQNode* Insert(std::unique_ptr<TSQNode> ANode, TSQNode* BeforeNode) override;
  void AddLinkedList(TGCustomLinkedList* LinkedList) override;
  TSQPriorityStringNode* GetNode(int32_t Index) override {
    return static_cast<TSQPriorityStringNode*>(TGStringQueue::GetNode(Index));
  }
  TSQPriorityStringNode* GetNext() { return static_cast<TSQPriorityStringNode*>(TGStringQueue::GetNext()); }
  int32_t GetPriority(int32_t Index) { return GetNode(Index)->GetPriority(); }

  // A node with the object, an empty string and the priority.
  virtual TSQPriorityStringNode* PushP(TObject* Value, int32_t APriority);
  virtual TSQPriorityStringNode* PushItemP(const String& Value, TObject* AnObject, int32_t APriority);
  virtual TSQPriorityStringNode* ChangePriority(TSQPriorityStringNode* ANode, int32_t NewPriority);
  TSQPriorityStringNode* ChangePriority(int32_t Index, int32_t NewPriority);

 protected:
  void CheckNode(const TSQNode* Node) const override;
};

}  // namespace kv

/*
 * Tests the linked lists and the queues, stacks and priority queues built on them. Random
 * operations run on a list and on std::list side by side, and the two are compared after each
 * step; further tests fix the cursor, node ownership, notification, priorities and error texts.
 * The last part writes lists to streams and reads them back, also from damaged data, where a
 * failed read must leave the target untouched. Lists own their nodes, while the objects in the
 * nodes are borrowed and belong to the test.
 */
#include "common/containers/GLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <list>
#include <memory>
#include <random>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "tests/common/StreamTestKit.h"

using namespace kv;

namespace {

// Returns the text of a raised Exception, or a marker that equals none of the expected messages,
// so a call that fails to raise shows up as a mismatch. Exceptions of other types pass through.
template <class F>
std::u16string MessageOf(F f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return u"(nothing raised)";
}

// A handful of distinct objects to put into lists.
struct TObjects {
  // Owns the objects. Lists get plain pointers from operator[], so removing a node leaves its
  // object alive and the same object can be in a list several times.
  std::vector<std::unique_ptr<TObject>> Items;
  explicit TObjects(int n) {
    for (int i = 0; i < n; ++i) Items.push_back(std::make_unique<TObject>());
  }
  TObject* operator[](size_t i) const { return Items[i].get(); }
};

std::vector<TObject*> ItemsOf(TGCustomLinkedList& list) {
  std::vector<TObject*> items;
  // Walks from the head with an enumerator of its own, which stands before the first node until
  // MoveNext is called.
  auto e = list.GetEnumerator();
  while (e->MoveNext()) items.push_back(e->GetCurrent()->GetItem());
  return items;
}

// Head, tail, count and (for doubly linked lists) the backward chain agree with the model.
template <class TListType>
void ExpectMatches(TListType& list, const std::list<TObject*>& model) {
  // A failed ASSERT leaves just this helper; the caller goes on with its next step.
  ASSERT_EQ(list.GetCount(), static_cast<int32_t>(model.size()));
  EXPECT_EQ(ItemsOf(list), std::vector<TObject*>(model.begin(), model.end()));
  if (model.empty()) {
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetTail(), nullptr);
    return;
  }
  EXPECT_EQ(list.GetHead()->GetItem(), model.front());
  EXPECT_EQ(list.GetTail()->GetItem(), model.back());
  // A tail that still points onward would mean the tail pointer and the chain have come apart.
  EXPECT_EQ(list.GetTail()->GetNext(), nullptr);
  if constexpr (std::is_same_v<TListType, TGDoublyLinkedList>) {
    std::vector<TObject*> backward;
    // Follows the back links from the tail. A wrong back link would not be noticed by the forward
    // walk above.
    for (TSQDoubleNode* n = list.GetTail(); n; n = n->GetPrevious()) backward.push_back(n->GetItem());
    EXPECT_EQ(backward, std::vector<TObject*>(model.rbegin(), model.rend()));
  }
}

// A seeded random sequence of operations on a list and on std::list side by side; failed
// operations must leave the list as it was.
template <class TListType>
void RunAgainstStdList(uint32_t Seed) {
  // Object 63 is reserved for the foreign list; the draws below use 0 to 62, so the stranger's
  // item does not turn up in the tested list.
  TObjects objects(64);
  TListType list;
  TListType foreign;
  TSQNode* stranger = foreign.Add(objects[63]);
  std::list<TObject*> model;
  // The sequence of mt19937 is fixed by the standard, so a seed repeats the same operations and a
  // reported step can be reached again.
  std::mt19937 rng(Seed);
  for (int step = 0; step < 2000; ++step) {
    SCOPED_TRACE(step);
    TObject* object = objects[rng() % 63];
    // Taken before the operation, it is the bound for random positions and, in the failure case,
    // the first index that is out of range.
    const int32_t count = list.GetCount();
    switch (rng() % 9) {
      // Two of the nine draws add and one deletes, so the list tends to grow until a Clear.
      case 0:
      case 1:
        list.Add(object);
        model.push_back(object);
        break;
      case 2: {  // insert before a random node
        if (count == 0) break;
        const int32_t at = static_cast<int32_t>(rng() % static_cast<uint32_t>(count));
        // NewNode makes a node of the class this list needs, which keeps the test the same for
        // both list types. Moving it into Insert hands over ownership.
        auto node = list.NewNode();
        node->SetItem(object);
        list.Insert(std::move(node), list.GetNode(at));
        model.insert(std::next(model.begin(), at), object);
        break;
      }
      case 3: {  // delete a random node
        if (count == 0) break;
        const int32_t at = static_cast<int32_t>(rng() % static_cast<uint32_t>(count));
        list.Delete(list.GetNode(at));
        model.erase(std::next(model.begin(), at));
        break;
      }
      case 4: {  // replace a node
        if (count == 0) break;
        const int32_t at = static_cast<int32_t>(rng() % static_cast<uint32_t>(count));
        auto node = list.NewNode();
        node->SetItem(object);
        list.SetNode(at, std::move(node));
        *std::next(model.begin(), at) = object;
        break;
      }
      case 5: {  // positional reads and searches
        if (count == 0) break;
        const int32_t at = static_cast<int32_t>(rng() % static_cast<uint32_t>(count));
        EXPECT_EQ(list.GetItem(at), *std::next(model.begin(), at));
        // An object may occur several times, and IndexOfItem has to give the first place, as
        // std::find does.
        const auto found = std::find(model.begin(), model.end(), object);
        EXPECT_EQ(list.IndexOfItem(object), found == model.end() ? -1 : std::distance(model.begin(), found));
        break;
      }
      case 6: {  // failures change nothing
        // On an empty list the message is a different one, so only the exception type is checked
        // here.
        EXPECT_THROW(list.Delete(stranger), EListError);
        auto node = list.NewNode();
        EXPECT_THROW(list.Insert(std::move(node), stranger), EListError);
        EXPECT_EQ(MessageOf([&] { list.GetNode(count); }), u"Invalid Index");
        break;
      }
      case 7:
        // Clearing is kept rare, about one step in 180, so that lists get long enough to reach
        // inner nodes.
        if (rng() % 20 == 0) {
          list.Clear();
          model.clear();
        }
        break;
      default: {  // a walk with the cursor
        // The cursor belongs to the list and may stand anywhere after earlier operations, so a
        // walk has to begin with Reset.
        list.Reset();
        std::vector<TObject*> walked;
        while (!list.GetEndOfList()) walked.push_back(list.GetNext()->GetItem());
        EXPECT_EQ(walked, std::vector<TObject*>(model.begin(), model.end()));
        break;
      }
    }
    // Checked after each step, failed operations included, so the first step that breaks a link is
    // the one reported.
    ExpectMatches(list, model);
  }
}

}  // namespace

TEST(GLists, SinglyLinkedAgainstStdList) { RunAgainstStdList<TGLinkedList>(5103); }
TEST(GLists, DoublyLinkedAgainstStdList) { RunAgainstStdList<TGDoublyLinkedList>(5104); }

TEST(GLists, ErrorsOnEmptyAndForeignNodes) {
  TGLinkedList list;
  list.Reset();
  EXPECT_TRUE(list.GetEndOfList());
  EXPECT_EQ(MessageOf([&] { list.GetNext(); }), u"End of list");
  TGLinkedList other;
  TSQNode* stranger = other.Add(nullptr);
  EXPECT_EQ(MessageOf([&] { list.Delete(stranger); }), u"List is empty");
  // The checks have an order: a null node is an invalid index even on an empty list, a foreign
  // node there gives "List is empty", and the search for the node matters only once the list has
  // items.
  EXPECT_EQ(MessageOf([&] { list.Delete(nullptr); }), u"Invalid Index");
  EXPECT_EQ(MessageOf([&] { list.Insert(list.NewNode(), stranger); }), u"List is empty");
  list.Add(nullptr);
  EXPECT_EQ(MessageOf([&] { list.Delete(stranger); }), u"Cannot find node within list");
  EXPECT_EQ(MessageOf([&] { list.GetItem(-1); }), u"Invalid Index");
  TGDoublyLinkedList doubly;
  // A doubly linked list needs nodes with a back link. A plain node is refused before it is
  // linked, so the list stays empty.
  EXPECT_THROW(doubly.Insert(std::make_unique<TSQNode>(), nullptr), EInvalidCast);
  EXPECT_TRUE(doubly.IsEmpty());
}

TEST(GLists, CursorAndPositions) {
  TObjects o(5);
  TGLinkedList list;
  list.Add(o[0]);
  list.Add(o[1]);
  list.Add(o[2]);
  EXPECT_EQ(list.IndexOfItem(o[1]), 1);
  EXPECT_EQ(list.IndexOfItem(o[4]), -1);
  EXPECT_EQ(list.FindItem(o[2]), list.GetTail());

  // A walk that appends goes on from the node added; positions stay right afterwards.
  list.Reset();
  EXPECT_EQ(list.GetNext()->GetItem(), o[0]);
  // The cursor had just given o[0]. Add moves it to the new node, so the next read is o[3], o[1]
  // and o[2] are skipped, and the walk is over.
  list.Add(o[3]);
  EXPECT_EQ(list.GetNext()->GetItem(), o[3]);
  EXPECT_TRUE(list.GetEndOfList());
  EXPECT_EQ(list.GetItem(0), o[0]);
  EXPECT_EQ(list.GetItem(3), o[3]);

  // Writing the last position makes the new node the tail.
  auto node = list.NewNode();
  node->SetItem(o[4]);
  // Kept for comparison, since the unique_ptr is empty after the move.
  TSQNode* raw = node.get();
  list.SetNode(3, std::move(node));
  EXPECT_EQ(list.GetTail(), raw);
  // Appending relies on the tail pointer. Had it still meant the replaced node, the new one would
  // not be reachable from position 3.
  list.Add(o[0]);
  EXPECT_EQ(list.GetNode(3)->GetNext(), list.GetTail());
  // Storing the node already in place changes nothing.
  list.SetNode(3, std::unique_ptr<TSQNode>(list.GetNode(3)));
  // The unique_ptr in that call wraps a node the list already owns, so for a moment it has two
  // owners. SetNode has to recognise the node and give up the second claim without freeing it.
  EXPECT_EQ(list.GetNode(3), raw);

  auto head = list.NewNode();
  TSQNode* first = head.get();
  list.Insert(std::move(head), list.GetHead());
  EXPECT_EQ(list.GetHead(), first);

  TGLinkedList one;
  // Deleting the single node has to reset both ends, or the next Add would link to a freed node.
  one.Delete(one.Add(o[0]));
  EXPECT_EQ(one.GetHead(), nullptr);
  EXPECT_EQ(one.GetTail(), nullptr);
}

TEST(GLists, NodesAssign) {
  TObject item;
  TSQPriorityStringNode source(4);
  source.SetValue(u"text");
  source.SetItem(&item);
  TSQStringNode copy;
  // The source has a priority that the target class lacks; what both share, text and item, is
  // copied.
  copy.Assign(&source);
  EXPECT_EQ(copy.GetValue(), u"text");
  EXPECT_EQ(copy.GetItem(), &item);
  TSQPriorityNode plain(7);
  plain.Assign(&source);  // the item only; the priority stays
  EXPECT_EQ(plain.GetItem(), &item);
  EXPECT_EQ(plain.GetPriority(), 7);
  TStringList notANode;
  EXPECT_THROW(plain.Assign(&notANode), EConvertError);

  // A priority queue that adds itself copies the nodes it held, with their priorities.
  TGPriorityQueue queue;
  queue.PushP(&item, 3);
  queue.PushP(&item, 1);
  queue.AddLinkedList(&queue);
  ASSERT_EQ(queue.GetCount(), 4);
  // The queue held priorities 1, 3 and now holds 1, 1, 3, 3. Walking the live chain while
  // inserting could meet the new nodes and copy them again.
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(queue.GetPriority(i), i < 2 ? 1 : 3);
}

TEST(GLists, ChangeNotification) {
  TGLinkedList list;
  int changes = 0;
  list.SetOnChange([&](TObject* sender) {
    EXPECT_EQ(sender, &list);
    ++changes;
  });
  // Changes between BeginUpdate and EndUpdate are gathered: three adds give no call inside the
  // bracket and a single one at its end.
  list.BeginUpdate();
  for (int i = 0; i < 3; ++i) list.Add(nullptr);
  EXPECT_EQ(changes, 0);
  list.EndUpdate();
  EXPECT_EQ(changes, 1);
  list.EndUpdate();  // without a bracket it still notifies
  EXPECT_EQ(changes, 2);
  list.Clear();
  EXPECT_EQ(changes, 3);
  EXPECT_TRUE(list.GetEndOfList());
}

TEST(GLists, AssignBetweenLists) {
  TObjects o(3);
  TGLinkedList singly;
  for (int i = 0; i < 3; ++i) singly.Add(o[static_cast<size_t>(i)]);
  TGDoublyLinkedList doubly;
  doubly.Assign(&singly);
  // The source has no back links, so the target must have built them itself; the helper checks
  // that chain too.
  ExpectMatches(doubly, {o[0], o[1], o[2]});

  TPointerList pointers;
  pointers.Add(o[2]);
  pointers.Add(o[0]);
  doubly.Assign(&pointers);
  ExpectMatches(doubly, {o[2], o[0]});

  // The tail moves with each node added, so a walk to the current end would go on forever. The
  // copy has to stop at the node that was last when the call began.
  doubly.AddLinkedList(&doubly);  // the nodes held before the call, once
  ExpectMatches(doubly, {o[2], o[0], o[2], o[0]});
  doubly.Assign(&doubly);
  EXPECT_EQ(doubly.GetCount(), 4);

  // A doubly linked list of ten reaches the back half from the tail.
  TGDoublyLinkedList ten;
  TObjects t(10);
  for (int i = 0; i < 10; ++i) ten.Add(t[static_cast<size_t>(i)]);
  // Index 8 is one step back from the tail, and index 2 is two steps on from the head.
  EXPECT_EQ(ten.GetItem(8), t[8]);
  EXPECT_EQ(ten.GetItem(2), t[2]);
  EXPECT_THROW(singly.Assign(static_cast<TPersistent*>(nullptr)), EConvertError);
}

TEST(GLists, QueueAndStack) {
  TObjects o(3);
  TGQueue queue;
  for (int i = 0; i < 3; ++i) queue.Push(o[static_cast<size_t>(i)]);
  EXPECT_EQ(queue.Pop(), o[0]);
  EXPECT_EQ(queue.GetTop(), o[1]);

  TGStack stack;
  for (int i = 0; i < 3; ++i) stack.Push(o[static_cast<size_t>(i)]);
  EXPECT_EQ(stack.Pop(), o[2]);
  EXPECT_EQ(stack.GetTop(), o[1]);
  stack.Push(o[2]);

  // From a stack: the same order; from a queue A, B, C: C on top.
  TGStack copy;
  copy.Push(o[0]);
  // Replaces what the copy held, and keeps the top on top.
  copy.Assign(&stack);
  EXPECT_EQ(ItemsOf(copy), ItemsOf(stack));
  TGQueue abc;
  for (int i = 0; i < 3; ++i) abc.Push(o[static_cast<size_t>(i)]);
  copy.Assign(&abc);
  // The queue is read from its front and each item is pushed, so the last one read, o[2], ends on
  // top and the order is reversed.
  EXPECT_EQ(ItemsOf(copy), (std::vector<TObject*>{o[2], o[1], o[0]}));
  // Pushing the nodes from the top down would give [0, 1, 2, 2, 1, 0]. The expected result has the
  // order kept, and the nodes added meanwhile are not copied again.
  copy.AddStack(&copy);
  EXPECT_EQ(ItemsOf(copy), (std::vector<TObject*>{o[2], o[1], o[0], o[2], o[1], o[0]}));

  TGQueue empty;
  EXPECT_EQ(MessageOf([&] { empty.Pop(); }), u"List is empty");
  EXPECT_EQ(MessageOf([&] { empty.GetTop(); }), u"List is empty");
}

TEST(GLists, PriorityOrderAndTies) {
  auto priorities = [](auto& queue) {
    std::vector<int32_t> p;
    for (int32_t i = 0; i < queue.GetCount(); ++i) p.push_back(queue.GetPriority(i));
    return p;
  };
  TObjects o(6);
  TGPriorityQueue queue;
  queue.PushP(o[0], 5);
  queue.PushP(o[1], 1);
  queue.PushP(o[2], 3);
  EXPECT_EQ(queue.Pop(), o[1]);
  EXPECT_EQ(queue.Pop(), o[2]);
  EXPECT_EQ(queue.Pop(), o[0]);

  // Where a new node goes among equal priorities.
  struct TCase {
    std::vector<int32_t> Before;
    int32_t Pushed;
    int32_t Position;  // where the new node lands
  };
  // The cases fit this order of checks: not above the head's priority goes to the front, so {2, 2}
  // with 2 gives 0; otherwise not below the tail's goes to the end, so {1, 5, 5} with 5 gives 3;
  // otherwise before the first node that is not smaller, so {1, 5, 5, 7} with 5 gives 1.
  const TCase cases[] = {{{1, 5, 5}, 5, 3}, {{1, 5, 5, 7}, 5, 1}, {{1, 3}, 1, 0}, {{}, 4, 0}, {{2, 2}, 2, 0}};
  for (const TCase& c : cases) {
    TGPriorityQueue q;
    for (int32_t p : c.Before) q.PushP(o[0], p);
    TSQPriorityNode* added = q.PushP(o[1], c.Pushed);
    // Compares the node itself, as the priorities alone could not tell the new node from its
    // equals.
    EXPECT_EQ(q.GetNode(c.Position), added);
    std::vector<int32_t> expected = c.Before;
    expected.insert(expected.begin() + c.Position, c.Pushed);
    EXPECT_EQ(priorities(q), expected);
  }

  // Equal priorities: the object queue serves the newest first, the string queue the oldest.
  TGPriorityQueue objects;
  objects.PushP(o[0], 2);
  objects.PushP(o[1], 2);
  // The first node is head and tail at once, so the second with the same priority goes in front of
  // it.
  EXPECT_EQ(objects.Pop(), o[1]);
  TGPriorityStringQueue strings;
  strings.PushItemP(u"x", nullptr, 2);
  strings.PushItemP(u"y", nullptr, 2);
  strings.PushItemP(u"w", nullptr, 1);
  // The lower number is served first, although "w" was pushed last; "x" and "y" then follow in
  // order of arrival.
  EXPECT_EQ(strings.PopString(), u"w");
  EXPECT_EQ(strings.PopString(), u"x");
  EXPECT_EQ(strings.PopString(), u"y");
}

TEST(GLists, ChangePriority) {
  TObjects o(4);
  TGPriorityQueue queue;
  for (int32_t i = 0; i < 4; ++i) queue.PushP(o[static_cast<size_t>(i)], i * 10);
  TSQPriorityNode* old = queue.GetNode(0);
  // The priorities are 0, 10, 20, 30. Giving the first node 25 makes them 10, 20, 25, 30, so it
  // lands at index 2. Go on with the returned node, as the test does, and not with the old
  // pointer.
  TSQPriorityNode* moved = queue.ChangePriority(old, 25);
  EXPECT_NE(moved, nullptr);
  EXPECT_EQ(queue.GetCount(), 4);
  EXPECT_EQ(queue.GetNode(2), moved);
  EXPECT_EQ(moved->GetItem(), o[0]);
  EXPECT_EQ(moved->GetPriority(), 25);
  // This overload takes a position: index 3 is the node with 30, and -1 is below the rest, so it
  // moves to the top.
  EXPECT_EQ(queue.ChangePriority(3, -1)->GetItem(), o[3]);
  EXPECT_EQ(queue.GetTop(), o[3]);

  // A node of another queue: refused before anything is inserted.
  TGPriorityQueue other;
  TSQPriorityNode* stranger = other.PushP(o[0], 1);
  int changes = 0;
  queue.SetOnChange([&](TObject*) { ++changes; });
  EXPECT_EQ(MessageOf([&] { queue.ChangePriority(stranger, 0); }), u"Cannot find node within list");
  EXPECT_EQ(queue.GetCount(), 4);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(MessageOf([&] { other.ChangePriority(nullptr, 0); }), u"Invalid Index");
  // A priority queue needs nodes that carry a priority and refuses a plain one.
  EXPECT_THROW(queue.Insert(std::make_unique<TSQNode>(), nullptr), EInvalidCast);

  // Copying a priority queue keeps the priorities.
  TGPriorityQueue copy;
  copy.Assign(&queue);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(copy.GetPriority(i), queue.GetPriority(i));

  TGPriorityStringQueue strings;
  strings.PushItemP(u"a", nullptr, 1);
  TSQPriorityStringNode* b = strings.PushItemP(u"b", nullptr, 2);
  // The text has to move with the node: "b" goes from 2 to 0 and so ahead of "a" with 1.
  EXPECT_EQ(strings.ChangePriority(b, 0)->GetValue(), u"b");
  EXPECT_EQ(strings.GetTopString(), u"b");
}

TEST(GLists, StringQueue) {
  TGStringQueue queue;
  TObject item;
  queue.PushString(u"Alpha");
  queue.PushItem(u"beta", &item);
  // Searching by string ignores case, while Equals below tells "beta" from "Beta".
  EXPECT_EQ(queue.IndexOfString(u"alpha"), 0);
  EXPECT_EQ(queue.IndexOfString(u"BETA"), 1);
  EXPECT_EQ(queue.IndexOfString(u"gamma"), -1);
  EXPECT_EQ(queue.FindString(u"BETA")->GetItem(), &item);

  TGStringQueue same;
  same.PushString(u"Alpha");
  same.PushString(u"beta");
  // The strings decide. The object beside "beta" is missing in the second queue, and the two still
  // count as equal.
  EXPECT_TRUE(queue.Equals(&same));
  same.SetStrings(1, u"Beta");
  EXPECT_FALSE(queue.Equals(&same));

  TStringList lines;
  // Strings and objects cross over in both directions, into a TStringList here and back into a
  // queue below.
  lines.Assign(&queue);
  EXPECT_EQ(lines.GetCount(), 2);
  EXPECT_EQ(lines.GetObject(1), &item);
  TGStringQueue fromLines;
  fromLines.Assign(&lines);
  EXPECT_TRUE(fromLines.Equals(&queue));

  TObject* popped = nullptr;
  EXPECT_EQ(queue.PopString(), u"Alpha");
  EXPECT_EQ(queue.PopItem(popped), u"beta");
  EXPECT_EQ(popped, &item);
  EXPECT_EQ(MessageOf([&] { queue.PopString(); }), u"List is empty");
  EXPECT_EQ(MessageOf([&] { queue.GetTopString(); }), u"List is empty");
  EXPECT_THROW(queue.Insert(std::make_unique<TSQNode>(), nullptr), EInvalidCast);
}

// The strings stream as the property "Strings" and read back in their written order, also
// into a stack.
TEST(GLists, StreamingRoundTrip) {
  TGStringQueue queue;
  queue.PushString(u"a");
  queue.PushString(u"b");
  TMemoryStream stream;
  {
    TWriter writer(&stream);
    writer.WriteProperties(&queue);
    // Ends the property list by hand, because the reading loop below runs until it meets this end.
    writer.WriteListEnd();
  }
  TGStringStack stack;
  stack.PushString(u"old");
  stream.SetPosition(0);
  {
    TReader reader(&stream);
    while (!reader.EndOfList()) reader.ReadProperty(&stack);
  }
  ASSERT_EQ(stack.GetCount(), 2);
  // The first string written ends on top, and "old" is gone. Pushing the strings as they are read
  // would have put "b" on top.
  EXPECT_EQ(stack.GetTopString(), u"a");
  EXPECT_EQ(stack.GetStrings(1), u"b");

  // A damaged stream leaves the stack as it was.
  TMemoryStream cut;
  stream.SetPosition(0);
  // Dropping the last three bytes leaves the data without its proper end, so the reader runs out
  // before the strings are complete.
  cut.CopyFrom(&stream, stream.GetSize() - 3);
  cut.SetPosition(0);
  {
    TReader reader(&cut);
    EXPECT_THROW(
        while (!reader.EndOfList()) reader.ReadProperty(&stack), EReadError);
  }
  EXPECT_EQ(stack.GetCount(), 2);
  EXPECT_EQ(stack.GetTopString(), u"a");

  TGPriorityStringQueue prioritized;
  // Stored by priority, "early" stands before "late" and is written first. After reading, the
  // order comes from the stream alone.
  prioritized.PushItemP(u"late", nullptr, 9);
  prioritized.PushItemP(u"early", nullptr, 1);
  TMemoryStream saved;
  {
    TWriter writer(&saved);
    writer.WriteProperties(&prioritized);
    writer.WriteListEnd();
  }
  saved.SetPosition(0);
  TGPriorityStringQueue reread;
  {
    TReader reader(&saved);
    while (!reader.EndOfList()) reader.ReadProperty(&reread);
  }
  ASSERT_EQ(reread.GetCount(), 2);
  EXPECT_EQ(reread.GetStrings(0), u"early");  // written order; priorities are not streamed
  EXPECT_EQ(reread.GetPriority(1), 0);

  TGStringStack strings;
  strings.PushString(u"x");
  strings.PushString(u"y");
  TGStringStack copy;
  copy.Assign(&strings);
  EXPECT_TRUE(copy.Equals(&strings));
}

namespace {

using streamtest::ReadRoot;
using streamtest::RootForm;

// A failed stream read leaves a string queue, stack or priority queue as it was (its written
// form, its very nodes): strings followed by a bad property, and every cut of a good stream.
template <class Q>
void FailedReadsLeaveTheStrings() {
  // Taken from the class, so the stream written by hand below fits whichever type the template is
  // used with.
  const String cls = Q::StaticClass()->ClassName();
  Q target;
  target.PushString(u"keep");
  target.PushString(u"these");
  // Kept to show that a failed read leaves the same nodes in place; equal strings alone would also
  // fit a list that was emptied and refilled.
  TSQNode* head = target.GetNode(0);
  const TBytes before = RootForm(&target);
  TBytesStream bad;
  {
    TWriter w(&bad);
    w.WriteSignature();
    w.WriteStr(cls);
    w.WriteStr(u"");
    w.WritePropName(u"Strings");
    w.WriteListBegin();
    // The strings themselves are well formed and the failure comes after them. Storing them as
    // soon as they are read would already have replaced the old ones.
    w.WriteString(u"new");
    w.WriteListEnd();
    w.WritePropName(u"NoSuchProperty");
    w.WriteInteger(1);
    // Two ends are needed: one closes the properties, the other the list of children.
    w.WriteListEnd();
    w.WriteListEnd();
  }
  EXPECT_THROW(ReadRoot(bad.Bytes(), &target), EReadError);
  EXPECT_EQ(RootForm(&target), before);
  EXPECT_EQ(target.GetNode(0), head);

  Q source;
  for (const char16_t* text : {u"a", u"bc", u"def"}) source.PushString(text);
  const TBytes good = RootForm(&source);
  // Covers each proper prefix, from no bytes to one byte short. The kind of error depends on where
  // the cut falls, so it is left open.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    EXPECT_ANY_THROW(ReadRoot(TBytes(good.begin(), good.begin() + static_cast<ptrdiff_t>(cut)), &target)) << cut;
    // Stops at the first damage, because the later cuts would be compared against a target that is
    // already wrong.
    ASSERT_EQ(RootForm(&target), before) << cut;
  }
  // The whole stream still reads into the same target, so the failed attempts left nothing behind
  // that blocks it.
  ReadRoot(good, &target);
  EXPECT_EQ(RootForm(&target), good);
}

}  // namespace

TEST(GLists, FailedStreamReadsLeaveTheQueue) {
  FailedReadsLeaveTheStrings<TGStringQueue>();
  FailedReadsLeaveTheStrings<TGStringStack>();
  FailedReadsLeaveTheStrings<TGPriorityStringQueue>();
}

// The object lists stream no property of their own: a stream with one fails and one without
// any reads, and either way the list keeps its very nodes.
TEST(GLists, ObjectListStreamsChangeNothing) {
  TObjects objects(2);
  TGLinkedList list;
  TGQueue queue;
  TGStack stack;
  for (TGCustomLinkedList* l : std::initializer_list<TGCustomLinkedList*>{&list, &queue, &stack}) {
    SCOPED_TRACE(StringToUtf8(l->ClassName()));
    l->Add(objects[0]);
    l->Add(objects[1]);
    TSQNode* head = l->GetNode(0);
    TBytes stream = RootForm(l);
    // Reading a list's own form back is the case without a property, and it must succeed without
    // rebuilding the nodes.
    ReadRoot(stream, l);
    EXPECT_EQ(l->GetNode(0), head);
    const size_t end = stream.size() - 2;  // before the two list ends
    // Guards the splice below: if the form ended differently, the property would land in the wrong
    // place and the read would fail for another reason.
    ASSERT_EQ(stream[end], 0);
    TBytes named(stream.begin(), stream.begin() + static_cast<ptrdiff_t>(end));
    // Puts a property named Size where the property list would end, with the length before the
    // name, and adds the two list ends again.
    named.insert(named.end(), {4, 'S', 'i', 'z', 'e', 2, 7, 0, 0});
    EXPECT_THROW(ReadRoot(named, l), EReadError);
    // A stack holds its newest item at the head, so its expected order is the reverse of the other
    // two.
    EXPECT_EQ(ItemsOf(*l), (std::vector<TObject*>{l == &stack ? objects[1] : objects[0], l == &stack ? objects[0] : objects[1]}));
    EXPECT_EQ(l->GetNode(0), head);
  }
}

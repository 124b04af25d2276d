/*
 * Tests the queues and stacks built on pointer lists and on string lists. Both kinds append at the
 * end; a queue takes from the front and a stack from the end, so the stored order is the same and
 * just the popping differs. The pointer classes are tested first, including Assign, Clone and the
 * errors on an empty list, then the string classes, which carry an object beside each string and
 * refuse to be sorted.
 */
#include "common/containers/GLists.ListQueues.h"

#include <gtest/gtest.h>

#include "common/containers/GLists.h"
#include "platform/rtl/Exceptions.h"

namespace kv {
namespace {

// Stand for three distinct addresses; their values are not used.
int A, B, C;

TEST(QQueue, PopsInArrivalOrderAndTopShowsTheNext) {
  TQQueue q;
  EXPECT_TRUE(q.IsEmpty());
  EXPECT_EQ(q.Push(&A), 0);
  q.Push(&B);
  // Push returns the index of the new item, here the third place.
  EXPECT_EQ(q.Push(&C), 2);
  EXPECT_EQ(q.Pop(), &A);
  EXPECT_EQ(q.Pop(), &B);
  EXPECT_EQ(q.Top(), &C);
  EXPECT_EQ(q.GetCount(), 1);
}

TEST(QQueue, StackPopsNewestFirst) {
  TQStack s;
  s.Push(&A);
  s.Push(&B);
  s.Push(&C);
  EXPECT_EQ(s.Pop(), &C);
  EXPECT_EQ(s.Pop(), &B);
  EXPECT_EQ(s.Top(), &A);
}

TEST(QQueue, EmptyPopAndTopRaise) {
  TQQueue q;
  TQStack s;
  // Run through the base class, so the queue's and the stack's own way of popping both meet the
  // empty check.
  for (TQOrderedList* list : {static_cast<TQOrderedList*>(&q), static_cast<TQOrderedList*>(&s)}) {
    try {
      list->Pop();
      FAIL();
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), u"List is empty");
    }
    EXPECT_THROW(list->Top(), EListError);
  }
}

TEST(QQueue, AssignCopiesAnotherPointerListAndRefusesOthers) {
  TQStack s;
  s.Push(&A);
  s.Push(&B);
  s.Push(&C);
  TQQueue q;
  q.Push(&C);
  q.Assign(&s);
  EXPECT_EQ(q.GetCount(), 3);
  // Assign replaced the old C and kept the stored order A, B, C. The queue therefore gives A
  // first, although the stack would have given C.
  EXPECT_EQ(q.Pop(), &A);

  try {
    q.Assign(nullptr);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"Error assigning nil to TQQueue");
  }
  TObject other;
  try {
    q.Assign(&other);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"Error assigning TObject to TQQueue");
  }
  EXPECT_EQ(q.GetCount(), 2);  // unchanged by the failures
}

TEST(QQueue, AssignCopiesALinkedListInItsOrder) {
  TObject x, y;
  TGLinkedList linked;
  linked.Add(&x);
  linked.Add(&y);
  TQQueue q;
  q.Push(&A);
  q.Assign(&linked);
  ASSERT_EQ(q.GetCount(), 2);
  EXPECT_EQ(q.Pop(), static_cast<void*>(&x));
  EXPECT_EQ(q.Pop(), static_cast<void*>(&y));
}

TEST(QQueue, SelfAssignmentKeepsTheItems) {
  TQQueue q;
  q.Push(&A);
  q.Push(&B);
  // Clearing the target before copying would lose the items here, as source and target are one
  // list.
  q.Assign(&q);
  ASSERT_EQ(q.GetCount(), 2);
  EXPECT_EQ(q.Get(0), &A);
  EXPECT_EQ(q.Get(1), &B);
}

TEST(QQueue, CloneKeepsClassAndOrder) {
  TQStack s;
  s.Push(&A);
  s.Push(&B);
  s.Push(&C);
  std::unique_ptr<TQOrderedList> copy = s.Clone();
  ASSERT_TRUE(copy->Is<TQStack>());
  ASSERT_EQ(copy->GetCount(), 3);
  EXPECT_EQ(copy->Get(0), &A);
  EXPECT_EQ(copy->Get(2), &C);
  // The copy is made through the base type but still pops as a stack. Popping from it leaves the
  // source at three items.
  EXPECT_EQ(copy->Pop(), &C);
  EXPECT_EQ(s.GetCount(), 3);
}

TEST(QStringQueue, QueueIsFirstInFirstOut) {
  TQStringQueue q;
  TObject x;
  EXPECT_EQ(q.Push(&x), 0);
  q.PushString(u"a");
  q.PushItem(u"b", &x);
  TObject* got = nullptr;
  EXPECT_EQ(q.PopString(), u"");  // Push stores the empty string
  EXPECT_EQ(q.TopString(), u"a");
  // Pop returns the object and drops its string with it; "a" was pushed without an object, hence
  // null.
  EXPECT_EQ(q.Pop(), nullptr);
  EXPECT_EQ(q.TopItem(got), u"b");
  EXPECT_EQ(got, &x);
  EXPECT_EQ(q.PopItem(got), u"b");
  EXPECT_TRUE(q.IsEmpty());
}

TEST(QStringQueue, StackIsLastInFirstOutAlsoAfterClear) {
  TQStringStack s;
  TObject x;
  s.PushString(u"x");
  s.PushString(u"y");
  EXPECT_EQ(s.PopString(), u"y");
  EXPECT_EQ(s.TopString(), u"x");
  s.PushString(u"z");
  s.Clear();
  s.PushItem(u"p", nullptr);
  s.PushItem(u"q", &x);
  // Pushing after Clear must start from an empty list again, with the last pushed on top.
  EXPECT_EQ(s.Top(), &x);
  EXPECT_EQ(s.PopString(), u"q");
  EXPECT_EQ(s.PopString(), u"p");
}

TEST(QStringQueue, EmptyOperationsRaise) {
  TQStringQueue q;
  TQStringStack s;
  TObject* o = nullptr;
  for (TQStringQueue* list : {&q, static_cast<TQStringQueue*>(&s)}) {
    EXPECT_THROW(list->Pop(), EListError);
    EXPECT_THROW(list->PopString(), EListError);
    EXPECT_THROW(list->PopItem(o), EListError);
    EXPECT_THROW(list->Top(), EListError);
    EXPECT_THROW(list->TopString(), EListError);
    EXPECT_THROW(list->TopItem(o), EListError);
  }
}

TEST(QStringQueue, SortedCannotBeSwitchedOn) {
  TQStringStack s;
  s.PushString(u"b");
  s.PushString(u"a");
  try {
    // Sorting would destroy the order of arrival on which popping depends. Switching it off is
    // allowed, as that changes nothing.
    s.SetSorted(true);
    FAIL();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), u"Cannot sort stack or queue");
  }
  EXPECT_FALSE(s.GetSorted());
  s.SetSorted(false);
  EXPECT_EQ(s.PopString(), u"a");
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST(QStringQueue, AssignFromASortedListKeepsTheQueueUnsorted) {
  TStringList sorted;
  sorted.Add(u"b");
  sorted.Add(u"a");
  sorted.SetSorted(true);
  TQStringStack s;
  // The source is stored as a, b. If its sorted state came along, "0" would be placed first and
  // the next pop would return "b".
  s.Assign(&sorted);
  EXPECT_FALSE(s.GetSorted());
  s.PushString(u"0");
  EXPECT_EQ(s.PopString(), u"0");  // pushed at the end, not placed by sorting
  EXPECT_EQ(s.PopString(), u"b");
}

}  // namespace
}  // namespace kv

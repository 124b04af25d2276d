/*
 * Checks pop order, empty-list errors and copying for the queue and the stack that share the base
 * TKvObjectOrderedList. Each test creates its objects through a TObjects, which keeps ownership,
 * and the lists only hold pointers to them. The copy test therefore compares pointers to show that
 * a clone or an assigned list refers to the same objects.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "common/heaps/DataStructures.h"
#include "platform/rtl/Exceptions.h"

using namespace kv;

namespace {

struct TObjects {
  std::vector<std::unique_ptr<TObject>> Items;
  TObject* Make() {
    // Growing the vector moves the unique_ptrs, not the objects, so pointers returned earlier stay
    // valid.
    Items.push_back(std::make_unique<TObject>());
    return Items.back().get();
  }
};

void ExpectEmptyError(const std::function<void()>& Action) {
  try {
    Action();
    ADD_FAILURE() << "no exception";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), u"List is empty");
  }
}

}  // namespace

TEST(ObjectQueues, QueueAndStackOrder) {
  TObjects o;
  TObject *a = o.Make(), *b = o.Make(), *c = o.Make();
  TKvObjectQueue queue;
  // Push returns the index of the new object, so three pushes give 0, 1 and 2.
  EXPECT_EQ(queue.Push(a), 0);
  EXPECT_EQ(queue.Push(b), 1);
  EXPECT_EQ(queue.Push(c), 2);
  EXPECT_EQ(queue.Pop(), a);
  EXPECT_EQ(queue.Pop(), b);
  EXPECT_EQ(queue.Top(), c);
  EXPECT_EQ(queue.GetCount(), 1);

  TKvObjectStack stack;
  for (TObject* x : {a, b, c}) stack.Push(x);
  EXPECT_EQ(stack.Top(), c);
  EXPECT_EQ(stack.Pop(), c);
  EXPECT_EQ(stack.Pop(), b);
  EXPECT_FALSE(stack.IsEmpty());
  EXPECT_EQ(stack.Pop(), a);
  EXPECT_TRUE(stack.IsEmpty());
}

TEST(ObjectQueues, EmptyListsRaise) {
  TKvObjectQueue queue;
  TKvObjectStack stack;
  ExpectEmptyError([&] { queue.Pop(); });
  ExpectEmptyError([&] { queue.Top(); });
  ExpectEmptyError([&] { stack.Pop(); });
  ExpectEmptyError([&] { stack.Top(); });
  EXPECT_TRUE(stack.IsEmpty());
  EXPECT_TRUE(queue.IsEmpty());

  TObjects o;
  TKvObjectOrderedList plain;
  // The base class can be created but has no order of its own, and a failed Push must leave it
  // empty.
  EXPECT_THROW(plain.Push(o.Make()), EAbstractError);
  EXPECT_THROW(plain.Pop(), EAbstractError);
  EXPECT_THROW(plain.Top(), EAbstractError);
  EXPECT_TRUE(plain.IsEmpty());
}

TEST(ObjectQueues, CloneAndAssign) {
  TObjects o;
  TObject *a = o.Make(), *b = o.Make(), *c = o.Make();
  TKvObjectStack stack;
  for (TObject* x : {a, b, c}) stack.Push(x);
  std::unique_ptr<TKvObjectOrderedList> clone = stack.Clone();
  EXPECT_EQ(clone->ClassType(), TKvObjectStack::StaticClass());
  EXPECT_EQ(clone->Pop(), c);
  // Popping the clone must not shorten the source, as each has its own list.
  EXPECT_EQ(stack.GetCount(), 3);
  EXPECT_EQ(stack.Top(), c);

  // A queue assigned to a stack: the stack pops the queue's last object first.
  TKvObjectQueue queue;
  for (TObject* x : {c, a, b}) queue.Push(x);
  stack.Assign(&queue);
  // Assign replaces the old contents: the count is 3, not 3 + 3.
  EXPECT_EQ(stack.GetCount(), 3);
  EXPECT_EQ(stack.Pop(), b);
  EXPECT_EQ(stack.Pop(), a);
  EXPECT_EQ(queue.GetCount(), 3);

  // Two pops left only c, and assigning the stack to itself must not clear it before copying.
  stack.Assign(&stack);
  EXPECT_EQ(stack.GetCount(), 1);
  EXPECT_EQ(stack.Top(), c);

  TObject other;
  struct Case {
    const TObject* Source;
    const char16_t* Message;
  } cases[] = {
      {&other, u"Cannot assign a TObject to a TKvObjectStack"},
      {nullptr, u"Cannot assign a nil to a TKvObjectStack"},
  };
  for (const Case& k : cases) {
    try {
      stack.Assign(k.Source);
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), k.Message);
    }
  }
  // A rejected source leaves the contents as they were, so c is still there.
  EXPECT_EQ(stack.GetCount(), 1);
}

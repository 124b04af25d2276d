/*
 * Exercises the priority queues and heaps of DataStructures.h, with object items as well as
 * interface items, by pushing known values and checking slots, pop order, exceptions and reference
 * counts. The object heaps work on raw pointers, so each test declares a TPool before its heaps
 * and the pool is destroyed after them; interface items are kept alive by counting instead.
 * ExpectValidHeap checks the structure after a change, while Sorted supplies the pop order the
 * heap must reproduce. Most tests use increasing order, in which the smallest key sits in slot 0,
 * and switch to decreasing order where the direction matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/heaps/DataStructures.h"
#include "platform/rtl/Exceptions.h"
#include "tests/common/heaps/HeapTestKit.h"

using namespace kv;

namespace {

using TValue = kvtest::THeapValue;

// Negative when A comes first in increasing order, zero for equal values. The plain difference
// relies on the small values used here; operands far apart could overflow Integer.
Integer CompareValues(TObject* A, TObject* B) {
  return static_cast<TValue*>(A)->Value - static_cast<TValue*>(B)->Value;
}

using IValue = kvtest::IHeapValue;
using TIntfValue = kvtest::THeapIntfValue;

// HeapValueOf needs its dynamic_cast because IHeapValue inherits IInterface virtually, and C++
// forbids a static_cast down from a virtual base.
int ValueOf(IInterface* I) { return kvtest::HeapValueOf(I); }
Integer CompareIntfValues(IInterface* A, IInterface* B) { return ValueOf(A) - ValueOf(B); }

// A pool of value objects that outlives the heaps holding them.
struct TPool {
  // Held through unique_ptr so that growing the vector moves only the pointers; the objects stay
  // at the addresses the heaps have stored.
  std::vector<std::unique_ptr<TValue>> Items;
  TValue* Make(int v) {
    Items.push_back(std::make_unique<TValue>(v));
    return Items.back().get();
  }
};

// Checks the invariants of an object heap whose slots have keys Key(i): no child precedes
// its parent, and every element's FIndex is its slot.
template <class H, class K>
void ExpectValidHeap(const H& Heap, K Key) {
  // An empty heap passes, since the loop has nothing to visit. Slot 0 has no parent, so only its
  // index is checked. For slot 5 the parent is (5 - 1) / 2 = 2.
  const Integer n = Heap.GetCount();
  for (Integer i = 0; i < n; ++i) {
    EXPECT_EQ(Heap.GetElement(i)->GetIndex(), i);
    if (i == 0) continue;
    const auto child = Key(i), parent = Key((i - 1) / 2);
    if (Heap.GetOrder() == THeapOrder::hpIncreasing) {
      // Tests for "not before" instead of "after", so equal keys in parent and child are accepted.
      EXPECT_FALSE(child < parent) << "slot " << i;
    } else {
      EXPECT_FALSE(child > parent) << "slot " << i;
    }
  }
}

// Holds duplicates (5, 3 and 8 occur twice), zero and a negative value, so ties and sign are
// covered in both orders.
const std::vector<int> kValues = {5, 3, 8, 1, 9, 3, 7, 2, 6, 0, 4, 8, -2, 5};

// Takes the vector by value, which leaves kValues untouched by the sort.
std::vector<int> Sorted(std::vector<int> v, THeapOrder order) {
  std::sort(v.begin(), v.end());
  if (order == THeapOrder::hpDecreasing) std::reverse(v.begin(), v.end());
  return v;
}

}  // namespace

// Every kind, both orders: a valid heap after each push, and pops in order.
TEST(Heaps, PopOrderOfEveryKind) {
  using TRun = std::function<std::vector<int>(THeapOrder)>;
  // Each kind is wrapped in a function from order to popped values, because the queue classes
  // differ in how they are constructed, pushed to and read. The loop below can then treat them
  // alike.
  struct Case {
    const char* Kind;
    TRun Run;
  } cases[] = {
      {"float",
       [](THeapOrder order) {
         // Declared before the queue, so it is destroyed after it and no pointer in the queue
         // outlives its object.
         TPool pool;
         TFloatPriorityQueue q;
         q.SetOrder(order);
         for (int v : kValues) {
           // Quarters are exact in binary floating point and keep the values distinct. A queue
           // that truncated its priorities would see 1, 2 and 3 (0.25, 0.5, 0.75) all as 0 and
           // could pop them out of order.
           q.Push(pool.Make(v), static_cast<Single>(v) / 4);
           ExpectValidHeap(q, [&](Integer i) { return q.GetElement(i)->GetPriority(); });
         }
         std::vector<int> out;
         while (q.GetCount() > 0) out.push_back(static_cast<TValue*>(q.Pop())->Value);
         return out;
       }},
      {"integer",
       [](THeapOrder order) {
         TPool pool;
         TIntPriorityQueue q;
         q.SetOrder(order);
         for (int v : kValues) {
           q.Push(pool.Make(v), v);
           ExpectValidHeap(q, [&](Integer i) { return q.GetElement(i)->GetPriority(); });
         }
         std::vector<int> out;
         while (q.GetCount() > 0) out.push_back(static_cast<TValue*>(q.Pop())->Value);
         return out;
       }},
      {"object",
       [](THeapOrder order) {
         TPool pool;
         TPriorityQueue q(CompareValues);
         q.SetOrder(order);
         for (int v : kValues) {
           q.Push(pool.Make(v));
           // This queue stores no priority; its key is the item's own value, the same one
           // CompareValues reads.
           ExpectValidHeap(q, [&](Integer i) { return static_cast<TValue*>(q.GetItem(i))->Value; });
         }
         std::vector<int> out;
         while (q.GetCount() > 0) out.push_back(static_cast<TValue*>(q.Pop())->Value);
         return out;
       }},
      {"interface",
       [](THeapOrder order) {
         TIPriorityQueue q(CompareIntfValues);
         q.SetOrder(order);
         for (int v : kValues) {
           // No pool here: the new object is owned by counted references, and the queue's
           // reference keeps it alive until it is popped.
           q.Push(NewIntf<TIntfValue>(v));
           ExpectValidHeap(q, [&](Integer i) { return ValueOf(q.GetItem(i).Get()); });
         }
         std::vector<int> out;
         while (q.GetCount() > 0) out.push_back(ValueOf(q.Pop().Get()));
         return out;
       }},
  };
  for (const Case& c : cases) {
    for (THeapOrder order : {THeapOrder::hpIncreasing, THeapOrder::hpDecreasing}) {
      SCOPED_TRACE(testing::Message() << c.Kind << (order == THeapOrder::hpIncreasing ? " increasing" : " decreasing"));
      EXPECT_EQ(c.Run(order), Sorted(kValues, order));
    }
  }
}

// Pushing 3, 1, 2 gives the slots 1, 3, 2: the 1 climbs over the 3, and the 2 stays below the 1.
TEST(Heaps, SlotsOfAFloatQueue) {
  TPool pool;
  TFloatPriorityQueue q;
  TValue *a = pool.Make(3), *b = pool.Make(1), *c = pool.Make(2);
  q.Push(a, 3);
  q.Push(b, 1);
  q.Push(c, 2);
  EXPECT_EQ(q.GetItem(0), b);
  EXPECT_EQ(q.GetItem(1), a);
  EXPECT_EQ(q.GetItem(2), c);
  EXPECT_EQ(q.Peek(), b);
  EXPECT_EQ(q.GetCount(), 3);
  // An equal priority stops below its parent.
  TValue* d = pool.Make(1);
  // Enters at slot 3, climbs over a (3) in slot 1, then meets b with the equal priority 1 in slot
  // 0 and stops. Climbing on ties would put d on top.
  q.Push(d, 1);
  EXPECT_EQ(q.GetItem(0), b);
  EXPECT_EQ(q.GetItem(1), d);
  // Ranking as elitist selection does: clear, decreasing order, push; the largest on top.
  q.Clear();
  q.SetOrder(THeapOrder::hpDecreasing);
  for (int v : {4, 9, 1, 7}) q.Push(pool.Make(v), static_cast<Single>(v));
  EXPECT_EQ(static_cast<TValue*>(q.GetItem(0))->Value, 9);
}

TEST(Heaps, AddWithoutPriorityTakesTheDefault) {
  TPool pool;
  TIntHeap ints;
  ints.Add(pool.Make(0), -5);
  // One above the default of INT32_MIN + 1, so the element added without a priority has to pass
  // even this one to reach slot 0.
  ints.Add(pool.Make(0), INT32_MIN + 2);
  TValue* plain = pool.Make(1);
  THeapElement* e = ints.Add(plain);
  EXPECT_EQ(static_cast<TIntHeapElement*>(e)->GetPriority(), -2147483647);
  EXPECT_EQ(ints.GetItem(0), plain);
  // The very lowest integer still comes first.
  TValue* lowest = pool.Make(2);
  ints.Add(lowest, INT32_MIN);
  EXPECT_EQ(ints.GetItem(0), lowest);

  TFloatHeap floats;
  // Very low, yet above the lowest finite Single, which is the default that f receives.
  floats.Add(pool.Make(0), -1e30f);
  TValue* f = pool.Make(3);
  floats.Add(f);
  EXPECT_EQ(floats.GetItem(0), f);
  EXPECT_EQ(floats.GetElement(0)->GetPriority(), std::numeric_limits<Single>::lowest());
}

TEST(Heaps, DeleteAnySlotKeepsAValidHeap) {
  // A fixed seed makes each run produce the same heaps, so a failing round and slot can be
  // reproduced.
  std::mt19937 rng(7);
  TPool pool;
  for (int round = 0; round < 40; ++round) {
    TIntHeap heap;
    heap.SetOrder(round % 2 ? THeapOrder::hpDecreasing : THeapOrder::hpIncreasing);
    // Sizes run from 1 to 20 and repeat in rounds 20 to 39. Even rounds give odd sizes in
    // increasing order, odd rounds give even sizes in decreasing order.
    const int n = 1 + round % 20;
    for (int i = 0; i < n; ++i) {
      const int v = static_cast<int>(rng() % 30);
      heap.Add(pool.Make(v), v);
    }
    for (Integer slot = 0; slot < n; ++slot) {
      SCOPED_TRACE(testing::Message() << "round " << round << " slot " << slot);
      // Each slot is deleted from a fresh copy, so heap stays intact as the reference. Assign
      // brings the order along with the elements.
      TIntHeap copy;
      copy.Assign(&heap);
      std::vector<int> rest;
      for (Integer i = 0; i < n; ++i)
        if (i != slot) rest.push_back(copy.GetElement(i)->GetPriority());
      TObject* expected = copy.GetItem(slot);
      // Fetched before the deletion because this element is the one that fills the gap. When slot
      // is n - 1 it is itself the deleted element, so that branch doesn't use it.
      TIntHeapElement* last = copy.GetElement(n - 1);
      EXPECT_EQ(copy.Delete(slot), expected);
      ExpectValidHeap(copy, [&](Integer i) { return copy.GetElement(i)->GetPriority(); });
      if (slot == n - 1) {
        // The last slot goes and nothing moves.
        for (Integer i = 0; i < n - 1; ++i) EXPECT_EQ(copy.GetItem(i), heap.GetItem(i));
      } else {
        // The moved element must be found at the slot it records, wherever it settled.
        EXPECT_EQ(copy.IndexOf(static_cast<const THeapElement*>(last)), last->GetIndex());
      }
      // Emptying from the top yields values while rest holds priorities; they can be compared
      // because every item was added with its value as priority.
      std::vector<int> left;
      while (copy.GetCount() > 0) left.push_back(static_cast<TValue*>(copy.Delete(0))->Value);
      EXPECT_EQ(left, Sorted(rest, heap.GetOrder()));
    }
  }
}

TEST(Heaps, DeleteMovesTheLastElementUpWhenItMust) {
  // Deleting slot 4 moves the last element (4) under slot 1 (50), above which it belongs.
  TPool pool;
  TIntHeap heap;
  // Already in heap order, so each value stays in the slot it is added to: 50 in slot 1 with
  // children 51 and 52, and 4 in slot 6 under the 2.
  for (int v : {1, 50, 2, 51, 52, 3, 4}) heap.Add(pool.Make(v), v);
  ASSERT_EQ(heap.GetElement(4)->GetPriority(), 52);
  // The 4 lands in slot 4, whose parent is 50, and swaps up into slot 1, where the 1 above stops
  // it. Moving the replacement only downward would leave 4 below 50.
  heap.Delete(4);
  EXPECT_EQ(heap.GetElement(1)->GetPriority(), 4);
  EXPECT_EQ(heap.GetElement(4)->GetPriority(), 50);
  ExpectValidHeap(heap, [&](Integer i) { return heap.GetElement(i)->GetPriority(); });
}

TEST(Heaps, ModifyPriorityReplacesTheElement) {
  TPool pool;
  TFloatHeap heap;
  std::vector<TFloatHeapElement*> elements;
  // The returned element pointers are used after later additions, so the heap must move elements
  // between slots without replacing the element objects.
  for (int v = 0; v < 10; ++v) elements.push_back(heap.Add(pool.Make(v), static_cast<Single>(v)));
  // Raising a priority moves the element down, lowering it moves it up.
  TFloatHeapElement* top = heap.GetElement(0);
  // The return value is the element's new slot. With 100 above every other priority, top cannot
  // stay in slot 0.
  const Integer down = heap.ModifyPriority(top, 100);
  EXPECT_GT(down, 0);
  EXPECT_EQ(heap.GetElement(down), top);
  TFloatHeapElement* e = elements[9];
  EXPECT_EQ(heap.ModifyPriority(e, -1), 0);
  EXPECT_EQ(heap.GetItem(0), e->GetItem());
  // A priority changed by the caller, then re-placed.
  elements[5]->SetPriority(-2);
  // The new -2 is below the -1 that took the top just before, so this element must now reach slot
  // 0.
  EXPECT_EQ(heap.ModifyPriority(static_cast<THeapElement*>(elements[5])), 0);
  ExpectValidHeap(heap, [&](Integer i) { return heap.GetElement(i)->GetPriority(); });

  // The object heap re-places by slot after the object's key changed.
  TPriorityQueue q(CompareValues);
  std::vector<TValue*> values;
  for (int v : {4, 8, 6, 9}) values.push_back(pool.Make(v)), q.Push(values.back());
  const Integer at = q.IndexOf(values[3]);  // found by its key, so before the key changes
  ASSERT_GE(at, 0);
  // The slots hold 4, 8, 6, 9, so this object is in slot 3. With key 1 it passes the 8 and then
  // the 4 to reach slot 0.
  values[3]->Value = 1;
  EXPECT_EQ(q.ModifyPriority(at), 0);
  EXPECT_EQ(q.Peek(), values[3]);
  // Elements of another heap are refused.
  TFloatHeap other;
  // Sits in slot 0 of its own heap, an index that is valid in heap too. A range check alone would
  // therefore accept it; the heap has to compare the element itself.
  TFloatHeapElement* foreign = other.Add(pool.Make(0), 1);
  EXPECT_THROW(heap.ModifyPriority(foreign, 3), EListError);
  EXPECT_THROW(heap.Delete(static_cast<THeapElement*>(foreign)), EListError);
  EXPECT_EQ(heap.IndexOf(static_cast<const THeapElement*>(foreign)), -1);
  EXPECT_EQ(heap.GetCount(), 10);
}

TEST(Heaps, Searches) {
  TPool pool;
  TIntHeap heap;
  TValue* x = pool.Make(0);
  // Six elements share priority 7 with x, so a search by priority 7 has to continue through equal
  // elements until it meets the right item.
  for (int i = 0; i < 6; ++i) heap.Add(pool.Make(i), 7);
  heap.Add(pool.Make(9), 2);
  heap.Add(x, 7);
  heap.Add(pool.Make(9), 12);
  // By item, whatever the priority; by item and priority under equal priorities.
  EXPECT_EQ(heap.GetItem(heap.IndexOf(x)), x);
  const Integer slot = heap.IndexOf(x, 7);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(heap.GetItem(slot), x);
  // Both must match: x is in the heap and so is priority 12, but on different elements.
  EXPECT_EQ(heap.IndexOf(x, 12), -1);
  EXPECT_EQ(heap.GetElement(heap.IndexOf(12))->GetPriority(), 12);
  // Lies between the stored 2 and the 7s, so the search gets past the top before it finds nothing.
  EXPECT_EQ(heap.IndexOf(3), -1);
  // Same value as x but another object, so items are matched by identity.
  EXPECT_EQ(heap.IndexOf(pool.Make(0)), -1);
  // Decreasing order prunes the other way.
  heap.SetOrder(THeapOrder::hpDecreasing);
  EXPECT_EQ(heap.GetItem(heap.IndexOf(x, 7)), x);
  EXPECT_EQ(heap.GetElement(heap.IndexOf(2))->GetPriority(), 2);

  TPriorityQueue q(CompareValues);
  TValue* twin = pool.Make(5);
  for (int v : {5, 1, 5, 3}) q.Push(pool.Make(v));
  q.Push(twin);
  EXPECT_EQ(q.GetItem(q.IndexOf(twin)), twin);
  // Compares equal to three stored items, yet is none of them. The compare function guides the
  // search, while identity decides the match.
  EXPECT_EQ(q.IndexOf(pool.Make(5)), -1);
}

TEST(Heaps, SetOrder) {
  TPool pool;
  TIntHeap heap;
  for (int v : {4, 1, 6, 3, 7, 2, 5}) heap.Add(pool.Make(v), v);
  std::vector<TObject*> before;
  for (Integer i = 0; i < 7; ++i) before.push_back(heap.GetItem(i));
  // Setting the order the heap already has must not rearrange anything; the slots are compared one
  // by one with those noted before.
  heap.SetOrder(THeapOrder::hpIncreasing);
  for (Integer i = 0; i < 7; ++i) EXPECT_EQ(heap.GetItem(i), before[static_cast<size_t>(i)]);
  // Reversing the order of a filled heap has to rebuild it, since its smallest element is on top
  // until then.
  heap.SetOrder(THeapOrder::hpDecreasing);
  ExpectValidHeap(heap, [&](Integer i) { return heap.GetElement(i)->GetPriority(); });
  std::vector<int> popped;
  while (heap.GetCount() > 0) popped.push_back(static_cast<TValue*>(heap.Delete(0))->Value);
  EXPECT_EQ(popped, (std::vector<int>{7, 6, 5, 4, 3, 2, 1}));
}

TEST(Heaps, FailuresLeaveTheHeapUnchanged) {
  TPool pool;
  // Generic because the four queue types are passed by reference to the same check. It catches the
  // base Exception, so only the message is pinned, not the exact class.
  auto peekEmpty = [](auto& q) {
    try {
      q.Peek();
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), u"Queue is empty");
    }
  };
  TFloatPriorityQueue fq;
  TIntPriorityQueue iq;
  TPriorityQueue oq(CompareValues);
  TIPriorityQueue nq(CompareIntfValues);
  peekEmpty(fq);
  peekEmpty(iq);
  peekEmpty(oq);
  peekEmpty(nq);
  try {
    // Pop on an empty queue reports slot 0 as out of bounds, unlike Peek, which has its own
    // message.
    fq.Pop();
    FAIL() << "no exception";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), u"List index out of bounds (0)");
  }
  EXPECT_THROW(nq.Pop(), EListError);
  fq.Push(pool.Make(1), 1);
  EXPECT_THROW(fq.GetItem(1), EListError);
  EXPECT_THROW(fq.GetElement(-1), EListError);
  EXPECT_THROW(fq.Delete(1), EListError);
  EXPECT_EQ(fq.GetCount(), 1);

  // A compare-ordered heap without compare function refuses a second element.
  THeap bare;
  // The first element has nothing to be compared with, so it goes in. The second needs a
  // comparison, and the failed addition must not leave it behind in the count.
  bare.Add(pool.Make(1));
  EXPECT_THROW(bare.Add(pool.Make(2)), EInvalidOperation);
  EXPECT_EQ(bare.GetCount(), 1);
  TIHeap bareIntf;
  bareIntf.Add(NewIntf<TIntfValue>(1));
  EXPECT_THROW(bareIntf.Add(NewIntf<TIntfValue>(2)), EInvalidOperation);
  EXPECT_EQ(bareIntf.GetCount(), 1);

  // The plain base has no ordering.
  TCustomHeap plain;
  plain.Add(pool.Make(1));
  EXPECT_THROW(plain.Add(pool.Make(2)), EAbstractError);
  EXPECT_EQ(plain.GetCount(), 1);
  // The cast selects the overload that searches by item.
  EXPECT_THROW(plain.IndexOf(static_cast<TObject*>(nullptr)), EAbstractError);
  // Fails even with a single element, and the element must still be there afterwards, as the final
  // count shows.
  EXPECT_THROW(plain.Delete(0), EAbstractError);
  EXPECT_THROW(plain.ModifyPriority(plain.GetElement(0)), EAbstractError);
  EXPECT_EQ(plain.GetCount(), 1);
}

TEST(Heaps, AssignCopiesHeapsOfTheSameKind) {
  TPool pool;
  TFloatHeap source;
  source.SetOrder(THeapOrder::hpDecreasing);
  for (int v : {3, 9, 4, 1}) source.Add(pool.Make(v), static_cast<Single>(v));
  TFloatHeap copy;
  // An element and an order that the assignment must replace, so the count of 4 below also shows
  // that nothing old is left.
  copy.Add(pool.Make(0), 0);
  copy.Assign(&source);
  EXPECT_EQ(copy.GetOrder(), THeapOrder::hpDecreasing);
  ASSERT_EQ(copy.GetCount(), 4);
  for (Integer i = 0; i < 4; ++i) {
    // The elements are duplicated while the items are shared: each heap has its own element
    // objects, pointing to the same values.
    EXPECT_NE(copy.GetElement(i), source.GetElement(i));
    EXPECT_EQ(copy.GetItem(i), source.GetItem(i));
    EXPECT_EQ(copy.GetElement(i)->GetPriority(), source.GetElement(i)->GetPriority());
    EXPECT_EQ(copy.GetElement(i)->GetIndex(), i);
    EXPECT_EQ(copy.GetElement(i)->ClassType(), TFloatHeapElement::StaticClass());
  }
  // Self-assignment must keep the contents; clearing the target before reading the source would
  // leave it empty.
  copy.Assign(&copy);
  EXPECT_EQ(copy.GetCount(), 4);

  // Heaps of another element kind are refused before anything changes.
  TIntHeap ints;
  ints.Add(pool.Make(5), 5);
  THeap objects(CompareValues);
  objects.Add(pool.Make(6));
  // Holds the heaps as TPersistent, so one loop can try each pairing through Assign. The message
  // names the source class first, then the target class.
  struct Case {
    TPersistent* Target;
    TPersistent* Source;
    const char16_t* Message;
  } cases[] = {
      {&copy, &ints, u"Cannot assign a TIntHeap to a TFloatHeap"},
      {&ints, &source, u"Cannot assign a TFloatHeap to a TIntHeap"},
      {&copy, &objects, u"Cannot assign a THeap to a TFloatHeap"},
      {&objects, &source, u"Cannot assign a TFloatHeap to a THeap"},
  };
  for (const Case& c : cases) {
    try {
      c.Target->Assign(c.Source);
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
  EXPECT_EQ(copy.GetCount(), 4);
  EXPECT_EQ(ints.GetCount(), 1);
  EXPECT_EQ(objects.GetCount(), 1);

  // The object heap takes the compare function along.
  THeap target;
  target.Assign(&objects);
  EXPECT_EQ(target.GetCompare(), &CompareValues);
  // Needs the copied compare function, because target already holds the 6; a THeap without one
  // would throw here. The 1 then rises above the 6.
  EXPECT_NO_THROW(target.Add(pool.Make(1)));
  EXPECT_EQ(static_cast<TValue*>(target.GetItem(0))->Value, 1);
}

TEST(Heaps, InterfaceHeapHoldsCountedReferences) {
  TIntf<IValue> a = NewIntf<TIntfValue>(2), b = NewIntf<TIntfValue>(1);
  auto* objA = static_cast<TIntfValue*>(a.Get());
  {
    TIHeap heap(CompareIntfValues);
    TIHeapElement* ea = heap.Add(a);
    heap.Add(b);
    // One reference is a, the other belongs to the heap's element.
    EXPECT_EQ(objA->RefCount(), 2);
    EXPECT_EQ(heap.IndexOf(TIntf<IInterface>(a)), ea->GetIndex());
    // Equal in value to a but a different object, so it must not be found.
    EXPECT_EQ(heap.IndexOf(TIntf<IInterface>(NewIntf<TIntfValue>(2))), -1);

    TIHeap copy;
    copy.Assign(&heap);
    EXPECT_EQ(copy.GetCompare(), &CompareIntfValues);
    EXPECT_EQ(objA->RefCount(), 3);
    // Removes b, the smaller value, from the copy only. The copy's reference to a remains and is
    // counted further down.
    EXPECT_EQ(ValueOf(copy.Delete(0).Get()), 1);

    // The heap's reference to a is given up while taken gains one, so the count stays at 3.
    TIntf<IInterface> taken = heap.Delete(ea);
    EXPECT_EQ(taken.Get(), static_cast<IInterface*>(a.Get()));
    EXPECT_EQ(heap.GetCount(), 1);
    EXPECT_EQ(objA->RefCount(), 3);  // a, taken, copy's element
    heap.Clear();
    EXPECT_EQ(heap.GetCount(), 0);
  }
  // Leaving the block releases taken and the copy's element, so a holds the last reference.
  EXPECT_EQ(objA->RefCount(), 1);
}

TEST(Heaps, ElementsCloneAndAssign) {
  TPool pool;
  TValue* v = pool.Make(1);
  TIntHeap heap;
  // Priority 1 takes slot 0, which leaves e in slot 1, so the index comparison below covers a slot
  // other than the top.
  heap.Add(pool.Make(0), 1);
  TIntHeapElement* e = heap.Add(v, 42);
  // The clone belongs to the unique_ptr and not to the heap, so changing it below leaves e and the
  // heap's order alone.
  std::unique_ptr<THeapElement> clone = e->Clone();
  EXPECT_EQ(clone->ClassType(), TIntHeapElement::StaticClass());
  EXPECT_EQ(clone->GetItem(), v);
  EXPECT_EQ(clone->GetIndex(), e->GetIndex());
  EXPECT_EQ(static_cast<TIntHeapElement*>(clone.get())->GetPriority(), 42);
  // A plain element assigned into a priority element keeps the priority.
  THeapElement plain(pool.Make(3));
  static_cast<TIntHeapElement*>(clone.get())->Assign(&plain);
  EXPECT_EQ(clone->GetItem(), plain.GetItem());
  EXPECT_EQ(static_cast<TIntHeapElement*>(clone.get())->GetPriority(), 42);
  // Without an argument Clear drops the item and returns the priority to its default; with one, as
  // below, it sets that priority instead.
  static_cast<TIntHeapElement*>(clone.get())->Clear();
  EXPECT_EQ(clone->GetItem(), nullptr);
  EXPECT_EQ(static_cast<TIntHeapElement*>(clone.get())->GetPriority(), TIntHeapElement::DefaultPriority);
  static_cast<TIntHeapElement*>(clone.get())->Clear(9);
  EXPECT_EQ(static_cast<TIntHeapElement*>(clone.get())->GetPriority(), 9);
}

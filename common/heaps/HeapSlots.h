// The binary-heap algorithms shared by the object and interface heaps. They work on the
// heap array (a vector of owned elements, position = slot) and keep every element's FIndex
// equal to its slot. `Precedes(a, b)` says that element a belongs above element b.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "platform/rtl/Types.h"

namespace kv::detail {

// Raised by Peek on an empty priority queue (as the base Exception).
inline constexpr char16_t SQueueIsEmpty[] = u"Queue is empty";

struct THeapSlots {
  template <class E>
  using TArray = std::vector<std::unique_ptr<E>>;

  template <class E>
  static Integer IndexOf(const E& Element) { return Element.FIndex; }

  template <class E>
  static void SetIndex(E& Element, Integer Index) { Element.FIndex = Index; }

  template <class E>
  static void Exchange(TArray<E>& Heap, Integer A, Integer B) {
    std::swap(Heap[A], Heap[B]);
    Heap[A]->FIndex = A;
    Heap[B]->FIndex = B;
  }

  // Moves the element at Index up while it precedes its parent; returns its final slot.
  template <class E, class P>
  static Integer PushUp(TArray<E>& Heap, Integer Index, P&& Precedes) {
    while (Index > 0) {
      const Integer parent = (Index - 1) / 2;
      if (!Precedes(*Heap[Index], *Heap[parent])) break;
      Exchange(Heap, Index, parent);
      Index = parent;
    }
    return Index;
  }

  // Appends Element and has Place (called with its slot, from slot 1 on) move it up to its
  // place; returns it. Should Place raise (a compare that fails), the new element is taken out
  // again from wherever it stands, the last element filling its slot: the heap holds exactly
  // the elements it held before, and the exception goes on.
  template <class E, class F>
  static E* Insert(TArray<E>& Heap, std::unique_ptr<E> Element, F&& Place) {
    E* e = Element.get();
    Heap.push_back(std::move(Element));
    e->FIndex = static_cast<Integer>(Heap.size()) - 1;
    if (e->FIndex == 0) return e;
    try {
      Place(e->FIndex);
    } catch (...) {
      const Integer last = static_cast<Integer>(Heap.size()) - 1;
      if (e->FIndex != last) Exchange(Heap, e->FIndex, last);
      Heap.pop_back();
      throw;
    }
    return e;
  }

  // Moves the element at Index down while a child precedes it. Between two children the
  // right one is taken when it precedes the left (EqualTakesRight false) or unless the left
  // precedes it (EqualTakesRight true). Returns the element's final slot.
  template <class E, class P>
  static Integer PushDown(TArray<E>& Heap, Integer Index, bool EqualTakesRight, P&& Precedes) {
    const size_t count = Heap.size();
    for (;;) {
      size_t child = 2 * static_cast<size_t>(Index) + 1;
      if (child >= count) break;
      if (child + 1 < count) {
        const E& left = *Heap[child];
        const E& right = *Heap[child + 1];
        if (EqualTakesRight ? !Precedes(left, right) : Precedes(right, left)) ++child;
      }
      if (!Precedes(*Heap[child], *Heap[Index])) break;
      Exchange(Heap, Index, static_cast<Integer>(child));
      Index = static_cast<Integer>(child);
    }
    return Index;
  }

  // Re-places the element at Index: up when it precedes its parent, down otherwise.
  template <class E, class P>
  static Integer Replace(TArray<E>& Heap, Integer Index, bool EqualTakesRight, P&& Precedes) {
    if (Index > 0 && Precedes(*Heap[Index], *Heap[(Index - 1) / 2])) return PushUp(Heap, Index, Precedes);
    return PushDown(Heap, Index, EqualTakesRight, Precedes);
  }

  // Removes the element at Index (a valid slot): the last element takes its slot and is
  // re-placed. Returns the removed element, which the caller frees. Should Precedes raise while
  // the last element is re-placed, the removed element goes back in as the last one: the heap
  // holds exactly the elements it held before, and the exception goes on.
  template <class E, class P>
  static std::unique_ptr<E> Remove(TArray<E>& Heap, Integer Index, bool EqualTakesRight, P&& Precedes) {
    const Integer last = static_cast<Integer>(Heap.size()) - 1;
    if (Index != last) {
      std::swap(Heap[Index], Heap[last]);
      Heap[Index]->FIndex = Index;
    }
    std::unique_ptr<E> removed = std::move(Heap.back());
    Heap.pop_back();
    if (Index != last) {
      try {
        Replace(Heap, Index, EqualTakesRight, Precedes);
      } catch (...) {
        // The slot it left is still allocated: putting it back takes no memory.
        removed->FIndex = last;
        Heap.push_back(std::move(removed));
        throw;
      }
    }
    return removed;
  }

  // Puts the elements in order after the order changed: every slot from 1 on is pushed up.
  template <class E, class P>
  static void Reorder(TArray<E>& Heap, P&& Precedes) {
    const Integer count = static_cast<Integer>(Heap.size());
    for (Integer i = 1; i < count; ++i) PushUp(Heap, i, Precedes);
  }

  // Pre-order walk from Index: the slot itself, its left subtree, its right subtree. A
  // subtree whose root comes strictly after the sought key is skipped. Returns the first
  // slot that matches, or -1.
  template <class E, class A, class M>
  static Integer Find(const TArray<E>& Heap, size_t Index, A&& ComesAfter, M&& Matches) {
    if (Index >= Heap.size()) return -1;
    const E& e = *Heap[Index];
    if (ComesAfter(e)) return -1;
    if (Matches(e)) return static_cast<Integer>(Index);
    const Integer left = Find(Heap, 2 * Index + 1, ComesAfter, Matches);
    if (left >= 0) return left;
    return Find(Heap, 2 * Index + 2, ComesAfter, Matches);
  }
};

}  // namespace kv::detail

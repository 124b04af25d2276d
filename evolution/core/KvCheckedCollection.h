// The changes of membership and order of a collection that a genetic component works on
// (individuals, genes, instructions), each checked before it is made: the collection class
// declares CheckChange(), which raises while its component evolves, and these members call it
// first, so that a refused change changes nothing.
#pragma once

#include "platform/rtl/Collections.h"

// Declares Add, Insert (typed as Item), Delete, Clear, Move and Exchange in a class derived
// from TCollection that declares CheckChange().
#define KV_CHECKED_COLLECTION_CHANGES(Item)                            \
  Item* Add() {                                                        \
    CheckChange();                                                     \
    return static_cast<Item*>(::kv::TCollection::Add());               \
  }                                                                    \
  Item* Insert(::kv::Integer Index) {                                  \
    CheckChange();                                                     \
    return static_cast<Item*>(::kv::TCollection::Insert(Index));       \
  }                                                                    \
  void Delete(::kv::Integer Index) {                                   \
    CheckChange();                                                     \
    ::kv::TCollection::Delete(Index);                                  \
  }                                                                    \
  void Clear() {                                                       \
    CheckChange();                                                     \
    ::kv::TCollection::Clear();                                        \
  }                                                                    \
  void Move(::kv::Integer CurIndex, ::kv::Integer NewIndex) {          \
    CheckChange();                                                     \
    ::kv::TCollection::Move(CurIndex, NewIndex);                       \
  }                                                                    \
  void Exchange(::kv::Integer Index1, ::kv::Integer Index2) {          \
    CheckChange();                                                     \
    ::kv::TCollection::Exchange(Index1, Index2);                       \
  }

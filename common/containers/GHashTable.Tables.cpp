// The enumerators and the three concrete chained tables.
#include "common/containers/GHashTable.h"
#include "platform/rtl/UpdateScope.h"

#include "platform/rtl/StringList.h"

namespace kv {

using ghashtable::EGHashtableError;

// ---- enumerators --------------------------------------------------------------------------

TGHashtableEnumerator::TGHashtableEnumerator(TGCustomHashtable* ATable, bool Keys) : FKeys(Keys), FTable(ATable) {
  // Inside this constructor the base Reset runs, even when a string enumerator is being built.
  Reset();
}

// The index starts one past the last bucket because the walk goes down to bucket 0. It is taken
// from the capacity at this moment, so a table that has grown since needs another Reset.
void TGHashtableEnumerator::Reset() {
  FEntry = nullptr;
  FCurrentElement = nullptr;
  FIndex = static_cast<int32_t>(FTable->GetCapacity());
  FCount = FTable->GetCount();
}

// Parks FEntry on the next entry without consuming it, so repeated calls give the same answer.
// With capacity 0 the loop is skipped and the answer is false.
bool TGHashtableEnumerator::HasMoreElements() {
  if (FEntry) return true;
  while (FIndex > 0) {
    --FIndex;
    FEntry = FTable->BucketHead(FIndex);
    if (FEntry) return true;
  }
  return false;
}

TGHashtableEntry* TGHashtableEnumerator::NextEntry() {
  if (!HasMoreElements()) throw EGHashtableError(String(ghashtable::SNoElement));
  TGHashtableEntry* entry = FEntry;
  // A null successor sends the next HasMoreElements on to a lower bucket. The entry held here must
  // stay in the table until the next step.
  FEntry = entry->GetNext();
  --FCount;
  Took(entry);
  return entry;
}

void TGHashtableEnumerator::Took(TGHashtableEntry* Entry) {
  FCurrentElement = FKeys ? Entry->GetKey().ToReference() : Entry->GetItem();
}

void* TGHashtableEnumerator::NextElement() {
  NextEntry();
  return FCurrentElement;
}

// At the end the current element stays the last one taken.
bool TGHashtableEnumerator::MoveNext() {
  if (!HasMoreElements()) return false;
  NextElement();
  return true;
}

TGStringHashTableEnumerator::TGStringHashTableEnumerator(TGStringHashtable* ATable, bool Keys)
    : TGHashtableEnumerator(ATable, Keys) {}

void TGStringHashTableEnumerator::Reset() {
  TGHashtableEnumerator::Reset();
  FCurrentKey.clear();
}

// The key text is copied into the enumerator, so CurrentString does not depend on the entry
// staying in the table.
void TGStringHashTableEnumerator::Took(TGHashtableEntry* Entry) {
  TGHashtableEnumerator::Took(Entry);
  FCurrentKey = String(Entry->GetKey().GetText());
}

void TGStringHashTableEnumerator::CheckKeys() const {
  if (!GetKeys()) throw EGHashtableError(String(ghashtable::SNotEnumeratingKeys));
}

String TGStringHashTableEnumerator::CurrentString() {
  CheckKeys();
  return FCurrentKey;
}

// The mode is checked before the step, so a refused call does not move the position.
String TGStringHashTableEnumerator::NextString() {
  CheckKeys();
  NextEntry();
  return FCurrentKey;
}

bool TGStringHashTableEnumerator::MoveNext() {
  if (!HasMoreElements()) return false;
  NextString();
  return true;
}

// ---- TGHashtable and TGHashIntTable -------------------------------------------------------

TGHashtable::TGHashtable(uint32_t NewCapacity, Single NewLoadFactor) : TGCustomHashtable(NewCapacity, NewLoadFactor) {}
TGHashtable::~TGHashtable() = default;

TGHashIntTable::TGHashIntTable(uint32_t NewCapacity, Single NewLoadFactor) : TGHashtable(NewCapacity, NewLoadFactor) {}
TGHashIntTable::~TGHashIntTable() = default;

TGStringHashtable::TGStringHashtable(uint32_t NewCapacity, Single NewLoadFactor)
    : TGCustomHashtable(NewCapacity, NewLoadFactor) {}
TGStringHashtable::~TGStringHashtable() = default;

// A key stored with a null item also gives a null FoundItem; the result tells it from a missing
// key.
bool TGHashtable::ContainsKey(const void* Key, void*& FoundItem) {
  TGHashtableEntry* entry;
  const bool found = HasKey(THashKey(Key), entry);
  FoundItem = found ? entry->GetItem() : nullptr;
  return found;
}

void* TGHashtable::Next() {
  // The cursor is put in key mode first, since NextElement would otherwise hand back the item.
  OwnCursor()->SetKeys(true);
  return OwnCursor()->NextElement();
}

int32_t TGHashIntTable::Next() {
  OwnCursor()->SetKeys(true);
  return OwnCursor()->NextEntry()->GetKey().LowBits();
}

bool TGHashIntTable::ContainsKey(int32_t Key, void*& FoundItem) {
  TGHashtableEntry* entry;
  const bool found = HasKey(THashKey(Key), entry);
  FoundItem = found ? entry->GetItem() : nullptr;
  return found;
}

// ---- TGStringHashtable --------------------------------------------------------------------

bool TGStringHashtable::ContainsKey(StringView Key) {
  void* found;
  return ContainsKey(Key, found);
}

bool TGStringHashtable::ContainsKey(StringView Key, void*& FoundItem) {
  FoundItem = nullptr;
  // An empty string counts as a null key, which FindEntry refuses with an exception once the table
  // has entries. Here it is simply not contained.
  if (Key.empty()) return false;
  TGHashtableEntry* entry;
  if (!HasKey(THashKey(Key), entry)) return false;
  FoundItem = entry->GetItem();
  return true;
}

String TGStringHashtable::Next() { return String(OwnCursor()->NextEntry()->GetKey().GetText()); }

// Uses the table's own cursor and leaves it at the end, so a walk in progress through Next is
// lost. Keys come out by bucket, last bucket first, not in the order they were put.
TStringArray TGStringHashtable::ToArray() {
  TStringArray keys;
  keys.reserve(static_cast<size_t>(GetCount()));
  Reset();
  while (!GetEOT()) keys.push_back(Next());
  return keys;
}

TIntf<IStringIterator> TGStringHashtable::Indices() { return NewIntf<TGStringHashTableEnumerator>(this, true); }

std::unique_ptr<TGHashtableEntry> TGStringHashtable::NewHashtableEntry() {
  return std::make_unique<TGStringHashtableEntry>();
}

void TGStringHashtable::DoAssign(TPersistent* Source) {
  auto* lines = dynamic_cast<TStrings*>(Source);
  if (!lines) {
    TGCustomHashtable::DoAssign(Source);
    return;
  }
  TUpdateScope update(*this);
  // Clearing comes after the scope is opened, so it belongs to the same update as the puts.
  Clear();
  for (int32_t i = 0; i < lines->GetCount(); ++i) Put(lines->Get(i), lines->GetObject(i));
}

void TGStringHashtable::AssignTo(TPersistent* Dest) {
  auto* lines = dynamic_cast<TStrings*>(Dest);
  if (!lines) {
    TGCustomHashtable::AssignTo(Dest);
    return;
  }
  // A separate enumerator keeps the table's own cursor where it is.
  TIntf<TGHashtableEnumerator> keys = NewIntf<TGHashtableEnumerator>(this, true);
  TUpdateScope update(lines);
  lines->Clear();
  while (keys->HasMoreElements()) {
    TGHashtableEntry* entry = keys->NextEntry();
    // The cast checks nothing: the items must have been stored as TObject pointers, as DoAssign
    // does with the objects of a string list.
    lines->AddObject(String(entry->GetKey().GetText()), static_cast<TObject*>(entry->GetItem()));
  }
}

}  // namespace kv

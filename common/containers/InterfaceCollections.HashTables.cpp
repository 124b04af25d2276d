// The interface-valued chained hash tables and their enumerators.
#include "common/containers/InterfaceCollections.h"
#include "platform/rtl/UpdateScope.h"

#include "platform/rtl/SysUtils.h"

namespace kv {

using ghashtable::EGHashtableError;

namespace detail {

// ---- shared operations --------------------------------------------------------------------

template <class TBase, class TEntry>
TIntf<IInterface> TIHashTableOps<TBase, TEntry>::PutValue(const THashKey& Key, IInterface* Value) {
  this->BeginPut(Key, Value);
  int32_t bucket;
  TGHashtableEntry* entry;
  switch (this->LocatePut(Key, bucket, entry)) {
    case TGCustomHashtable::TPutStep::psFound: {
      auto* found = As<TEntry>(entry);
      // Holds its own reference, so the old value outlives SetItem and can be returned.
      TIntf<IInterface> old = found->GetItem();
      found->SetItem(Value);
      this->Change();
      return old;
    }
    case TGCustomHashtable::TPutStep::psGrow: {
      // The bucket found above belongs to the layout before Rehash, so the put starts again from
      // the top instead of using it. The inner call signals Change itself, and this level signals
      // once more.
      this->Rehash();
      TIntf<IInterface> result = PutValue(Key, Value);
      this->Change();
      return result;
    }
    case TGCustomHashtable::TPutStep::psNew:
      break;
  }
  auto* added = As<TEntry>(this->AddEntry(Key, bucket));
  added->SetItem(Value);
  this->Change();
  return nullptr;
}

template <class TBase, class TEntry>
void TIHashTableOps<TBase, TEntry>::RaiseNoSuchKey(const THashKey& Key) const {
  if (Key.IsString()) throw EGHashtableError(ghashtable::SNoStringElement, {String(Key.GetText())});
  throw EGHashtableError(String(ghashtable::SNoElement));
}

// An empty table raises its own error before any lookup; otherwise a missing key is reported by
// RaiseNoSuchKey, which includes the text for string keys. Use ContainsIntfKey where a missing key
// is a normal outcome.
template <class TBase, class TEntry>
TIntf<IInterface> TIHashTableOps<TBase, TEntry>::GetIntfValue(const THashKey& Key) {
  if (this->GetCount() == 0) throw EGHashtableError(String(ghashtable::STableEmpty));
  TGHashtableEntry* entry = this->FindEntry(Key);
  if (!entry) RaiseNoSuchKey(Key);
  return As<TEntry>(entry)->GetItem();
}

template <class TBase, class TEntry>
TIntf<IInterface> TIHashTableOps<TBase, TEntry>::RemoveIntfValue(const THashKey& Key) {
  this->BeginRemove(Key);
  std::unique_ptr<TGHashtableEntry> entry = this->DetachEntry(Key);
  if (!entry) RaiseNoSuchKey(Key);
  // The value is taken before the entry is destroyed, since the entry's reference goes with it.
  // Change runs last, when the entry is already gone.
  TIntf<IInterface> value = As<TEntry>(entry.get())->GetItem();
  entry.reset();
  this->Change();
  return value;
}

// FoundItem is cleared first, so a miss never leaves the caller's earlier value in it. A true
// result can still come with a nil item, when nil was stored under the key.
template <class TBase, class TEntry>
bool TIHashTableOps<TBase, TEntry>::ContainsIntfKey(const THashKey& Key, TIntf<IInterface>& FoundItem) {
  FoundItem = nullptr;
  TGHashtableEntry* entry;
  if (!this->HasKey(Key, entry)) return false;
  FoundItem = As<TEntry>(entry)->GetItem();
  return true;
}

template <class TBase, class TEntry>
TIntf<IInterface> TIHashTableOps<TBase, TEntry>::GetItemByIndex(int32_t Index) {
  return As<TEntry>(this->GoToEntry(Index))->GetItem();
}

// Merges rather than replaces: keys already here but not in Source stay, and shared keys take
// Source's value. A caller that wants an exact copy must call Clear first.
template <class TBase, class TEntry>
void TIHashTableOps<TBase, TEntry>::CopyEntries(TIHashTableOps* Source) {
  TIntf<TGHashtableEnumerator> keys = NewIntf<TGHashtableEnumerator>(Source, true);
  TUpdateScope update(this);
  while (keys->HasMoreElements()) {
    const THashKey key = keys->NextEntry()->GetKey();
    PutValue(key, Source->GetIntfValue(key).Get());
  }
}

// The template bodies are in this .cpp, so other units can link only against the combinations
// instantiated here. A new table and entry pairing needs its own line.
template class TIHashTableOps<TGCustomHashtable, TIHashtableEntry>;
template class TIHashTableOps<TGStringHashtable, TIStringHashtableEntry>;

// ---- the shared cursor --------------------------------------------------------------------

void TIHashCursor::Reset() {
  // FEntry is the entry to hand out next and FOldEntry the one handed out last. FIndex starts one
  // past the top bucket because HasMoreElements decrements before it reads; a later capacity
  // change is not picked up until the next Reset.
  FEntry = nullptr;
  FOldEntry = nullptr;
  FIndex = static_cast<int32_t>(FTable->GetCapacity());
  FCount = FTable->GetCount();
}

bool TIHashCursor::HasMoreElements() {
  if (FEntry) return true;
  // Buckets are walked from the highest down to 0. With capacity 4 and entries in buckets 3 and 1
  // only, FIndex goes 4, 3, then 2 (empty) and 1, and a last call reaches 0 and returns false.
  // Repeated calls without Advance do not skip anything, because a pending FEntry returns at once.
  while (FIndex > 0) {
    --FIndex;
    FEntry = FTable->BucketHead(FIndex);
    if (FEntry) return true;
  }
  return false;
}

TGHashtableEntry* TIHashCursor::Advance() {
  if (!HasMoreElements()) {
    FOldEntry = nullptr;
    throw EGHashtableError(String(ghashtable::SNoElement));
  }
  FOldEntry = FEntry;
  // Steps along the chain now; a null here means the chain is finished, and the next
  // HasMoreElements looks for a lower bucket.
  FEntry = FEntry->GetNext();
  --FCount;
  return FOldEntry;
}

TGHashtableEntry* TIHashCursor::Current() const {
  // There is no current entry between Reset and the first Advance, nor after an Advance that ran
  // off the end.
  if (!FOldEntry) throw EGHashtableError(String(ghashtable::SNoElement));
  return FOldEntry;
}

}  // namespace detail

// ---- TIHashTable --------------------------------------------------------------------------

TIHashTable::TIHashTable(uint32_t NewCapacity, Single NewLoadFactor) : TInherited(NewCapacity, NewLoadFactor) {}
TIHashTable::~TIHashTable() = default;

void* TIHashTable::Next() {
  // The mode is set on every step, so the result is a key even if the shared cursor was last used
  // for values.
  OwnCursor()->SetKeys(true);
  return OwnCursor()->NextElement();
}

TIntf<IInterfaceIterator> TIHashTable::Elements() { return NewIntf<TIHashtableEnumerator>(this); }

std::unique_ptr<TIHashtableEnumerator> TIHashTable::GetEnumerator() {
  return std::make_unique<TIHashtableEnumerator>(this);
}

void TIHashTable::DoAssign(TPersistent* Source) {
  auto* source = dynamic_cast<TIHashTable*>(Source);
  if (!source) {
    TInherited::DoAssign(Source);
    return;
  }
  // The update scope opens before Clear, so the clearing, the settings and all the puts fall
  // inside one update. Taking over the source's capacity first gives the table its room before the
  // entries arrive.
  TIntf<TGHashtableEnumerator> keys = NewIntf<TGHashtableEnumerator>(source, true);
  TUpdateScope update(*this);
  Clear();
  SetLoadFactor(source->GetLoadFactor());
  SetCapacity(source->GetCapacity());
  SetHashType(source->GetHashType());
  while (keys->HasMoreElements()) {
    const THashKey key = keys->NextEntry()->GetKey();
    PutValue(key, source->GetIntfValue(key).Get());
  }
}

// ---- TIStringHashTable --------------------------------------------------------------------

namespace interfacecollections {

TIStringHashTable::TIStringHashTable(uint32_t NewCapacity, Single NewLoadFactor) : TInherited(NewCapacity, NewLoadFactor) {}
TIStringHashTable::~TIStringHashTable() = default;

bool TIStringHashTable::ContainsKey(StringView Key, TIntf<IInterface>& FoundItem) {
  FoundItem = nullptr;
  if (Key.empty()) return false;
  return ContainsIntfKey(THashKey(Key), FoundItem);
}

// Walks with the table's own cursor, so a Next loop already in progress on this table loses its
// place. Nil values are included.
TIntfArray TIStringHashTable::ToIntfArray() {
  TIntfArray values;
  values.reserve(static_cast<size_t>(GetCount()));
  Reset();
  while (!GetEOT()) values.push_back(Get(Next()));
  return values;
}

TIntf<IInterfaceIterator> TIStringHashTable::Elements() { return NewIntf<TIStringHashtableEnumerator>(this); }

std::unique_ptr<TIStringHashtableEnumerator> TIStringHashTable::GetEnumerator() {
  return std::make_unique<TIStringHashtableEnumerator>(this);
}

void TIStringHashTable::DoAssign(TPersistent* Source) {
  auto* source = dynamic_cast<TIStringHashTable*>(Source);
  if (!source) {
    TInherited::DoAssign(Source);
    return;
  }
  // Load factor and capacity are set again after Clear, so the copy starts from the source's
  // figures whatever Clear leaves behind. Only CopyEntries opens an update scope; the steps before
  // it run outside.
  SetLoadFactor(source->GetLoadFactor());
  SetCapacity(source->GetCapacity());
  SetHashType(source->GetHashType());
  Clear();
  SetLoadFactor(source->GetLoadFactor());
  SetCapacity(source->GetCapacity());
  CopyEntries(source);
}

}  // namespace interfacecollections

// ---- enumerators --------------------------------------------------------------------------

bool TIHashtableEnumerator::MoveNext() {
  // NextValue is called for its step alone; its result is dropped here.
  if (!HasMoreElements()) return false;
  NextValue();
  return true;
}

bool TIStringHashtableEnumerator::MoveNext() {
  if (!HasMoreElements()) return false;
  NextValue();
  return true;
}

}  // namespace kv

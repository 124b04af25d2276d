// The chained table's buckets, growth, put, remove, lookups, positional cursor, change
// notification and copying.
#include "common/containers/GHashTable.h"
#include "platform/rtl/UpdateScope.h"

#include <cmath>
#include <limits>

#include "platform/rtl/Lists.h"
#include "platform/rtl/SysUtils.h"

namespace kv {

using ghashtable::EGHashtableError;

namespace {

[[noreturn]] void Raise(const char16_t* Message) { throw EGHashtableError(String(Message)); }

// The finite test is needed for NaN, which would pass the comparison with the minimum because
// comparing it gives false.
void CheckLoadFactor(Single Value) {
  if (!std::isfinite(Value) || Value < TGCustomHashtable::MinLoadFactor) Raise(ghashtable::SInvalidLoadFactor);
}

// Takes ownership: the entry is freed when the local pointer goes out of scope.
void DisposeEntry(TGHashtableEntry* Entry) { std::unique_ptr<TGHashtableEntry> dropped(Entry); }

constexpr const char16_t* kHashTypeNames[] = {u"htTruncation", u"htDivision", u"htMidSquare", u"htFolding"};

}  // namespace

const TEnumTypeInfo& TGHashTypeInfo() {
  static const TEnumTypeInfo info{u"TGHashType", kHashTypeNames};
  return info;
}

// A string key yields the address of its first character, good only while that text lives. Any
// other key yields its value as a pointer, so integer 5 comes back as address 5 and must not be
// dereferenced.
void* THashKey::ToReference() const {
  if (IsString()) return const_cast<char16_t*>(FText.data());
  return reinterpret_cast<void*>(FValue);
}

// ---- entries ------------------------------------------------------------------------------

THashKey TGHashtableEntry::GetKey() const {
  if (FIntegerKey) return THashKey(static_cast<int32_t>(FKey));
  return THashKey(reinterpret_cast<const void*>(FKey));
}

// Only the values are compared, not the kinds, so an integer key and a reference with the same
// value are one key.
bool TGHashtableEntry::KeyEquals(const THashKey& AKey) const { return !AKey.IsString() && AKey.GetValue() == FKey; }

void TGHashtableEntry::SetKey(const THashKey& Key) {
  if (Key.IsString()) RaiseInvalidCast();
  FKey = Key.GetValue();
  // The kind is remembered so that GetKey can rebuild the key the way it was given.
  FIntegerKey = Key.GetKind() == THashKey::TKind::hkInteger;
}

// The entry keeps its own copy of the text, so the caller's buffer may go away after the put.
void TGStringHashtableEntry::SetKey(const THashKey& Key) {
  if (!Key.IsString()) RaiseInvalidCast();
  FKey = String(Key.GetText());
}

// ---- life ---------------------------------------------------------------------------------

TGCustomHashtable::TGCustomHashtable(uint32_t NewCapacity, Single NewLoadFactor) : FCapacity(0) {
  CheckLoadFactor(NewLoadFactor);
  FLoadFactor = NewLoadFactor;
  // There are no entries yet, so nothing is hashed here. That matters because a derived HashCode
  // cannot be reached from this constructor.
  SetCapacity(NewCapacity);
  // The cursor reads the capacity and count as it is built, so it comes after SetCapacity.
  FEnumerator = std::make_unique<TGHashtableEnumerator>(this, true);
}

TGCustomHashtable::~TGCustomHashtable() {
  // The handler is dropped before Clear so that it is not called with a table being destroyed. The
  // owner is still told.
  FOnChange = nullptr;
  try {
    Clear();
  } catch (...) {
    // An owner that fails while the table is being destroyed cannot stop it.
  }
  // If the owner threw before the chains were taken out, the entries are still in the buckets and
  // are freed here, without any notification.
  FreeAllEntries();
}

void TGCustomHashtable::FreeAllEntries() {
  ClearCache();
  for (TGHashtableEntry*& head : FTable) {
    while (TGHashtableEntry* e = head) {
      // The bucket moves on before the entry is freed, since the link is inside the entry.
      head = e->FNext;
      DisposeEntry(e);
    }
  }
  FCount = 0;
  FCollisions = 0;
}

// ---- properties ---------------------------------------------------------------------------

void TGCustomHashtable::SetCapacity(uint32_t NewCapacity) {
  // The cached position names a bucket and an index in the old layout, which a rebuild reorders.
  ClearCache();
  if (NewCapacity == FCapacity) return;
  if (NewCapacity > MaxCapacity) RaiseListCapacityError(NewCapacity);
  if (NewCapacity == 0) {
    // Entries need a bucket to hang in, so only an empty table can give up all of them.
    if (FCount > 0) Raise(ghashtable::SInvalidOperation);
    FCapacity = 0;
    FCollisions = 0;
    // Swapping with a temporary releases the memory, which clearing the vector would not.
    std::vector<TGHashtableEntry*>().swap(FTable);
    return;
  }
  std::vector<TGHashtableEntry*> buckets(NewCapacity, nullptr);
  // Every new bucket is computed before any entry moves, so a failing hash leaves the table
  // as it was. The walk order (last bucket first, each chain from its head) fixes the order of
  // the rebuilt chains.
  std::vector<int32_t> hashes;
  hashes.reserve(static_cast<size_t>(FCount));
  const int32_t capacity = static_cast<int32_t>(NewCapacity);
  for (size_t b = FTable.size(); b-- > 0;)
    for (TGHashtableEntry* e = FTable[b]; e; e = e->FNext) {
      const int32_t h = HashCode(e->GetKey(), capacity);
      // HashCode can be replaced by a derived table, so its result is checked before it is used as
      // an index.
      if (h < 0 || h >= capacity) Raise(ghashtable::SOutOfRange);
      hashes.push_back(h);
    }
  int32_t collisions = 0;
  size_t i = 0;
  // This walk must visit entries in the same order as the first, because hashes are matched to
  // entries by position alone.
  for (size_t b = FTable.size(); b-- > 0;) {
    TGHashtableEntry* e = FTable[b];
    while (e) {
      TGHashtableEntry* next = e->FNext;
      const int32_t h = hashes[i++];
      e->FHash = static_cast<uint32_t>(h);
      // Each entry that joins an occupied bucket counts once. With division hashing, keys 1 and 4
      // share bucket 1 at capacity 3, giving one collision; at capacity 7 they go to buckets 1 and
      // 4, giving none.
      if (buckets[static_cast<size_t>(h)]) ++collisions;
      e->FNext = buckets[static_cast<size_t>(h)];
      buckets[static_cast<size_t>(h)] = e;
      e = next;
    }
  }
  FTable.swap(buckets);
  FCapacity = NewCapacity;
  FCollisions = collisions;
}

// The setter used by the property list, with a limit of its own on top of the one in SetCapacity.
void TGCustomHashtable::SetPublishedCapacity(uint32_t NewCapacity) {
  if (NewCapacity > MaxStreamedCapacity) Raise(ghashtable::SOutOfRange);
  SetCapacity(NewCapacity);
}

void TGCustomHashtable::SetHashType(TGHashType Value) {
  if (Value == FHashType) return;
  // Stored bucket numbers come from the current function. Changing it under existing entries would
  // make lookups search the wrong chains.
  if (FCount > 0) Raise(ghashtable::SInvalidOperation);
  FHashType = Value;
}

// Nothing is rebuilt here; the new factor counts from the next put, when LocatePut asks for the
// threshold.
void TGCustomHashtable::SetLoadFactor(Single Value) {
  if (Value == FLoadFactor) return;
  CheckLoadFactor(Value);
  FLoadFactor = Value;
}

// The entry count at which a new key makes the table grow: capacity 7 with factor 0.75 gives 5.25,
// rounded to 5. The product is capped first because converting a larger double to int32_t would be
// undefined.
int32_t TGCustomHashtable::GetThreshold() const {
  double t = static_cast<double>(FCapacity) * static_cast<double>(FLoadFactor);
  if (t > std::numeric_limits<int32_t>::max()) t = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(Round(t));
}

const TPropList& TGCustomHashtable::GetPropList() const {
  static const TPropList props({
      Property<TGCustomHashtable>(u"Capacity", &TGCustomHashtable::GetCapacity,
                                  &TGCustomHashtable::SetPublishedCapacity)
          .Default(DefaultCapacity),
      Property<TGCustomHashtable>(u"HashType", &TGCustomHashtable::GetHashType, &TGCustomHashtable::SetHashType)
          .Enum(TGHashTypeInfo())
          .Default(TGHashType::htDivision),
      Property<TGCustomHashtable>(u"LoadFactor", &TGCustomHashtable::GetLoadFactor,
                                  &TGCustomHashtable::SetLoadFactor),
      EventProperty(u"OnChange"),
  });
  return props;
}

// ---- change notification ------------------------------------------------------------------

void TGCustomHashtable::BeginUpdate() { ++FUpdating; }

// Calls nest, and the outermost one notifies even if nothing was changed in between. A call
// without a matching BeginUpdate is ignored.
void TGCustomHashtable::EndUpdate() {
  if (FUpdating <= 0) return;
  if (--FUpdating == 0) Change();
}

// The owner hears of a change before the event handler does. Inside an update both are held back
// until EndUpdate.
void TGCustomHashtable::Change() {
  if (FUpdating > 0) return;
  NotifyOwnerChanged();
  if (FOnChange) FOnChange(this);
}

void TGCustomHashtable::NotifyOwnerChanged() {
  if (FOwner) FOwner->HashTableChanged(this);
}

// ---- lookups ------------------------------------------------------------------------------

int32_t TGCustomHashtable::BucketOf(const THashKey& Key) {
  const int32_t h = HashCode(Key, static_cast<int32_t>(FCapacity));
  // Callers index FTable with the result unchecked, so a value outside the buckets must not leave
  // here.
  if (h < 0 || static_cast<uint32_t>(h) >= FCapacity) Raise(ghashtable::SOutOfRange);
  return h;
}

// Returns null outside the buckets instead of raising, so an enumerator whose index predates a
// shrink just finds nothing there.
TGHashtableEntry* TGCustomHashtable::BucketHead(int32_t Index) const {
  if (Index < 0 || static_cast<size_t>(Index) >= FTable.size()) return nullptr;
  return FTable[static_cast<size_t>(Index)];
}

bool TGCustomHashtable::HasKey(const THashKey& Key) {
  TGHashtableEntry* entry;
  return HasKey(Key, entry);
}

bool TGCustomHashtable::HasKey(const THashKey& Key, TGHashtableEntry*& Entry) {
  Entry = FindEntry(Key);
  return Entry != nullptr;
}

TGHashtableEntry* TGCustomHashtable::FindEntry(const THashKey& Key) {
  // An empty table answers before the key is examined, so even a null key is merely not found, and
  // a table without buckets is not asked to hash.
  if (FCount == 0) return nullptr;
  if (Key.IsNull()) Raise(ghashtable::SNullArgument);
  const int32_t h = BucketOf(Key);
  // FHash holds the bucket number, not the full hash, so KeyEquals decides the match.
  for (TGHashtableEntry* e = FTable[static_cast<size_t>(h)]; e; e = e->FNext)
    if (e->FHash == static_cast<uint32_t>(h) && e->KeyEquals(Key)) return e;
  return nullptr;
}

void* TGCustomHashtable::GetValue(const THashKey& Key) {
  if (FCount == 0) Raise(ghashtable::STableEmpty);
  TGHashtableEntry* e = FindEntry(Key);
  if (!e) Raise(ghashtable::SNoElement);
  return e->FItem;
}

bool TGCustomHashtable::ContainsItem(void* Value) const {
  for (size_t b = FTable.size(); b-- > 0;)
    for (TGHashtableEntry* e = FTable[b]; e; e = e->FNext)
      if (e->FItem == Value) return true;
  return false;
}

// ---- put ----------------------------------------------------------------------------------

void TGCustomHashtable::BeginPut(const THashKey& Key, void* Value) {
  if (Key.IsNull()) Raise(ghashtable::SNullArgument);
  // The owner is called before anything is changed; an exception from it stops the put and leaves
  // the table as it was.
  if (FOwner) FOwner->HashTablePutting(this, Key, Value);
}

TGCustomHashtable::TPutStep TGCustomHashtable::LocatePut(const THashKey& Key, int32_t& Bucket,
                                                         TGHashtableEntry*& Entry) {
  Entry = nullptr;
  Bucket = -1;
  // A table without buckets cannot hash: it grows first.
  if (FCapacity == 0) return TPutStep::psGrow;
  const int32_t h = BucketOf(Key);
  for (TGHashtableEntry* e = FTable[static_cast<size_t>(h)]; e; e = e->FNext)
    if (e->FHash == static_cast<uint32_t>(h) && e->KeyEquals(Key)) {
      Entry = e;
      Bucket = h;
      return TPutStep::psFound;
    }
  // Tested after the chain search, so replacing the item of an existing key does not grow the
  // table. With threshold 5 and five entries, a sixth key returns psGrow. Bucket stays -1 then, as
  // growth would make it stale.
  if (FCount >= GetThreshold()) return TPutStep::psGrow;
  Bucket = h;
  return TPutStep::psNew;
}

// Creating the entry and setting its key can throw, so both come before linking. Until release,
// the smart pointer frees the entry on failure.
TGHashtableEntry* TGCustomHashtable::AddEntry(const THashKey& Key, int32_t Bucket) {
  std::unique_ptr<TGHashtableEntry> entry = NewHashtableEntry();
  entry->FHash = static_cast<uint32_t>(Bucket);
  entry->SetKey(Key);
  TGHashtableEntry*& head = FTable[static_cast<size_t>(Bucket)];
  // Collisions equal entries minus occupied buckets, so only joining an occupied bucket counts.
  if (head) ++FCollisions;
  entry->FNext = head;
  head = entry.release();
  ++FCount;
  // The new head shifts the positions of its bucket and of every later one.
  if (FCachedIndex >= 0 && Bucket <= FCachedHashIndex) ClearCache();
  // The reference names the bucket slot, which by now holds the new entry.
  return head;
}

// Returns the replaced item, or null for a new key; a replaced item that was itself null looks the
// same.
void* TGCustomHashtable::PutValue(const THashKey& Key, void* Value) {
  BeginPut(Key, Value);
  int32_t bucket;
  TGHashtableEntry* entry;
  switch (LocatePut(Key, bucket, entry)) {
    case TPutStep::psFound: {
      void* old = entry->FItem;
      entry->FItem = Value;
      Change();
      return old;
    }
    case TPutStep::psGrow: {
      Rehash();
      // The put starts over because the bucket depends on the capacity, and it may grow again:
      // from capacity 0 with factor 0.25 the thresholds are 0 at capacity 1 and 1 at capacity 3,
      // where the entry goes in. The owner is called again for each new start.
      void* result = PutValue(Key, Value);
      Change();
      return result;
    }
    case TPutStep::psNew:
      break;
  }
  entry = AddEntry(Key, bucket);
  entry->FItem = Value;
  Change();
  return nullptr;
}

void TGCustomHashtable::Rehash() {
  // Capacities run 0, 1, 3, 7, 15 when growing from nothing; the added 1 gets an empty table
  // started. The 64-bit product cannot wrap before it is compared with the limit.
  const uint64_t grown = 2 * static_cast<uint64_t>(FCapacity) + 1;
  if (grown > MaxCapacity) Raise(ghashtable::SOutOfRange);
  SetCapacity(static_cast<uint32_t>(grown));
}

std::unique_ptr<TGHashtableEntry> TGCustomHashtable::NewHashtableEntry() {
  return std::make_unique<TGHashtableEntry>();
}

// ---- remove -------------------------------------------------------------------------------

void TGCustomHashtable::BeginRemove(const THashKey& Key) {
  if (FCount == 0) Raise(ghashtable::STableEmpty);
  if (Key.IsNull()) Raise(ghashtable::SNullArgument);
  // The key has not been looked up yet, so the owner also hears of keys that turn out to be
  // missing.
  if (FOwner) FOwner->HashTableRemoving(this, Key);
}

// Unlinks the entry and passes its ownership to the caller, or returns null if the key is missing.
std::unique_ptr<TGHashtableEntry> TGCustomHashtable::DetachEntry(const THashKey& Key) {
  const int32_t h = BucketOf(Key);
  TGHashtableEntry*& head = FTable[static_cast<size_t>(h)];
  TGHashtableEntry* previous = nullptr;
  for (TGHashtableEntry* e = head; e; previous = e, e = e->FNext) {
    if (e->FHash != static_cast<uint32_t>(h) || !e->KeyEquals(Key)) continue;
    // When the cached entry itself goes, the cursor steps back one while the chain is still whole,
    // since StepBack walks it. Positions before the removed one do not shift, so removing position
    // 4 leaves a valid cursor at 3. Any other removal drops the cache.
    if (FCachedIndex > 0 && FCachedEntry == e && FCount >= 2) GoToEntry(FCachedIndex - 1);
    else ClearCache();
    if (previous) {
      previous->FNext = e->FNext;
      --FCollisions;
    } else {
      head = e->FNext;
      // Removing a head lowers the count only if others remain; a bucket that held one entry had
      // no collision.
      if (head) --FCollisions;
    }
    e->FNext = nullptr;
    --FCount;
    return std::unique_ptr<TGHashtableEntry>(e);
  }
  return nullptr;
}

void* TGCustomHashtable::RemoveValue(const THashKey& Key) {
  BeginRemove(Key);
  std::unique_ptr<TGHashtableEntry> entry = DetachEntry(Key);
  if (!entry) Raise(ghashtable::SNoElement);
  void* value = entry->FItem;
  // The entry is freed before the notification, so listeners see the table without it; its item
  // was read beforehand.
  entry.reset();
  Change();
  return value;
}

// ---- clear --------------------------------------------------------------------------------

void TGCustomHashtable::Clear() {
  // Clearing an empty table notifies nobody.
  if (FCount == 0) return;
  if (FOwner) FOwner->HashTableClearing(this);
  ClearCache();
  // The chains are taken out of the buckets first, so whatever freeing an entry sets off
  // finds an empty table.
  std::vector<TGHashtableEntry*> chains;
  for (size_t b = FTable.size(); b-- > 0;)
    if (FTable[b]) chains.push_back(std::exchange(FTable[b], nullptr));
  FCount = 0;
  FCollisions = 0;
  for (TGHashtableEntry* e : chains)
    while (e) {
      TGHashtableEntry* next = e->FNext;
      DisposeEntry(e);
      e = next;
    }
  Change();
}

// ---- positional access --------------------------------------------------------------------

void TGCustomHashtable::FirstPosition() {
  // The loop has no end test: the table must hold at least one entry, which the range check in
  // GoToEntry ensures.
  size_t b = 0;
  while (!FTable[b]) ++b;
  FCachedHashIndex = static_cast<int32_t>(b);
  FCachedEntry = FTable[b];
  FCachedIndex = 0;
}

// Needs a later entry to exist, or the search for an occupied bucket would run off the end.
// Positions go up through the buckets, while the enumerators go down.
void TGCustomHashtable::StepForward() {
  TGHashtableEntry* e = FCachedEntry->FNext;
  if (!e) {
    size_t b = static_cast<size_t>(FCachedHashIndex) + 1;
    while (!FTable[b]) ++b;
    FCachedHashIndex = static_cast<int32_t>(b);
    e = FTable[b];
  }
  FCachedEntry = e;
  ++FCachedIndex;
}

// Chains link forward only, so the predecessor is found by walking from the head. From a head the
// step goes to the last entry of the nearest occupied lower bucket. The cached index must be above
// 0.
void TGCustomHashtable::StepBack() {
  TGHashtableEntry* head = FTable[static_cast<size_t>(FCachedHashIndex)];
  TGHashtableEntry* e;
  if (head == FCachedEntry) {
    int32_t b = FCachedHashIndex - 1;
    while (!FTable[static_cast<size_t>(b)]) --b;
    FCachedHashIndex = b;
    e = FTable[static_cast<size_t>(b)];
    while (e->FNext) e = e->FNext;
  } else {
    e = head;
    while (e->FNext != FCachedEntry) e = e->FNext;
  }
  FCachedEntry = e;
  --FCachedIndex;
}

// Moves the cached position, so loops in either direction avoid a fresh search. From position 5,
// index 4 is one step back and 8 is three steps forward, while 2 starts again at 0 and takes two
// steps.
TGHashtableEntry* TGCustomHashtable::GoToEntry(int32_t Index) {
  if (Index < 0 || Index >= FCount) RaiseListIndexError(Index);
  if (FCachedIndex < 0) FirstPosition();
  if (Index == FCachedIndex) return FCachedEntry;
  if (Index == FCachedIndex - 1) {
    StepBack();
    return FCachedEntry;
  }
  if (Index < FCachedIndex) FirstPosition();
  while (FCachedIndex < Index) StepForward();
  return FCachedEntry;
}

void* TGCustomHashtable::GetItemByIndex(int32_t Index) { return GoToEntry(Index)->FItem; }

// ---- enumeration --------------------------------------------------------------------------

TIntf<IIterator> TGCustomHashtable::Indices() { return NewIntf<TGHashtableEnumerator>(this, true); }

TIntf<IIterator> TGCustomHashtable::Elements() { return NewIntf<TGHashtableEnumerator>(this, false); }

// The caller owns this enumerator, which yields items and moves independently of the table's own
// cursor.
std::unique_ptr<TGHashtableEnumerator> TGCustomHashtable::GetEnumerator() {
  return std::make_unique<TGHashtableEnumerator>(this, false);
}

// The own cursor keeps the capacity of its last reset, so a walk after the table has grown must
// begin here to reach the higher buckets.
void TGCustomHashtable::Reset() { FEnumerator->Reset(); }

void* TGCustomHashtable::NextElement() { return FEnumerator->NextElement(); }

// May move the cursor down to the next occupied bucket, but consumes no entry.
bool TGCustomHashtable::GetEOT() const { return !FEnumerator->HasMoreElements(); }

// ---- copying ------------------------------------------------------------------------------

void TGCustomHashtable::DoAssign(TPersistent* Source) {
  auto* source = dynamic_cast<TGCustomHashtable*>(Source);
  if (!source) {
    TPersistent::DoAssign(Source);
    return;
  }
  // A string key has no meaning as a reference and a reference none as a string.
  if (source->HasStringKeys() != HasStringKeys()) AssignError(Source);
  TIntf<TGHashtableEnumerator> keys = NewIntf<TGHashtableEnumerator>(source, true);
  // Clearing comes first because SetHashType refuses a table with entries and SetCapacity then has
  // nothing to rehash.
  Clear();
  SetLoadFactor(source->GetLoadFactor());
  SetCapacity(source->GetCapacity());
  SetHashType(source->GetHashType());
  TUpdateScope update(*this);
  while (keys->HasMoreElements()) {
    const THashKey key = keys->NextEntry()->GetKey();
    // Going through PutValue lets this table's owner see each key. The item pointers are copied,
    // so both tables refer to the same items.
    PutValue(key, source->GetValue(key));
  }
}

}  // namespace kv

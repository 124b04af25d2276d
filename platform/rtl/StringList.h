// String lists: the abstract TStrings (lines with attached objects, text forms, name=value
// access, update batches, loading and saving) and the concrete TStringList (an array of
// items that can be sorted, searched by binary search and can own its objects).
//
// TStrings leaves a few primitives open (Get, GetCount, Insert, Delete, Clear and,
// optionally, GetObject/PutObject, Put, GetCapacity/SetCapacity, SetUpdateState); every other
// operation works through them, so a descendant that fills in the primitives gets the rest.
//
// Index errors raise EStringListError "List index out of bounds (%d)" with the index.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/rtl/Events.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/Types.h"

namespace kv {

class TStream;
class TEncoding;

// How a sorted list treats a string it already holds.
enum class TDuplicates { dupIgnore, dupAccept, dupError };

// The binary search of the sorted string lists. CompareAt(i) compares item i with the key
// (negative: the item sorts before it). Index becomes the position of an equal item or, when
// there is none, the position where the key belongs; with Duplicates dupAccept the search goes on
// to the first of several equal items. Returns whether an equal item was found.
template <class CompareAt>
bool FindSorted(int32_t Count, TDuplicates Duplicates, CompareAt&& Compare, int32_t& Index) {
  bool found = false;
  int32_t lo = 0, hi = Count - 1;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const int32_t c = Compare(mid);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        if (Duplicates != TDuplicates::dupAccept) lo = mid;
      }
    }
  }
  Index = lo;
  return found;
}

// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
class TStrings : public TPersistent {
  KV_CLASS(TStrings, TPersistent)
 public:
  TStrings() = default;
  ~TStrings() override = default;

  // --- primitives ---------------------------------------------------------------------
  virtual String Get(int32_t Index) const = 0;
  virtual int32_t GetCount() const = 0;
  // The object attached to a line; nil for lists that keep no objects.
  virtual TObject* GetObject(int32_t Index) const;
  // Replaces a line's string. The default deletes the line and inserts the new string with
  // the same object; a list that frees objects on Delete overrides it.
  virtual void Put(int32_t Index, const String& S);
  // Replaces a line's object; the default ignores it.
  virtual void PutObject(int32_t Index, TObject* AObject);
  // The default capacity is the count, and setting it does nothing.
  virtual int32_t GetCapacity() const;
  virtual void SetCapacity(int32_t NewCapacity);

  virtual void Insert(int32_t Index, const String& S) = 0;
  virtual void InsertObject(int32_t Index, const String& S, TObject* AObject);
  virtual void Delete(int32_t Index) = 0;
  virtual void Clear() = 0;

  // --- lines ----------------------------------------------------------------------------
  // Adds at the end (or at the sorted place) and returns the index.
  virtual int32_t Add(const String& S);
  virtual int32_t AddObject(const String& S, TObject* AObject);
  void Append(const String& S) { Add(S); }
  // Adds every line of Strings with its object, inside one update batch.
  virtual void AddStrings(TStrings* Strings);
  // Swaps two lines with their objects.
  virtual void Exchange(int32_t Index1, int32_t Index2);
  // Moves the line at CurIndex (with its object) so that it ends at NewIndex. Both indexes
  // are checked before anything changes.
  virtual void Move(int32_t CurIndex, int32_t NewIndex);

  // The first line that compares equal to S under CompareStrings, or -1.
  virtual int32_t IndexOf(const String& S) const;
  // The first line whose name (text before NameValueSeparator) compares equal to Name, or -1.
  virtual int32_t IndexOfName(const String& Name) const;
  // The first line holding AObject, or -1.
  virtual int32_t IndexOfObject(TObject* AObject) const;

  // The same count and the same strings (ordinal comparison), line by line.
  bool Equals(const TStrings* Strings) const;

  // The list's comparison of two strings; the default is AnsiCompareText.
  virtual int32_t CompareStrings(const String& S1, const String& S2) const;

  // --- name=value lines -----------------------------------------------------------------
  // The text before the first NameValueSeparator, or "" when the line has none.
  String GetName(int32_t Index) const;
  // The text after the separator of the line named Name, or "" when there is none.
  String GetValue(const String& Name) const;
  // Sets the value of the line named Name, adding "Name=Value" when there is none. An empty
  // Value deletes the line.
  void SetValue(const String& Name, const String& Value);
  // The text after the separator of line Index, or "" when the line has none.
  String GetValueFromIndex(int32_t Index) const;
  // Replaces the value of line Index, keeping its name. An empty Value deletes the line.
  void SetValueFromIndex(int32_t Index, const String& Value);
  Char GetNameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(Char Value) { FNameValueSeparator = Value; }

  // --- text forms -----------------------------------------------------------------------
  // The lines joined by LineBreak, with a LineBreak after the last line when
  // TrailingLineBreak is set (the default). Setting Text replaces the lines; a line ends at
  // CR, LF or CR LF, and a break at the very end does not start another line.
  String GetText() const;
  void SetText(const String& Value);
  // "\n" unless set.
  const String& GetLineBreak() const { return FLineBreak; }
  void SetLineBreak(const String& Value) { FLineBreak = Value; }
  bool GetTrailingLineBreak() const { return FTrailingLineBreak; }
  void SetTrailingLineBreak(bool Value) { FTrailingLineBreak = Value; }

  // The lines joined by Delimiter; a line that holds the delimiter, the quote character or
  // (unless StrictDelimiter) a blank or control character is quoted, with embedded quote
  // characters doubled. Setting it splits the text the same way: quoted items may hold
  // anything, and unless StrictDelimiter blanks also separate items and are trimmed.
  String GetDelimitedText() const;
  void SetDelimitedText(const String& Value);
  // DelimitedText with ',' and '"', blanks separating, whatever the list's own settings.
  String GetCommaText() const;
  void SetCommaText(const String& Value);
  Char GetDelimiter() const { return FDelimiter; }
  void SetDelimiter(Char Value) { FDelimiter = Value; }
  Char GetQuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(Char Value) { FQuoteChar = Value; }
  bool GetStrictDelimiter() const { return FStrictDelimiter; }
  void SetStrictDelimiter(bool Value) { FStrictDelimiter = Value; }

  // --- update batches -------------------------------------------------------------------
  // Batches nest. SetUpdateState(true) runs on the outermost BeginUpdate and
  // SetUpdateState(false) on the outermost EndUpdate; an EndUpdate without a BeginUpdate
  // does nothing.
  void BeginUpdate();
  void EndUpdate();
  int32_t GetUpdateCount() const { return FUpdateCount; }

  // --- loading and saving ---------------------------------------------------------------
  // Replaces the lines with the text from the stream's position to its end. Without an
  // Encoding the byte-order mark decides (UTF-8, UTF-16 LE/BE) and a text without one is
  // read as UTF-8; with one, a matching byte-order mark is skipped. Malformed bytes read as
  // U+FFFD.
  void LoadFromStream(TStream* Stream, TEncoding* Encoding = nullptr);
  void LoadFromFile(const String& FileName, TEncoding* Encoding = nullptr);
  // Writes Text in Encoding; without one, in the encoding the last load found, else UTF-8
  // without a byte-order mark. The encoding's byte-order mark goes first when WriteBOM is set
  // (the default).
  void SaveToStream(TStream* Stream, TEncoding* Encoding = nullptr) const;
  // Through a temporary file that replaces FileName once written whole (WriteFileAtomically):
  // a failed save keeps the old file, and a symbolic link keeps leading to the saved file.
  void SaveToFile(const String& FileName, TEncoding* Encoding = nullptr) const;
  // The standard encoding the last load read (nil before any load or after loading with an
  // application's own encoding object).
  TEncoding* GetEncoding() const { return FEncoding; }
  bool GetWriteBOM() const { return FWriteBOM; }
  void SetWriteBOM(bool Value) { FWriteBOM = Value; }

  // Streams the lines with a form as the property "Strings" (a list of strings), written only
  // when there are lines; reading replaces the lines in one update bracket.
  void DefineProperties(TFiler* Filer) override;

 protected:
  // Copies lines, objects and the text settings from another TStrings (inside one batch).
  void DoAssign(TPersistent* Source) override;
  // Called on the outermost BeginUpdate (true) and EndUpdate (false).
  virtual void SetUpdateState(bool Updating);
  // Raises EStringListError with Msg formatted with Data.
  [[noreturn]] static void Error(const char16_t* Msg, int32_t Data);
  [[noreturn]] static void Error(const char16_t* Msg);

 private:
  void ReadData(TReader* Reader);
  void WriteData(TWriter* Writer);

  String FLineBreak = u"\n";
  Char FNameValueSeparator = u'=';
  Char FDelimiter = u',';
  Char FQuoteChar = u'"';
  bool FStrictDelimiter = false;
  bool FTrailingLineBreak = true;
  bool FWriteBOM = true;
  int32_t FUpdateCount = 0;
  TEncoding* FEncoding = nullptr;  // a standard encoding, never owned
};

// The body of the string lists that keep their items in one array (TItem: FString, FObject
// and whatever else a list keeps with them): indexed access, capacity, exchange and move,
// binary search, the add rules of a sorted list, and the change events. Insertion, deletion,
// clearing and sorting are the descendant's, as are Changing and Changed (which announce a
// change, subject to its update rule) and CompareItems (the order of Find and IndexOf).
//
// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
template <class TItem>
class TArrayStrings : public TStrings {
 public:
  String Get(int32_t Index) const override { return Item(Index).FString; }
  int32_t GetCount() const override { return FCount; }
  TObject* GetObject(int32_t Index) const override { return Item(Index).FObject; }
  // Raises the sorted-list error on a sorted list; then Changing, store, Changed.
  void Put(int32_t Index, const String& S) override {
    if (FSorted) Error(rtlconsts::SSortedListError);
    ChangeItem(Index, [&](TItem& item) { item.FString = S; });
  }
  int32_t GetCapacity() const override { return FCapacity; }
  // Raises EStringListError "List capacity out of bounds (%d)" below the count or above
  // MaxListSize.
  void SetCapacity(int32_t NewCapacity) override {
    if (NewCapacity < FCount || NewCapacity > MaxListSize) Error(rtlconsts::SListCapacityError, NewCapacity);
    if (NewCapacity == FCapacity) return;
    FList.resize(static_cast<size_t>(NewCapacity));
    FCapacity = NewCapacity;
  }
  // Swaps two whole items; allowed on a sorted list (the caller answers for the order).
  void Exchange(int32_t Index1, int32_t Index2) override {
    CheckIndex(Index1);
    CheckIndex(Index2);
    Changing();
    CheckIndex(Index1);
    CheckIndex(Index2);
    std::swap(FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
    Changed();
  }

  // Binary search for S under CompareItems; meaningful on a sorted list. Returns whether S is
  // present; Index is where it is (with dupAccept the first of equal items) or where it would
  // be inserted.
  virtual bool Find(const String& S, int32_t& Index) const {
    return FindSorted(
        FCount, FDuplicates, [&](int32_t i) { return CompareItems(FList[static_cast<size_t>(i)].FString, S); },
        Index);
  }
  // Sorted: through Find. Unsorted: the first item that compares equal under CompareItems.
  int32_t IndexOf(const String& S) const override {
    if (FSorted) {
      int32_t index;
      return Find(S, index) ? index : -1;
    }
    for (int32_t i = 0; i < FCount; ++i)
      if (CompareItems(FList[static_cast<size_t>(i)].FString, S) == 0) return i;
    return -1;
  }
  // Does nothing on a list marked sorted.
  virtual void Sort() = 0;

  TDuplicates GetDuplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  bool GetSorted() const { return FSorted; }
  // Turning it on sorts the list first (through Sort).
  void SetSorted(bool Value) {
    if (FSorted == Value) return;
    if (Value) Sort();
    FSorted = Value;
  }
  const TNotifyEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  const TNotifyEvent& GetOnChanging() const { return FOnChanging; }
  void SetOnChanging(TNotifyEvent Value) { FOnChanging = std::move(Value); }

 protected:
  using TItems = std::vector<TItem>;

  virtual void Changed() = 0;
  virtual void Changing() = 0;
  // Negative, zero or positive as S1 orders before, equal to or after S2.
  virtual int32_t CompareItems(const String& S1, const String& S2) const = 0;

  void CheckIndex(int32_t Index) const {
    if (Index < 0 || Index >= FCount) Error(rtlconsts::SListIndexError, Index);
  }
  // The item at Index, checked.
  const TItem& Item(int32_t Index) const {
    CheckIndex(Index);
    return FList[static_cast<size_t>(Index)];
  }
  // Checks Index, Changing, checks it again (an OnChanging handler may have shortened the
  // list), applies Change to the item, Changed.
  template <class F>
  void ChangeItem(int32_t Index, F&& Change) {
    CheckIndex(Index);
    Changing();
    CheckIndex(Index);
    std::forward<F>(Change)(FList[static_cast<size_t>(Index)]);
    Changed();
  }
  // Where Add puts S: at the end of an unsorted list, at the place Find gives in a sorted one.
  // Returns false for a string already there under dupIgnore (Index is its index); raises the
  // duplicate error under dupError.
  bool PlaceToAdd(const String& S, int32_t& Index) const {
    Index = FCount;
    if (FSorted && Find(S, Index)) {
      switch (FDuplicates) {
        case TDuplicates::dupIgnore:
          return false;
        case TDuplicates::dupError:
          Error(rtlconsts::SDuplicateString);
        case TDuplicates::dupAccept:
          break;
      }
    }
    return true;
  }
  // Moves a whole item without freeing anything; the sorted-list error on a sorted list.
  void MoveItem(int32_t CurIndex, int32_t NewIndex) {
    if (CurIndex == NewIndex) return;
    if (FSorted) Error(rtlconsts::SSortedListError);
    CheckIndex(CurIndex);
    CheckIndex(NewIndex);
    Changing();
    CheckIndex(CurIndex);
    CheckIndex(NewIndex);
    detail::MoveElement(FList.begin(), CurIndex, NewIndex);
    Changed();
  }

  TItems FList;  // its length is the capacity; items past FCount are empty
  int32_t FCount = 0;
  int32_t FCapacity = 0;
  bool FSorted = false;
  TDuplicates FDuplicates = TDuplicates::dupIgnore;
  TNotifyEvent FOnChange;
  TNotifyEvent FOnChanging;
};

// One item of a TStringList: a line and its object.
struct TStringListItem {
  String FString;
  TObject* FObject = nullptr;
};

// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
class TStringList : public TArrayStrings<TStringListItem> {
  KV_CLASS(TStringList, TStrings)
 public:
  // Orders two lines of List by index: negative, zero or positive.
  using TStringListSortCompare = std::function<int32_t(TStringList* List, int32_t Index1, int32_t Index2)>;

  TStringList() = default;
  // With OwnsObjects the list frees the objects of the lines it drops.
  explicit TStringList(bool OwnsObjects) : FOwnsObjects(OwnsObjects) {}
  ~TStringList() override;

  // Never frees the object it replaces.
  void PutObject(int32_t Index, TObject* AObject) override;

  // Unsorted: appends. Sorted: inserts at the place Find gives, subject to Duplicates
  // (dupIgnore returns the index of the string already there and stores nothing).
  int32_t Add(const String& S) override;
  int32_t AddObject(const String& S, TObject* AObject) override;
  // Insert and InsertObject raise the sorted-list error on a sorted list.
  void Insert(int32_t Index, const String& S) override;
  void InsertObject(int32_t Index, const String& S, TObject* AObject) override;
  void Delete(int32_t Index) override;
  void Clear() override;
  // Moves the item in place, object included (an owned object is not freed). Raises the
  // sorted-list error on a sorted list.
  void Move(int32_t CurIndex, int32_t NewIndex) override { MoveItem(CurIndex, NewIndex); }

  // Sorts by CompareStrings. Sort and CustomSort do nothing on a list marked sorted.
  void Sort() override;
  virtual void CustomSort(const TStringListSortCompare& Compare);

  // AnsiCompareStr when CaseSensitive, AnsiCompareText otherwise.
  int32_t CompareStrings(const String& S1, const String& S2) const override;

  bool GetCaseSensitive() const { return FCaseSensitive; }
  // A sorted list is sorted again under the new comparison.
  void SetCaseSensitive(bool Value);
  bool GetOwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

 protected:
  // From another TStringList: the lines in the source's order, then its Sorted, Duplicates
  // and CaseSensitive settings (OwnsObjects stays this list's).
  void DoAssign(TPersistent* Source) override;
  // Fire OnChange / OnChanging, only outside update batches (UpdateCount 0).
  void Changed() override;
  void Changing() override;
  // Find and IndexOf order by CompareStrings.
  int32_t CompareItems(const String& S1, const String& S2) const override { return CompareStrings(S1, S2); }
  // Changing when a batch opens, Changed when it closes.
  void SetUpdateState(bool Updating) override;
  // The one path every insertion takes (Add, AddObject, Insert, InsertObject, Text, ...):
  // grows the array if full, then Changing, store, Changed. Index is 0..Count.
  virtual void InsertItem(int32_t Index, const String& S, TObject* AObject);

 private:
  // All growth of the item array goes through SetCapacity.
  void Grow();
  // Frees an object the list owns.
  static void FreeObject(TObject* AObject);

  bool FCaseSensitive = false;
  bool FOwnsObjects = false;
};

}  // namespace kv

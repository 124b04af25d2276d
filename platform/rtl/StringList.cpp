#include "platform/rtl/StringList.h"

#include "platform/rtl/Lists.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <numeric>

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/UpdateScope.h"

namespace kv {

namespace {

bool IsBlank(Char C) { return C <= u' '; }

}  // namespace

// --- TStrings ----------------------------------------------------------------------------

void TStrings::Error(const char16_t* Msg, int32_t Data) { throw EStringListError(Msg, {Data}); }
void TStrings::Error(const char16_t* Msg) { throw EStringListError(String(Msg)); }

TObject* TStrings::GetObject(int32_t) const { return nullptr; }

void TStrings::Put(int32_t Index, const String& S) {
  TObject* const object = GetObject(Index);
  TUpdateScope scope(*this);
  Delete(Index);
  InsertObject(Index, S, object);
}

void TStrings::PutObject(int32_t, TObject*) {}

int32_t TStrings::GetCapacity() const { return GetCount(); }
void TStrings::SetCapacity(int32_t) {}

void TStrings::InsertObject(int32_t Index, const String& S, TObject* AObject) {
  TUpdateScope scope(*this);
  Insert(Index, S);
  PutObject(Index, AObject);
}

int32_t TStrings::Add(const String& S) {
  const int32_t index = GetCount();
  Insert(index, S);
  return index;
}

int32_t TStrings::AddObject(const String& S, TObject* AObject) {
  TUpdateScope scope(*this);
  const int32_t index = Add(S);
  PutObject(index, AObject);
  return index;
}

void TStrings::AddStrings(TStrings* Strings) {
  TUpdateScope scope(*this);
  // The count is taken once, so adding a list to itself doubles it instead of running on.
  const int32_t count = Strings->GetCount();
  for (int32_t i = 0; i < count; ++i) AddObject(Strings->Get(i), Strings->GetObject(i));
}

void TStrings::Exchange(int32_t Index1, int32_t Index2) {
  TUpdateScope scope(*this);
  const String s1 = Get(Index1), s2 = Get(Index2);
  TObject* const o1 = GetObject(Index1);
  TObject* const o2 = GetObject(Index2);
  Put(Index1, s2);
  PutObject(Index1, o2);
  Put(Index2, s1);
  PutObject(Index2, o1);
}

void TStrings::Move(int32_t CurIndex, int32_t NewIndex) {
  if (CurIndex == NewIndex) return;
  // Check the destination first: failing after the Delete would lose the line.
  if (NewIndex < 0 || NewIndex >= GetCount()) Error(rtlconsts::SListIndexError, NewIndex);
  const String s = Get(CurIndex);
  TObject* const object = GetObject(CurIndex);
  TUpdateScope scope(*this);
  // Detach the object so that a list which frees objects on Delete keeps it.
  PutObject(CurIndex, nullptr);
  Delete(CurIndex);
  InsertObject(NewIndex, s, object);
}

int32_t TStrings::IndexOf(const String& S) const {
  const int32_t count = GetCount();
  for (int32_t i = 0; i < count; ++i)
    if (CompareStrings(Get(i), S) == 0) return i;
  return -1;
}

int32_t TStrings::IndexOfName(const String& Name) const {
  const int32_t count = GetCount();
  for (int32_t i = 0; i < count; ++i) {
    const String s = Get(i);
    const size_t p = s.find(FNameValueSeparator);
    if (p != String::npos && CompareStrings(s.substr(0, p), Name) == 0) return i;
  }
  return -1;
}

int32_t TStrings::IndexOfObject(TObject* AObject) const {
  const int32_t count = GetCount();
  for (int32_t i = 0; i < count; ++i)
    if (GetObject(i) == AObject) return i;
  return -1;
}

bool TStrings::Equals(const TStrings* Strings) const {
  if (!Strings) return false;
  const int32_t count = GetCount();
  if (count != Strings->GetCount()) return false;
  for (int32_t i = 0; i < count; ++i)
    if (Get(i) != Strings->Get(i)) return false;
  return true;
}

int32_t TStrings::CompareStrings(const String& S1, const String& S2) const { return AnsiCompareText(S1, S2); }

String TStrings::GetName(int32_t Index) const {
  const String s = Get(Index);
  const size_t p = s.find(FNameValueSeparator);
  return p == String::npos ? String() : s.substr(0, p);
}

String TStrings::GetValue(const String& Name) const {
  const int32_t index = IndexOfName(Name);
  return index < 0 ? String() : GetValueFromIndex(index);
}

void TStrings::SetValue(const String& Name, const String& Value) {
  const int32_t index = IndexOfName(Name);
  if (Value.empty()) {
    if (index >= 0) Delete(index);
    return;
  }
  String line = Name;
  line += FNameValueSeparator;
  line += Value;
  if (index < 0)
    Add(line);
  else
    Put(index, line);
}

String TStrings::GetValueFromIndex(int32_t Index) const {
  const String s = Get(Index);
  const size_t p = s.find(FNameValueSeparator);
  return p == String::npos ? String() : s.substr(p + 1);
}

void TStrings::SetValueFromIndex(int32_t Index, const String& Value) {
  if (Value.empty()) {
    Delete(Index);
    return;
  }
  String line = GetName(Index);
  line += FNameValueSeparator;
  line += Value;
  Put(Index, line);
}

String TStrings::GetText() const {
  const int32_t count = GetCount();
  String result;
  for (int32_t i = 0; i < count; ++i) {
    if (i > 0) result += FLineBreak;
    result += Get(i);
  }
  if (count > 0 && FTrailingLineBreak) result += FLineBreak;
  return result;
}

void TStrings::SetText(const String& Value) {
  TUpdateScope scope(*this);
  Clear();
  const size_t n = Value.size();
  size_t i = 0;
  while (i < n) {
    const size_t start = i;
    while (i < n && Value[i] != u'\r' && Value[i] != u'\n') ++i;
    Add(Value.substr(start, i - start));
    if (i < n && Value[i] == u'\r') {
      ++i;
      if (i < n && Value[i] == u'\n') ++i;
    } else if (i < n) {
      ++i;  // LF
    }
  }
}

namespace {

String JoinDelimited(const TStrings& Strings, Char Delimiter, Char Quote, bool Strict) {
  const int32_t count = Strings.GetCount();
  // A single empty line is quoted so that the text reads back as one line, not none.
  if (count == 1 && Strings.Get(0).empty()) return String{Quote, Quote};
  String result;
  for (int32_t i = 0; i < count; ++i) {
    const String s = Strings.Get(i);
    const bool quote = std::any_of(s.begin(), s.end(), [&](Char c) {
      return c == Delimiter || c == Quote || c == u'\0' || (!Strict && IsBlank(c));
    });
    if (i > 0) result += Delimiter;
    if (!quote) {
      result += s;
      continue;
    }
    result += Quote;
    for (Char c : s) {
      if (c == Quote) result += Quote;
      result += c;
    }
    result += Quote;
  }
  return result;
}

void SplitDelimited(TStrings& Strings, const String& Value, Char Delimiter, Char Quote, bool Strict) {
  TUpdateScope scope(Strings);
  Strings.Clear();
  const size_t n = Value.size();
  size_t i = 0;
  auto skipBlanks = [&] {
    if (!Strict)
      while (i < n && IsBlank(Value[i])) ++i;
  };
  skipBlanks();
  while (i < n) {
    String item;
    if (Value[i] == Quote) {
      // A quoted item runs to the next lone quote; a doubled quote stands for one. An
      // unterminated item takes the rest of the text.
      ++i;
      while (i < n) {
        if (Value[i] == Quote) {
          if (i + 1 < n && Value[i + 1] == Quote) {
            item += Quote;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += Value[i++];
      }
    } else {
      const size_t start = i;
      while (i < n && Value[i] != Delimiter && !(!Strict && IsBlank(Value[i]))) ++i;
      item.assign(Value, start, i - start);
    }
    Strings.Add(item);
    skipBlanks();
    if (i < n && Value[i] == Delimiter) {
      ++i;
      if (i == n) Strings.Add(String());  // a delimiter at the very end: one empty last item
      skipBlanks();
    }
  }
}

}  // namespace

String TStrings::GetDelimitedText() const { return JoinDelimited(*this, FDelimiter, FQuoteChar, FStrictDelimiter); }

void TStrings::SetDelimitedText(const String& Value) {
  SplitDelimited(*this, Value, FDelimiter, FQuoteChar, FStrictDelimiter);
}

String TStrings::GetCommaText() const { return JoinDelimited(*this, u',', u'"', false); }

void TStrings::SetCommaText(const String& Value) { SplitDelimited(*this, Value, u',', u'"', false); }

void TStrings::BeginUpdate() {
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  if (FUpdateCount == 0) return;
  --FUpdateCount;
  if (FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

void TStrings::LoadFromStream(TStream* Stream, TEncoding* Encoding) {
  if (!Stream) throw EArgumentNilException(String(rtlconsts::SArgumentNil));
  // Read what the stream actually delivers, in bounded chunks, rather than trusting its size.
  TBytes buffer;
  uint8_t chunk[64 * 1024];
  for (;;) {
    const int64_t got = Stream->Read(chunk, sizeof chunk);
    if (got <= 0) break;
    buffer.insert(buffer.end(), chunk, chunk + got);
  }
  TEncoding* encoding = Encoding;
  const size_t preamble = TEncoding::GetBufferEncoding(buffer, encoding, TEncoding::Default());
  SetText(encoding->GetString(buffer.data() + preamble, buffer.size() - preamble));
  // Only the process-lifetime encodings are remembered: an application's own encoding object
  // may be freed before the next save.
  FEncoding = TEncoding::IsStandardEncoding(encoding) ? encoding : nullptr;
}

void TStrings::LoadFromFile(const String& FileName, TEncoding* Encoding) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream, Encoding);
}

void TStrings::SaveToStream(TStream* Stream, TEncoding* Encoding) const {
  if (!Stream) throw EArgumentNilException(String(rtlconsts::SArgumentNil));
  TEncoding* const encoding = Encoding ? Encoding : FEncoding ? FEncoding : TEncoding::Default();
  const String text = GetText();
  const TBytes bytes = encoding->GetBytes(text);
  if (FWriteBOM) {
    const TBytes preamble = encoding->GetPreambleFor(text);
    if (!preamble.empty()) Stream->WriteBuffer(preamble.data(), static_cast<int64_t>(preamble.size()));
  }
  if (!bytes.empty()) Stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TStrings::SaveToFile(const String& FileName, TEncoding* Encoding) const {
  // The text replaces the file only once it has been written whole: a failed save leaves the
  // old file as it was.
  WriteFileAtomically(FileName, [&](TStream* Stream) { SaveToStream(Stream, Encoding); });
}

void TStrings::DoAssign(TPersistent* Source) {
  if (auto* source = dynamic_cast<TStrings*>(Source)) {
    TUpdateScope scope(*this);
    Clear();
    FLineBreak = source->FLineBreak;
    FNameValueSeparator = source->FNameValueSeparator;
    FDelimiter = source->FDelimiter;
    FQuoteChar = source->FQuoteChar;
    FStrictDelimiter = source->FStrictDelimiter;
    FTrailingLineBreak = source->FTrailingLineBreak;
    FWriteBOM = source->FWriteBOM;
    FEncoding = source->FEncoding;
    AddStrings(source);
    return;
  }
  TPersistent::DoAssign(Source);
}

// --- TStringList -------------------------------------------------------------------------

TStringList::~TStringList() {
  FOnChange = nullptr;
  FOnChanging = nullptr;
  if (FOwnsObjects)
    for (int32_t i = 0; i < FCount; ++i) FreeObject(FList[static_cast<size_t>(i)].FObject);
}

void TStringList::FreeObject(TObject* AObject) {
  // The list owns the object: it was handed over as a raw pointer and ends here.
  delete AObject;
}

void TStringList::PutObject(int32_t Index, TObject* AObject) {
  ChangeItem(Index, [&](TStringListItem& item) { item.FObject = AObject; });
}

void TStringList::Grow() {
  SetCapacity(static_cast<int32_t>(std::min<int64_t>(detail::GrowCapacity(FCapacity), MaxListSize)));
  // A descendant's SetCapacity may decline to grow; storing past the array is never an option.
  if (FCapacity <= FCount) Error(rtlconsts::SListCapacityError, FCapacity);
}

void TStringList::InsertItem(int32_t Index, const String& S, TObject* AObject) {
  if (Index < 0 || Index > FCount) Error(rtlconsts::SListIndexError, Index);
  // Grow before announcing the change, so a refused growth fires no events.
  if (FCount == FCapacity) Grow();
  Changing();
  // An OnChanging handler may have changed the list.
  if (Index > FCount) Error(rtlconsts::SListIndexError, Index);
  if (FCount == FCapacity) Grow();
  const auto first = FList.begin() + Index;
  std::move_backward(first, FList.begin() + FCount, FList.begin() + FCount + 1);
  first->FString = S;
  first->FObject = AObject;
  ++FCount;
  Changed();
}

int32_t TStringList::Add(const String& S) { return AddObject(S, nullptr); }

int32_t TStringList::AddObject(const String& S, TObject* AObject) {
  int32_t index;
  if (PlaceToAdd(S, index)) InsertItem(index, S, AObject);
  return index;
}

void TStringList::Insert(int32_t Index, const String& S) { InsertObject(Index, S, nullptr); }

void TStringList::InsertObject(int32_t Index, const String& S, TObject* AObject) {
  if (FSorted) Error(rtlconsts::SSortedListError);
  if (Index < 0 || Index > FCount) Error(rtlconsts::SListIndexError, Index);
  InsertItem(Index, S, AObject);
}

void TStringList::Delete(int32_t Index) {
  CheckIndex(Index);
  Changing();
  CheckIndex(Index);
  const auto at = FList.begin() + Index;
  TObject* const object = FOwnsObjects ? at->FObject : nullptr;
  std::move(at + 1, FList.begin() + FCount, at);
  --FCount;
  FList[static_cast<size_t>(FCount)] = TStringListItem{};
  // The line is gone before its object is freed, so a destructor that looks at the list
  // sees it consistent.
  FreeObject(object);
  Changed();
}

void TStringList::Clear() {
  if (FCount == 0) return;
  Changing();
  std::vector<TObject*> owned;
  if (FOwnsObjects) {
    owned.reserve(static_cast<size_t>(FCount));
    for (int32_t i = 0; i < FCount; ++i) owned.push_back(FList[static_cast<size_t>(i)].FObject);
  }
  TItems().swap(FList);
  FCount = 0;
  FCapacity = 0;
  for (TObject* object : owned) FreeObject(object);
  Changed();
}

void TStringList::Sort() {
  CustomSort([](TStringList* List, int32_t Index1, int32_t Index2) {
    return List->CompareStrings(List->FList[static_cast<size_t>(Index1)].FString,
                                List->FList[static_cast<size_t>(Index2)].FString);
  });
}

void TStringList::CustomSort(const TStringListSortCompare& Compare) {
  if (FSorted || FCount < 2) return;
  Changing();
  // The comparison reads the lines in place by index; the lines move only once their order is
  // known.
  detail::SortIndexed(FList, [this] { return FCount; }, [&](int32_t a, int32_t b) { return Compare(this, a, b) < 0; });
  Changed();
}

int32_t TStringList::CompareStrings(const String& S1, const String& S2) const {
  return FCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

void TStringList::SetCaseSensitive(bool Value) {
  if (FCaseSensitive == Value) return;
  FCaseSensitive = Value;
  if (FSorted) {
    // Sort does nothing on a list marked sorted: clear the mark and set it again.
    FSorted = false;
    SetSorted(true);
  }
}

void TStringList::DoAssign(TPersistent* Source) {
  if (auto* source = dynamic_cast<TStringList*>(Source)) {
    TUpdateScope scope(*this);
    // Copy unsorted, so every line arrives in the source's order; the source's own settings
    // follow as plain values (its lines are already in its order).
    FSorted = false;
    TStrings::DoAssign(Source);
    FCaseSensitive = source->FCaseSensitive;
    FDuplicates = source->FDuplicates;
    FSorted = source->FSorted;
    return;
  }
  TStrings::DoAssign(Source);
}

void TStringList::Changed() {
  if (GetUpdateCount() == 0 && FOnChange) FOnChange(this);
}

void TStringList::Changing() {
  if (GetUpdateCount() == 0 && FOnChanging) FOnChanging(this);
}

void TStringList::SetUpdateState(bool Updating) {
  if (Updating)
    Changing();
  else
    Changed();
}

void TStrings::DefineProperties(TFiler* Filer) {
  TPersistent::DefineProperties(Filer);
  Filer->DefineProperty(u"Strings", TReaderProc::Bind(this, &TStrings::ReadData),
                        TWriterProc::Bind(this, &TStrings::WriteData), GetCount() > 0);
}

void TStrings::ReadData(TReader* Reader) {
  // The whole list is read before the strings change: a damaged stream leaves them as they were.
  std::vector<String> lines;
  Reader->ReadListBegin();
  while (!Reader->EndOfList()) lines.push_back(Reader->ReadString());
  Reader->ReadListEnd();
  TUpdateScope scope(*this);
  Clear();
  for (const String& line : lines) Add(line);
}

void TStrings::WriteData(TWriter* Writer) {
  Writer->WriteListBegin();
  for (int32_t i = 0, n = GetCount(); i < n; ++i) Writer->WriteString(Get(i));
  Writer->WriteListEnd();
}

}  // namespace kv

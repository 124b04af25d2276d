// Stream tokens: rendering, copying, comparison and reference counting.
#include <memory>

#include "common/streams/GStreams.h"
#include "platform/rtl/SysUtils.h"

namespace kv {

// Gives stream tokens a text form, value copying, comparison and a reference count, and builds a
// typed token list on an interface list. Token copies go through CopyFrom and comparisons through
// SameAs, whether the other side arrives as an interface or as an object. The list passes items in
// through Entry and reads them back through AsToken, and its own copies and comparisons rely on
// the tokens' Clone and Equals.
HRESULT TBaseStreamToken::QueryInterface(const TGUID& IID, void** Obj) {
  if (IID == IBaseStreamToken::IID) *Obj = static_cast<IBaseStreamToken*>(this);
  else if (IID == ICloneable::IID) *Obj = static_cast<ICloneable*>(this);
  else if (IID == IInterface::IID) *Obj = static_cast<IInterface*>(this);
  else {
    *Obj = nullptr;
    return E_NOINTERFACE;
  }
  _AddRef();
  return S_OK;
}

int32_t TBaseStreamToken::_AddRef() { return FRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }

int32_t TBaseStreamToken::_Release() {
  // The release half publishes this thread's writes, and the acquire half lets the thread that
  // reaches 0 see them before it deletes the token.
  const int32_t count = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  // The token is deleted as this owner goes out of scope, so the return below must use the local
  // count and no member.
  if (count == 0) std::unique_ptr<TBaseStreamToken> last(this);
  return count;
}

String TBaseStreamToken::ToString() {
  switch (FDataType) {
    case static_cast<int32_t>(TStreamTokenType::sttString): return u"\\\"" + FText + u"\"\\";
    case static_cast<int32_t>(TStreamTokenType::sttInteger): return IntToStr(Trunc(FNumber));
    case static_cast<int32_t>(TStreamTokenType::sttFloat): return Format(u"%.4f", {FNumber});
    case static_cast<int32_t>(TStreamTokenType::sttVariable): return u"?" + FText;
    default: break;
  }
  if (!FText.empty()) return FText;
  // Reached for kinds outside the enumeration, or for sttNone and sttAtom, when the text is empty.
  // Kind 43 gives "+"; bits above the low 16 are dropped, so 65579 gives "+" too.
  return String(1, static_cast<Char>(FDataType & 0xFFFF));
}

void TBaseStreamToken::CopyFrom(IBaseStreamToken* Source) {
  FDataType = Source->GetDataType();
  FLineNumber = Source->GetLineNumber();
  FNumber = Source->GetNumber();
  FText = Source->GetText();
  FTag = Source->GetTag();
}

void TBaseStreamToken::DoAssign(TPersistent* Source) {
  if (auto* token = dynamic_cast<TBaseStreamToken*>(Source)) {
    CopyFrom(token);
    return;
  }
  TBaseStreamTokenPersistent::DoAssign(Source);
}

void TBaseStreamToken::Assign(IInterface* Source) {
  TIntf<IBaseStreamToken> token;
  if (!Supports(Source, token)) RaiseNoInterface();
  if (token.Get() != static_cast<IBaseStreamToken*>(this)) CopyFrom(token.Get());
}

TIntf<IInterface> TBaseStreamToken::Clone() {
  // A plain new object of this token's own class, assigned from this one.
  std::unique_ptr<TBaseStreamToken> copy = NewInstance<TBaseStreamToken>(ClassType());
  // The interface overload would hold a counted reference to this token, and at count 0 dropping
  // it would delete the token; the object overload avoids that. If Assign raises, the unique_ptr
  // frees the new object.
  copy->Assign(static_cast<TPersistent*>(this));
  return TIntf<IInterface>(static_cast<IBaseStreamToken*>(copy.release()));
}

bool TBaseStreamToken::SameAs(IBaseStreamToken* Token) {
  // The numbers are compared exactly, without a tolerance; a token whose number is NaN is unequal
  // even to itself.
  return Token->GetDataType() == FDataType && Token->GetLineNumber() == FLineNumber && Token->GetNumber() == FNumber;
}

bool TBaseStreamToken::Equals(IInterface* Obj) {
  TIntf<IBaseStreamToken> token;
  return Supports(Obj, token) && SameAs(token.Get());
}

bool TBaseStreamToken::Equals(TPersistent* Obj) {
  // The object's own interface, without taking a reference to a token that may have none.
  auto* token = dynamic_cast<IBaseStreamToken*>(Obj);
  return token && SameAs(token);
}

// ---- token list -------------------------------------------------------------------------------

namespace {
constexpr char16_t SAssignListError[] = u"Error assigning list";

// An entry as a token; an empty entry stays empty, any other interface raises.
TIntf<IBaseStreamToken> AsToken(const TIntf<IInterface>& Entry) {
  // The list also exposes the inherited untyped Add, Insert and Put, so an entry need not be a
  // token; the cast finds that on reading, not on storing.
  return Entry ? IntfCast<IBaseStreamToken>(Entry) : TIntf<IBaseStreamToken>();
}
}  // namespace

TIntf<IBaseStreamToken> TBaseStreamTokenList::GetToken(int32_t Index) {
  return AsToken(TInterfaceListPersistent::Get(Index));
}

TIntf<IBaseStreamToken> TBaseStreamTokenList::FirstToken() { return AsToken(TInterfaceListPersistent::First()); }

TIntf<IBaseStreamToken> TBaseStreamTokenList::LastToken() { return AsToken(TInterfaceListPersistent::Last()); }

void TBaseStreamTokenList::Put(int32_t Index, IBaseStreamToken* Item) { TInterfaceListPersistent::Put(Index, Entry(Item)); }

int32_t TBaseStreamTokenList::Add(IBaseStreamToken* Item) { return TInterfaceListPersistent::Add(Entry(Item)); }

int32_t TBaseStreamTokenList::IndexOf(IBaseStreamToken* Item) {
  return TInterfaceListPersistent::IndexOf(Entry(Item));
}

void TBaseStreamTokenList::Insert(int32_t Index, IBaseStreamToken* Item) {
  TInterfaceListPersistent::Insert(Index, Entry(Item));
}

int32_t TBaseStreamTokenList::Remove(IBaseStreamToken* Item) { return TInterfaceListPersistent::Remove(Entry(Item)); }

void TBaseStreamTokenList::Append(IBaseStreamTokenList* List) {
  const int32_t count = List->GetValueCount();  // appending a list to itself doubles it once
  // With itself as the source, a list of 3 ends with 6 entries. Testing the live count in the loop
  // would never end, as each pass adds one.
  for (int32_t i = 0; i < count; ++i) Add(List->Get(i).Get());
}

TBaseStreamTokenList::TBaseStreamTokenList() = default;
TBaseStreamTokenList::~TBaseStreamTokenList() = default;

void TBaseStreamTokenList::Assign(IInterface* Source) {
  TIntf<IBaseStreamTokenList> source;
  if (!Supports(Source, source)) RaiseNoInterface();
  // Without this test the list would exchange its own tokens for clones, and references held
  // elsewhere would no longer be to its entries.
  if (source.Get() == static_cast<IBaseStreamTokenList*>(this)) return;
  // Clone first, so that a failing clone leaves this list as it was.
  std::vector<TIntf<IBaseStreamToken>> copies;
  const int32_t count = source->GetValueCount();
  copies.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const TIntf<IBaseStreamToken> entry = source->Get(i);
    copies.push_back(entry ? IntfCast<IBaseStreamToken>(entry->Clone()) : TIntf<IBaseStreamToken>());
  }
  Clear();
  for (const TIntf<IBaseStreamToken>& copy : copies) Add(copy.Get());
  FTag = source->GetTag();
}

void TBaseStreamTokenList::Assign(TPersistent*) { throw Exception(String(SAssignListError)); }

TIntf<IInterface> TBaseStreamTokenList::Clone() {
  TIntf<TBaseStreamTokenList> list = NewIntf<TBaseStreamTokenList>();
  // The casts pick one interface path through the several bases, and with it the interface
  // overload; the TPersistent overload of this class always raises.
  list->Assign(static_cast<IInterface*>(static_cast<IBaseStreamTokenList*>(this)));
  return TIntf<IInterface>(static_cast<IBaseStreamTokenList*>(list.Get()));
}

bool TBaseStreamTokenList::SameEntries(int32_t Count,
                                       const std::function<TIntf<IBaseStreamToken>(int32_t)>& TheirEntry) {
  if (Count != GetValueCount()) return false;
  for (int32_t i = 0; i < Count; ++i) {
    const TIntf<IBaseStreamToken> theirs = TheirEntry(i);
    const TIntf<IBaseStreamToken> mine = GetToken(i);
    // Where theirs is set, mine must be set and equal; where theirs is empty, mine must be empty
    // too. A token against an empty entry is therefore a difference, whichever side holds it.
    if (theirs ? !mine || !mine->Equals(static_cast<IInterface*>(theirs.Get())) : static_cast<bool>(mine)) return false;
  }
  return true;
}

bool TBaseStreamTokenList::Equals(IBaseStreamTokenList* List) {
  if (!List) return false;
  return SameEntries(List->GetValueCount(), [List](int32_t i) { return List->Get(i); });
}

bool TBaseStreamTokenList::Equals(TObject* Obj) {
  if (Obj == static_cast<TObject*>(this)) return true;
  auto* list = dynamic_cast<TInterfaceList*>(Obj);
  if (!list) return false;
  try {
    return SameEntries(list->GetCount(), [list](int32_t i) { return AsToken(list->Get(i)); });
  } catch (const EIntfCastError&) {
    return false;  // an entry that is no token
  }
}

bool TBaseStreamTokenList::Equals(IInterface* Obj) {
  TIntf<IBaseStreamTokenList> list;
  return Supports(Obj, list) && Equals(list.Get());
}

String TBaseStreamTokenList::ToString() {
  String result;
  const int32_t count = GetValueCount();
  for (int32_t i = 0; i < count; ++i) {
    // An empty entry adds neither text nor space: an atom "a", an empty entry and the integer 7
    // give "a 7 " with its trailing space.
    if (const TIntf<IBaseStreamToken> token = GetToken(i)) {
      result += token->ToString();
      result += u' ';
    }
  }
  return result;
}

}  // namespace kv

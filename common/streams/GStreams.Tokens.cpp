// Stream tokens: rendering, copying, comparison and reference counting.
#include <memory>

#include "common/streams/GStreams.h"
#include "platform/rtl/SysUtils.h"

namespace kv {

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
  const int32_t count = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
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
  copy->Assign(static_cast<TPersistent*>(this));
  return TIntf<IInterface>(static_cast<IBaseStreamToken*>(copy.release()));
}

bool TBaseStreamToken::SameAs(IBaseStreamToken* Token) {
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

}  // namespace kv

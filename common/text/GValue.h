// TGValue: one value of any kind a variadic argument list can carry (integers, Booleans,
// characters, floats, texts, references, variants, 64-bit integers), held as a kind tag and an
// 8-byte payload (TVarRecord), readable as any other kind through a fixed table of conversions.
//
// An unassigned value refuses every read with Exception "Value is unassigned"; a conversion the
// table does not give raises EConvertError "Error converting value". A text set through the
// value (SetAsString, SetAsPChar, SetAsWideString, SetAsVariant of a text) is the value's own
// copy, kept losslessly as UTF-16; records taken with AssignVarRec reference their data.
//
// Thread-safety: one thread at a time (the readers of AsPChar keep the converted text).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/rtl/Currency.h"
#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Objects.h"
#include "platform/rtl/VarRec.h"
#include "platform/rtl/Variant.h"

namespace kv {

// The kind tag of a tagged value. The filer's value tags already use the name TValueType in
// this namespace, so the unit's name for the kinds lives in its own namespace.
namespace GValue {
using TValueType = ::kv::TVarRecType;
}

class TGCustomValue : public TObject {
  KV_CLASS(TGCustomValue, TObject)
 public:
  TGCustomValue() = default;
  // Takes the record as AssignVarRec does, so the value is assigned.
  explicit TGCustomValue(const TVarRecord& AValue) { AssignVarRec(AValue); }
  TGCustomValue(const TGCustomValue&) = delete;
  TGCustomValue& operator=(const TGCustomValue&) = delete;

  virtual int32_t GetAsInteger() const;
  virtual bool GetAsBoolean() const;
  virtual Char GetAsChar() const;
  virtual double GetAsFloat() const;
  virtual String GetAsString() const;
  virtual void* GetAsPointer() const;
  virtual TObject* GetAsObject() const;
  virtual TClass GetAsClass() const;
  virtual Currency GetAsCurrency() const;
  virtual Variant GetAsVariant() const;
  virtual TIntf<IInterface> GetAsInterface() const;
  virtual String GetAsWideString() const;
  virtual TVarRecType GetValueType() const { return FValue.VType; }

  virtual void SetAsInteger(int32_t Value);
  virtual void SetAsBoolean(bool Value);
  virtual void SetAsChar(Char Value);  // keeps the low 8 bits of the code
  virtual void SetAsFloat(double Value);
  virtual void SetAsString(const String& Value);
  virtual void SetAsPointer(void* Value);
  virtual void SetAsObject(TObject* Value);
  virtual void SetAsClass(TClass Value);
  virtual void SetAsCurrency(Currency Value);
  // By the variant's type code: integer codes (2, 3, 10) as an integer, float codes (4, 5, 6)
  // as a float, 11 as a Boolean, everything else (empty, null, strings, 64-bit integers) as text.
  virtual void SetAsVariant(const Variant& Value);
  virtual void SetAsInterface(IInterface* Value);  // not counted by the value
  // Kind vtWideString, the text held by the value itself.
  virtual void SetAsWideString(const String& Value);

  // Copies Unassigned, payload and kind; a text the source holds itself is copied. Nil makes
  // this value unassigned.
  virtual void Assign(const TGCustomValue* Source);
  virtual void AssignVarRec(const TVarRecord& Source);
  // Dest.Assign(this), returning Dest; the other form makes a new value of this object's class.
  virtual TGCustomValue* Clone(TGCustomValue* Dest) const;
  std::unique_ptr<TGCustomValue> Clone() const;
  // False when Unassigned or the kind differ; texts compare exactly, other kinds by AsInteger.
  virtual bool Equals(const TGCustomValue* AValue) const;

  // The characters of AsString, valid until the next change or AsPChar read of this value.
  const char16_t* GetAsPChar() const;
  void SetAsPChar(const char16_t* Value);

  bool GetUnassigned() const { return FUnassigned; }
  const TVarRecord& GetValue() const { return FValue; }

 private:
  void CheckAssigned() const;
  [[noreturn]] static void ConvertError();
  bool IsStringKind() const;
  bool HoldsOwnText() const;
  void SetOwnText(TVarRecType Kind, const String& Value);
  void Store(TVarRecType Kind, uint64_t Bits);

  bool FUnassigned = true;
  TVarRecord FValue;
  std::unique_ptr<String> FOwnText;  // the text of vtAnsiString / vtWideString set here
  mutable String FPCharText;
};

class TGValue : public TGCustomValue {
  KV_CLASS(TGValue, TGCustomValue)
 public:
  using TGCustomValue::TGCustomValue;
  TVarRecType GetVType() const { return GetValueType(); }
};

}  // namespace kv

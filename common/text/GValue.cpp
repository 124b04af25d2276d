/*
 * Holds one value as a kind tag with a payload and converts it when it is read. Setters replace
 * the whole record through Store, or through SetOwnText for text, which keeps a heap copy in
 * FOwnText and points the payload at it. The record, that copy and the unassigned flag describe
 * one state and have to change together. Readers check the flag, then switch on the kind, and
 * several build on another reader: GetAsString turns text kinds into a String that the number,
 * Boolean and character readers then parse.
 */
#include "common/text/GValue.h"

#include <cmath>
#include <cstring>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace kv {

namespace {

constexpr const char16_t* SValueUnassigned = u"Value is unassigned";
constexpr const char16_t* SErrorConverting = u"Error converting value";

// Widens each byte to the UTF-16 unit of the same number. The step through uint8_t matters where
// char is signed: byte 0xE9 has to become U+00E9, not U+FFE9.
String Latin1(const char* S, size_t N) {
  String out;
  out.reserve(N);
  for (size_t i = 0; i < N; ++i) out += static_cast<char16_t>(static_cast<uint8_t>(S[i]));
  return out;
}

uint64_t Bits(const void* P) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(P)); }

// A float truncated toward zero into 32 bits; NaN and values out of range cannot be converted.
int32_t TruncToInt32(double V) {
  // Truncating before the range test lets 2147483647.9 through as 2147483647 and -2147483648.5 as
  // -2147483648.
  const double t = std::trunc(V);
  // The test is written as a negated "in range" because every comparison with NaN is false, so NaN
  // raises too. The cast below is undefined for anything this lets past.
  if (!(t >= -2147483648.0 && t <= 2147483647.0)) throw EConvertError(String(SErrorConverting));
  return static_cast<int32_t>(t);
}

}  // namespace

// Readers call this before they look at the kind, since an unassigned value still has a tag and
// payload in FValue that would otherwise be taken for data.
void TGCustomValue::CheckAssigned() const {
  if (FUnassigned) throw Exception(String(SValueUnassigned));
}

// Being noreturn, it lets the readers end their switches without a return value.
void TGCustomValue::ConvertError() { throw EConvertError(String(SErrorConverting)); }

bool TGCustomValue::IsStringKind() const {
  switch (FValue.VType) {
    case TVarRecType::vtString:
    case TVarRecType::vtPChar:
    case TVarRecType::vtAnsiString:
    case TVarRecType::vtWideString:
    case TVarRecType::vtUnicodeString:
      return true;
    default:
      return false;
  }
}

// Compares addresses, not characters: the payload must point at FOwnText itself. One member serves
// both kinds because the payload's pointers share the same bytes. Text referenced by a record from
// AssignVarRec gives false, so Assign does not duplicate it.
bool TGCustomValue::HoldsOwnText() const {
  return FOwnText && (FValue.VType == TVarRecType::vtAnsiString || FValue.VType == TVarRecType::vtWideString) &&
         FValue.VAnsiString == FOwnText.get();
}

// Replaces the whole record, so setters of plain values call it with payload 0 first and write
// their member afterwards; the other order would lose the value. For pointers, objects, classes
// and interfaces only the address is kept, and the caller goes on owning the target.
void TGCustomValue::Store(TVarRecType Kind, uint64_t Payload) {
  FOwnText.reset();  // a value that held its own text gives it up
  FValue = TVarRecord::Of(Kind, Payload);
  FUnassigned = false;
}

void TGCustomValue::SetOwnText(TVarRecType Kind, const String& Value) {
  // The copy is made before the old text is freed, so Value may refer to the text this object
  // already holds, and a failed allocation leaves the value unchanged.
  auto text = std::make_unique<String>(Value);
  // Takes the address while text still owns the string; after the move below text.get() would be
  // null.
  FValue = TVarRecord::Of(Kind, Bits(text.get()));
  FOwnText = std::move(text);
  FUnassigned = false;
}

// ---- setters

void TGCustomValue::SetAsInteger(int32_t Value) {
  Store(TVarRecType::vtInteger, 0);
  FValue.VInteger = Value;
}
void TGCustomValue::SetAsBoolean(bool Value) {
  Store(TVarRecType::vtBoolean, 0);
  FValue.VBoolean = Value;
}
void TGCustomValue::SetAsChar(Char Value) {
  Store(TVarRecType::vtChar, 0);
  FValue.VChar = static_cast<char>(Value & 0xFF);
}
void TGCustomValue::SetAsFloat(double Value) {
  Store(TVarRecType::vtFloat, 0);
  FValue.VFloat = Value;
}
void TGCustomValue::SetAsString(const String& Value) { SetOwnText(TVarRecType::vtAnsiString, Value); }
// A null pointer gives an assigned, empty text, not an unassigned value.
void TGCustomValue::SetAsPChar(const char16_t* Value) { SetAsString(Value ? String(Value) : String()); }
void TGCustomValue::SetAsWideString(const String& Value) { SetOwnText(TVarRecType::vtWideString, Value); }
void TGCustomValue::SetAsPointer(void* Value) { Store(TVarRecType::vtPointer, Bits(Value)); }
void TGCustomValue::SetAsObject(TObject* Value) { Store(TVarRecType::vtObject, Bits(Value)); }
void TGCustomValue::SetAsClass(TClass Value) { Store(TVarRecType::vtClass, Bits(Value)); }
void TGCustomValue::SetAsInterface(IInterface* Value) { Store(TVarRecType::vtInterface, Bits(Value)); }
void TGCustomValue::SetAsCurrency(Currency Value) {
  Store(TVarRecType::vtCurrency, 0);
  // The amount is kept as a double, which is why the readers handle the currency and float kinds
  // in the same cases.
  FValue.VFloat = Value.ToDouble();
}

void TGCustomValue::SetAsVariant(const Variant& Value) {
  switch (Value.VarType()) {
    case 2:  // 16-bit integer
    case varInteger:
    case 10:  // error code
      SetAsInteger(Value.AsInteger());
      break;
    case 4:  // single
    case varDouble:
    case 6:  // currency
      SetAsFloat(Value.AsDouble());
      break;
    case varBoolean:
      SetAsBoolean(Value.AsBoolean());
      break;
    // The variant itself is not stored: the kind becomes vtAnsiString. A record of kind vtVariant
    // or vtInt64 gets in through AssignVarRec, not through a setter.
    default:
      SetAsString(VarToStr(Value));
      break;
  }
}

// ---- copying

void TGCustomValue::AssignVarRec(const TVarRecord& Source) {
  FOwnText.reset();
  // A shallow copy: data the record points to must stay alive for as long as this value, or one
  // assigned from it, may read it.
  FValue = Source;
  FUnassigned = false;
}

void TGCustomValue::Assign(const TGCustomValue* Source) {
  if (Source == this) return;
  if (!Source) {
    FOwnText.reset();
    FValue = TVarRecord();
    FUnassigned = true;
    return;
  }
  // Text owned by the source is duplicated, so either value can change or go away without the
  // other noticing. In the other branch both values refer to the same outside data.
  if (Source->HoldsOwnText()) {
    SetOwnText(Source->FValue.VType, *Source->FOwnText);
  } else {
    FOwnText.reset();
    FValue = Source->FValue;
  }
  // The branch that copies the record leaves the flag alone, so this is what makes an unassigned
  // source carry over.
  FUnassigned = Source->FUnassigned;
}

TGCustomValue* TGCustomValue::Clone(TGCustomValue* Dest) const {
  if (!Dest) throw EArgumentNilException(u"Clone needs a destination; use Clone() for a new value");
  Dest->Assign(this);
  return Dest;
}

std::unique_ptr<TGCustomValue> TGCustomValue::Clone() const {
  // Creating through the runtime class keeps a derived value's type. That also makes the downcast
  // below valid, and ownership passes straight to dest, which frees the object if Assign throws.
  std::unique_ptr<TObject> made = ClassType()->Create();
  std::unique_ptr<TGCustomValue> dest(static_cast<TGCustomValue*>(made.release()));
  dest->Assign(this);
  return dest;
}

bool TGCustomValue::Equals(const TGCustomValue* AValue) const {
  if (!AValue) return false;
  if (FUnassigned != AValue->FUnassigned || FValue.VType != AValue->FValue.VType) return false;
  if (IsStringKind()) return GetAsString() == AValue->GetAsString();
  // Conversion to 32 bits decides here: the floats 1.2 and 1.9 both truncate to 1 and compare
  // equal, and a float out of range raises EConvertError.
  return GetAsInteger() == AValue->GetAsInteger();
}

// ---- readers

int32_t TGCustomValue::GetAsInteger() const {
  CheckAssigned();
  switch (FValue.VType) {
    case TVarRecType::vtInteger: return FValue.VInteger;
    case TVarRecType::vtBoolean: return FValue.VBoolean ? 1 : 0;
    // Read as unsigned, so the character 0xE9 gives 233 and not -23.
    case TVarRecType::vtChar: return static_cast<uint8_t>(FValue.VChar);
    case TVarRecType::vtFloat:
    case TVarRecType::vtCurrency: return TruncToInt32(FValue.VFloat);
    case TVarRecType::vtString:
    case TVarRecType::vtPChar:
    case TVarRecType::vtAnsiString:
    case TVarRecType::vtUnicodeString: return StrToInt(GetAsString());
    case TVarRecType::vtWideString: return StrToInt(GetAsWideString());
    case TVarRecType::vtPointer:
    case TVarRecType::vtObject:
    case TVarRecType::vtClass:
    // The low 32 bits of the address, reinterpreted as signed; on a 64-bit platform the upper half
    // is dropped.
    case TVarRecType::vtInterface: return static_cast<int32_t>(static_cast<uint32_t>(FValue.VBits));
    case TVarRecType::vtVariant: return FValue.VVariant->AsInteger();
    // Keeps the low 32 bits without a range check, unlike floats: 4294967297 reads as 1.
    case TVarRecType::vtInt64: return static_cast<int32_t>(static_cast<uint32_t>(*FValue.VInt64));
    default: ConvertError();
  }
}

bool TGCustomValue::GetAsBoolean() const {
  CheckAssigned();
  switch (FValue.VType) {
    case TVarRecType::vtInteger:
    case TVarRecType::vtFloat:
    case TVarRecType::vtCurrency:
    // Floats are truncated first, so 0.5 reads as false.
    case TVarRecType::vtInt64: return GetAsInteger() != 0;
    case TVarRecType::vtBoolean: return FValue.VBoolean;
    case TVarRecType::vtChar:
    case TVarRecType::vtString:
    case TVarRecType::vtPChar:
    case TVarRecType::vtAnsiString:
    case TVarRecType::vtWideString:
    case TVarRecType::vtUnicodeString: {
      // Case is folded but nothing is trimmed, and the whole text must match: "true" and "t" are
      // accepted, "1" and "" raise.
      const String s = UpperCase(GetAsString());
      if (s == u"T" || s == u"TRUE") return true;
      if (s == u"F" || s == u"FALSE") return false;
      ConvertError();
    }
    case TVarRecType::vtVariant: return FValue.VVariant->AsBoolean();
    default: ConvertError();
  }
}

Char TGCustomValue::GetAsChar() const {
  CheckAssigned();
  switch (FValue.VType) {
    case TVarRecType::vtInteger:
    case TVarRecType::vtFloat:
    case TVarRecType::vtCurrency:
    // Keeps the low 16 bits: 65601 (0x10041) gives "A" (0x41). The variant case below keeps only
    // 8.
    case TVarRecType::vtInt64: return static_cast<Char>(static_cast<uint32_t>(GetAsInteger()) & 0xFFFF);
    case TVarRecType::vtBoolean: return FValue.VBoolean ? u'T' : u'F';
    case TVarRecType::vtChar: return static_cast<Char>(static_cast<uint8_t>(FValue.VChar));
    case TVarRecType::vtString:
    case TVarRecType::vtPChar:
    case TVarRecType::vtAnsiString:
    case TVarRecType::vtWideString:
    case TVarRecType::vtUnicodeString: {
      const String s = GetAsString();
      if (s.empty()) ConvertError();
      return s[0];
    }
    case TVarRecType::vtVariant:
      return static_cast<Char>(static_cast<uint32_t>(FValue.VVariant->AsInteger()) & 0xFF);
    default: ConvertError();
  }
}

double TGCustomValue::GetAsFloat() const {
  CheckAssigned();
  switch (FValue.VType) {
    case TVarRecType::vtInteger: return FValue.VInteger;
    case TVarRecType::vtBoolean: {
      uint8_t byte = 0;
      // Copies the raw byte because a record filled elsewhere may hold something other than 0 or
      // 1, which must not be read as a bool. The byte is then sign-extended: 1 gives 1.0, 0xFF
      // gives -1.0.
      std::memcpy(&byte, &FValue.VBoolean, 1);
      return static_cast<int8_t>(byte);
    }
    case TVarRecType::vtChar: return static_cast<uint8_t>(FValue.VChar);
    case TVarRecType::vtFloat:
    case TVarRecType::vtCurrency: return FValue.VFloat;
    case TVarRecType::vtString:
    case TVarRecType::vtPChar:
    case TVarRecType::vtAnsiString:
    case TVarRecType::vtWideString:
    case TVarRecType::vtUnicodeString: return StrToFloat(GetAsString());
    case TVarRecType::vtVariant: return FValue.VVariant->AsDouble();
    case TVarRecType::vtInt64: return static_cast<double>(*FValue.VInt64);
    default: ConvertError();
  }
}

Currency TGCustomValue::GetAsCurrency() const { return Currency::FromDouble(GetAsFloat()); }

String TGCustomValue::GetAsString() const {
  CheckAssigned();
  switch (FValue.VType) {
    case TVarRecType::vtInteger:
    case TVarRecType::vtPointer: return IntToStr(GetAsInteger());
    case TVarRecType::vtBoolean: return FValue.VBoolean ? u"True" : u"False";
    case TVarRecType::vtChar: return String(1, GetAsChar());
    case TVarRecType::vtFloat:
    case TVarRecType::vtCurrency: return FloatToStr(GetAsFloat());
    // The stored length is used here, so embedded zero characters survive; the vtPChar text below
    // ends at its first zero. A null reference in either reads as empty text.
    case TVarRecType::vtString: return FValue.VString ? Latin1(FValue.VString->data(), FValue.VString->size()) : String();
    case TVarRecType::vtPChar: return FValue.VPChar ? Latin1(FValue.VPChar, std::strlen(FValue.VPChar)) : String();
    case TVarRecType::vtAnsiString: return FValue.VAnsiString ? *FValue.VAnsiString : String();
    case TVarRecType::vtObject:
      if (!FValue.VObject) ConvertError();
      return FValue.VObject->ClassName();
    case TVarRecType::vtClass:
      if (!FValue.VClass) ConvertError();
      return FValue.VClass->ClassName();
    case TVarRecType::vtVariant: return VarToStr(*FValue.VVariant);
    // GetAsWideString must keep its own case for this kind: its default calls back into
    // GetAsString, and the two would recurse without end.
    case TVarRecType::vtWideString: return GetAsWideString();
    case TVarRecType::vtInt64: return IntToStr(*FValue.VInt64);
    case TVarRecType::vtUnicodeString: return FValue.VUnicodeString ? *FValue.VUnicodeString : String();
    default: ConvertError();
  }
}

String TGCustomValue::GetAsWideString() const {
  CheckAssigned();
  switch (FValue.VType) {
    case TVarRecType::vtWideString: return FValue.VWideString ? *FValue.VWideString : String();
    case TVarRecType::vtUnicodeString: return FValue.VUnicodeString ? *FValue.VUnicodeString : String();
    default: return GetAsString();
  }
}

const char16_t* TGCustomValue::GetAsPChar() const {
  // GetAsString returns a temporary, so the text is parked in a mutable member to keep the
  // returned pointer valid after the call.
  FPCharText = GetAsString();
  return FPCharText.c_str();
}

void* TGCustomValue::GetAsPointer() const {
  CheckAssigned();
  switch (FValue.VType) {
    case TVarRecType::vtPointer:
    case TVarRecType::vtObject:
    case TVarRecType::vtInterface: return FValue.VPointer;
    case TVarRecType::vtPChar: return const_cast<char*>(FValue.VPChar);
    case TVarRecType::vtAnsiString:
      // Points at the UTF-16 characters, not at the String object, and is usable only while that
      // text exists.
      return FValue.VAnsiString ? const_cast<char16_t*>(FValue.VAnsiString->data()) : nullptr;
    case TVarRecType::vtVariant:
      // The 32-bit number is sign-extended to pointer width, so -1 gives an address with all bits
      // set.
      return reinterpret_cast<void*>(static_cast<intptr_t>(FValue.VVariant->AsInteger()));
    default: ConvertError();
  }
}

TObject* TGCustomValue::GetAsObject() const {
  CheckAssigned();
  switch (FValue.VType) {
    case TVarRecType::vtObject: return FValue.VObject;
    // No type check is possible on a bare pointer; the caller must know that it points to a
    // TObject.
    case TVarRecType::vtPointer: return static_cast<TObject*>(FValue.VPointer);
    default: ConvertError();
  }
}

TClass TGCustomValue::GetAsClass() const {
  CheckAssigned();
  if (FValue.VType != TVarRecType::vtClass) ConvertError();
  return FValue.VClass;
}

TIntf<IInterface> TGCustomValue::GetAsInterface() const {
  CheckAssigned();
  if (FValue.VType != TVarRecType::vtInterface) ConvertError();
  return TIntf<IInterface>(FValue.VInterface);
}

Variant TGCustomValue::GetAsVariant() const {
  CheckAssigned();
  switch (FValue.VType) {
    case TVarRecType::vtInteger:
    // The low half of the payload serves both kinds: it is the integer itself on a little-endian
    // machine, or the address cut to 32 bits.
    case TVarRecType::vtPointer: return Variant(static_cast<int32_t>(static_cast<uint32_t>(FValue.VBits)));
    case TVarRecType::vtBoolean: return Variant(FValue.VBoolean);
    case TVarRecType::vtChar: return Variant(String(1, GetAsChar()));
    case TVarRecType::vtFloat:
    // A currency value comes back as a floating-point variant, so its kind is not kept on a round
    // trip.
    case TVarRecType::vtCurrency: return Variant(FValue.VFloat);
    case TVarRecType::vtString:
    case TVarRecType::vtPChar:
    case TVarRecType::vtAnsiString: return Variant(GetAsString());
    case TVarRecType::vtVariant: return *FValue.VVariant;
    case TVarRecType::vtWideString: return Variant(GetAsWideString());
    case TVarRecType::vtInt64: return Variant(*FValue.VInt64);
    case TVarRecType::vtUnicodeString: return Variant(GetAsWideString());
    // Objects, classes and interfaces end here, having no variant form in this table.
    default: ConvertError();
  }
}

}  // namespace kv

// Variant: a small tagged value of one of seven kinds, with the platform's type codes, text
// and arithmetic.
//
//   kind      type code   text (VarToStr)
//   Empty     0x0000      ""              the default; acts as 0 or "" in operations
//   Null      0x0001      ""              propagates through arithmetic
//   Integer   0x0003      decimal         32-bit signed
//   Double    0x0005      FloatToStr      64-bit IEEE
//   Boolean   0x000B      "True"/"False"  counts as -1 (true) or 0 (false) in arithmetic
//   Int64     0x0014      decimal         64-bit signed
//   String    0x0102      the string      shared between copies, never copied on assignment
//
// Numbers live inside the variant (16 bytes, no heap); a string is one reference-counted
// buffer shared by every copy.
//
// Arithmetic (+ - * /, unary -) follows the platform's rules:
// - Null in either operand gives Null;
// - string + string (an Empty operand counting as "") concatenates;
// - otherwise every operand is taken as a number: Empty is 0, Boolean -1/0, a string is
//   converted with StrToFloat under the process's number settings (EVariantTypeCastError when
//   it is not a number);
// - Integer with Integer stays Integer and widens to Int64 on overflow; Int64 with an integer
//   stays Int64 and becomes Double on overflow; anything with a Double or a string is Double;
// - "/" always gives a Double; dividing by zero raises EZeroDivide (EInvalidOp for 0/0).
// Comparisons use the same conversions: two strings compare by the user locale
// (AnsiCompareStr), a string with a number converts the string, Null equals only Null and
// orders below everything else.
//
// Thread-safety: a Variant is a value; distinct variants may be used from any threads, and
// copies sharing one string may be read and copied concurrently (the count is atomic).
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

namespace kv {

using TVarType = uint16_t;
inline constexpr TVarType varEmpty = 0x0000;
inline constexpr TVarType varNull = 0x0001;
inline constexpr TVarType varInteger = 0x0003;
inline constexpr TVarType varDouble = 0x0005;
inline constexpr TVarType varBoolean = 0x000B;
inline constexpr TVarType varInt64 = 0x0014;
inline constexpr TVarType varUString = 0x0102;

KV_DECLARE_EXCEPTION(EVariantError, Exception);
// A value that cannot be converted to the kind an operation needs.
KV_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError);
// A value outside the range of the kind asked for (AsInteger of a large Int64).
KV_DECLARE_EXCEPTION(EVariantOverflowError, EVariantError);

enum class TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

class Variant {
 public:
  Variant() noexcept : FType(varEmpty), FInt64(0) {}
  Variant(bool Value) noexcept : FType(varBoolean), FInt64(0) { FBool = Value; }
  Variant(int32_t Value) noexcept : FType(varInteger), FInt64(0) { FInt = Value; }
  Variant(int64_t Value) noexcept : FType(varInt64), FInt64(Value) {}
  Variant(double Value) noexcept : FType(varDouble), FDouble(Value) {}
  Variant(const String& Value);
  Variant(StringView Value);
  Variant(const char16_t* Value);
  // Other integer types pick the 32-bit or the 64-bit kind by their range, not by overloading
  // chance (unsigned values beyond Int64 are not accepted).
  template <class I, class = std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> &&
                                              !std::is_same_v<I, int32_t> && !std::is_same_v<I, int64_t>>>
  Variant(I Value) noexcept : FType(varInteger), FInt64(0) {
    if constexpr (sizeof(I) < 4 || (sizeof(I) == 4 && std::is_signed_v<I>)) {
      FInt = static_cast<int32_t>(Value);
    } else {
      static_assert(sizeof(I) < 8 || std::is_signed_v<I>, "unsigned 64-bit values do not fit a Variant");
      FType = varInt64;
      FInt64 = static_cast<int64_t>(Value);
    }
  }

  Variant(const Variant& Other) noexcept : FType(Other.FType), FInt64(Other.FInt64) {
    if (FType == varUString) FStr->Refs.fetch_add(1, std::memory_order_relaxed);
  }
  Variant(Variant&& Other) noexcept : FType(Other.FType), FInt64(Other.FInt64) { Other.FType = varEmpty; }
  Variant& operator=(const Variant& Other) noexcept {
    Variant tmp(Other);
    Swap(tmp);
    return *this;
  }
  Variant& operator=(Variant&& Other) noexcept {
    Variant tmp(std::move(Other));
    Swap(tmp);
    return *this;
  }
  ~Variant() {
    if (FType == varUString) ReleaseString();
  }

  static Variant Null() noexcept {
    Variant v;
    v.FType = varNull;
    return v;
  }

  TVarType VarType() const noexcept { return FType; }
  bool IsEmpty() const noexcept { return FType == varEmpty; }
  bool IsNull() const noexcept { return FType == varNull; }
  bool IsString() const noexcept { return FType == varUString; }
  // Integer, Int64, Double or Boolean.
  bool IsNumeric() const noexcept {
    return FType == varInteger || FType == varInt64 || FType == varDouble || FType == varBoolean;
  }

  // Conversions with the platform's rules. Null raises EVariantTypeCastError for every kind
  // but String (where it gives ""), Empty gives 0, false or "".
  double AsDouble() const;
  int64_t AsInt64() const;   // a Double is rounded half to even; out of range raises
  int32_t AsInteger() const;  // out of range raises EVariantOverflowError
  bool AsBoolean() const;     // numbers: non-zero is true; strings: "True"/"False" or a number
  String AsString() const { return VarToStr(*this); }

  // Variant text: "" for Empty and Null, "True"/"False", the platform's number text, the string.
  friend String VarToStr(const Variant& V);
  // The platform's name of a type code ("Empty", "Null", "Integer", "Double", "Boolean",
  // "Int64", "UnicodeString").
  static String TypeName(TVarType Type);

  friend Variant operator+(const Variant& L, const Variant& R);
  friend Variant operator-(const Variant& L, const Variant& R);
  friend Variant operator*(const Variant& L, const Variant& R);
  friend Variant operator/(const Variant& L, const Variant& R);
  Variant operator-() const;
  Variant& operator+=(const Variant& R) { return *this = *this + R; }
  Variant& operator-=(const Variant& R) { return *this = *this - R; }
  Variant& operator*=(const Variant& R) { return *this = *this * R; }
  Variant& operator/=(const Variant& R) { return *this = *this / R; }

  friend TVariantRelationship VarCompareValue(const Variant& L, const Variant& R);
  friend bool operator==(const Variant& L, const Variant& R) {
    return VarCompareValue(L, R) == TVariantRelationship::vrEqual;
  }
  friend bool operator<(const Variant& L, const Variant& R) {
    return VarCompareValue(L, R) == TVariantRelationship::vrLessThan;
  }
  friend bool operator>(const Variant& L, const Variant& R) {
    return VarCompareValue(L, R) == TVariantRelationship::vrGreaterThan;
  }
  friend bool operator<=(const Variant& L, const Variant& R) {
    const TVariantRelationship r = VarCompareValue(L, R);
    return r == TVariantRelationship::vrLessThan || r == TVariantRelationship::vrEqual;
  }
  friend bool operator>=(const Variant& L, const Variant& R) {
    const TVariantRelationship r = VarCompareValue(L, R);
    return r == TVariantRelationship::vrGreaterThan || r == TVariantRelationship::vrEqual;
  }

  // The string of a String variant (the empty string for every other kind).
  const String& StringRef() const noexcept;

 private:
  struct TShared {
    std::atomic<int32_t> Refs{1};
    String Value;
  };

  void Swap(Variant& Other) noexcept {
    std::swap(FType, Other.FType);
    std::swap(FInt64, Other.FInt64);
  }
  void ReleaseString() noexcept;
  void InitString(String&& Value);

  TVarType FType;
  union {
    bool FBool;
    int32_t FInt;
    int64_t FInt64;
    double FDouble;
    TShared* FStr;
  };
};

static_assert(sizeof(Variant) == 16, "a Variant is a type code and one 8-byte payload");

String VarToStr(const Variant& V);
TVariantRelationship VarCompareValue(const Variant& L, const Variant& R);

}  // namespace kv

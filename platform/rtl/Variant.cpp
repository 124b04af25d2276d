/*
 * Implements a tagged value's storage, conversions, arithmetic and comparison. Binary operators
 * settle Null first, then the case where both sides count as text, and only then reduce each
 * operand to a TNumber, whose kind decides whether the work is done in integers or doubles.
 * Strings enter arithmetic through AsDouble, so text that is not a number raises from inside the
 * operator. String payloads are shared buffers with an atomic count, released by the last owner.
 */
#include "platform/rtl/Variant.h"

#include <cmath>
#include <limits>

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace kv {

namespace {

constexpr char16_t SVarTypeCouldNotConvert[] = u"Could not convert variant of type (%s) into type (%s)";
constexpr char16_t SVarTypeConvertOverflow[] = u"Overflow while converting variant of type (%s) into type (%s)";
constexpr char16_t SDivByZeroFloat[] = u"Floating point division by zero";
constexpr char16_t SInvalidOpFloat[] = u"Invalid floating point operation";

// A static object, so that StringRef can return a reference that outlives the call for variants
// holding no string.
const String& EmptyString() {
  static const String empty;
  return empty;
}

[[noreturn]] void CastError(TVarType From, TVarType To) {
  throw EVariantTypeCastError(SVarTypeCouldNotConvert, {Variant::TypeName(From), Variant::TypeName(To)});
}

[[noreturn]] void OverflowError(TVarType From, TVarType To) {
  throw EVariantOverflowError(SVarTypeConvertOverflow, {Variant::TypeName(From), Variant::TypeName(To)});
}

// An operand taken as a number: an integer (Empty, Boolean, Integer, Int64) or a double
// (Double, or a string converted under the process's number settings).
struct TNumber {
  enum TKind { nkInt32, nkInt64, nkDouble } Kind;
  int64_t I;
  double D;
};

// Null ends in the default branch and raises, so the operators must deal with Null before calling
// this.
TNumber ToNumber(const Variant& V) {
  switch (V.VarType()) {
    case varEmpty:
      return {TNumber::nkInt32, 0, 0};
    case varBoolean:
      return {TNumber::nkInt32, V.AsBoolean() ? -1 : 0, 0};
    case varInteger:
      return {TNumber::nkInt32, V.AsInteger(), 0};
    case varInt64:
      return {TNumber::nkInt64, V.AsInt64(), 0};
    case varDouble:
      return {TNumber::nkDouble, 0, V.AsDouble()};
    case varUString:
      return {TNumber::nkDouble, 0, V.AsDouble()};
    default:
      CastError(V.VarType(), varDouble);
  }
}

// An Int64 beyond 2^53 in magnitude may be rounded here.
double AsFloat(const TNumber& N) { return N.Kind == TNumber::nkDouble ? N.D : static_cast<double>(N.I); }

enum class TOp { opAdd, opSub, opMul };

Variant Arith(const Variant& L, const Variant& R, TOp Op) {
  // Comes before any conversion, so Null plus a string that is not a number gives Null instead of
  // raising.
  if (L.IsNull() || R.IsNull()) return Variant::Null();
  // At least one side must be a string and the other a string or Empty. So "2" + "3" is "23",
  // while "2" + 3 falls through and gives the Double 5. Two Empty operands also fall through and
  // give the Integer 0.
  if (Op == TOp::opAdd && (L.IsString() || R.IsString()) && (L.IsString() || L.IsEmpty()) &&
      (R.IsString() || R.IsEmpty())) {
    // The other side is Empty, so the string operand is returned as it is, sharing its buffer.
    if (!R.IsString()) return L;
    if (!L.IsString()) return R;
    return Variant(L.StringRef() + R.StringRef());
  }
  const TNumber a = ToNumber(L);
  const TNumber b = ToNumber(R);
  if (a.Kind == TNumber::nkDouble || b.Kind == TNumber::nkDouble) {
    const double x = AsFloat(a), y = AsFloat(b);
    switch (Op) {
      case TOp::opAdd: return Variant(x + y);
      case TOp::opSub: return Variant(x - y);
      case TOp::opMul: return Variant(x * y);
    }
  }
  int64_t r = 0;
  bool overflow = false;
  // Integers are computed in 64 bits whatever their kind. Two 32-bit operands cannot overflow
  // that, as their largest product is 2^62.
  switch (Op) {
    case TOp::opAdd: overflow = __builtin_add_overflow(a.I, b.I, &r); break;
    case TOp::opSub: overflow = __builtin_sub_overflow(a.I, b.I, &r); break;
    case TOp::opMul: overflow = __builtin_mul_overflow(a.I, b.I, &r); break;
  }
  if (overflow) {
    // Only two Int64 operands get here: their exact result needs a Double.
    const double x = static_cast<double>(a.I), y = static_cast<double>(b.I);
    // On overflow r holds only the wrapped low 64 bits, so the operation is repeated on the
    // doubles.
    switch (Op) {
      case TOp::opAdd: return Variant(x + y);
      case TOp::opSub: return Variant(x - y);
      case TOp::opMul: return Variant(x * y);
    }
  }
  // 2147483647 + 1 fails this range test and becomes the Int64 2147483648. With an Int64 operand
  // the result stays Int64 however small it is.
  if (a.Kind == TNumber::nkInt32 && b.Kind == TNumber::nkInt32 && r >= std::numeric_limits<int32_t>::min() &&
      r <= std::numeric_limits<int32_t>::max())
    return Variant(static_cast<int32_t>(r));
  return Variant(r);
}

}  // namespace

// ---- Construction -------------------------------------------------------------------------

Variant::Variant(const String& Value) : FType(varEmpty), FInt64(0) { InitString(String(Value)); }
Variant::Variant(StringView Value) : FType(varEmpty), FInt64(0) { InitString(String(Value)); }
// A null pointer gives an empty string, still of the String kind, not Empty.
Variant::Variant(const char16_t* Value) : FType(varEmpty), FInt64(0) {
  InitString(Value ? String(Value) : String());
}

// The new buffer starts with a count of 1, which stands for this variant. The type is set last,
// once the payload is in place.
void Variant::InitString(String&& Value) {
  auto* shared = new TShared;
  shared->Value = std::move(Value);
  FStr = shared;
  FType = varUString;
}

// fetch_sub returns the count before the decrement, so 1 means this was the last owner. The
// acquire-release order makes the other owners' use of the buffer happen before the delete.
void Variant::ReleaseString() noexcept {
  if (FStr->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete FStr;
}

// The reference points into the shared buffer and is valid only while some variant still holds it.
const String& Variant::StringRef() const noexcept { return FType == varUString ? FStr->Value : EmptyString(); }

String Variant::TypeName(TVarType Type) {
  switch (Type) {
    case varEmpty: return u"Empty";
    case varNull: return u"Null";
    case varInteger: return u"Integer";
    case varDouble: return u"Double";
    case varBoolean: return u"Boolean";
    case varInt64: return u"Int64";
    case varUString: return u"UnicodeString";
    default: return u"Unknown";
  }
}

// ---- Conversions --------------------------------------------------------------------------

double Variant::AsDouble() const {
  switch (FType) {
    case varEmpty: return 0;
    case varBoolean: return FBool ? -1 : 0;
    case varInteger: return FInt;
    case varInt64: return static_cast<double>(FInt64);
    case varDouble: return FDouble;
    case varUString: {
      double d;
      if (!TryStrToFloat(FStr->Value, d)) CastError(FType, varDouble);
      return d;
    }
    default: CastError(FType, varDouble);
  }
}

int64_t Variant::AsInt64() const {
  switch (FType) {
    case varEmpty: return 0;
    case varBoolean: return FBool ? -1 : 0;
    case varInteger: return FInt;
    case varInt64: return FInt64;
    case varDouble:
    case varUString: {
      if (FType == varUString) {
        int64_t i;
        // Tried before the double route because a double has 53 bits of precision:
        // "9007199254740993" would lose its last digit there.
        if (TryStrToInt64(FStr->Value, i)) return i;
      }
      // Reached by doubles and by text such as "2.5". The range test below is written negated so
      // that NaN, for which both comparisons are false, raises as well.
      const double d = AsDouble();
      // 2^63 is the first double past the Int64 range.
      if (!(d > -9223372036854775808.0 - 1024 && d < 9223372036854775808.0)) OverflowError(FType, varInt64);
      return Round(d);
    }
    default: CastError(FType, varInt64);
  }
}

// Everything but an Integer goes through AsInt64, whose errors come first: a Double of 1e10 raises
// here naming Integer, one of 1e30 raises there naming Int64.
int32_t Variant::AsInteger() const {
  if (FType == varInteger) return FInt;
  const int64_t v = AsInt64();
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    OverflowError(FType, varInteger);
  return static_cast<int32_t>(v);
}

bool Variant::AsBoolean() const {
  switch (FType) {
    case varEmpty: return false;
    case varBoolean: return FBool;
    case varInteger: return FInt != 0;
    case varInt64: return FInt64 != 0;
    case varDouble: return FDouble != 0;
    case varUString: {
      // The two words are tried before the number, ignoring case; then "0" is false, "2.5" is true
      // and other text raises.
      if (SameText(FStr->Value, u"True")) return true;
      if (SameText(FStr->Value, u"False")) return false;
      double d;
      if (TryStrToFloat(FStr->Value, d)) return d != 0;
      CastError(FType, varBoolean);
    }
    default: CastError(FType, varBoolean);
  }
}

String VarToStr(const Variant& V) {
  // Never raises a cast error: Null and Empty both take the default branch and give an empty
  // string.
  switch (V.FType) {
    case varBoolean: return V.FBool ? u"True" : u"False";
    case varInteger: return IntToStr(V.FInt);
    case varInt64: return IntToStr(V.FInt64);
    case varDouble: return FloatToStr(V.FDouble);
    case varUString: return V.FStr->Value;
    default: return String();
  }
}

// ---- Arithmetic ---------------------------------------------------------------------------

Variant operator+(const Variant& L, const Variant& R) { return Arith(L, R, TOp::opAdd); }
Variant operator-(const Variant& L, const Variant& R) { return Arith(L, R, TOp::opSub); }
Variant operator*(const Variant& L, const Variant& R) { return Arith(L, R, TOp::opMul); }

Variant operator/(const Variant& L, const Variant& R) {
  if (L.IsNull() || R.IsNull()) return Variant::Null();
  // Both operands become doubles even when they are integers, so 6 / 3 is the Double 2.
  const double x = AsFloat(ToNumber(L));
  const double y = AsFloat(ToNumber(R));
  // Checked by hand because IEEE division would quietly yield an infinity or NaN. 5 / 0 raises
  // EZeroDivide; 0 / 0 and NaN / 0 raise EInvalidOp.
  if (y == 0) {
    if (x == 0 || std::isnan(x)) throw EInvalidOp(String(SInvalidOpFloat));
    throw EZeroDivide(String(SDivByZeroFloat));
  }
  return Variant(x / y);
}

Variant Variant::operator-() const {
  switch (FType) {
    case varNull: return Null();
    case varEmpty: return Variant(int32_t{0});
    // True counts as -1, so its negation is 1.
    case varBoolean: return Variant(int32_t{FBool ? 1 : 0});
    case varInteger:
      // The lowest Integer has no positive counterpart in 32 bits; it is widened before negating
      // and gives the Int64 2147483648.
      if (FInt == std::numeric_limits<int32_t>::min()) return Variant(-static_cast<int64_t>(FInt));
      return Variant(int32_t{-FInt});
    case varInt64:
      // The same limit in 64 bits: the result is the Double 2^63, which is exact.
      if (FInt64 == std::numeric_limits<int64_t>::min()) return Variant(-static_cast<double>(FInt64));
      return Variant(int64_t{-FInt64});
    case varDouble: return Variant(-FDouble);
    // Strings get here, so negating "5" gives the Double -5 and text that is not a number raises.
    default: return Variant(-AsDouble());
  }
}

// ---- Comparison ---------------------------------------------------------------------------

TVariantRelationship VarCompareValue(const Variant& L, const Variant& R) {
  using enum TVariantRelationship;
  if (L.IsNull() || R.IsNull()) {
    if (L.IsNull() && R.IsNull()) return vrEqual;
    return L.IsNull() ? vrLessThan : vrGreaterThan;
  }
  // The same text rule as for addition: Empty equals "". A string against a number is compared as
  // a number, so "10" is above 9, and even an equality test raises when the string does not
  // convert.
  if ((L.IsString() || R.IsString()) && (L.IsString() || L.IsEmpty()) && (R.IsString() || R.IsEmpty())) {
    const int32_t c = AnsiCompareStr(L.StringRef(), R.StringRef());
    return c < 0 ? vrLessThan : c > 0 ? vrGreaterThan : vrEqual;
  }
  const TNumber a = ToNumber(L);
  const TNumber b = ToNumber(R);
  if (a.Kind == TNumber::nkDouble || b.Kind == TNumber::nkDouble) {
    const double x = AsFloat(a), y = AsFloat(b);
    if (x < y) return vrLessThan;
    if (x > y) return vrGreaterThan;
    // Only NaN gets past both tests without being equal. With vrNotEqual all five comparison
    // operators return false.
    return x == y ? vrEqual : vrNotEqual;
  }
  // Two integers are compared in 64 bits, without the rounding a double would bring.
  return a.I < b.I ? vrLessThan : a.I > b.I ? vrGreaterThan : vrEqual;
}

}  // namespace kv

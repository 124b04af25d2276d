// One argument of Format: an integer, a float, a string, a character or a pointer.
#pragma once

#include "platform/rtl/Types.h"

namespace kv {

// Thread safety: a value, safe for concurrent readers; a change needs one thread at a time.
class TVarRec {
 public:
  enum class TKind { vkInteger, vkUnsigned, vkFloat, vkString, vkChar, vkPointer, vkBoolean };

  TVarRec(int v) : FKind(TKind::vkInteger), FInt(v) {}
  TVarRec(long v) : FKind(TKind::vkInteger), FInt(v) {}
  TVarRec(long long v) : FKind(TKind::vkInteger), FInt(v) {}
  TVarRec(unsigned v) : FKind(TKind::vkUnsigned), FUInt(v) {}
  TVarRec(unsigned long v) : FKind(TKind::vkUnsigned), FUInt(v) {}
  TVarRec(unsigned long long v) : FKind(TKind::vkUnsigned), FUInt(v) {}
  TVarRec(double v) : FKind(TKind::vkFloat), FFloat(v) {}
  TVarRec(float v) : FKind(TKind::vkFloat), FFloat(v) {}
  TVarRec(bool v) : FKind(TKind::vkBoolean), FInt(v ? 1 : 0) {}
  TVarRec(char16_t v) : FKind(TKind::vkChar), FChar(v) {}
  TVarRec(const String& v) : FKind(TKind::vkString), FStr(&v) {}
  TVarRec(const char16_t* v) : FKind(TKind::vkString), FPChar(v) {}
  TVarRec(const void* v) : FKind(TKind::vkPointer), FPtr(v) {}

  TKind Kind() const { return FKind; }
  int64_t AsInt64() const { return FInt; }
  uint64_t AsUInt64() const { return FUInt; }
  double AsFloat() const { return FFloat; }
  char16_t AsChar() const { return FChar; }
  const void* AsPointer() const { return FPtr; }
  StringView AsString() const { return FStr ? StringView(*FStr) : StringView(FPChar ? FPChar : u""); }

 private:
  TKind FKind;
  union {
    int64_t FInt;
    uint64_t FUInt;
    double FFloat;
    char16_t FChar;
    const void* FPtr;
  };
  const String* FStr = nullptr;
  const char16_t* FPChar = nullptr;
};

}  // namespace kv

namespace kv {

class TObject;
class TMetaClass;
class Variant;
struct IInterface;

// The kinds an element of a variadic argument list can carry, in their fixed order (0 to 17).
enum class TVarRecType : uint8_t {
  vtInteger, vtBoolean, vtChar, vtFloat, vtString, vtPointer, vtPChar, vtObject, vtClass,
  vtWideChar, vtPWideChar, vtAnsiString, vtCurrency, vtVariant, vtInterface, vtWideString,
  vtInt64, vtUnicodeString
};

// One element of a variadic argument list as the platform lays it out: an 8-byte payload and
// then the kind tag. Texts, variants and 64-bit integers are referenced, not held: the record
// is valid only while what it points to lives. (Format's own argument is TVarRec above.)
// Thread-safety: a value.
struct TVarRecord {
  union {
    int32_t VInteger;
    bool VBoolean;
    char VChar;            // an 8-bit character code
    double VFloat;         // vtFloat and vtCurrency: the amount itself
    const std::string* VString;      // vtString: an 8-bit string held elsewhere
    void* VPointer;
    const char* VPChar;              // vtPChar: a zero-terminated 8-bit text
    TObject* VObject;
    const TMetaClass* VClass;
    char16_t VWideChar;
    const char16_t* VPWideChar;
    const String* VAnsiString;       // vtAnsiString: a text held elsewhere
    const Variant* VVariant;
    IInterface* VInterface;          // not counted by the record
    const String* VWideString;
    const int64_t* VInt64;
    const String* VUnicodeString;
    uint64_t VBits;                  // the whole payload
  };
  TVarRecType VType = TVarRecType::vtInteger;

  TVarRecord() : VBits(0) {}
  static TVarRecord Integer(int32_t V) { TVarRecord r; r.VInteger = V; r.VType = TVarRecType::vtInteger; return r; }
  static TVarRecord Boolean(bool V) { TVarRecord r; r.VBoolean = V; r.VType = TVarRecType::vtBoolean; return r; }
  static TVarRecord Float(double V) { TVarRecord r; r.VFloat = V; r.VType = TVarRecType::vtFloat; return r; }
  static TVarRecord Int64(const int64_t& V) { TVarRecord r; r.VInt64 = &V; r.VType = TVarRecType::vtInt64; return r; }
  static TVarRecord UnicodeString(const String& V) {
    TVarRecord r; r.VUnicodeString = &V; r.VType = TVarRecType::vtUnicodeString; return r;
  }
  static TVarRecord Of(TVarRecType Kind, uint64_t Bits) { TVarRecord r; r.VBits = Bits; r.VType = Kind; return r; }
};

}  // namespace kv

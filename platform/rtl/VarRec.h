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

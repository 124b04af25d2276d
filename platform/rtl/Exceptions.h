// The exception hierarchy of the run-time layer. Every exception carries a String message;
// what() gives it as UTF-8.
#pragma once

#include <exception>
#include <initializer_list>
#include <string>

#include "platform/rtl/Types.h"
#include "platform/rtl/VarRec.h"

namespace kv {

// Thread safety: immutable once made, safe for concurrent readers.
class Exception : public std::exception {
 public:
  explicit Exception(String message);
  // The message is Format(fmt, args).
  Exception(StringView fmt, std::initializer_list<TVarRec> args);
  ~Exception() override;

  const String& Message() const noexcept { return FMessage; }
  void SetMessage(String message);
  const char* what() const noexcept override { return FWhat.c_str(); }

 private:
  String FMessage;
  std::string FWhat;
};

// Puts the name of the file an operation worked on in front of E's message ("<file>: <message>"),
// unless the message names it already; the exception keeps its class, so a handler rethrows E.
void NameFileInMessage(Exception& E, const String& FileName);

// Declares an exception class deriving from Base with Base's constructors.
#define KV_DECLARE_EXCEPTION(Name, Base) \
  class Name : public Base {             \
   public:                               \
    using Base::Base;                    \
  }

// Thread safety of each exception class below: immutable once made, safe for concurrent readers.
KV_DECLARE_EXCEPTION(EListError, Exception);
KV_DECLARE_EXCEPTION(EStringListError, Exception);
KV_DECLARE_EXCEPTION(EConvertError, Exception);
KV_DECLARE_EXCEPTION(EIntError, Exception);
KV_DECLARE_EXCEPTION(EIntOverflow, EIntError);
KV_DECLARE_EXCEPTION(EDivByZero, EIntError);
KV_DECLARE_EXCEPTION(ERangeError, EIntError);
KV_DECLARE_EXCEPTION(EMathError, Exception);
KV_DECLARE_EXCEPTION(EInvalidOp, EMathError);
KV_DECLARE_EXCEPTION(EZeroDivide, EMathError);
KV_DECLARE_EXCEPTION(EInvalidCast, Exception);
KV_DECLARE_EXCEPTION(EAbstractError, Exception);
KV_DECLARE_EXCEPTION(EBitsError, Exception);
KV_DECLARE_EXCEPTION(EStreamError, Exception);
KV_DECLARE_EXCEPTION(EReadError, EStreamError);
KV_DECLARE_EXCEPTION(EWriteError, EStreamError);
KV_DECLARE_EXCEPTION(EFOpenError, EStreamError);
KV_DECLARE_EXCEPTION(EFCreateError, EStreamError);
KV_DECLARE_EXCEPTION(EFilerError, EStreamError);
KV_DECLARE_EXCEPTION(EClassNotFound, EFilerError);
KV_DECLARE_EXCEPTION(EOutOfMemory, Exception);
KV_DECLARE_EXCEPTION(EArgumentException, Exception);
KV_DECLARE_EXCEPTION(EArgumentOutOfRangeException, EArgumentException);
KV_DECLARE_EXCEPTION(EArgumentNilException, EArgumentException);
KV_DECLARE_EXCEPTION(EInvalidOperation, Exception);
KV_DECLARE_EXCEPTION(EInvalidPointer, Exception);
KV_DECLARE_EXCEPTION(EIntfCastError, Exception);
KV_DECLARE_EXCEPTION(EComponentError, Exception);
KV_DECLARE_EXCEPTION(EPropertyError, Exception);
KV_DECLARE_EXCEPTION(ENotSupportedException, Exception);
KV_DECLARE_EXCEPTION(EEncodingError, Exception);

// Raises EArgumentNilException "Argument must not be nil": the guard of the public functions
// that need objects (pointers or interface references) and were handed nil.
[[noreturn]] void RaiseArgumentNil();
template <class... T>
inline void CheckArgumentNotNil(const T&... Arguments) {
  if ((!Arguments || ...)) RaiseArgumentNil();
}

}  // namespace kv

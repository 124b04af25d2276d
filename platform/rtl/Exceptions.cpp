/*
 * Keeps an exception's text twice, as String and as UTF-8, so that what() can return a pointer
 * without converting or throwing.
 */
#include "platform/rtl/Exceptions.h"

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/SysUtils.h"

namespace kv {

// FWhat converts FMessage, not the moved-from parameter, so FMessage must stay declared before
// FWhat.
Exception::Exception(String message) : FMessage(std::move(message)), FWhat(StringToUtf8(FMessage)) {}

Exception::Exception(StringView fmt, std::initializer_list<TVarRec> args)
    : Exception(Format(fmt, args)) {}

Exception::~Exception() = default;

void NameFileInMessage(Exception& E, const String& FileName) {
  if (FileName.empty() || E.Message().find(FileName) != String::npos) return;
  E.SetMessage(FileName + u": " + E.Message());
}

void Exception::SetMessage(String message) {
  FMessage = std::move(message);
  FWhat = StringToUtf8(FMessage);
}

void RaiseArgumentNil() { throw EArgumentNilException(String(rtlconsts::SArgumentNil)); }

}  // namespace kv

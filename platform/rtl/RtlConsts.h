// The run-time layer's own message texts, kept in one place.
#pragma once

namespace kv::rtlconsts {

// Placeholders are filled in the order the arguments are passed, so a reworded text must keep
// their number, kinds and order. As inline constants these arrays are one object each across the
// whole program.
inline constexpr char16_t SListIndexError[] = u"List index out of bounds (%d)";
inline constexpr char16_t SListCapacityError[] = u"List capacity out of bounds (%d)";
inline constexpr char16_t SListCountError[] = u"List count out of bounds (%d)";
inline constexpr char16_t SItemLeftCollection[] = u"Collection item left its collection while it was being added";
inline constexpr char16_t SStringLengthError[] = u"String length %d exceeds the limit of %d characters";
// The $0 is literal and only %x is replaced: the value 16 gives ($010).
inline constexpr char16_t SDuplicateItem[] = u"List does not allow duplicates ($0%x)";
inline constexpr char16_t SDuplicateString[] = u"String list does not allow duplicates";
inline constexpr char16_t SGenericDuplicateItem[] = u"Duplicates not allowed";
inline constexpr char16_t SGenericItemNotFound[] = u"Item not found";
inline constexpr char16_t SSortedListError[] = u"Operation not allowed on sorted list";
inline constexpr char16_t SDuplicateName[] = u"A component named %s already exists";
inline constexpr char16_t SInvalidName[] = u"''%s'' is not a valid component name";
inline constexpr char16_t SAssignError[] = u"Cannot assign a %s to a %s";
inline constexpr char16_t SClassNotFound[] = u"Class %s not found";
inline constexpr char16_t SBitsIndexError[] = u"Bits index out of range (%d)";
// Carried by EReadError from TStream::ReadBuffer on a short read and from
// TMemoryStream::LoadFromStream on a negative source size.
inline constexpr char16_t SReadError[] = u"Stream read error";
// Carried by EWriteError from TStream::WriteBuffer on a short write and from TFileStream::SetSize
// when the resize is refused.
inline constexpr char16_t SWriteError[] = u"Stream write error";
// The .4 asks for at least four hexadecimal digits, as in U+D83D.
inline constexpr char16_t SLoneSurrogate[] = u"The unpaired surrogate U+%.4X at index %d cannot be written as UTF-8";
inline constexpr char16_t SSeekNotImplemented[] = u"Stream does not support seeking";
// TFileStream passes the file name, then the system's error text; the quotes around the name
// belong to this text.
inline constexpr char16_t SFOpenErrorEx[] = u"Cannot open file \"%s\". %s";
inline constexpr char16_t SFCreateErrorEx[] = u"Cannot create file \"%s\". %s";
inline constexpr char16_t SFWriteErrorEx[] = u"Cannot write file \"%s\". %s";
inline constexpr char16_t SInvalidCast[] = u"Invalid class typecast";
inline constexpr char16_t SIntOverflow[] = u"Integer overflow";
inline constexpr char16_t SDivByZero[] = u"Division by zero";
inline constexpr char16_t SZeroDivide[] = u"Floating point division by zero";
inline constexpr char16_t SAbstractError[] = u"Abstract Error";
inline constexpr char16_t SOutOfMemory[] = u"Out of memory";
inline constexpr char16_t SInvalidInteger[] = u"'%s' is not a valid integer value";
inline constexpr char16_t SInvalidFloat[] = u"'%s' is not a valid floating point value";
inline constexpr char16_t SInvalidFormat[] = u"Format '%s' invalid or incompatible with argument";
// Has no placeholder, which lets unrelated checks share it: a string too long for int32_t, a
// stream offset that overflows 64 bits, a negative memory stream size.
inline constexpr char16_t SArgumentOutOfRange[] = u"Argument out of range";
inline constexpr char16_t SArgumentNil[] = u"Argument must not be nil";
inline constexpr char16_t SInvalidOperation[] = u"Invalid operation";
// Blocks that did not run come first, then the total: 3 of 8.
inline constexpr char16_t SParallelLoopCut[] = u"Parallel loop cut short: %d of %d blocks did not run";
inline constexpr char16_t SNoInterface[] = u"Interface not supported";
inline constexpr char16_t SInvalidPointer[] = u"Invalid pointer operation";
inline constexpr char16_t SInvalidPropertyValue[] = u"Invalid property value";
inline constexpr char16_t SInvalidImage[] = u"Invalid stream format";
inline constexpr char16_t SUnknownProperty[] = u"Property %s does not exist";
inline constexpr char16_t SInvalidStreamData[] = u"Invalid stream data: %s";

}  // namespace kv::rtlconsts

/*
 * Moves bytes between memory, strings and files behind one interface of Read, Write and Seek. The
 * base class builds exact transfers, size queries and chunked copies from those three calls.
 * Memory streams read through a raw pointer and size that must be set again whenever the owning
 * byte array changes; the string stream adds an encoding on top. The file stream loops over system
 * calls on a descriptor that it opens in its constructor and closes in its destructor.
 */
#include "platform/rtl/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/SysUtils.h"

namespace kv {

namespace {
// Chunk size of copies between streams.
constexpr int64_t kCopyChunk = 64 * 1024;

constexpr char16_t SMemoryStreamError[] = u"Out of memory while expanding memory stream";
constexpr char16_t SMemoryStreamTooLarge[] = u"Memory stream size %d exceeds the limit of %d bytes";

int64_t AddOffset(int64_t base, int64_t offset) {
  int64_t r;
  if (__builtin_add_overflow(base, offset, &r)) throw EStreamError(String(rtlconsts::SArgumentOutOfRange));
  return r;
}
}  // namespace

// ---- TStream ----

int64_t TStream::GetSize() {
  const int64_t pos = Seek(0, TSeekOrigin::soCurrent);
  const int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(pos, TSeekOrigin::soBeginning);
  return size;
}

void TStream::SetSize(int64_t) {}

void TStream::ReadBuffer(void* Buffer, int64_t Count) {
  if (Count != 0 && Read(Buffer, Count) != Count) throw EReadError(String(rtlconsts::SReadError));
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
  if (Count != 0 && Write(Buffer, Count) != Count) throw EWriteError(String(rtlconsts::SWriteError));
}

int64_t TStream::CopyFrom(TStream* Source, int64_t Count) {
  if (Count <= 0) {
    Source->SetPosition(0);
    Count = Source->GetSize();
  }
  // One buffer serves every chunk: 150000 bytes go as 65536, 65536 and 18928. If a later read
  // raises, the earlier chunks are already written.
  TBytes buffer(static_cast<size_t>(std::min(Count, kCopyChunk)));
  for (int64_t left = Count; left > 0;) {
    const int64_t n = std::min(left, kCopyChunk);
    Source->ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    left -= n;
  }
  return Count;
}

// ---- TCustomMemoryStream ----

int64_t TCustomMemoryStream::Read(void* Buffer, int64_t Count) {
  if (Count <= 0 || FPosition < 0 || FPosition >= FSize) return 0;
  const int64_t n = std::min(Count, FSize - FPosition);
  std::memcpy(Buffer, FMemory + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TCustomMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  // No origin limits the result to the data: Read and Write check the position when they use it.
  switch (Origin) {
    case TSeekOrigin::soBeginning: FPosition = Offset; break;
    case TSeekOrigin::soCurrent: FPosition = AddOffset(FPosition, Offset); break;
    case TSeekOrigin::soEnd: FPosition = AddOffset(FSize, Offset); break;
  }
  return FPosition;
}

void TCustomMemoryStream::SaveToStream(TStream* Stream) { Stream->WriteBuffer(FMemory, FSize); }

void TCustomMemoryStream::SaveToFile(const String& FileName) {
  // Through a temporary file: a failed save leaves the old file as it was.
  WriteFileAtomically(FileName, [this](TStream* Stream) { SaveToStream(Stream); });
}

// ---- TMemoryStream ----

TMemoryStream::TMemoryStream(TBytes Data) : FData(std::move(Data)) {
  SetPointer(FData.data(), static_cast<int64_t>(FData.size()));
}

void TMemoryStream::Resize(int64_t NewSize) {
  if (NewSize < 0) throw EStreamError(String(rtlconsts::SArgumentOutOfRange));
  if (NewSize > MaxSize) throw EOutOfMemory(SMemoryStreamTooLarge, {NewSize, MaxSize});
  try {
    FData.resize(static_cast<size_t>(NewSize));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(String(SMemoryStreamError));
  } catch (const std::length_error&) {
    throw EOutOfMemory(String(SMemoryStreamError));
  }
  SetPointer(FData.data(), NewSize);
}

int64_t TMemoryStream::Write(const void* Buffer, int64_t Count) {
  const int64_t pos = Position();
  if (Count <= 0 || pos < 0) return 0;
  // With size 4, position 6 and Count 2, end is 8: the stream grows to 8 and bytes 4 and 5 are
  // zero.
  const int64_t end = AddOffset(pos, Count);
  const auto* src = static_cast<const uint8_t*>(Buffer);
  if (end > GetSize()) {
    // The source may lie in this stream's own memory, which growing moves.
    const uint8_t* old = Memory();
    // std::less orders even pointers into unrelated blocks, for which the built-in < gives no
    // specified result.
    const bool own = old && std::less_equal<>()(old, src) && std::less<>()(src, old + GetSize());
    const int64_t offset = own ? src - old : 0;
    Resize(end);
    // src pointed into the old block, so it is rebuilt at the same offset in the new one.
    if (own) src = Memory() + offset;
  }
  // memmove, because a source inside this stream may overlap the target range.
  std::memmove(Memory() + pos, src, static_cast<size_t>(Count));
  SetPositionField(end);
  return Count;
}

void TMemoryStream::SetSize(int64_t NewSize) {
  Resize(NewSize);
  if (Position() > NewSize) SetPositionField(NewSize);
}

void TMemoryStream::Clear() {
  // Swapping with an empty temporary hands it the buffer, which is freed at the end of the
  // statement.
  TBytes().swap(FData);
  SetPointer(nullptr, 0);
  SetPositionField(0);
}

void TMemoryStream::LoadFromStream(TStream* Stream) {
  Stream->SetPosition(0);
  const int64_t count = Stream->GetSize();
  if (count < 0) throw EReadError(String(rtlconsts::SReadError));
  if (count > MaxSize) throw EOutOfMemory(SMemoryStreamTooLarge, {count, MaxSize});
  // Filled apart from FData, so a source that fails midway leaves the old contents in place.
  TBytes data;
  for (int64_t done = 0; done < count;) {
    const int64_t n = std::min(count - done, kCopyChunk);
    data.resize(static_cast<size_t>(done + n));
    Stream->ReadBuffer(data.data() + done, n);
    done += n;
  }
  FData = std::move(data);
  SetPointer(FData.data(), static_cast<int64_t>(FData.size()));
  SetPositionField(0);
}

void TMemoryStream::LoadFromFile(const String& FileName) {
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}

// ---- TStringStream ----

TStringStream::TStringStream() : FEncoding(TEncoding::Default()) {}

TStringStream::TStringStream(const String& AString) : TStringStream(AString, nullptr, false) {}

// The base is initialised before FEncoding, so the choice of encoding is repeated instead of read
// from the member.
TStringStream::TStringStream(const String& AString, TEncoding* AEncoding, bool AOwnsEncoding)
    : TBytesStream((AEncoding ? AEncoding : TEncoding::Default())->GetBytes(AString)),
      FEncoding(AEncoding ? AEncoding : TEncoding::Default()) {
  // Taken over last: if GetBytes raises, the encoding still belongs to the caller.
  if (AOwnsEncoding && AEncoding && !TEncoding::IsStandardEncoding(AEncoding)) FOwnedEncoding.reset(AEncoding);
}

TStringStream::~TStringStream() = default;

String TStringStream::DataString() const { return FEncoding->GetString(Bytes()); }

String TStringStream::ReadString(int64_t Count) {
  const int64_t pos = Position();
  const int64_t size = static_cast<int64_t>(Bytes().size());
  if (Count <= 0 || pos < 0 || pos >= size) return String();
  // Count is in bytes, not characters; the position advances by the bytes taken, whatever text
  // they decode to.
  const int64_t n = std::min(Count, size - pos);
  SetPositionField(pos + n);
  return FEncoding->GetString(Memory() + pos, static_cast<size_t>(n));
}

void TStringStream::WriteString(const String& AString) {
  const TBytes bytes = FEncoding->GetBytes(AString);
  WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// ---- TFileStream ----

TFileStream::TFileStream(const String& AFileName, uint16_t Mode) : FFileName(AFileName) {
  const bool create = (Mode & fmCreate) == fmCreate;
  int flags = O_CLOEXEC;
  if (create) {
    flags |= O_RDWR | O_CREAT | O_TRUNC;
  } else {
    // Only the low two bits choose the access, since share flags start at 0x10: fmOpenRead |
    // fmShareDenyWrite is 0x20 and leaves 0. The value 3 is no mode and ends as EINVAL.
    switch (Mode & 3) {
      case fmOpenRead: flags |= O_RDONLY; break;
      case fmOpenWrite: flags |= O_WRONLY; break;
      case fmOpenReadWrite: flags |= O_RDWR; break;
      default: flags = -1; break;
    }
  }
  int error = 0;
  // c_str() would end the path at an embedded NUL and open a different file, so such a name is
  // refused.
  if (flags == -1 || AFileName.find(u'\0') != String::npos) {
    error = EINVAL;
  } else {
    FHandle = ::open(StringToUtf8(AFileName).c_str(), flags, 0666);
    if (FHandle < 0) {
      error = errno;
    } else {
      struct stat st;
      // open succeeds on a directory for reading, so it is detected here.
      if (::fstat(FHandle, &st) == 0 && S_ISDIR(st.st_mode)) error = EISDIR;
    }
  }
  if (error != 0) {
    // The destructor does not run when a constructor throws, so the descriptor is closed here.
    if (FHandle >= 0) ::close(FHandle);
    FHandle = -1;
    if (create) throw EFCreateError(rtlconsts::SFCreateErrorEx, {AFileName, SysErrorMessage(error)});
    throw EFOpenError(rtlconsts::SFOpenErrorEx, {AFileName, SysErrorMessage(error)});
  }
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

int64_t TFileStream::Read(void* Buffer, int64_t Count) {
  int64_t done = 0;
  auto* p = static_cast<uint8_t*>(Buffer);
  // read may deliver less than asked, so the loop goes on until Count is met, the file ends or an
  // error occurs; a signal only repeats the call.
  while (done < Count) {
    const size_t chunk = static_cast<size_t>(std::min<int64_t>(Count - done, std::numeric_limits<int32_t>::max()));
    const ssize_t n = ::read(FHandle, p + done, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Write(const void* Buffer, int64_t Count) {
  int64_t done = 0;
  const auto* p = static_cast<const uint8_t*>(Buffer);
  while (done < Count) {
    const size_t chunk = static_cast<size_t>(std::min<int64_t>(Count - done, std::numeric_limits<int32_t>::max()));
    const ssize_t n = ::write(FHandle, p + done, chunk);
    if (n < 0 && errno == EINTR) continue;
    // An error after some progress is reported as a short count, which WriteBuffer turns into
    // EWriteError.
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int whence = SEEK_SET;
  if (Origin == TSeekOrigin::soCurrent) whence = SEEK_CUR;
  else if (Origin == TSeekOrigin::soEnd) whence = SEEK_END;
  return ::lseek(FHandle, Offset, whence);
}

int64_t TFileStream::GetSize() {
  // fstat leaves the file position alone, unlike the seeking version in TStream.
  struct stat st;
  if (::fstat(FHandle, &st) != 0) return -1;
  return st.st_size;
}

void TFileStream::SetSize(int64_t NewSize) {
  if (NewSize < 0 || ::ftruncate(FHandle, NewSize) != 0) throw EWriteError(String(rtlconsts::SWriteError));
}

}  // namespace kv

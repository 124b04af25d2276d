// Streams: the abstract TStream with exact-count reads and writes, memory streams, a bytes
// stream, a string stream over a text encoding and a file stream over a POSIX descriptor.
//
// Counts and positions are 64-bit. Read and Write move as many bytes as they can and return
// that count; ReadBuffer and WriteBuffer raise EReadError / EWriteError on a short transfer.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Objects.h"
#include "platform/rtl/Types.h"

namespace kv {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// Thread safety: one thread at a time.
class TStream : public TObject {
  KV_CLASS(TStream, TObject)
 public:
  // Reads up to Count bytes at the position into Buffer and returns how many were read
  // (0 at the end, for a negative Count or a position outside the data).
  virtual int64_t Read(void* Buffer, int64_t Count) = 0;
  // Writes up to Count bytes and returns how many were written.
  virtual int64_t Write(const void* Buffer, int64_t Count) = 0;
  // Moves the position and returns the new one.
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;

  int64_t GetPosition() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t Value) { Seek(Value, TSeekOrigin::soBeginning); }
  virtual int64_t GetSize();
  // Streams that cannot change their size ignore the call.
  virtual void SetSize(int64_t NewSize);

  // Exactly Count bytes, or EReadError "Stream read error" / EWriteError "Stream write error".
  void ReadBuffer(void* Buffer, int64_t Count);
  void WriteBuffer(const void* Buffer, int64_t Count);

  // Copies Count bytes from Source's position into this stream and returns the count.
  // A Count of 0 (or less) copies the whole of Source from its position 0. Raises EReadError
  // when Source ends early. Copies through a bounded buffer.
  int64_t CopyFrom(TStream* Source, int64_t Count);
};

// A stream over a block of memory that it reads and seeks; descendants decide where the
// memory lives and how it grows.
// Thread safety: one thread at a time.
class TCustomMemoryStream : public TStream {
  KV_CLASS(TCustomMemoryStream, TStream)
 public:
  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t GetSize() override { return FSize; }

  void SaveToStream(TStream* Stream);
  // Through a temporary file that replaces FileName once written whole.
  void SaveToFile(const String& FileName);

  uint8_t* Memory() { return FMemory; }
  const uint8_t* Memory() const { return FMemory; }

 protected:
  void SetPointer(uint8_t* Ptr, int64_t Size) { FMemory = Ptr; FSize = Size; }
  int64_t Position() const { return FPosition; }
  void SetPositionField(int64_t Value) { FPosition = Value; }

 private:
  uint8_t* FMemory = nullptr;
  int64_t FSize = 0;
  int64_t FPosition = 0;
};

// A growable stream in memory. Writing past the end grows it; a gap left by seeking past the
// end reads as zeros.
// Thread safety: one thread at a time.
class TMemoryStream : public TCustomMemoryStream {
  KV_CLASS(TMemoryStream, TCustomMemoryStream)
 public:
  // The largest size a memory stream takes, 1 TiB: more than the memory of any machine it runs
  // on. A size past it (by SetSize, a write past the end, a load) raises EOutOfMemory naming
  // the size before any memory is taken; below it, memory the system refuses raises the same.
  static constexpr int64_t MaxSize = int64_t{1} << 40;

  TMemoryStream() = default;

  int64_t Write(const void* Buffer, int64_t Count) override;
  // Changes the size (new bytes are zero); a position beyond the new end moves to the end.
  // A negative size raises EStreamError, one past MaxSize EOutOfMemory.
  void SetSize(int64_t NewSize) override;

  // Empties the stream and frees its memory.
  void Clear();
  // Replaces the contents with the whole of Stream (read from its position 0) and sets the
  // position to 0. Memory grows with the bytes actually delivered, not with the size the
  // source claims; a source that ends early raises EReadError.
  void LoadFromStream(TStream* Stream);
  void LoadFromFile(const String& FileName);

 protected:
  explicit TMemoryStream(TBytes Data);
  const TBytes& Data() const { return FData; }

 private:
  void Resize(int64_t NewSize);
  TBytes FData;
};

// A memory stream whose contents are a byte array.
// Thread safety: one thread at a time.
class TBytesStream : public TMemoryStream {
  KV_CLASS(TBytesStream, TMemoryStream)
 public:
  TBytesStream() = default;
  explicit TBytesStream(TBytes ABytes) : TMemoryStream(std::move(ABytes)) {}
  // The stream's bytes; their length is the stream's size.
  const TBytes& Bytes() const { return Data(); }
};

// A bytes stream whose bytes are a text in an encoding.
// Thread safety: one thread at a time.
class TStringStream : public TBytesStream {
  KV_CLASS(TStringStream, TBytesStream)
 public:
  // An empty stream in the default encoding (UTF-8).
  TStringStream();
  // The bytes of AString in the default encoding (UTF-8), position 0.
  explicit TStringStream(const String& AString);
  // The bytes of AString in AEncoding (nil: the default encoding), position 0. With
  // AOwnsEncoding the stream frees AEncoding when it is destroyed, unless it is one of the
  // standard encodings, which are never freed.
  TStringStream(const String& AString, TEncoding* AEncoding, bool AOwnsEncoding = false);
  ~TStringStream() override;

  // The whole contents as text.
  String DataString() const;
  // Reads up to Count bytes from the position (never more than the stream holds) and
  // returns them as text.
  String ReadString(int64_t Count);
  // Writes the text's bytes at the position.
  void WriteString(const String& AString);
  TEncoding* Encoding() const { return FEncoding; }

 private:
  TEncoding* FEncoding;
  std::unique_ptr<TEncoding> FOwnedEncoding;
};

// File open modes: one of fmCreate, fmOpenRead, fmOpenWrite, fmOpenReadWrite, optionally
// combined with a share flag. Share flags are accepted and ignored.
inline constexpr uint16_t fmCreate = 0xFF00;
inline constexpr uint16_t fmOpenRead = 0x0000;
inline constexpr uint16_t fmOpenWrite = 0x0001;
inline constexpr uint16_t fmOpenReadWrite = 0x0002;
inline constexpr uint16_t fmShareCompat = 0x0000;
inline constexpr uint16_t fmShareExclusive = 0x0010;
inline constexpr uint16_t fmShareDenyWrite = 0x0020;
inline constexpr uint16_t fmShareDenyRead = 0x0030;
inline constexpr uint16_t fmShareDenyNone = 0x0040;

// A stream on a file. fmCreate creates or truncates the file for reading and writing;
// the open modes open an existing file. Failures raise EFCreateError
// "Cannot create file \"%s\". %s" or EFOpenError "Cannot open file \"%s\". %s" with the
// operating system's error text. A directory cannot be opened as a file stream.
// Thread safety: one thread at a time.
class TFileStream : public TStream {
  KV_CLASS(TFileStream, TStream)
 public:
  TFileStream(const String& AFileName, uint16_t Mode);
  ~TFileStream() override;

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  // Returns -1 when the system refuses the position (for example a negative one).
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t GetSize() override;
  // Raises EWriteError when the file cannot be resized.
  void SetSize(int64_t NewSize) override;

  const String& FileName() const { return FFileName; }
  int Handle() const { return FHandle; }

 private:
  String FFileName;
  int FHandle = -1;
};

}  // namespace kv

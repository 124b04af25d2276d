// Buffered and text streams.
//
// TGBufferStream sits on another stream and moves data to and from it in blocks: reads are
// served from a block filled from the inner stream, writes collect in the block and reach the
// inner stream when it is full, on a seek, on Close and on destruction. Bytes and characters
// can be pushed back into the block, so a reader can look one character ahead.
//
// TGTextStream reads and writes text in an encoding over the buffered stream: byte-order marks
// are detected and skipped on reading and written first on writing; on top of characters it
// offers tokens, lines, integers and floats, and on writing strings, numbers, line ends,
// argument lists and formatted text. Decoding UTF-8 and UTF-16 works on the block directly,
// without a call per byte; a character whose bytes straddle two blocks decodes like any other.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "common/interfaces/CommonInterfaces.h"
#include "common/KvConstants.h"
#include "common/containers/KvInterfaceCollections.h"
#include "platform/rtl/InterfaceList.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/VarRec.h"

namespace kv {

// What the block holds: nothing pending, bytes read from the inner stream, or bytes not yet
// written to it.
enum class TBufferState { bsUnknown, bsRead, bsWrite };

// A stream that buffers another stream in blocks. The inner stream is not owned.
// Thread-safety: one thread at a time (the inner stream is used without a lock).
class TGBufferStream : public TStream {
  KV_CLASS(TGBufferStream, TStream)
 public:
  static constexpr uint32_t DefaultBufferSize = 8192;

  explicit TGBufferStream(TStream* Stream);
  // Flushes pending writes; a failure to do so is lost here (call Close to see it).
  ~TGBufferStream() override;

  // Flushes pending writes (EWriteError when the inner stream takes fewer bytes). The stream
  // stays usable.
  void Close();

  int64_t Read(void* Buffer, int64_t Count) override;
  // Returns the number of bytes taken; raises EWriteError when a full block cannot be handed
  // to the inner stream (the bytes it did not take stay pending in the block).
  int64_t Write(const void* Buffer, int64_t Count) override;
  // Origin 0 from the beginning, 1 from the current position, 2 back from the end (the new
  // position is size - Offset). Other origins raise EStreamError.
  virtual int64_t Seek(int64_t Offset, Word Origin);
  // The platform's origins; soEnd adds Offset to the size as every platform stream does.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  // The inner stream's size, counting bytes still waiting in the block; moves nothing.
  int64_t GetSize() override;

  bool IsEof();
  // Step back one byte (two for a character, low byte first) and store the value there, so
  // that the next read returns it. EStreamError "Overflow on push back" without room.
  virtual void PutBack(Byte Value);
  virtual void PutBack(Char Value);

  uint32_t GetBufferSize() const { return FBufferSize; }
  // EStreamError for 0. Pending writes are flushed and unread bytes are given back to the
  // inner stream first.
  void SetBufferSize(uint32_t Value);
  TBufferState GetState() const { return FState; }
  const TNotifyEvent& GetOnFillBuffer() const { return FOnFillBuffer; }
  void SetOnFillBuffer(TNotifyEvent Value) { FOnFillBuffer = std::move(Value); }
  const TNotifyEvent& GetOnFlushBuffer() const { return FOnFlushBuffer; }
  void SetOnFlushBuffer(TNotifyEvent Value) { FOnFlushBuffer = std::move(Value); }

  TStream* InnerStream() const { return FStream; }

 protected:
  // Which way the block was last used; the state alone does not tell after a flush or after
  // a fill that found nothing.
  enum class TBlockMode { bmNone, bmRead, bmWrite };

  // Reads the next block from the inner stream (nothing at its end); returns the bytes read.
  virtual int64_t FillBuffer();
  // Hands the pending bytes to the inner stream; false when it took fewer. Bytes it did not
  // take stay pending at the start of the block.
  virtual bool FlushBuffer();
  // Opens the whole block for writing.
  virtual bool PrepareBuffer();

  // The logical position's offset from the inner stream's position.
  int64_t GetBufferPosition() const;
  // Moves the unread bytes to the start of the block and reads more behind them, so that a
  // reader that needs several bytes at once finds them together. Returns the bytes added.
  int64_t Refill();
  // Stores Count bytes in front of the current place, in order, so that the next read returns
  // them; EStreamError "Overflow on push back" (and nothing stored) unless the block holds that
  // many bytes before the current place.
  void PushBackBytes(const uint8_t* Bytes, size_t Count);
  void ForgetStream() { FStream = nullptr; }

  std::vector<uint8_t> FBuffer;
  size_t FBufferPtr = 0;  // current place in the block
  size_t FBufferEnd = 0;  // reading: one past the last valid byte; writing: the block's end
  TBlockMode FMode = TBlockMode::bmNone;

 private:
  void SettleBlock();
  void FlushOrRaise();
  void BeginReading();

  TStream* FStream;
  TBufferState FState = TBufferState::bsUnknown;
  TNotifyEvent FOnFillBuffer;
  TNotifyEvent FOnFlushBuffer;
  uint32_t FBufferSize = DefaultBufferSize;
};

// Space, carriage return, line feed and tab: the default token delimiters.
extern const String WhiteSpaceDelimiters;
// The 31 punctuation characters , . / ? < > ; : " [ { ] } ` ~ ! @ # $ % ^ & * ( ) - = + \ | '
extern const String PunctuationDelimiters;
// IndentString (four spaces) comes with the library's constants.

// A text stream in an encoding over the buffered stream.
// Thread-safety: one thread at a time.
class TGTextStream : public TGBufferStream {
  KV_CLASS(TGTextStream, TGBufferStream)
 public:
  // Stream is not owned. Encoding nil: detected from a byte-order mark on the first read
  // (default encoding without one), or the default encoding on the first write. A given
  // encoding is not owned; no mark is detected or written for it until the position is set
  // to 0.
  TGTextStream(TStream* Stream, TEncoding* Encoding = nullptr);
  // Opens FileName with the file-open Mode (fmCreate, fmOpenRead, ...) and owns the file.
  TGTextStream(const String& FileName, uint16_t Mode, TEncoding* Encoding = nullptr);
  ~TGTextStream() override;

  using TGBufferStream::PutBack;
  using TGBufferStream::Seek;

  // Reading. GetChar returns one 16-bit character per call and #0 at the end of the data; a
  // NUL in the data is a character like any other, also read as #0, and EndOfData tells the
  // two apart. Ill-formed UTF-8 reads as one U+FFFD for each maximal subpart (the decoder all
  // readers share), odd UTF-16 bytes at the end as U+FFFD; a UTF-8 character beyond 16 bits
  // reads as its two surrogates in two calls. Whatever the block size, a character whose bytes
  // straddle blocks reads like any other. The bytes of the last character read are kept, so
  // that putting that character back restores exactly what was read (a U+FFFD goes back as
  // the malformed bytes it stood for).
  virtual Char GetChar();
  // Stores the character; false when it is #0 (a NUL of the data included).
  virtual bool GetChar(Char& AChar);
  // Characters up to the next delimiter, which stays unread (an empty token at a delimiter),
  // or to the end of the data.
  String GetToken();
  String GetToken(const String& Delimiters, bool RestoreOld);
  // Characters up to CR, LF or CR LF, which is consumed, or to the end of the data; empty at
  // the end of the data.
  virtual String GetLine();
  // Skips characters up to 32 (blanks and controls, NUL included); stops at the end of the data.
  void SkipSpaces();
  // Skips blanks within the line; true when a line end was passed (and consumed).
  virtual bool SkipInLineSpaces();
  // SkipSpaces, GetToken and the platform's conversion (EConvertError for other text).
  Integer GetInteger();
  double GetFloat();
  // True when the last GetChar met the end of the data (reset by a seek and by a put back).
  bool EndOfData() const { return FEndOfData; }

  // Writing. Each Put returns the stream for chaining.
  TGTextStream& Put(char Ch);
  TGTextStream& Put(Char WCh);
  TGTextStream& Put(Integer Int);
  TGTextStream& Put(double Flt);
  TGTextStream& Put(StringView Str);
  TGTextStream& PutLine(StringView Str);
  TGTextStream& PutSpace();
  TGTextStream& PutTab();
  virtual TGTextStream& PutEOL();
  // Each argument by its kind, one space after every argument but the last unless it is a
  // character.
  TGTextStream& WriteArgs(std::initializer_list<TVarRec> Args);
  TGTextStream& WriteLn(std::initializer_list<TVarRec> Args);
  TGTextStream& Format(StringView Fmt, std::initializer_list<TVarRec> Args);
  TGTextStream& FormatLn(StringView Fmt, std::initializer_list<TVarRec> Args);

  // The buffered seek; a new position of 0 re-arms the byte-order mark (detected again on the
  // next read, written again on the next write).
  int64_t Seek(int64_t Offset, Word Origin) override;
  // Seeks, then steps over the preamble when it has been dealt with.
  int64_t SeekExcludePreamble(int64_t Offset, Word Origin);
  // The byte length of the encoding's preamble (the default encoding is set when none is).
  int64_t PreambleSize();

  // The last character read goes back as the bytes it was read from; any other character is
  // encoded. EStreamError "Overflow on push back" when the block has no room for its bytes.
  // A block smaller than the last character's bytes cannot take them back: the stream then
  // seeks back to where they start.
  void PutBack(Char Value) override;

  const String& GetDelimiters() const { return FDelimiters; }
  // A space is appended when Value holds none, so a space always ends a token.
  void SetDelimiters(const String& Value);
  TEncoding* GetEncoding() const { return FEncoding; }

 protected:
  int64_t FillBuffer() override;
  bool PrepareBuffer() override;
  virtual void FreeStream();

 private:
  enum class TDecoder { dcUtf8, dcUtf16LE, dcUtf16BE, dcOther };
  class TCharBytes;

  TGTextStream(std::unique_ptr<TStream> Owned, TEncoding* Encoding);
  void SetEncoding(TEncoding* Value);
  void EnsureEncoding() { if (!FEncoding) SetEncoding(TEncoding::Default()); }
  bool IsDelimiter(Char C) const;
  // GetChar for the readers that loop to the end of the data: false there, true for every
  // character read (#0 included).
  bool NextChar(Char& C) {
    C = GetChar();
    return !FEndOfData;
  }
  Char DecodeUtf8();
  Char DecodeUtf16(bool BigEndian);
  Char DecodeOther();
  // Brings more bytes into the empty rest of the block for the character being decoded;
  // false at the end of the data.
  bool RefillCharBytes();
  void ForgetLastChar() { FLastCount = 0; FLastFromPending = false; }

  // The most bytes one character is decoded from (an unknown encoding is tried up to this).
  static constexpr size_t MaxCharBytes = 8;

  bool FOwnStream = false;
  bool FPreambleStreamed;
  String FDelimiters;
  TEncoding* FEncoding = nullptr;
  TDecoder FDecoder = TDecoder::dcUtf8;
  Char FPendingLow = 0;  // the low surrogate of a UTF-8 character beyond 16 bits
  // The last character GetChar returned and where it came from: the bytes it was decoded from
  // (FLastCount of them; none when it came from FPendingLow), and whether its decoding left a
  // low surrogate pending. FCharStart is where the decoder found the character's first byte;
  // FCharKept, whether its bytes are still together in the block, in front of FBufferPtr.
  Char FLastChar = 0;
  uint8_t FLastBytes[MaxCharBytes] = {};
  size_t FLastCount = 0;
  bool FLastFromPending = false;
  bool FLastLeftPending = false;
  size_t FCharStart = 0;
  bool FCharKept = true;
  bool FEndOfData = false;
  uint64_t FDelimiterBits[4] = {};  // delimiters below 256, for a quick test
  std::unique_ptr<TStream> FOwnedStream;
};

// ---- stream tokens ----------------------------------------------------------------------

// The kinds of a stream token (DataType holds the ordinal, or any other value).
enum class TStreamTokenType { sttNone, sttAtom, sttString, sttInteger, sttFloat, sttVariable };
using TStreamTokenTypes = TSet<TStreamTokenType>;

// The persistent base of the stream token.
class TBaseStreamTokenPersistent : public TPersistent {
  KV_CLASS(TBaseStreamTokenPersistent, TPersistent)
};

// A typed text token: kind, source line, number, text, tag and the white space before it.
// Freed with its last interface reference (a new token starts at count 0).
// Thread-safety: one thread at a time; only the reference count is atomic.
class TBaseStreamToken : public TBaseStreamTokenPersistent, public IBaseStreamToken {
  KV_CLASS(TBaseStreamToken, TBaseStreamTokenPersistent)
 public:
  TBaseStreamToken() = default;

  HRESULT QueryInterface(const TGUID& IID, void** Obj) override;
  int32_t _AddRef() override;
  int32_t _Release() override;

  // ICloneable. Assign copies DataType, LineNumber, Number, Text and Tag (not WhiteSpace);
  // from an interface without IBaseStreamToken it raises EIntfCastError.
  void Assign(IInterface* Source) override;
  void Assign(TPersistent* Source) override { TPersistent::Assign(Source); }
  void AssignTo(TPersistent* Dest) override { TPersistent::AssignTo(Dest); }
  // A new token of this token's class with the same values (WhiteSpace empty).
  TIntf<IInterface> Clone() override;
  // Same DataType and LineNumber and exactly the same Number; the texts are not compared.
  bool Equals(IInterface* Obj) override;
  virtual bool Equals(TPersistent* Obj);
  int32_t GetTag() override { return FTag; }
  void SetTag(int32_t Value) override { FTag = Value; }

  // IBaseStreamToken
  int32_t GetDataType() override { return FDataType; }
  int32_t GetLineNumber() override { return FLineNumber; }
  double GetNumber() override { return FNumber; }
  String GetText() override { return FText; }
  void SetDataType(int32_t Value) override { FDataType = Value; }
  void SetLineNumber(int32_t Value) override { FLineNumber = Value; }
  void SetNumber(double Value) override { FNumber = Value; }
  void SetText(const String& Value) override { FText = Value; }
  String GetWhitespace() override { return FWhitespace; }
  void SetWhitespace(const String& Value) override { FWhitespace = Value; }
  // The token in its notation: \"text"\ for strings, the truncated number for integers,
  // four decimals for floats, ?text for variables, else the text or the character whose
  // code is the kind.
  String ToString() override;
  String AsString() { return ToString(); }

 protected:
  void DoAssign(TPersistent* Source) override;

 private:
  void CopyFrom(IBaseStreamToken* Source);
  bool SameAs(IBaseStreamToken* Token);

  int32_t FDataType = 0;
  int32_t FLineNumber = 0;
  double FNumber = 0;
  String FText;
  int32_t FTag = 0;
  String FWhitespace;
  std::atomic<int32_t> FRefCount{0};
};

namespace detail {
// Gives the token list's typed Get, First and Last their own names, since the locked list
// declares the same operations with interface results.
struct TTokenListAccess : IBaseStreamTokenList {
  virtual TIntf<IBaseStreamToken> GetToken(int32_t Index) = 0;
  virtual TIntf<IBaseStreamToken> FirstToken() = 0;
  virtual TIntf<IBaseStreamToken> LastToken() = 0;
  TIntf<IBaseStreamToken> Get(int32_t Index) final { return GetToken(Index); }
  TIntf<IBaseStreamToken> First() final { return FirstToken(); }
  TIntf<IBaseStreamToken> Last() final { return LastToken(); }
};
}  // namespace detail

// A list of stream tokens on the locked interface list: typed access, deep copies,
// comparison and rendering. Through the class, the typed Get, First and Last are GetToken,
// FirstToken and LastToken (IBaseStreamTokenList names them Get, First and Last).
// Thread-safety: synchronised per operation; Assign, Append, Equals and ToString take the
// lock step by step.
// The list is cloneable twice over (as a locked list and as a token list); one set of
// ICloneable operations below serves both, so the two ICloneable bases never disagree.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TBaseStreamTokenList : public TInterfaceListPersistent, public detail::TTokenListAccess {
  KV_CLASS(TBaseStreamTokenList, TInterfaceListPersistent)
  KV_INTERFACES(TInterfaceListPersistent, IBaseStreamTokenList)
 public:
  // Out of line: see TGCustomHashtable in common/containers/GHashTable.h.
  TBaseStreamTokenList();
  ~TBaseStreamTokenList() override;

  // ICloneable. Assign from an interface: EIntfCastError without IBaseStreamTokenList;
  // otherwise clones of the source's tokens (an empty entry stays empty) and its tag; a list
  // assigned to itself is left as it is.
  void Assign(IInterface* Source) override;
  // Always raises Exception "Error assigning list".
  void Assign(TPersistent* Source) override;
  void AssignTo(TPersistent* Dest) override { TInterfaceListPersistent::AssignTo(Dest); }
  TIntf<IInterface> Clone() override;
  bool Equals(IInterface* Obj) override;
  int32_t GetTag() override { return FTag; }
  void SetTag(int32_t Value) override { FTag = Value; }

  // IBaseStreamTokenList
  int32_t GetValueCount() override { return GetCount(); }
  TIntf<IBaseStreamToken> GetToken(int32_t Index) override;
  TIntf<IBaseStreamToken> FirstToken() override;
  TIntf<IBaseStreamToken> LastToken() override;
  void Put(int32_t Index, IBaseStreamToken* Item) override;
  // Same count, and at every index both entries empty or the entries Equal.
  bool Equals(IBaseStreamTokenList* List) override;
  // This very object, or a platform interface list whose entries are equal tokens.
  bool Equals(TObject* Obj) override;
  int32_t Add(IBaseStreamToken* Item) override;
  void Clear() override { TInterfaceListPersistent::Clear(); }
  int32_t IndexOf(IBaseStreamToken* Item) override;
  void Insert(int32_t Index, IBaseStreamToken* Item) override;
  void Delete(int32_t Index) override { TInterfaceListPersistent::Delete(Index); }
  // Adds the same token references (not copies) of List, as many as it held at the start.
  void Append(IBaseStreamTokenList* List) override;
  int32_t Remove(IBaseStreamToken* Item) override;
  // Each token's rendering followed by one space.
  String ToString() override;
  String AsString() { return ToString(); }

  using TInterfaceListPersistent::Add;
  using TInterfaceListPersistent::IndexOf;
  using TInterfaceListPersistent::Insert;
  using TInterfaceListPersistent::Put;
  using TInterfaceListPersistent::Remove;

 private:
  static IInterface* Entry(IBaseStreamToken* Item) { return Item; }
  bool SameEntries(int32_t Count, const std::function<TIntf<IBaseStreamToken>(int32_t)>& TheirEntry);

  int32_t FTag = 0;
};
#pragma GCC diagnostic pop

// ---- Filer support for collections whose items are of different classes ----
//
// Each item is written with its class name in a hidden leading property, "HiddenItemClass",
// and reading creates every item from that name.

class TCollection;
class TReader;
class TWriter;

namespace streammsg {
inline constexpr char16_t SNoWriter[] = u"No TWriter defined for filer";
inline constexpr char16_t SNoReader[] = u"No TReader defined for filer";
inline constexpr char16_t SHiddenItemClass[] = u"HiddenItemClass";
}  // namespace streammsg

// Writes and reads such collections through the writer or reader it is given.
// Threads: one thread at a time, with its writer or reader.
class TGSpecialFiler : public TObject {
  KV_CLASS(TGSpecialFiler, TObject)
 public:
  // Remembers the writer or the reader (neither is owned); the first form has neither.
  TGSpecialFiler() = default;
  explicit TGSpecialFiler(TWriter* Writer) : FWriter(Writer) {}
  explicit TGSpecialFiler(TReader* Reader) : FReader(Reader) {}

  TWriter* GetWriter() const { return FWriter; }
  TReader* GetReader() const { return FReader; }

  // Writes Value as a collection (nil: an empty one), each item led by its class name.
  // EStreamError "No TWriter defined for filer" without a writer (nothing is written).
  void WriteCollection(TCollection* Value);
  // Reads the items, each of its registered class, and then replaces Collection's items by
  // them inside one update bracket. EStreamError "No TReader defined for filer" without a
  // reader; EClassNotFound for an unregistered class, EReadError for a class that is not of
  // the collection's item class and the filer's errors for malformed input. A read that fails
  // leaves the collection as it was.
  void ReadCollection(TCollection* Collection);

 private:
  TWriter* FWriter = nullptr;
  TReader* FReader = nullptr;
};

}  // namespace kv

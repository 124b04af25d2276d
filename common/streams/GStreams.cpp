// The buffered stream: block filling, flushing, seeking and push-back.
#include "common/streams/GStreams.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/SysUtils.h"

namespace kv {

namespace {
// Buffers another stream through one block that serves either reading or writing at a time. FMode
// decides what FBufferPtr and FBufferEnd mean: after a fill the inner stream stands at the end of
// the block's data, while during writing it stands where the block's first byte will go. Read and
// Write switch the mode on entry, flushing pending bytes or seeking the inner stream back over
// unread ones. A seek to a new place or a new block size settles the block and returns to the
// neutral mode.
constexpr char16_t SInvalidOrigin[] = u"Invalid Origin Point specified: %s";
constexpr char16_t SSeekError[] = u"Error seeking in buffer";
constexpr char16_t SInvalidBufferSize[] = u"Invalid buffer size specified: %s";
constexpr char16_t SPushBackOverflow[] = u"Overflow on push back";
}  // namespace

TGBufferStream::TGBufferStream(TStream* Stream) : FBuffer(DefaultBufferSize), FStream(Stream) {
  FBufferEnd = FBuffer.size();
}

TGBufferStream::~TGBufferStream() {
  try {
    Close();
  } catch (...) {
    // A destructor cannot report the failure; Close() before destruction shows it.
  }
}

void TGBufferStream::Close() {
  if (FState == TBufferState::bsWrite) FlushOrRaise();
}

void TGBufferStream::FlushOrRaise() {
  if (!FlushBuffer()) throw EWriteError(String(rtlconsts::SWriteError));
}

int64_t TGBufferStream::FillBuffer() {
  int64_t n = 0;
  // The caller must have used up the block, since a fill overwrites it from the start. At the end
  // of the data the pointers stay as they are, so bytes already read can still be pushed back.
  if (!IsEof()) {
    n = std::max<int64_t>(FStream->Read(FBuffer.data(), static_cast<int64_t>(FBuffer.size())), 0);
    FBufferPtr = 0;
    FBufferEnd = static_cast<size_t>(n);
  }
  FState = n > 0 ? TBufferState::bsRead : TBufferState::bsUnknown;
  FMode = TBlockMode::bmRead;
  if (FOnFillBuffer) FOnFillBuffer(this);
  return n;
}

int64_t TGBufferStream::Refill() {
  const size_t keep = FBufferEnd - FBufferPtr;
  // With FBufferPtr 6 and FBufferEnd 8, the 2 unread bytes move to the front and new ones go in
  // from index 2. The ranges may overlap, hence memmove. Bytes before the old place are gone for
  // push-back.
  if (keep && FBufferPtr) std::memmove(FBuffer.data(), FBuffer.data() + FBufferPtr, keep);
  FBufferPtr = 0;
  FBufferEnd = keep;
  const int64_t n = std::max<int64_t>(
      FStream->Read(FBuffer.data() + keep, static_cast<int64_t>(FBuffer.size() - keep)), 0);
  FBufferEnd += static_cast<size_t>(n);
  if (FBufferEnd) FState = TBufferState::bsRead;
  FMode = TBlockMode::bmRead;
  if (FOnFillBuffer) FOnFillBuffer(this);
  return n;
}

bool TGBufferStream::FlushBuffer() {
  const int64_t pending = static_cast<int64_t>(FBufferPtr);
  const int64_t written = pending ? std::max<int64_t>(FStream->Write(FBuffer.data(), pending), 0) : 0;
  const bool complete = written >= pending;
  // If 60 of 100 pending bytes are taken, the other 40 move to the front and FBufferPtr becomes
  // 40. Since FBufferPtr is the pending count, this may run in write mode only.
  if (complete) {
    FBufferPtr = 0;
    FState = TBufferState::bsUnknown;
  } else {
    // Keep what the inner stream did not take, so nothing is lost silently.
    const size_t rest = static_cast<size_t>(pending - written);
    std::memmove(FBuffer.data(), FBuffer.data() + written, rest);
    FBufferPtr = rest;
    FState = TBufferState::bsWrite;
  }
  if (FOnFlushBuffer) FOnFlushBuffer(this);
  return complete;
}

bool TGBufferStream::PrepareBuffer() {
  FBufferPtr = 0;
  FBufferEnd = FBuffer.size();
  FMode = TBlockMode::bmWrite;
  return true;
}

bool TGBufferStream::IsEof() {
  return FBufferPtr == FBufferEnd && FStream->GetPosition() == FStream->GetSize();
}

int64_t TGBufferStream::GetBufferPosition() const {
  switch (FMode) {
    // With 100 bytes filled and 30 consumed this gives -70: the inner stream is 70 bytes ahead of
    // the reader. In write mode 30 collected bytes give +30, as the inner stream has not moved
    // yet.
    case TBlockMode::bmRead: return static_cast<int64_t>(FBufferPtr) - static_cast<int64_t>(FBufferEnd);
    case TBlockMode::bmWrite: return static_cast<int64_t>(FBufferPtr);
    case TBlockMode::bmNone: return 0;
  }
  throw EStreamError(String(u"Invalid buffer state"));
}

void TGBufferStream::BeginReading() {
  if (FMode == TBlockMode::bmWrite) {
    if (FBufferPtr) FlushOrRaise();
    // The inner stream stands just after the written bytes: the next byte is filled from it.
    FBufferPtr = FBufferEnd = 0;
    FMode = TBlockMode::bmRead;
  } else if (FMode == TBlockMode::bmNone) {
    // In neutral mode FBufferEnd is the block's size although no byte is valid; without this reset
    // Read would hand out stale contents instead of filling.
    FBufferPtr = FBufferEnd = 0;
    FMode = TBlockMode::bmRead;
  }
}

int64_t TGBufferStream::Read(void* Buffer, int64_t Count) {
  BeginReading();
  auto* out = static_cast<uint8_t*>(Buffer);
  int64_t total = 0;
  while (Count > 0) {
    if (FBufferPtr == FBufferEnd && FillBuffer() == 0) break;
    const int64_t n = std::min<int64_t>(Count, static_cast<int64_t>(FBufferEnd - FBufferPtr));
    std::memcpy(out + total, FBuffer.data() + FBufferPtr, static_cast<size_t>(n));
    FBufferPtr += static_cast<size_t>(n);
    total += n;
    Count -= n;
  }
  return total;
}

int64_t TGBufferStream::Write(const void* Buffer, int64_t Count) {
  if (FMode == TBlockMode::bmRead) {
    // Drop the unread rest of the block: the inner stream goes back to the logical position.
    FStream->Seek(FStream->GetPosition() + GetBufferPosition(), TSeekOrigin::soBeginning);
    PrepareBuffer();
  } else if (FMode == TBlockMode::bmNone) {
    PrepareBuffer();
  }
  const auto* in = static_cast<const uint8_t*>(Buffer);
  int64_t total = 0;
  while (Count > 0) {
    const int64_t n = std::min<int64_t>(Count, static_cast<int64_t>(FBufferEnd - FBufferPtr));
    std::memcpy(FBuffer.data() + FBufferPtr, in + total, static_cast<size_t>(n));
    FBufferPtr += static_cast<size_t>(n);
    total += n;
    Count -= n;
    // Flushing as soon as the block is full leaves room for the next pass. If an earlier failed
    // flush left the block full, n is 0 and the flush is tried again before more bytes are copied.
    if (FBufferPtr == FBufferEnd) FlushOrRaise();
  }
  if (FBufferPtr != 0) FState = TBufferState::bsWrite;
  return total;
}

int64_t TGBufferStream::Seek(int64_t Offset, Word Origin) {
  if (Origin > 2) throw EStreamError(Format(SInvalidOrigin, {IntToStr(Origin)}));
  // Bytes waiting in the block belong to the size measured from the end.
  if (Origin == 2 && FMode == TBlockMode::bmWrite && FBufferPtr) {
    if (!FlushBuffer()) throw EStreamError(String(SSeekError));
  }
  const int64_t current = FStream->GetPosition() + GetBufferPosition();
  int64_t target = 0;
  switch (Origin) {
    case 0: target = Offset; break;
    case 1: target = current + Offset; break;
    default: target = FStream->GetSize() - Offset; break;
  }
  // A seek to the current place keeps the block, so asking for the position with offset 0 and
  // origin 1 discards no read-ahead and flushes nothing.
  if (target == current) return current;
  // Pending bytes belong at the inner stream's present position, so they must go out before it
  // moves.
  if (FMode == TBlockMode::bmWrite && FBufferPtr && !FlushBuffer()) throw EStreamError(String(SSeekError));
  FStream->Seek(target, TSeekOrigin::soBeginning);
  FBufferPtr = 0;
  FBufferEnd = FBuffer.size();
  FMode = TBlockMode::bmNone;
  FState = TBufferState::bsUnknown;
  return target;
}

int64_t TGBufferStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  switch (Origin) {
    case TSeekOrigin::soBeginning: return Seek(Offset, Word{0});
    case TSeekOrigin::soCurrent: return Seek(Offset, Word{1});
    case TSeekOrigin::soEnd: break;
  }
  // The sign flips because origin 2 subtracts: -20 from soEnd becomes 20 here, and a size of 500
  // gives 480.
  return Seek(-Offset, Word{2});
}

int64_t TGBufferStream::GetSize() {
  const int64_t size = FStream->GetSize();
  // With size 100 and the inner stream at 90, 30 pending bytes make 120; at 10 they overwrite
  // existing data and the size stays 100.
  if (FMode == TBlockMode::bmWrite && FBufferPtr)
    return std::max(size, FStream->GetPosition() + static_cast<int64_t>(FBufferPtr));
  return size;
}

void TGBufferStream::SettleBlock() {
  if (FMode == TBlockMode::bmWrite && FBufferPtr) {
    FlushOrRaise();
  } else if (FMode == TBlockMode::bmRead) {
    // This moves the inner stream but not the block's pointers, so the caller must reset them and
    // the mode afterwards, as SetBufferSize does.
    FStream->Seek(FStream->GetPosition() + GetBufferPosition(), TSeekOrigin::soBeginning);
  }
}

void TGBufferStream::SetBufferSize(uint32_t Value) {
  if (Value == FBufferSize) return;
  if (Value == 0) throw EStreamError(Format(SInvalidBufferSize, {String(u"0")}));
  SettleBlock();
  std::vector<uint8_t> block(Value);
  FBuffer.swap(block);
  FBufferSize = Value;
  FBufferPtr = 0;
  FBufferEnd = FBuffer.size();
  FMode = TBlockMode::bmNone;
  FState = TBufferState::bsUnknown;
}

void TGBufferStream::PushBackBytes(const uint8_t* Bytes, size_t Count) {
  // The bytes go in front of the current place, never before the block's start: without room
  // for all of them nothing is stored.
  if (FMode == TBlockMode::bmNone || FBufferPtr < Count) throw EStreamError(String(SPushBackOverflow));
  FBufferPtr -= Count;
  if (Count) std::memcpy(FBuffer.data() + FBufferPtr, Bytes, Count);
}

void TGBufferStream::PutBack(Byte Value) { PushBackBytes(&Value, 1); }

void TGBufferStream::PutBack(Char Value) {
  // 0x20AC is stored as AC, then 20. Passing both bytes in one call means that either both go back
  // or neither does.
  const uint8_t bytes[2] = {static_cast<uint8_t>(Value & 0xFF), static_cast<uint8_t>(Value >> 8)};
  PushBackBytes(bytes, 2);
}

}  // namespace kv

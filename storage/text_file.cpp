// CTextFile: buffered reading and writing of text, its lines and its line ends.
#include "storage/text_file.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>

#include "foundation/failure.h"
#include "foundation/format.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/process_state.h"
#include "storage/storage_fast_paths.h"
#include "storage/text_file_lines.h"

namespace {

// The text file as a byte source of the line rules: every byte goes through the file's
// own (buffered) ReadSome, so lfToCr and decryption apply; runs of bytes already in the
// read buffer are handed out whole.
class FileByteSource {
 public:
  explicit FileByteSource(CTextFile& file) : mFile(file) {}
  std::uint32_t Length() {
    std::uint32_t length = 0;
    mFile.GetEOF(&length);
    return length;
  }
  std::uint32_t Position() {
    std::uint32_t position = 0;
    mFile.GetMark(&position);
    return position;
  }
  // Tries the buffer first; the one-byte ReadSome handles the rest: it refills the buffer, reports
  // the end of the file, or reads directly when there is no buffer.
  OSErr Next(std::uint8_t& byte) { return mFile.TakeBufferedByte(byte) ? noErr : mFile.ReadSome(&byte, 1); }
  std::uint32_t Run(const char** bytes) { return mFile.BufferedRun(bytes); }
  void Skip(std::uint32_t count) { mFile.SkipBuffered(count); }
  OSErr Seek(std::uint32_t to) { return mFile.SetMark(to, kMarkFromStart); }

 private:
  CTextFile& mFile;
};

}  // namespace

CTextFile::CTextFile() = default;

CTextFile::~CTextFile() { DisposePtr(buffer); }

// Close comes before the buffer is freed because it may still write waiting output from it. The
// pointer is then cleared so that the destructor does not free the block again.
void CTextFile::Dispose() {
  Close();
  DisposePtr(buffer);
  buffer = nullptr;
  bufferSize = 0;
  bufferCount = 0;
  CXDataFile::Dispose();
}

CObject* CTextFile::Clone() {
  auto* copy = static_cast<CTextFile*>(CXDataFile::Clone());
  // Each object frees its buffer in its destructor, so the copy needs a block of its own. It
  // starts empty: output waiting in the original stays the original's to write.
  copy->buffer = bufferSize > 0 ? NewPtr(std::uint64_t(bufferSize)) : nullptr;
  if (!copy->buffer) copy->bufferSize = 0;
  copy->bufferCount = 0;
  copy->bufferHoldsOutput = false;
  copy->written = false;
  return copy;
}

OSErr CTextFile::Open(std::uint32_t access) {
  // Forgotten before the base class opens the file, so that a failed open cannot leave the length
  // of an earlier file behind.
  knownLength = kUnknownTextLength;
  readsInPieces = false;
  OSErr error = CXDataFile::Open(access);
  bufferCount = 0;
  bufferHoldsOutput = false;
  bufferedMark = 0;
  written = false;
  if (error) return error;
  posix_fadvise(GetHandle(), 0, 0, POSIX_FADV_SEQUENTIAL);
  readsInPieces = gFastPaths.storage && (access & GENERIC_WRITE) == 0;
  // Without write access this object cannot change the length, so it is asked for once and GetEOF
  // then answers from memory.
  if ((access & GENERIC_WRITE) == 0) {
    std::uint32_t length = 0;
    error = CXDataFile::GetEOF(&length);
    if (error) return error;
    knownLength = length;
  }
  return noErr;
}

OSErr CTextFile::Close() {
  if (written && buffer && bufferHoldsOutput && bufferCount > 0) {
    OSErr error = CXDataFile::WriteSome(buffer, std::uint32_t(bufferCount));
    bufferCount = 0;
    written = false;
    if (error) return error;
  }
  written = false;
  bufferCount = 0;
  bufferHoldsOutput = false;
  knownLength = kUnknownTextLength;
  return CXDataFile::Close();
}

OSErr CTextFile::Flush() {
  if (!buffer || bufferCount == 0) return noErr;
  if (!bufferHoldsOutput) {
    bufferCount = 0;
    return noErr;
  }
  OSErr error = CXDataFile::WriteSome(buffer, std::uint32_t(bufferCount));
  bufferCount = 0;
  return error;
}

OSErr CTextFile::GetEOF(std::uint32_t* length) {
  if (knownLength != kUnknownTextLength) {
    *length = knownLength;
    return noErr;
  }
  return CXDataFile::GetEOF(length);
}

OSErr CTextFile::SetLength(std::uint32_t length) {
  // Waiting output belongs at its old position, so it goes out before the length changes;
  // afterwards the mark is the new length.
  if (buffer) {
    if (OSErr error = Flush()) return error;
    bufferHoldsOutput = false;
  }
  knownLength = kUnknownTextLength;
  const OSErr error = CXDataFile::SetLength(length);
  if (buffer && error == noErr) bufferedMark = length;
  return error;
}

// With a buffer, bufferedMark is the mark and the file's own position may differ from it. While
// input is buffered, a move from the start or the current mark changes only bufferedMark; ReadSome
// refills later if the new mark lies outside the run.
OSErr CTextFile::SetMark(std::int64_t offset, std::int16_t mode) {
  if (mode != kMarkFromStart && mode != kMarkFromCurrent && mode != kMarkFromEnd) BV_FAIL("");
  if (!buffer) return CXDataFile::SetMark(offset, mode);
  // Output is written at the file's current position, so it must go out before the mark moves.
  // This also puts it in the file before GetEOF is asked for kMarkFromEnd.
  if (bufferHoldsOutput) {
    if (OSErr error = Flush()) return error;
  }
  std::int64_t target = offset;
  if (mode == kMarkFromCurrent) target += bufferedMark;
  if (mode == kMarkFromEnd) {
    std::uint32_t length = 0;
    if (OSErr error = GetEOF(&length)) return error;
    target += length;
  }
  // Marks are unsigned 32-bit values: from 10, an offset of -11 gives -1 and is refused with
  // bufferedMark unchanged. A mark beyond the end is accepted, and a buffered ReadSome there gives
  // eofErr.
  if (target < 0 || target > std::int64_t(0xFFFFFFFFu)) return kPositionErr;
  bufferedMark = std::uint32_t(target);
  // Input in the buffer is found again by position; anything else (output to come, or
  // an empty buffer) needs the file itself at the mark.
  bool holdsInput = !bufferHoldsOutput && bufferCount > 0;
  if (mode == kMarkFromEnd || !holdsInput) return CXDataFile::SetMark(target, kMarkFromStart);
  return noErr;
}

OSErr CTextFile::GetMark(std::uint32_t* position) {
  if (!buffer) return CXDataFile::GetMark(position);
  *position = bufferedMark;
  return noErr;
}

// With a buffer, copies run by run and refills whenever the mark leaves the buffered bytes. At the
// end of the file the bytes already copied stay in out, bufferedMark has moved past them, and
// eofErr is returned.
OSErr CTextFile::ReadSome(void* out, std::uint32_t count) {
  if (!buffer) {
    OSErr result = CXDataFile::ReadSome(out, count);
    if (lfToCr) text_lines::LFToCR(out, count);
    return result;
  }
  if (bufferHoldsOutput) {
    if (OSErr error = Flush()) return error;
    bufferHoldsOutput = false;
  }
  std::uint32_t length = 0;
  if (OSErr error = GetEOF(&length)) return error;
  auto* dest = static_cast<char*>(out);
  std::uint32_t wanted = count;
  OSErr result = noErr;
  while (wanted > 0) {
    std::uint32_t p = bufferedMark;
    if (p >= length) {
      result = eofErr;
      break;
    }
    if (bufferCount == 0 || p < bufferStart || p - bufferStart >= std::uint32_t(bufferCount)) {
      if (OSErr error = Refill(p, length)) return error;
    }
    std::uint32_t offset = p - bufferStart;
    std::uint32_t take = std::min(wanted, std::uint32_t(bufferCount) - offset);
    std::memcpy(dest, buffer + offset, take);
    dest += take;
    wanted -= take;
    bufferedMark += take;
  }
  if (lfToCr) text_lines::LFToCR(out, count - wanted);
  return result;
}

OSErr CTextFile::Refill(std::uint32_t position, std::uint32_t length) {
  const bool fast = readsInPieces && !decryptOnRead;
  if (fast && bufferSize < kTextReadPiece && length > std::uint32_t(bufferSize)) {
    // The buffer grows to the piece, or to the whole file where it is smaller.
    const auto size = std::int32_t(std::min<std::uint32_t>(kTextReadPiece, length));
    // The old buffer is freed only once the larger one is there; if that cannot be had, reading
    // goes on with the old size.
    if (char* larger = NewPtr(std::uint64_t(size))) {
      DisposePtr(buffer);
      buffer = larger;
      bufferSize = size;
    }
  }
  // Runs start at multiples of the buffer size: with 4096 bytes, position 10000 in a file of 10500
  // gives a start of 8192 and a run of 2308. ReadSome calls this only with position < length, so
  // the run holds the wanted byte.
  bufferStart = position - position % std::uint32_t(bufferSize);
  const std::uint32_t run = std::min(std::uint32_t(bufferSize), length - bufferStart);
  bufferCount = 0;
  if (fast) {
    if (OSErr error = CXDataFile::ReadSomeAt(bufferStart, buffer, run)) return error;
  } else {
    if (OSErr error = CXDataFile::SetMark(bufferStart, kMarkFromStart)) return error;
    if (OSErr error = CXDataFile::ReadSome(buffer, run)) return error;
  }
  bufferCount = std::int32_t(run);
  return noErr;
}

// One buffer serves input and output in turn, and bufferHoldsOutput tells which. If a refill read
// bytes 0 to 4095 and the mark is at 10, the file stands at 4096, yet output has to start at 10.
OSErr CTextFile::PrepareBufferForOutput() {
  if (bufferHoldsOutput) return noErr;
  bool heldInput = bufferCount > 0;
  bufferCount = 0;
  bufferHoldsOutput = true;
  // After a refill the file's own position lies past the buffered run: bring it back.
  return heldInput ? CXDataFile::SetMark(bufferedMark, kMarkFromStart) : noErr;
}

// Callers with a buffer flush it first, so these bytes cannot overtake buffered ones. Without a
// buffer the base class alone keeps the mark.
OSErr CTextFile::WriteDirect(const void* bytes, std::uint32_t count) {
  OSErr error = CXDataFile::WriteSome(bytes, count);
  if (!error && buffer) bufferedMark += count;
  return error;
}

OSErr CTextFile::WriteSome(const void* bytes, std::uint32_t count) {
  written = true;
  if (!buffer) return CXDataFile::WriteSome(bytes, count);
  if (OSErr error = PrepareBufferForOutput()) return error;
  // The buffer is never filled to the brim: with a size of 100 and 60 waiting, 40 more cause a
  // flush and are then buffered, while a write of 100 or more goes straight to the file after the
  // flush.
  if (std::uint64_t(bufferCount) + count >= std::uint64_t(bufferSize)) {
    if (OSErr error = Flush()) return error;
  }
  if (std::uint64_t(bufferCount) + count < std::uint64_t(bufferSize)) {
    std::memcpy(buffer + bufferCount, bytes, count);
    bufferCount += std::int32_t(count);
    bufferedMark += count;
    return noErr;
  }
  return WriteDirect(bytes, count);
}

void CTextFile::SetBufferSize(std::int32_t size) {
  if (buffer) {
    // Waiting output would be lost with the buffer, and after a refill the file's own
    // position lies past the mark: leave the file where an unbuffered one would be.
    bool heldInput = !bufferHoldsOutput && bufferCount > 0;
    if (OSErr error = Flush()) LogMessage("[ERROR] text file output lost (%d) for %s", int(error), GetPath());
    if (heldInput) CXDataFile::SetMark(bufferedMark, kMarkFromStart);
  }
  DisposePtr(buffer);
  buffer = nullptr;
  bufferSize = 0;
  bufferCount = 0;
  bufferHoldsOutput = false;
  if (size <= 0) return;
  buffer = NewPtr(std::uint64_t(size));
  if (!buffer) return;
  bufferSize = size;
  // The steps above left the file's own position at the mark, so the new buffer takes over from
  // there; a closed file starts at 0.
  std::uint32_t position = 0;
  if (IsOpen()) CXDataFile::GetMark(&position);
  bufferedMark = position;
}

std::int32_t CTextFile::ReadLine(char* out, std::int32_t maximum, std::uint8_t delimiter) {
  FileByteSource source(*this);
  return text_lines::ReadLine(source, out, maximum, delimiter, markupMode, lineEndKind);
}

std::int32_t CTextFile::ReadPreviousLine(char* out, std::int32_t maximum, std::uint8_t delimiter,
                                         std::uint32_t* start) {
  FileByteSource source(*this);
  std::uint32_t lineStart = 0;
  if (OSErr error = text_lines::FindPreviousLineStart(source, delimiter, lineStart)) {
    return text_lines::ErrorCount(error);
  }
  // Handed out because the forward read below moves the mark away from the line's start.
  if (start) *start = lineStart;
  return ReadLine(out, maximum, delimiter);
}

OSErr CTextFile::WriteLine(const char* text, std::int32_t length, std::uint8_t delimiter) {
  if (length < 0) length = text ? std::int32_t(std::strlen(text)) : 0;
  if (lfLineEnds && delimiter == text_lines::kCR) delimiter = text_lines::kLF;
  written = true;
  char end[2];
  if (buffer) {
    if (OSErr error = PrepareBufferForOutput()) return error;
    // The 2 leaves room for the longest line end, so text and end go in together: with a size of
    // 100, 90 waiting and a text of 8, the sum is 100 and forces a flush first.
    if (std::int64_t(bufferCount) + length + 2 >= bufferSize) {
      if (OSErr error = Flush()) return error;
    }
    if (std::int64_t(bufferCount) + length + 2 < bufferSize) {
      int endCount = text_lines::LineEndBytes(delimiter, true, end);
      if (length > 0) std::memcpy(buffer + bufferCount, text, std::size_t(length));
      std::memcpy(buffer + bufferCount + length, end, std::size_t(endCount));
      bufferCount += length + endCount;
      bufferedMark += std::uint32_t(length + endCount);
      return noErr;
    }
  }
  if (length > 0) {
    if (OSErr error = WriteDirect(text, std::uint32_t(length))) return error;
  }
  int endCount = text_lines::LineEndBytes(delimiter, crlfLineEnds, end);
  return endCount > 0 ? WriteDirect(end, std::uint32_t(endCount)) : noErr;
}

OSErr CTextFile::PrintLine(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string line = my_vformat(format, args);
  va_end(args);
  return WriteLine(line.c_str(), std::int32_t(line.size()), text_lines::kCR);
}

// A closed file is opened just for this call and closed again; one already open stays open. The
// handle is not kept here, so it is the caller's to dispose of; null means an error.
Handle CTextFile::GetContents() {
  bool wasOpen = IsOpen();
  if (!wasOpen && Open(GENERIC_READ) != noErr) return nullptr;
  Handle contents = nullptr;
  // Output still in the buffer goes to the file first, so that ReadAll finds it there.
  OSErr error = Flush();
  if (!error) error = ReadAll(&contents);
  if (!wasOpen) Close();
  if (error) {
    DisposeHandle(contents);
    return nullptr;
  }
  return contents;
}

// CMemTextFile: the text-file interface over a handle.
#include "storage/text_file_memory.h"

#include <algorithm>
#include <cstring>

#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/pstring.h"
#include "storage/text_file_lines.h"

namespace {

// Grow-ahead bounds of output mode: raw writes and line writes.
constexpr std::uint64_t kBytesAheadMin = 200;
constexpr std::uint64_t kBytesAheadMax = 60000;
constexpr std::uint64_t kLinesAheadMin = 400;
constexpr std::uint64_t kLinesAheadMax = 600000;

// The memory text as a byte source of the line rules.
class MemByteSource {
 public:
  // The mark is held by reference, so each byte taken moves the file's own mark. The text pointer
  // is the handle's current block, so a source must not outlive a resize of the handle.
  MemByteSource(const char* text, std::uint32_t length, std::uint32_t& mark, bool lfToCr)
      : mText(text), mLength(length), mMark(mark), mLFToCR(lfToCr) {}
  std::uint32_t Length() const { return mLength; }
  std::uint32_t Position() const { return mMark; }
  OSErr Next(std::uint8_t& byte) {
    if (mMark >= mLength) return eofErr;
    byte = std::uint8_t(mText[mMark++]);
    if (mLFToCR && byte == text_lines::kLF) byte = text_lines::kCR;
    return noErr;
  }
  OSErr Seek(std::uint32_t to) {
    mMark = to;
    return noErr;
  }

 private:
  const char* mText;
  std::uint32_t mLength;
  std::uint32_t& mMark;
  bool mLFToCR;
};

}  // namespace

CMemTextFile::~CMemTextFile() { DisposeHandle(data); }

void CMemTextFile::Dispose() {
  DisposeHandle(data);
  // Cleared because the destructor disposes of data too.
  data = nullptr;
  CTextFile::Dispose();
}

CObject* CMemTextFile::Clone() {
  auto* copy = static_cast<CMemTextFile*>(CTextFile::Clone());
  // Until HandToHand replaces it, the copy's data is the original's handle. When the duplicate
  // fails it is cleared, or both objects would dispose of the same handle.
  if (copy->data && HandToHand(&copy->data) != noErr) copy->data = nullptr;
  return copy;
}

OSErr CMemTextFile::Close() {
  // The text is kept and can be read again from the start.
  mark = 0;
  return noErr;
}

void CMemTextFile::GetDisplayName(StringPtr name) { CToPStr("<Text>", name); }

std::string CMemTextFile::GetExtension() { return std::string(); }

OSErr CMemTextFile::SetLength(std::uint32_t) { BV_FAIL(""); }

std::uint32_t CMemTextFile::TextLength() const {
  // A growable handle has spare room past the text, so its size is not the length; textEnd is.
  return growable ? textEnd : std::uint32_t(std::min<std::uint64_t>(GetHandleSize(data), 0xFFFFFFFFu));
}

OSErr CMemTextFile::GetEOF(std::uint32_t* length) {
  *length = TextLength();
  return noErr;
}

OSErr CMemTextFile::SetMark(std::int64_t offset, std::int16_t mode) {
  if (mode != kMarkFromStart && mode != kMarkFromCurrent) BV_FAIL("");
  std::int64_t target = mode == kMarkFromStart ? offset : std::int64_t(mark) + offset;
  // Checked in 64 bits before narrowing: mark 5 with offset -6 gives -1, is refused and leaves the
  // mark at 5. A target past the end of the text is accepted.
  if (target < 0 || target > std::int64_t(0xFFFFFFFFu)) return kPositionErr;
  mark = std::uint32_t(target);
  return noErr;
}

OSErr CMemTextFile::GetMark(std::uint32_t* position) {
  *position = mark;
  return noErr;
}

void CMemTextFile::DropSpareRoom() {
  if (growable && data && GetHandleSize(data) != textEnd) SetHandleSize(data, textEnd);
}

OSErr CMemTextFile::ReadAllToString(std::string& text) {
  DropSpareRoom();
  std::uint32_t length = TextLength();
  text.assign(length && data ? *data : "", length);
  mark = length;
  return noErr;
}

OSErr CMemTextFile::ReadAll(Handle* destination) {
  DropSpareRoom();
  std::uint32_t length = TextLength();
  if (*destination) {
    SetHandleSize(*destination, length);
  } else {
    *destination = NewHandle(length);
  }
  // An empty handle may have no block, so the block is tested only when there are bytes to copy.
  if (!*destination || (length > 0 && !**destination)) return memFullErr;
  if (length > 0) std::memcpy(**destination, *data, length);
  mark = length;
  return noErr;
}

OSErr CMemTextFile::ReadSome(void* out, std::uint32_t count) {
  if (count == 0) return noErr;
  std::uint32_t length = TextLength();
  if (mark >= length) return eofErr;
  // A read running past the end is cut short and still returns noErr: with 10 bytes of text and
  // the mark at 8, a count of 5 delivers 2, and the next read gives eofErr.
  std::uint32_t take = std::min(count, length - mark);
  std::memcpy(out, *data + mark, take);
  mark += take;
  if (lfToCr) text_lines::LFToCR(out, take);
  return noErr;
}

OSErr CMemTextFile::Put(const char* head, std::uint32_t headCount, const char* tail, std::uint32_t tailCount,
                        std::uint64_t minimumAhead, std::uint64_t maximumAhead) {
  if (!data) {
    data = NewHandle(0);
    if (!data) return memFullErr;
    growable = true;
  }
  written = true;
  const std::uint64_t total = std::uint64_t(headCount) + tailCount;
  const std::uint64_t size = GetHandleSize(data);
  // A growable text is written at the mark. A handle that came with contents is appended to at its
  // end, wherever the mark stands.
  const std::uint64_t at = growable ? mark : size;
  if (at + total > 0xFFFFFFFFu) {
    LogMessage("[ERROR] bad size %ld", long(at + total));
    return memFullErr;
  }
  if (at + total > size) {
    std::uint64_t newSize = size + total;
    // Spare room about the size of the present handle, within the caller's bounds, keeps small
    // writes from resizing each time. A first WriteSome of 10 bytes makes 0 + 200 + 10 = 210, so
    // the next 200 bytes fit without a resize.
    if (growable) newSize = std::max(size, at) + std::clamp(size, minimumAhead, maximumAhead) + total;
    SetHandleSize(data, newSize);
    if (OSErr error = MemError()) {
      textEnd = 0;
      mark = 0;
      return error;
    }
  }
  // A mark moved past the end of the text leaves a gap: it reads as zero bytes.
  if (growable && at > textEnd) std::memset(*data + textEnd, 0, at - textEnd);
  if (headCount > 0) std::memcpy(*data + at, head, headCount);
  if (tailCount > 0) std::memcpy(*data + at + headCount, tail, tailCount);
  mark = std::uint32_t(at + total);
  // Writing over earlier text must not shorten it: 10 bytes at 20 in a text of 100 leave the mark
  // at 30 and textEnd at 100.
  if (growable) textEnd = std::max(textEnd, mark);
  return noErr;
}

OSErr CMemTextFile::WriteSome(const void* bytes, std::uint32_t count) {
  return Put(static_cast<const char*>(bytes), count, nullptr, 0, kBytesAheadMin, kBytesAheadMax);
}

void CMemTextFile::SetBufferSize(std::int32_t) {}

std::int32_t CMemTextFile::ReadLine(char* out, std::int32_t maximum, std::uint8_t delimiter) {
  MemByteSource source(data ? *data : nullptr, TextLength(), mark, lfToCr);
  return text_lines::ReadLine(source, out, maximum, delimiter, markupMode, lineEndKind);
}

std::int32_t CMemTextFile::ReadPreviousLine(char* out, std::int32_t maximum, std::uint8_t delimiter,
                                            std::uint32_t* start) {
  MemByteSource source(data ? *data : nullptr, TextLength(), mark, lfToCr);
  std::uint32_t lineStart = 0;
  if (OSErr error = text_lines::FindPreviousLineStart(source, delimiter, lineStart)) {
    return text_lines::ErrorCount(error);
  }
  if (start) *start = lineStart;
  // The search left the shared mark at lineStart, so this reads that line. For "ab", CR, "cd", CR
  // with the mark at 6, the scan starts at 4, finds the CR at 2 and reads from 3.
  return ReadLine(out, maximum, delimiter);
}

OSErr CMemTextFile::WriteLine(const char* text, std::int32_t length, std::uint8_t delimiter) {
  if (length < 0) length = text ? std::int32_t(std::strlen(text)) : 0;
  if (lfLineEnds && delimiter == text_lines::kCR) delimiter = text_lines::kLF;
  char end[2];
  // A CR gets its LF here whatever crlfLineEnds says, unless lfLineEnds has just turned it into a
  // lone LF.
  int endCount = text_lines::LineEndBytes(delimiter, true, end);
  return Put(text, std::uint32_t(length), end, std::uint32_t(endCount), kLinesAheadMin, kLinesAheadMax);
}

Handle CMemTextFile::GetContents() {
  if (!data) return nullptr;
  Handle copy = nullptr;
  // Copies up to TextLength, leaving out spare room; the mark stays put.
  if (PtrToHand(*data, &copy, std::int32_t(TextLength())) != noErr) return nullptr;
  return copy;
}

void CMemTextFile::SetHandle(Handle handle) {
  Init();
  if (data && data != handle) DisposeHandle(data);
  data = handle;
  mark = 0;
  textEnd = 0;
  // An empty handle starts growable output at the mark; one with contents keeps its size as the
  // text length, and textEnd is not used.
  growable = GetHandleSize(handle) == 0;
  if (!data) data = NewHandle(0);
}

// CTextFile: the system's text file, a data file with an optional read or write buffer,
// line reading under the line-end conventions of three platforms, line writing with a
// configurable line end, printf-style lines and reading backwards line by line. Exports,
// imports, reports, the preview's XML spool and the log write through it.
#pragma once

#include <algorithm>
#include <cstdint>

#include "foundation/path_switches.h"
#include "foundation/types.h"
#include "storage/x_data_file.h"

// The switch of line reading by runs: a line read copies the run of ordinary bytes the read
// buffer holds in one step and takes only its line-end bytes one by one. With the switch off
// every byte is taken alone, so tests can run both ways and compare. On unless the
// environment says BV_TEXT_LINE_RUNS=0 when the process starts or its state is reset.
using StTextLineRuns = StPathSwitch<&SFastPaths::textLineRuns>;

// knownLength of a file not opened for reading.
constexpr std::uint32_t kUnknownTextLength = 0xFFFFFFFFu;

// Line delimiters of WriteLine besides an ordinary byte (callers pass '\r' for a line).
constexpr std::uint8_t kLineEndCRLF = 255;     // CR LF
constexpr std::uint8_t kLineEndCROnly = 254;   // CR alone, whatever the file's rules
constexpr std::uint8_t kLineEndNone = 253;     // nothing
// Delimiter of ReadLine that accepts any line end (CR, CR LF or LF).
constexpr std::uint8_t kAnyLineEnd = 0;

// lineEndKind after ReadLine with the delimiter CR met an LF.
constexpr std::int16_t kLFLineEnds = 3;

// A position before the start of a file (memory text files refuse it).
constexpr OSErr kPositionErr = -40;

// The least a buffered read of a file open for reading alone takes at a time (the buffer
// grows to it, or to the whole file where that is smaller), read at its place without a
// move of the file's own position: a file read from start to end costs a call for every
// piece. Not with BV_STORAGE_FAST_PATHS=0 at the open, nor for an encrypted file, which
// reads runs of the buffer's size through the decrypting read at the mark.
constexpr std::uint32_t kTextReadPiece = 262144;

// Text is UTF-8 bytes and is never converted here, except that reads may turn LF into CR
// (lfToCr) and writes may turn a CR line end into LF (lfLineEnds) or CR LF (crlfLineEnds).
//
// The buffer serves reading or writing. While it holds output, the file's own position
// stays at the start of the waiting bytes and bufferedMark follows the writes; while it
// holds input, bufferStart and bufferCount say which aligned run of the file it holds.
// Switching between the two (a read after writes, a write after reads, a SetMark) writes
// the waiting output first. Close and Dispose write waiting output. One thread.
class CTextFile : public CXDataFile {
 public:
  CTextFile();
  ~CTextFile() override;

  // Close (writing waiting output), frees the buffer, then as the data file.
  void Dispose() override;
  // A copy on a duplicate descriptor with an empty buffer of the same size: waiting
  // output stays with the original (it is written once, by the original's Close).
  CObject* Clone() override;
  // Opens with the data file's retry, hinting a sequential scan. A file opened for
  // reading alone notes its length (knownLength); the position starts at 0.
  OSErr Open(std::uint32_t access) override;
  // Writes waiting output, then closes. A failed write is returned with the file left
  // open; written is cleared, so a second Close (or Dispose) closes without writing.
  OSErr Close() override;
  // knownLength while the file is open for reading, else the data file's length (waiting
  // output not counted).
  OSErr GetEOF(std::uint32_t* length) override;
  // Writes the output waiting in the buffer (it lies before the new end, at the mark) and
  // drops buffered input, then sets the length; the mark is left at the new end.
  OSErr SetLength(std::uint32_t length) override;
  // Modes 0 (from the start), 1 (from the mark) and 2 (from the end); any other mode is a
  // broken invariant. With a buffer, waiting output is written first and both the
  // buffered mark and the file's position move.
  OSErr SetMark(std::int64_t offset, std::int16_t mode) override;
  // bufferedMark while there is a buffer, else the file's position.
  OSErr GetMark(std::uint32_t* position) override;
  // Reads count bytes at the mark, through the buffer when there is one (a whole aligned
  // run of bufferSize bytes is read, and decrypted, at a time; see kTextReadPiece). -39
  // when the file ends first (the bytes before its end are delivered). With lfToCr every
  // LF delivered becomes CR.
  OSErr ReadSome(void* buffer, std::uint32_t count) override;
  // The byte at the mark when the read buffer holds it before the file's known end, the
  // mark moved past it (as ReadSome of one byte would); false, nothing moved, otherwise.
  // Line reading takes its bytes so, each without a call through ReadSome.
  bool TakeBufferedByte(std::uint8_t& byte) {
    if (!buffer || bufferHoldsOutput || knownLength == kUnknownTextLength || bufferedMark >= knownLength ||
        bufferedMark < bufferStart || bufferedMark - bufferStart >= std::uint32_t(bufferCount))
      return false;
    byte = std::uint8_t(buffer[bufferedMark - bufferStart]);
    if (lfToCr && byte == '\n') byte = '\r';
    ++bufferedMark;
    return true;
  }
  // The bytes the read buffer holds from the mark up to the file's known end, to be taken
  // without a read (*bytes points at the first): none without a read buffer, while it holds
  // output, with lfToCr (whose bytes change as they are taken) or with gFastPaths.textLineRuns off.
  std::uint32_t BufferedRun(const char** bytes) const {
    if (!gFastPaths.textLineRuns || !buffer || bufferHoldsOutput || lfToCr || knownLength == kUnknownTextLength ||
        bufferedMark >= knownLength || bufferedMark < bufferStart ||
        bufferedMark - bufferStart >= std::uint32_t(bufferCount))
      return 0;
    *bytes = buffer + (bufferedMark - bufferStart);
    return std::min(std::uint32_t(bufferCount) - (bufferedMark - bufferStart), knownLength - bufferedMark);
  }
  // Moves the mark past count bytes of BufferedRun's run.
  void SkipBuffered(std::uint32_t count) { bufferedMark += count; }
  // Appends to the buffer while it has room, writing the waiting bytes out when it fills;
  // without a buffer (or for runs larger than it) writes directly.
  OSErr WriteSome(const void* bytes, std::uint32_t count) override;

  // size > 0 installs an empty buffer of that size, 0 frees the buffer. Output waiting in
  // a buffer being replaced is written first, and the file is left at the mark.
  virtual void SetBufferSize(std::int32_t size);
  // Reads one line at the mark into buffer (at most maximum bytes, no terminating zero)
  // and returns its length, or a negative OSErr. The line keeps its delimiter; delimiter
  // kAnyLineEnd ends a line at CR (a following LF is consumed, not stored) or at LF. With
  // another delimiter an LF is dropped (and lineEndKind becomes kLFLineEnds when the
  // delimiter is CR). A UTF-8 byte-order mark starting the line is dropped. markupMode
  // skips leading blanks and tabs and ends a line before a '<' that is not its first byte.
  // Reaching maximum or the end of the file returns what was read.
  virtual std::int32_t ReadLine(char* buffer, std::int32_t maximum, std::uint8_t delimiter);
  // Reads the line before the mark: scans back from mark - 2 to just after the previous
  // delimiter byte (or to 0), sets *start to that position and reads the line there with
  // ReadLine. Callers step back by setting the mark to *start before the next call.
  virtual std::int32_t ReadPreviousLine(char* buffer, std::int32_t maximum, std::uint8_t delimiter,
                                        std::uint32_t* start);
  // Writes length bytes of text (length -1: up to its zero) and a line end chosen by
  // delimiter: kLineEndCRLF, kLineEndCROnly, kLineEndNone, or that byte. With lfLineEnds a
  // CR delimiter is written as LF. A CR delimiter is followed by LF in the buffer, and
  // on the direct path when crlfLineEnds is set. The first failure is returned.
  virtual OSErr WriteLine(const char* text, std::int32_t length, std::uint8_t delimiter);
  // Formats with the system's printf engine and writes the result as a line ending in CR.
  virtual OSErr PrintLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // A new handle holding the whole file (a closed file is opened for reading and closed
  // again); null when it cannot be read. The caller owns the handle.
  virtual Handle GetContents();

  // Writes the waiting output, if any, and empties the buffer; the write's result or 0.
  // (Unlike CFile::Flush this does not force the data to the device.)
  OSErr Flush();

  // Switches set by the file's owner before reading or writing.
  bool lfToCr = false;        // reads turn every LF into CR
  bool markupMode = false;    // ReadLine skips leading blanks and tabs and splits before '<'
  bool lfLineEnds = false;    // a CR line delimiter is written as LF
  bool crlfLineEnds = false;  // a CR line delimiter is followed by LF on the direct path
  // kLFLineEnds once ReadLine with the delimiter CR met an LF; 0 before.
  std::int16_t lineEndKind = 0;

 protected:
  CTextFile(const CTextFile&) = default;

  // Writes bytes at the file's own position with the data file's (encrypting) write and
  // keeps bufferedMark in step.
  OSErr WriteDirect(const void* bytes, std::uint32_t count);
  // Fills the buffer with the aligned run holding position of a file length bytes long.
  // 0 or the read's error (the buffer then holds nothing).
  OSErr Refill(std::uint32_t position, std::uint32_t length);
  // Empties a buffer that holds input, so it may take output, and brings the file's own
  // position back to the mark.
  OSErr PrepareBufferForOutput();

  char* buffer = nullptr;            // owned; none when the file is unbuffered
  std::int32_t bufferSize = 0;
  std::uint32_t bufferStart = 0;     // file offset of buffer[0] while it holds input
  std::int32_t bufferCount = 0;      // valid input bytes, or output bytes waiting
  bool bufferHoldsOutput = false;    // bufferCount counts waiting output
  std::uint32_t knownLength = kUnknownTextLength;
  bool written = false;              // something was written since the file was opened
  std::uint32_t bufferedMark = 0;    // the position while a buffer is in use
  bool readsInPieces = false;        // kTextReadPiece applies: decided at open
};

// The line rules shared by the text file on disk and the text file in memory: reading a
// line under its delimiter, finding the start of the previous line, and the bytes that
// end a written line. Each file supplies a byte source over its own storage.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <cstring>

#include "foundation/types.h"

// A byte source has:
//   std::uint32_t Length();          the end of the text
//   std::uint32_t Position();        the current position
//   OSErr Next(std::uint8_t& byte);  reads the byte at the position and steps past it
//   OSErr Seek(std::uint32_t to);    moves the position
// and may have, for bytes it holds in memory:
//   std::uint32_t Run(const char** bytes);  the bytes at the position it can hand out at once
//   void Skip(std::uint32_t count);         steps past count of them

namespace text_lines {

constexpr std::uint8_t kCR = '\r';
constexpr std::uint8_t kLF = '\n';

// A read error as ReadLine reports it: always negative, so that callers testing n < 0
// never take an untranslated (positive) code for a count.
inline std::int32_t ErrorCount(OSErr error) { return error < 0 ? error : -error; }

// The count of the leading bytes of a run that a line stores as they are, none of them an LF
// or the byte that ends the line (delimiter, or CR when it is kAnyLineEnd).
inline std::uint32_t OrdinaryBytes(const char* run, std::uint32_t count, std::uint8_t delimiter) {
  const char stop = char(delimiter != 0 ? delimiter : kCR);
  if (stop == char(kLF)) {
    const void* end = std::memchr(run, kLF, count);
    return end ? std::uint32_t(static_cast<const char*>(end) - run) : count;
  }
  std::uint32_t k = 0;
  while (k < count && run[k] != stop && run[k] != char(kLF)) ++k;
  return k;
}

template <class Source>
concept RunSource = requires(Source& source, const char** bytes) {
  { source.Run(bytes) } -> std::same_as<std::uint32_t>;
  source.Skip(std::uint32_t(0));
};

template <class Source>
std::int32_t ReadLine(Source& source, char* out, std::int32_t maximum, std::uint8_t delimiter, bool markupMode,
                      std::int16_t& lineEndKind) {
  const std::uint32_t length = source.Length();
  std::uint32_t p = source.Position();
  std::int32_t n = 0;
  bool atLineStart = true;
  while (p < length && n < maximum) {
    if constexpr (RunSource<Source>) {
      // Ordinary bytes are stored as one copy, the rules below taking only the bytes that
      // end the line. A line that starts with 0xEF (perhaps a byte-order mark) takes its
      // first three bytes one by one.
      const char* run = nullptr;
      std::uint32_t count = markupMode ? 0 : source.Run(&run);
      if (count > 0 && (n >= 3 || std::uint8_t(n > 0 ? out[0] : run[0]) != 0xEF)) {
        count = std::min({count, length - p, std::uint32_t(maximum - n)});
        const std::uint32_t k = OrdinaryBytes(run, count, delimiter);
        // The delimiter itself within the run ends the line as the rules below end it: stored
        // and stepped past, in the same copy (no byte-order mark can be completed by it, the
        // line having no mark to start it).
        if (k < count && delimiter != 0 && std::uint8_t(run[k]) == delimiter) {
          std::memcpy(out + n, run, k + 1);
          source.Skip(k + 1);
          return n + std::int32_t(k + 1);
        }
        if (k > 0) {
          std::memcpy(out + n, run, k);
          n += std::int32_t(k);
          p += k;
          source.Skip(k);
          continue;
        }
      }
    }
    std::uint8_t c = 0;
    if (OSErr error = source.Next(c)) return ErrorCount(error);
    ++p;  // a byte taken moves the source on by one
    if (markupMode && atLineStart) {
      if (c == ' ' || c == '\t') continue;
      atLineStart = false;
    }
    if (delimiter != 0 && delimiter != kLF && c == kLF) {
      if (delimiter == kCR) lineEndKind = 3;
      continue;
    }
    if (markupMode && c == '<' && n > 0) {
      // The '<' begins the next line.
      if (OSErr error = source.Seek(p - 1)) return ErrorCount(error);
      return n;
    }
    out[n++] = char(c);
    if (n == 3 && std::uint8_t(out[0]) == 0xEF && std::uint8_t(out[1]) == 0xBB && std::uint8_t(out[2]) == 0xBF) {
      n = 0;  // a byte-order mark starting the line
      continue;
    }
    if (delimiter != 0) {
      if (c == delimiter) break;
      continue;
    }
    if (c == kLF) break;
    if (c == kCR) {
      if (p < length) {
        std::uint8_t next = 0;
        if (OSErr error = source.Next(next)) return ErrorCount(error);
        if (next != kLF) {
          if (OSErr error = source.Seek(p)) return ErrorCount(error);
        }
      }
      break;
    }
  }
  return n;
}

// Sets start to the beginning of the line that ends just before the position: scans back
// from position - 2 to just after the previous delimiter byte, or to 0. A position below
// 2 gives 0. The source is left at start.
template <class Source>
OSErr FindPreviousLineStart(Source& source, std::uint8_t delimiter, std::uint32_t& start) {
  std::uint32_t position = source.Position();
  start = 0;
  for (std::uint32_t q = position >= 2 ? position - 2 : 0; position >= 2; --q) {
    if (OSErr error = source.Seek(q)) return error;
    std::uint8_t c = 0;
    if (OSErr error = source.Next(c)) return error;
    if (c == delimiter) {
      start = q + 1;
      break;
    }
    if (q == 0) break;
  }
  return source.Seek(start);
}

// The bytes that end a line for delimiter (after the lfLineEnds rule): kLineEndCRLF gives
// CR LF, kLineEndCROnly CR, kLineEndNone nothing, any other byte itself, followed by LF
// when it is CR and crGetsLF is set. Returns the count (0 to 2).
inline int LineEndBytes(std::uint8_t delimiter, bool crGetsLF, char out[2]) {
  switch (delimiter) {
    case 255:
      out[0] = char(kCR);
      out[1] = char(kLF);
      return 2;
    case 254:
      out[0] = char(kCR);
      return 1;
    case 253:
      return 0;
    default:
      out[0] = char(delimiter);
      if (delimiter == kCR && crGetsLF) {
        out[1] = char(kLF);
        return 2;
      }
      return 1;
  }
}

// Turns every LF among count bytes into CR (the lfToCr rule of reads).
inline void LFToCR(void* bytes, std::uint32_t count) {
  auto* p = static_cast<std::uint8_t*>(bytes);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (p[i] == kLF) p[i] = kCR;
  }
}

}  // namespace text_lines

/*
 * Moves text between UTF-8, UTF-16, Windows-1252 and Mac Roman, and checks or repairs UTF-8. Two
 * readers of UTF-8 serve it: SequenceLength looks at lead and continuation bytes alone and backs
 * the validity test and the repair, while NextUTF8Character decodes for the conversions, so C0 80
 * passes as valid yet decodes to two replacement characters. A conversion builds a new string, and
 * the in-place conversions then write that string back over the caller's text, cut to the room
 * given. Functions for text of unknown encoding test validity first and convert when it fails.
 */
#include "foundation/encodings.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "foundation/encodings_tables.h"
#include "foundation/encodings_utf8.h"
#include "foundation/log.h"
#include "foundation/pstring.h"

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

const std::uint8_t* Bytes(const void* bytes) { return static_cast<const std::uint8_t*>(bytes); }

bool IsContinuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The byte count of the sequence that a lead byte announces; 0 for a byte that cannot lead.
std::size_t AnnouncedLength(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC0 && lead < 0xE0) return 2;
  if (lead >= 0xE0 && lead < 0xF0) return 3;
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  return 0;
}

// The length of the well-formed sequence at p (its lead and continuation bytes all within
// the remaining bytes), or 0 when there is none.
std::size_t SequenceLength(const std::uint8_t* p, std::size_t remaining) {
  // Reads p[0] before it looks at remaining, so a caller passes at least one byte. The length test
  // comes ahead of the loop to keep the reads inside the range: E2 82 with 2 bytes remaining
  // announces 3 and gives 0.
  std::size_t length = AnnouncedLength(p[0]);
  if (length == 0 || length > remaining) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if (!IsContinuation(p[i])) return 0;
  return length;
}

void AppendUTF16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
    return;
  }
  // Above the BMP a character becomes a surrogate pair of ten bits each: U+1F600 less 0x10000 is
  // 0xF600, whose high bits 0x3D give D83D and whose low bits 0x200 give DE00.
  c -= 0x10000;
  out += static_cast<char16_t>(0xD800 | (c >> 10));
  out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
}

// Calls emit for every character of a UTF-8 range; a byte that does not begin a
// well-formed character gives the replacement character.
template <typename Emit>
void ForEachCharacter(const void* bytes, std::size_t count, Emit emit) {
  const std::uint8_t* p = Bytes(bytes);
  for (std::size_t at = 0; at < count;) {
    UTF8Character c = NextUTF8Character(p + at, count - at);
    emit(c.code < 0 ? kReplacementCharacter : char32_t(c.code));
    at += c.length;
  }
}

// An 8-bit code page whose bytes below 0x80 are ASCII.
std::string CodePageToUTF8(const void* bytes, std::size_t count, const char16_t (&high)[128], bool dropZeros) {
  std::string out;
  out.reserve(count);
  const std::uint8_t* p = Bytes(bytes);
  for (std::size_t i = 0; i < count; ++i) {
    if (p[i] == 0 && dropZeros) continue;
    AppendUTF8Character(out, p[i] < 0x80 ? UChar32(p[i]) : UChar32(high[p[i] - 0x80]));
  }
  return out;
}

// Characters below 0x80 and from 0xA0 to 0xFF have their own number as byte. The rest are looked
// for among the table's first 32 entries, the bytes 0x80 to 0x9F, so U+20AC comes back as 0x80.
char ToWindows1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i)
    if (kWindows1252HighCharacters[i] == c) return static_cast<char>(0x80 + i);
  return '?';
}

bool HoldsHighByte(const void* bytes, std::size_t count) {
  const std::uint8_t* p = Bytes(bytes);
  // Eight bytes at a time: any byte's high bit.
  std::size_t at = 0;
  for (; at + 8 <= count; at += 8)
    if (BytesAsWord(p + at, 8) & kLaneHighBits) return true;
  // The last 0 to 7 bytes. Lanes past the count are zero, so they cannot raise a false alarm, and
  // an empty tail gives 0.
  return (BytesAsWord(p + at, count - at) & kLaneHighBits) != 0;
}

// Bytes that mark undeclared text as Mac Roman: a dagger, bullet or not-equal sign there,
// rare in the Windows code page.
bool LooksLikeMacRoman(const void* bytes, std::size_t count) {
  const std::uint8_t* p = Bytes(bytes);
  return std::any_of(p, p + count, [](std::uint8_t b) { return b == 0xA0 || b == 0xA5 || b == 0xAD; });
}

// The length that remains of text once cut to limit bytes by the cutting rule.
std::size_t CutToLimit(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  return UTF8CutLength(reinterpret_cast<const unsigned char*>(text.data()), limit);
}

// One byte of the buffer goes to the length byte. Size 0 is handled apart because the unsigned
// subtraction would wrap to a huge limit.
std::size_t PStrBufferLimit(std::size_t bufferSize) { return bufferSize == 0 ? 0 : bufferSize - 1; }

}  // namespace

// --- UTF-8 checks and cuts ---------------------------------------------------------------

bool IsValidUTF8(const void* bytes, std::size_t count) {
  const std::uint8_t* p = Bytes(bytes);
  for (std::size_t at = 0; at < count;) {
    std::size_t length = SequenceLength(p + at, count - at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

bool IsASCII(const void* bytes, std::size_t count, const void* buffer, std::size_t bufferLength) {
  const std::uint8_t* start = Bytes(bytes);
  const std::uint8_t* end = start + count;
  if (buffer) {
    const std::uint8_t* bufferStart = Bytes(buffer);
    const std::uint8_t* bufferEnd = bufferStart + bufferLength;
    start = std::max(start, bufferStart);
    end = std::min(end, bufferEnd);
    // A range wholly outside the buffer leaves start at or past end; returning here keeps the
    // negative difference from becoming a huge count below.
    if (start >= end) return true;
  }
  return !HoldsHighByte(start, static_cast<std::size_t>(end - start));
}

// The text's own length serves as the limit, so a shorter result means an unfinished last
// sequence: 61 62 E2 82 goes from 4 to 2. The length byte alone is written.
void TrimPartialUTF8(StringPtr text) { text[0] = static_cast<unsigned char>(UTF8CutLength(text + 1, text[0])); }

void RepairUTF8(void* bytes, std::size_t count) {
  auto* p = static_cast<std::uint8_t*>(bytes);
  for (std::size_t at = 0; at < count;) {
    std::size_t length = SequenceLength(p + at, count - at);
    if (length == 0) {
      // Moves on by one byte, not by the announced length, so a good character right after a bad
      // lead survives: C3 28 becomes "?(".
      p[at++] = '?';
      continue;
    }
    // The replacement also has three bytes, which keeps the byte count of the text unchanged.
    if (length == 3 && p[at] == 0xEF && p[at + 1] == 0xBF && p[at + 2] == 0xBF) {
      p[at] = 0xE2;
      p[at + 1] = 0x81;
      p[at + 2] = 0x82;
    }
    at += length;
  }
}

const char* UTF8Skip(const char* text, std::size_t n) {
  const char* p = text;
  for (std::size_t counted = 0; counted < n && *p;) {
    std::size_t length = AnnouncedLength(static_cast<std::uint8_t>(*p));
    if (length == 0) {
      LogMessage("[ERROR] bad utf8");
      ++p;
      continue;
    }
    // Step byte by byte so that a sequence cut short by the terminator stops there.
    for (std::size_t i = 0; i < length && *p; ++i) ++p;
    ++counted;
  }
  return p;
}

const char* UTF8LastChars(const char* bytes, std::size_t count, std::size_t n) {
  const char* end = bytes + count;
  if (n == 0) return end;
  // A character takes at least one byte, so count bytes cannot hold more than count characters.
  if (n >= count) return bytes;
  std::size_t counted = 0;
  for (const char* p = end; p > bytes;) {
    --p;
    // Walking backwards, a character is counted at its first byte. In 61 20 C3 A9 with n = 2, A9
    // is passed over, C3 counts one and 20 counts two, giving offset 1.
    if (!IsContinuation(static_cast<std::uint8_t>(*p)) && ++counted == n) return p;
  }
  return bytes;
}

// --- Conversions -------------------------------------------------------------------------

std::u16string UTF8ToWide(const void* bytes, std::size_t count) {
  std::u16string out;
  // Enough for the whole result: a sequence of one to three bytes gives one unit, four bytes give
  // two, and a malformed byte gives one.
  out.reserve(count);
  ForEachCharacter(bytes, count, [&out](char32_t c) { AppendUTF16(out, c); });
  return out;
}

std::u16string UTF8StringToWide(std::string text) { return UTF8ToWide(text.data(), text.size()); }

std::string WideToUTF8(const char16_t* text, std::size_t count) {
  std::string out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    char32_t c = text[i];
    // The pair test comes before the test for a lone surrogate, and checks i + 1 before reading
    // there. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600, and the extra ++i consumes the
    // second half.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = kReplacementCharacter;
    }
    AppendUTF8Character(out, UChar32(c));
  }
  return out;
}

std::string UTF8ToANSI(const void* bytes, std::size_t count) {
  std::string out;
  out.reserve(count);
  ForEachCharacter(bytes, count, [&out](char32_t c) { out += ToWindows1252(c); });
  return out;
}

std::string ANSIToUTF8(const void* bytes, std::size_t count) {
  return CodePageToUTF8(bytes, count, kWindows1252HighCharacters, false);
}

// Each character shrinks to one byte, so the result is never longer than the source and the limit
// of 255 cuts nothing.
void PStrUTF8ToANSI(StringPtr text) { StringToPStr(UTF8ToANSI(text + 1, text[0]), text, 255); }

std::string EnsureUTF8String(const void* bytes, std::size_t count) {
  if (IsValidUTF8(bytes, count)) return std::string(static_cast<const char*>(bytes), count);
  return ANSIToUTF8(bytes, count);
}

// Differs from EnsureUTF8String in what happens to invalid text: "caf" followed by E9 gives "caf?"
// here and a proper e acute there.
std::string UTF8OrANSIString(const void* bytes, std::size_t count) {
  if (IsValidUTF8(bytes, count)) return std::string(static_cast<const char*>(bytes), count);
  return UTF8ToANSI(bytes, count);
}

void PStrCopyUTF8OrANSI(ConstStr255Param source, StringPtr destination, std::size_t limit) {
  StringToPStr(UTF8OrANSIString(source + 1, source[0]), destination, limit);
}

void PStrFitUTF8(ConstStr255Param source, StringPtr destination) {
  constexpr std::size_t kFitLimit = 9;
  // The source is shortened, not the result, and tested anew each time. Four euro signs (12 bytes)
  // fail at 12; at 11 and 10 the broken tail makes the whole text convert from the ANSI code page,
  // which is longer still; at 9 three whole signs fit. An empty source gives an empty result, so
  // the count never falls below zero.
  std::size_t sourceLength = source[0];
  std::string fitted = EnsureUTF8String(source + 1, sourceLength);
  while (fitted.size() > kFitLimit) fitted = EnsureUTF8String(source + 1, --sourceLength);
  StringToPStr(fitted, destination, kFitLimit);
}

std::string MacRomanToUTF8(const void* bytes, std::size_t count) {
  return CodePageToUTF8(bytes, count, kMacRomanHighCharacters, true);
}

void PStrMacRomanToUTF8(StringPtr text, std::size_t bufferSize) {
  // Text of ASCII bytes is left untouched, even when longer than bufferSize allows or when it
  // holds zero bytes.
  if (!HoldsHighByte(text + 1, text[0])) return;
  StringToPStr(MacRomanToUTF8(text + 1, text[0]), text, PStrBufferLimit(bufferSize));
}

std::string GuessedEncodingToUTF8(const void* bytes, std::size_t count) {
  // Validity has to be tested before the Mac Roman marks, because A0, A5 and AD are also
  // continuation bytes: C3 A0 is a valid a grave.
  if (IsValidUTF8(bytes, count)) return std::string(static_cast<const char*>(bytes), count);
  if (LooksLikeMacRoman(bytes, count)) return MacRomanToUTF8(bytes, count);
  return ANSIToUTF8(bytes, count);
}

void EnsureUTF8(StringPtr text, std::size_t bufferSize) {
  // Valid text returns here uncut, whatever bufferSize says; the limit applies to converted text.
  if (IsValidUTF8(text + 1, text[0])) return;
  StringToPStr(GuessedEncodingToUTF8(text + 1, text[0]), text, PStrBufferLimit(bufferSize));
  TrimPartialUTF8(text);
}

void EnsureUTF8Buffer(char* buffer, std::int16_t* length) {
  // A negative length counts as empty, which is valid, so the function returns with buffer and
  // length as they were.
  std::size_t count = *length > 0 ? static_cast<std::size_t>(*length) : 0;
  if (IsValidUTF8(buffer, count)) return;
  std::string converted = GuessedEncodingToUTF8(buffer, count);
  // Conversion can triple the byte count, so the cut comes before the copy. With kept at most
  // 1020, the terminator falls inside the 1021 bytes required and the length fits 16 bits.
  std::size_t kept = CutToLimit(converted, kEnsureUTF8BufferMax);
  std::memcpy(buffer, converted.data(), kept);
  buffer[kept] = '\0';
  *length = static_cast<std::int16_t>(kept);
}

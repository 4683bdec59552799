// Text encodings: the UTF-8 checks and cuts, the conversions between UTF-8, UTF-16, the
// ANSI code page (Windows-1252 here) and Mac Roman, the guess that makes text of an
// undeclared encoding UTF-8, case changes through UTF-16 and the shell's URL opener.
// Text inside the system is UTF-8; the other encodings meet it only at the edges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/types.h"

// --- UTF-8 checks and cuts ---------------------------------------------------------------

// True when every byte of 0x80 or above begins a sequence with the right number of
// continuation bytes inside the range (overlong forms and surrogates are not tested).
bool IsValidUTF8(const void* bytes, std::size_t count);

// True when no byte of the range is 0x80 or above (an empty range is true). With an
// enclosing buffer the range is first clipped to it.
bool IsASCII(const void* bytes, std::size_t count, const void* buffer = nullptr, std::size_t bufferLength = 0);

// A word's eight byte lanes: one in each lane's low bit (a byte times it fills every lane;
// lanes of 0 or 1 times it sum into the top lane), and each lane's high bit.
constexpr std::uint64_t kByteLanes = 0x0101010101010101ULL;
constexpr std::uint64_t kLaneHighBits = 0x80 * kByteLanes;

// Up to eight bytes (count at most 8) as one word, each byte in a lane of its own and the
// lanes past count zero: word-at-a-time tests of the tail of a text.
inline std::uint64_t BytesAsWord(const void* bytes, std::size_t count) {
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  if (count == 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
  }
  std::uint64_t word = 0;
  std::size_t at = 0;
  if (count & 4) {
    std::uint32_t part;
    std::memcpy(&part, p, sizeof part);
    word = part;
    at = 4;
  }
  if (count & 2) {
    std::uint16_t part;
    std::memcpy(&part, p + at, sizeof part);
    word |= std::uint64_t(part) << (8 * at);
    at += 2;
  }
  if (count & 1) word |= std::uint64_t(p[at]) << (8 * at);
  return word;
}

// The first count lanes of word (count at most 8) written as bytes, as BytesAsWord reads
// them.
inline void WordAsBytes(std::uint64_t word, void* bytes, std::size_t count) {
  auto* p = static_cast<std::uint8_t*>(bytes);
  if (count == 8) {
    std::memcpy(p, &word, sizeof word);
    return;
  }
  std::size_t at = 0;
  if (count & 4) {
    const auto part = std::uint32_t(word);
    std::memcpy(p, &part, sizeof part);
    at = 4;
  }
  if (count & 2) {
    const auto part = std::uint16_t(word >> (8 * at));
    std::memcpy(p + at, &part, sizeof part);
    at += 2;
  }
  if (count & 1) p[at] = std::uint8_t(word >> (8 * at));
}

// Drops a trailing incomplete UTF-8 sequence of a Str255 in place (the cutting rule).
void TrimPartialUTF8(StringPtr text);

// In place: every byte of 0x80 or above that does not begin a well-formed sequence
// becomes '?', and EF BF BF (U+FFFF, not allowed in XML) becomes E2 81 82 (U+2042).
void RepairUTF8(void* bytes, std::size_t count);

// The position after the first n characters of a zero-terminated text (or its
// terminator). A byte that cannot lead is logged ("[ERROR] bad utf8"), stepped over and
// not counted.
const char* UTF8Skip(const char* text, std::size_t n);

// The start of the last n characters of a byte range: its end for n = 0, its start when
// n is not less than its byte count.
const char* UTF8LastChars(const char* bytes, std::size_t count, std::size_t n);

// --- Conversions -------------------------------------------------------------------------
// Malformed UTF-8 decodes as U+FFFD, one per byte that does not begin a well-formed
// sequence; characters that an 8-bit code page lacks become '?'.

std::u16string UTF8ToWide(const void* bytes, std::size_t count);
std::u16string UTF8StringToWide(std::string text);
// Unpaired surrogates become U+FFFD.
std::string WideToUTF8(const char16_t* text, std::size_t count);

std::string UTF8ToANSI(const void* bytes, std::size_t count);
std::string ANSIToUTF8(const void* bytes, std::size_t count);

// A Str255 converted from UTF-8 to the ANSI code page in place. Lossy (characters the
// code page lacks become '?'): never the form in which passwords are hashed or compared.
void PStrUTF8ToANSI(StringPtr text);

// Unchanged when valid UTF-8, otherwise converted from the ANSI code page.
std::string EnsureUTF8String(const void* bytes, std::size_t count);
// Unchanged when valid UTF-8, otherwise through UTF8ToANSI (each malformed byte a '?').
std::string UTF8OrANSIString(const void* bytes, std::size_t count);

// The source unchanged when valid UTF-8, otherwise through UTF8ToANSI, copied into
// destination cut to at most limit bytes (and 255) by the cutting rule.
void PStrCopyUTF8OrANSI(ConstStr255Param source, StringPtr destination, std::size_t limit);

// The source made UTF-8 (from the ANSI code page when not valid), redone from a source one
// byte shorter while the result is longer than 9 bytes, into destination.
void PStrFitUTF8(ConstStr255Param source, StringPtr destination);

// Mac Roman (0x85 read as an ellipsis and 0x92 as a right single quotation mark, as in
// the Windows code page) to UTF-8; zero bytes are dropped.
std::string MacRomanToUTF8(const void* bytes, std::size_t count);

// A Str255 known to be Mac Roman made UTF-8 in place when it holds a byte of 0x80 or
// above, cut to bufferSize - 1 bytes (and 255) by the cutting rule.
void PStrMacRomanToUTF8(StringPtr text, std::size_t bufferSize);

// The encoding guess: for text that is not valid UTF-8, Mac Roman when it holds a byte
// 0xA0, 0xA5 or 0xAD, otherwise the ANSI code page. Valid UTF-8 is returned unchanged.
std::string GuessedEncodingToUTF8(const void* bytes, std::size_t count);

// A Str255 made UTF-8 in place by the encoding guess, cut to bufferSize - 1 bytes (and
// 255) by the cutting rule.
void EnsureUTF8(StringPtr text, std::size_t bufferSize);

// The largest text that EnsureUTF8Buffer writes back (its buffer holds one byte more).
constexpr std::size_t kEnsureUTF8BufferMax = 1020;
// A zero-terminated buffer of length bytes made UTF-8 in place by the encoding guess,
// cut to at most 1020 bytes on a character boundary, terminated, and length updated.
// The buffer holds at least 1021 bytes.
void EnsureUTF8Buffer(char* buffer, std::int16_t* length);

// --- Case ----------------------------------------------------------------------------------
// Case changes use the Unicode simple case mappings, character by character.

// A UTF-8 Str255 upper-cased in place, cut to 255 bytes on a character boundary when it
// grows.
void PStrToUpper(StringPtr text);

// Lower-cases n bytes of UTF-8 in place. A character whose lower-case form has another
// byte count is left as it was (and "[ERROR] case change changed code unit count" is
// logged), so nothing outside the range is written and the text stays whole.
void LowercaseUTF8InPlace(void* bytes, std::size_t n);

// Modes of UTF8ToWideHandle.
constexpr int kCaseUpper = 1;
constexpr int kCaseLower = -1;
constexpr int kCaseProper = 2;  // the first character and each after a blank upper-cased

// A new Handle of the UTF-16 text of a byte range (no terminator), case-changed by mode
// (any other mode: unchanged); MemError is 0. The caller disposes of it.
Handle UTF8ToWideHandle(const void* bytes, std::size_t count, int mode);
// A new Handle of the UTF-8 bytes of a UTF-16 range (no terminator).
Handle WideToUTF8Handle(const char16_t* text, std::size_t count);

// --- Shell ---------------------------------------------------------------------------------

// Modes of OpenURL: the scheme put in front of a text that has none.
constexpr int kOpenURLHttp = 0;
constexpr int kOpenURLHttps = 2;
// any other mode: "mailto:"

// Opens a link in the desktop's default handler. A text without ':' first gets the
// scheme of mode; the text then passes through LocaliseSpelling. Only http, https and
// mailto links are opened; others are logged and refused. True when handed on.
bool OpenURL(ConstStr255Param text, int mode);

// Hands count bytes of a UTF-8 link to "xdg-open" (argument vector, no shell). Only http,
// https and mailto links are opened; others are logged and refused. True when started.
bool ShellOpen(const char* text, std::size_t count);

// Length-prefixed strings (Str255): the one rule by which UTF-8 text is cut, interned
// literals, copies and conversions to and from C strings, caseless comparison and '@'
// matching, find/delete/replace, and strings held in handles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/short_move.h"
#include "foundation/types.h"

// The cutting rule: the length that remains of text[0..length) once a trailing incomplete
// UTF-8 sequence is dropped. A last byte below 0x80 stays; a last lead byte goes; a last
// continuation byte goes with the lead byte before it (a lead of three or four bytes) or
// with the two bytes before it (a lead of four bytes) - wherever that lead stands, the
// very start included. Every cut of a text to a byte limit applies it after cutting.
std::size_t UTF8CutLength(const unsigned char* text, std::size_t length);
// The text cut to at most limit bytes by that rule: never inside a UTF-8 sequence.
std::string CutUTF8(const std::string& text, std::size_t limit);

// The interned Str255 of a literal written as "pText" (a leading 'p' is skipped). Equal
// texts give the same pointer; the copies live for the whole process. Any thread may
// intern (insertion takes a lock); after the first call a literal costs one hash lookup.
ConstStr255Param PStrConstant(const char* literal);
// The interned copy of a length-prefixed text, by the same rules: what must outlive the
// object it was read from (the name an operand tree keeps of an identifier).
ConstStr255Param PStrIntern(ConstStr255Param text);
// Offers count distinct length-prefixed texts, living for the process, at texts +
// offsets[i] in ascending byte order of their texts, as the interned copies of those texts:
// searched in place by bisection, nothing copied or hashed. True when they are: nothing
// was interned yet and no other seed was offered. False: the caller interns each itself.
bool PStrInternSeed(const unsigned char* texts, const std::uint16_t* offsets, std::size_t count);

// Copies a C string into destination, at most min(limit, 255) bytes. When the copy
// stopped at the limit, the cutting rule is applied. Returns the number of bytes copied
// before that cut.
int CToPStr(const char* source, StringPtr destination, int limit = 255);
// Copies text into destination, at most min(limit, 255) bytes; a text that does not fit is
// cut by the cutting rule. The text may lie inside destination. Returns the length stored.
std::size_t StringToPStr(std::string_view text, StringPtr destination, std::size_t limit = 255);
// The text of a length-prefixed string as a standard string.
std::string PStrToString(ConstStr255Param text);

// Copies source into a destination buffer of size bytes (length byte included); a
// source that does not fit is cut to size - 1 bytes by the cutting rule. The two may
// overlap. Inline: every short text a record reads in place is one.
// PStrCopyMax's cut, of a source longer than size - 1 bytes (size at least 1).
void PStrCopyCut(ConstStr255Param source, StringPtr destination, int size);
inline void PStrCopyMax(ConstStr255Param source, StringPtr destination, int size) {
  if (size < 1) return;
  const int n = source[0] + 1;
  if (size < n) {
    PStrCopyCut(source, destination, size);
    return;
  }
  MoveShortBytes(destination, source, std::size_t(n));
}

// In place: the text moves down one byte and a zero follows it. Returns the buffer.
char* PToCStr(StringPtr text);
// In place: the text (at most 255 bytes) moves up one byte behind its length.
StringPtr CToPStrInPlace(char* text);
// Copies the text and a terminating zero into destination (256 bytes are enough).
char* PToCStrCopy(ConstStr255Param source, char* destination);

// A new handle of length + 1 bytes holding the string (length byte included); null for a
// null string.
Handle NewString(ConstStr255Param text);
// Sizes the handle to length + 1 bytes when it differs and copies the string into it.
void SetString(Handle handle, ConstStr255Param text);

// Caseless comparison (only ASCII a-z fold): -1, 0 or 1. A position past a string's end
// counts as the byte 0; equal up to the shorter length puts the shorter first. Inline:
// every name-table search compares names this way, and bytes equal as they stand are not
// folded.
inline std::int16_t PStrCompare(ConstStr255Param a, ConstStr255Param b) {
  const int common = a[0] < b[0] ? a[0] : b[0];
  for (int i = 1; i <= common; ++i) {
    const unsigned char ca = a[i];
    const unsigned char cb = b[i];
    if (ca == cb) continue;
    const int fa = ca >= 'a' && ca <= 'z' ? ca - 32 : ca;
    const int fb = cb >= 'a' && cb <= 'z' ? cb - 32 : cb;
    if (fa != fb) return fa < fb ? -1 : 1;
  }
  return static_cast<std::int16_t>(a[0] < b[0] ? -1 : (a[0] > b[0] ? 1 : 0));
}
std::int16_t PStrCompareC(ConstStr255Param a, const char* b);

// 0 when s matches the pattern, else -1 or 1 as PStrCompare. A '@' in the pattern ends the
// comparison as a match ("Duvi@" matches every text beginning with "Duvi"); a pattern of
// more than 2 bytes of the form "@inner@" matches when inner occurs anywhere in s.
std::int16_t PStrMatch(ConstStr255Param s, ConstStr255Param pattern);
std::int16_t PStrMatchC(ConstStr255Param s, const char* pattern);
// As PStrMatch, and '?' in either string matches any byte, '@' in either string ends the
// comparison as a match.
std::int16_t PStrMatchWild(ConstStr255Param s, ConstStr255Param pattern);

// PStrCompare on two byte ranges, with '@' at the start of one range matching an empty
// other range.
std::int16_t CompareBytesCaseless(const void* a, std::int32_t aLength, const void* b, std::int32_t bLength);
// As CompareBytesCaseless, and a '@' in either range ends the comparison as equal.
std::int16_t CompareBytesCaselessAt(const void* a, std::int32_t aLength, const void* b, std::int32_t bLength);

// The first 1-based position at or after start that holds the byte, else 0.
std::int16_t PStrFindChar(ConstStr255Param text, unsigned char byte, int start);
// The 1-based position where word matches text caselessly (as PStrMatch of word + "@"),
// else 0. A '@' in the text (other than its last byte) matches nothing.
std::int16_t PStrPos(ConstStr255Param text, ConstStr255Param word);
// The 1-based position of the first case-sensitive occurrence of word in text, else 0.
std::int16_t PStrPosExact(ConstStr255Param word, ConstStr255Param text);

// Removes the first min(n, length) bytes when n is positive.
void PStrDeleteFront(StringPtr text, int n);
// Replaces every occurrence of find, left to right, continuing after each replacement;
// case-sensitive. The result is cut to 255 bytes by the cutting rule; an empty find
// changes nothing.
void PStrReplaceAll(StringPtr text, ConstStr255Param find, ConstStr255Param replacement);
// When the text is longer than maximum, removes length - maximum bytes starting at the
// 1-based position and writes '-' there, so that the text has exactly maximum bytes.
void PStrAbbreviate(StringPtr text, int position, int maximum);
// Every blank and every '@' becomes '_'.
void SpacesToUnderscores(StringPtr text);

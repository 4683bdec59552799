/*
 * Works on byte strings whose first byte holds the length, so a text has at most 255 bytes and its
 * positions count from 1. Copies and conversions that may shorten a text pass through
 * UTF8CutLength, which keeps a cut from leaving half a character. Matching goes through
 * MatchPattern or CompareByteRanges into CompareRanges, with mode bits choosing the wildcards.
 * Interning looks in an optional seed table and then in a hash set, both under one lock; a seed
 * has to be offered before the first text is interned.
 */
#include "foundation/pstring.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <string_view>
#include <unordered_set>

#include "foundation/memory.h"
#include "platform/thread_annotations.h"

namespace {

constexpr unsigned char kAt = '@';

// Folds towards upper case, as the inline PStrCompare does; the two must agree, because the
// direction decides whether '_' sorts before or after the letters.
unsigned char FoldCase(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }

std::int16_t Sign(int difference) { return difference < 0 ? -1 : (difference > 0 ? 1 : 0); }

// How the position-by-position comparison treats the wildcard bytes.
enum CompareMode : unsigned {
  kPlain = 0,
  kPatternAt = 1,  // a '@' in the second range ends the comparison as a match
  kEitherAt = 2,   // a '@' in either range ends the comparison as a match
  kEitherAny = 4,  // a '?' in either range matches any byte
};

// The caseless comparison behind every compare and match of this unit: positions past a
// range's end count as the byte 0; the first difference decides; with no difference, the
// shorter range comes first.
std::int16_t CompareRanges(const unsigned char* a, int aLength, const unsigned char* b, int bLength, unsigned mode) {
  const int longest = std::max(aLength, bLength);
  for (int i = 0; i < longest; ++i) {
    const unsigned char ca = i < aLength ? a[i] : 0;
    const unsigned char cb = i < bLength ? b[i] : 0;
    if ((mode & (kPatternAt | kEitherAt)) && i < bLength && cb == kAt) return 0;
    if ((mode & kEitherAt) && i < aLength && ca == kAt) return 0;
    // A '?' past the other range's end matches too, but the lengths still count: "AB?" against
    // "AB" passes all three positions and then gives 1.
    if ((mode & kEitherAny) && ((i < aLength && ca == '?') || (i < bLength && cb == '?'))) continue;
    const int difference = int(FoldCase(ca)) - int(FoldCase(cb));
    if (difference != 0) return Sign(difference);
  }
  // Reached with unequal lengths only when the extra bytes are 0 or were matched by '?'; another
  // extra byte has already differed from the padding 0.
  return Sign(aLength - bLength);
}

// The caseless search of "@inner@" patterns.
bool ContainsCaseless(const unsigned char* text, int textLength, const unsigned char* part, int partLength) {
  // A part longer than the text never enters the loop and so is not found.
  for (int start = 0; start + partLength <= textLength; ++start) {
    int i = 0;
    while (i < partLength && FoldCase(text[start + i]) == FoldCase(part[i])) ++i;
    if (i == partLength) return true;
  }
  return false;
}

std::int16_t MatchPattern(ConstStr255Param s, ConstStr255Param pattern, unsigned mode) {
  const int sLength = s[0];
  const int pLength = pattern[0];
  // "@@" is too short for this form and goes on as an ordinary pattern, whose first '@' matches
  // everything. A failed search gives 1 whatever the texts are, so the result is no sort order
  // here.
  if (pLength > 2 && pattern[1] == kAt && pattern[pLength] == kAt)
    return ContainsCaseless(s + 1, sLength, pattern + 2, pLength - 2) ? 0 : 1;
  // The empty cases are settled first, because byte 1 of an empty string is not part of its text.
  if (sLength == 0) return (pLength == 0 || pattern[1] == kAt) ? 0 : -1;
  if (pLength == 0 && (mode & kEitherAt)) return s[1] == kAt ? 0 : 1;
  return CompareRanges(s + 1, sLength, pattern + 1, pLength, mode);
}

std::int16_t CompareByteRanges(const void* a, std::int32_t aLength, const void* b, std::int32_t bLength, unsigned mode) {
  const auto* pa = static_cast<const unsigned char*>(a);
  const auto* pb = static_cast<const unsigned char*>(b);
  // Negative lengths count as empty, and an empty range's pointer is never read.
  aLength = std::max<std::int32_t>(aLength, 0);
  bLength = std::max<std::int32_t>(bLength, 0);
  if (aLength == 0 && bLength == 0) return 0;
  // This holds in every mode, kPlain included, although between two non-empty ranges kPlain treats
  // '@' as an ordinary byte.
  if (aLength == 0) return pb[0] == kAt ? 0 : -1;
  if (bLength == 0) return pa[0] == kAt ? 0 : 1;
  return CompareRanges(pa, aLength, pb, bLength, mode);
}

// Interned literals: a hash set of copies, never freed. The lock lets worker threads
// intern too.
std::string_view Bytes(ConstStr255Param text) { return {reinterpret_cast<const char*>(text + 1), text[0]}; }

// The set stores pointers but hashes and compares the bytes behind them, so a key in a local
// buffer finds the lasting copy. A stored text must therefore never change.
struct LiteralHash {
  std::size_t operator()(ConstStr255Param text) const { return std::hash<std::string_view>()(Bytes(text)); }
};
struct LiteralEqual {
  bool operator()(ConstStr255Param a, ConstStr255Param b) const { return Bytes(a) == Bytes(b); }
};
using LiteralSet = std::unordered_set<ConstStr255Param, LiteralHash, LiteralEqual>;

CMutex sLiteralLock;
// The interned set (made at the first text the seed lacks) and the seed, searched first by
// bisection.
LiteralSet* sLiterals GUARDED_BY(sLiteralLock) = nullptr;
const unsigned char* sSeedTexts GUARDED_BY(sLiteralLock) = nullptr;
const std::uint16_t* sSeedOffsets GUARDED_BY(sLiteralLock) = nullptr;
std::size_t sSeedCount GUARDED_BY(sLiteralLock) = 0;

// Finds the first seed text not below the key, then checks that it is equal. string_view orders
// bytes as unsigned values, which is the order the offsets must follow.
ConstStr255Param SeedText(ConstStr255Param key) REQUIRES(sLiteralLock) {
  const unsigned char* texts = sSeedTexts;
  const std::uint16_t* end = sSeedOffsets + sSeedCount;
  const std::uint16_t* found = std::lower_bound(sSeedOffsets, end, Bytes(key), [texts](std::uint16_t at, std::string_view sought) {
    return Bytes(texts + at) < sought;
  });
  return found != end && Bytes(texts + *found) == Bytes(key) ? texts + *found : nullptr;
}

LiteralSet& Literals() REQUIRES(sLiteralLock) {
  constexpr std::size_t kStartBuckets = 1024;
  // Creating the set also closes the door to a later seed, since PStrInternSeed refuses once it
  // exists.
  if (!sLiterals) {
    sLiterals = new LiteralSet;
    sLiterals->reserve(kStartBuckets);
  }
  return *sLiterals;
}

}  // namespace

// Looks at no more than the last three bytes. E2 82, cut from E2 82 AC, has E2 (above DF) before
// its last byte and shrinks to 0; the whole E2 82 AC passes both tests and stays at 3.
std::size_t UTF8CutLength(const unsigned char* text, std::size_t length) {
  if (length == 0) return 0;
  const unsigned char last = text[length - 1];
  if (last < 0x80) return length;
  if ((last & 0xC0) == 0xC0) return length - 1;  // a lead byte
  if (length >= 2 && text[length - 2] > 0xDF) return length - 2;
  if (length >= 3 && text[length - 3] > 0xEF) return length - 3;
  return length;
}

std::string CutUTF8(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  return text.substr(0, UTF8CutLength(reinterpret_cast<const unsigned char*>(text.data()), limit));
}

// Just one 'p' is skipped, so a text that itself begins with p needs two: "ppaid" gives "paid". A
// null literal gives the interned empty string.
ConstStr255Param PStrConstant(const char* literal) {
  Str255 key;
  if (literal && literal[0] == 'p') ++literal;
  CToPStr(literal, key, 255);
  return PStrIntern(key);
}

ConstStr255Param PStrIntern(ConstStr255Param key) {
  // The lock is held from lookup to insertion; otherwise two threads could each add a copy and
  // equal texts would have different pointers.
  const CMutexLock guard(sLiteralLock);
  if (sSeedCount > 0)
    if (ConstStr255Param seeded = SeedText(key)) return seeded;
  LiteralSet& literals = Literals();
  if (auto found = literals.find(key); found != literals.end()) return *found;
  auto* text = new unsigned char[key[0] + 1];
  // The bytes must be in place before the insertion, which hashes them.
  std::memcpy(text, key, key[0] + 1);
  literals.insert(text);
  return text;
}

bool PStrInternSeed(const unsigned char* texts, const std::uint16_t* offsets, std::size_t count) {
  const CMutexLock guard(sLiteralLock);
  // A text interned earlier could occur in the seed as well and would then have two pointers.
  if (sLiterals || sSeedTexts) return false;
  sSeedTexts = texts;
  sSeedOffsets = offsets;
  sSeedCount = count;
  return true;
}

// With limit 4, the bytes 61 62 63 C3 A9 are copied up to C3; the cut drops that lead byte, so the
// stored length is 3 while 4 is returned. A null source stores an empty string.
int CToPStr(const char* source, StringPtr destination, int limit) {
  const int most = std::clamp(limit, 0, 255);
  int count = 0;
  if (source)
    while (count < most && source[count] != 0) {
      destination[count + 1] = static_cast<unsigned char>(source[count]);
      ++count;
    }
  destination[0] = static_cast<unsigned char>(count);
  if (count == most) destination[0] = static_cast<unsigned char>(UTF8CutLength(destination + 1, count));
  return count;
}

std::size_t StringToPStr(std::string_view text, StringPtr destination, std::size_t limit) {
  const std::size_t most = std::min<std::size_t>(limit, 255);
  std::size_t length = text.size();
  // The cut is worked out before the move, which may overwrite the source when the text lies
  // inside destination.
  if (length > most) length = UTF8CutLength(reinterpret_cast<const unsigned char*>(text.data()), most);
  if (length > 0) std::memmove(destination + 1, text.data(), length);  // an empty view may hold no data
  destination[0] = static_cast<unsigned char>(length);
  return length;
}

void PStrCopyCut(ConstStr255Param source, StringPtr destination, int size) {
  std::memmove(destination + 1, source + 1, size - 1);
  destination[0] = static_cast<unsigned char>(UTF8CutLength(destination + 1, size - 1));
}

char* PToCStr(StringPtr text) {
  // The length is saved first because the move overwrites its byte. The zero then takes the place
  // of the last text byte, so the buffer needs no extra room.
  const int length = text[0];
  std::memmove(text, text + 1, length);
  text[length] = 0;
  return reinterpret_cast<char*>(text);
}

StringPtr CToPStrInPlace(char* text) {
  auto* bytes = reinterpret_cast<unsigned char*>(text);
  std::size_t length = std::strlen(text);
  // Measured before the shift, while the text still starts at byte 0. Length byte and text then
  // fill at most the space that text and terminating zero had.
  if (length > 255) length = UTF8CutLength(bytes, 255);
  std::memmove(bytes + 1, bytes, length);
  bytes[0] = static_cast<unsigned char>(length);
  return bytes;
}

char* PToCStrCopy(ConstStr255Param source, char* destination) {
  std::memmove(destination, source + 1, source[0]);
  destination[source[0]] = 0;
  return destination;
}

Handle NewString(ConstStr255Param text) {
  if (!text) return nullptr;
  Handle handle = NewHandle(text[0] + 1);
  // A handle without a block is given back here, so the caller gets either a filled handle or
  // null.
  if (!handle || !*handle) {
    DisposeHandle(handle);
    return nullptr;
  }
  std::memcpy(*handle, text, text[0] + 1);
  return handle;
}

void SetString(Handle handle, ConstStr255Param text) {
  if (!handle || !text) return;
  const std::uint64_t size = text[0] + 1;
  if (GetHandleSize(handle) != size) SetHandleSize(handle, size);
  // The size is checked again after the resize: if the handle did not get it, nothing is written.
  if (!*handle || GetHandleSize(handle) != size) return;
  std::memmove(*handle, text, size);
}

std::int16_t PStrCompareC(ConstStr255Param a, const char* b) {
  Str255 converted;
  CToPStr(b, converted, 255);
  return PStrCompare(a, converted);
}

std::int16_t PStrMatch(ConstStr255Param s, ConstStr255Param pattern) { return MatchPattern(s, pattern, kPatternAt); }

std::int16_t PStrMatchC(ConstStr255Param s, const char* pattern) {
  Str255 converted;
  CToPStr(pattern, converted, 255);
  return PStrMatch(s, converted);
}

std::int16_t PStrMatchWild(ConstStr255Param s, ConstStr255Param pattern) {
  return MatchPattern(s, pattern, kEitherAt | kEitherAny);
}

std::int16_t CompareBytesCaseless(const void* a, std::int32_t aLength, const void* b, std::int32_t bLength) {
  return CompareByteRanges(a, aLength, b, bLength, kPlain);
}

std::int16_t CompareBytesCaselessAt(const void* a, std::int32_t aLength, const void* b, std::int32_t bLength) {
  return CompareByteRanges(a, aLength, b, bLength, kEitherAt);
}

std::int16_t PStrFindChar(ConstStr255Param text, unsigned char byte, int start) {
  // Starting no lower than 1 keeps the length byte from being taken for text.
  for (int i = std::max(start, 1); i <= text[0]; ++i)
    if (text[i] == byte) return static_cast<std::int16_t>(i);
  return 0;
}

std::int16_t PStrPos(ConstStr255Param text, ConstStr255Param word) {
  const int length = text[0];
  if (length == 0) return 0;
  // A '@' of the text would act as a wildcard in no way we want: it matches nothing.
  Str255 cleaned;
  std::memcpy(cleaned, text, length + 1);
  for (int i = 1; i < length; ++i)
    if (cleaned[i] == kAt) cleaned[i] = 0;

  Str255 pattern;
  // One byte is kept free for the '@' added below, so only the first 254 bytes of a word count.
  const int wordLength = std::min<int>(word[0], 254);
  std::memcpy(pattern + 1, word + 1, wordLength);
  pattern[wordLength + 1] = kAt;
  pattern[0] = static_cast<unsigned char>(wordLength + 1);

  Str255 tail;
  // Each tail of the text is tried as a prefix match. For "voi" in "Invoice" the pattern is
  // "voi@"; "Invoice" and "nvoice" fail, "voice" matches, and the result is 3. An empty word
  // matches at 1.
  for (int position = 1; position <= length; ++position) {
    tail[0] = static_cast<unsigned char>(length - position + 1);
    std::memcpy(tail + 1, cleaned + position, tail[0]);
    if (PStrMatch(tail, pattern) == 0) return static_cast<std::int16_t>(position);
  }
  return 0;
}

// The word comes first here, the reverse of PStrPos, and an empty word gives 0.
std::int16_t PStrPosExact(ConstStr255Param word, ConstStr255Param text) {
  const int wordLength = word[0];
  if (wordLength == 0) return 0;
  for (int start = 1; start + wordLength - 1 <= text[0]; ++start)
    if (std::memcmp(text + start, word + 1, wordLength) == 0) return static_cast<std::int16_t>(start);
  return 0;
}

void PStrDeleteFront(StringPtr text, int n) {
  if (n <= 0) return;
  // An n above the length just empties the text.
  const int removed = std::min<int>(n, text[0]);
  std::memmove(text + 1, text + 1 + removed, text[0] - removed);
  text[0] = static_cast<unsigned char>(text[0] - removed);
}

void PStrReplaceAll(StringPtr text, ConstStr255Param find, ConstStr255Param replacement) {
  const int findLength = find[0];
  if (findLength == 0) return;
  unsigned char result[256 + 255];  // room for one replacement past the limit
  int out = 0;
  int i = 1;
  bool cut = false;
  // Building apart from the text keeps replacements from being searched again, so "a" to "aa"
  // ends. A pass begins with out at most 255 and adds at most 255 bytes, which fits the buffer. At
  // exactly 255 with input left, one more pass pushes out over the limit, and so marks the cut.
  while (i <= text[0] && out <= 255) {
    if (i + findLength - 1 <= text[0] && std::memcmp(text + i, find + 1, findLength) == 0) {
      std::memcpy(result + out, replacement + 1, replacement[0]);
      out += replacement[0];
      i += findLength;
    } else {
      result[out++] = text[i++];
    }
  }
  if (out > 255 || i <= text[0]) {
    cut = true;
    out = std::min(out, 255);
  }
  std::memcpy(text + 1, result, out);
  text[0] = static_cast<unsigned char>(cut ? UTF8CutLength(text + 1, out) : out);
}

void PStrAbbreviate(StringPtr text, int position, int maximum) {
  const int length = text[0];
  if (length <= maximum) return;
  if (maximum <= 0) {
    text[0] = 0;
    return;
  }
  // "ABCDEFGH" with position 3 and maximum 5 loses 3 bytes: FGH moves to position 3, giving
  // "ABFGH", and the '-' then replaces F: "AB-GH". A position past maximum puts the '-' last.
  const int at = std::clamp(position, 1, maximum);
  const int removed = length - maximum;
  std::memmove(text + at, text + at + removed, length - (at + removed) + 1);
  text[at] = '-';
  text[0] = static_cast<unsigned char>(maximum);
}

// Replacing '@' as well leaves none that the matching functions would read as a wildcard.
void SpacesToUnderscores(StringPtr text) {
  for (int i = 1; i <= text[0]; ++i)
    if (text[i] == ' ' || text[i] == kAt) text[i] = '_';
}

std::string PStrToString(ConstStr255Param text) {
  // The explicit length keeps zero bytes inside the text.
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// CTextScanner: lines read through the text file, the CSV rewrite, the split into fields
// and the fields handed out as UTF-8. Also the line-end detection both scanners share.
#include "storage/text_scanner.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/encodings.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/os_error.h"
#include "foundation/pstring.h"
#include "foundation/string_list.h"
#include "storage/storage_fast_paths.h"
#include "storage/text_file.h"

namespace {

constexpr std::uint8_t kCR = '\r';
constexpr std::uint8_t kLF = '\n';
constexpr std::uint8_t kVerticalTab = 11;
constexpr std::size_t kStr255Max = 255;
// The starts past a line's last that the fields' EmptyBits reads (and leaves out), for which
// the split keeps room.
constexpr std::int32_t kStartsRead = 8;

// What a line's split makes of each control byte but the tab: CR and LF end the text, a
// vertical tab becomes CR (a line break within a field), GS stays, the others are blanks.
constexpr std::array<unsigned char, 32> kControlBytes = [] {
  std::array<unsigned char, 32> bytes{};
  for (unsigned c = 0; c < 32; ++c)
    bytes[c] = c == kCR || c == kLF ? 0 : c == kVerticalTab ? kCR : c == kSubFieldSeparator ? kSubFieldSeparator : ' ';
  return bytes;
}();

// How a field's bytes are copied out.
struct CopyRules {
  bool keepCR;        // a CR (a line break within the field) is part of it; else it ends it
  bool subFieldEnds;  // a GS ends the copy; else it is shown as '/'
  bool dropLF;
};

// Copies field bytes under the rules into out, at most limit bytes; *cut tells whether
// bytes of the field were left over.
std::size_t CopyFieldBytes(const char* text, std::size_t length, const CopyRules& rules, unsigned char* out,
                           std::size_t limit, bool* cut) {
  std::size_t n = 0;
  *cut = false;
  for (std::size_t i = 0; i < length; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c == kCR && !rules.keepCR) break;
    if (c == kSubFieldSeparator) {
      if (rules.subFieldEnds) break;
      c = '/';
    }
    if (c == kLF && rules.dropLF) continue;
    if (n == limit) {
      *cut = true;
      break;
    }
    out[n++] = c;
  }
  return n;
}

// The UTF-8 rule: well-formed UTF-8 is delivered unchanged (a copy cut at the limit first
// loses a trailing incomplete sequence, so that a long UTF-8 field is not mistaken for
// ANSI); anything else is logged, converted from the ANSI code page and cut to 255 bytes
// on a character boundary.
StringPtr DeliverUTF8(const unsigned char* bytes, std::size_t length, bool cut, StringPtr out) {
  const std::size_t kept = cut ? UTF8CutLength(bytes, length) : length;
  if (IsValidUTF8(bytes, kept)) {
    out[0] = static_cast<unsigned char>(kept);
    std::memcpy(out + 1, bytes, kept);
    return out;
  }
  Str255 raw;
  raw[0] = static_cast<unsigned char>(length);
  std::memcpy(raw + 1, bytes, length);
  LogMessage("[ERROR] text not utf8: %s", PStrToString(raw).c_str());
  const std::string utf8 = ANSIToUTF8(bytes, length);
  const std::size_t fit = UTF8CutLength(reinterpret_cast<const unsigned char*>(utf8.data()),
                                        std::min(utf8.size(), kStr255Max));
  out[0] = static_cast<unsigned char>(fit);
  std::memcpy(out + 1, utf8.data(), fit);
  return out;
}

}  // namespace

std::uint8_t DetectLineDelimiter(CTextFile* file, char* buffer, std::int32_t maximum, bool fresh) {
  std::uint32_t length = 0;
  file->GetEOF(&length);
  const std::uint32_t count = std::min(std::uint32_t(maximum), length);
  file->SetMark(0, kMarkFromStart);
  OSErr error = file->ReadSome(buffer, count);
  const std::uint32_t read = error == noErr || error == eofErr ? count : 0;
  bool sawLF = false;
  bool sawCR = false;
  for (std::uint32_t i = 0; i < read && buffer[i] != 0; ++i) {
    sawLF |= std::uint8_t(buffer[i]) == kLF;
    sawCR |= std::uint8_t(buffer[i]) == kCR;
  }
  file->SetMark(0, kMarkFromStart);
  std::memset(buffer, 0, fresh ? count : std::size_t(maximum) + 1);
  return sawLF && !sawCR ? kLF : kCR;
}

CTextScanner::~CTextScanner() {
  DisposePtr(lineBuffer);
  if (fieldStarts) DisposeHandle(fieldStarts);
  if (strings) strings->DisposeAll();
}

CObject* CTextScanner::Clone() {
  auto* copy = new CTextScanner(*this);
  copy->lineBuffer = NewPtr(kTextScannerLineMax + 1);
  if (!copy->lineBuffer) FatalOSError(MemError());
  std::memcpy(copy->lineBuffer, lineBuffer, kTextScannerLineMax + 1);
  copy->fieldStarts = fieldStarts;
  if (fieldStarts && HandToHand(&copy->fieldStarts) != noErr) FatalOSError(MemError());
  copy->strings = strings ? static_cast<CStringList*>(strings->Clone()) : nullptr;
  return copy;
}

void CTextScanner::Init(CTextFile* textFile) {
  file = textFile;
  lineNumber = 0;
  const bool fresh = !lineBuffer;
  if (fresh) lineBuffer = NewPtrClear(kTextScannerLineMax + 1);
  if (!fieldStarts) fieldStarts = NewHandle(0);
  if (!lineBuffer || !fieldStarts) FatalOSError(MemError());
  if (!strings) strings = new CStringList;
  lineLength = 0;
  fieldCount = 0;
  splitPending = false;
  status = 0;
  nextLinePos = 0;
  mode = kScanTabs;
  fileLength = 0;
  file->GetEOF(&fileLength);
  delimiter = DetectLineDelimiter(file, lineBuffer, kTextScannerLineMax, fresh);
}

void CTextScanner::Rewind() {
  nextLinePos = 0;
  if (mode == kScanTabsWithHeader || mode == kScanCommasWithHeader) {
    // The header line is read as plain fields and skipped.
    const std::int16_t saved = mode;
    mode = std::int16_t(saved - 1);
    NextLine();
    mode = saved;
  }
  lineNumber = 0;
}

void CTextScanner::ReadInto(std::int32_t count) {
  if (count == kTextScannerLineMax) status = kLineCut;
  file->GetMark(&nextLinePos);
  lineLength = std::max<std::int32_t>(count, 0);
  if (splitsOnDemand && status == 0 && (mode == kScanTabs || mode == kScanTabsWithHeader)) {
    fieldCount = 0;
    lineUTF8 = -1;
    splitPending = true;
    return;
  }
  SplitLine();
}

void CTextScanner::NextLine() {
  status = 0;
  file->SetMark(nextLinePos, kMarkFromStart);
  ReadInto(file->ReadLine(lineBuffer, kTextScannerLineMax, delimiter));
  ++lineNumber;
}

void CTextScanner::PreviousLine() {
  status = 0;
  if (nextLinePos < 2) return;
  // The first read finds where the current line starts, the second reads the one before.
  file->SetMark(nextLinePos, kMarkFromStart);
  std::uint32_t start = 0;
  file->ReadPreviousLine(lineBuffer, kTextScannerLineMax, delimiter, &start);
  file->SetMark(start, kMarkFromStart);
  ReadInto(file->ReadPreviousLine(lineBuffer, kTextScannerLineMax, delimiter, &start));
  --lineNumber;
}

bool CTextScanner::AtEnd() {
  std::uint32_t length = 0;
  file->GetEOF(&length);
  if (nextLinePos >= length) return true;
  if (std::uint64_t(nextLinePos) + 2 < length) return false;
  std::uint8_t left[2] = {'X', 'X'};
  file->SetMark(nextLinePos, kMarkFromStart);
  file->ReadSome(left, length - nextLinePos);
  file->SetMark(nextLinePos, kMarkFromStart);
  if ((left[0] == kCR || left[0] == kLF) && left[1] < 32) return true;
  return left[0] < 32 && left[1] == 'X';
}

bool CTextScanner::AtStart() { return lineNumber < 2; }

void CTextScanner::ReserveFieldStarts(std::int32_t count) {
  const std::uint64_t needed = std::uint64_t(count) * sizeof(std::uint16_t);
  if (GetHandleSize(fieldStarts) < needed) {
    SetHandleSize(fieldStarts, std::max<std::uint64_t>(needed, 2 * GetHandleSize(fieldStarts)));
    if (!*fieldStarts) FatalOSError(MemError());
  }
}

void CTextScanner::RewriteCommaLine() {
  char* line = lineBuffer;
  std::int32_t i = 0;
  bool quoted = false;
  for (std::int32_t j = 0; j < lineLength; ++j) {
    const char c = line[j];
    if (!quoted) {
      if (c == '"') {
        quoted = true;  // wherever it stands; the quote itself is dropped
        continue;
      }
      line[i++] = c == ',' ? '\t' : c;
      continue;
    }
    if (c == '"') {
      if (j + 1 < lineLength && line[j + 1] == '"') {
        line[i++] = '"';
        ++j;
      } else {
        quoted = false;
      }
      continue;
    }
    line[i++] = c == '\t' ? ' ' : c;
  }
  lineLength = i;
  if (quoted) status = kQuoteOpenAtEnd;
}

void CTextScanner::SplitLine() {
  splitPending = false;
  fieldCount = 0;
  lineUTF8 = -1;
  fieldsPlain = false;
  if (status) {
    lineBuffer[lineLength] = 0;
    return;
  }
  if (mode == kScanCommas || mode == kScanCommasWithHeader) RewriteCommaLine();
  // A line has at most one field more than it has tabs: room for that many starts (and the
  // few past them EmptyBits reads) is made once, and each start is written in place. The loop keeps its counts in locals, which
  // the bytes it writes cannot change.
  const std::int32_t length = lineLength;
  ReserveFieldStarts(length + 1 + kStartsRead);
  auto* starts = reinterpret_cast<unsigned char*>(*fieldStarts);
  std::int32_t count = 0;
  const auto start = [starts, &count](std::int32_t offset) {
    const auto value = std::uint16_t(offset);
    std::memcpy(starts + count++ * sizeof value, &value, sizeof value);
  };
  auto* line = reinterpret_cast<unsigned char*>(lineBuffer);
  // Whether a control byte but a tab, or a byte of eight bits, was met before the line's
  // end bytes (the block-wise split tells; the general one leaves both set). high gathers
  // the bytes' top bits.
  bool controls = !gFastPaths.storage;
  unsigned high = controls ? 0x80 : 0;
  bool highSeen = controls;
  std::int32_t end = length;
  while (end > 0 && (line[end - 1] == kCR || line[end - 1] == kLF)) --end;
  const auto split = [&start, &controls, end](unsigned char* at, std::int32_t i) {
    const unsigned char c = *at;
    if (c != '\t') {
      *at = kControlBytes[c];
      controls = controls || i < end;
      return;
    }
    *at = 0;
    start(i + 1);
  };
  if (length > 0) start(0);
  std::int32_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: a block without a control byte (most of a text) is passed at
  // once, and a block's tabs, where it has no other control byte, are zeroed in one store.
  if (gFastPaths.storage) {
    const __m128i top = _mm_set1_epi8(31), tab = _mm_set1_epi8('\t');
    __m128i tops = _mm_setzero_si128();
    for (; i + 16 <= length; i += 16) {
      auto* block = reinterpret_cast<__m128i*>(line + i);
      const __m128i bytes = _mm_loadu_si128(block);
      tops = _mm_or_si128(tops, bytes);
      unsigned bits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, top), bytes)));
      if (bits == 0) continue;
      const __m128i tabs = _mm_cmpeq_epi8(bytes, tab);
      if (bits != unsigned(_mm_movemask_epi8(tabs))) {
        for (; bits != 0; bits &= bits - 1) split(line + i + __builtin_ctz(bits), i + std::int32_t(__builtin_ctz(bits)));
        continue;
      }
      _mm_storeu_si128(block, _mm_andnot_si128(tabs, bytes));
      for (; bits != 0; bits &= bits - 1) start(i + std::int32_t(__builtin_ctz(bits)) + 1);
    }
    // The bytes left are among the line's last sixteen, whose top bits the split keeps.
    if (length >= 16) {
      tops = _mm_or_si128(tops, _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + length - 16)));
      high = _mm_movemask_epi8(tops) != 0 ? 0x80 : 0;
      highSeen = true;
    }
  }
#endif
  if (!highSeen)
    for (std::int32_t k = i; k < length; ++k) high |= line[k];
  for (; i < length; ++i)
    if (line[i] < 32) split(line + i, i);  // most bytes: nothing to do
  line[length] = 0;
  fieldCount = count;
  fieldsPlain = !controls;
  fieldsEnd = end;
  if ((high & 0x80) == 0) lineUTF8 = 1;
}

std::uint64_t CTextScanner::SSplitFields::EmptyBits() const {
  const std::int32_t known = std::min(count, 64);
  std::uint64_t bits = 0;
  std::int32_t n = 1;  // the next field to look at
  if (plain) {
#if defined(__SSE2__)
    // Fields n to n + 7 from the starts n - 1 to n + 7: those past the line's last, in the room
    // the split keeps (kStartsRead), give bits of no field, which are left out.
    const __m128i one = _mm_set1_epi16(1), zero = _mm_setzero_si128();
    const std::int32_t before = std::min(count - 1, 64);  // the fields but the last
    for (; n <= before; n += 8) {
      const __m128i from = _mm_loadu_si128(reinterpret_cast<const __m128i*>(starts + (n - 1) * 2));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(starts + n * 2));
      const __m128i empty = _mm_cmpeq_epi16(_mm_sub_epi16(next, from), one);
      bits |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_packs_epi16(empty, zero))) & 0xFFu) << (n - 1);
    }
    if (before > 0) {
      bits &= before == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << before) - 1;
      n = before + 1;
    }
#endif
    for (std::uint16_t from = n <= known ? Start(n - 1) : 0; n < count && n <= known; ++n) {
      const std::uint16_t next = Start(n);
      bits |= std::uint64_t(next - from == 1) << (n - 1);
      from = next;
    }
  }
  for (; n <= known; ++n) bits |= std::uint64_t(line[Start(n - 1)] == 0) << (n - 1);
  return bits;
}

const char* CTextScanner::FieldText(std::int32_t n, std::size_t* length) const {
  SplitIfPending();
  if (n < 1 || n > fieldCount) return nullptr;
  const std::uint16_t offset = FieldStart(n - 1);
  const char* text = lineBuffer + offset;
  *length = strnlen(text, std::size_t(kTextScannerLineMax + 1 - offset));
  return text;
}

std::string_view CTextScanner::ScannedField(std::int32_t n) const {
  std::size_t length = 0;
  const char* text = FieldText(n, &length);
  return text ? std::string_view(text, length) : std::string_view();
}

bool CTextScanner::WorkOutUTF8() {
  lineUTF8 = IsValidUTF8(reinterpret_cast<const unsigned char*>(lineBuffer), std::size_t(std::max(lineLength, 0))) ? 1 : 0;
  return lineUTF8 == 1;
}

StringPtr CTextScanner::GetField(std::int32_t n, StringPtr out, bool keepCR) {
  out[0] = 0;
  std::size_t length = 0;
  const char* text = FieldText(n, &length);
  if (!text || length == 0) return out;  // an empty cell (most of a wide file's) delivers nothing
  unsigned char bytes[kStr255Max];
  bool cut = false;
  const std::size_t count = CopyFieldBytes(text, length, {keepCR, false, false}, bytes, kStr255Max, &cut);
  return DeliverUTF8(bytes, count, cut, out);
}

StringPtr CTextScanner::GetSubField(std::int32_t n, std::int32_t k, StringPtr out, bool keepCR) {
  out[0] = 0;
  std::size_t length = 0;
  const char* text = FieldText(n, &length);
  if (!text || length == 0) return out;
  const char* end = text + length;
  for (std::int32_t skip = 1; skip < k; ++skip) {
    const char* separator = static_cast<const char*>(std::memchr(text, kSubFieldSeparator, std::size_t(end - text)));
    if (!separator) return out;
    text = separator + 1;
  }
  unsigned char bytes[kStr255Max];
  bool cut = false;
  const std::size_t count = CopyFieldBytes(text, std::size_t(end - text), {keepCR, true, false}, bytes, kStr255Max, &cut);
  return DeliverUTF8(bytes, count, cut, out);
}

StringPtr CTextScanner::TakeSubField(std::string_view& rest, StringPtr out, bool keepCR) {
  out[0] = 0;
  if (rest.data() == nullptr) return out;
  const char* text = rest.data();
  const void* separator = std::memchr(text, kSubFieldSeparator, rest.size());
  const std::size_t length = separator ? std::size_t(static_cast<const char*>(separator) - text) : rest.size();
  rest = separator ? rest.substr(length + 1) : std::string_view();
  if (length == 0) return out;
  unsigned char bytes[kStr255Max];
  bool cut = false;
  const std::size_t count = CopyFieldBytes(text, length, {keepCR, true, false}, bytes, kStr255Max, &cut);
  if (lineUTF8 == 1 && !cut) {  // a whole part of a well-formed line is well-formed
    out[0] = static_cast<unsigned char>(count);
    std::memcpy(out + 1, bytes, count);
    return out;
  }
  return DeliverUTF8(bytes, count, cut, out);
}

std::int16_t CTextScanner::CountSubFields(std::int32_t n) {
  std::size_t length = 0;
  const char* text = FieldText(n, &length);
  if (!text) return 0;
  return std::int16_t(1 + std::count(text, text + length, char(kSubFieldSeparator)));
}

void CTextScanner::GetLongField(std::int32_t n, char* buffer, std::int32_t* length) {
  *length = 0;
  std::size_t fieldLength = 0;
  const char* text = FieldText(n, &fieldLength);
  if (!text) return;
  auto* out = reinterpret_cast<unsigned char*>(buffer);
  bool cut = false;
  std::size_t count = CopyFieldBytes(text, fieldLength, {true, false, true}, out, kLongFieldMax, &cut);
  const std::size_t kept = cut ? UTF8CutLength(out, count) : count;
  if (IsValidUTF8(out, kept)) {
    *length = std::int32_t(kept);
    return;
  }
  const std::string raw(buffer, count);
  LogMessage("[ERROR] text not utf8: %s", raw.c_str());
  const std::string utf8 = ANSIToUTF8(raw.data(), raw.size());
  count = UTF8CutLength(reinterpret_cast<const unsigned char*>(utf8.data()),
                        std::min<std::size_t>(utf8.size(), kLongFieldMax - 1));
  std::memcpy(buffer, utf8.data(), count);
  buffer[count] = 0;
  *length = std::int32_t(count);
}

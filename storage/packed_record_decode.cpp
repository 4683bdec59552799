// Packed records decoded: a money text's hundredths, the entries of a packed record back into
// its record data (whole, a field at a time or the fields a search chose), a record as text.
#include "storage/packed_record.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

#include "foundation/byte_order.h"
#include "foundation/failure.h"
#include "foundation/format.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/num_formatter.h"
#include "storage/block_file.h"
#include "storage/block_header.h"
#include "storage/field_codec.h"
#include "storage/packed_record_plans.h"
#include "storage/schema.h"
#include "storage/storage_fast_paths.h"

bool PackedMoneyCents(const std::uint8_t* text, std::size_t length, std::int64_t& cents) {
  const bool negative = length > 0 && text[0] == '-';
  const std::uint8_t* magnitude = text + (negative ? 1 : 0);
  const std::size_t n = length - (negative ? 1 : 0);
  std::int64_t count = 0;
  if (!PackedMagnitudeCents<12>(magnitude, n, count)) return false;
  cents = negative ? -count : count;
  return true;
}

namespace {

bool IsDateType(std::int16_t type) { return type == kDateField || type == kDateTimeField; }

// Where field f's bytes lie in record data of m bytes; null when f is a header field, beyond
// the table or outside the data.
std::uint8_t* FieldPlace(const TableDescriptor& table, std::uint32_t f, std::uint8_t* data, std::size_t m) {
  if (f < std::uint32_t(kRecordHeaderFields) || f >= std::uint32_t(std::max<int>(table.fieldCount, 0))) return nullptr;
  const FieldDescriptor& field = table.fields[f];
  const long place = long(field.offset) - kRecordHeaderBytes;
  if (place < 0 || field.length <= 0 || std::size_t(place) + std::size_t(field.length) > m) return nullptr;
  return data + place;
}

// Money as the packer writes it: an optional '-', 1 to 9 unit digits, a point and two
// digits. Its hundredths come straight from the digits; for these texts the number parse
// gives exactly the same (the amount times 100,000 stays far inside a double's integers),
// so every other text takes that parse. False when the text is not of this form.
bool DecodePackedMoney(const std::uint8_t* text, std::size_t length, std::uint8_t* place) {
  std::int64_t cents;
  if (!PackedMoneyCents(text, length, cents)) return false;
  Money48 money;
  CentsToMoney(cents, money);
  StoreMoneyValue(place, money);
  return true;
}

// A double as the packer writes it in fixed notation: an optional '-', digits and at most
// one point with digits around it. The library conversion reads these texts exactly as the
// general parse does (which keeps only such characters and converts with it); any other
// text takes that parse. False when the text is not of this form.
bool DecodePackedDouble(const std::uint8_t* text, std::size_t length, std::uint8_t* place) {
  const char* begin = reinterpret_cast<const char*>(text);
  const std::size_t start = length > 0 && text[0] == '-' ? 1 : 0;
  if (length <= start || length > 24 || text[start] == '.' || text[length - 1] == '.') return false;
  bool point = false;
  for (std::size_t i = start; i < length; ++i) {
    if (text[i] == '.' && !point) {
      point = true;
    } else if (text[i] < '0' || text[i] > '9') {
      return false;
    }
  }
  double value = 0;
  if (std::from_chars(begin, begin + length, value).ec != std::errc()) return false;
  std::memcpy(place, &value, sizeof value);
  return true;
}

// A whole number as the packer writes it: an optional '-' and 1 to 9 digits. Its value comes
// straight from the digits and is stored as the general parse stores it (which keeps the
// digits and a first '-' of such a text, stopping at the decimal separator, never a digit or
// a '-' here); every other text takes that parse. False when the text is not of this form.
bool DecodePackedWhole(const FieldDescriptor& field, const std::uint8_t* text, std::size_t length,
                       std::uint8_t* place) {
  if (DecimalSeparator != '.' && DecimalSeparator != ',') return false;
  const std::size_t start = length > 0 && text[0] == '-' ? 1 : 0;
  if (length <= start || length - start > 9) return false;
  std::int64_t number = 0;
  for (std::size_t i = start; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    number = number * 10 + (text[i] - '0');
  }
  StoreWholeNumber(field, start ? -number : number, place);
  return true;
}

bool IsWholeNumberType(std::int16_t type) {
  return type == kLongField || type == kShortField || type == kByteField;
}

// Decodes entry c of field f (its chunk number) into the record data.
void DecodeEntry(std::uint16_t flags, const TableDescriptor& table, std::uint32_t f, std::uint32_t c,
                 const std::uint8_t* text, std::size_t length, std::uint8_t* data, std::size_t m) {
  std::uint8_t* place = FieldPlace(table, f, data, m);
  if (!place) return;
  const FieldDescriptor& field = table.fields[f];
  if (IsDateType(field.type) && (flags & kPackedRawDates)) {
    if (c == 0 && length >= 4 && field.length >= 4) std::memcpy(place, text, 4);
    return;
  }
  if (field.type == kMoneyField && c == 0 && field.length >= 6 && DecodePackedMoney(text, length, place)) return;
  if (field.type == kDoubleField && c == 0 && field.length >= 8 && DecodePackedDouble(text, length, place)) return;
  if (c == 0 && gFastPaths.storage && IsWholeNumberType(field.type) && DecodePackedWhole(field, text, length, place))
    return;
  const std::uint32_t start = c * kLongTextChunk;
  if (c != 0 && start >= std::uint32_t(field.length)) return;
  // A first chunk that fits its field whole goes in as the text scan puts it: its length
  // byte and its bytes.
  if (field.type == kTextField && c == 0 && length < std::size_t(std::min<int>(field.length, kLongTextChunk))) {
    place[0] = std::uint8_t(length);
    std::memcpy(place + 1, text, length);
    return;
  }
  Str255 value;
  value[0] = std::uint8_t(length);
  std::memcpy(value + 1, text, length);
  if (field.type != kTextField) {
    if (c == 0) schm_scan_safe(field, value, place);
    return;
  }
  // A text goes in one chunk at a time, each no larger than the room left in the field.
  FieldDescriptor chunk = field;
  chunk.length = std::int16_t(std::min<std::uint32_t>(kLongTextChunk, field.length - start));
  schm_scan_safe(chunk, value, place + start);
}

}  // namespace

// ---- Decoding ----

namespace packed_detail {

bool ReadFieldNumber(std::uint16_t flags, const std::uint8_t* entries, std::size_t n, std::size_t* pos,
                     std::uint32_t* field) {
  std::size_t p = *pos;
  if (flags & kPackedDecimalFieldNumbers) {
    std::uint32_t number = 0;
    int digits = 0;
    while (p < n && entries[p] >= '0' && entries[p] <= '9') {
      if (++digits > 5) return false;
      number = number * 10 + (entries[p++] - '0');
    }
    if (digits == 0 || p >= n || entries[p] != ':') return false;
    *field = number;
    *pos = p + 1;
    return true;
  }
  if (flags & kPackedWordFieldNumbers) {
    if (p + 2 > n) return false;
    *field = ReadLittle16(entries + p);
    *pos = p + 2;
    return true;
  }
  *field = entries[p];
  *pos = p + 1;
  return true;
}

}  // namespace packed_detail

namespace {

void RequireMagic(const PackedHeader& header, const char* site) {
  if (!IsPackedMagic(header.flags)) FailAt("bad magic", site, __LINE__);
}

// The entries' length of a packed record (its length less the header, 0 when unsound).
std::size_t EntriesLength(const PackedHeader& header) {
  return header.length > std::int16_t(kPackedHeaderSize) ? std::size_t(header.length) - kPackedHeaderSize : 0;
}

}  // namespace

namespace {

// Decodes the entries whose field `wanted` accepts into the record data. The entries of
// one field follow each other (its chunks), so the walk ends once `left` wanted fields
// have been passed.
template <class Wanted>
bool DecodeEntries(std::uint16_t flags, const TableDescriptor& table, const std::uint8_t* entries, std::size_t n,
                   std::uint8_t* data, std::size_t m, std::size_t left, Wanted&& wanted) {
  StInvariantDates invariant(true);
  // A loop of its own over the cursor: its state stays in registers across the decodes.
  PackedEntryCursor cursor(flags, entries, n);
  std::uint32_t field = 0;
  const std::uint8_t* text = nullptr;
  std::size_t length = 0;
  bool first = true;
  bool decoding = false;
  std::uint32_t previous = 0;
  std::uint32_t chunk = 0;
  while (cursor.Next(field, text, length)) {
    if (first || field != previous) {
      if (decoding && --left == 0) return true;
      chunk = 0;
      decoding = wanted(field);
    }
    first = false;
    previous = field;
    if (decoding) DecodeEntry(flags, table, field, chunk, text, length, data, m);
    ++chunk;
  }
  return !cursor.Damaged();
}

// The entries of one-byte field numbers (what this system writes) read in place, each step
// a few loads: visit(field, text, length) for each, up to their end, a field number 0 or a
// visit that answers false (true then); false at an entry that runs past them.
template <class Visit>
[[gnu::always_inline]] inline bool WalkByteNumbered(const std::uint8_t* entries, std::size_t n, Visit&& visit) {
  std::size_t pos = 0;
  while (pos < n) {
    const std::uint32_t field = entries[pos];
    if (field == 0) break;
    if (pos + 1 >= n) return false;
    const std::size_t length = entries[pos + 1];
    const std::size_t next = pos + 2 + length;
    if (next > n) return false;
    if (!visit(field, entries + pos + 2, length)) return true;
    pos = next;
  }
  return true;
}

// DecodeEntries for one-byte field numbers and fields chosen by their bits: the same walk
// with the entries read in place, most entries only stepped over.
bool DecodeChosenByteNumbered(std::uint16_t flags, const TableDescriptor& table, const std::uint8_t* entries,
                              std::size_t n, std::uint8_t* data, std::size_t m, std::size_t left,
                              const std::uint64_t* chosen) {
  StInvariantDates invariant(true);
  bool decoding = false;
  std::uint32_t previous = 0x100;  // no field yet: no one-byte number equals it
  std::uint32_t chunk = 0;
  return WalkByteNumbered(entries, n, [&](std::uint32_t field, const std::uint8_t* text, std::size_t length) {
    if (field != previous) {
      if (decoding && --left == 0) return false;
      chunk = 0;
      previous = field;
      decoding = (chosen[field / 64] >> (field % 64) & 1) != 0;
    }
    if (decoding) DecodeEntry(flags, table, field, chunk, text, length, data, m);
    ++chunk;
    return true;
  });
}

// How the decode plan takes a field's entries: those DecodeEntry takes by a direct path for a
// first chunk, by that path, anything else (and any text that path declines) by DecodeEntry.
enum class DecodeKind : std::uint8_t { kNone, kGeneral, kDate, kMoney, kDouble, kWhole, kText };

struct SDecodeStep {
  std::uint32_t place = 0;     // the field's bytes in the record data
  std::uint32_t end = 0;       // and their end: no field of data shorter than this
  std::uint16_t capacity = 0;  // kText: a first chunk shorter than this goes in whole
  DecodeKind kind = DecodeKind::kNone;
  bool rawDateFits = false;    // kDate: the field holds a raw date's 4 bytes
};

// A table's decode plan: a step for every one-byte field number, worked out once from its
// field descriptors as DecodeEntry reads them for each entry.
struct SDecodePlan {
  SDecodeStep steps[256];
};

DecodeKind DecodeKindOf(const FieldDescriptor& field) {
  if (IsDateType(field.type)) return DecodeKind::kDate;
  if (field.type == kMoneyField && field.length >= 6) return DecodeKind::kMoney;
  if (field.type == kDoubleField && field.length >= 8) return DecodeKind::kDouble;
  if (IsWholeNumberType(field.type)) return DecodeKind::kWhole;
  if (field.type == kTextField) return DecodeKind::kText;
  return DecodeKind::kGeneral;
}

SDecodePlan MakeDecodePlan(const TableDescriptor& table) {
  SDecodePlan plan;
  const int count = std::min(std::max<int>(table.fieldCount, 0), 256);
  for (int f = kRecordHeaderFields; f < count; ++f) {
    const FieldDescriptor& field = table.fields[f];
    const long place = long(field.offset) - kRecordHeaderBytes;
    if (place < 0 || field.length <= 0) continue;  // FieldPlace gives none
    SDecodeStep& step = plan.steps[f];
    step.place = std::uint32_t(place);
    step.end = std::uint32_t(place + field.length);
    step.capacity = std::uint16_t(FieldCapacity(field));
    step.kind = DecodeKindOf(field);
    step.rawDateFits = field.length >= 4;
  }
  return plan;
}

const SDecodePlan& DecodePlanOf(const TableDescriptor& table) { return TablePlanOf(table, MakeDecodePlan); }

// DecodeEntry by field f's step: the same bytes in the record data.
inline void DecodeByStep(const SDecodeStep& step, std::uint16_t flags, const TableDescriptor& table, std::uint32_t f,
                         std::uint32_t c, const std::uint8_t* text, std::size_t length, std::uint8_t* data,
                         std::size_t m) {
  if (step.kind == DecodeKind::kNone || step.end > m) return;
  std::uint8_t* place = data + step.place;
  switch (step.kind) {
    case DecodeKind::kDate:
      if (!(flags & kPackedRawDates)) break;
      if (c == 0 && length >= 4 && step.rawDateFits) std::memcpy(place, text, 4);
      return;
    case DecodeKind::kMoney:
      if (c == 0 && DecodePackedMoney(text, length, place)) return;
      break;
    case DecodeKind::kDouble:
      if (c == 0 && DecodePackedDouble(text, length, place)) return;
      break;
    case DecodeKind::kWhole:
      if (c == 0 && DecodePackedWhole(table.fields[f], text, length, place)) return;
      break;
    case DecodeKind::kText:
      if (c != 0 || length >= step.capacity) break;
      place[0] = std::uint8_t(length);
      std::memcpy(place + 1, text, length);
      return;
    default:
      break;
  }
  DecodeEntry(flags, table, f, c, text, length, data, m);
}

// DecodeEntries of every entry, for one-byte field numbers, each by its field's step of the
// table's plan.
bool DecodeByPlan(std::uint16_t flags, const TableDescriptor& table, const std::uint8_t* entries, std::size_t n,
                  std::uint8_t* data, std::size_t m) {
  const SDecodePlan& plan = DecodePlanOf(table);
  StInvariantDates invariant(true);
  std::uint32_t previous = 0x100;  // no field yet
  std::uint32_t chunk = 0;
  return WalkByteNumbered(entries, n, [&](std::uint32_t field, const std::uint8_t* text, std::size_t length) {
    chunk = field == previous ? chunk + 1 : 0;
    previous = field;
    DecodeByStep(plan.steps[field], flags, table, field, chunk, text, length, data, m);
    return true;
  });
}

}  // namespace

bool UnpackFields(std::uint16_t flags, const TableDescriptor& table, const std::uint8_t* entries, std::size_t n,
                  std::uint8_t* data, std::size_t m) {
  std::memset(data, 0, m);
  if (gFastPaths.storage && (flags & (kPackedDecimalFieldNumbers | kPackedWordFieldNumbers)) == 0)
    return DecodeByPlan(flags, table, entries, n, data, m);
  return DecodeEntries(flags, table, entries, n, data, m, SIZE_MAX, [](std::uint32_t) { return true; });
}

namespace {
// Field numbers the chosen-field bits cover: every field of the tables this system writes
// (their numbers fit one byte).
constexpr std::size_t kFieldNumberWords = 4;
}  // namespace

bool UnpackChosenFields(const TableDescriptor& table, const std::uint8_t* packed, std::uint8_t* data, std::size_t m,
                        std::span<const std::int16_t> fields) {
  for (const std::int16_t field : fields)
    if (std::uint8_t* place = field >= 0 ? FieldPlace(table, std::uint32_t(field), data, m) : nullptr)
      std::memset(place, 0, std::size_t(table.fields[field].length));
  const PackedHeader header = ReadPackedHeader(packed);
  RequireMagic(header, "CLFile::UnpackChosenFields");
  if (header.length < std::int16_t(kPackedHeaderSize) || header.length % 4 != 0) return false;
  const std::uint8_t* entries = packed + kPackedHeaderSize;
  // The chosen fields as bits, one test an entry (fields numbered beyond them: a search).
  std::uint64_t chosen[kFieldNumberWords] = {};
  for (const std::int16_t field : fields) {
    if (field >= 0 && std::size_t(field) >= kFieldNumberWords * 64)
      return DecodeEntries(header.flags, table, entries, EntriesLength(header), data, m, fields.size(),
                           [fields](std::uint32_t f) {
                             return std::find(fields.begin(), fields.end(), std::int16_t(f)) != fields.end();
                           });
    if (field >= 0) chosen[field / 64] |= std::uint64_t(1) << (field % 64);
  }
  if (gFastPaths.storage && (header.flags & (kPackedDecimalFieldNumbers | kPackedWordFieldNumbers)) == 0)
    return DecodeChosenByteNumbered(header.flags, table, entries, EntriesLength(header), data, m, fields.size(),
                                    chosen);
  return DecodeEntries(header.flags, table, entries, EntriesLength(header), data, m, fields.size(),
                       [&chosen](std::uint32_t field) {
                         return field < kFieldNumberWords * 64 && (chosen[field / 64] >> (field % 64) & 1) != 0;
                       });
}

bool PackedFieldChoice::Choose(std::span<const std::int16_t> fields) {
  *this = {};
  if (fields.size() >= kEndOfEntries) return false;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i] < 0 || fields[i] > 255) {
      *this = {};
      return false;
    }
    mPlace[fields[i]] = std::uint8_t(i + 1);
    // Field number 0 is the padding in entries: a chosen field 0 is never found there.
    if (fields[i] != 0) mWalkPlace[fields[i]] = std::uint8_t(i + 1);
  }
  mCount = fields.size();
  return true;
}

bool UnpackRecord(const TableDescriptor& table, const std::uint8_t* packed, std::uint8_t* image,
                  std::size_t recordLength) {
  const PackedHeader header = ReadPackedHeader(packed);
  RequireMagic(header, "CLFile::UnpackRecord");
  if (recordLength < std::size_t(kRecordHeaderBytes)) return false;
  std::memcpy(image, &header.slot, 4);
  std::memcpy(image + 4, &header.sequenceNumber, 4);
  std::memcpy(image + 8, &header.lastModifiedTime, 4);
  if (header.length < std::int16_t(kPackedHeaderSize) || header.length % 4 != 0) return false;
  return UnpackFields(header.flags, table, packed + kPackedHeaderSize, EntriesLength(header),
                      image + kRecordHeaderBytes, recordLength - kRecordHeaderBytes);
}

bool UnpackOneField(const TableDescriptor& table, const std::uint8_t* packed, std::uint32_t header[3],
                    std::uint8_t* data, std::size_t recordDataLength, int field) {
  std::uint8_t* place = field >= 0 ? FieldPlace(table, std::uint32_t(field), data, recordDataLength) : nullptr;
  if (place) std::memset(place, 0, table.fields[field].length);
  const PackedHeader packedHeader = ReadPackedHeader(packed);
  RequireMagic(packedHeader, "CLFile::UnpackOneField");
  header[0] = packedHeader.slot;
  header[1] = packedHeader.sequenceNumber;
  header[2] = packedHeader.lastModifiedTime;
  if (!place) return true;
  if (packedHeader.length < std::int16_t(kPackedHeaderSize) || packedHeader.length % 4 != 0) return false;

  StInvariantDates invariant(true);
  const std::uint32_t wanted = std::uint32_t(field);
  std::uint32_t chunk = 0;
  bool seen = false;
  return WalkPackedEntries(packedHeader.flags, packed + kPackedHeaderSize, EntriesLength(packedHeader),
                           [&](std::uint32_t number, const std::uint8_t* text, std::size_t length) {
                             if (number != wanted) return !seen;  // stop after the field's entries
                             seen = true;
                             DecodeEntry(packedHeader.flags, table, number, chunk++, text, length, data,
                                         recordDataLength);
                             return true;
                           });
}

std::string PackedRecordAsText(const TableDescriptor& table, const std::uint8_t* packed, std::size_t n) {
  const PackedHeader header = ReadPackedHeader(packed);
  std::string text;
  WalkPackedEntries(header.flags, packed + kPackedHeaderSize, n,
                    [&](std::uint32_t field, const std::uint8_t* value, std::size_t length) {
                      if (field >= std::uint32_t(std::max<int>(table.fieldCount, 0))) return true;
                      const std::int16_t type = table.fields[field].type;
                      if (IsDateType(type) && (header.flags & kPackedRawDates) && length >= 4) {
                        Str255 date;
                        StartNumFormatter().FormatDate(type == kDateTimeField ? -3 : 0, ReadLittle32(value), date);
                        text.append(reinterpret_cast<const char*>(date + 1), date[0]);
                      } else {
                        text.append(reinterpret_cast<const char*>(value), length);
                      }
                      text.push_back(';');
                      return true;
                    });
  return text;
}

// Packed records: money and number texts, the header, encoding, and the records inside a
// packed block (decoding: packed_record_decode.cpp).
#include "storage/packed_record.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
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

namespace {

// A magnitude's text (digits, '.', two digits: 4 to 12 bytes) as two big-endian words that
// cover it between them, the first from its start and the second to its end, so that two
// texts of one length are in the order of their words; and whether every byte but the
// point is a digit.
bool MoneyWords(const std::uint8_t* text, std::size_t length, std::uint64_t& head, std::uint64_t& tail) {
  const std::size_t width = length >= 8 ? 8 : 4;
  const std::uint64_t ones = width == 8 ? 0x0101010101010101u : 0x01010101u;
  if (width == 8) {
    head = ReadBig64(text);
    tail = ReadBig64(text + length - 8);
  } else {
    head = ReadBig32(text);
    tail = ReadBig32(text + length - 4);
  }
  // The point: the third byte from the end of the tail, and in the head when it reaches it.
  const std::size_t point = length - 3;
  const std::uint64_t headPoint = point < width ? std::uint64_t(0xFF) << ((width - 1 - point) * 8) : 0;
  const std::uint64_t tailPoint = std::uint64_t(0xFF) << 16;
  // Every other byte 0x30 to 0x39: its high half 3, and still 3 with 6 added (no byte
  // carries into the next once every high half is 3; the point's 0x2E neither).
  const std::uint64_t high = ones * 0xF0, threes = ones * 0x30, sixes = ones * 6;
  auto digits = [&](std::uint64_t word, std::uint64_t skipped) {
    return (((word & high) ^ threes) & ~skipped) == 0 && ((((word + sixes) & high) ^ threes) & ~skipped) == 0;
  };
  return digits(head, headPoint) && digits(tail, tailPoint);
}

}  // namespace

bool MakePackedMoneyLiteral(std::int64_t cents, PackedMoneyLiteral& literal) {
  constexpr std::int64_t kLimit = 100000000000;  // nine digits and two after the point
  if (cents <= -kLimit || cents >= kLimit) return false;
  const std::uint64_t magnitude = std::uint64_t(cents < 0 ? -cents : cents);
  char text[24];
  const int length = std::snprintf(text, sizeof text, "%llu.%02llu", static_cast<unsigned long long>(magnitude / 100),
                                   static_cast<unsigned long long>(magnitude % 100));
  literal.negative = cents < 0;
  literal.length = std::uint32_t(length);
  return MoneyWords(reinterpret_cast<const std::uint8_t*>(text), std::size_t(length), literal.head, literal.tail);
}

bool ComparePackedMoney(const std::uint8_t* text, std::size_t length, const PackedMoneyLiteral& literal,
                        std::int16_t& order) {
  const bool negative = length > 0 && text[0] == '-';
  const std::uint8_t* magnitude = text + (negative ? 1 : 0);
  const std::size_t n = length - (negative ? 1 : 0);
  if (n < 4 || n > 12 || magnitude[n - 3] != '.') return false;
  if (magnitude[0] == '0' && (n > 4 || negative)) return false;  // a leading zero, or "-0"
  std::uint64_t head = 0, tail = 0;
  if (!MoneyWords(magnitude, n, head, tail)) return false;
  std::int16_t larger = 0;  // of the magnitudes
  if (n != literal.length) {
    larger = n < literal.length ? -1 : 1;
  } else if (head != literal.head) {
    larger = head < literal.head ? -1 : 1;
  } else if (tail != literal.tail) {
    larger = tail < literal.tail ? -1 : 1;
  }
  if (negative != literal.negative) {
    order = negative ? -1 : 1;
  } else {
    order = negative ? std::int16_t(-larger) : larger;
  }
  return true;
}

namespace {

// Unsigned value of a field's first `width` bytes (machine order, little-endian).
std::uint32_t LoadUnsigned(const std::uint8_t* value, int width) {
  switch (width) {
    case 1:
      return value[0];
    case 2:
      return ReadLittle16(value);
    default:
      return ReadLittle32(value);
  }
}

// The same value sign-extended from `width` bytes.
std::int32_t LoadSigned(const std::uint8_t* value, int width) {
  const std::uint32_t raw = LoadUnsigned(value, width);
  if (width == 1) return std::int8_t(raw);
  if (width == 2) return std::int16_t(raw);
  return std::int32_t(raw);
}

// A value text of at most 255 bytes built on the stack, so packing allocates nothing, or
// straight into the packed entry it becomes.
class ValueText {
 public:
  static constexpr std::size_t kMost = 255;
  ValueText() : mBytes(mOwn) {}
  // Writes into `into`, which has room for kMost bytes.
  explicit ValueText(char* into) : mBytes(into) {}
  ValueText(const ValueText&) = delete;
  ValueText& operator=(const ValueText&) = delete;

  void Append(const char* bytes, std::size_t count) {
    count = std::min(count, kMost - mLength);
    std::memcpy(mBytes + mLength, bytes, count);
    mLength += count;
  }
  void Push(char c) { Append(&c, 1); }
  // Removes trailing '0' characters (2.0 written "%0.8f" becomes "2.").
  void TrimZeros() {
    while (mLength > 0 && mBytes[mLength - 1] == '0') --mLength;
  }
  bool HasNonZeroDigit() const {
    for (std::size_t i = 0; i < mLength; ++i) {
      if (mBytes[i] >= '1' && mBytes[i] <= '9') return true;
    }
    return false;
  }
  void Clear() { mLength = 0; }
  const char* Data() const { return mBytes; }
  std::size_t Length() const { return mLength; }

 private:
  char* mBytes;
  char mOwn[kMost];
  std::size_t mLength = 0;
};

void DecimalText(std::uint32_t magnitude, bool negative, ValueText& out) {
  std::uint8_t digits[12];
  const int count = UIntToDecimal(magnitude, digits);
  if (negative) out.Push('-');
  out.Append(reinterpret_cast<const char*>(digits + 1), count);
}

// Long, short: "-" and the magnitude for negative values, unless the field is unsigned.
void IntegerText(bool isUnsigned, const std::uint8_t* value, int width, ValueText& out) {
  if (LoadUnsigned(value, width) == 0) return;
  if (isUnsigned) return DecimalText(LoadUnsigned(value, width), false, out);
  const std::int32_t v = LoadSigned(value, width);
  const std::uint32_t magnitude = v < 0 ? 0u - std::uint32_t(v) : std::uint32_t(v);
  DecimalText(magnitude, v < 0, out);
}

// The engine's text of one value; the decimal point is always '.'.
void Formatted(const char* form, double value, ValueText& out) {
  char text[64];
  const int n = my_snprintf(text, sizeof text, form, value);
  for (int i = 0; i < n && i < int(sizeof text); ++i) out.Push(text[i] == ',' ? '.' : text[i]);
}

void FixedTrimmed(const char* form, double value, ValueText& out) {
  Formatted(form, value, out);
  out.TrimZeros();
}

void DoubleText(double v, ValueText& out) {
  if (v == 0) return;
  if (std::isinf(v)) return out.Append(v > 0 ? "inf" : "-inf", v > 0 ? 3 : 4);
  const double magnitude = std::fabs(v);
  if (magnitude < 1) {
    FixedTrimmed("%0.16f", v, out);
    // Sixteen decimals would store a tiny non-zero value as zero: keep it in the
    // exponent form, which every reader takes. ("%0.16e" is the engine's "%.16e".)
    if (out.HasNonZeroDigit()) return;
    out.Clear();
    return Formatted("%0.16e", v, out);
  }
  if (magnitude < 1e13) return FixedTrimmed("%0.8f", v, out);
  Formatted("%0.16e", v, out);
}

void FloatText(float f, ValueText& out) {
  if (f == 0) return;
  const double v = f;
  const double magnitude = std::fabs(v);
  // Every non-zero float is stored: below 0.0001, where eight decimals lose it, in
  // exponent form with enough digits to read back the same float.
  if (magnitude < 0.0001) return Formatted("%0.9g", v, out);
  if (magnitude < 1e13) return FixedTrimmed("%0.8f", v, out);
  Formatted("%g", v, out);
}

// Money: the count of hundredths as "%0.2f" of the units, formed from the integer so that
// every 48-bit amount is exact.
void MoneyText(const std::uint8_t* value, ValueText& out) {
  const std::int64_t cents = MoneyToCents(LoadMoneyValue(value));
  if (cents == 0) return;
  const std::uint64_t magnitude = cents < 0 ? 0ull - std::uint64_t(cents) : std::uint64_t(cents);
  if (cents < 0) out.Push('-');
  char units[24];
  char* end = units + sizeof units;
  char* first = end;
  for (std::uint64_t v = magnitude / 100;; v /= 10) {
    *--first = char('0' + v % 10);
    if (v < 10) break;
  }
  out.Append(first, std::size_t(end - first));
  out.Push('.');
  out.Push(char('0' + magnitude % 100 / 10));
  out.Push(char('0' + magnitude % 10));
}

// Characters of a code, most significant byte first (zero bytes kept).
void CodeText(const std::uint8_t* value, int width, ValueText& out) {
  const std::uint32_t code = LoadUnsigned(value, width);
  for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) out.Push(char((code >> shift) & 0xFF));
}

// A text chunk of capacity bytes (a Str255 cut to capacity - 1 characters): its characters.
void ChunkText(const std::uint8_t* chunk, int capacity, ValueText& out) {
  if (capacity < 2) return;
  out.Append(reinterpret_cast<const char*>(chunk + 1), std::min<int>(chunk[0], capacity - 1));
}

bool WrittenField(const FieldDescriptor& field) {
  if (field.name && field.name[0] > 0 && field.name[1] == '#') return false;
  return field.type >= kLongField && field.type <= kByteField;
}

class PackWriter {
 public:
  PackWriter(std::uint8_t* destination, std::size_t capacity) : mOut(destination), mCapacity(capacity) {}

  void Entry(std::uint32_t field, const ValueText& text) { Entry(field, text.Data(), text.Length()); }
  // The entry of a value text of length bytes (none when empty).
  void Entry(std::uint32_t field, const void* text, std::size_t length) {
    if (length == 0) return;
    if (field > 0xFF) BV_FAIL("field number beyond one byte");
    Reserve(2 + length);
    EntryInRoom(std::uint8_t(field), text, length);
  }

  // Where an entry's text may be written in place (after its field number and length),
  // while the longest text still fits; null nearer the end.
  char* EntryText() { return mLength + 2 + ValueText::kMost <= mCapacity ? EntryTextInRoom() : nullptr; }
  // The entry whose text of length bytes was written at EntryText (none when empty).
  void EntryWritten(std::uint32_t field, std::size_t length) {
    if (field > 0xFF && length != 0) BV_FAIL("field number beyond one byte");
    EntryWrittenInRoom(std::uint8_t(field), length);
  }

  // Entry, EntryText and EntryWritten for a writer whose capacity the caller knows to hold
  // every entry it writes: no test of the room left.
  void EntryInRoom(std::uint8_t field, const void* text, std::size_t length) {
    if (length == 0) return;
    std::memcpy(EntryTextInRoom(), text, length);
    EntryWrittenInRoom(field, length);
  }
  char* EntryTextInRoom() { return reinterpret_cast<char*>(mOut + mLength + 2); }
  void EntryWrittenInRoom(std::uint8_t field, std::size_t length) {
    if (length == 0) return;
    mOut[mLength] = field;
    mOut[mLength + 1] = std::uint8_t(length);
    mLength += 2 + length;
  }

  // Entries written before, as they are (none: a reference that packs to nothing has no bytes).
  void Append(const std::uint8_t* entries, std::size_t length) {
    if (length == 0) return;
    Reserve(length);
    std::memcpy(mOut + mLength, entries, length);
    mLength += length;
  }
  std::size_t Length() const { return mLength; }

  std::uint16_t Finish() {
    while (mLength % 4 != 0) {
      Reserve(1);
      mOut[mLength++] = 0;
    }
    return std::uint16_t(mLength);
  }

 private:
  void Reserve(std::size_t bytes) {
    if (mLength + bytes > mCapacity) BV_FAIL("packed record too large");
  }

  std::uint8_t* mOut;
  std::size_t mCapacity;
  std::size_t mLength = 0;
};

void ReportDamage(const char* what, std::uint32_t offset) {
  char text[128];
  my_snprintf(text, sizeof text, "%s at offset %u of a packed block", what, offset);
  ReportFileSystemCorruption(text);
}

[[noreturn]] void FailFormatted(const char* form, std::uint32_t value, const char* site) {
  char text[96];
  my_snprintf(text, sizeof text, form, value);
  FailAt(text, site, __LINE__);
}

}  // namespace

// ---- Header ----

void WritePackedHeader(std::uint8_t* packed, const PackedHeader& header) {
  WriteLittle16(packed, header.flags);
  WriteLittle16(packed + 2, std::uint16_t(header.length));
  WriteLittle32(packed + 4, header.slot);
  WriteLittle32(packed + 8, header.sequenceNumber);
  WriteLittle32(packed + 12, header.lastModifiedTime);
}

bool IsSoundPackedRecord(const std::uint8_t* packed, std::size_t available) {
  if (available < kPackedHeaderSize) return false;
  const PackedHeader header = ReadPackedHeader(packed);
  return IsPackedMagic(header.flags) && header.length >= std::int16_t(kPackedHeaderSize) && header.length % 4 == 0 &&
         std::size_t(header.length) <= available;
}

// ---- Encoding ----

namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The digits of v from its last pair to its first, each pair a division by 100.
int DecimalByDivision(std::uint32_t v, std::uint8_t* destination) {
  static const std::uint32_t kPowers[] = {1,      10,      100,      1000,      10000,
                                          100000, 1000000, 10000000, 100000000, 1000000000};
  const int bits = 32 - __builtin_clz(v | 1);
  int count = (bits * 1233 + 1233) >> 12;
  if (count < 10 && v >= kPowers[count]) ++count;
  if (count == 0) count = 1;  // "0"
  std::uint8_t* p = destination + 1 + count;
  while (v >= 100) {
    const std::uint32_t pair = (v % 100) * 2;
    v /= 100;
    *--p = std::uint8_t(kDigitPairs[pair + 1]);
    *--p = std::uint8_t(kDigitPairs[pair]);
  }
  if (v >= 10) {
    *--p = std::uint8_t(kDigitPairs[v * 2 + 1]);
    *--p = std::uint8_t(kDigitPairs[v * 2]);
  } else {
    *--p = std::uint8_t('0' + v);
  }
  return count;
}

// y: a value as its leading one or two digits (the high word) and the rest as a 32-bit
// binary fraction, rounded up far enough that each multiplication by 100 brings the next
// pair of digits into the high word. Writes the leading digits and kPairCount pairs at p.
template <int kPairCount>
inline int DigitsOfFraction(std::uint64_t y, bool twoLeading, std::uint8_t* p) {
  if (twoLeading) {
    std::memcpy(p, kDigitPairs + 2 * (y >> 32), 2);
  } else {
    p[0] = std::uint8_t('0' + (y >> 32));
  }
  p += twoLeading ? 2 : 1;
  for (int i = 0; i < kPairCount; ++i) {
    y = std::uint64_t(std::uint32_t(y)) * 100;
    std::memcpy(p, kDigitPairs + 2 * (y >> 32), 2);
    p += 2;
  }
  return (twoLeading ? 2 : 1) + 2 * kPairCount;
}

// The digits of v from its first: its digit count told by comparisons, then one
// multiplication by a power of ten's reciprocal and one by 100 a pair, no division. The
// reciprocals (2^32 / 10^2, 2^32 / 10^4, 2^48 / 10^6, 2^57 / 10^8, rounded up, the last
// with one added after its shift) give DecimalByDivision's digits for every 32-bit value.
inline int DecimalByReciprocal(std::uint32_t v, std::uint8_t* destination) {
  std::uint8_t* p = destination + 1;
  if (v < 100) {
    if (v < 10) {
      p[0] = std::uint8_t('0' + v);
      return 1;
    }
    std::memcpy(p, kDigitPairs + 2 * v, 2);
    return 2;
  }
  if (v < 1000000) {
    if (v < 10000) return DigitsOfFraction<1>(std::uint64_t(v) * 42949673u, v >= 1000, p);
    return DigitsOfFraction<2>(std::uint64_t(v) * 429497u, v >= 100000, p);
  }
  if (v < 100000000) return DigitsOfFraction<3>((std::uint64_t(v) * 281474978u) >> 16, v >= 10000000, p);
  return DigitsOfFraction<4>(((std::uint64_t(v) * 1441151881u) >> 25) + 1, v >= 1000000000, p);
}

}  // namespace

int UIntToDecimal(std::uint32_t v, std::uint8_t* destination) {
  return gFastPaths.storage ? DecimalByReciprocal(v, destination) : DecimalByDivision(v, destination);
}

namespace {

// How a field's value is written: its type with the widths and signs resolved, so that a
// table's fields are classed once (KindOf) and their values written by class.
enum class ValueKind : std::uint8_t {
  kNone,  // never written
  kSigned32,
  kUnsigned32,
  kSigned16,
  kUnsigned16,
  kDate,
  kCode32,
  kCode16,
  kMoney,
  kDouble,
  kBoolean,
  kFloat,
  kChar,
  kText,      // one Str255 of size bytes
  kLongText,  // chunks of 256 bytes over size bytes
  kByte,
};

ValueKind KindOf(const FieldDescriptor& field) {
  switch (field.type) {
    case kLongField:
      return field.IsUnsigned() ? ValueKind::kUnsigned32 : ValueKind::kSigned32;
    case kShortField:
      return field.IsUnsigned() ? ValueKind::kUnsigned16 : ValueKind::kSigned16;
    case kDateField:
    case kDateTimeField:
      return ValueKind::kDate;
    case kFourCharField:
      return ValueKind::kCode32;
    case kTwoCharField:
      return ValueKind::kCode16;
    case kMoneyField:
      return ValueKind::kMoney;
    case kDoubleField:
      return ValueKind::kDouble;
    case kBooleanField:
      return ValueKind::kBoolean;
    case kFloatField:
      return ValueKind::kFloat;
    case kCharField:
      return ValueKind::kChar;
    case kTextField:
      return field.IsLongText() ? ValueKind::kLongText : ValueKind::kText;
    case kByteField:
      return ValueKind::kByte;
    default:
      return ValueKind::kNone;
  }
}

// The bytes a kind's value text depends on: a boolean's first four at most, a text's
// capacity, a long text's chunks (at most kLongTextMaxChunks).
int SizeOf(const FieldDescriptor& field, ValueKind kind) {
  switch (kind) {
    case ValueKind::kBoolean:
      return std::min<int>(field.length, 4);
    case ValueKind::kText:
      return FieldCapacity(field);
    case ValueKind::kLongText:
      return std::min<int>(field.length, kLongTextMaxChunks * kLongTextChunk);
    default:
      return field.length;
  }
}

// The value text of a value of kind and size (kLongText: its first chunk).
void WriteValueOfKind(ValueKind kind, int size, const std::uint8_t* value, ValueText& out) {
  switch (kind) {
    case ValueKind::kSigned32:
      return IntegerText(false, value, 4, out);
    case ValueKind::kUnsigned32:
      return IntegerText(true, value, 4, out);
    case ValueKind::kSigned16:
      return IntegerText(false, value, 2, out);
    case ValueKind::kUnsigned16:
      return IntegerText(true, value, 2, out);
    case ValueKind::kDate:
      if (LoadUnsigned(value, 4) != 0) out.Append(reinterpret_cast<const char*>(value), 4);
      return;
    case ValueKind::kCode32:
      return CodeText(value, 4, out);
    case ValueKind::kCode16:
      return CodeText(value, 2, out);
    case ValueKind::kMoney:
      return MoneyText(value, out);
    case ValueKind::kDouble: {
      double v;
      std::memcpy(&v, value, sizeof v);
      return DoubleText(v, out);
    }
    case ValueKind::kBoolean:
      if (LoadUnsigned(value, size) != 0) out.Push('1');
      return;
    case ValueKind::kFloat: {
      float f;
      std::memcpy(&f, value, sizeof f);
      return FloatText(f, out);
    }
    case ValueKind::kChar:
      if (value[0] != 0) out.Push(char(value[0]));
      return;
    case ValueKind::kText:
    case ValueKind::kLongText:
      return ChunkText(value, std::min<int>(size, kLongTextChunk), out);
    case ValueKind::kByte: {
      const int byte = std::int8_t(value[0]);
      if (byte != 0) DecimalText(std::uint32_t(byte < 0 ? -byte : byte), byte < 0, out);
      return;
    }
    case ValueKind::kNone:
      return;
  }
}

void WriteValueText(const FieldDescriptor& field, const std::uint8_t* value, ValueText& out) {
  const ValueKind kind = KindOf(field);
  WriteValueOfKind(kind, SizeOf(field, kind), value, out);
}

}  // namespace

std::string PackedValueText(const FieldDescriptor& field, const std::uint8_t* value) {
  ValueText text;
  WriteValueText(field, value, text);
  return std::string(text.Data(), text.Length());
}

namespace {

// Whether the plan writes a value of kind straight into its entry (WriteValueAt) rather than
// through the value writers: the whole numbers, money, dates and codes, most of the values
// a record packs besides its texts.
bool WrittenInPlace(ValueKind kind) {
  switch (kind) {
    case ValueKind::kSigned32:
    case ValueKind::kUnsigned32:
    case ValueKind::kSigned16:
    case ValueKind::kUnsigned16:
    case ValueKind::kByte:
    case ValueKind::kDate:
    case ValueKind::kCode32:
    case ValueKind::kCode16:
    case ValueKind::kMoney:
      return true;
    default:
      return false;
  }
}

// A magnitude's digits after an optional '-' at `at`: their length. Only the plan, a fast
// path, writes them: by DecimalByReciprocal.
[[gnu::always_inline]] inline std::size_t SignedDigitsAt(std::uint32_t magnitude, bool negative, char* at) {
  if (negative) *at = '-';
  // The digits are written after the first byte, which here is the entry's length or the '-'.
  return std::size_t(negative) +
         std::size_t(DecimalByReciprocal(magnitude, reinterpret_cast<std::uint8_t*>(at) + std::size_t(negative) - 1));
}

// The value text WriteValueOfKind gives for a kind WrittenInPlace answers, written at `at`
// (room for ValueText::kMost bytes, the byte before it writable) without a copy: its length.
[[gnu::always_inline]] inline std::size_t WriteValueAt(ValueKind kind, const std::uint8_t* value, char* at) {
  switch (kind) {
    case ValueKind::kSigned32:
    case ValueKind::kSigned16:
    case ValueKind::kByte: {
      const std::int32_t v = kind == ValueKind::kSigned32   ? std::int32_t(ReadLittle32(value))
                             : kind == ValueKind::kSigned16 ? std::int16_t(ReadLittle16(value))
                                                            : std::int8_t(value[0]);
      if (v == 0) return 0;
      return SignedDigitsAt(v < 0 ? 0u - std::uint32_t(v) : std::uint32_t(v), v < 0, at);
    }
    case ValueKind::kUnsigned32:
    case ValueKind::kUnsigned16: {
      const std::uint32_t v = kind == ValueKind::kUnsigned32 ? ReadLittle32(value) : ReadLittle16(value);
      return v == 0 ? 0 : SignedDigitsAt(v, false, at);
    }
    case ValueKind::kDate:
      if (ReadLittle32(value) == 0) return 0;
      std::memcpy(at, value, 4);
      return 4;
    case ValueKind::kCode32:
      WriteBig32(reinterpret_cast<unsigned char*>(at), ReadLittle32(value));
      return 4;
    case ValueKind::kCode16:
      WriteBig16(reinterpret_cast<unsigned char*>(at), ReadLittle16(value));
      return 2;
    case ValueKind::kMoney: {
      const std::int64_t cents = MoneyToCents(LoadMoneyValue(value));
      if (cents == 0) return 0;
      const std::uint64_t magnitude = cents < 0 ? 0ull - std::uint64_t(cents) : std::uint64_t(cents);
      const std::uint64_t units = magnitude / 100;
      // Units past 32 bits (amounts from 42,949,672.96 on) go through the value writer.
      if (units > 0xFFFFFFFFu) {
        ValueText text(at);
        MoneyText(value, text);
        return text.Length();
      }
      std::size_t n = SignedDigitsAt(std::uint32_t(units), cents < 0, at);
      at[n] = '.';
      std::memcpy(at + n + 1, kDigitPairs + 2 * (magnitude % 100), 2);
      return n + 3;
    }
    default:
      return 0;
  }
}

// The entries of field number f (one, or a long text's chunks) of a value of kind and size
// into the writer. Inline: the plan's walk writes each field it does not skip through it.
[[gnu::always_inline]] inline void PackValue(std::uint32_t f, ValueKind kind, int size, const std::uint8_t* value,
                                             PackWriter& writer) {
  if (kind != ValueKind::kLongText) {
    if (char* place = writer.EntryText()) {
      ValueText text(place);
      WriteValueOfKind(kind, size, value, text);
      writer.EntryWritten(f, text.Length());
      return;
    }
    ValueText text;
    WriteValueOfKind(kind, size, value, text);
    writer.Entry(f, text);
    return;
  }
  ValueText text;
  for (int start = 0; start < size; start += kLongTextChunk) {
    text.Clear();
    ChunkText(value + start, std::min<int>(kLongTextChunk, size - start), text);
    if (text.Length() == 0) break;
    writer.Entry(f, text);
  }
}

// The entries of field f of the table into the writer.
void PackField(const TableDescriptor& table, int f, const std::uint8_t* recordData, PackWriter& writer) {
  const FieldDescriptor& field = table.fields[f];
  const ValueKind kind = KindOf(field);
  PackValue(std::uint32_t(f), kind, SizeOf(field, kind), recordData + (field.offset - kRecordHeaderBytes), writer);
}

bool Packed(const FieldDescriptor& field) { return WrittenField(field) && field.offset >= kRecordHeaderBytes; }

// A table's packed fields worked out once for the packing of its records: each field's
// number, kind, place and size, and a test of its bytes that tells most empty values (a
// text's length byte 0, a number's bytes all 0) without writing their text. The packing
// walks the steps straight and writes the fields the test does not pass over, the whole
// numbers, money, dates and codes straight into their entries (WriteValueAt). Made once for
// each table of the schemas laid out, per thread; not usable (the packing then goes field
// by field through the descriptors) when a field's number passes one byte, its bytes are
// fewer than its kind reads, or the record data are shorter than the 8 bytes a test reads.
struct SPackStep {
  std::uint64_t mask = 0;   // of the 8 bytes at probe: bits all 0 in an empty value
  std::uint64_t empty = 0;  // what they are then: 0, or 1 for a field never passed over
  std::uint32_t probe = 0;  // the 8 bytes tested, inside the data
  std::uint32_t begin = 0;  // the value's bytes in the record data
  std::uint16_t size = 0;
  std::uint8_t number = 0;
  ValueKind kind = ValueKind::kNone;
  bool inPlace = false;  // written straight into its entry (WriteValueAt)
};

struct SPackPlan {
  std::vector<SPackStep> steps;  // ended by a step of kind kNone that is never passed over
  // The most bytes the entries and padding of the fields written by WriteValueAt or as a
  // text can take, the others counted at a value text's most: a capacity of as many
  // writes every entry without a test of the room left.
  std::size_t mostBytes = 0;
  bool usable = false;
};

// The bytes of a value of kind read by its text, and the bits of them that are 0 in a value
// that writes no text (a double's and a float's sign aside: -0 writes none); 0 bytes for a
// kind always written (the codes).
int TestedBytes(ValueKind kind, int size, std::uint8_t bits[8]) {
  std::fill_n(bits, 8, std::uint8_t(0xFF));
  switch (kind) {
    case ValueKind::kSigned32:
    case ValueKind::kUnsigned32:
    case ValueKind::kDate:
      return 4;
    case ValueKind::kSigned16:
    case ValueKind::kUnsigned16:
      return 2;
    case ValueKind::kMoney:
      return 6;
    case ValueKind::kDouble:
      bits[7] = 0x7F;  // the sign, in the last byte in machine (little-endian) order
      return 8;
    case ValueKind::kFloat:
      bits[3] = 0x7F;
      return 4;
    case ValueKind::kBoolean:
      return size == 3 ? 4 : size;  // LoadUnsigned's widths
    case ValueKind::kChar:
    case ValueKind::kByte:
    case ValueKind::kText:
    case ValueKind::kLongText:
      return 1;  // a text's length byte
    default:
      return 0;
  }
}

// The bound of SPackPlan::mostBytes.
std::size_t MostPackedBytes(const std::vector<SPackStep>& steps) {
  constexpr std::size_t kEntry = 2;
  // A number's text: a '-' and ten digits; money's a '-', thirteen whole digits (48 bits of
  // cents), a point and two.
  constexpr std::size_t kMostNumber = 11, kMostMoney = 17;
  std::size_t most = 3;  // the padding
  for (const SPackStep& step : steps) {
    switch (step.kind) {
      case ValueKind::kText:
        most += kEntry + std::min<std::size_t>(step.size - 1u, ValueText::kMost);
        break;
      case ValueKind::kLongText:
        most += (step.size + kLongTextChunk - 1) / kLongTextChunk * (kEntry + ValueText::kMost);
        break;
      case ValueKind::kMoney:
        most += kEntry + kMostMoney;
        break;
      default:
        most += kEntry + (step.inPlace ? kMostNumber : ValueText::kMost);
        break;
    }
  }
  return most;
}

SPackPlan MakePackPlan(const TableDescriptor& table) {
  SPackPlan plan;
  std::uint32_t dataEnd = 0;
  for (int f = kRecordHeaderFields; f < table.fieldCount; ++f)
    if (Packed(table.fields[f]))
      dataEnd = std::max<std::uint32_t>(dataEnd, std::uint32_t(table.fields[f].offset - kRecordHeaderBytes +
                                                               std::max<int>(table.fields[f].length, 0)));
  if (dataEnd < 8) return plan;
  for (int f = kRecordHeaderFields; f < table.fieldCount; ++f) {
    const FieldDescriptor& field = table.fields[f];
    if (!Packed(field)) continue;
    SPackStep step;
    step.kind = KindOf(field);
    const int size = SizeOf(field, step.kind);
    std::uint8_t bits[8];
    const int tested = TestedBytes(step.kind, size, bits);
    // The bytes its text reads, whatever the field's length: the plan reads them inside it.
    const int reads = step.kind == ValueKind::kCode32 ? 4 : step.kind == ValueKind::kCode16 ? 2 : tested;
    if (f > 0xFF || field.length < std::max(reads, 1) || size > 0xFFFF) return {};
    if ((step.kind == ValueKind::kText && size < 2) || step.kind == ValueKind::kNone) continue;  // writes nothing
    step.number = std::uint8_t(f);
    step.size = std::uint16_t(size);
    step.inPlace = WrittenInPlace(step.kind);
    step.begin = std::uint32_t(field.offset - kRecordHeaderBytes);
    step.probe = std::min(step.begin, dataEnd - 8);
    std::uint8_t mask[8] = {};
    std::copy_n(bits, tested, mask + (step.begin - step.probe));
    std::memcpy(&step.mask, mask, 8);
    step.empty = tested == 0 ? 1 : 0;
    plan.steps.push_back(step);
  }
  plan.mostBytes = MostPackedBytes(plan.steps);
  // The end: its test never passes it over, so the walk looks for the end only at the steps
  // it writes.
  SPackStep end;
  end.empty = 1;
  plan.steps.push_back(end);
  plan.usable = true;
  return plan;
}

const SPackPlan& PackPlanOf(const TableDescriptor& table) { return TablePlanOf(table, MakePackPlan); }

// The entries of a step's field of the value at `value` (not empty by its test) into the
// writer. kInRoom: the writer's capacity holds the plan's most bytes.
template <bool kInRoom>
[[gnu::always_inline]] inline void PackStep(const SPackStep& step, const std::uint8_t* value, PackWriter& writer) {
  // A text's entry is its characters (ChunkText's), written at once.
  if (step.kind == ValueKind::kText) {
    const std::size_t length = std::min<std::size_t>(value[0], step.size - 1u);
    if constexpr (kInRoom) {
      writer.EntryInRoom(step.number, value + 1, length);
    } else {
      writer.Entry(step.number, value + 1, length);
    }
    return;
  }
  if (step.inPlace) {
    if constexpr (kInRoom) {
      writer.EntryWrittenInRoom(step.number, WriteValueAt(step.kind, value, writer.EntryTextInRoom()));
      return;
    }
    if (char* place = writer.EntryText()) {
      writer.EntryWritten(step.number, WriteValueAt(step.kind, value, place));
      return;
    }
  }
  PackValue(step.number, step.kind, step.size, value, writer);
}

// The plan's steps walked straight; the end's test never passes it over.
template <bool kInRoom>
void PackByPlan(const SPackPlan& plan, const std::uint8_t* recordData, PackWriter& writer) {
  for (const SPackStep* step = plan.steps.data();; ++step) {
    std::uint64_t probed;
    std::memcpy(&probed, recordData + step->probe, 8);
    if ((probed & step->mask) == step->empty) continue;
    if (step->kind == ValueKind::kNone) break;
    PackStep<kInRoom>(*step, recordData + step->begin, writer);
  }
}

}  // namespace

std::uint16_t PackRecord(const TableDescriptor& table, const std::uint8_t* recordData, std::uint8_t* destination,
                         std::size_t capacity) {
  PackWriter writer(destination, capacity);
  const SPackPlan* plan = gFastPaths.storage ? &PackPlanOf(table) : nullptr;
  if (!plan || !plan->usable) {
    for (int f = kRecordHeaderFields; f < table.fieldCount; ++f)
      if (Packed(table.fields[f])) PackField(table, f, recordData, writer);
    return writer.Finish();
  }
  if (capacity >= plan->mostBytes) {
    PackByPlan<true>(*plan, recordData, writer);
  } else {
    PackByPlan<false>(*plan, recordData, writer);
  }
  return writer.Finish();
}

// ---- Records inside a block ----

PackedBlockWalk::PackedBlockWalk(const std::uint8_t* block, std::uint32_t blockSize)
    : mBlock(block), mBlockSize(blockSize) {}

long FindPackedRecordOffset(const std::uint8_t* block, std::uint32_t blockSize, std::uint32_t slot) {
  PackedBlockWalk walk(block, blockSize);
  for (;;) {
    switch (walk.Next()) {
      case PackedWalkStep::kRecord:
        if (walk.Slot() == slot) return long(walk.Offset());
        break;
      case PackedWalkStep::kEnd:
        return -1;
      case PackedWalkStep::kCorrupt:
        ReportDamage("damaged packed record", walk.Offset());
        return -1;
    }
  }
}

std::uint8_t* FindRecordInBlock(std::uint8_t* block, std::uint32_t blockSize, std::uint32_t slot, int tableNumber) {
  const long offset = FindPackedRecordOffset(block, blockSize, slot);
  if (offset >= 0) return block + offset;
  LogMessage("[ERROR] file %d", tableNumber);
  FailFormatted("record %d not found in block", slot, "CLFile::FindRecordInBlock");
}

std::uint8_t* FindRecordInBlockQuiet(std::uint8_t* block, std::uint32_t blockSize, std::uint32_t slot,
                                     int tableNumber) {
  const long offset = FindPackedRecordOffset(block, blockSize, slot);
  if (offset >= 0) return block + offset;
  LogMessage("[ERROR] file %d", tableNumber);
  LogMessage("[ERROR] record %d not found in block", int(slot));
  return nullptr;
}

std::uint16_t RemovePackedRecord(std::uint8_t* block, std::uint32_t blockSize, std::uint16_t freeCount,
                                 std::uint32_t slot, int tableNumber) {
  const std::uint8_t* record = FindRecordInBlock(block, blockSize, slot, tableNumber);
  return RemovePackedRecordAt(block, blockSize, freeCount, std::uint32_t(record - block));
}

std::uint16_t RemovePackedRecordAt(std::uint8_t* block, std::uint32_t blockSize, std::uint16_t freeCount,
                                   std::uint32_t q) {
  std::uint8_t* record = block + q;
  const std::uint32_t n = std::uint32_t(ReadPackedHeader(record).length);
  // The records after it and the end word: everything up to B - F.
  if (std::uint64_t(freeCount) + q + n + kPackedEndWordSize > blockSize) {
    ReportDamage("free count beyond the records", q);
    return freeCount;
  }
  const std::uint32_t tail = blockSize - freeCount - q - n;
  std::memmove(record, record + n, tail);
  const std::uint32_t free = freeCount + n;
  WriteLittle16(block + blockSize - free - kPackedEndWordSize, 0);
  return std::uint16_t(free);
}

std::uint16_t AppendPackedRecord(std::uint8_t* block, std::uint32_t blockSize, std::uint16_t freeCount,
                                 const std::uint8_t* packed) {
  const PackedHeader header = ReadPackedHeader(packed);
  const std::int16_t n = header.length;
  if (n < std::int16_t(kPackedHeaderSize) || n % 4 != 0) BV_FAIL("bad packed record length");
  if (std::uint32_t(n) > freeCount || freeCount + kPackedBlockOverhead > blockSize) BV_FAIL("no room in block");
  std::memcpy(block + blockSize - freeCount - kPackedEndWordSize, packed, std::uint32_t(n));
  const std::uint32_t free = freeCount - std::uint32_t(n);
  WriteLittle16(block + blockSize - free - kPackedEndWordSize, 0);
  return std::uint16_t(free);
}

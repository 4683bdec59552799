// The typed field codec: comparison, display and wire texts of stored field values.
#include "storage/field_codec.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/dates.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/text_search.h"
#include "storage/storage_fast_paths.h"

// "0x" and two upper-case hexadecimal digits per byte.
static void print_hex(StringPtr out, const void* value, int length) {
  if (length >= 128) BV_FAIL("hex too int");
  static const char kDigits[] = "0123456789ABCDEF";
  const auto* bytes = static_cast<const unsigned char*>(value);
  char text[260];
  int used = 0;
  text[used++] = '0';
  text[used++] = 'x';
  for (int i = 0; i < length; ++i) {
    text[used++] = kDigits[bytes[i] >> 4];
    text[used++] = kDigits[bytes[i] & 15];
  }
  text[used] = 0;
  CToPStr(text, out, 255);
}

bool InvariantDates = false;
bool InvariantNumbers = false;
bool WildcardMatch = false;

namespace {

const ProcessStateReset kResetCodecModes([] { InvariantDates = InvariantNumbers = WildcardMatch = false; });

constexpr int kMaxWireNumber = 61;   // longer numeric wire texts are refused
constexpr int kWireNumberCut = 31;   // numeric wire texts are read from this many bytes

template <class T>
T Load(const void* value) {
  T out;
  std::memcpy(&out, value, sizeof out);
  return out;
}

template <class T>
void Store(void* value, T in) {
  std::memcpy(value, &in, sizeof in);
}

template <class T>
std::int16_t Sign(T a, T b) {
  return a < b ? -1 : (a == b ? 0 : 1);
}

// Floating order for sorts: NaN sorts after every number and equals NaN, so the order
// stays a strict weak ordering (a NaN that compared "after" on both sides would not be).
template <class T>
std::int16_t FloatSign(T a, T b) {
  const bool nanA = std::isnan(a);
  const bool nanB = std::isnan(b);
  if (nanA || nanB) return nanA == nanB ? 0 : (nanA ? 1 : -1);
  if (a == b) return 0;
  return b > a ? -1 : 1;
}

void SetText(StringPtr out, const char* text) { CToPStr(text, out, 255); }

// Bytes as they stand (codes and characters are single bytes, not UTF-8 text).
void SetRawText(StringPtr out, const char* text, std::size_t length) {
  std::memcpy(out + 1, text, length);
  out[0] = static_cast<unsigned char>(length);
}

// A text value as a Str255 whose length fits the field: values whose length byte claims
// more than the field holds are cut, so a comparison never reads past the field.
ConstStr255Param FittedText(const FieldDescriptor& field, const void* value, Str255 scratch) {
  const auto* text = static_cast<const unsigned char*>(value);
  const int size = std::min<int>(field.length, 256);
  if (size < 1) {
    scratch[0] = 0;
    return scratch;
  }
  if (text[0] < size) return text;
  PStrCopyMax(text, scratch, size);
  return scratch;
}

std::int16_t CompareText(const FieldDescriptor& field, const void* a, const void* b, std::int32_t n, bool exact) {
  if (!exact && field.length > 256 && n >= 1024) return CompareLongText(a, b);
  Str255 scratchA;
  ConstStr255Param textA = FittedText(field, a, scratchA);
  const auto* textB = static_cast<const unsigned char*>(b);
  if (exact) {
    Str255 scratchB;
    return PStrCompare(textA, FittedText(field, b, scratchB));
  }
  return WildcardMatch ? PStrMatchWild(textA, textB) : PStrMatch(textA, textB);
}

// The characters of a four- or two-character code in reading order (first in the high
// byte).
int CodeCharacters(const FieldDescriptor& field, const void* value, char out[4]) {
  if (field.type == kFourCharField) {
    const std::uint32_t code = Load<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out[i] = char(code >> (24 - 8 * i));
    return 4;
  }
  const std::uint16_t code = Load<std::uint16_t>(value);
  out[0] = char(code >> 8);
  out[1] = char(code);
  return 2;
}

int HexDigit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The display forms that the wire form shares (codes, booleans, characters, texts and
// binary values).
bool PrintShared(const FieldDescriptor& field, StringPtr out, const void* value) {
  switch (field.type) {
    case kFourCharField:
    case kTwoCharField: {
      char code[4];
      const int length = CodeCharacters(field, value, code);
      // An all-blank code is the empty text (the scan pads it back); any other code is
      // shown whole, so that one beginning with blanks keeps them and its last characters.
      int blanks = 0;
      while (blanks < length && code[blanks] == ' ') ++blanks;
      SetRawText(out, code, std::size_t(blanks == length ? 0 : length));
      return true;
    }
    case kBooleanField:
      SetText(out, Load<std::uint16_t>(value) ? "True" : "False");
      return true;
    case kCharField:
      SetRawText(out, static_cast<const char*>(value), 1);
      return true;
    case kTextField:
      PStrCopyMax(static_cast<const unsigned char*>(value), out, std::min<int>(field.length, 256));
      return false;
    case kBinaryField:
      print_hex(out, value, field.length);
      return true;
    default:
      return true;
  }
}

// The number of an integer field of 1, 2 or 4 bytes, signed unless the field is unsigned.
std::int64_t IntegerValue(const FieldDescriptor& field, const void* value) {
  const bool isUnsigned = field.IsUnsigned();
  switch (field.type) {
    case kShortField:
      return isUnsigned ? std::int64_t(Load<std::uint16_t>(value)) : Load<std::int16_t>(value);
    case kByteField:
      return isUnsigned ? std::int64_t(Load<std::uint8_t>(value)) : Load<std::int8_t>(value);
    default:
      return isUnsigned ? std::int64_t(Load<std::uint32_t>(value)) : Load<std::int32_t>(value);
  }
}

std::int32_t NumberFormatOf(const FieldDescriptor& field, std::int32_t fallback) {
  return field.format == kDefaultFieldFormat ? fallback : field.format;
}

// "%0.10f" without trailing zeros (and point) below 1e20 in magnitude, "%g" beyond.
void PrintWireDouble(StringPtr out, double value) {
  char text[64];
  if (std::fabs(value) < 1e20) {
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 10);
    char* end = result.ptr;
    while (end > text && end[-1] == '0') --end;
    if (end > text && end[-1] == '.') --end;
    SetRawText(out, text, std::size_t(end - text));
    return;
  }
  std::snprintf(text, sizeof text, "%g", value);
  SetText(out, text);
}

// Money as "%0.2f" of the count of hundredths, written from the integer so that it is exact.
void PrintWireMoney(StringPtr out, const Money48& money) {
  const std::int64_t cents = MoneyToCents(money);
  const std::uint64_t magnitude = cents < 0 ? std::uint64_t(-cents) : std::uint64_t(cents);
  char text[40];
  std::snprintf(text, sizeof text, "%s%llu.%02llu", cents < 0 ? "-" : "", (unsigned long long)(magnitude / 100),
                (unsigned long long)(magnitude % 100));
  SetText(out, text);
}

// A number picked from the decimal digits of a text: every other character is skipped, a
// first '-' negates. huge: the digits went beyond 32 bits (value then holds the low 32).
struct PickedNumber {
  std::int64_t value = 0;
  bool huge = false;
  bool quoted = false;  // "'XY'": a 16-bit pattern rather than a number
};

PickedNumber PickDigits(ConstStr255Param text, bool stopAtDecimalSeparator) {
  PickedNumber picked;
  for (int i = 1; i <= text[0]; ++i) {
    const unsigned char c = text[i];
    if (stopAtDecimalSeparator && c == DecimalSeparator) break;
    if (c < '0' || c > '9') continue;
    picked.value = picked.value * 10 + (c - '0');
    if (picked.value > 0xFFFFFFFFLL) {
      picked.huge = true;
      picked.value &= 0xFFFFFFFFLL;
    }
  }
  if (text[0] > 0 && text[1] == '-') picked.value = -picked.value;
  return picked;
}

// The number of a short text: "'XY'" gives (X << 8) | Y, else the digits.
PickedNumber PickShortText(ConstStr255Param text) {
  if (text[0] == 4 && text[1] == '\'' && text[4] == '\'') {
    PickedNumber picked;
    picked.value = (text[2] << 8) | text[3];
    picked.quoted = true;
    return picked;
  }
  return PickDigits(text, false);
}

bool Fits(const PickedNumber& picked, std::int64_t low, std::int64_t high) {
  return !picked.huge && picked.value >= low && picked.value <= high;
}

// The range of an integer field of bits bits, by the field's Unsigned flag.
bool FitsField(const FieldDescriptor& field, const PickedNumber& picked, int bits) {
  const std::int64_t span = std::int64_t(1) << bits;
  if (field.IsUnsigned()) return Fits(picked, 0, span - 1);
  return Fits(picked, -span / 2, span / 2 - 1);
}

// Stores a number into an integer field (the low bits of the value) and says whether it
// fits the field's range; a quoted short pattern always fits a short field.
bool StoreInteger(const FieldDescriptor& field, const PickedNumber& picked, void* value) {
  switch (field.type) {
    case kShortField:
      Store<std::uint16_t>(value, std::uint16_t(picked.value & 0xFFFF));
      return picked.quoted || FitsField(field, picked, 16);
    case kByteField:
      Store<std::uint8_t>(value, std::uint8_t(picked.value & 0xFF));
      return FitsField(field, picked, 8);
    default:
      Store<std::uint32_t>(value, std::uint32_t(picked.value & 0xFFFFFFFF));
      return FitsField(field, picked, 32);
  }
}

// A double as a float; magnitudes beyond the float range become infinities (a plain
// conversion of them is undefined).
float NarrowToFloat(double number) {
  if (std::fabs(number) > double(std::numeric_limits<float>::max()) && std::isfinite(number))
    return number < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  return float(number);
}

// A parsed amount that is no number: NaN, or a text of something other than blanks that
// holds neither a digit nor an infinity.
bool IsBlank(ConstStr255Param text) {
  for (int i = 1; i <= text[0]; ++i)
    if (text[i] != ' ') return false;
  return true;
}

bool IsNotANumber(ConstStr255Param text, double value) {
  if (std::isnan(value)) return true;
  if (std::isinf(value)) return false;
  for (int i = 1; i <= text[0]; ++i)
    if (text[i] >= '0' && text[i] <= '9') return false;
  return !IsBlank(text);
}

// A code of width bytes from the text's first characters, blank-padded, first character
// in the high byte; true when the text fits.
bool ScanCode(ConstStr255Param text, int width, std::uint32_t& code) {
  code = 0;
  for (int i = 0; i < width; ++i) {
    const unsigned char c = i < text[0] ? text[i + 1] : ' ';
    code = (code << 8) | c;
  }
  return text[0] <= width;
}

bool ScanBoolean(ConstStr255Param text) {
  if (text[0] == 0) return false;
  return PStrMatchC(text, "F@") != 0 && PStrMatchC(text, "0") != 0 && PStrMatchC(text, "N@") != 0;
}

// Binary from "0x" and two hexadecimal digits per byte; bytes already converted stay when
// the text stops early.
bool ScanBinary(const FieldDescriptor& field, ConstStr255Param text, void* value) {
  if (!(text[0] >= 1 && text[1] == '0') && !(text[0] >= 2 && text[2] == 'x')) return false;
  auto* bytes = static_cast<unsigned char*>(value);
  for (int i = 0; i < field.length; ++i) {
    const int at = 3 + 2 * i;
    if (at + 1 > text[0]) return false;
    const int high = HexDigit(text[at]);
    const int low = HexDigit(text[at + 1]);
    if (high < 0 || low < 0) return false;
    bytes[i] = static_cast<unsigned char>(high * 16 + low);
  }
  return true;
}

// Stores a text, cut to the field; a long text field's further chunks are emptied so that
// no part of an earlier value remains.
void ScanText(const FieldDescriptor& field, ConstStr255Param text, void* value) {
  auto* bytes = static_cast<unsigned char*>(value);
  if (field.length < 1) return;
  PStrCopyMax(text, bytes, std::min<int>(field.length, 256));
  for (int chunk = kLongTextChunk; chunk < field.length; chunk += kLongTextChunk) bytes[chunk] = 0;
}

// Money from a parsed amount. An amount that is no number (or infinite) stores 0 and is
// refused; one beyond the range of money is refused and leaves the field as it was.
bool StoreMoneyAmount(double amount, bool isNumber, void* value) {
  if (!isNumber || !std::isfinite(amount)) {
    StoreMoneyValue(value, Money48());
    return false;
  }
  Money48 money = LoadMoneyValue(value);
  if (!DoubleToMoney(amount, money)) return false;
  StoreMoneyValue(value, money);
  return true;
}

// A double or float field from a parsed number; no number stores 0 and is refused.
bool StoreFloating(const FieldDescriptor& field, double number, bool isNumber, void* value) {
  if (!isNumber) number = 0;
  if (field.type == kDoubleField) {
    Store<double>(value, number);
  } else {
    Store<float>(value, NarrowToFloat(number));
  }
  return isNumber;
}

// The C library's reading of a number ("%lf"), free of the locale; beyond the double range
// an infinity, below it 0. False (value 0) when the text does not start with a number or
// reads as NaN, where "%lf" would leave its variable unset or NaN.
bool ParseNumberLibrary(const char* text, double& value) {
  while (*text == ' ' || *text == '\t') ++text;
  if (*text == '+') ++text;
  value = 0;
  const std::size_t length = std::strlen(text);
  const std::errc error = std::from_chars(text, text + length, value).ec;
  if (error == std::errc::result_out_of_range) {
    const char* exponent = std::strpbrk(text, "eE");
    const bool tiny = exponent && exponent[1] == '-';
    const bool negative = text[0] == '-';
    value = tiny ? (negative ? -0.0 : 0.0) : (negative ? -HUGE_VAL : HUGE_VAL);
    return true;
  }
  if (error == std::errc() && !std::isnan(value)) return true;
  value = 0;
  return false;
}

// The digits of a wire date (8 or 14), or a date "YYYY-MM-DD" with an optional time
// "hh:mm[:ss]" after a blank or 'T'.
bool ReadWireDateFields(const std::string& text, DateFields& fields) {
  auto digits = [&](std::size_t at, std::size_t count, int& out) {
    if (at + count > text.size()) return false;
    out = 0;
    for (std::size_t i = at; i < at + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      out = out * 10 + (text[i] - '0');
    }
    return true;
  };
  if (text.find_first_not_of("0123456789") == std::string::npos) {
    if (text.size() != 8 && text.size() != 14) return false;
    if (!digits(0, 4, fields.year) || !digits(4, 2, fields.month) || !digits(6, 2, fields.day)) return false;
    return text.size() == 8 ||
           (digits(8, 2, fields.hour) && digits(10, 2, fields.minute) && digits(12, 2, fields.second));
  }
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return false;
  if (!digits(0, 4, fields.year) || !digits(5, 2, fields.month) || !digits(8, 2, fields.day)) return false;
  if (text.size() == 10) return true;
  if (text[10] != ' ' && text[10] != 'T') return false;
  if (!digits(11, 2, fields.hour) || text.size() < 16 || text[13] != ':' || !digits(14, 2, fields.minute)) return false;
  if (text.size() == 16) return true;
  return text.size() == 19 && text[16] == ':' && digits(17, 2, fields.second);
}

}  // namespace

std::int16_t schm_cmp(const FieldDescriptor& field, const void* a, const void* b, std::int32_t n, bool exact) {
  const bool isUnsigned = field.IsUnsigned();
  switch (field.type) {
    case kLongField:
    case kFourCharField:
      if (isUnsigned) return Sign(Load<std::uint32_t>(a), Load<std::uint32_t>(b));
      return Sign(Load<std::int32_t>(a), Load<std::int32_t>(b));
    case kDateField:
    case kDateTimeField:
      return Sign(Load<std::uint32_t>(a), Load<std::uint32_t>(b));
    case kShortField:
    case kTwoCharField:
      if (isUnsigned) return Sign(Load<std::uint16_t>(a), Load<std::uint16_t>(b));
      return Sign(Load<std::int16_t>(a), Load<std::int16_t>(b));
    case kCharField:
    case kByteField:
      if (isUnsigned) return Sign(Load<std::uint8_t>(a), Load<std::uint8_t>(b));
      return Sign(Load<std::int8_t>(a), Load<std::int8_t>(b));
    case kMoneyField:
      // The count of hundredths orders exactly as the amount (count / 100) does.
      return Sign(MoneyToCents(LoadMoneyValue(a)), MoneyToCents(LoadMoneyValue(b)));
    case kDoubleField:
      return FloatSign(Load<double>(a), Load<double>(b));
    case kFloatField:
      return FloatSign(Load<float>(a), Load<float>(b));
    case kBooleanField:
      return Sign(Load<std::uint16_t>(a) != 0, Load<std::uint16_t>(b) != 0);
    case kBinaryField: {
      const auto* x = static_cast<const unsigned char*>(a);
      const auto* y = static_cast<const unsigned char*>(b);
      for (int i = 0; i < field.length; ++i)
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
      return 0;
    }
    case kTextField:
      return CompareText(field, a, b, n, exact);
    default:
      BV_FAIL("schm_cmp: unknown type");
  }
}

StoredOrder StoredOrderOf(const FieldDescriptor& field) {
  const bool isUnsigned = field.IsUnsigned();
  switch (field.type) {
    case kLongField:
    case kFourCharField:
      return isUnsigned ? StoredOrder::kUnsigned32 : StoredOrder::kSigned32;
    case kDateField:
    case kDateTimeField:
      return StoredOrder::kUnsigned32;
    case kShortField:
    case kTwoCharField:
      return isUnsigned ? StoredOrder::kUnsigned16 : StoredOrder::kSigned16;
    case kMoneyField:
      return StoredOrder::kMoney;
    case kTextField:
      return field.length <= 256 ? StoredOrder::kText : StoredOrder::kGeneral;
    default:
      return StoredOrder::kGeneral;
  }
}

std::int16_t CompareLongText(const void* text, const void* pattern) {
  const auto* chunks = static_cast<const unsigned char*>(text);
  const auto* slots = static_cast<const unsigned char*>(pattern);
  const int patternLength = slots[0];
  if (patternLength > 2 && slots[1] == '@' && slots[patternLength] == '@') {
    std::string joined;
    for (int i = 0; i < 4; ++i) {
      const unsigned char* chunk = chunks + i * kLongTextChunk;
      joined.append(reinterpret_cast<const char*>(chunk + 1), chunk[0]);
    }
    TextSearchContext search;
    InitTextSearch(&search, slots + 2, patternLength - 2, true);
    return FindText(&search, joined.data(), std::int32_t(joined.size())) >= 0 ? 0 : 1;
  }
  for (int i = 0; i < 4; ++i) {
    const unsigned char* chunk = chunks + i * kLongTextChunk;
    const unsigned char* slot = slots + i * kLongTextChunk;
    const std::int16_t result = PStrMatch(chunk, slot);
    if (result != 0) return result;
    if (chunk[0] < 255 || slot[0] < 255) break;
  }
  return 0;
}

bool schm_print(const FieldDescriptor& field, StringPtr out, const void* value) {
  switch (field.type) {
    case kLongField:
    case kShortField:
    case kByteField:
      StartNumFormatter().FormatNumber(0, double(IntegerValue(field, value)), out);
      return true;
    case kDateField:
      StartNumFormatter().FormatDate(InvariantDates ? -7 : kDateStyleShort, Load<Date1904>(value), out);
      return true;
    case kDateTimeField:
      return schm_print_wire(field, out, value);
    case kMoneyField:
      StartNumFormatter().FormatNumber(NumberFormatOf(field, 1), MoneyToDouble(LoadMoneyValue(value)), out);
      return true;
    case kDoubleField:
      StartNumFormatter().FormatNumber(NumberFormatOf(field, 9), Load<double>(value), out);
      return true;
    case kFloatField:
      StartNumFormatter().FormatNumber(NumberFormatOf(field, 9), Load<float>(value), out);
      return true;
    case kFourCharField:
    case kTwoCharField:
    case kBooleanField:
    case kCharField:
    case kTextField:
    case kBinaryField:
      return PrintShared(field, out, value);
    default:
      BV_FAIL("schm_print:unknown type");
  }
}

bool schm_print_wire(const FieldDescriptor& field, StringPtr out, const void* value) {
  char text[40];
  switch (field.type) {
    case kLongField:
    case kShortField:
    case kByteField:
      std::snprintf(text, sizeof text, "%lld", (long long)IntegerValue(field, value));
      SetText(out, text);
      return true;
    case kDateField: {
      const Date1904 date = Load<Date1904>(value);
      out[0] = 0;
      if (date == 0) return true;
      FmtDtoP_Fixed(-7, date, out);
      // Midnight: the eight digits of year, month and day.
      if (out[0] == 14 && std::memcmp(out + 9, "000000", 6) == 0) out[0] = 8;
      return true;
    }
    case kDateTimeField: {
      const Date1904 date = Load<Date1904>(value);
      out[0] = 0;
      if (date != 0) FmtDtoP_Fixed(kDateStyleDateTime, date, out);
      return true;
    }
    case kMoneyField:
      PrintWireMoney(out, LoadMoneyValue(value));
      return true;
    case kDoubleField:
      PrintWireDouble(out, Load<double>(value));
      return true;
    case kFloatField:
      PrintWireDouble(out, Load<float>(value));
      return true;
    default:
      return schm_print(field, out, value);
  }
}

bool ParseShortText(ConstStr255Param text, std::int16_t& out) {
  const PickedNumber picked = PickShortText(text);
  out = std::int16_t(std::uint16_t(picked.value & 0xFFFF));
  return picked.quoted || Fits(picked, -32768, 32767);
}

namespace {

// The powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactDecimals = 22;
constexpr std::uint64_t kMaxExactUnits = std::uint64_t(1) << 53;  // every whole number up to it is a double

// The digits of a text of the common shape of amounts: an optional '-', then digits with at
// most one point (point or otherPoint) among or after them, at least one digit, at most 2^53
// units of the last decimal and at most 22 decimals. False for any other text.
struct PlainUnits {
  std::uint64_t units = 0;
  int decimals = 0;
  bool negative = false;
};

bool ReadPlainUnits(ConstStr255Param text, unsigned char point, unsigned char otherPoint, PlainUnits& out) {
  const int length = text[0];
  const bool negative = length > 0 && text[1] == '-';
  const unsigned char* const first = text + (negative ? 2 : 1);
  const unsigned char* const end = text + 1 + length;
  const unsigned char* pointAt = nullptr;
  std::uint64_t units = 0;
  for (const unsigned char* at = first; at < end; ++at) {
    const unsigned digit = unsigned(*at) - '0';
    if (digit < 10) {
      units = units * 10 + digit;
      if (units > kMaxExactUnits) return false;
    } else if ((*at == point || *at == otherPoint) && !pointAt) {
      pointAt = at;
    } else {
      return false;
    }
  }
  const int decimals = pointAt ? int(end - pointAt - 1) : 0;
  if (end - first == (pointAt ? 1 : 0) || decimals > kMaxExactDecimals) return false;
  out = {units, decimals, negative};
  return true;
}

// Such a text read exactly: the units and the power of ten are both exact doubles, so their
// quotient is the text's value correctly rounded, the double the library's conversion gives.
// False, out untouched, for any other text.
bool ReadPlainDecimal(ConstStr255Param text, unsigned char point, unsigned char otherPoint, double& out) {
  PlainUnits plain;
  if (!ReadPlainUnits(text, point, otherPoint, plain)) return false;
  const double value = double(plain.units) / kExactPowersOfTen[plain.decimals];
  out = plain.negative ? -value : value;
  return true;
}

// The points of a plain amount in display text as the number formatter reads it, false
// where its separators would change such a text: a decimal separator other than '.' or ','
// ('(' would also negate), or a thousands separator that drops a digit, '-' or the '.'.
bool DisplayPoints(unsigned char& point, unsigned char& otherPoint) {
  if (DecimalSeparator != '.' && DecimalSeparator != ',') return false;
  const unsigned char thousands = ThousandsSeparator[0] > 0 ? ThousandsSeparator[1] : 0;
  if ((thousands >= '0' && thousands <= '9') || thousands == '-') return false;
  if (thousands == '.') {
    // '.' is dropped as a thousands separator before the decimal separator is read.
    if (DecimalSeparator != ',') return false;
    point = otherPoint = ',';
    return true;
  }
  point = '.';
  otherPoint = DecimalSeparator;
  return true;
}

// The points ParseWireNumber reads a plain amount with; false where it reads none exactly.
bool PlainAmountPoints(unsigned char& point, unsigned char& otherPoint) {
  point = otherPoint = '.';
  return gFastPaths.storage && (InvariantNumbers || DisplayPoints(point, otherPoint));
}

constexpr std::uint64_t kMaxPlainCents = 1000000000000;  // 10^12

// A plain amount of at most two decimals as the whole hundredths that ParseWireNumber and
// DoubleToMoney make of it: below 10^12 hundredths the double scaled by 10^5 lies within a
// quarter of a unit of the whole number, which either rounding mode keeps. False for any other
// text, and for larger amounts.
bool ReadPlainCents(ConstStr255Param text, std::int64_t& cents) {
  unsigned char point, otherPoint;
  PlainUnits plain;
  if (!PlainAmountPoints(point, otherPoint) || !ReadPlainUnits(text, point, otherPoint, plain) || plain.decimals > 2)
    return false;
  const std::uint64_t scale = plain.decimals == 0 ? 100 : plain.decimals == 1 ? 10 : 1;
  if (plain.units > kMaxPlainCents / scale) return false;
  const auto whole = std::int64_t(plain.units * scale);
  cents = plain.negative ? -whole : whole;
  return true;
}

// The value of count digits of text from byte at on, false unless all are digits.
bool ReadDigits(ConstStr255Param text, int at, int count, int& value) {
  value = 0;
  for (int i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// A date text of the common shape, read as the number formatter's date reading reads it:
// "yyyy-mm-dd", which that reading takes year first whatever the setting, or two-digit day
// and month and a four-digit year in the setting's order, apart by its date separator. The
// same fields reach MakeDate, whose carries and pivot then give the same day; a year of 0,
// and a month of 0 when it is not read last, are no date, as there. False, out untouched, for
// any other text (two-digit years, names, blanks, other separators).
bool ReadPlainDate(ConstStr255Param text, Date1904& out) {
  if (text[0] != 10) return false;
  int first, second, third;
  if (text[5] == '-' && text[8] == '-' && ReadDigits(text, 1, 4, first) && ReadDigits(text, 6, 2, second) &&
      ReadDigits(text, 9, 2, third)) {
    out = first == 0 ? 0 : MakeDate(third, second, first);
    return true;
  }
  if (DateSeparator == 0) FindDateSeparator();
  const unsigned char separator = DateSeparator;
  if (separator >= '0' && separator <= '9') return false;
  const char order = StartNumFormatter().mDateOrder;
  if (order == '2') {
    if (text[5] != separator || text[8] != separator || !ReadDigits(text, 1, 4, first) ||
        !ReadDigits(text, 6, 2, second) || !ReadDigits(text, 9, 2, third))
      return false;
    out = first == 0 ? 0 : MakeDate(third, second, first);
    return true;
  }
  if (order != '0' && order != '1') return false;
  if (text[3] != separator || text[6] != separator || !ReadDigits(text, 1, 2, first) ||
      !ReadDigits(text, 4, 2, second) || !ReadDigits(text, 7, 4, third))
    return false;
  const int day = order == '1' ? first : second, month = order == '1' ? second : first;
  out = month == 0 ? 0 : MakeDate(day, month, third);
  return true;
}

// A date of display text: the common shape read exactly, any other through the formatter.
Date1904 ScanDisplayDate(ConstStr255Param text) {
  Date1904 date;
  if (gFastPaths.storage && ReadPlainDate(text, date)) return date;
  return StartNumFormatter().ParseDate(text);
}

}  // namespace

namespace {

// The value of count digits from p on, false unless all are digits.
bool ReadDigitsAt(const unsigned char* p, int count, int& value) {
  value = 0;
  for (int i = 0; i < count; ++i) {
    const unsigned digit = unsigned(p[i]) - '0';
    if (digit > 9) return false;
    value = value * 10 + int(digit);
  }
  return true;
}

}  // namespace

CDisplayScan CDisplayScan::For(const FieldDescriptor& field) {
  CDisplayScan scan;
  // A field of another width than its value's, which a caller copying the value it scans
  // aside would copy past, is left to schm_scan.
  const std::int16_t width = field.type == kMoneyField ? 6 : 4;
  if (!gFastPaths.storage || field.length != width) return scan;
  if (field.type == kMoneyField) {
    if (PlainAmountPoints(scan.mPoint, scan.mOtherPoint)) scan.mShape = EShape::kCents;
    return scan;
  }
  // A date field under InvariantDates reads digits alone; a date-time field never does.
  if (field.type != kDateTimeField && (field.type != kDateField || InvariantDates)) return scan;
  // "yyyy-mm-dd" is read in every setting; the setting's own shape where its separator
  // splits (not a digit) and its order is known, as ReadPlainDate reads them.
  scan.mShape = EShape::kDate;
  if (DateSeparator == 0) FindDateSeparator();
  const unsigned char separator = DateSeparator;
  if (separator >= '0' && separator <= '9') return scan;
  const char order = StartNumFormatter().mDateOrder;
  if (order != '0' && order != '1' && order != '2') return scan;
  scan.mSeparator = separator;
  scan.mShape = order == '2' ? EShape::kYearFirst : order == '1' ? EShape::kDayFirst : EShape::kMonthFirst;
  return scan;
}

bool CDisplayScan::Scan(std::string_view text, void* value) const {
  switch (mShape) {
    case EShape::kNone:
      return false;
    case EShape::kCents:
      return ScanCents(text, value);
    default:
      return ScanDate(text, value);
  }
}

// ReadPlainCents with its points decided: an optional '-', digits with at most one point
// among or after them, at least one digit, at most two decimals and 10^12 hundredths.
bool CDisplayScan::ScanCents(std::string_view text, void* value) const {
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = at + text.size();
  const bool negative = at < end && *at == '-';
  const unsigned char* const first = at + (negative ? 1 : 0);
  // More bytes than an amount within the bound holds (a longer one of leading zeros is
  // left to schm_scan); the units then never overflow.
  if (end - first > 16) return false;
  const unsigned char* pointAt = nullptr;
  std::uint64_t units = 0;
  for (at = first; at < end; ++at) {
    const unsigned digit = unsigned(*at) - '0';
    if (digit < 10) {
      units = units * 10 + digit;
    } else if ((*at == mPoint || *at == mOtherPoint) && !pointAt) {
      pointAt = at;
    } else {
      return false;
    }
  }
  const int decimals = pointAt ? int(end - pointAt - 1) : 0;
  if (end - first == (pointAt ? 1 : 0) || decimals > 2) return false;
  const std::uint64_t scale = decimals == 0 ? 100 : decimals == 1 ? 10 : 1;
  if (units > kMaxPlainCents / scale) return false;
  const auto whole = std::int64_t(units * scale);
  Money48 money;
  if (!CentsToMoney(negative ? -whole : whole, money)) return false;
  StoreMoneyValue(value, money);
  return true;
}

// ReadPlainDate with its separator and order decided.
bool CDisplayScan::ScanDate(std::string_view text, void* value) const {
  if (text.size() != 10) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  int first, second, third;
  const auto yearFirst = [&](unsigned char separator) {
    return p[4] == separator && p[7] == separator && ReadDigitsAt(p, 4, first) && ReadDigitsAt(p + 5, 2, second) &&
           ReadDigitsAt(p + 8, 2, third);
  };
  if (yearFirst('-') || (mShape == EShape::kYearFirst && yearFirst(mSeparator))) {
    Store<Date1904>(value, first == 0 ? 0 : MakeDate(third, second, first));
    return true;
  }
  if (mShape != EShape::kDayFirst && mShape != EShape::kMonthFirst) return false;
  if (p[2] != mSeparator || p[5] != mSeparator || !ReadDigitsAt(p, 2, first) || !ReadDigitsAt(p + 3, 2, second) ||
      !ReadDigitsAt(p + 6, 4, third))
    return false;
  const int day = mShape == EShape::kDayFirst ? first : second, month = mShape == EShape::kDayFirst ? second : first;
  Store<Date1904>(value, month == 0 ? 0 : MakeDate(day, month, third));
  return true;
}

bool ParseWireNumber(ConstStr255Param text, double& out) {
  unsigned char point, otherPoint;
  if (PlainAmountPoints(point, otherPoint) && ReadPlainDecimal(text, point, otherPoint, out)) return true;
  if (InvariantNumbers) {
    char cText[256];
    // An empty or blank text reads as 0, as the number formatter reads it.
    return ParseNumberLibrary(PToCStrCopy(text, cText), out) || IsBlank(text);
  }
  out = CNumFormatter::ParseNumber(1, text);
  if (!IsNotANumber(text, out)) return true;
  out = 0;
  return false;
}

bool ParseDoubleText(ConstStr255Param text, double& out) {
  if (gFastPaths.storage && ReadPlainDecimal(text, '.', '.', out)) return true;
  const int length = text[0];
  const bool negative = length > 0 && text[1] == '-';
  char cText[256];
  bool point = false;
  for (int i = 1; i <= length; ++i) {
    const unsigned char c = text[i];
    if (c == '.') point = true;
    if (c == 'i' && !point) {
      out = negative ? -HUGE_VAL : HUGE_VAL;
      return true;
    }
    if (c == 'e') return ParseNumberLibrary(PToCStrCopy(text, cText), out);
  }
  // Only the digits and the first point count; the library conversion then rounds the
  // decimal text correctly (summing digit by digit does not: 0.12 read as 0.12000000000000001).
  std::string digits = negative ? "-" : "";
  point = false;
  for (int i = 1; i <= length; ++i) {
    const unsigned char c = text[i];
    if (c >= '0' && c <= '9') digits += char(c);
    if (c == '.' && !point) {
      point = true;
      digits += '.';
    }
  }
  ParseNumberLibrary(digits.c_str(), out);
  if (!IsNotANumber(text, out)) return true;
  out = 0;
  return false;
}

Date1904 ParseWireDate(ConstStr255Param text) {
  if (text[0] == 0) return 0;
  DateFields fields;
  const std::string value(reinterpret_cast<const char*>(text + 1), text[0]);
  if (!ReadWireDateFields(value, fields)) return 0;
  if (fields.month < 1 || fields.month > 12 || fields.day < 1 || fields.day > DaysInMonth(fields.month, fields.year) ||
      fields.hour > 23 || fields.minute > 59 || fields.second > 59)
    return 0;
  return FieldsToDate(fields);
}

bool schm_scan(const FieldDescriptor& field, ConstStr255Param text, void* value) {
  switch (field.type) {
    case kLongField:
      return StoreInteger(field, PickDigits(text, true), value);
    case kDateField:
      Store<Date1904>(value, InvariantDates ? ParseDateByFormat(kDateStyleDigits, text) : ScanDisplayDate(text));
      return true;
    case kDateTimeField:
      Store<Date1904>(value, ScanDisplayDate(text));
      return true;
    case kFourCharField:
    case kTwoCharField: {
      const int width = field.type == kFourCharField ? 4 : 2;
      std::uint32_t code;
      const bool fits = ScanCode(text, width, code);
      if (width == 4) {
        Store<std::uint32_t>(value, code);
      } else {
        Store<std::uint16_t>(value, std::uint16_t(code));
      }
      return fits;
    }
    case kShortField:
    case kByteField:
      return StoreInteger(field, PickShortText(text), value);
    case kMoneyField: {
      // A plain amount straight to its hundredths, which the reading below stores too.
      std::int64_t cents;
      Money48 money;
      if (ReadPlainCents(text, cents) && CentsToMoney(cents, money)) {
        StoreMoneyValue(value, money);
        return true;
      }
      double amount;
      const bool isNumber = ParseWireNumber(text, amount);
      return StoreMoneyAmount(amount, isNumber, value);
    }
    case kDoubleField:
    case kFloatField: {
      double number;
      bool isNumber;
      if (InvariantNumbers) {
        isNumber = ParseDoubleText(text, number);
      } else {
        number = CNumFormatter::ParseNumber(9, text);
        isNumber = !IsNotANumber(text, number);
      }
      return StoreFloating(field, number, isNumber, value);
    }
    case kBooleanField:
      Store<std::uint16_t>(value, ScanBoolean(text) ? 1 : 0);
      return true;
    case kCharField:
      Store<unsigned char>(value, text[0] ? text[1] : 0);
      return true;
    case kTextField:
      ScanText(field, text, value);
      return true;
    case kBinaryField:
      return ScanBinary(field, text, value);
    default:
      BV_FAIL("schm_scan:unknown type");
  }
}

void StoreWholeNumber(const FieldDescriptor& field, std::int64_t number, void* value) {
  PickedNumber picked;
  picked.value = number;
  StoreInteger(field, picked, value);
}

bool schm_scan_safe(const FieldDescriptor& field, ConstStr255Param text, void* value) {
  switch (field.type) {
    case kDateField:
    case kDateTimeField:
      Store<Date1904>(value, ParseWireDate(text));
      return true;
    case kLongField:
    case kShortField:
    case kMoneyField:
    case kDoubleField:
    case kFloatField:
    case kByteField:
      break;
    default:
      return schm_scan(field, text, value);
  }
  if (text[0] > kMaxWireNumber) {
    // A damaged record or a peer's frame: refused as a read error, never a reason to stop.
    LogMessage("[ERROR] oversized network numeric");
    std::memset(value, 0, std::size_t(field.length));
    return false;
  }
  Str255 number;
  PStrCopyMax(text, number, kWireNumberCut + 1);
  double parsed;
  switch (field.type) {
    case kMoneyField: {
      const bool isNumber = ParseDoubleText(number, parsed);
      return StoreMoneyAmount(parsed, isNumber, value);
    }
    case kDoubleField:
    case kFloatField: {
      const bool isNumber = ParseDoubleText(number, parsed);
      return StoreFloating(field, parsed, isNumber, value);
    }
    default:
      return schm_scan(field, number, value);
  }
}


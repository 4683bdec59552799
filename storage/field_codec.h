// The typed field codec: compares two stored field values, and turns a stored value into
// text and back, driven only by the field's descriptor. Two text forms: the display form
// (schm_print / schm_scan, as the user sees it) and the invariant wire form
// (schm_print_wire / schm_scan_safe) of keys, selections, exports and the server.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/pstring.h"
#include "foundation/short_move.h"
#include "foundation/types.h"
#include "storage/schema.h"

// A value is a pointer to the field's bytes in a record buffer; multi-byte numbers are in
// the machine's byte order and may lie at any byte offset.

// Process-wide switches (main thread, no lock); callers change them through the guards.
// InvariantDates: dates are shown as fourteen digits and parsed from eight digits.
extern bool InvariantDates;
// InvariantNumbers: doubles, floats and money are parsed with '.' as the decimal point.
extern bool InvariantNumbers;
// WildcardMatch: while a field search with wildcards runs, '?' matches any one character.
extern bool WildcardMatch;

// Sets one of the switches for a scope and puts the previous value back.
class StFieldCodecFlag {
 public:
  StFieldCodecFlag(bool& flag, bool on) : mFlag(flag), mSaved(flag) { flag = on; }
  ~StFieldCodecFlag() { mFlag = mSaved; }
  StFieldCodecFlag(const StFieldCodecFlag&) = delete;
  StFieldCodecFlag& operator=(const StFieldCodecFlag&) = delete;

 private:
  bool& mFlag;
  bool mSaved;
};

class StInvariantDates : public StFieldCodecFlag {
 public:
  explicit StInvariantDates(bool on = true) : StFieldCodecFlag(InvariantDates, on) {}
};
class StInvariantNumbers : public StFieldCodecFlag {
 public:
  explicit StInvariantNumbers(bool on = true) : StFieldCodecFlag(InvariantNumbers, on) {}
};
class StWildcardMatch : public StFieldCodecFlag {
 public:
  explicit StWildcardMatch(bool on = true) : StFieldCodecFlag(WildcardMatch, on) {}
};

// -1, 0 or 1 as a sorts before, with or after b in the type's order (a floating NaN sorts
// after every number and equals NaN). Text: in exact mode
// PStrCompare; otherwise b is a pattern (PStrMatch, PStrMatchWild while WildcardMatch is
// on, CompareLongText for a field longer than 256 bytes when n is 1024 or more) and 0
// means a match. Reads only the descriptor's type, length and flags. An unknown type is a
// broken invariant.
std::int16_t schm_cmp(const FieldDescriptor& field, const void* a, const void* b, std::int32_t n, bool exact);

// How a field's stored values order, resolved once from its descriptor (a key index keeps
// its field's): whole numbers, dates and money compare as the numbers they hold, texts of
// at most 256 bytes caselessly where both fit the field, every other kind as schm_cmp
// compares it.
enum class StoredOrder : std::uint8_t { kGeneral, kSigned32, kUnsigned32, kSigned16, kUnsigned16, kMoney, kText };
StoredOrder StoredOrderOf(const FieldDescriptor& field);

// schm_cmp(field, a, b, n, exact) for a field whose order is given, the numbers compared in
// place, and texts in exact mode whose length bytes both fit the field (any other text, a
// pattern or one to be cut, goes to schm_cmp).
inline std::int16_t CompareStored(StoredOrder order, const FieldDescriptor& field, const void* a, const void* b,
                                  std::int32_t n, bool exact) {
  auto sign = [a, b](auto zero) -> std::int16_t {
    decltype(zero) x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return x < y ? -1 : (x == y ? 0 : 1);
  };
  switch (order) {
    case StoredOrder::kSigned32:
      return sign(std::int32_t());
    case StoredOrder::kUnsigned32:
      return sign(std::uint32_t());
    case StoredOrder::kSigned16:
      return sign(std::int16_t());
    case StoredOrder::kUnsigned16:
      return sign(std::uint16_t());
    case StoredOrder::kMoney: {
      // The signed high half, then the low half: the count of hundredths (MoneyToCents).
      const auto cents = [](const void* value) {
        std::int16_t high;
        std::uint32_t low;
        std::memcpy(&high, value, sizeof high);
        std::memcpy(&low, static_cast<const char*>(value) + sizeof high, sizeof low);
        return std::int64_t(high) * 4294967296LL + std::int64_t(low);
      };
      const std::int64_t x = cents(a), y = cents(b);
      return x < y ? -1 : (x == y ? 0 : 1);
    }
    case StoredOrder::kText: {
      const auto* x = static_cast<const unsigned char*>(a);
      const auto* y = static_cast<const unsigned char*>(b);
      if (exact && x[0] < field.length && y[0] < field.length) return PStrCompare(x, y);
      break;
    }
    case StoredOrder::kGeneral:
      break;
  }
  return schm_cmp(field, a, b, n, exact);
}

// Parses display text into the stored value. False for the cases the type reports: a code
// longer than the field, a long, short or byte beyond its range (by the Unsigned flag; the
// low bits are stored), bad hexadecimal, and a money, double or float text that is no
// number (0 stored) or an amount beyond the range of money (field left as it was).
bool schm_scan(const FieldDescriptor& field, ConstStr255Param text, void* value);

// schm_scan of one date or money field's display text, specialised once for the number and
// date settings in force when it is made, for a reader that scans many texts of the field
// under them (an import's column): the common shapes of amounts ("-1234.50", with the
// setting's decimal point) and of dates ("2025-01-31", or day, month and year in the
// setting's order apart by its separator) read with the setting already decided. Any other
// text, type or setting is declined, for schm_scan to read. A scan made with
// BV_STORAGE_FAST_PATHS=0, under InvariantDates for a date, or for a field whose length is
// not its value's (6 bytes for money, 4 for a date), declines every text.
class CDisplayScan {
 public:
  CDisplayScan() = default;  // declines every text
  static CDisplayScan For(const FieldDescriptor& field);
  // Whether some texts are taken.
  bool Specialised() const { return mShape != EShape::kNone; }
  // Stores what schm_scan stores of text into value and is true, where schm_scan reads such
  // a text true; false, value untouched, for any other text.
  bool Scan(std::string_view text, void* value) const;
  // Whether every byte of a text Scan takes is one for which accepted(byte) is true.
  template <class Accepted>
  bool TakesOnly(Accepted accepted) const {
    const unsigned char bytes[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '-', mPoint, mOtherPoint, mSeparator};
    for (const unsigned char c : bytes)
      if (!accepted(c)) return false;
    return true;
  }

 private:
  enum class EShape : std::uint8_t { kNone, kCents, kDate, kYearFirst, kDayFirst, kMonthFirst };
  bool ScanCents(std::string_view text, void* value) const;
  bool ScanDate(std::string_view text, void* value) const;

  EShape mShape = EShape::kNone;
  unsigned char mPoint = '.', mOtherPoint = '.';  // kCents: the decimal points read
  unsigned char mSeparator = '-';                 // the dates: the setting's separator
};

// Stores a whole number into a long, short or byte field as schm_scan stores the number it
// reads from a text (the low bits of the value).
void StoreWholeNumber(const FieldDescriptor& field, std::int64_t number, void* value);
// Parses wire text into the stored value, with the refusals of schm_scan for numbers. A
// numeric text longer than 61 bytes is a broken invariant ("oversized network numeric").
bool schm_scan_safe(const FieldDescriptor& field, ConstStr255Param text, void* value);
// The display text of a stored value; false for text fields.
bool schm_print(const FieldDescriptor& field, StringPtr out, const void* value);
// The wire text of a stored value.
bool schm_print_wire(const FieldDescriptor& field, StringPtr out, const void* value);
// Copies a stored value into a buffer of n bytes, never writing more than n bytes (texts
// are cut to the buffer with their length byte adjusted; other values to their first n
// bytes).
// Inline: every in-place field read of a record takes it (a few hundred thousand a year's
// import), and a number's copy is then one move of its width. (Where a caller's buffer holds
// just its field's width, the compiler sees the moves of other widths: not said.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wstringop-overread"
inline void CopyFieldValue(const FieldDescriptor& field, const void* value, void* out, std::int32_t n) {
  const std::int32_t m = std::min<std::int32_t>(field.length, n);
  if (m < 1) return;
  if (field.type == kTextField && m <= 256) {
    PStrCopyMax(static_cast<const unsigned char*>(value), static_cast<unsigned char*>(out), m);
    return;
  }
  // Never more than the buffer holds: a short buffer receives the value's first bytes.
  switch (m) {
    case 2: std::memcpy(out, value, 2); return;
    case 4: std::memcpy(out, value, 4); return;
    case 8: std::memcpy(out, value, 8); return;
    default: MoveShortBytes(out, value, std::size_t(m));  // money's 6 bytes, codes, binaries
  }
}
#pragma GCC diagnostic pop

// The text CopyFieldValue copies of a short text field stored at value, as a view of value's
// bytes: its Str255, cut (whole UTF-8 sequences) only where its length overruns the field
// (at most 256 bytes). For the readers that compare or keep the text without a copy.
inline std::string_view StoredShortText(const FieldDescriptor& field, const unsigned char* value) {
  const std::size_t room = std::size_t(std::min<std::int32_t>(field.length, 256));
  if (room < 1) return {};
  const char* bytes = reinterpret_cast<const char*>(value + 1);
  if (room >= std::size_t(value[0]) + 1) return {bytes, value[0]};
  return {bytes, UTF8CutLength(value + 1, room - 1)};
}

// Matches a four-chunk long text against a pattern of up to four 256-byte Str255 slots:
// "@inner@" searches the joined text caselessly; otherwise chunk by chunk with PStrMatch.
std::int16_t CompareLongText(const void* text, const void* pattern);

// A 16-bit number from "'XY'" (two characters) or from the decimal digits of the text
// ('-' first negates); the low 16 bits are stored, true for "'XY'" and for a value within
// -32768 to 32767.
bool ParseShortText(ConstStr255Param text, std::int16_t& out);
// A money amount: "%lf" under InvariantNumbers, else the number formatter's format 1.
// False (out 0) for a text that is no number: NaN, or non-blank text without a digit.
bool ParseWireNumber(ConstStr255Param text, double& out);
// A wire number with '.' as the only decimal point; exponent forms and "inf" are read.
// False (out 0) for a text that is no number, as ParseWireNumber.
bool ParseDoubleText(ConstStr255Param text, double& out);
// A wire date: empty text 0; "YYYYMMDD", "YYYYMMDDhhmmss", or a date with a time after a
// blank or 'T' ("YYYY-MM-DD hh:mm:ss"). Text that holds no valid date gives 0.
Date1904 ParseWireDate(ConstStr255Param text);

// A two-character code as stored: the first character in the high byte.
constexpr std::uint16_t TwoCharCode(char first, char second) {
  return std::uint16_t((std::uint8_t(first) << 8) | std::uint8_t(second));
}

// The money value at a field's bytes (high part first, then the low part). Inline: each
// amount a record reads (CRecord::GetNumber) is one of them.
inline Money48 LoadMoneyValue(const void* value) {
  Money48 money;
  std::memcpy(&money.high, value, sizeof money.high);
  std::memcpy(&money.low, static_cast<const char*>(value) + sizeof money.high, sizeof money.low);
  return money;
}
inline void StoreMoneyValue(void* value, const Money48& money) {
  std::memcpy(value, &money.high, sizeof money.high);
  std::memcpy(static_cast<char*>(value) + sizeof money.high, &money.low, sizeof money.low);
}

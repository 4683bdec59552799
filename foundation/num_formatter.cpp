/*
 * Turns doubles into length-prefixed texts and typed texts back into doubles, by a numbered form
 * and the process-wide separators. StartNumFormatter makes the formatter and loads the locale at
 * its first use. Formatting rounds money types to cents, prints with printf, and hands that plain
 * text to LocaleFormatNumber before suffix, currency symbol and percent sign are added. Parsing
 * strips the decoration, lets strtod_l read the rest and settles the sign last. The two guard
 * classes at the end change shared settings for a scope, so their scopes must nest.
 */
#include "foundation/num_formatter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdlib.h>
#include <strings.h>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/failure.h"
#include "foundation/money.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/locale_settings.h"

unsigned char DecimalSeparator = '.';
Str255 ThousandsSeparator = {0};
unsigned char DateSeparator = 0;
ConstStr255Param NumberFormatPatterns[kNumberFormatPatternCount] = {};
CNumFormatter* gNumFormatter = nullptr;

namespace {

// The formatter is made again, from the locale, at its next use.
const ProcessStateReset kResetNumberFormatter([] {
  if (gNumFormatter) gNumFormatter->Dispose();
  gNumFormatter = nullptr;
  // INumFormatter writes DecimalSeparator only when the locale names one, so an old value would
  // otherwise outlive the formatter that set it.
  DecimalSeparator = '.';
  ThousandsSeparator[0] = 0;
  DateSeparator = 0;
});

const char* const kPatternLabels[kNumberFormatPatternCount] = {
    "0;-0",          "0.00;-0.00",         "0;(0)",
    "0.00;(0.00)",   "0 DB;0 CR",          "0.00 DB;0.00 CR",
    "0;0 CR",        "0.00;0.00 CR",       "0.000;-0.000",
    "0.########;-0.########",              "0.##;-0.##",
    "0.####;-0.####",                      "0.00##;-0.00##",
    "0.0000;-0.0000",                      "0.0;-0.0",
    "0.000000;-0.000000",                  "0.####;-0.#### no thousands sep",
    "0.00;-0.00 no thousands sep",         "0.0e0",
    "0.0xxxxx unlocalised (printf)"};

// How a localised type prints: the printf format, its digits after the point, how many
// trailing zeros may go (-1 all), the negative form (0 parentheses, 1 minus), grouping.
struct NumberForm {
  const char* printfFormat;
  // Must equal the precision in printfFormat: FormatNumber subtracts the dropped zeros from it and
  // passes the rest on to the layout.
  int digits;
  int droppableZeros;
  int negativeOrder;
  bool grouped;
  // False for 16 and 17, which stay grouped but pass an empty separator: 12345.5 as type 17 gives
  // "12345.50".
  bool thousandsSeparator;
};

// Indexed by the type without its flags, 0..17.
const NumberForm kNumberForms[18] = {
    {"%1.0f", 0, 0, 1, true, true},   // 0
    {"%1.2f", 2, 0, 1, true, true},   // 1
    {"%1.0f", 0, 0, 0, true, true},   // 2
    {"%1.2f", 2, 0, 0, true, true},   // 3
    {"%1.0f", 0, 0, 1, true, true},   // 4
    {"%1.2f", 2, 0, 1, true, true},   // 5
    {"%1.0f", 0, 0, 1, true, true},   // 6
    {"%1.2f", 2, 0, 1, true, true},   // 7
    {"%1.3f", 3, 0, 1, true, true},   // 8
    {"%1.8f", 8, -1, 1, false, true}, // 9
    {"%1.2f", 2, -1, 1, true, true},  // 10
    {"%1.4f", 4, -1, 1, true, true},  // 11
    {"%1.4f", 4, 2, 1, true, true},   // 12
    {"%1.4f", 4, 0, 1, true, true},   // 13
    {"%1.1f", 1, 0, 1, true, true},   // 14
    {"%1.6f", 6, 0, 1, true, true},   // 15
    {"%1.4f", 4, -1, 1, true, false}, // 16
    {"%1.2f", 2, 0, 1, true, false},  // 17
};

// Printf format of the unlocalised forms and whether trailing zeros go.
const char* UnlocalisedFormat(std::int32_t g, bool* dropZeros) {
  *dropZeros = g == 9 || g == 10 || g == 11 || g == 16;
  // Negative forms collapse to a plain minus here, so -3 as type 4 is "-3". Type 15 and numbers
  // outside the table share the six-digit default.
  switch (g) {
    case 0: case 2: case 4: case 6: return "%1.0f";
    case 1: case 3: case 5: case 7: case 17: case 10: return "%1.2f";
    case 8: return "%1.3f";
    case 9: return "%1.8f";
    case 11: case 16: case 12: case 13: return "%1.4f";
    case 14: return "%1.1f";
    default: return "%1.6f";
  }
}

// A fixed-point text of a double can run to 330 bytes before it is judged too long.
constexpr std::size_t kPrintfBufferSize = 400;

std::string PrintDouble(const char* format, double value) {
  char buffer[kPrintfBufferSize];
  // printf takes its decimal point from the current locale, so the guard must live across the
  // call; callers trim and lay out the text expecting '.'.
  StCLocale cLocale;
  int length = std::snprintf(buffer, sizeof buffer, format, value);
  if (length < 0) return {};
  // snprintf returns the length the whole text would need, not what it stored, hence the cap.
  return std::string(buffer, std::min<std::size_t>(std::size_t(length), sizeof buffer - 1));
}

// Removes up to limit trailing '0' characters (-1: all); returns how many went.
int DropTrailingZeros(std::string& text, int limit) {
  // Callers drop zeros only from forms printed with a decimal point, so the loop stops there and
  // zeros of the whole part stay: "100.00" becomes "100.", and DropTrailingByte then takes the
  // point.
  int dropped = 0;
  while (!text.empty() && text.back() == '0' && (limit < 0 || dropped < limit)) {
    text.pop_back();
    ++dropped;
  }
  return dropped;
}

void DropTrailingByte(std::string& text, char byte) {
  if (!text.empty() && text.back() == byte) text.pop_back();
}

void RemoveLeadingMinusAndBlanks(std::string& text) {
  text.erase(0, std::min(text.find_first_not_of("- "), text.size()));
}

// Appends as much of tail as fits within 255 bytes, dropping an incomplete UTF-8 end.
void AppendWithin255(std::string& text, const std::string& tail) {
  if (text.size() >= 255) return;
  std::string part = tail.substr(0, 255 - text.size());
  part.resize(UTF8CutLength(reinterpret_cast<const unsigned char*>(part.data()), part.size()));
  text += part;
}

StringPtr SetResult(StringPtr out, const std::string& text) {
  std::size_t length = std::min<std::size_t>(text.size(), 255);
  length = UTF8CutLength(reinterpret_cast<const unsigned char*>(text.data()), length);
  out[0] = static_cast<unsigned char>(length);
  std::memcpy(out + 1, text.data(), length);
  return out;
}

std::string TextOf(ConstStr255Param text) { return std::string(reinterpret_cast<const char*>(text + 1), text[0]); }

// The UTF-8 of at most units UTF-16 code units of text.
std::string FirstUTF16Units(const std::string& text, int units) {
  std::size_t end = 0;
  while (end < text.size()) {
    unsigned char lead = static_cast<unsigned char>(text[end]);
    std::size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A four-byte sequence is a surrogate pair in UTF-16 and costs two units: with a limit of 3,
    // the second of two such characters no longer fits.
    int needed = size == 4 ? 2 : 1;
    if (units < needed || end + size > text.size()) break;
    units -= needed;
    end += size;
  }
  return text.substr(0, end);
}

bool RoundsToCents(std::int32_t type) {
  return type == -1 || type == 1 || type == 3 || type == 5 || type == 7 || type == 10;
}

// Types 18 to 20: exponent, printf and round-trip forms, free of every setting.
std::string FormatMachineForm(std::int32_t g, double value) {
  if (g == 18) return PrintDouble("%e", value);
  if (g == 20) return PrintDouble("%1.17g", value);
  std::string text = PrintDouble("%1.8f", value);
  DropTrailingZeros(text, -1);
  DropTrailingByte(text, '.');
  return text;
}

// A text that does not fit a Str255 is shown as "#.##" rather than cut to wrong digits.
constexpr const char* kCannotFormat = "#.##";

}  // namespace

void InitNumberFormatPatterns() {
  // The first entry doubles as the mark that the table is built.
  if (NumberFormatPatterns[0]) return;
  for (int i = 0; i < kNumberFormatPatternCount; ++i) NumberFormatPatterns[i] = PStrConstant(kPatternLabels[i]);
}

void CNumFormatter::INumFormatter() {
  const LocaleSettings& locale = CurrentLocale();
  SetResult(ThousandsSeparator, ",");
  SetLocaleCurrency();
  mDateOrder = LocaleDateOrder();
  if (locale.decimalSeparator) {
    const std::string& decimal = *locale.decimalSeparator;
    // The separator is stored, matched and trimmed as one byte, so an empty text, ".." and a
    // two-byte character all fail here.
    if (decimal.size() != 1 || static_cast<unsigned char>(decimal[0]) >= 0x80)
      BV_FAIL("Locale decimal separator is non-ASCII - configuration not supported");
    DecimalSeparator = static_cast<unsigned char>(decimal[0]);
  }
  if (locale.monetaryThousandsSeparator)
    SetResult(ThousandsSeparator, FirstUTF16Units(*locale.monetaryThousandsSeparator, 4));
  // Must follow SetLocaleCurrency, which puts the symbol before the amount.
  if (locale.currencyPlacement && (*locale.currencyPlacement == '1' || *locale.currencyPlacement == '3'))
    mSymbolAfterAmount = true;
  mMoneyFormat = 1;
  mDateStyle = 0;
}

void CNumFormatter::SetLocaleCurrency() {
  const LocaleSettings& locale = CurrentLocale();
  // The temporary string lives until the call returns, and SetCurrencySymbol copies the bytes, so
  // the pointer need not last longer.
  SetCurrencySymbol(locale.currencySymbol ? FirstUTF16Units(*locale.currencySymbol, 3).c_str() : "$", false);
}

void CNumFormatter::SetCurrencySymbol(const char* symbol, bool afterAmount) {
  std::string text(symbol);
  // Nine bytes and the length byte fill mCurrencySymbol. This cut may split a character, which
  // UTF8CutLength then leaves out: five two-byte letters go from ten bytes to nine, then eight.
  if (text.size() > 9) text.resize(9);
  std::size_t length = UTF8CutLength(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  mCurrencySymbol[0] = static_cast<unsigned char>(length);
  std::memcpy(mCurrencySymbol + 1, text.data(), length);
  mSymbolAfterAmount = afterAmount;
}

StringPtr CNumFormatter::FormatNumber(std::int32_t type, double value, StringPtr out) const {
  if (!std::isfinite(value)) return SetResult(out, "-");
  // Amounts beyond the money range are printed as they are (rounding them would log an error).
  if (RoundsToCents(type) && std::fabs(value) * 100 <= double(kMoney48Max)) {
    Money48 money;
    if (DoubleToMoney(value, money)) value = MoneyToDouble(money);
  }
  if (type == -1 || type == -2) type = 9;
  std::int32_t g = type & ~(kNumberFormatCurrencyFlag | kNumberFormatPercentFlag);
  // Tested before mUnlocalised and the flags, so neither alters these forms; 148 (128 + 20) prints
  // without a symbol.
  if (type >= 18 && g >= 18 && g <= 20) {
    std::string text = FormatMachineForm(g, value);
    return SetResult(out, text.size() > 255 ? kCannotFormat : text);
  }

  if (mUnlocalised) {
    bool dropZeros = false;
    std::string text = PrintDouble(UnlocalisedFormat(g, &dropZeros), value);
    if (dropZeros) DropTrailingZeros(text, -1);
    DropTrailingByte(text, '.');
    return SetResult(out, text.size() > 255 ? kCannotFormat : text);
  }

  if (type < -2 || g < 0 || g >= 18) return SetResult(out, kCannotFormat);
  const NumberForm& form = kNumberForms[g];
  std::string plain = PrintDouble(form.printfFormat, value);
  int digits = form.digits;
  if (form.droppableZeros != 0) {
    // Keeps the layout from being asked for the dropped zeros again. Type 12 with 1.5 prints
    // "1.5000", loses two zeros, and digits falls from 4 to 2, giving "1.50".
    digits -= DropTrailingZeros(plain, form.droppableZeros);
    DropTrailingByte(plain, '.');
  }
  LocaleNumberFormat layout;
  layout.digits = digits;
  layout.grouping = form.grouped ? 3 : 0;
  layout.decimalSeparator = std::string(1, char(DecimalSeparator));
  layout.thousandsSeparator = form.thousandsSeparator ? TextOf(ThousandsSeparator) : std::string();
  layout.negativeOrder = form.negativeOrder;
  std::string text = LocaleFormatNumber(plain, layout);
  if (text.empty()) return SetResult(out, "-");
  if (text.size() > 255) return SetResult(out, kCannotFormat);

  // The table gives these types a minus sign, which comes off because the suffix carries the sign:
  // -12 as type 5 goes from "-12.00" to "12.00" to "12.00 CR".
  if (g == 4 || g == 5) {
    RemoveLeadingMinusAndBlanks(text);
    AppendWithin255(text, value < 0 ? " CR" : " DB");
  } else if ((g == 6 || g == 7) && value < 0) {
    RemoveLeadingMinusAndBlanks(text);
    AppendWithin255(text, " CR");
  }
  DropTrailingByte(text, char(DecimalSeparator));

  if (type & kNumberFormatCurrencyFlag) {
    std::string symbol = TextOf(mCurrencySymbol);
    if (mSymbolAfterAmount) {
      // The size is in bytes: "$" follows directly, while "kr" and the three-byte euro sign get a
      // space. A symbol in front goes in whole or is left out.
      AppendWithin255(text, symbol.size() > 1 ? " " + symbol : symbol);
    } else if (text.size() + symbol.size() <= 255) {
      text = symbol + text;
    }
  }
  // The value is not scaled: 12.5 as type 257 is "12.50%".
  if (type & kNumberFormatPercentFlag) AppendWithin255(text, "%");
  return SetResult(out, text);
}

double CNumFormatter::ParseNumber(std::int32_t type, ConstStr255Param text) {
  std::string raw = TextOf(text);
  if (strcasecmp(raw.c_str(), "inf") == 0) return std::numeric_limits<double>::infinity();
  if (strcasecmp(raw.c_str(), "-inf") == 0) return -std::numeric_limits<double>::infinity();
  if (type == 19 || type == 20) return strtod_l(raw.c_str(), nullptr, StCLocale::Handle());
  if (raw.empty()) return 0;

  std::string cleaned;
  for (unsigned char byte : raw) {
    // Comes before the thousands test so that a ',' serving as both separators is read as the
    // decimal point.
    if (DecimalSeparator != '.' && byte == DecimalSeparator) {
      cleaned += '.';
      continue;
    }
    if (ThousandsSeparator[0] > 0 && byte == ThousandsSeparator[1]) continue;
    // Dropping bytes from 0x80 up also removes the rest of a multi-byte thousands separator.
    // Letters stay, and strtod_l stops at them: "12CR" reads as 12.
    if (byte >= 0x80 || byte == ' ' || byte == '"' || byte == '$' || byte == '(' || byte == ')') continue;
    cleaned += char(byte);
  }
  // The "-" that FormatNumber prints for infinities and NaN reads back as infinity.
  if (cleaned == "-" || cleaned == "?") return std::numeric_limits<double>::infinity();
  double value = strtod_l(cleaned.c_str(), nullptr, StCLocale::Handle());

  // "(12.00)", "$(12.00)" and "12.00 CR" (as types 2-7 print negative amounts, with or
  // without a currency symbol in front) are negative.
  std::size_t open = raw.find('(');
  // Only a parenthesis ahead of the first digit counts, so "12 (net)" stays 12.
  bool negative = open != std::string::npos && open < raw.find_first_of("0123456789");
  std::size_t end = raw.find_last_not_of(' ');
  // With end at 0, end - 1 would wrap around, hence the length test.
  if (end != std::string::npos && end >= 1 && strncasecmp(raw.c_str() + end - 1, "CR", 2) == 0) negative = !negative;
  // The zero test keeps "0.00 CR" from returning negative zero.
  return negative && value != 0 ? -value : value;
}

CNumFormatter& StartNumFormatter() {
  // The locale is read on creation only; after a later locale change INumFormatter has to be
  // called again.
  if (!gNumFormatter) {
    gNumFormatter = new CNumFormatter;
    gNumFormatter->INumFormatter();
  }
  return *gNumFormatter;
}

std::int32_t ParseInteger(ConstStr255Param text) {
  double rounded = RoundNearest(CNumFormatter::ParseNumber(0, text));
  // The negated test also catches NaN. It runs after rounding, so 2147483647.4 still fits while
  // 2147483647.5 rounds up and does not.
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(rounded);
}

const char* DecimalAlignTail(std::int32_t type) {
  // Flags are not masked off: 1 gives ".00", but 129 gives null.
  switch (type) {
    case 1: case 10: case 12: case 17: return ".00";
    case 3: return ".00)";
    case 5: return ".00 DB";
    case 7: return ".00 CR";
    case 8: case 9: return ".000";
    case 11: case 13: return ".0000";
    case 14: return ".0";
    case 15: return ".000000";
    default: return nullptr;
  }
}

std::int16_t IntegerPartLength(const char* text, int length) {
  if (length <= 0) return 0;
  const void* separator = std::memchr(text, DecimalSeparator, std::size_t(length));
  if (separator) return std::int16_t(static_cast<const char*>(separator) - text);
  // An opening parenthesis counts and a closing one does not, so "(12)" gives 3 and its digits end
  // where those of "12" do.
  return std::int16_t(text[length - 1] == ')' ? length - 1 : length);
}

void SetDateSeparator(unsigned char separator) {
  // 0 means not yet chosen, so it cannot be set here.
  if (separator > 0 && separator < 128) DateSeparator = separator;
}

StDateForm::StDateForm(char order, unsigned char separator)
    : mSavedOrder(StartNumFormatter().mDateOrder), mSavedSeparator(DateSeparator) {
  // The initialiser list has already called StartNumFormatter, so the pointer is set.
  gNumFormatter->mDateOrder = order;
  DateSeparator = separator;
}

StDateForm::~StDateForm() {
  // Uses the pointer unchecked: the formatter must not be reset while a guard is alive.
  gNumFormatter->mDateOrder = mSavedOrder;
  DateSeparator = mSavedSeparator;
}

StUnlocalisedNumbers::StUnlocalisedNumbers(bool unlocalised) : mSaved(StartNumFormatter().mUnlocalised) {
  gNumFormatter->mUnlocalised = unlocalised;
}

StUnlocalisedNumbers::~StUnlocalisedNumbers() { gNumFormatter->mUnlocalised = mSaved; }

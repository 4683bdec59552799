// The number formatter: the one process-wide object through which every number shown to
// or read from a user passes. It holds the separators, the currency symbol, the date order
// and the default money and date formats (from LocaleSettings), and formats and parses
// numbers (here) and dates (dates.h) as Str255 texts.
#pragma once

#include <cstdint>

#include "foundation/dates.h"
#include "foundation/object.h"
#include "foundation/types.h"

// Number-format types: the low part (0..20, or -1, -2) chooses the form; these flags add
// the currency symbol and a trailing '%' (129 is type 1 with the symbol).
constexpr std::int32_t kNumberFormatCurrencyFlag = 0x80;
constexpr std::int32_t kNumberFormatPercentFlag = 0x100;
constexpr int kNumberFormatPatternCount = 20;

// Process-wide separators, read directly by other code (main thread, no lock).
extern unsigned char DecimalSeparator;  // one ASCII byte, '.' until INumFormatter
extern Str255 ThousandsSeparator;       // UTF-8, one or more bytes; "," after INumFormatter
extern unsigned char DateSeparator;     // 0 until first needed (FindDateSeparator)

// Menu label of number-format type i, for i in 0..19 (interned, never freed). The menus show
// the first nineteen with '.' replaced by DecimalSeparator; FormatNumber never reads them.
extern ConstStr255Param NumberFormatPatterns[kNumberFormatPatternCount];
// Builds the table at its first need (the menu that shows it calls this first); later calls
// do nothing. Not at the start: interning its twenty labels cost every start 36,000
// instructions.
void InitNumberFormatPatterns();

// Owns the formatting settings of the process. Callers that change mMoneyFormat,
// mDateStyle, mUnlocalised or mDateOrder temporarily restore them (main thread only).
class CNumFormatter : public CObject {
 public:
  // (Re)reads the regional settings into the formatter and the separators; resets the money
  // format to 1, the date style to 0 and the currency symbol to the locale's.
  void INumFormatter();
  // Currency symbol of the locale ("$" when it has none), placed before the amount.
  void SetLocaleCurrency();
  // Sets the currency symbol (cut to 9 bytes on a character boundary) and its placement.
  void SetCurrencySymbol(const char* symbol, bool afterAmount);

  // Formats value by the number-format type into out (at most 255 bytes); returns out.
  // Infinities and NaN give "-"; an unknown localised type gives "#.##".
  StringPtr FormatNumber(std::int32_t type, double value, StringPtr out) const;
  // Reads a typed number; unreadable text gives 0, "inf" and "-" give +infinity,
  // "(12)" and "12 CR" give -12. Reads no field of the formatter.
  static double ParseNumber(std::int32_t type, ConstStr255Param text);

  // Formats a date by date style (see dates.h); returns out.
  StringPtr FormatDate(std::int32_t style, Date1904 date, StringPtr out) const;
  // The tolerant parser for typed dates; 0 when the text holds no date.
  Date1904 ParseDate(ConstStr255Param text) const;

  std::int32_t mMoneyFormat = 1;   // number-format type of money amounts
  std::int32_t mDateStyle = 0;     // style of FormatDateDefault
  unsigned char mCurrencySymbol[10] = {1, '$'};  // Str255 layout, at most 9 bytes
  bool mSymbolAfterAmount = false;
  char mDateOrder = '0';           // '0' MDY, '1' DMY, '2' YMD, 0 none
  bool mDateOrderSet = false;      // forced by the command-line shell; never cleared
  bool mUnlocalised = false;       // printf forms: '.', no grouping, symbol or suffix
};

// The process's formatter; null until StartNumFormatter.
extern CNumFormatter* gNumFormatter;
// Creates gNumFormatter and calls INumFormatter when it does not exist yet; returns it.
CNumFormatter& StartNumFormatter();

// ParseNumber type 0, rounded to nearest with ties to even, as 32 bits (out of range and
// NaN give -2147483648).
std::int32_t ParseInteger(ConstStr255Param text);

// Widest text that may follow the decimal separator in a number of the type (".00 CR" for
// type 7), or null; list and report drawing align columns with it.
const char* DecimalAlignTail(std::int32_t type);
// Bytes before the first DecimalSeparator; without one the length, less one when the text
// ends in ')'.
std::int16_t IntegerPartLength(const char* text, int length);

// The run's date separator (a command's "datesep"): printable ASCII, else unchanged.
void SetDateSeparator(unsigned char separator);

// Dates read and written for a scope in the order ('0' month first, '1' day first, '2'
// year first) and with the separator given; the formatter's order and DateSeparator are
// put back after it.
class StDateForm {
 public:
  StDateForm(char order, unsigned char separator);
  ~StDateForm();
  StDateForm(const StDateForm&) = delete;
  StDateForm& operator=(const StDateForm&) = delete;

 private:
  char mSavedOrder;
  unsigned char mSavedSeparator;
};

// Sets the unlocalised flag of gNumFormatter for a scope and puts the old value back.
class StUnlocalisedNumbers {
 public:
  explicit StUnlocalisedNumbers(bool unlocalised = true);
  ~StUnlocalisedNumbers();
  StUnlocalisedNumbers(const StUnlocalisedNumbers&) = delete;
  StUnlocalisedNumbers& operator=(const StUnlocalisedNumbers&) = delete;

 private:
  bool mSaved;
};

// Fuzz target of the display scans of dates and amounts: any text under a setting the first
// two bytes choose (a money, date or date-time field; the decimal point and thousands separator;
// the date order and separator; InvariantNumbers and InvariantDates). Where the scan made for
// the setting takes the text, it must store what schm_scan stores through the general reading
// (BV_STORAGE_FAST_PATHS=0), which must then read the text too; and schm_scan must store the
// same both ways.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "platform/locale_settings.h"
#include "storage/field_codec.h"
#include "storage/storage_fast_paths.h"

namespace {

struct SNumbers {
  const char* decimal;
  const char* thousands;
};
constexpr SNumbers kNumbers[] = {{".", ","}, {",", "."}, {",", " "}, {"'", ","}};
constexpr char kOrders[] = {'0', '1', '2', 0};
constexpr unsigned char kSeparators[] = {'/', '-', '.', '7'};

// The bytes schm_scan stores of text into a field, the field's earlier bytes set apart.
struct SScanned {
  unsigned char bytes[8];
  bool read;
};

SScanned General(const FieldDescriptor& field, ConstStr255Param text, bool fast) {
  StStorageFastPaths paths(fast);
  SScanned scanned;
  std::memset(scanned.bytes, 0x5A, sizeof scanned.bytes);
  scanned.read = schm_scan(field, text, scanned.bytes);
  return scanned;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 257) return 0;
  // The first byte: the field's type, the number setting, InvariantNumbers; the second: the
  // date order and separator, InvariantDates.
  const std::uint8_t kind = data[0], dates = data[1];
  FieldDescriptor field{};
  field.type = kind % 3 == 0 ? kMoneyField : kind % 3 == 1 ? kDateField : kDateTimeField;
  field.length = field.type == kMoneyField ? 6 : 4;
  const SNumbers& numbers = kNumbers[(kind >> 2) % 4];
  LocaleSettings locale = LocaleSettings::EnglishMonthFirst();
  locale.decimalSeparator = numbers.decimal;
  locale.monetaryThousandsSeparator = numbers.thousands;
  SetCurrentLocale(locale);
  StartNumFormatter().INumFormatter();
  StDateForm form(kOrders[dates % 4], kSeparators[(dates >> 2) % 4]);
  StInvariantNumbers invariantNumbers((kind & 0x10) != 0);
  StInvariantDates invariantDates((dates & 0x10) != 0);

  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  Str255 given;
  given[0] = static_cast<unsigned char>(text.size());
  std::memcpy(given + 1, text.data(), text.size());
  const SScanned general = General(field, given, false), fast = General(field, given, true);
  if (fast.read != general.read || std::memcmp(fast.bytes, general.bytes, sizeof fast.bytes) != 0) std::abort();

  SScanned special;
  std::memset(special.bytes, 0x5A, sizeof special.bytes);
  const CDisplayScan scan = [&field] {
    StStorageFastPaths paths(true);
    return CDisplayScan::For(field);
  }();
  if (!scan.Scan(text, special.bytes)) {
    // Declined: nothing stored.
    for (const unsigned char byte : special.bytes)
      if (byte != 0x5A) std::abort();
    return 0;
  }
  if (!general.read || std::memcmp(special.bytes, general.bytes, sizeof special.bytes) != 0) std::abort();
  return 0;
}

// Fuzz target of the field codec over the real schema: the first two bytes pick a table and
// a field, the rest is text scanned into it in both forms. Whatever the text, the stored
// value then prints and scans back to the same wire text, and compares equal to itself. The
// display form owes the same, except where it shows less than the value on purpose: a
// number too large to show ("#.##") and a date in the document's two-digit-year form, whose
// day, month and year within the century must survive; a two-digit year reads back in the
// century the pivot picks, so a date that century cannot hold (1940-12-04 read as
// 2040-12-04, past the last date) must read back as no date at all, never a wrong one.
// Both scans store the same bytes with the storage fast paths on as with them off.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "foundation/dates.h"
#include "foundation/pstring.h"
#include "records/schema_tables.h"
#include "storage/field_codec.h"
#include "storage/storage_fast_paths.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool SameText(ConstStr255Param a, ConstStr255Param b) { return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0; }

// The number formatter's text for a number it cannot show.
bool CannotFormat(ConstStr255Param text) { return text[0] == 4 && std::memcmp(text + 1, "#.##", 4) == 0; }

// Two dates whose wire forms (YYYYMMDD...) differ at most in the century.
bool SameButCentury(const FieldDescriptor& field, const unsigned char* a, const unsigned char* b) {
  Str255 x, y;
  schm_print_wire(field, x, a);
  schm_print_wire(field, y, b);
  return x[0] == y[0] && x[0] > 2 && std::memcmp(x + 3, y + 3, x[0] - 2) == 0;
}

// print -> scan -> print gives the first text again (what the display form owes, above).
void CheckStable(const FieldDescriptor& field, const std::vector<unsigned char>& value, bool wire) {
  Str255 first, second;
  if (wire ? !schm_print_wire(field, first, value.data()) : !schm_print(field, first, value.data())) return;
  if (!wire && CannotFormat(first)) return;
  std::vector<unsigned char> again(value.size(), 0);
  if (wire) {
    schm_scan_safe(field, first, again.data());
    schm_print_wire(field, second, again.data());
  } else {
    schm_scan(field, first, again.data());
    schm_print(field, second, again.data());
  }
  if (!wire && field.type == kDateField && !SameText(first, second)) {
    Date1904 date = 0, readBack = 0;
    std::memcpy(&date, value.data(), sizeof date);
    std::memcpy(&readBack, again.data(), sizeof readBack);
    if (readBack == 0) {
      Check(MakeDate(DateDay(date), DateMonth(date), DateYear(date) % 100) == 0);
    } else {
      Check(SameButCentury(field, value.data(), again.data()));
    }
    return;
  }
  Check(PStrCompare(first, second) == 0 && SameText(first, second));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const SchemaDescriptor& schema = CurrentSchema();
  const TableDescriptor& table = schema.tables[data[0] % schema.tableCount];
  const FieldDescriptor& field = table.fields[data[1] % table.fieldCount];
  // Printing a binary field of 128 bytes or more is a broken invariant, not bad input.
  if (field.type == kBinaryField && field.length >= 128) return 0;

  Str255 text;
  std::size_t length = std::min<std::size_t>(size - 2, 255);
  // A wire number longer than 61 bytes is a broken invariant of the sender.
  const bool numeric = field.type == kLongField || field.type == kShortField || field.type == kMoneyField ||
                       field.type == kDoubleField || field.type == kFloatField || field.type == kByteField;
  if (numeric) length = std::min<std::size_t>(length, 61);
  text[0] = static_cast<unsigned char>(length);
  std::memcpy(text + 1, data + 2, length);

  for (const bool wire : {true, false}) {
    const auto scan = [&field, &text, wire](bool fast) {
      StStorageFastPaths paths(fast);
      std::vector<unsigned char> value(std::size_t(field.length), 0);
      const bool read = wire ? schm_scan_safe(field, text, value.data()) : schm_scan(field, text, value.data());
      return std::make_pair(read, value);
    };
    const auto [read, value] = scan(true);
    Check(scan(false) == std::make_pair(read, value));
    Check(schm_cmp(field, value.data(), value.data(), field.length, true) == 0);
    CheckStable(field, value, true);
    CheckStable(field, value, false);
  }
  return 0;
}

// Named constants from data/named_constants*.tsv; sample values from the string lists and
// the current schema.
#include "script/builtins/builtin_named_constants.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/builtin_strings.h"
#include "foundation/dates.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "records/schema_tables.h"
#include "script/builtins/data/named_constants_curl_table.h"
#include "script/builtins/data/named_constants_table.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "storage/schema.h"

using script_builtins_data::kNamedConstantsTable;
using script_builtins_data::kNamedConstantsCurlTable;

namespace {

// Sample values of fields by type.
constexpr double kSampleWhole = 999;
// Used for money, double and float fields and for the three computed Detail amounts.
constexpr double kSampleAmount = 999999.99;
// The Detail table gets three computed amounts before this field (1-based).
constexpr std::int16_t kDetailExtrasBeforeField = 13;

// A cell's number as strtod reads it; plain decimals (every row today) without its locale
// and sign handling.
double CellNumber(const char* cell) {
  const std::size_t length = std::strlen(cell);
  double value = 0;
  // from_chars must consume the whole cell for its result to count. For "0x10" it reads 0 and
  // stops at the x, so strtod reads the cell again and gives 16; a leading plus sign or space
  // takes the same way.
  const auto [end, error] = std::from_chars(cell, cell + length, value);
  if (error == std::errc() && end == cell + length) return value;
  return std::strtod(cell, nullptr);
}

// Finds its cells by column heading, so the order of the table's columns does not matter. The bulk
// fill and NewNamedConstant both come through here, which keeps a constant made singly equal to
// one made in the fill.
CVariable* NewConstantOfRow(const TsvTable& rows, std::size_t row) {
  Str255 name;
  CToPStr(rows.Cell(row, rows.Column("name")), name);
  CVariable* constant = NewIdentifier(name, kValueConst);
  constant->mValue.SetNumber(CellNumber(rows.Cell(row, rows.Column("value"))));
  return constant;
}

void AddConstantRows(CNameTable* table, const TsvTable& rows) {
  for (std::size_t row = 0; row < rows.rows; ++row) table->Insert(NewConstantOfRow(rows, row));
}

void InsertNumber(CNameTable* table, const std::string& name, double value) {
  Str255 pname;
  CToPStr(name.c_str(), pname);
  table->Insert(NewIdentifier(pname, kValueNumber, value));
}

void InsertText(CNameTable* table, const std::string& name, const char* text) {
  Str255 pname, ptext;
  CToPStr(name.c_str(), pname);
  CToPStr(text, ptext);
  table->Insert(NewIdentifier(pname, kValueText, static_cast<ConstStr255Param>(ptext)));
}

// The date goes in through SetDate after the identifier exists, unlike numbers and texts, which
// are handed to NewIdentifier with the kind.
void InsertDate(CNameTable* table, const std::string& name, Date1904 date) {
  Str255 pname;
  CToPStr(name.c_str(), pname);
  CVariable* variable = NewIdentifier(pname, kValueDate);
  variable->mValue.SetDate(date);
  table->Insert(variable);
}

// The sample identifier of one field; nothing for a type without a sample.
void AddFieldSample(CNameTable* table, const std::string& name, std::int16_t type) {
  switch (type) {
    case kLongField:
    case kShortField:
      InsertNumber(table, name, kSampleWhole);
      break;
    case kDateField:
    case kDateTimeField:
      // The sample is the day on which the table is filled, so it differs from one day to the
      // next.
      InsertDate(table, name, DateToday());
      break;
    case kFourCharField:
      InsertText(table, name, "XXXX");
      break;
    case kTwoCharField:
      InsertText(table, name, "DI");
      break;
    case kMoneyField:
    case kDoubleField:
    case kFloatField:
      InsertNumber(table, name, kSampleAmount);
      break;
    case kBooleanField:
    case kCharField:
    case kByteField:
      InsertNumber(table, name, 1);
      break;
    case kTextField:
      InsertText(table, name, "");
      break;
    default:
      break;
  }
}

}  // namespace

CVariable* NewNamedConstant(bool curl, std::size_t row) {
  // row is passed on without a range check here; the caller must keep it below the row count of
  // the table that curl selects.
  return NewConstantOfRow(curl ? kNamedConstantsCurlTable : kNamedConstantsTable, row);
}

void AddNamedConstantTables(CNameTable* table) {
  AddConstantRows(table, kNamedConstantsTable);
  AddConstantRows(table, kNamedConstantsCurlTable);
}

void AddNamedConstants(std::int16_t group, CNameTable* table) {
  const std::int16_t names = CountIndStrings(group);
  for (std::int16_t i = 1; i <= names; ++i) {
    const char* name = GetIndCString(group, i);
    // An empty name ends the whole list, while an empty value further down skips just its own
    // item.
    if (!*name) break;
    // The two lists run in parallel: for group 200, the value of name 3 is item 3 of list 1200.
    const char* value = GetIndCString(static_cast<std::int16_t>(group + 1000), i);
    Str255 rest;
    // A copy is made because the type letter is overwritten below. rest[0] is the length and
    // rest[1] the letter, so the text keeps its length.
    CToPStr(value, rest);
    if (rest[0] == 0) continue;
    const char letter = value[0];
    if (letter == 'd') {
      // The blank stands in for the letter: "d5/1/2020" reaches the date parser as " 5/1/2020".
      rest[1] = ' ';
      InsertDate(table, name, CNumFormatter().ParseDate(rest));
    } else if (letter == 'n') {
      // A leading zero leaves the number's value alone: "n12.5" is parsed as "012.5".
      rest[1] = '0';
      InsertNumber(table, name, CNumFormatter::ParseNumber(9, rest));
    } else if (letter == 't') {
      // Text needs no overwriting; it starts one byte after the letter in the original C string.
      InsertText(table, name, value + 1);
    }
  }
}

void AddFieldIdentifiers(CNameTable* table, std::int16_t tableNumber, bool withPrefix) {
  if (tableNumber < 0) return;
  const TableDescriptor* descriptor = SchemaTable(tableNumber);
  if (!descriptor) return;
  // Must come before prefix is built, or these tables' fields would get their table name twice.
  if (tableNumber == kDetailTable || tableNumber == kBuildTable) withPrefix = false;
  const std::string prefix = withPrefix && descriptor->name ? PStrToString(descriptor->name) + "." : "";
  for (std::int16_t field = 0; field < descriptor->fieldCount; ++field) {
    // field is 0-based, so the extras go in when it is 12. This stands ahead of the hidden test,
    // so they are added even if that field is hidden; a Detail table with fewer than 13 fields
    // gets none.
    if (tableNumber == kDetailTable && field + 1 == kDetailExtrasBeforeField) {
      for (const char* extra : {"Detail.Net", "Detail.Tax1Amt", "Detail.Tax2Amt"})
        InsertNumber(table, extra, kSampleAmount);
    }
    const FieldDescriptor& descriptorOfField = descriptor->fields[field];
    if (descriptorOfField.flags & kFieldHidden) continue;
    std::string name = prefix + PStrToString(descriptorOfField.name);
    // A Pascal string's length byte holds at most 255, yet a table name, a dot and a field name
    // can come to 511 bytes. The cut is made at a UTF-8 character boundary.
    if (name.size() > 255) name.resize(UTF8CutLength(reinterpret_cast<const unsigned char*>(name.data()), 255));
    AddFieldSample(table, name, descriptorOfField.type);
  }
}

// The SQL export of a selection.
//
// Script layout (one statement a line, LF line ends):
//   START TRANSACTION;                  SQLite: BEGIN TRANSACTION;
//   DROP TABLE IF EXISTS `name`;        flag 0x80
//   CREATE TABLE IF NOT EXISTS ...;     flag 0x100
//   MySQL-style: INSERT INTO `name` ( `col`, ... ) VALUES
//                ( v, ... ),            rows of one statement, at most 200 after the first
//                ( v, ... );
//   SQLite:      INSERT INTO "name" VALUES ( v, ... );   one statement a record
//   COMMIT;                             SQLite: END TRANSACTION;
//
// Literals are printed from the typed stored values, never from display text, and every
// text is quoted for the dialect, so no stored value can end a literal or a statement.
#include "export/sql_export.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "export/data/sql_column_types_table.h"
#include "export/export_access.h"
#include "export/export_file.h"
#include "export/export_text.h"
#include "export/selection_xml_export.h"
#include "export/spooled_export.h"
#include "foundation/byte_order.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/selection.h"
#include "storage/field_codec.h"
#include "storage/schema.h"
#include "storage/text_file.h"

using export_data::kSqlColumnTypesTable;

namespace {

// Rows of one MySQL-style INSERT after its first.
constexpr std::int32_t kRowsPerInsert = 200;

bool IsSQLite(std::uint32_t flags) { return (flags & kSQLExportSQLite) != 0; }

// The dialect's quoting of names: back quotes, or double quotes in SQLite's statements.
std::string QuotedName(const std::string& name, std::uint32_t flags) {
  const char quote = IsSQLite(flags) ? '"' : '`';
  std::string out(1, quote);
  for (char c : name) {
    if (c == quote) out += quote;
    out += c;
  }
  return out + quote;
}

// Whether a field is a column: every field from 1 on but FREE and names empty or "#...".
bool IsColumn(const FieldDescriptor& field, std::int16_t number) {
  if (number < 1 || number == 3) return false;
  return field.name && field.name[0] > 0 && field.name[1] != '#';
}

// The column type of a field, colour fields being texts (their labels).
std::string ColumnType(const TableDescriptor& table, std::int16_t number, std::uint32_t flags) {
  const FieldDescriptor& field = table.fields[number];
  const std::int16_t type = number == table.colourField && table.colourField > 0 ? std::int16_t(kTextField) : field.type;
  const TsvTable& types = kSqlColumnTypesTable;
  const std::size_t column = types.Column(IsSQLite(flags) ? "sqlite" : "mysql");
  for (std::size_t row = 0; row < types.rows; ++row) {
    if (std::atoi(types.Cell(row, types.Column("type"))) != type) continue;
    std::string name = types.Cell(row, column);
    const bool whole = type == kLongField || type == kShortField || type == kByteField;
    if (!IsSQLite(flags) && whole && field.IsUnsigned()) name += " UNSIGNED";
    return name;
  }
  return IsSQLite(flags) ? "BLOB" : "TEXT";
}

std::string Quoted(const std::string& text, std::uint32_t flags) { return "'" + SQLQuoteText(text, flags) + "'"; }

std::string DateLiteral(Date1904 date, bool withTime) {
  return date == 0 ? "NULL" : "'" + ExportDateText(date, withTime, true) + "'";
}

// Cents as an exact decimal with two places.
std::string MoneyLiteral(std::int64_t cents) {
  const bool negative = cents < 0;
  const std::uint64_t magnitude = negative ? std::uint64_t(0) - std::uint64_t(cents) : std::uint64_t(cents);
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%s%llu.%02llu", negative ? "-" : "", (unsigned long long)(magnitude / 100),
                (unsigned long long)(magnitude % 100));
  return buffer;
}

std::string DoubleLiteral(double value) {
  if (std::isnan(value)) return "NULL";
  if (std::isinf(value)) return value > 0 ? "1e308" : "-1e308";
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

std::string BinaryLiteral(const unsigned char* bytes, std::int16_t length) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "X'";
  for (std::int16_t i = 0; i < length; ++i) {
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 15];
  }
  return out + "'";
}

std::string FieldText(CRecord& record, std::int16_t field) {
  Str255 text;
  record.GetFieldText(field, text);
  return PStrToString(text);
}

// The column list of the table, joined by ", " (names quoted as in the dialect).
std::string ColumnList(const TableDescriptor& table, std::uint32_t flags) {
  std::string out;
  for (std::int16_t field = 0; field < table.fieldCount; ++field) {
    if (!IsColumn(table.fields[field], field)) continue;
    if (!out.empty()) out += ", ";
    out += QuotedName(FieldElementName(table, field), flags);
  }
  return out;
}

std::string ValueList(CRecord& record, std::uint32_t flags) {
  const TableDescriptor& table = *record.Table();
  std::string out;
  for (std::int16_t field = 0; field < table.fieldCount; ++field) {
    if (!IsColumn(table.fields[field], field)) continue;
    if (!out.empty()) out += ", ";
    out += SQLValueText(record, field, flags);
  }
  return out;
}

}  // namespace

std::string SQLQuoteText(const std::string& text, std::uint32_t flags) {
  const std::string valid = ExportValidUTF8(text);
  std::string out;
  out.reserve(valid.size() + 8);
  for (char c : valid) {
    if (c == '\'') {
      out += "''";
    } else if (IsSQLite(flags) && (c == '\r' || c == '\n')) {
      // SQLite has no escapes, and a line break inside a literal would reach a reader of
      // the script (sqlite3 drops a CR before LF): the literal stops for a char() call.
      out += c == '\r' ? "'||char(13)||'" : "'||char(10)||'";
    } else if (IsSQLite(flags)) {
      out += c;  // SQLite reads everything else inside quotes literally
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\x1A') {
      out += "\\Z";
    } else {
      out += c;
    }
  }
  return out;
}

std::string SQLValueText(CRecord& record, std::int16_t field, std::uint32_t flags) {
  const TableDescriptor& table = *record.Table();
  if (IsWithheldExportField(record.TableNumber(), field)) return "NULL";
  const FieldDescriptor& descriptor = table.fields[field];
  if (field == table.colourField && table.colourField > 0) return Quoted(FieldText(record, field), flags);
  unsigned char raw[256] = {0};
  if (descriptor.type != kTextField && descriptor.type != kBinaryField) record.GetRawField(field, raw);
  switch (descriptor.type) {
    case kLongField: {
      const std::uint32_t n = ReadLittle32(raw);
      return descriptor.IsUnsigned() ? std::to_string(n) : std::to_string(std::int32_t(n));
    }
    case kShortField: {
      const std::uint16_t n = ReadLittle16(raw);
      return descriptor.IsUnsigned() ? std::to_string(n) : std::to_string(std::int16_t(n));
    }
    case kByteField:
      return descriptor.IsUnsigned() ? std::to_string(unsigned(raw[0])) : std::to_string(int(std::int8_t(raw[0])));
    case kBooleanField:
      return ReadLittle16(raw) != 0 ? "1" : "0";
    case kMoneyField:
      return MoneyLiteral(MoneyToCents(LoadMoneyValue(raw)));
    case kDoubleField: {
      double value = 0;
      std::memcpy(&value, raw, sizeof value);
      return DoubleLiteral(value);
    }
    case kFloatField: {
      float value = 0;
      std::memcpy(&value, raw, sizeof value);
      return DoubleLiteral(value);
    }
    case kDateField:
    case kDateTimeField:
      return DateLiteral(ReadLittle32(raw), descriptor.type == kDateTimeField);
    case kTextField: {
      if (CRecord::IsLongTextField(descriptor)) return Quoted(record.GetFieldString(field), flags);
      Str255 text;
      record.ShortFieldText(field, text);
      return Quoted(PStrToString(text), flags);
    }
    case kFourCharField:
    case kTwoCharField:
    case kCharField:
      return Quoted(FieldText(record, field), flags);
    case kBinaryField:
      return BinaryLiteral(record.RecordData() + descriptor.offset - kRecordHeaderBytes, descriptor.length);
    default:
      return "NULL";
  }
}

std::string BuildCreateTableSQL(const TableDescriptor& table, std::uint32_t flags) {
  std::string columns;
  for (std::int16_t field = 0; field < table.fieldCount; ++field) {
    if (!IsColumn(table.fields[field], field)) continue;
    if (!columns.empty()) columns += ", ";
    columns += QuotedName(FieldElementName(table, field), flags) + " " + ColumnType(table, field, flags);
  }
  return "CREATE TABLE IF NOT EXISTS " + QuotedName(TableElementName(table), flags) + " ( " + columns + " );";
}

CTextFile* ExportSelectionAsSQL(CSelection& selection, CTextFile* file, std::int32_t start, std::int32_t limit,
                                std::uint32_t flags) {
  if (!MayExport()) return nullptr;
  CExportTarget target(file, MakeFourCharCode("SQL "), (flags & kSQLExportAppend) != 0);
  if (!target.Open()) return nullptr;
  // A server document's server writes the whole script itself when it can (not onto the
  // end of a file being appended to: its download starts the file afresh).
  if (!(flags & kSQLExportAppend) &&
      SpooledSQLExport(selection, *target.File(), start, limit,
                       std::int32_t(kSQLExportSpooled | (flags & (kSQLExportDrop | kSQLExportCreate | kSQLExportSQLite)))))
    return target.Finish();
  const TableDescriptor& table = *selection.Table();
  Owned<CRecord> record(NewRecordForTable(selection.TableNumber()));
  if (!record) return target.Fail(memFullErr);
  record->AttachSelection(&selection);
  record->wireText = 1;
  const ExportRange range = ClampExportRange(selection.Count(), start, limit);
  const bool sqlite = IsSQLite(flags);
  const std::string tableName = TableElementName(table);

  std::string out = sqlite ? "BEGIN TRANSACTION;\n" : "START TRANSACTION;\n";
  if (flags & kSQLExportDrop) out += "DROP TABLE IF EXISTS " + QuotedName(tableName, 0) + ";\n";
  if (flags & kSQLExportCreate) out += BuildCreateTableSQL(table, flags) + "\n";
  const std::string insertHead = sqlite ? "INSERT INTO " + QuotedName(tableName, flags) + " VALUES ( "
                                        : "INSERT INTO " + QuotedName(tableName, flags) + " ( " +
                                              ColumnList(table, flags) + " ) VALUES\n";
  // MySQL-style rows wait one turn, so that the last row written (whichever records load)
  // ends its statement with ';'.
  std::string pendingRow;
  std::int32_t pendingIndex = -1;
  bool statementOpen = false;
  for (std::int32_t i = range.start; i < range.start + range.count; ++i) {
    if (!record->LoadAt(i)) continue;
    const std::string values = ValueList(*record, flags);
    if (sqlite) {
      out += insertHead + values + " );\n";
    } else {
      if (pendingIndex >= 0) {
        const bool ends = pendingIndex % kRowsPerInsert == 0;
        out += pendingRow + (ends ? ";\n" : ",\n");
        statementOpen = !ends;
      }
      if (!statementOpen) out += insertHead;
      statementOpen = true;
      pendingRow = "( " + values + " )";
      pendingIndex = i;
    }
    if (!target.Write(out)) return target.Fail(target.Error());
  }
  if (pendingIndex >= 0) out += pendingRow + ";\n";
  out += sqlite ? "END TRANSACTION;\n" : "COMMIT;\n";
  if (!target.Write(out)) return target.Fail(target.Error());
  return target.Finish();
}

/*
 * Answers script calls that read a document's records: a "Table.Field" text is resolved to a table
 * and a field number, then values are collected from a searched selection, one stored field is
 * decoded from raw bytes, or a label is looked up. Each entry point checks the argument count and
 * the document first, cuts its texts to fixed byte lengths and returns at once when an argument
 * fails to convert. A single field's value takes its script type from the schema, while labels
 * come from the listed tables and the document's own texts. Nothing is kept between calls.
 */
#include "script/builtins/lookup_builtins.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/byte_order.h"
#include "foundation/encodings.h"
#include "foundation/num_formatter.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "records/colour_labels.h"
#include "records/name.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/table_lookup.h"
#include "script/builtins/book_builtin_args.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/data/field_labels_table.h"
#include "script/builtins/data/payment_methods_table.h"
#include "script/global_value_source.h"
#include "script/parser.h"
#include "script/script_value.h"
#include "selection/find_collect_values.h"
#include "selection/search_expression.h"
#include "storage/schema.h"

using script_builtins_data::kFieldLabelsTable;
using script_builtins_data::kPaymentMethodsTable;

namespace {

constexpr std::size_t kDelimiterMax = 31;
// The 32 bytes include the trailing "-" that asks for descending order, because the cut comes
// before SortByNamedField looks for it.
constexpr std::size_t kSortFieldMax = 32;
constexpr std::size_t kLookupArgumentMax = 32;
constexpr std::int16_t kLookupBufferBytes = 1024;
constexpr std::int32_t kParseMode = 9;
constexpr const char* kDefaultDelimiter = ", ";

// The table a Find argument names: before its "." or, without one, the whole text.
std::int16_t FindTable(const std::string& text, const FileDotField& parsed) {
  if (parsed.hasDot) return parsed.table;
  Str255 name;
  StringToPStr(text, name);
  return FindTableByName(name);
}

// The optional text argument at index, cut to max bytes; fallback when absent.
bool OptionalText(CParser* parser, ParameterArray* args, std::int32_t index, std::size_t max, const char* fallback,
                  std::string& out) {
  // The fallback goes in before the count check, so an absent argument still leaves out filled.
  // False means the argument did not convert, and the caller must return without a result.
  out = fallback;
  if (args->Count() <= index) return true;
  if (!TextArgument(parser, args, index, out)) return false;
  out = CutUTF8(out, max);
  return true;
}

// Sorts by the named field when the table has it; a trailing "-" sorts descending.
void SortByNamedField(CSelection* selection, std::int16_t table, std::string sortField) {
  // sortField is taken by value because the "-" is stripped from it: "Code-" becomes "Code" with
  // descending order, and a lone "-" becomes empty and sorts nothing.
  std::uint32_t direction = kDirectionAscending;
  if (!sortField.empty() && sortField.back() == '-') {
    sortField.pop_back();
    direction = kDirectionDescending;
  }
  if (sortField.empty()) return;
  Str255 name;
  StringToPStr(sortField, name);
  const std::int16_t field = FindFieldIndex(table, name);
  // An unknown field raises no error and leaves the records in the order the search gave.
  if (field >= 0) selection->VSortByField(1, &field, &direction);
}

// The number a money, double or float field's stored bytes show when printed by its type
// and read back (so a lookup gives the places the field shows).
double PrintedNumber(std::int16_t table, std::int16_t field, const FieldDescriptor& def, const unsigned char* bytes) {
  Owned<CSelection> selection(NewSelection(table));
  if (!selection) return 0;
  // GetFieldText prints from a whole record, so the loose bytes are put into a cleared scratch
  // record first.
  std::vector<unsigned char> data(std::size_t(std::max<std::int32_t>(SchemaTable(table)->RecordLength(), kRecordHeaderBytes)));
  selection->ClearRecordBuffer(data.data());
  // The field's offset counts the record header, which this buffer leaves out, hence the
  // subtraction.
  std::memcpy(data.data() + def.offset - kRecordHeaderBytes, bytes, std::size_t(def.length));
  Str255 text;
  selection->GetFieldText(data.data(), field, text);
  return CNumFormatter::ParseNumber(kParseMode, text);
}

// Whether the field is the table's colour field (a table without one has none).
bool IsColourField(std::int16_t table, std::int16_t field) {
  // Colour field 0 means the table has none; without that test, field 0 of such a table, as
  // Ledger.Slot is, would pass for a colour.
  const std::int16_t colour = TableColourField(table);
  return colour != 0 && field == colour;
}

// The value of a field read from its stored bytes, as the field's type gives it.
void FieldValue(std::int16_t table, std::int16_t field, unsigned char* bytes, std::int16_t length, ScriptValue* result) {
  const FieldDescriptor& def = SchemaTable(table)->fields[field];
  if (def.IsLongText()) {
    // Long texts come in chunks unless the lookup already joined them (Transaction).
    const std::int16_t joined = table == kTransactionTable ? length : FlattenChunkedText(bytes);
    // Only a joined text of at least one chunk is read up to its terminating zero; a shorter one
    // goes on to the length-prefixed reading below.
    if (joined >= kLongTextChunk) {
      result->SetText(reinterpret_cast<const char*>(bytes));
      return;
    }
  }
  // This must come before the switch, because a colour field is read as text whatever its declared
  // type. The first byte holds the length.
  if (IsColourField(table, field) || def.type == kTextField) {
    result->SetText(std::string(reinterpret_cast<const char*>(bytes + 1), bytes[0]));
    return;
  }
  switch (def.type) {
    case kDateField:
    case kDateTimeField:
      result->SetDate(ReadLittle32(bytes));
      return;
    case kTwoCharField: {
      // The code's high byte is its first character: "BA" is the number 0x4241, stored as 0x41,
      // 0x42, so taking the bytes in storage order would give "AB".
      const std::uint16_t code = ReadLittle16(bytes);
      const char text[2] = {char(code >> 8), char(code & 0xFF)};
      result->SetText(std::string(text, 2));
      return;
    }
    case kBooleanField:
      result->SetNumber(ReadLittle16(bytes) != 0 ? 1 : 0);
      return;
    case kCharField:
      result->SetText(std::string(1, char(bytes[0])));
      return;
    case kLongField:
      // The same bytes differ by signedness: 0xFFFFFFFF gives 4294967295 in an unsigned field and
      // -1 in a signed one. The short and byte cases below work alike.
      result->SetNumber(def.IsUnsigned() ? double(ReadLittle32(bytes)) : double(std::int32_t(ReadLittle32(bytes))));
      return;
    case kShortField:
      result->SetNumber(def.IsUnsigned() ? double(ReadLittle16(bytes)) : double(std::int16_t(ReadLittle16(bytes))));
      return;
    case kByteField:
      result->SetNumber(def.IsUnsigned() ? double(bytes[0]) : double(static_cast<signed char>(bytes[0])));
      return;
    case kMoneyField:
    case kDoubleField:
    case kFloatField:
      result->SetNumber(PrintedNumber(table, field, def, bytes));
      return;
    default:
      // The error is set on the result itself and not reported through the parser, so the call
      // ends with an error value.
      result->SetError(kErrUnknownIdentifier);
      return;
  }
}

// The name of payment method n: the built-in names of 1 to 4, the document's own names of
// 5 to 9 (else "Method n"); empty for any other number.
std::string PaymentMethodName(std::int32_t n) {
  // The listed names are tried first, so a document text cannot replace them. With payMeth6Name
  // set to "Voucher", 6 gives "Voucher"; an unset 7 gives "Method 7", and an unlisted 12 gives an
  // empty text.
  for (std::size_t row = 0; row < kPaymentMethodsTable.rows; ++row)
    if (std::to_string(n) == kPaymentMethodsTable.Cell(row, 0)) return kPaymentMethodsTable.Cell(row, 1);
  if (n < 5 || n > 9) return {};
  const std::string own = GlobalValueSource().DocumentText("payMeth" + std::to_string(n) + "Name");
  return own.empty() ? "Method " + std::to_string(n) : own;
}

// The label of colour n of the table: the document's own name, else the default one.
std::string ColourName(std::int16_t table, std::int32_t n) {
  // Clamping keeps a large number from wrapping onto a real colour: 65537 becomes 32767, where a
  // plain cast would give 1.
  const auto colour = std::int16_t(std::clamp<std::int32_t>(n, INT16_MIN, INT16_MAX));
  Str255 name = {0};
  if (DocumentColourLabel(table, colour, name)) return PStrToString(name);
  return DefaultColourLabel(colour);
}

// The label data/field_labels.tsv gives the field for n; empty when it lists none.
std::string ListedLabel(std::int16_t table, std::int16_t field, std::int32_t n) {
  const TsvTable& labels = kFieldLabelsTable;
  for (std::size_t row = 0; row < labels.rows; ++row) {
    Str255 name;
    StringToPStr(labels.Cell(row, 0), name);
    // Rows hold names, not numbers, so each is resolved against the schema before comparing; the
    // first row that matches both table and field decides.
    if (FindTableByName(name) != table) continue;
    StringToPStr(labels.Cell(row, 1), name);
    if (FindFieldIndex(table, name) != field) continue;
    const std::string kind = labels.Cell(row, 2);
    if (kind == "method") return PaymentMethodName(n);
    if (kind == "roles") {
      Str255 roles = {0};
      // Here n is a set of bits, not an index: 5 stands for the roles of bits 0 and 2.
      RolesToText(std::uint16_t(n), roles);
      return PStrToString(roles);
    }
    // Rows of any other kind carry the key of a document text in their fourth column, and n plays
    // no part.
    return GlobalValueSource().DocumentText(labels.Cell(row, 3));
  }
  return {};
}

}  // namespace

// The table is judged before the optional arguments convert, so an unknown table gives 29 even
// when the limit is bad too. The selection is owned here and released on every return.
void IntrinsicFind(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 2) || !RequireDocumentAccess(parser)) return;
  std::string what, search, delimiter, sortField;
  if (!TextArgument(parser, args, 0, what) || !TextArgument(parser, args, 1, search)) return;
  what = CutUTF8(what, kBookArgumentMax);
  search = CutUTF8(search, kBookArgumentMax);
  const FileDotField target = ParseFileDotField(what);
  const std::int16_t table = FindTable(what, target);
  if (table < 0) {
    ReportError(parser, kErrUnknownFile);
    return;
  }
  std::int32_t limit = 1;
  if (args->Count() > 2 && !TruncatedArgument(parser, args, 2, limit)) return;
  if (!OptionalText(parser, args, 3, kDelimiterMax, kDefaultDelimiter, delimiter) ||
      !OptionalText(parser, args, 4, kSortFieldMax, "", sortField))
    return;
  Owned<CSelection> selection(NewSelection(table));
  if (!selection) {
    ReportError(parser, kErrBadSearch);
    return;
  }
  // Only a bare table with exactly "1" takes this shortcut; "Name.Code" with "1" runs the search,
  // which then matches every record.
  if (!target.hasDot && search == "1") {
    result->SetNumber(selection->TableRecordCount());
    return;
  }
  if (!RunBuiltinSearch(parser, search, selection.get(), false, false)) {
    ReportError(parser, kErrBadSearch);
    return;
  }
  // Sorting has to precede collecting, since the limit takes the first values in selection order:
  // sorted by "Code-" with a limit of 1, ABC, BCD and CDE would give CDE.
  SortByNamedField(selection.get(), table, sortField);
  if (!target.hasDot) {
    result->SetNumber(selection->Count());
    return;
  }
  std::string values;
  if (!FindCollectValues(selection.get(), target.field.c_str(), limit, delimiter, parser->mNames, values)) {
    ReportError(parser, kErrBadEmbeddedExpression);
    return;
  }
  result->SetText(values);
}

void IntrinsicLookup(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 2) || !RequireDocument(parser)) return;
  std::string code, fieldText;
  if (!TextArgument(parser, args, 0, code) || !TextArgument(parser, args, 1, fieldText)) return;
  code = CutUTF8(code, kLookupArgumentMax);
  fieldText = CutUTF8(fieldText, kLookupArgumentMax);
  // This return comes before the table is resolved and before the access check; the code comes
  // back cut to 32 bytes but not upper-cased.
  if (fieldText.empty()) {
    result->SetText(code);
    return;
  }
  const FileDotField target = ParseFileDotField(fieldText);
  if (target.table < 0) {
    ReportError(parser, kErrUnknownFile);
    return;
  }
  Str255 name;
  StringToPStr(target.field, name);
  const std::int16_t field = FindFieldIndex(target.table, name);
  // A text without a field, such as "Name", also ends here, with error 9.
  if (field < 0) {
    ReportError(parser, kErrUnknownIdentifier);
    return;
  }
  if (!RequireDocumentAccess(parser)) return;
  Str255 key;
  StringToPStr(code, key);
  if (target.table != kLogTable) PStrToUpper(key);
  // The buffer starts zeroed and has one byte beyond the size passed to the lookup, so a long text
  // filling all 1024 bytes still ends in a zero when FieldValue reads it.
  unsigned char buffer[kLookupBufferBytes + 1] = {};
  const std::int16_t length = LookupRecordByCode(target.table, field, key, buffer, kLookupBufferBytes);
  FieldValue(target.table, field, buffer, length, result);
}

// Unknown tables and fields raise no error: the label stays empty and the text after the first "."
// is returned in the caller's spelling. A text without a "." therefore gives an empty result.
void IntrinsicFieldLabel(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1) || !RequireDocument(parser)) return;
  std::string text;
  if (!TextArgument(parser, args, 0, text)) return;
  text = CutUTF8(text, kBookArgumentMax);
  std::int32_t n = 1;
  if (args->Count() > 1 && !TruncatedArgument(parser, args, 1, n)) return;
  const std::size_t dot = text.find('.');
  const std::string bare = dot == std::string::npos ? std::string() : text.substr(dot + 1);
  const FileDotField target = ParseFileDotField(text);
  std::string label;
  if (target.table >= 0 && target.hasDot) {
    Str255 name;
    StringToPStr(target.field, name);
    const std::int16_t field = FindFieldIndex(target.table, name);
    if (field >= 0 && IsColourField(target.table, field)) {
      label = ColourName(target.table, n);
    } else if (field >= 0) {
      label = ListedLabel(target.table, field, n);
    }
  }
  result->SetText(label.empty() ? bare : label);
}

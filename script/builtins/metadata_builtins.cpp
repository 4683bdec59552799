/*
 * Lets scripts export records and ask about the current schema: its table names, field names,
 * field sizes and each table's change count. Name arguments are cut to 31 bytes and resolved to
 * table or field numbers, which index the descriptors of gCurrentSchema. Export instead gathers
 * its arguments into a request, checks privilege and output path, and hands it to the export
 * operation.
 */
#include "script/builtins/metadata_builtins.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "records/privileges.h"
#include "records/record_services.h"
#include "records/table_lookup.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/data/field_type_words_table.h"
#include "script/builtins/export_operation.h"
#include "script/builtins/script_sandbox.h"
#include "script/parser.h"
#include "script/record_evaluation.h"
#include "script/script_value.h"
#include "storage/schema.h"

using script_builtins_data::kFieldTypeWordsTable;

namespace {

constexpr ScriptErrorCode kErrUnknownFile = 29;
constexpr std::size_t kNameMax = 31;
constexpr std::int16_t kFreeFieldIndex = 3;
constexpr std::int32_t kExportArgumentsMax = 8;
// A long text of four chunks holds 1020 characters (each chunk keeps its length byte).
constexpr std::int16_t kChunkedTextLength = 1024;
// Each 256-byte chunk gives one byte to its length: 4 × 256 = 1024 stored bytes leave 4 × 255 =
// 1020 characters.
constexpr std::int16_t kChunkedTextCharacters = 1020;

// Text argument index cut to 31 bytes, as a Str255.
bool NameArgument(CParser* parser, ParameterArray* args, std::int32_t index, Str255 name) {
  std::string text;
  if (!TextArgument(parser, args, index, text)) return false;
  if (text.size() > kNameMax) text.resize(kNameMax);
  CToPStr(text.c_str(), name, kNameMax);
  return true;
}

// The table a name argument names, or -1 after error 29.
std::int16_t TableArgument(CParser* parser, ParameterArray* args, std::int32_t index) {
  Str255 name;
  if (!NameArgument(parser, args, index, name)) return -1;
  const std::int16_t table = FindTableByName(name);
  if (table < 0) ReportError(parser, kErrUnknownFile);
  return table;
}

// Null without a schema or for a number outside it, which serves both as a range check and as the
// end of the loop in IntrinsicGetDatabaseFiles.
const TableDescriptor* Table(std::int16_t table) {
  if (!gCurrentSchema || table < 0 || table >= gCurrentSchema->tableCount) return nullptr;
  return &gCurrentSchema->tables[table];
}

// A type that the table does not list gives an empty text.
std::string FieldTypeWord(const FieldDescriptor& field) {
  for (std::size_t row = 0; row < kFieldTypeWordsTable.rows; ++row)
    if (std::atoi(kFieldTypeWordsTable.Cell(row, 0)) == field.type) return kFieldTypeWordsTable.Cell(row, 1);
  return {};
}

// Optional text argument index into out (left empty when absent).
bool OptionalText(CParser* parser, ParameterArray* args, std::int32_t index, std::string& out) {
  return index >= args->Count() || TextArgument(parser, args, index, out);
}

}  // namespace

// Side effects and privilege are judged before the argument count, so a script without the
// exporting privilege gets the privilege error even when its arguments are wrong as well.
void IntrinsicExport(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (gNoSideEffects) return ReportError(parser, kErrNotNow);
  if (!HaveDocumentContext(parser) || !RecordPrivilegeCheck(kExportingPrivilege, true))
    return ReportError(parser, kErrPrivilege);
  if (!CheckArgumentCount(parser, args, 1, kExportArgumentsMax)) return;
  ExportRequest request;
  if (!OptionalText(parser, args, 0, request.table) || !OptionalText(parser, args, 1, request.format) ||
      !OptionalText(parser, args, 2, request.output))
    return;
  // An empty output and "tmp" go to the operation as they are; any other path is qualified and
  // must be allowed. The resolved form replaces the script's text, so the export uses the very
  // path that was checked.
  if (!request.output.empty() && request.output != "tmp") {
    std::string resolved;
    if (!IsScriptPathAllowed(QualifyScriptPath(request.output), &resolved)) return ReportError(parser, kErrPrivilege);
    request.output = resolved;
  }
  if (!OptionalText(parser, args, 3, request.search) || !OptionalText(parser, args, 4, request.sort)) return;
  if (args->Count() > 5) {
    double descending = 0;
    if (!NumberArgument(parser, args, 5, descending)) return;
    // The number is cut to an integer and its low byte decides: 1 sorts descending, while 0.9 and
    // 256 both count as zero.
    request.descending = static_cast<std::uint8_t>(static_cast<std::int64_t>(descending)) != 0;
  }
  if (!OptionalText(parser, args, 6, request.start) || !OptionalText(parser, args, 7, request.limit)) return;
  std::string error;  // the operation's failures are not the script's
  result->SetText(RunExportOperation(request, error));
}

void IntrinsicGetFileChangeCount(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  std::int16_t table = -1;
  if ((*args)[0]->kind == kValueNumber) {
    // A number is taken as the table number itself, with its fraction dropped: 2.9 means table 2.
    // Anything else must convert to a table name.
    table = static_cast<std::int16_t>(static_cast<std::int64_t>((*args)[0]->payload.number));
    if (!Table(table)) return ReportError(parser, kErrUnknownFile);
  } else if ((table = TableArgument(parser, args, 0)) < 0) {
    return;
  }
  result->SetNumber(GetFileChangeCount(table));
}

void IntrinsicGetDatabaseFiles(CParser*, ParameterArray*, ScriptValue* result) {
  std::string names;
  // Table numbers have no gaps, so the first null ends the loop; a nameless table or one whose
  // name starts with "_" is skipped without ending it. Every name, the last included, is followed
  // by a line break.
  for (std::int16_t t = 0; Table(t); ++t) {
    const std::string name = Table(t)->name ? PStrToString(Table(t)->name) : std::string();
    if (!name.empty() && name[0] != '_') names += name + "\n";
  }
  result->SetText(names);
}

void IntrinsicGetDatabaseFields(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  const std::int16_t table = TableArgument(parser, args, 0);
  if (table < 0) return;
  const TableDescriptor& descriptor = *Table(table);
  std::string names;
  for (std::int16_t f = 0; f < descriptor.fieldCount; ++f) {
    const std::string name = descriptor.fields[f].name ? PStrToString(descriptor.fields[f].name) : std::string();
    // The field at index 3, nameless fields and names starting with "#" are left out, so a line's
    // position in the list is not the field's number.
    if (f != kFreeFieldIndex && !name.empty() && name[0] != '#') names += name + "\n";
  }
  result->SetText(names);
}

void IntrinsicGetDatabaseFieldSize(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 2)) return;
  Str255 fieldName;
  std::string ignored;
  // Both arguments convert before the table is judged.
  if (!TextArgument(parser, args, 0, ignored) || !NameArgument(parser, args, 1, fieldName)) return;
  // Setting 0 first makes it the answer for an unknown field, which raises no error; an unknown
  // table still reports 29.
  result->SetNumber(0);
  const std::int16_t table = TableArgument(parser, args, 0);
  if (table < 0) return;
  const std::int16_t index = FindFieldIndex(table, fieldName);
  if (index < 0) return;
  const FieldDescriptor& field = Table(table)->fields[index];
  if (field.type == kTextField)
    return result->SetNumber(field.length == kChunkedTextLength ? kChunkedTextCharacters : field.length - 1);
  result->SetText(FieldTypeWord(field));
}

/*
 * Turns a template into literal and expression pieces, then writes one text per record from them.
 * All expressions are compiled once, before any record is written, against a name table bound to a
 * single record object. Loading the next record into that object is what changes the values they
 * give. A selection that can be spooled is handed over after compiling, and the local loop is then
 * skipped. The first evaluation or write error ends the export, and records written before it stay
 * in the file.
 */
#include "export/custom_format_export.h"

#include <map>
#include <memory>

#include "export/export_file.h"
#include "export/spooled_export.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/selection.h"
#include "script/name_table.h"
#include "script/record_evaluation.h"
#include "script/error_codes.h"
#include "script/script_value.h"
#include "selection/compiled_expression.h"
#include "selection/record_field_names.h"
#include "storage/text_file.h"

namespace {

// Covers a bad template or expression, and also a table for which no record can be made.
constexpr std::int32_t kTemplateError = 1;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendLiteral(std::vector<ExportTemplatePiece>& pieces, char c) {
  // Neighbouring literal characters share one piece; a new one starts at the beginning or after an
  // expression. The template a[b]c gives three pieces: a, the expression b, and c.
  if (pieces.empty() || pieces.back().expression) pieces.push_back({false, {}});
  pieces.back().text += c;
}

}  // namespace

bool ParseExportTemplate(const std::string& format, std::vector<ExportTemplatePiece>& pieces, std::string& error) {
  pieces.clear();
  bool inside = false;
  std::string expression;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '\\') {
      if (i + 1 >= format.size()) {
        error = "\\ at end of text";
        return false;
      }
      const char escaped = format[++i];
      switch (escaped) {
        case 'q': AppendLiteral(pieces, '"'); break;
        case 't': AppendLiteral(pieces, '\t'); break;
        case 'r': AppendLiteral(pieces, '\r'); break;
        case 'n': AppendLiteral(pieces, '\n'); break;
        case 'x': {
          // At this point i is on the x, and both digits must still follow: \x41 gives the byte
          // 65, while \x4 at the end of the template is an error.
          if (i + 2 >= format.size()) {
            error = "bad \\xx hex";
            return false;
          }
          const int high = HexDigit(format[i + 1]), low = HexDigit(format[i + 2]);
          i += 2;
          // Characters that are not hex digits raise no error: a bad second digit gives 0xFF, and
          // a bad first one counts as 15, so \xG1 gives 0xF1.
          AppendLiteral(pieces, char(low < 0 ? 0xFF : ((high < 0 ? 15 : high) << 4) | low));
          break;
        }
        default: AppendLiteral(pieces, escaped); break;
      }
    } else if (c == '[') {
      inside = true;
      // A second [ before the closing bracket starts the expression over, so [a[b] yields only b.
      // A ] with no open bracket is ordinary text.
      expression.clear();
    } else if (c == ']' && inside) {
      inside = false;
      pieces.push_back({true, expression});
    } else if (inside) {
      expression += c;
    } else {
      AppendLiteral(pieces, c);
    }
  }
  return true;
}

std::int32_t ExportSelectionWithFormat(CSelection& selection, const std::string& format, CTextFile& file,
                                       std::int32_t start, std::int32_t limit) {
  std::vector<ExportTemplatePiece> pieces;
  std::string error;
  if (!ParseExportTemplate(format, pieces, error)) {
    LogMessage("[ERROR] %s", error.c_str());
    return kTemplateError;
  }
  Owned<CRecord> record(NewRecordForTable(selection.TableNumber()));
  if (!record) return kTemplateError;
  record->AttachSelection(&selection);
  OwnedNames names(new CNameTable(gNameTable, "export"));
  AddRecordFields(names.get(), record.get(), false);
  // A template comes from outside (a script's or the shell's parameter): its expressions
  // read the records and change nothing.
  SavedFlagRestorer noSideEffects;
  // Keyed by piece index: for A[x]B[y] the map holds entries 1 and 3. The record loop dereferences
  // these entries unchecked, so every expression piece must be compiled here.
  std::map<std::size_t, std::unique_ptr<CompiledExpression>> compiled;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (!pieces[i].expression) continue;
    auto expression = std::make_unique<CompiledExpression>(names.get());
    if (!expression->Compile(pieces[i].text.c_str())) {
      LogMessage("[ERROR] %s in format [%s] at character %d", std::string(ScriptErrorText(expression->ErrorCode())).c_str(),
                 pieces[i].text.c_str(), int(expression->ErrorPosition()));
      return kTemplateError;
    }
    compiled[i] = std::move(expression);
  }
  // The template reads well: a server document's server writes the file itself when it can.
  if (SpooledFormatExport(selection, file, format, start, limit)) return noErr;
  const ExportRange range = ClampExportRange(selection.Count(), start, limit);
  for (std::int32_t position = range.start; position < range.start + range.count; ++position) {
    // A record that cannot be loaded is skipped without an error, and the export goes on.
    if (!record->LoadAt(position)) continue;
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (!pieces[i].expression) {
        out += pieces[i].text;
        continue;
      }
      CompiledExpression& expression = *compiled[i];
      ScriptValue& value = expression.Evaluate();
      if (value.IsError()) {
        LogMessage("[ERROR] %s in format [%s] at character %d", expression.Text(value).c_str(), pieces[i].text.c_str(),
                   int(expression.ErrorPosition()));
        expression.Release();
        return kTemplateError;
      }
      // The value is held by reference, so its text is taken before Release; the error branch
      // above keeps the same order.
      out += expression.Text(value);
      expression.Release();
    }
    // The record's text is complete before it is written, so a failing expression leaves no half
    // record in the file.
    const OSErr written = file.WriteLine(out.data(), std::int32_t(out.size()), kLineEndNone);
    if (written != noErr) return written;
  }
  return noErr;
}

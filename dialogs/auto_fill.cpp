/*
 * Drives the completion popup of edit fields and checks fields that hold expressions. The popup is
 * a single global, gAutoComplete, so each helper first decides whether the open one still fits the
 * field, starts or replaces it, and then filters it by the typed text. ExamineExpression parses a
 * text and collects syntax errors and unknown names, and CheckExpressionField turns those findings
 * into an alert, a selection and a decision on leaving the field.
 */
#include "dialogs/auto_fill.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <strings.h>
#include <cstdio>

#include "controls/edit_text.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "documents/privileges.h"
#include "foundation/app_flags.h"
#include "foundation/param_text.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "dialogs/code_cache.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/error_codes.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "ui/framework/auto_complete.h"
#include "ui/framework/form.h"

namespace {

// Longest part of a field's text, in bytes, that is used to filter the popup.
constexpr std::size_t kAutoFillBytes = 31;

}  // namespace

std::string SecurityLevelFilterText() {
  const std::int16_t level = CurrentSecurityLevel;
  std::string filter = "s=";
  // The range check also guards the cast: a level above the master level would make the difference
  // negative and the count enormous. Levels outside the range get the bare "s=".
  if (level >= 0 && level < kMasterSecurityLevel) filter.append(static_cast<std::size_t>(kMasterSecurityLevel - level), '*');
  return filter;
}

void ShowAutoFill(CXEditText& field, std::int16_t table, const std::string& filterText) {
  // Text set by the program does not count as typing, so it opens nothing.
  if (!field.changedSinceEntry || !BooleanPreference("auCo")) return;
  std::string text = field.GetText();
  if (text.size() > kAutoFillBytes) text.resize(kAutoFillBytes);
  if (!text.empty() && text.back() == '@') DisposeAutoComplete();  // a fresh dropdown
  if (text.empty() || (field.editFlags & kEditSkipped) != 0) {
    DisposeAutoComplete();
    return;
  }
  StartAutoComplete(&field, table, filterText, GetCodeCache(table));
  // Starting may leave no completer, hence the test. A dropdown already open for the same field
  // and table is kept and only narrowed, so typing "42" and then "420" preserves its accountFlag.
  if (gAutoComplete) gAutoComplete->Filter(text);
}

void ShowAccountAutoFill(CXEditText& field, bool markForDropdown) {
  std::string text = field.GetText();
  if (text.size() > kAutoFillBytes) text.resize(kAutoFillBytes);
  // The search starts at the second character: "4200-R" switches to the ledger's combinations,
  // while "-42" stays with accounts.
  const bool combination = text.find('-', 1) != std::string::npos;
  ShowAutoFill(field, combination ? kLedgerTable : kAccountTable, SecurityLevelFilterText());
  if (!combination && markForDropdown && gAutoComplete) gAutoComplete->accountFlag = true;
}

namespace {

constexpr std::int16_t kCallerLinesKind = 9999;  // the completer's kind of a caller's list

// The popup may belong to another field, so callers ask this before closing it on a field's
// behalf.
bool ServesField(const CXEditText& field) { return gAutoComplete && gAutoComplete->field == &field; }

// The field's text when it may show a popup; otherwise the field's popup closes and the
// answer is empty.
std::string TextForPopup(CXEditText& field) {
  const std::string text = field.GetText();
  // The "@" is looked for in the whole text, before the cut, so it is found even in a long text.
  if (text.empty() || text.back() == '@' || field.IsReadOnlyField() || CXEditText::ActiveText() != &field) {
    if (ServesField(field)) DisposeAutoComplete();
    return {};
  }
  return CutUTF8(text, kAutoFillBytes);
}

void StartSourceAutoComplete(CXEditText& field, std::int16_t kind, const std::string& query, const std::string& source) {
  const std::string text = TextForPopup(field);
  if (text.empty()) return;
  // Another field's completer, another table's or another query's makes way.
  if (gAutoComplete && (!ServesField(field) || gAutoComplete->kind != kind || gAutoComplete->filterWords != query))
    DisposeAutoComplete();
  StartAutoComplete(&field, kind, query, source);
  if (gAutoComplete) gAutoComplete->Filter(text);
}

}  // namespace

void ShowValidationListAutoFill(CXEditText& field, const std::string& rule) {
  constexpr std::string_view kListRule = "List:";
  const std::string text = field.GetText();
  // Comes before the rule is looked at, so "@" closes the field's popup whatever the rule says.
  if (!text.empty() && text.back() == '@') {
    if (ServesField(field)) DisposeAutoComplete();
    return;
  }
  if (rule.compare(0, kListRule.size(), kListRule) != 0) return;
  // "List:Colours" becomes the query "l=Colours".
  StartQueryAutoComplete(field, "l=" + rule.substr(kListRule.size()));
}

void StartQueryAutoComplete(CXEditText& field, const std::string& query) {
  StartSourceAutoComplete(field, kListsTable, query, GetCodeCache(kListsTable));
}

void StartTableAutoComplete(CXEditText& field, std::int16_t table, const std::string& query) {
  if (!BooleanPreference("auCo")) return;
  StartSourceAutoComplete(field, table, query, GetCodeCache(table));
}

void StartLinesAutoComplete(CXEditText& field, const std::string& lines) {
  const std::string text = TextForPopup(field);
  if (text.empty()) return;
  // The same lines for the same field: only filtered again.
  if (!(ServesField(field) && gAutoComplete->kind == kCallerLinesKind && gAutoComplete->source == lines))
    ShowListAutoComplete(&field, lines);
  if (gAutoComplete) gAutoComplete->Filter(text);
}

void StartScriptTableAutoComplete(CXEditText& field, std::int16_t table) {
  switch (table) {
    // These two tables carry the security filter; the other tables listed are offered without a
    // query.
    case kAccountTable:
    case kLedgerTable:
      StartTableAutoComplete(field, table, SecurityLevelFilterText());
      break;
    case kDepartmentTable:
    case kNameTable:
    case kProductTable:
    case kJobTable:
    case kAssetCatTable:
      StartTableAutoComplete(field, table, "");
      break;
    default:
      break;
  }
}

// Unknown names are gathered in a table of their own, whose parent is parentNames or, when that is
// null, the caller's names on top of gNameTable. The names in source therefore count only when
// parentNames is null.
ExpressionFindings ExamineExpression(const std::string& text, CNameTable* parentNames, const IdentifierSource& source) {
  ExpressionFindings findings;
  CNameTable callers(gNameTable, "caller identifiers");
  for (const std::string& name : source.names) {
    Str255 pname;
    StringToPStr(name, pname);
    callers.Insert(NewIdentifier(pname, kValueNumber, 0.0));
  }
  CNameTable unknown(parentNames ? parentNames : &callers, "unrecognised identifiers");
  CParser parser;
  // Lets parsing go on past an unknown name, so "NoSuchThing * 2" reports the name and not a
  // syntax error.
  parser.mCollectUnknownNames = true;
  ScriptValue value;
  const bool parsed = parser.ParseExpression(text.c_str(), value, &unknown);
  value.Clear();  // only the findings are wanted; a text result owns its handle
  std::string list;
  for (std::int32_t i = 1; i <= unknown.Count(); ++i) {  // positions count from 1
    if (const CIdentifier* identifier = unknown.IdentifierAt(i)) {
      if (!list.empty()) list += ", ";
      list += PStrToString(identifier->mName);
    }
  }
  if (!list.empty()) {
    findings.params[0] = source.unknownAreErrors ? "Error" : "Warning";
    findings.params[1] = ": ";
    findings.params[2] = "The following identifiers were not recognised:";
    findings.params[3] = list;
    (source.unknownAreErrors ? findings.error : findings.warning) = true;
  }
  // Runs after the unknown names on purpose: it replaces the first two parts but leaves the last
  // two, so an alert can show the syntax error followed by the list of names. Both flags may then
  // be set, and error takes precedence in CheckExpressionField.
  if (!parsed && parser.mError != kScriptNoError) {
    findings.error = true;
    findings.errorPosition = parser.mErrorPos;
    findings.params[0] = "Error: ";
    findings.params[1] = std::string(ScriptErrorText(parser.mError)) + "\r\r";
  }
  // The findings hold the names as strings of their own, so the identifiers can go now.
  unknown.DisposeItems();
  callers.DisposeItems();
  return findings;
}

std::pair<std::size_t, std::size_t> ErrorTokenRange(const std::string& text, std::int32_t position) {
  if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    return {0, 0};
  // Positions count from 1, and the start is clamped to the text. In "a + bcd * 2", position 5
  // gives start 4 and the range {4, 7}, which is "bcd".
  std::size_t start = position > 0 ? static_cast<std::size_t>(position - 1) : 0;
  start = std::min(start, text.size());
  std::size_t end = start;
  while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) ++end;
  // An operator or bracket is no word character, so it is selected alone; at the end of the text
  // the range stays empty.
  if (end == start && end < text.size()) ++end;
  return {start, end};
}

bool CheckExpressionField(CXEditText& field, CNameTable* parentNames, const IdentifierSource& source) {
  const std::string text = field.GetText();
  if (text.empty()) return true;
  // These prefixes mark texts that are not parsed here; the "*" one counts only in debug mode.
  if ((IsDebugMode() && text[0] == '*') || text[0] == '[' || text[0] == '=') return true;
  const ExpressionFindings findings = ExamineExpression(text, parentNames, source);
  if (!findings.error && !findings.warning) return true;
  // Stays at -1 when only unknown names were found, so nothing is selected for those.
  if (findings.errorPosition >= 0) {
    field.BecomeTarget();
    const auto range = ErrorTokenRange(text, findings.errorPosition);
    field.SetSelection(static_cast<std::int32_t>(range.first), static_cast<std::int32_t>(range.second));
  }
  const std::string message = findings.params[0] + findings.params[1] + findings.params[2];
  bool leave = false;
  if (findings.error) {
    DoAlert(message.c_str(), findings.params[3].c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  } else {
    // The second button, "OK", accepts the warning and lets the user leave. An error offers no
    // such way out, since leave stays false whatever the answer.
    leave = DoAlert(message.c_str(), findings.params[3].c_str(), 0, nullptr, "Edit", "OK", nullptr, 0) == 2;
  }
  // Puts the caret at the end when the field is not already being typed in; a field that is keeps
  // the token selected above.
  if (!leave && !field.IsTypingField()) {
    field.BecomeTarget();
    const auto end = static_cast<std::int32_t>(text.size());
    field.SetSelection(end, end);
  }
  return leave;
}

// Two helpers of edit fields that windows call while the user types or leaves a field:
// the auto-fill dropdown of code fields (matching codes of the field's table, from the
// code lookup cache, under the field as the user types; account fields with "-" after
// their first character list account-department combinations), and the check of fields
// whose text is an expression (syntax errors select the token at fault and keep the user
// in the field; unknown identifiers are errors or, by the caller's choice, warnings the
// user may accept). Main thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CNameTable;
class CXEditText;

// The dropdown's filter: "s=" and one "*" for each step the user's level lies below 5.
std::string SecurityLevelFilterText();
// Opens, updates or closes the dropdown of a code field of the table.
void ShowAutoFill(CXEditText& field, std::int16_t table, const std::string& filterText);
// Accounts, or the ledger's account-department combinations when the text has "-" after
// its first character.
void ShowAccountAutoFill(CXEditText& field, bool markForDropdown);
// Completion from the items of the validation list a "List:" rule names (the Lists table,
// query "l=" and the list's name), filtered by the field's text; any other rule opens
// nothing. A text ending in "@", an empty text or a field that takes no typing closes it.
void ShowValidationListAutoFill(CXEditText& field, const std::string& rule);
// Completion of the field from the Lists table's entries that carry every word of the
// query ("l=" and a list's name offers that list's items), filtered by the field's text:
// the open popup of the field stays and is filtered when its query is the same, any other
// is replaced. A text ending in "@" (the user asks for the whole list), an empty text or a
// field that takes no typing closes the field's popup instead.
void StartQueryAutoComplete(CXEditText& field, const std::string& query);
// The same with the codes of the table as source; nothing while the auto-completion
// preference is off.
void StartTableAutoComplete(CXEditText& field, std::int16_t table, const std::string& query);
// The same with the caller's lines as source (" code\t description\n" each).
void StartLinesAutoComplete(CXEditText& field, const std::string& lines);
// What a script asks of a field with a table's number: accounts and account-department
// combinations the user's level may see, the codes of departments, names, products, jobs
// and asset categories; any other table offers nothing.
void StartScriptTableAutoComplete(CXEditText& field, std::int16_t table);

// The caller's identifiers for an expression field, and whether unknown ones are errors.
struct IdentifierSource {
  std::vector<std::string> names;
  bool unknownAreErrors = true;
};
// What checking an expression finds: the alert's four parts (empty when it is clean).
struct ExpressionFindings {
  bool error = false, warning = false;
  std::int32_t errorPosition = -1;  // a syntax error's position in the text
  std::string params[4];
};
ExpressionFindings ExamineExpression(const std::string& text, CNameTable* parentNames, const IdentifierSource& source);
// The range of the token at a parser error position: from the character before it to the
// next space, line end or punctuation; empty when the text holds non-ASCII bytes.
std::pair<std::size_t, std::size_t> ErrorTokenRange(const std::string& text, std::int32_t position);
// True when the field may be left.
bool CheckExpressionField(CXEditText& field, CNameTable* parentNames, const IdentifierSource& source);

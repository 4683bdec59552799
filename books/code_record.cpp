/*
 * Finds a record by running a search expression on its Code field, with the code quoted so that it
 * is read as text.
 */
#include "books/code_record.h"

#include <cctype>

#include "records/record.h"
#include "records/record_factory.h"
#include "records/selection.h"
#include "selection/search_expression.h"

bool SameCode(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  // The casts matter: tolower is undefined for negative char values, which bytes above 127 can be.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string QuotedSearchText(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    // Quotes and backslashes are escaped so the literal does not end early: a"b becomes "a\"b".
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

OwnedRecord FindRecordByCode(std::int16_t table, const std::string& code) {
  if (code.empty()) return {};
  OwnedRecord record(NewRecordForTable(table));
  CSelection* selection = NewSelection(table);
  record->AttachSelection(selection);
  // Set before the early returns, so the selection is released with the record on those paths too.
  record->ownsSelection = 1;
  selection->SelectAll();
  const std::string search = "Code = " + QuotedSearchText(code);
  if (!RunSearchExpression(search.c_str(), selection, false, true, nullptr, true) || selection->Count() == 0 ||
      !record->LoadAt(0))
    return {};
  return record;
}

/*
 * Turns the choices of a field, relation and value into search text, and reads such text back into
 * those choices. FindItemsForField picks the relation popup and value item that suit a field, and
 * BuildSearchText writes the expression from them. In the other direction SplitSearchText cuts the
 * text with NextSearchWord, and ReadRelationLine finds the popup line for the relation. Both
 * directions use the same relations table, so its spellings and line numbers must serve writing
 * and reading alike. The last search text, two flags and a stored preference are also kept here.
 */
#include "dialogs/find_search_text.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "dialogs/enumeration_popup.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "foundation/failure.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "dialogs/data/find_field_kinds_table.h"
#include "dialogs/data/find_relations_table.h"
#include "platform/tsv_table.h"
#include "platform/ui_port.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/text_literal.h"
#include "selection/search_expression.h"
#include "storage/schema.h"

using namespace find_items;

using dialogs_data::kFindRelationsTable;
using dialogs_data::kFindFieldKindsTable;

namespace {

constexpr std::size_t kMostValueBytes = 31;  // what the edit texts hold
constexpr int kUnclosedQuoteMessage = 12;

// The accessors below hand these out by reference, so a write by any caller is seen at once by the
// others; kReset puts all three back to their defaults.
struct SharedFindState {
  std::string lastSearchText;
  bool switchRequested = false;
  bool found = false;
};
SharedFindState gFind;
const ProcessStateReset kReset([] { gFind = {}; });

// A cell that is empty or does not start with a number reads as 0.
long CellNumber(const TsvTable& table, std::size_t row, const char* column) {
  return std::strtol(table.Cell(row, table.Column(column)), nullptr, 10);
}

// Bytes from 0x80 up count as word characters, so UTF-8 letters never split a name.
bool IsWordCharacter(unsigned char c) { return std::isalnum(c) || c == '.' || c == '_' || c >= 0x80; }
// Characters that neither end a word by themselves nor stand alone.
bool IsJoiner(unsigned char c) { return IsWordCharacter(c) || c == ' ' || std::strchr("-=<>", c) != nullptr; }

// Cuts text to at most n bytes without splitting a UTF-8 sequence.
std::string CutUtf8(const std::string& text, std::size_t n) {
  // Returning here also guarantees that text[n] exists below. With 30 plain letters, a two-byte
  // letter and n = 31, text[31] is a continuation byte, so the cut moves back to 30 and drops the
  // letter whole.
  if (text.size() <= n) return text;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

// A typed value as a text literal: between plain double quotes when it holds neither a double
// quote nor a backslash (the form users read and type, and the one the word rules read back),
// otherwise between back quotes (or 0x1C) escaped as the lexer reads them.
std::string FindValueLiteral(const std::string& text) {
  if (text.find_first_of("\"\\") == std::string::npos) return "\"" + text + "\"";
  return QuotedTextLiteral(text, text.find('`') == std::string::npos ? '`' : '\x1C');
}

std::string RelationSpelling(std::int16_t relop) {
  switch (relop) {
    case kRelationLess: return "<";
    case kRelationGreater: return ">";
    case kRelationEqual: return "=";
    case kRelationNotEqual: return "<>";
    case kRelationAtMost: return "<=";
    case kRelationAtLeast: return ">=";
    default: return "";
  }
}

std::int16_t FieldNamed(std::int16_t table, const char* name) {
  Str255 pascal;
  StringToPStr(name, pascal);
  return FindFieldIndex(table, pascal);
}

}  // namespace

FindFieldItems FindItemsForField(std::int16_t table, std::int16_t field) {
  const TableDescriptor* descriptor = SchemaTable(table);
  // An unknown table or a field out of range gives the default items.
  if (!descriptor || field < 0 || field >= descriptor->fieldCount) return {};
  const std::int16_t type = descriptor->fields[field].type;
  FindFieldItems items;
  bool known = false;
  const TsvTable& kinds = kFindFieldKindsTable;
  // The search does not stop at a match, so the last row for a type decides.
  for (std::size_t row = 0; row < kinds.rows; ++row) {
    if (CellNumber(kinds, row, "type") != type) continue;
    items.relation = static_cast<std::int16_t>(CellNumber(kinds, row, "relation"));
    items.value = static_cast<std::int16_t>(CellNumber(kinds, row, "value"));
    items.numberFormat = static_cast<std::int8_t>(CellNumber(kinds, row, "format"));
    known = true;
  }
  if (!known) BV_FAIL("unknown type");
  // Only fields that would get a plain number box go on to the special cases, which are tried in
  // order: colour, enumeration, then the transactions' Period.
  if (items.value != E_NUMBER) return items;
  if (TableColourField(table) == field) {
    items.relation = M_RELOPCOLOUR;
    items.value = M_COLOUR;
  } else if (EnumerationPopupItems(table, field)) {
    items.relation = M_RELOPCOLOUR;
    items.value = M_ENUM;
  } else if (table == kTransactionTable && field == FieldNamed(table, "Period")) {
    items.relation = M_RELOPDATE;
    items.value = M_PERIOD;
  }
  return items;
}

std::string FindRelationText(std::int16_t popup, std::int16_t line) {
  const TsvTable& relations = kFindRelationsTable;
  for (std::size_t row = 0; row < relations.rows; ++row)
    if (CellNumber(relations, row, "popup") == popup && CellNumber(relations, row, "line") == line)
      return relations.Cell(row, relations.Column("relation"));
  // Empty means there is no such line. ReadRelationLine stops on it, so each popup's lines must be
  // numbered from 1 without gaps.
  return "";
}

std::string BuildSearchText(const FindChoice& choice, bool valueOnly) {
  std::string text;
  if (!valueOnly) text = choice.field + " " + FindRelationText(choice.relationPopup, choice.relationLine) + " ";
  // With valueOnly the relation plays no part, so the value gets no "@" wildcards either.
  const bool onText = choice.relationPopup == M_RELOPTEXT && !valueOnly;
  const bool contains = onText && choice.relationLine == kContains;
  const bool startsWith = onText && (choice.relationLine == kStartsWith || choice.relationLine == kDoesntStartWith);
  switch (choice.valueItem) {
    case E_NUMBER:
    case M_PERIOD:
    case M_ENUM:
      // These values are written bare, without quotes.
      return text + choice.value;
    case E_DATE:
      return text + "'" + CutUtf8(choice.value, kMostValueBytes) + "'";
    default: {
      // The cut comes before the wildcards are added, so a value of full length keeps its "@"
      // signs. Contains turns smith into "@smith@", and both starts-with relations turn it into
      // "smith@". Values from other items are not cut.
      const std::string value = choice.valueItem == E_TEXT ? CutUtf8(choice.value, kMostValueBytes) : choice.value;
      return text + FindValueLiteral((contains ? "@" : "") + value + (contains || startsWith ? "@" : ""));
    }
  }
}

// Reads the next word and moves position, which counts from 1 (0 is taken as 1), past it. Returns
// 1 at the end of the text, 2 for a word in double quotes, 3 for any other word and 0 after
// reporting an unclosed double quote.
int NextSearchWord(const std::string& text, std::string& word, std::size_t& position) {
  word.clear();
  std::size_t at = position == 0 ? 0 : position - 1;
  while (at < text.size() && text[at] == ' ') ++at;
  if (at >= text.size()) {
    // Position stays past the end, so further calls return 1 again.
    position = at + 1;
    return 1;
  }
  if (text[at] == '"') {
    const std::size_t close = text.find('"', at + 1);
    if (close == std::string::npos) {
      ErrorAlert(2, kUnclosedQuoteMessage);
      position = text.size() + 1;
      return 0;
    }
    word = text.substr(at + 1, close - at - 1);
    // One step for the closing quote and one for counting from 1. In Name = "Smith" the closing
    // quote is at index 13, so position becomes 15, one past the 14 characters.
    position = close + 2;
    return 2;
  }
  if (text[at] == '\'') {
    // A single-quoted word also ends at a space or at the end of the text, without an error; the
    // closing quote is skipped only if it is there.
    std::size_t end = at + 1;
    while (end < text.size() && text[end] != '\'' && text[end] != ' ') ++end;
    word = text.substr(at + 1, end - at - 1);
    position = (end < text.size() && text[end] == '\'' ? end + 1 : end) + 1;
    return 3;
  }
  const auto first = static_cast<unsigned char>(text[at]);
  // Any other character, such as "^" or a bracket, is a word of its own.
  if (!IsJoiner(first)) {
    word = text.substr(at, 1);
    position = at + 2;
    return 3;
  }
  std::size_t end = at;
  // A run holds either word characters or operator characters, never both, so Amount>=100 reads as
  // Amount, >= and 100 without any spaces.
  bool inWord = IsWordCharacter(first);
  while (end < text.size()) {
    const auto c = static_cast<unsigned char>(text[end]);
    if (c == ' ' || c == '"' || c == '\'' || !IsJoiner(c)) break;
    if (IsWordCharacter(c) != inWord) break;
    inWord = IsWordCharacter(c);
    ++end;
  }
  word = text.substr(at, end - at);
  while (!word.empty() && word.back() == ' ') word.pop_back();
  position = end + 1;
  return 3;
}

// Succeeds only for a single comparison: A = 1 and B = 2 fails because a word follows the value.
// The field and relation may not be in double quotes, while the value may be quoted or not. On
// failure words may already be partly filled.
bool SplitSearchText(const std::string& text, SearchTextWords& words) {
  std::size_t position = 1;
  if (NextSearchWord(text, words.field, position) != 3) return false;
  if (NextSearchWord(text, words.relation, position) != 3) return false;
  const int value = NextSearchWord(text, words.value, position);
  if (value != 2 && value != 3) return false;
  std::string rest;
  return NextSearchWord(text, rest, position) == 1;  // nothing may follow the value
}

std::int16_t ReadRelationLine(std::int16_t popup, const std::string& relation, std::string& value) {
  if (popup == M_RELOPTEXT && relation == "^") return kContains;
  // Going through the relation's code and back gives one spelling per relation, which is the one
  // compared with the table; an unknown relation gives 0.
  const std::string spelled = RelationSpelling(TextToRelop(relation));
  if (spelled.empty()) return 0;
  if (popup == M_RELOPTEXT && (spelled == "=" || spelled == "<>")) {
    const bool equal = spelled == "=";
    // Contains is tested first because its value also ends in "@". "@smith@" gives kContains and
    // leaves smith, while "smith@" gives kStartsWith. A bare "@@" has nothing between the signs
    // and falls through to the next test.
    if (equal && value.size() > 2 && value.front() == '@' && value.back() == '@') {
      value = value.substr(1, value.size() - 2);
      return kContains;
    }
    // Only the closing "@" is removed, so <> with "@smith@" becomes kDoesntStartWith with the
    // value @smith.
    if (!value.empty() && value.back() == '@') {
      value.pop_back();
      return equal ? kStartsWith : kDoesntStartWith;
    }
    return equal ? kTextIs : kTextIsNot;
  }
  for (std::int16_t line = 1;; ++line) {
    const std::string text = FindRelationText(popup, line);
    if (text.empty()) return 0;
    if (text == spelled) return line;
  }
}

std::string& LastSearchText() { return gFind.lastSearchText; }
bool& FindSwitchRequested() { return gFind.switchRequested; }
bool& FindFoundFlag() { return gFind.found; }

namespace {
unsigned char* FindByFormulaPreference() {
  const PrefKeyInfo* key = FindPrefKey(MakeFourCharCode("nerd"));
  // Null when the key is unknown, has no place in the preferences or the global data is not there;
  // callers must test for it.
  return key && key->offset >= 0 && gGlobal ? &gGlobal->Preferences()[key->offset] : nullptr;
}
}  // namespace

bool PreferFindByFormula() {
  const unsigned char* preference = FindByFormulaPreference();
  return preference && *preference != 0;
}

void SetPreferFindByFormula(bool advanced) {
  unsigned char* preference = FindByFormulaPreference();
  // Any nonzero byte counts as on, so the two are compared as truth values; an unchanged setting
  // is not saved again.
  if (!preference || (*preference != 0) == advanced) return;
  *preference = advanced ? 1 : 0;
  SaveGlobalPreferences();
}

// The search texts of the Find windows: how a field, a relation and a value chosen in the
// simple Find window (find_window.h) become a search expression such as
// `Code = "@ACME@"`, and how such a text is read back into the window's items when it opens
// again. Also the state the Find windows share across the process: the last search text,
// the preference for the advanced window and the switch between the two. Main thread.
#pragma once

#include <cstdint>
#include <string>

// FORM items of the simple Find window (FORM 15520 "F_FINDNEW") by number, and the lines of
// its text relation popup.
namespace find_items {
enum FindFormItem : std::int16_t {
  X_BORDER = 1, M_FIELD, T_RELOPBOOL, M_RELOPTEXT, M_RELOPDATE, M_RELOPNUM, M_RELOPCOLOUR, M_RELOPTIME,
  E_TEXT, E_NUMBER, E_DATE, M_COLOUR, M_BOOLVAL, M_PERIOD, M_ENUM, T_PROMPT, R_NEWSEL, R_AND, R_OR,
  B_CANCEL, B_FIND, B_FORMULA
};
// Lines of the text relation popup M_RELOPTEXT.
enum TextRelationLine : std::int16_t {
  kStartsWith = 1, kContains, kTextIs, kTextIsNot, kDoesntStartWith, kTextBefore, kTextAfter, kTextAtMost,
  kTextAtLeast
};
}  // namespace find_items

// The relation popup and value item that suit a field of a table, and the number format of
// the value field for numbers (-1 otherwise). A binary field is a broken invariant.
struct FindFieldItems {
  std::int16_t relation = find_items::M_RELOPTEXT;
  std::int16_t value = find_items::E_TEXT;
  std::int8_t numberFormat = -1;
};
FindFieldItems FindItemsForField(std::int16_t table, std::int16_t field);

// The relation line of a relation popup writes, spelled as the language does ("=", "<>",
// "<", ">", "<=", ">="); "" for a line the popup does not have.
std::string FindRelationText(std::int16_t popup, std::int16_t line);

// What the simple window has chosen. value is the value item's text: the number as written
// for the language, a popup's line text (colours, booleans), the period number, the stored
// value of an enumeration's line, or the edit text.
struct FindChoice {
  std::string field;
  std::int16_t relationPopup = find_items::M_RELOPTEXT;
  std::int16_t relationLine = find_items::kTextIs;
  std::int16_t valueItem = find_items::E_TEXT;
  std::string value;
};

// The search text of a choice: field, relation and value, the value quoted as its kind
// needs (dates in single quotes, texts, colours and booleans in double quotes, numbers,
// periods and enumerations bare) with "@" for "contains" and the "starts with" relations.
// valueOnly (the Replace form): the value alone, which Replace evaluates as an expression.
// A text value that holds a double quote or a backslash is written so that the language
// reads it back unchanged.
std::string BuildSearchText(const FindChoice& choice, bool valueOnly);

// Reads the next word of a search text from position (1-based, advanced past the word):
// spaces are skipped; a word ends at a space, at a change between word characters (letters,
// digits, ".", "_") and others, or at a character that is none of those nor "-", "=", "<",
// ">"; such a character alone is a word. Text in double quotes is taken unchanged (2), text
// in single quotes (a date) up to a space. Answers 0 for an unclosed double quote (after
// message 12), 1 when nothing was left to read, 2 for a quoted text, 3 for a word.
int NextSearchWord(const std::string& text, std::string& word, std::size_t& position);

// The three words of a "field relation value" search text; false when the text does not
// have that form.
struct SearchTextWords {
  std::string field, relation, value;
};
bool SplitSearchText(const std::string& text, SearchTextWords& words);

// The line of a relation popup that a read relation and value stand for, the value cut to
// what the value item shows: on the text popup "=" with "@x@" is "contains" x, a value
// ending "@" "starts with" (with "<>" "doesn't start with") without the "@"; "^" is
// "contains". 0 when the popup has no line for the relation.
std::int16_t ReadRelationLine(std::int16_t popup, const std::string& relation, std::string& value);

// ---- State shared by the Find windows ----

// The last search text: every Find window starts from it and writes back what it searched.
std::string& LastSearchText();
// The advanced-find preference ('nerd' "preferFindByFormula"): the advanced window opens
// instead of the simple one. Setting it saves the preferences.
bool PreferFindByFormula();
void SetPreferFindByFormula(bool advanced);
// Set by "By Formula" and "By Field": the window closed to have the other one opened.
bool& FindSwitchRequested();
// Set once a Find window's search ran (its After).
bool& FindFoundFlag();

/*
 * Script arguments are turned into text, handed to the matching helpers, and the outcome is stored
 * as the script's result. Each built-in checks the argument count, reads the texts, then runs its
 * helper inside Guarded, whose false return means the error is already raised on the parser.
 * Results are set only after a successful call, except for the group array, which is installed
 * before any check.
 */
#include "script/builtins/regex_builtins.h"

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "foundation/pstring.h"
#include "foundation/regex_helpers.h"
#include "script/builtins/builtin_args.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/script_value.h"

namespace {

// The text arguments 0 .. count-1, after the count check; false after an error.
bool TextArguments(CParser* parser, ParameterArray* args, std::int32_t count, std::string* out) {
  // The callers check the count first and size out to match it, so i stays in range. The first
  // argument that fails ends the loop, leaving the later strings empty.
  for (std::int32_t i = 0; i < count; ++i)
    if (!TextArgument(parser, args, i, out[i])) return false;
  return true;
}

// Runs one matching call; a pattern or engine error is logged and raised as 59.
template <class Call>
bool Guarded(CParser* parser, Call call) {
  // The calls assign to a caller's local by reference, so after a throw that local still holds its
  // initial value and the caller returns without using it.
  try {
    call();
    return true;
  } catch (const std::regex_error& error) {
    LogMessage("[ERROR] %s", error.what());
  }
  ReportError(parser, kErrRegex);
  return false;
}

void AddTextElement(CAssociativeArray* array, std::size_t number, const std::string& text) {
  char key[32];
  // Padding to 14 digits makes text order agree with number order: 2 gives "00000000000002", which
  // sorts before "00000000000010".
  std::snprintf(key, sizeof key, "%014zu", number);
  Str255 name;
  CToPStr(key, name);
  CVariable* element = NewIdentifier(name, kValueEmpty);
  element->mKeyKind = kValueText;
  element->mValue.SetText(text);
  array->Insert(element);
}

}  // namespace

void IntrinsicRegexMatch(CParser* parser, ParameterArray* args, ScriptValue* result) {
  std::string in[2];
  if (!CheckExactCount(parser, args, 2) || !TextArguments(parser, args, 2, in)) return;
  bool matched = false;
  if (Guarded(parser, [&] { matched = RegexMatch(in[0], in[1]); })) result->SetNumber(matched ? 1 : 0);
}

void IntrinsicRegexSearchStr(CParser* parser, ParameterArray* args, ScriptValue* result) {
  std::string in[2];
  if (!CheckExactCount(parser, args, 2) || !TextArguments(parser, args, 2, in)) return;
  std::string found;
  if (Guarded(parser, [&] { found = RegexFirstMatch(in[0], in[1]); })) result->SetText(found);
}

void IntrinsicRegexReplace(CParser* parser, ParameterArray* args, ScriptValue* result) {
  std::string in[3];
  if (!CheckExactCount(parser, args, 3) || !TextArguments(parser, args, 3, in)) return;
  std::string replaced;
  if (Guarded(parser, [&] { replaced = RegexReplace(in[0], in[1], in[2]); })) result->SetText(replaced);
}

void IntrinsicRegexSearch(CParser* parser, ParameterArray* args, ScriptValue* result) {
  std::string in[2];
  if (!CheckArgumentCount(parser, args, 2) || !TextArguments(parser, args, 2, in)) return;
  long start = 0;
  if (args->Count() > 2 && (*args)[2]->kind == kValueNumber) {
    const double offset = (*args)[2]->payload.number - 1;
    // offset counts from 0. For "abcabc" a start of 7 gives 6, which equals the size and is
    // refused, and a start of 0 gives -1, refused by the first test, as is a NaN. The offset >= 1
    // condition lets a start of 1 through even for an empty text.
    const bool outside = !(offset > -1) || (offset >= 1 && offset >= static_cast<double>(in[0].size()));
    if (outside) return ReportError(parser, kErrNumberRange);
    start = static_cast<long>(offset);
  }
  // The part searched runs from the start to the first NUL, as the text of a C string.
  std::string searched = start > 0 ? in[0].substr(static_cast<std::size_t>(start)) : in[0];
  if (start > 0) searched.resize(searched.find('\0') == std::string::npos ? searched.size() : searched.find('\0'));
  long position = -1;
  if (!Guarded(parser, [&] { position = RegexSearch(searched, in[1]); })) return;
  // With "abcabc", "c" and a start of 4, the part searched is "abc", position is 2, found is 3,
  // and adding the 3 skipped bytes gives 6. No match gives found 0, which must not have start
  // added.
  long found = position + 1;
  result->SetNumber(found > 0 ? found + start : 0);
}

void IntrinsicRegexGetMatches(CParser* parser, ParameterArray* args, ScriptValue* result) {
  auto* array = new CAssociativeArray;
  result->Clear();
  // Installed ahead of the checks so that every early return leaves an empty array as the result.
  // The elements are added later through the same pointer.
  result->SetArray(array);
  std::string in[2];
  if (!CheckExactCount(parser, args, 2) || !TextArguments(parser, args, 2, in)) return;
  std::vector<std::string> groups;
  if (!Guarded(parser, [&] { groups = RegexFirstMatchGroups(in[0], in[1]); })) return;
  for (std::size_t i = 0; i < groups.size(); ++i) AddTextElement(array, i, groups[i]);
}

/*
 * Works out what the code view offers while a script is typed, as plain functions that keep no
 * state of their own. The word before the typed one is cut out of the line and decides the kind of
 * list; BuildCompletionList then collects matching names into one text parted by asterisks, which
 * CompletionItems takes apart again. A chosen item goes through AcceptCompletionItem, whose caret
 * offset is where NextParameter can start stepping through the template. Building a list of names
 * or handlers also links the global script tables into one chain.
 */
#include "scriptwin/script_completion.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "script/builtins/builtin_table.h"
#include "script/compiler/event_names.h"
#include "script/compiler/script_name_tables.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "scriptwin/data/window_identifiers_table.h"

using scriptwin_data::kWindowIdentifiersTable;

namespace {

constexpr char kItemHitExtra[] = "ItemHit:WIN_ID:LIST_ID:TYPE:ColName(winRef, listId, listHdl, rownum, colnum)";
constexpr std::size_t kNameBytes = 63, kWindowIdBytes = 32, kIndentLineLimit = 2000;
constexpr std::int16_t kCommentStyle = 1, kConstantStyle = 4;

// The casts matter: std::tolower is undefined for a negative char, which a byte of a UTF-8
// sequence can be.
bool SameCaseless(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// An empty prefix matches each name.
bool BeginsWith(std::string_view name, std::string_view prefix) {
  return name.size() >= prefix.size() && SameCaseless(name.substr(0, prefix.size()), prefix);
}

// Bytes of 0x80 and above count as letters, so a name holding UTF-8 characters is not split inside
// one.
bool WordChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || u >= 0x80;
}

void Append(std::string& list, std::string_view item) {
  if (!list.empty()) list += '*';
  list += item;
}

// A name with a template: "*template*template<help mark>" (the second left out when the
// template itself holds "*").
void AppendTemplate(std::string& list, const char* name) {
  // The template text may itself be several templates parted by asterisks, which then become
  // separate items of the list.
  const char* text = GetHandlerTemplate(name);
  if (!text || !*text) return;
  const std::string_view shown(text);
  Append(list, shown);
  if (shown.find('*') == std::string_view::npos) Append(list, std::string(shown) + std::string(kHelpMark));
}

}  // namespace

CompletionKind CompletionKindAfter(std::string_view previous) {
  static constexpr std::array<std::string_view, 9> kWindowEvents = {
      "Before", "After", "ItemHit", "Validate", "ExitedField", "EnterField", "EnterCell", "ValidateCell", "ExitedCell"};
  if (SameCaseless(previous, "on")) return CompletionKind::kHandlerNames;
  for (std::string_view event : kWindowEvents) {
    // After Before:F_TRANS another event name follows, so handler names are offered; after the
    // bare Before: a window identifier is due. Whole words are compared, so Before:F_ACCT matches
    // neither and falls through to kNames.
    if (SameCaseless(previous, std::string(event) + ":F_TRANS")) return CompletionKind::kHandlerNames;
    if (SameCaseless(previous, std::string(event) + ":")) return CompletionKind::kWindowIdentifiers;
  }
  return CompletionKind::kNames;
}

std::string WordBefore(std::string_view line, std::size_t wordOffset) {
  std::size_t end = std::min(wordOffset, line.size());
  // For "on Befo" with the word at 3, the blank at 2 is stepped over and "on" results. For "on
  // Before:F_AC" with the word at 10, the byte before is the colon, so nothing is skipped and
  // "Before:" results.
  if (end > 0 && line[end - 1] == ' ') --end;
  std::size_t start = end;
  while (start > 0 && line[start - 1] != ' ') --start;
  return std::string(line.substr(start, end - start));
}

bool IsCompletionSuppressed(std::string_view line, std::int16_t styleAtLineStart) {
  if (line.find("//") != std::string_view::npos) return true;
  if (SameCaseless(line, "on Load")) return true;
  if (styleAtLineStart == kCommentStyle || styleAtLineStart == kConstantStyle) return true;
  // An odd count means the caret stands inside a quoted text. A quote after a backslash is not
  // counted: in Alert("a\" Uppe just the opening quote counts, so the list is suppressed.
  std::size_t quotes = 0;
  for (std::size_t i = 0; i < line.size(); ++i)
    if ((line[i] == '"' || line[i] == '`') && (i == 0 || line[i - 1] != '\\')) ++quotes;
  return quotes % 2 == 1;
}

bool WordWantsCompletion(std::size_t length) { return length >= 4 && length < 20; }

std::string WindowIdCompletions(const std::string& word, const std::vector<std::string>& windowDefinitions) {
  std::string list;
  for (std::size_t row = 0; row < kWindowIdentifiersTable.rows; ++row) {
    // The identifier is cut before it is compared, so the text matched is the text offered.
    const std::string id = CutUTF8(kWindowIdentifiersTable.Cell(row, 0), kWindowIdBytes);
    if (BeginsWith(id, word)) Append(list, id);
  }
  for (const std::string& name : windowDefinitions)
    if (BeginsWith(name, word)) Append(list, name);
  return list;
}

std::string BuildCompletionList(const std::string& word, CompletionKind kind,
                                const std::vector<std::string>& windowDefinitions,
                                const std::vector<std::string>& ownNames) {
  if (kind == CompletionKind::kWindowIdentifiers) return WindowIdCompletions(word, windowDefinitions);
  // The tables are dereferenced below, so they must exist first; window identifiers do without
  // them and have already returned.
  InitScriptNameTables();
  std::string list;
  if (kind == CompletionKind::kHandlerNames) {
    for (std::int16_t event = 0; event < kEventCount; ++event) {
      const char* name = EventHandlerName(event);
      if (!name || !BeginsWith(name, word)) continue;
      Append(list, name);
      AppendTemplate(list, name);
      if (SameCaseless(name, "ItemHit")) Append(list, kItemHitExtra);
    }
  } else {
    for (const std::string& name : ownNames)
      if (BeginsWith(name, word)) Append(list, name);
  }
  // The language's tables from the statement words up to the global table.
  gScriptLoopTypeKeywords->mParent = gScriptIntrinsics;
  // Without a global table the intrinsics keep the parent they have, and the walk below ends where
  // that chain does.
  if (gNameTable) gScriptIntrinsics->mParent = gNameTable;
  for (CNameTable* table = gScriptStatementKeywords; table; table = table->mParent) {
    // The tables count their identifiers from 1.
    for (std::int32_t i = 1; i <= table->Count(); ++i) {
      CIdentifier* identifier = table->IdentifierAt(i);
      if (!identifier) continue;
      const bool handler = identifier->IdentifierClass() == kValueHandler;
      // Handlers are offered just for kHandlerNames, and the other classes just for kNames.
      if (handler != (kind == CompletionKind::kHandlerNames)) continue;
      const std::string name = CutUTF8(PStrToString(identifier->mName), kNameBytes);
      if (name.empty() || !BeginsWith(name, word)) continue;
      Append(list, name);
      if (identifier->IdentifierClass() == kValueFunction) AppendTemplate(list, name.c_str());
    }
  }
  // The comparison is exact: typing Onlyme with that sole match gives no list, while typing onlyme
  // still offers Onlyme and so its spelling.
  return list == word ? std::string() : list;
}

std::vector<std::string> CompletionItems(const std::string& list) {
  std::vector<std::string> items;
  // Without this test the loop would return one empty item for an empty list.
  if (list.empty()) return items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = list.find('*', start);
    items.push_back(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return items;
    start = end + 1;
  }
}

std::optional<std::pair<std::size_t, std::size_t>> NextParameter(std::string_view text, std::size_t caret) {
  caret = std::min(caret, text.size());
  std::size_t wordEnd = caret;
  while (wordEnd < text.size() && WordChar(text[wordEnd])) ++wordEnd;
  std::size_t lineEnd = text.find('\n', caret);
  if (lineEnd == std::string_view::npos) lineEnd = text.size();
  std::size_t start = caret;
  // Just after "(" the placeholder starts at the caret. Elsewhere the rest of the word is passed
  // and the next blank, parenthesis, comma or bracket looked for, so a caret at the end of a
  // selected parameter moves on to the following one.
  if (caret == 0 || text[caret - 1] != '(') {
    std::size_t at = wordEnd;
    while (at < lineEnd && std::string_view(" (,[").find(text[at]) == std::string_view::npos) ++at;
    if (at >= lineEnd) return std::nullopt;
    start = at + 1;
    while (start < lineEnd && (text[start] == ' ' || text[start] == '(')) ++start;
  }
  // A call without parameters gives an empty selection behind its parenthesis: Today() with the
  // caret at 6 gives 7 to 7.
  if (start < lineEnd && text[start] == ')') return std::pair{start + 1, start + 1};
  for (std::size_t at = start; at < lineEnd;) {
    const char c = text[at];
    if (c == '[' && at + 1 < lineEnd && text[at + 1] == ',') {
      // An optional parameter written "[, x]" begins with a comma that would otherwise end the
      // placeholder at once, so bracket, comma and blank are passed together.
      at += at + 2 < lineEnd && text[at + 2] == ' ' ? 3 : 1;
    } else if (c == ' ' && at + 1 < lineEnd && text[at + 1] == '[') {
      // An optional part after a blank is a placeholder of its own: in "text [, x]" the first
      // selection is "text".
      return std::pair{start, at};
    } else if (c == ')' || c == ',') {
      return std::pair{start, at};
    } else {
      ++at;
    }
  }
  return std::nullopt;
}

AcceptedCompletion AcceptCompletionItem(const std::string& item) {
  AcceptedCompletion accepted{item, false, std::nullopt};
  if (item.size() > kHelpMark.size() && item.compare(item.size() - kHelpMark.size(), kHelpMark.size(), kHelpMark) == 0) {
    accepted.text.resize(item.size() - kHelpMark.size());
    accepted.help = true;
  }
  // Just a text ending in ")" is taken for a template. Upper(text) has a name of 5 bytes, so the
  // caret goes to 6; Before:WIN_ID(winRef) has one of 6, so it goes to 7.
  if (!accepted.text.empty() && accepted.text.back() == ')') {
    std::size_t nameEnd = 0;
    while (nameEnd < accepted.text.size() && WordChar(accepted.text[nameEnd])) ++nameEnd;
    accepted.caret = std::min(nameEnd + 1, accepted.text.size());
  }
  return accepted;
}

std::string IndentAfter(std::string_view previousLine) {
  if (previousLine.size() >= kIndentLineLimit) return {};
  std::size_t n = 0;
  while (n < previousLine.size() && (previousLine[n] == ' ' || previousLine[n] == '\t')) ++n;
  return std::string(previousLine.substr(0, n));
}

// What the script editor's code view offers while a script is typed: the completion list of
// a typed word (event handler names after "on", window identifiers after "Before:" and the
// other window events, otherwise every name of the language's tables, the script's own
// handlers and properties among them), a call's parameter template, the next parameter
// placeholder after the caret, and the indentation of a new line. A list is one text of
// items separated by "*"; a name with a template offers the name, the template and the
// template followed by the help mark (choosing that one opens the name's manual page).
// Plain functions of texts and the script tables; main thread (the tables are global).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// " ℹ️": a blank, U+2139 and U+FE0F.
constexpr std::string_view kHelpMark = " \xE2\x84\xB9\xEF\xB8\x8F";

enum class CompletionKind { kHandlerNames, kWindowIdentifiers, kNames };

// The kind offered after the word before the typed one (ASCII letter case ignored).
CompletionKind CompletionKindAfter(std::string_view previousWord);
// The word before the one at wordOffset of line: from just after the nearest blank before
// it (a single blank right before it stepped over) up to that point.
std::string WordBefore(std::string_view line, std::size_t wordOffset);
// No list in a line holding "//", in the line "on Load", in a comment or constant (by the
// style of the line's first character) or inside a quoted text.
bool IsCompletionSuppressed(std::string_view lineToCaret, std::int16_t styleAtLineStart);
// Whether a typed word of that length gets a list (4 to 19 bytes).
bool WordWantsCompletion(std::size_t length);

// The list for word (names beginning with it, ASCII letter case ignored); empty when
// nothing, or only the word itself, matches. windowDefinitions: the names of the editor's
// custom windows; ownNames: the script's own handlers, properties and constants.
std::string BuildCompletionList(const std::string& word, CompletionKind kind,
                                const std::vector<std::string>& windowDefinitions,
                                const std::vector<std::string>& ownNames);
// The window-identifier items for the word: the built-in identifiers, then the custom
// windows, joined by "*".
std::string WindowIdCompletions(const std::string& word, const std::vector<std::string>& windowDefinitions);
// The items of a list.
std::vector<std::string> CompletionItems(const std::string& list);

// The selection of the next parameter placeholder after the caret in text (the caret just
// after "(" selects the first); none when the caret's line holds no more.
std::optional<std::pair<std::size_t, std::size_t>> NextParameter(std::string_view text, std::size_t caret);
// After a completion item replaced the word from start: the item without the help mark (and
// whether it had it), and where the caret goes for a template (just after the name's end
// and the character after it: inside "(", or after the first ":" of a handler template);
// none for a plain name.
struct AcceptedCompletion {
  std::string text;  // to insert
  bool help = false;
  std::optional<std::size_t> caret;  // offset in the inserted text
};
AcceptedCompletion AcceptCompletionItem(const std::string& item);
// The blanks and tabs that lead the previous line, for a new line after it; none after a
// line of 2,000 bytes or more.
std::string IndentAfter(std::string_view previousLine);

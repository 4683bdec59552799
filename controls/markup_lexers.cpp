/*
 * Splits HTML, XML, JSON and CSS text into styled runs for colouring, and maps each style to a
 * palette entry. LexMarkup picks the lexer by name, and LexerStylePaletteEntry picks the matching
 * map by the same names. Each lexer walks the text once from the front, works out where the next
 * piece ends and gives it to a Runs collector. They are tolerant: an unclosed string or comment
 * runs to the end of its text, and nothing is reported as a failure. The hypertext lexer also
 * hands the content of script elements to the JavaScript one. The style numbers are shared between
 * lexers and maps, so the two have to change together.
 */
#include "controls/markup_lexers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace {

// Styles of the HTML and XML lexer and of its JavaScript.
enum : std::int16_t {
  kTag = 1, kAttribute = 3, kNumber = 5, kDoubleString = 6, kSingleString = 7, kOther = 8, kComment = 9,
  kEntity = 10, kXmlStart = 12, kXmlEnd = 13, kCData = 17, kValue = 19,
  kJsDefault = 41, kJsComment = 42, kJsCommentLine = 43, kJsNumber = 45, kJsWord = 46, kJsKeyword = 47,
  kJsDoubleString = 48, kJsSingleString = 49, kJsSymbols = 50,
};
// Styles of the JSON lexer.
enum : std::int16_t {
  // These numbers overlap with the other lexers' (1 is a tag in HTML and a number in JSON), so a
  // style means something only together with its lexer's name.
  kJsonNumber = 1, kJsonString = 2, kJsonPropertyName = 4, kJsonLineComment = 6, kJsonBlockComment = 7,
  kJsonOperator = 8, kJsonKeyword = 11, kJsonError = 13,
};
// Styles of the CSS lexer.
enum : std::int16_t {
  kCssTag = 1, kCssClass = 2, kCssPseudoClass = 3, kCssOperator = 5, kCssIdentifier = 6, kCssValue = 8,
  kCssComment = 9, kCssId = 10, kCssImportant = 11, kCssDoubleString = 13, kCssSingleString = 14,
};

// The palette maps: (lexer style, palette entry).
constexpr std::array<std::pair<int, int>, 17> kHypertextMap = {{{1, 2}, {3, 3}, {6, 4}, {7, 4}, {10, 3}, {5, 3},
                                                                 {8, 3}, {9, 1}, {41, 0}, {47, 2}, {48, 4}, {49, 4},
                                                                 {42, 1}, {43, 1}, {44, 1}, {46, 0}, {50, 2}}};
// A style without a pair, such as the operator's 8 here, gets -1 from Lookup.
constexpr std::array<std::pair<int, int>, 6> kJsonMap = {{{11, 2}, {4, 2}, {2, 4}, {1, 3}, {6, 1}, {7, 1}}};
constexpr std::array<std::pair<int, int>, 9> kCssMap = {
    {{1, 2}, {16, 3}, {13, 4}, {14, 4}, {10, 3}, {15, 3}, {11, 13}, {2, 3}, {9, 1}}};

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// casts are needed since std::tolower is undefined for negative char values.
bool Same(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Bytes from 0x80 up count as name characters, so a name with UTF-8 letters in it stays in one
// piece.
bool NameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '-' || c == ':' || c == '.' || u >= 0x80;
}

bool Digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Collects runs, merging neighbours of one style and leaving out style 0.
class Runs {
 public:
  // Runs have to arrive in text order, since only the last one is considered for merging. Two
  // symbols at [3,4) and [4,5) become one run [3,5). Empty ranges are dropped, so callers may pass
  // them without checking.
  void Add(std::size_t start, std::size_t end, std::int16_t style) {
    if (start >= end || style == 0) return;
    if (!mRuns.empty() && mRuns.back().end == start && mRuns.back().style == style) {
      mRuns.back().end = end;
      return;
    }
    mRuns.push_back({start, end, style});
  }
  // Empties the collector, so it is called once, at the end.
  std::vector<LexedRun> Take() { return std::move(mRuns); }

 private:
  std::vector<LexedRun> mRuns;
};

// Where the text from `at` ends at the first occurrence of close (past it), or the text's end.
std::size_t PastClose(std::string_view text, std::size_t at, std::string_view close) {
  const std::size_t found = text.find(close, at);
  return found == std::string_view::npos ? text.size() : found + close.size();
}

// A quoted string from `at` (its quote) to past its closing quote; backslashes escape.
std::size_t PastString(std::string_view text, std::size_t at, bool escapes) {
  const char quote = text[at];
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (escapes && text[i] == '\\') {
      // Steps over the escaped character, so \" doesn't close the string. A backslash as the last
      // character takes i past the end, and the loop then stops.
      ++i;
      continue;
    }
    if (text[i] == quote) return i + 1;
  }
  return text.size();
}

// Matches whole words and their exact case, so "Return" is an ordinary word.
bool IsJavaScriptKeyword(std::string_view word) {
  static constexpr std::array<std::string_view, 34> kWords = {
      "break", "case", "catch", "class", "const", "continue", "default", "delete", "do", "else", "export", "false",
      "finally", "for", "function", "if", "import", "in", "instanceof", "let", "new", "null", "return", "switch",
      "this", "throw", "true", "try", "typeof", "undefined", "var", "void", "while", "yield"};
  return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

// JavaScript from `at` to `end`.
void LexJavaScript(std::string_view text, std::size_t at, std::size_t end, Runs& runs) {
  // Each round moves on by at least one character, so the loop ends whatever the text holds.
  while (at < end) {
    const char c = text[at];
    std::size_t next = at + 1;
    std::int16_t style = std::isspace(static_cast<unsigned char>(c)) ? 0 : kJsDefault;
    if (c == '/' && at + 1 < end && text[at + 1] == '/') {
      // The helpers search the whole text, not just the script. The min keeps an unclosed comment
      // or string from running past `end` into the markup behind it. The newline belongs to the
      // comment's run.
      next = std::min(end, PastClose(text, at, "\n"));
      style = kJsCommentLine;
    } else if (c == '/' && at + 1 < end && text[at + 1] == '*') {
      next = std::min(end, PastClose(text, at + 2, "*/"));
      style = kJsComment;
    } else if (c == '"' || c == '\'') {
      next = std::min(end, PastString(text, at, true));
      style = c == '"' ? kJsDoubleString : kJsSingleString;
    } else if (Digit(c)) {
      while (next < end && (std::isalnum(static_cast<unsigned char>(text[next])) || text[next] == '.')) ++next;
      // Letters and dots are included, so 0x1F and 1.5 are single numbers; in 1e+5 the "+" is a
      // symbol and the 5 a second number.
      style = kJsNumber;
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$') {
      while (next < end && (std::isalnum(static_cast<unsigned char>(text[next])) || text[next] == '_' ||
                            text[next] == '$'))
        ++next;
      style = IsJavaScriptKeyword(text.substr(at, next - at)) ? kJsKeyword : kJsWord;
    } else if (std::ispunct(static_cast<unsigned char>(c))) {
      style = kJsSymbols;
    }
    runs.Add(at, next, style);
    at = next;
  }
}

// A tag from its "<" to past its ">", its name and attributes styled; answers where it ends
// and the tag's name (lower case).
std::size_t LexTag(std::string_view text, std::size_t at, Runs& runs, std::string& name) {
  std::size_t i = at + 1;
  // The slash of an end tag is part of the tag run but not of the name, so the caller has to look
  // for it itself.
  if (i < text.size() && text[i] == '/') ++i;
  const std::size_t nameStart = i;
  while (i < text.size() && NameChar(text[i])) ++i;
  // The name can stay empty: in "<!DOCTYPE html>" the "!" is no name character, so "<" alone is
  // the tag run and both words are styled as attributes.
  name.clear();
  for (std::size_t k = nameStart; k < i; ++k) name += static_cast<char>(std::tolower(static_cast<unsigned char>(text[k])));
  runs.Add(at, i, kTag);
  // Quoted values are consumed whole inside the loop, so a ">" within quotes doesn't end the tag.
  while (i < text.size() && text[i] != '>') {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      // Backslashes don't escape in markup, so the value "C:\" ends at its second quote.
      const std::size_t next = PastString(text, i, false);
      runs.Add(i, next, c == '"' ? kDoubleString : kSingleString);
      i = next;
    } else if (Digit(c)) {
      // Digits are tested before name characters, so 10px after "=" is a number; a digit later in
      // a name, as in data1, stays with the name.
      std::size_t next = i + 1;
      while (next < text.size() && (std::isalnum(static_cast<unsigned char>(text[next])) || text[next] == '.')) ++next;
      runs.Add(i, next, kNumber);
      i = next;
    } else if (NameChar(c)) {
      std::size_t next = i + 1;
      while (next < text.size() && NameChar(text[next])) ++next;
      // A bare word after "=" is a value; any other is an attribute's name.
      std::size_t before = i;
      while (before > at && std::isspace(static_cast<unsigned char>(text[before - 1]))) --before;
      // Spaces before the word have been skipped, so in "type = text" the word text is still found
      // to follow the "=".
      runs.Add(i, next, before > at && text[before - 1] == '=' ? kValue : kAttribute);
      i = next;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '>') {
      break;
    } else {
      runs.Add(i, i + 1, std::isspace(static_cast<unsigned char>(c)) ? 0 : kOther);
      ++i;
    }
  }
  // The loop stops at ">" (one character) or at "/>" (two), and both are styled like the tag's
  // start. In an unclosed tag i is already at the text's end, and the empty run is dropped.
  const std::size_t end = i < text.size() ? std::min(text.size(), i + (text[i] == '/' ? 2 : 1)) : text.size();
  runs.Add(i, end, kTag);
  return end;
}

std::vector<LexedRun> LexHypertext(std::string_view text, bool scripts) {
  Runs runs;
  std::size_t at = 0;
  std::string name;
  while (at < text.size()) {
    // Comments and CDATA have to be tested before tags, because the tag branch also accepts "<!"
    // and would end at the first ">".
    if (text.compare(at, 4, "<!--") == 0) {
      const std::size_t next = PastClose(text, at + 4, "-->");
      runs.Add(at, next, kComment);
      at = next;
    } else if (text.compare(at, 9, "<![CDATA[") == 0) {
      const std::size_t next = PastClose(text, at + 9, "]]>");
      runs.Add(at, next, kCData);
      at = next;
    } else if (text.compare(at, 2, "<?") == 0) {
      const std::size_t next = PastClose(text, at + 2, "?>");
      runs.Add(at, std::min(next, at + 2), kXmlStart);
      // Only the two ends are styled: "<?xml?>" gives [0,2) and [5,7). The max keeps the second
      // run from overlapping the first when the text breaks off early, as in "<?a", where it is
      // [2,3).
      runs.Add(std::max(at + 2, next >= 2 ? next - 2 : next), next, kXmlEnd);
      at = next;
    } else if (text[at] == '<' && at + 1 < text.size() &&
               (std::isalpha(static_cast<unsigned char>(text[at + 1])) || text[at + 1] == '/' || text[at + 1] == '!')) {
      const bool closing = text[at + 1] == '/';
      at = LexTag(text, at, runs, name);
      if (scripts && !closing && name == "script") {
        // The element's text is JavaScript up to its end tag.
        std::size_t end = at;
        while (end < text.size()) {
          end = text.find("</", end);
          if (end == std::string_view::npos) {
            end = text.size();
            break;
          }
          // Other "</" pairs, such as "</b>" inside a script's string, are stepped over. The case
          // of the name doesn't matter.
          if (Same(text.substr(end + 2, 6), "script")) break;
          end += 2;
        }
        LexJavaScript(text, at, end, runs);
        // The end tag itself is left for the next round, which styles it as a tag.
        at = end;
      }
    } else if (text[at] == '&') {
      std::size_t next = at + 1;
      // The length limit keeps a lone "&" from claiming a long word. "&amp;" becomes a run of five
      // characters, while the "&" in "a & b" gets none.
      while (next < text.size() && next - at < 12 && (std::isalnum(static_cast<unsigned char>(text[next])) ||
                                                      text[next] == '#'))
        ++next;
      if (next < text.size() && text[next] == ';') {
        runs.Add(at, next + 1, kEntity);
        at = next + 1;
      } else {
        at = next;
      }
    } else {
      ++at;
    }
  }
  return runs.Take();
}

std::vector<LexedRun> LexJson(std::string_view text) {
  Runs runs;
  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    std::size_t next = at + 1;
    std::int16_t style = 0;
    if (std::isspace(static_cast<unsigned char>(c))) {
      style = 0;
    } else if (c == '"') {
      next = PastString(text, at, true);
      // A string is a property name when a colon follows, with or without spaces between: in {"a"
      // : "b"} a is a name and b a string. The spaces stay outside the run.
      std::size_t after = next;
      while (after < text.size() && std::isspace(static_cast<unsigned char>(text[after]))) ++after;
      style = after < text.size() && text[after] == ':' ? kJsonPropertyName : kJsonString;
    } else if (Digit(c) || c == '-') {
      // Takes in any mix of digits, letters, dots and signs, so -1.5e+3 is one run; whether the
      // number is well formed is not checked.
      while (next < text.size() && (std::isalnum(static_cast<unsigned char>(text[next])) || text[next] == '.' ||
                                    text[next] == '+' || text[next] == '-'))
        ++next;
      style = kJsonNumber;
    } else if (c == '/' && at + 1 < text.size() && (text[at + 1] == '/' || text[at + 1] == '*')) {
      const bool line = text[at + 1] == '/';
      next = line ? PastClose(text, at, "\n") : PastClose(text, at + 2, "*/");
      style = line ? kJsonLineComment : kJsonBlockComment;
    } else if (std::string_view("{}[]:,").find(c) != std::string_view::npos) {
      style = kJsonOperator;
    } else if (std::isalpha(static_cast<unsigned char>(c))) {
      while (next < text.size() && std::isalnum(static_cast<unsigned char>(text[next]))) ++next;
      const std::string_view word = text.substr(at, next - at);
      // Only the exact lower-case words are keywords; "True" is styled as an error.
      style = word == "true" || word == "false" || word == "null" ? kJsonKeyword : kJsonError;
    } else {
      style = kJsonError;
    }
    runs.Add(at, next, style);
    at = next;
  }
  return runs.Take();
}

bool CssWordChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '-' || u >= 0x80;
}

// For "a:hover{color:red}" the styles are tag for a, pseudo-class for ":hover", identifier for
// color, value for red, and operator for the braces and the inner colon.
std::vector<LexedRun> LexCss(std::string_view text) {
  Runs runs;
  std::size_t at = 0;
  int depth = 0;            // inside a declaration block
  bool afterColon = false;  // in a declaration's value
  while (at < text.size()) {
    const char c = text[at];
    std::size_t next = at + 1;
    std::int16_t style = 0;
    // Outside a block ".", "#" and ":" begin a selector part. Inside one only "#" does, as in
    // #fff, so that ":" reaches the operator branch and sets afterColon.
    const bool starter = depth == 0 ? (c == '.' || c == '#' || c == ':' || CssWordChar(c))
                                    : (c == '#' || CssWordChar(c));
    if (c == '/' && at + 1 < text.size() && text[at + 1] == '*') {
      next = PastClose(text, at + 2, "*/");
      style = kCssComment;
    } else if (c == '"' || c == '\'') {
      next = PastString(text, at, true);
      style = c == '"' ? kCssDoubleString : kCssSingleString;
    } else if (c == '!' && Same(text.substr(at + 1, 9), "important")) {
      // The "!" and the nine letters of the word, in either case.
      next = at + 10;
      style = kCssImportant;
    } else if (starter) {
      // Inside a block "." and "%" continue a word, so 1.5em and 50% are single values; outside,
      // the "." splits "p.note" into a tag and a class.
      while (next < text.size() && (CssWordChar(text[next]) || (depth > 0 && (text[next] == '.' || text[next] == '%'))))
        ++next;
      if (depth > 0) style = afterColon ? kCssValue : kCssIdentifier;
      else style = c == '#' ? kCssId : c == '.' ? kCssClass : c == ':' ? kCssPseudoClass : kCssTag;
    } else if (std::ispunct(static_cast<unsigned char>(c))) {
      if (c == '{') ++depth;
      // A stray "}" can't take the depth below 0, which would make the selectors after it be read
      // as declarations.
      if (c == '}') depth = std::max(0, depth - 1);
      // A semicolon or brace ends the value; other punctuation, such as the commas in a font list,
      // leaves it open.
      afterColon = c == ':' ? depth > 0 : c == ';' || c == '{' || c == '}' ? false : afterColon;
      style = kCssOperator;
    }
    runs.Add(at, next, style);
    at = next;
  }
  return runs.Take();
}

template <std::size_t n>
int Lookup(const std::array<std::pair<int, int>, n>& map, int style) {
  for (const auto& [from, to] : map)
    if (from == style) return to;
  // Not 0, because 0 is a real palette entry: the hypertext map gives it to plain script text.
  return -1;
}

}  // namespace

// Lexer names match in either case. An unknown name gives no runs, so the text simply stays
// unstyled.
std::vector<LexedRun> LexMarkup(std::string_view text, std::string_view lexer) {
  if (Same(lexer, "hypertext")) return LexHypertext(text, true);
  if (Same(lexer, "xml")) return LexHypertext(text, false);
  if (Same(lexer, "json")) return LexJson(text);
  if (Same(lexer, "css")) return LexCss(text);
  return {};
}

int LexerStylePaletteEntry(std::string_view lexer, int style) {
  // XML uses the hypertext map because LexHypertext produces the runs of both.
  if (Same(lexer, "hypertext") || Same(lexer, "xml")) return Lookup(kHypertextMap, style);
  if (Same(lexer, "json")) return Lookup(kJsonMap, style);
  if (Same(lexer, "css")) return Lookup(kCssMap, style);
  return -1;
}

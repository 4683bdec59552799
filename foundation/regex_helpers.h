// Regular-expression helpers for the script language and code-field checks: match,
// search, first match and replace over ECMAScript patterns, matched byte-wise. A pattern
// of at least 5 bytes starting "(?i)" is compiled case-insensitive without those 4 bytes.
#pragma once

#include <regex>
#include <string>
#include <vector>

// Raised for a pattern that does not compile and for a match that exceeds the engine's
// step or depth limits (codes error_complexity and error_stack). what() carries the
// engine's own description.
class RegexError : public std::regex_error {
 public:
  RegexError(std::regex_constants::error_type code, std::string message);
  const char* what() const noexcept override;

 private:
  std::string mMessage;
};

// True when the whole text matches pattern. Honours the "(?i)" prefix.
bool RegexMatch(const std::string& text, const std::string& pattern);

// The 0-based byte offset of the first match in text, or -1. Honours the "(?i)" prefix.
long RegexSearch(const std::string& text, const std::string& pattern);

// The text of the first whole match, or "" when there is none. The pattern is always
// compiled as written: a leading "(?i)" is not recognised (and does not compile).
std::string RegexFirstMatch(const std::string& text, const std::string& pattern);

// The first match and its capture groups (element 0 the whole match, element n group n,
// empty for a group that took no part), or nothing when there is no match. The pattern
// is compiled as written, as for RegexFirstMatch.
std::vector<std::string> RegexFirstMatchGroups(const std::string& text, const std::string& pattern);

// text with every non-overlapping match replaced by format under the ECMAScript
// replacement rules: $& the match, $1-$99 groups, $$ a dollar, $` and $' the text
// before and after the match. Honours the "(?i)" prefix.
std::string RegexReplace(const std::string& text, const std::string& pattern, const std::string& format);

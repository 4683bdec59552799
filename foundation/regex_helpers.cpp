#include "foundation/regex_helpers.h"

#include <boost/regex.hpp>

#include <cctype>
#include <utility>

namespace {

namespace bre = boost::regex_constants;
namespace sre = std::regex_constants;

// ECMAScript has no multi-line or dot-all default: ^ and $ hold only at the ends of the
// text and . stops at line breaks.
constexpr boost::regex::flag_type kGrammar = boost::regex::ECMAScript | boost::regex::no_mod_m | boost::regex::no_mod_s;

constexpr char kCaselessPrefix[] = "(?i)";
constexpr std::size_t kCaselessPrefixSize = sizeof kCaselessPrefix - 1;

// The engine's error codes as the standard ones callers test; codes without a standard
// twin fall back to error_badrepeat, the code of a misplaced "(?".
constexpr std::pair<bre::error_type, sre::error_type> kErrorCodes[] = {
    {bre::error_collate, sre::error_collate},     {bre::error_ctype, sre::error_ctype},
    {bre::error_escape, sre::error_escape},       {bre::error_backref, sre::error_backref},
    {bre::error_brack, sre::error_brack},         {bre::error_paren, sre::error_paren},
    {bre::error_right_paren, sre::error_paren},   {bre::error_brace, sre::error_brace},
    {bre::error_badbrace, sre::error_badbrace},   {bre::error_range, sre::error_range},
    {bre::error_space, sre::error_space},         {bre::error_size, sre::error_space},
    {bre::error_badrepeat, sre::error_badrepeat}, {bre::error_complexity, sre::error_complexity},
    {bre::error_stack, sre::error_stack},
};

sre::error_type StandardCode(bre::error_type code) {
  for (const auto& [engine, standard] : kErrorCodes) {
    if (engine == code) return standard;
  }
  return sre::error_badrepeat;
}

// The engine reports exhausted limits during a match as a plain runtime_error whose text
// names the limit.
RegexError TranslateMatchError(const std::runtime_error& error) {
  if (const auto* engine = dynamic_cast<const boost::regex_error*>(&error)) {
    return RegexError(StandardCode(engine->code()), engine->what());
  }
  static const std::string kStackText = boost::regex_traits<char>().error_string(bre::error_stack);
  return RegexError(error.what() == kStackText ? sre::error_stack : sre::error_complexity, error.what());
}

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// ECMAScript knows only the groups (?:, (?=, (?!, (?<=, (?<! and (?<name>; the engine
// would also take Perl's "(?i)", "(?#", "(?>", "(?R)" and the like. Refuses those, and
// notes a named group (which makes "$<name>" special in replacements).
void CheckGroup(const std::string& pattern, std::size_t at, bool& namedGroups) {
  char kind = at + 2 < pattern.size() ? pattern[at + 2] : '\0';
  char next = at + 3 < pattern.size() ? pattern[at + 3] : '\0';
  if (kind == ':' || kind == '=' || kind == '!') return;
  if (kind == '<' && (next == '=' || next == '!')) return;
  if (kind == '<' && IsNameStart(next)) {
    namedGroups = true;
    return;
  }
  throw RegexError(sre::error_badrepeat,
                   "Invalid group \"" + pattern.substr(at, 3) + "\" at offset " + std::to_string(at));
}

// The code unit of "\uXXXX" at pattern[at], or -1 when four hex digits do not follow.
long UnicodeEscapeUnit(const std::string& pattern, std::size_t at) {
  if (pattern.compare(at, 2, "\\u") != 0 || at + 6 > pattern.size()) return -1;
  long unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    char c = pattern[i];
    if (!std::isxdigit(static_cast<unsigned char>(c))) return -1;
    unit = unit * 16 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  return unit;
}

void AppendByteEscape(std::string& out, unsigned value) {
  static const char kDigits[] = "0123456789ABCDEF";
  out += "\\x";
  out += kDigits[(value >> 4) & 0xF];
  out += kDigits[value & 0xF];
}

// Text is matched byte-wise, so "\uXXXX" (and a "\uD8xx\uDCxx" pair) becomes the UTF-8
// bytes of its character, grouped so that a quantifier takes them all. A class holds
// bytes, so there only ASCII characters can be named this way. Returns the pattern bytes
// consumed.
std::size_t AppendUnicodeEscape(const std::string& pattern, std::size_t at, bool inClass, std::string& out) {
  long unit = UnicodeEscapeUnit(pattern, at);
  std::size_t used = 6;
  long low = unit >= 0xD800 && unit < 0xDC00 ? UnicodeEscapeUnit(pattern, at + 6) : -1;
  unsigned long point = unit;
  if (low >= 0xDC00 && low < 0xE000) {
    point = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    used = 12;
  } else if (unit >= 0xD800 && unit < 0xE000) {
    throw RegexError(sre::error_escape, "Unpaired surrogate \"" + pattern.substr(at, 6) + "\"");
  }
  if (point < 0x80) {
    AppendByteEscape(out, point);
    return used;
  }
  if (inClass)
    throw RegexError(sre::error_escape,
                     "\"" + pattern.substr(at, used) + "\" is not one byte and can not stand in a class");
  int count = point < 0x800 ? 2 : point < 0x10000 ? 3 : 4;
  static const unsigned kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
  out += "(?:";
  for (int i = count - 1; i >= 0; --i) {
    unsigned bits = point >> (6 * i);
    AppendByteEscape(out, i == count - 1 ? kLead[count] | bits : 0x80 | (bits & 0x3F));
  }
  out += ")";
  return used;
}

struct EnginePattern {
  std::string body;
  bool namedGroups = false;
};

// The pattern in the engine's spelling. Its Perl-flavoured grammar refuses ECMAScript's
// empty class "[]" and any-character class "[^]" and reads "\u" otherwise, so those are
// rewritten; Perl-only groups are refused.
EnginePattern ToEngineSyntax(const std::string& pattern) {
  EnginePattern engine;
  std::string& out = engine.body;
  bool inClass = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '\\' && UnicodeEscapeUnit(pattern, i) >= 0) {
      i += AppendUnicodeEscape(pattern, i, inClass, out) - 1;
    } else if (c == '\\' && pattern.compare(i, 2, "\\u") == 0) {
      out += 'u', ++i;  // "\u" without four digits is a plain u
    } else if (c == '\\') {
      out.append(pattern, i, 2), ++i;
    } else if (inClass) {
      out += c, inClass = c != ']';
    } else if (pattern.compare(i, 2, "[]") == 0) {
      out += "(?!)", ++i;  // matches nothing
    } else if (pattern.compare(i, 3, "[^]") == 0) {
      out += "[\\s\\S]", i += 2;  // matches any byte, line breaks included
    } else {
      if (c == '(' && pattern.compare(i + 1, 1, "?") == 0) CheckGroup(pattern, i, engine.namedGroups);
      out += c, inClass = c == '[';
    }
  }
  return engine;
}

struct CompiledPattern {
  boost::regex expression;
  bool namedGroups;
};

CompiledPattern Compile(const std::string& pattern, bool honourPrefix) {
  boost::regex::flag_type flags = kGrammar;
  std::size_t skip = 0;
  if (honourPrefix && pattern.size() > kCaselessPrefixSize &&
      pattern.compare(0, kCaselessPrefixSize, kCaselessPrefix) == 0) {
    skip = kCaselessPrefixSize;
    flags |= boost::regex::icase;
  }
  EnginePattern engine = ToEngineSyntax(pattern.substr(skip));
  try {
    return {boost::regex(engine.body, flags), engine.namedGroups};
  } catch (const boost::regex_error& error) {
    throw RegexError(StandardCode(error.code()), error.what());
  }
}

// Runs one engine call, reporting an exhausted limit as RegexError.
template <class Call>
auto Guarded(Call call) -> decltype(call()) {
  try {
    return call();
  } catch (const RegexError&) {
    throw;
  } catch (const std::runtime_error& error) {
    throw TranslateMatchError(error);
  }
}

// The first match in text at or after byte from; ^, $ and \b still see the whole text.
bool SearchFrom(const std::string& text, std::size_t from, const boost::regex& expression, boost::smatch& match) {
  boost::match_flag_type flags = from > 0 ? boost::match_prev_avail : boost::match_default;
  return Guarded(
      [&] { return boost::regex_search(text.begin() + from, text.end(), match, expression, flags, text.begin()); });
}

// How many digits after a '$' name a group that exists (ECMAScript's $n and $nn): two
// when they form 1..groups, else one when it is 1..groups, else none.
std::size_t GroupDigits(const std::string& format, std::size_t at, std::size_t groups) {
  auto digit = [&](std::size_t i) { return i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])); };
  if (!digit(at)) return 0;
  std::size_t one = format[at] - '0';
  if (digit(at + 1)) {
    std::size_t two = one * 10 + (format[at + 1] - '0');
    if (two >= 1 && two <= groups) return 2;
  }
  return one >= 1 && one <= groups ? 1 : 0;
}

// Appends format for one match under ECMAScript's replacement rules; anything that is
// not a recognised '$' sequence is copied as it stands.
void AppendReplacement(std::string& out, const std::string& format, const std::string& text, const boost::smatch& match,
                       bool namedGroups) {
  std::size_t start = match[0].first - text.begin();
  std::size_t end = match[0].second - text.begin();
  std::size_t groups = match.size() - 1;
  for (std::size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    char next = i + 1 < format.size() ? format[i + 1] : '\0';
    if (c != '$' || next == '\0') {
      out += c;
    } else if (next == '$') {
      out += '$', ++i;
    } else if (next == '&') {
      out.append(text, start, end - start), ++i;
    } else if (next == '`') {
      out.append(text, 0, start), ++i;
    } else if (next == '\'') {
      out.append(text, end), ++i;
    } else if (std::size_t digits = GroupDigits(format, i + 1, groups)) {
      out += match[std::stoi(format.substr(i + 1, digits))].str();
      i += digits;
    } else if (next == '<' && namedGroups && format.find('>', i + 2) != std::string::npos) {
      std::size_t close = format.find('>', i + 2);
      out += match[format.substr(i + 2, close - i - 2)].str();
      i = close;
    } else {
      out += c;
    }
  }
}

}  // namespace

RegexError::RegexError(std::regex_constants::error_type code, std::string message)
    : std::regex_error(code), mMessage(std::move(message)) {}

const char* RegexError::what() const noexcept { return mMessage.c_str(); }

bool RegexMatch(const std::string& text, const std::string& pattern) {
  CompiledPattern compiled = Compile(pattern, true);
  return Guarded([&] { return boost::regex_match(text, compiled.expression); });
}

long RegexSearch(const std::string& text, const std::string& pattern) {
  CompiledPattern compiled = Compile(pattern, true);
  boost::smatch match;
  if (!SearchFrom(text, 0, compiled.expression, match)) return -1;
  return static_cast<long>(match[0].first - text.begin());
}

std::string RegexFirstMatch(const std::string& text, const std::string& pattern) {
  CompiledPattern compiled = Compile(pattern, false);
  boost::smatch match;
  if (!SearchFrom(text, 0, compiled.expression, match)) return std::string();
  return match[0].str();
}

std::vector<std::string> RegexFirstMatchGroups(const std::string& text, const std::string& pattern) {
  CompiledPattern compiled = Compile(pattern, false);
  boost::smatch match;
  std::vector<std::string> groups;
  if (!SearchFrom(text, 0, compiled.expression, match)) return groups;
  for (std::size_t i = 0; i < match.size(); ++i) groups.push_back(match[i].matched ? match[i].str() : std::string());
  return groups;
}

std::string RegexReplace(const std::string& text, const std::string& pattern, const std::string& format) {
  CompiledPattern compiled = Compile(pattern, true);
  std::string out;
  std::size_t copied = 0;
  std::size_t from = 0;
  boost::smatch match;
  // As ECMAScript's global replace: after an empty match the next search starts one
  // byte further on, so every position is tried once and the loop always ends.
  while (from <= text.size() && SearchFrom(text, from, compiled.expression, match)) {
    std::size_t start = match[0].first - text.begin();
    std::size_t end = match[0].second - text.begin();
    out.append(text, copied, start - copied);
    AppendReplacement(out, format, text, match, compiled.namedGroups);
    copied = end;
    from = end == start ? end + 1 : end;
  }
  out.append(text, copied);
  return out;
}

#include "shell/command_stream.h"

#include <cstdlib>
#include <optional>

#include "foundation/encodings.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/str_case.h"

namespace {

void SkipSpaces(const std::string& text, std::size_t& at) {
  while (at < text.size() && text[at] == ' ') ++at;
}

// The value read by the shell's decimal rule: optional sign, then leading digits.
std::int32_t LeadingDecimal(const std::string& text) {
  return static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

// Every URL's password in text written as "***" (MaskURLPassword on each URL's part up to
// its path). One pass: a URL's part ends at the first "/", so no other URL starts inside it.
std::string MaskedURLPasswords(std::string_view text) {
  std::string masked;
  std::size_t from = 0;
  for (std::size_t scheme; (scheme = text.find("://", from)) != std::string_view::npos;) {
    std::size_t end = text.find('/', scheme + 3);
    if (end == std::string_view::npos) end = text.size();
    masked.append(text.substr(from, scheme - from));
    masked += MaskURLPassword(text.substr(scheme, end - scheme));
    from = end;
  }
  masked.append(text.substr(from));
  return masked;
}

// The value of a parameter named name as it may leave the parser: a secret's as "***", a
// log-in text's password as "***"; null when the name marks neither.
std::optional<std::string> MaskedSecretValue(std::string_view name, std::string_view value) {
  if (value.empty()) return std::nullopt;
  if (IsSecretParameterName(name)) return std::string("***");
  if (StrCaseContains(name, "login")) return MaskedLoginText(value);
  return std::nullopt;
}

// Text read as name=<delimiter>value pairs, with every secret masked: the values of secret
// and log-in parameters, and URL passwords anywhere. A value without its closing delimiter
// runs to the end of the text and may hold further pairs, which are read in turn. Every
// other byte is kept, so the text still shows what was written.
std::string MaskedParameterText(std::string_view text) {
  std::string masked;
  std::size_t at = 0;
  for (std::size_t equals; (equals = text.find('=', at)) != std::string_view::npos && equals + 1 < text.size();) {
    const std::size_t valueStart = equals + 2;
    const char delimiter = text[equals + 1];
    const std::size_t close = text.find(delimiter, valueStart);
    const bool closed = close != std::string_view::npos;
    const std::string_view value = text.substr(valueStart, closed ? close - valueStart : std::string_view::npos);
    masked.append(text.substr(at, valueStart - at));
    std::optional<std::string> secret = MaskedSecretValue(text.substr(at, equals - at), value);
    if (!closed && !secret) {
      at = valueStart;  // read on for pairs inside the unclosed value
      continue;
    }
    masked += secret ? *secret : std::string(value);
    if (!closed) return MaskedURLPasswords(masked);
    masked += delimiter;
    at = close + 1;
  }
  masked.append(text.substr(at));
  return MaskedURLPasswords(masked);
}

// The command word as it leaves the parser: a real word holds no "=", but a line without
// a space before its parameters makes them the word.
std::string MaskedWord(const std::string& word) {
  return word.find('=') == std::string::npos ? word : MaskedParameterText(word);
}

}  // namespace

bool ParseCommandParameters(std::string& line, AssociativeList& parameters, bool convertAnsi) {
  if (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  if (!line.empty() && line[0] == '=') {
    parameters.Add(std::string("expr"), line.substr(1));
    line = "evaluate";
    return true;
  }
  std::size_t space = line.find(' ');
  if (space == std::string::npos) {
    line = MaskedWord(line);
    return true;
  }
  std::string word = line.substr(0, space);
  std::size_t at = space + 1;
  SkipSpaces(line, at);
  for (;;) {
    std::size_t equals = line.find('=', at);
    if (equals == std::string::npos) break;
    if (line.size() - equals - 1 < 2) {
      LogMessage("[ERROR] malformed parameter");
      line = MaskedParameterText(std::string_view(line).substr(at));
      return false;
    }
    const char delimiter = line[equals + 1];
    std::size_t close = line.find(delimiter, equals + 2);
    if (close == std::string::npos) {
      LogMessage("[ERROR] unmatched param delimiter");
      line = MaskedParameterText(std::string_view(line).substr(at));
      return false;
    }
    std::string value = line.substr(equals + 2, close - equals - 2);
    if (convertAnsi && !IsValidUTF8(value.data(), value.size())) value = ANSIToUTF8(value.data(), value.size());
    parameters.Add(line.substr(at, equals - at), value);
    at = close + 1;
    SkipSpaces(line, at);
  }
  line = MaskedWord(word);
  return true;
}

bool IsTrueSwitch(const AssociativeList& parameters, std::string_view name) {
  return parameters.Lookup(name) == "true";
}

bool FlagWithFalseSet(const AssociativeList& parameters, std::string_view name) {
  const std::string value = parameters.Lookup(name);
  return value != "false" && value != "no" && value != "0";
}

std::int32_t DecimalParameter(const AssociativeList& parameters, std::string_view name) {
  return LeadingDecimal(parameters.Lookup(name));
}

char ApplyPerCommandOptions(const AssociativeList& parameters) {
  CNumFormatter& formatter = StartNumFormatter();
  const char saved = formatter.mDateOrder;
  const std::string order = parameters.Lookup("dateorder");
  if (!order.empty()) {
    if (order[0] == '1' || order == "dmy") {
      formatter.mDateOrder = '1';
    } else if (order[0] == '0' || order == "mdy") {
      formatter.mDateOrder = '0';
    } else if (order[0] == '2' || order == "ymd") {
      formatter.mDateOrder = '2';
    }
    formatter.mDateOrderSet = true;
  }
  if (parameters.Contains("datesep")) {
    const std::int32_t code = DecimalParameter(parameters, "datesep");
    if (code > 0 && code < 128) SetDateSeparator(static_cast<unsigned char>(code));
  }
  if (parameters.Contains("cur_sym")) {
    std::string symbol = parameters.Lookup("cur_sym").substr(0, 10);
    formatter.SetCurrencySymbol(symbol.c_str(), parameters.Lookup("cur_end") == "1");
  }
  return saved;
}

void RestoreDateOrder(char savedOrder) { StartNumFormatter().mDateOrder = savedOrder; }

std::string ParameterListLogText(const AssociativeList& parameters) {
  AssociativeList masked;
  for (std::size_t i = 0; i < parameters.Count(); ++i) {
    const std::string& name = parameters.NameAt(i);
    const std::string& value = parameters.ValueAt(i);
    masked.Add(name, MaskedSecretValue(name, value).value_or(MaskedURLPasswords(value)));
  }
  return masked.Describe();
}

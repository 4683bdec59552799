#include "shell/command_stream.h"

#include <cstdlib>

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

}  // namespace

bool ParseCommandParameters(std::string& line, AssociativeList& parameters, bool convertAnsi) {
  if (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  if (!line.empty() && line[0] == '=') {
    parameters.Add(std::string("expr"), line.substr(1));
    line = "evaluate";
    return true;
  }
  std::size_t space = line.find(' ');
  if (space == std::string::npos) return true;
  std::string word = line.substr(0, space);
  std::size_t at = space + 1;
  SkipSpaces(line, at);
  for (;;) {
    std::size_t equals = line.find('=', at);
    if (equals == std::string::npos) break;
    if (line.size() - equals - 1 < 2) {
      LogMessage("[ERROR] malformed parameter");
      line.erase(0, at);
      return false;
    }
    const char delimiter = line[equals + 1];
    std::size_t close = line.find(delimiter, equals + 2);
    if (close == std::string::npos) {
      LogMessage("[ERROR] unmatched param delimiter");
      line.erase(0, at);
      return false;
    }
    std::string value = line.substr(equals + 2, close - equals - 2);
    if (convertAnsi && !IsValidUTF8(value.data(), value.size())) value = ANSIToUTF8(value.data(), value.size());
    parameters.Add(line.substr(at, equals - at), value);
    at = close + 1;
    SkipSpaces(line, at);
  }
  line = word;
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
    if (code > 0 && code < 128) DateSeparator = static_cast<unsigned char>(code);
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
    std::string value = parameters.ValueAt(i);
    value = StrCaseEqual(name, "login") ? MaskedLoginText(value) : MaskURLPassword(value);
    masked.Add(name, value);
  }
  return masked.Describe();
}

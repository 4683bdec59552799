/*
 * Converts between CSV and tabular text in both directions: a single pass with one quoted flag
 * reads CSV, and a field writer adds quotes where they are needed. The two script entry points
 * convert their arguments and hand them to these functions, which keep no state between calls.
 */
#include "script/builtins/csv_builtins.h"

#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "script/builtins/builtin_args.h"
#include "script/parser.h"
#include "script/script_value.h"

namespace {

constexpr char kQuote = '"';
constexpr char kTab = '\t';
constexpr char kVerticalTab = '\v';
// The number form of CSV fields: "%1.8f" without trailing zeros and point.
constexpr std::int32_t kRawNumberFormat = 19;

bool NeedsQuotes(std::string_view text) {
  return text.find_first_of("\",\v\r\n\t") != std::string_view::npos;
}

}  // namespace

std::string CsvToTabularText(std::string_view csv, char separator) {
  std::string out;
  out.reserve(csv.size());
  bool quoted = false;
  for (std::size_t i = 0; i < csv.size(); ++i) {
    const char c = csv[i];
    // Tested before the quote state, so a TAB in the output can only come from a separator.
    if (c == kTab) {
      out += ' ';
    } else if (!quoted) {
      if (c == kQuote)
        quoted = true;
      else
        out += c == separator ? kTab : c;
    } else if (c == '\n' || c == '\r') {
      // Each byte is replaced on its own, so CR LF inside quotes gives two vertical tabs.
      out += kVerticalTab;
    } else if (c == kQuote && i + 1 < csv.size() && csv[i + 1] == kQuote) {
      // A doubled quote has to be recognised before a closing one; the extra step of i skips its
      // second half.
      out += kQuote;
      ++i;
    } else if (c == kQuote) {
      quoted = false;
    } else {
      out += c;
    }
  }
  return out;
}

std::string CsvField(std::string_view text) {
  if (!NeedsQuotes(text)) return std::string(text);
  std::string out(1, kQuote);
  for (char c : text) {
    if (c == kVerticalTab)
      out += "\r\n";
    else if (c == kQuote)
      out += "\"\"";
    else
      out += c;
  }
  return out += kQuote;
}

void IntrinsicParseCSV(CParser* parser, ParameterArray* args, ScriptValue* result) {
  std::string_view csv;
  if (args->Count() < 1) return ReportError(parser, kErrTypeConversion);
  if (!TextArgumentView(parser, args, 0, csv)) return;
  char separator = ',';
  if (args->Count() > 1) {
    std::string_view given;
    if (!TextArgumentView(parser, args, 1, given)) return;
    // Empty text or text of several bytes leaves the comma in force: given ";," only the comma
    // still separates.
    if (given.size() == 1) separator = given[0];
  }
  result->SetText(CsvToTabularText(csv, separator));
}

void IntrinsicCSV(CParser* parser, ParameterArray* args, ScriptValue* result) {
  std::string line;
  for (std::int32_t i = 0; i < args->Count(); ++i) {
    if (i > 0) line += ',';
    const ScriptValue& value = *(*args)[i];
    if (value.kind == kValueNumber) {
      Str255 text;
      StartNumFormatter().FormatNumber(kRawNumberFormat, value.payload.number, text);
      line += PStrToString(text);
      continue;
    }
    std::string_view text;
    if (!TextArgumentView(parser, args, i, text)) return;
    line += CsvField(text);
  }
  // Set only after each argument has converted; an error on the way returns before this.
  result->SetText(line);
}

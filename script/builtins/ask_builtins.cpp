/*
 * Reads the arguments of the two dialog built-ins into a request, lets an installed runner
 * function show it and edit it in place, and turns the edited request into the script's result.
 * Ask and AskValuesDialog share one reader, ReadAskArguments, which sees its source only through
 * the callbacks of AskArguments. Arguments are read before the runner pointer is looked at, so
 * argument errors win over the missing-dialog error. The two runner pointers are the only state
 * kept between calls and stay null until an install call.
 */
#include "script/builtins/ask_builtins.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <strings.h>

#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "script/builtins/alert_builtins.h"
#include "script/builtins/array_builtins.h"
#include "script/builtins/builtin_args.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/record_evaluation.h"
#include "script/script_value.h"
#include "script/value_conversions.h"

namespace {

constexpr std::size_t kPromptMost = 63, kTextMost = 255, kModeMost = 32;

AskDialogRunner sAskRunner = nullptr;
ChooseListRunner sChooseRunner = nullptr;

struct TypeWord {
  const char* word;
  std::int16_t kind;
};
constexpr TypeWord kTypeWords[] = {
    {"checkbox", kAskCheckBox}, {"radio", kAskRadio}, {"popup", kAskPopup},     {"text", kAskText},
    {"password", kAskText},     {"number", kAskNumber}, {"date", kAskDate},     {"invis", kAskInvisible},
    {"static", kAskStatic},
};

// Tests ASCII ranges instead of the locale, so each byte of a multi-byte UTF-8 letter fails and
// AskElementName replaces each one.
bool IsAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void SetElement(CAssociativeArray* array, const std::string& name, const ScriptValue& value) {
  ScriptValue key;
  key.SetText(name);
  StoreArrayElement(array, key, value);
  key.Clear();
}

double ParsedNumber(const std::string& text) {
  Str255 p;
  CToPStr(text.c_str(), p, 255);
  return CNumFormatter::ParseNumber(0, p);
}

// The arguments of an Ask dialog, read one by one: from a script call or from texts.
struct AskArguments {
  std::int32_t count = 0;
  // Called only with at below count. False means the source has already dealt with the failure,
  // and the reader stops without raising anything itself.
  std::function<bool(std::int32_t at, std::string& out)> text;
  std::function<bool(std::int32_t at, double& out)> number;
  // A type word without its name, value or popup items.
  std::function<void()> tooFew;
};

// Reads the arguments into the request's controls, title and width; false when an error
// was raised.
bool ReadAskArguments(const AskArguments& args, AskRequest& request) {
  const std::int32_t count = args.count;
  for (std::int32_t at = 0; at < count;) {
    std::string word;
    if (!args.text(at, word)) return false;
    if (word == "title" || word == "width") {
      // An option word at the very end has no value and is dropped without an error: with four
      // arguments and "width" at index 3, 4 < 4 fails, at becomes 5 and the loop ends.
      if (at + 1 < count) {
        if (word == "title") {
          if (!args.text(at + 1, request.title)) return false;
          request.title = CutText(request.title, kPromptMost);
        } else {
          double width = 0;
          if (!args.number(at + 1, width)) return false;
          request.width = static_cast<std::int32_t>(width);
        }
      }
      at += 2;
      continue;
    }
    ++at;
    // An empty word must be skipped here: it would come back from ParseAskControlType with an
    // empty prompt and be taken for a type word below.
    if (word.empty()) continue;
    AskControl control = ParseAskControlType(word);
    if (control.prompt.empty()) {
      // A type word: its name, then (not for static lines) its value, then a popup's items.
      const std::int32_t needed = control.kind == kAskStatic ? 1 : word == "popup" ? 3 : 2;
      // Here at already points past the type word. For "text", "Name" alone, count is 2 and at is
      // 1, so 1 + 2 > 2 and the call is refused before anything out of range is read.
      if (at + needed > count) {
        args.tooFew();
        return false;
      }
      std::string texts[3];
      for (std::int32_t i = 0; i < needed; ++i)
        if (!args.text(at + i, texts[i])) return false;
      control.prompt = CutText(texts[0], kPromptMost);
      if (needed > 1) control.value = CutText(texts[1], kTextMost);
      if (needed > 2) control.definition = CutText(texts[2], kTextMost);
      at += needed;
    }
    request.controls.push_back(std::move(control));
  }
  return true;
}

// Ask's own arguments, with the running script's meta text as the invisible "__meta".
bool ReadScriptAskArguments(CParser* parser, ParameterArray* args, AskRequest& request) {
  AskArguments source;
  source.count = args->Count();
  source.text = [&](std::int32_t at, std::string& out) { return TextArgument(parser, args, at, out); };
  source.number = [&](std::int32_t at, double& out) { return NumberArgument(parser, args, at, out); };
  source.tooFew = [&] { ReportError(parser, kErrWrongArgumentCount); };
  if (!ReadAskArguments(source, request)) return false;
  const std::string meta = ScriptMetaText(parser);
  if (!meta.empty()) {
    AskControl metaControl;
    metaControl.kind = kAskInvisible;
    metaControl.prompt = "__meta";
    metaControl.definition = CutText(meta, kTextMost);
    request.controls.push_back(std::move(metaControl));
  }
  return true;
}

}  // namespace

// Returns an empty prompt for a type word and a nonempty one for other nonempty text.
// ReadAskArguments relies on this difference, even for "static", whose kind equals that of plain
// text.
AskControl ParseAskControlType(std::string_view word) {
  AskControl control;
  for (const TypeWord& type : kTypeWords)
    if (word == type.word) {
      control.kind = type.kind;
      if (word == "password") control.definition = "password";
      return control;
    }
  control.kind = kAskStatic;
  control.prompt = CutText(std::string(word), kPromptMost);
  return control;
}

std::string AskElementName(const std::string& prompt) {
  std::string name = prompt;
  const std::size_t colon = name.find(':');
  // A colon in last place is kept and then replaced: "Total:" gives "Total_", while
  // "Customer:name" is cut to "Customer".
  if (colon != std::string::npos && colon + 1 < name.size()) name.resize(colon);
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (!IsAsciiLetter(c) && c != '_' && !(i > 0 && std::isdigit(c))) name[i] = '_';
  }
  return name;
}

// Splits at the first colon and compares all that follows, so "A:b:name" yields "b:name" and no
// match. On no match label is left untouched.
std::string AskCodeFieldKind(const AskControl& control, std::string* label) {
  if (control.kind != kAskText) return {};
  const std::size_t colon = control.prompt.find(':');
  if (colon == std::string::npos) return {};
  const std::string kind = control.prompt.substr(colon + 1);
  for (const char* known : {"product", "account", "job", "name"})
    if (kind == known) {
      if (label) *label = control.prompt.substr(0, colon);
      return kind;
    }
  return {};
}

// On success value keeps its own kind for the caller to use and clear, and text gets the converted
// form. On failure text is empty, and value may still hold the error.
bool EvaluateAskExpression(const std::string& expression, ScriptValue& value, std::string& text) {
  value.Clear();
  text.clear();
  if (!gParser || !gParser->ParseExpression(expression.c_str(), value, nullptr) || value.IsError()) return false;
  // ValueToText converts in place, so it works on a copy and value isn't turned into text.
  ScriptValue copy;
  value.CopyTo(copy);
  ValueTextModes modes;
  modes.useDefaultFormats = true;
  const bool converted = ValueToText(modes, copy, kFormatDefault, kFormatDefault);
  if (converted) text = std::string(copy.Text());
  copy.Clear();
  return converted;
}

// The caller takes over the new array; IntrinsicAsk hands it to the result value. One ScriptValue
// is reused for the elements and cleared after each.
CAssociativeArray* AskControlsToTable(const std::vector<AskControl>& controls, bool accepted) {
  auto* array = new CAssociativeArray;
  ScriptValue value;
  for (const AskControl& control : controls) {
    switch (control.kind) {
      // This continues the for loop instead of just leaving the switch, so no element is stored.
      case kAskStatic: continue;
      case kAskCheckBox:
      case kAskRadio:
      case kAskNumber: value.SetNumber(ParsedNumber(control.value)); break;
      case kAskPopup:
        if (control.definition == "#PER") value.SetNumber(std::atoi(control.value.c_str()));
        else value.SetText(control.value);
        break;
      case kAskDate: {
        Str255 p;
        CToPStr(control.value.c_str(), p, 255);
        value.SetDate(StartNumFormatter().ParseDate(p));
        break;
      }
      case kAskInvisible:
        // A computed value keeps its kind, for example a number or a date, where the plain value
        // arrives as text.
        if (control.computed) control.computed->CopyTo(value);
        else value.SetText(control.value);
        break;
      default: value.SetText(control.value); break;
    }
    SetElement(array, AskElementName(control.prompt), value);
    value.Clear();
  }
  value.SetNumber(accepted ? 1 : 0);
  SetElement(array, "OK", value);
  value.Clear();
  return array;
}

void InstallAskDialog(AskDialogRunner runner) { sAskRunner = runner; }
void InstallChooseListDialog(ChooseListRunner runner) { sChooseRunner = runner; }

// The side-effect check comes before any argument is read. Cancel is no error: the script still
// gets the array, with "OK" at 0. After a reading error the result is left alone.
void IntrinsicAsk(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (gNoSideEffects) return ReportError(parser, kErrNotNow);
  AskRequest request;
  if (!ReadScriptAskArguments(parser, args, request)) return;
  if (!sAskRunner) return ReportError(parser, kErrNotInCommandLine);
  const bool accepted = sAskRunner(request);
  result->SetArray(AskControlsToTable(request.controls, accepted));
}

// Compares with finished element names, so the answer to "Due date" is found under "Due_date".
// With duplicate names the first control's answer is returned.
std::string AskAnswers::Text(const std::string& name) const {
  for (const auto& [element, value] : values)
    if (strcasecmp(element.c_str(), name.c_str()) == 0) return value;
  return {};
}

std::optional<AskAnswers> AskValuesDialog(const std::vector<std::string>& definitions) {
  AskArguments source;
  source.count = static_cast<std::int32_t>(definitions.size());
  source.text = [&](std::int32_t at, std::string& out) {
    out = definitions[static_cast<std::size_t>(at)];
    return true;
  };
  source.number = [&](std::int32_t at, double& out) {
    out = ParsedNumber(definitions[static_cast<std::size_t>(at)]);
    return true;
  };
  // There is no parser to report to; the false that ReadAskArguments returns becomes nullopt.
  source.tooFew = [] {};
  AskRequest request;
  if (!ReadAskArguments(source, request) || !sAskRunner) return std::nullopt;
  AskAnswers answers;
  answers.accepted = sAskRunner(request);
  for (const AskControl& control : request.controls)
    if (control.kind != kAskStatic) answers.values.emplace_back(AskElementName(control.prompt), control.value);
  return answers;
}

// ---- ChooseFromList ----

std::vector<std::string> ChooseListRows(std::string_view text) {
  std::vector<std::string> rows;
  std::size_t start = 0;
  // A final newline leaves start at text.size(), so "a\n" gives one row and no empty one, while
  // "a\n\nb" gives three. Without a final newline start ends one past the size, which also ends
  // the loop.
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    rows.push_back(std::string(text.substr(start, stop - start)) + "\n");
    start = stop + 1;
  }
  return rows;
}

std::string ChooseListCell(const std::string& row, std::int32_t column) {
  if (column < 0) return {};
  std::size_t start = 0;
  for (std::int32_t k = 0; k < column; ++k) {
    const std::size_t tab = row.find('\t', start);
    if (tab == std::string::npos) return {};
    start = tab + 1;
  }
  const std::size_t tab = row.find('\t', start);
  std::string cell = row.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
  // The cut comes first, so a last cell of 255 bytes or more loses its newline here, and the test
  // below keeps pop_back from taking a real character.
  cell = CutText(cell, kTextMost);
  if (!cell.empty() && cell.back() == '\n') cell.pop_back();
  return cell;
}

namespace {
// Finds the word anywhere in the text, so order and separators don't matter. Only the text is
// lowered, so word must be given in lower case.
bool ModeHas(const ChooseListRequest& request, const char* word) {
  std::string lower = request.modeText;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find(word) != std::string::npos;
}
}  // namespace

// A mode text wins over a number. Without "multiple" the flags are 32768 + 16384 = 49152.
std::int32_t ChooseListFlags(const ChooseListRequest& request) {
  if (!request.modeText.empty())
    return ModeHas(request, "multiple") ? kChooseSelectable : kChooseSelectable | kChooseOnlyOne;
  if (request.numericMode != -1) return request.numericMode;
  return kChooseSelectable | kChooseOnlyOne;
}

bool ChooseListDraggable(const ChooseListRequest& request) {
  if (!request.modeText.empty()) return ModeHas(request, "drag");
  // -1 has every bit set in two's complement, so it would pass for draggable if it weren't ruled
  // out first.
  return request.numericMode != -1 && (request.numericMode & kChooseDraggable) != 0;
}

bool ChooseListAnswersAll(const ChooseListRequest& request) {
  return !request.modeText.empty() && ModeHas(request, "all");
}

// The answer is at least 1, so ChooseListColumnWidth can divide by it.
std::int32_t ChooseListColumns(const ChooseListRequest& request) {
  if (request.rows.empty()) return 1;
  const std::string& first = request.rows.front();
  return static_cast<std::int32_t>(std::count(first.begin(), first.end(), '\t')) + 1;
}

std::int32_t ChooseListColumnWidth(std::int32_t columns) { return columns <= 3 ? 320 / columns : 80; }

// Three columns of 106 make 318, below 320, hence 400; four of 80 make 320 and 320 + 80 = 400;
// five make 480.
std::int32_t ChooseListDialogWidth(std::int32_t columns) {
  const std::int32_t total = columns * ChooseListColumnWidth(columns);
  return total < 320 ? 400 : total + 80;
}

void IntrinsicChooseFromList(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (gNoSideEffects) return ReportError(parser, kErrNotNow);
  if (!CheckArgumentCount(parser, args, 2)) return;
  ChooseListRequest request;
  std::string text;
  if (!TextArgument(parser, args, 0, request.prompt) || !TextArgument(parser, args, 1, text)) return;
  request.prompt = CutText(request.prompt, kTextMost);
  request.rows = ChooseListRows(text);
  if (args->Count() > 2) {
    if ((*args)[2]->kind == kValueNumber) {
      double mode = 0;
      if (!NumberArgument(parser, args, 2, mode)) return;
      request.numericMode = static_cast<std::int32_t>(mode);
    } else {
      if (!TextArgument(parser, args, 2, request.modeText)) return;
      request.modeText = CutText(request.modeText, kModeMost);
    }
  }
  request.meta = CutText(ScriptMetaText(parser), kTextMost);
  // Comes before the runner check, so an empty list is no error even without a dialog; result
  // isn't set.
  if (request.rows.empty()) return;
  if (!sChooseRunner) return ReportError(parser, kErrNotInCommandLine);
  if (!sChooseRunner(request)) return result->SetText("");
  std::string chosen;
  for (const std::string& row : request.rows) chosen += row;
  result->SetText(chosen);
}

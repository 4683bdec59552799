// The text built-ins (data/intrinsics/text.tsv) other than the cutting ones: building
// text from code points and pieces, measuring, padding, searching, replacing, letter case,
// trimming, escaping and embedded expressions.
#include "script/builtins/text_builtins.h"

#include <cctype>
#include <cstdint>
#include <cstring>

#include "foundation/encodings.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/memory.h"
#include "foundation/pstring.h"
#include "foundation/text_search.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/builtin_table.h"
#include "script/builtins/val_builtin.h"
#include "script/error_codes.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/script_value.h"
#include "script/value_conversions.h"

namespace {

constexpr std::size_t kPadTextLimit = 255;
// An embedded expression whose end delimiter starts further than this from its start
// delimiter stops the expansion.
constexpr std::size_t kEmbeddedExpressionLimit = 1023;
constexpr std::size_t kEmbeddedValueLimit = 1021;  // 1020 bytes and the terminator

// The UTF-8 form of a code point (already checked to be a scalar value).
std::string EncodeUTF8(std::uint32_t code) {
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

// Concat, ConcatWith (skipEmpty) and ConcatAllWith: the texts from first on, joined by
// separator; the first argument that does not convert raises its code.
void Join(CParser* parser, IntrinsicArgs* args, ScriptValue* result, std::int32_t first, bool withSeparator,
          bool skipEmpty) {
  std::string separator;
  if (withSeparator && !TextArgument(parser, args, 0, separator)) return;
  std::string out;
  bool any = false;
  for (std::int32_t i = first; i < args->Count(); ++i) {
    std::string_view piece;
    if (!TextArgumentView(parser, args, i, piece)) return;
    if (skipEmpty && piece.empty()) continue;
    if (any) out += separator;
    out += piece;
    any = true;
  }
  result->SetText(out);
}

// Length and ByteLength: an argument that converts to an error is copied into the result.
bool MeasuredText(CParser* parser, IntrinsicArgs* args, ScriptValue* result, std::string_view& text) {
  ScriptValue& value = *(*args)[0];
  if (!ArgumentToText(parser, value)) {
    result->Clear();
    value.CopyTo(*result);
    return false;
  }
  text = value.Text();
  return true;
}

// A text of an optional argument, or nothing (no error) when it does not convert.
bool OptionalText(CParser* parser, IntrinsicArgs* args, std::int32_t index, std::string_view& out) {
  if (args->Count() <= index) return false;
  ScriptValue& value = *(*args)[index];
  if (!ArgumentToText(parser, value)) return false;
  out = value.Text();
  return true;
}

// Every occurrence of pattern, left to right, replaced; the scan goes on after each
// occurrence, so a replacement holding the pattern is not replaced again.
void ReplaceAll(std::string& text, std::string_view pattern, std::string_view replacement) {
  if (pattern.empty()) return;
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, from)) {
    out.append(text, from, at - from);
    out.append(replacement);
    from = at + pattern.size();
  }
  if (from == 0) return;
  out.append(text, from, std::string::npos);
  text.swap(out);
}

// The first match of pattern in text at or after from (ASCII letters ignoring case), or -1.
std::int64_t FindIgnoringAsciiCase(std::string_view text, std::size_t from, std::string_view pattern) {
  if (from > text.size()) return -1;
  TextSearchContext context;
  InitTextSearch(&context, pattern.data(), static_cast<std::int32_t>(pattern.size()), true);
  const std::int32_t found =
      FindText(&context, text.data() + from, static_cast<std::int32_t>(text.size() - from));
  return found < 0 ? -1 : static_cast<std::int64_t>(from) + found;
}

// The offset after the first n characters of text, at most its size.
std::size_t CharacterOffset(std::string_view text, std::size_t n) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (!IsUTF8Continuation(static_cast<unsigned char>(text[at])) && characters++ == n) return at;
  }
  return text.size();
}

bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::string ChangeCaseThroughWide(std::string_view text, int mode) {
  Handle wide = UTF8ToWideHandle(text.data(), text.size(), mode);
  const std::size_t units = GetHandleSize(wide) / sizeof(char16_t);
  std::string out = WideToUTF8(reinterpret_cast<const char16_t*>(*wide), units);
  DisposeHandle(wide);
  return out;
}

namespace {

bool sInlineErrors = false;
bool sHTMLErrors = false;
const ProcessStateReset kResetEmbeddedErrors([] { sInlineErrors = sHTMLErrors = false; });

std::string EscapedHTML(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else out += c;
  }
  return out;
}

// What a failing expression leaves in the text (logged instead when errors are not shown).
std::string EmbeddedErrorText(const std::string& message) {
  if (!sInlineErrors) {
    LogMessage("[ERROR] Error in embedded expression: %s", message.c_str());
    return {};
  }
  if (sHTMLErrors) return "<span class=\"error\">" + EscapedHTML(message) + "</span>";
  static const std::string kWarning = "\xE2\x9A\xA0\xEF\xB8\x8F";
  return kWarning + message + kWarning;
}

}  // namespace

StInlineEmbeddedErrors::StInlineEmbeddedErrors(bool html) : mSavedInline(sInlineErrors), mSavedHTML(sHTMLErrors) {
  sInlineErrors = true;
  sHTMLErrors = html;
}

StInlineEmbeddedErrors::~StInlineEmbeddedErrors() {
  sInlineErrors = mSavedInline;
  sHTMLErrors = mSavedHTML;
}

std::string ExpandEmbeddedExpressions(std::string_view text, std::string_view start, std::string_view end,
                                      CNameTable* names) {
  std::string out(text);
  if (start.empty() || end.empty()) return out;
  std::size_t from = 0;
  while (true) {
    const std::size_t open = out.find(start, from);
    if (open == std::string::npos) break;
    const std::size_t close = out.find(end, open + start.size());
    if (close == std::string::npos || close - open > kEmbeddedExpressionLimit) break;
    std::string expression = out.substr(open + start.size(), close - open - start.size());
    while (!expression.empty() && (expression.back() == ' ' || expression.back() == '\t' ||
                                   expression.back() == '\n' || expression.back() == '\r'))
      expression.pop_back();
    std::string replacement;
    if (!expression.empty()) {
      CParser parser;  // a nested evaluation needs its own parser
      ScriptValue value;
      parser.ParseExpression(expression.c_str(), value, names);
      if (value.IsError()) {
        replacement = EmbeddedErrorText(std::string(ScriptErrorText(value.payload.code)));
      } else if (value.IsText()) {
        replacement.assign(value.Text());
      } else {
        char buffer[kEmbeddedValueLimit];
        ValueToCString(parser.Modes(), value, buffer, sizeof buffer);
        replacement = buffer;
      }
      value.Clear();
    }
    out.replace(open, close + end.size() - open, replacement);
    from = open + replacement.size();
  }
  return out;
}

void IntrinsicChar(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  double x = 0;
  if (!NumberArgument(parser, args, 0, x)) return;
  const auto code = static_cast<std::uint32_t>(SaturatingInt64(x));
  if (code == 0) {
    LogMessage("[ERROR] Char() called for NUL");
    result->SetText("");
  } else if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    LogMessage("[ERROR] Char() called for invalid codepoint %x", code);
    result->SetText("");
  } else {
    result->SetText(EncodeUTF8(code));
  }
}

void IntrinsicConcat(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  Join(parser, args, result, 0, false, false);
}

void IntrinsicConcatWith(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (CheckArgumentCount(parser, args, 1)) Join(parser, args, result, 1, true, true);
}

void IntrinsicConcatAllWith(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (CheckArgumentCount(parser, args, 1)) Join(parser, args, result, 1, true, false);
}

void IntrinsicCountLines(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  ScriptValue& value = *(*args)[0];
  // A first argument without a text leaves the result unset and raises nothing.
  if (!ArgumentToText(parser, value)) return;
  char delimiter = '\n';
  if (args->Count() == 2) {
    std::string_view given;
    if (!TextArgumentView(parser, args, 1, given)) return;
    delimiter = given.empty() ? '\0' : given[0];
  }
  const std::string_view text = value.Text();
  if (text.empty()) {
    result->SetNumber(0);
    return;
  }
  std::size_t lines = 0;
  for (char c : text)
    if (c == delimiter) ++lines;
  if (text.back() != delimiter) ++lines;
  result->SetNumber(static_cast<double>(lines));
}

void IntrinsicLength(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  std::string_view text;
  if (!MeasuredText(parser, args, result, text)) return;
  double flag = 0;
  if (args->Count() > 1 && !NumberArgument(parser, args, 1, flag)) return;
  result->SetNumber(static_cast<double>(flag != 0 ? text.size() : UTF8CharacterCount(text)));
}

void IntrinsicByteLength(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  std::string_view text;
  if (MeasuredText(parser, args, result, text)) result->SetNumber(static_cast<double>(text.size()));
}

namespace {

// A word of eight bytes below 0x80 with its ASCII letters in upper case (upper) or lower
// case: a lane from 'a' (or 'A') up gets its high bit from the first sum, a lane past 'z'
// (or 'Z') from the second, neither sum carrying into the next lane; the letters between
// have their case bit (0x20) flipped.
std::uint64_t CaseChangedWord(std::uint64_t word, bool upper) {
  const std::uint64_t start = upper ? 'a' : 'A';
  const std::uint64_t fromUp = (0x80 - start) * kByteLanes;
  const std::uint64_t pastUp = (0x80 - (start + 26)) * kByteLanes;
  return word ^ ((((word + fromUp) ^ (word + pastUp)) & kLaneHighBits) >> 2);
}

// The text's size bytes from from written to to (the same place or another) with their
// ASCII letters in upper case (upper) or lower case, eight bytes at a time; the bytes' high
// bits gathered, which are 0 for an ASCII text.
std::uint64_t ChangeASCIICase(const char* from, char* to, std::size_t size, bool upper) {
  std::uint64_t high = 0;
  const auto changed = [&](std::uint64_t word) {
    high |= word;
    return CaseChangedWord(word, upper);
  };
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) WordAsBytes(changed(BytesAsWord(from + at, 8)), to + at, 8);
  const std::size_t tail = size - at;
  WordAsBytes(changed(BytesAsWord(from + at, tail)), to + at, tail);
  return high & kLaneHighBits;
}

}  // namespace

bool SetASCIICaseResult(ScriptValue* result, std::string_view text, bool upper) {
  // The high bits are gathered in the pass that writes: a text with one is refused once
  // written.
  if (!ChangeASCIICase(text.data(), result->SetTextOfSize(text.size()), text.size(), upper)) return true;
  result->Clear();
  return false;
}

bool ChangeASCIICaseInPlace(char* text, std::size_t size, bool upper) {
  // A text of at most eight bytes is one word: tested and changed in one read and one write.
  if (size <= 8) {
    const std::uint64_t word = BytesAsWord(text, size);
    if (word & kLaneHighBits) return false;
    WordAsBytes(CaseChangedWord(word, upper), text, size);
    return true;
  }
  if (!IsASCII(text, size)) return false;
  ChangeASCIICase(text, text, size, upper);
  return true;
}

void IntrinsicLower(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  std::string_view text;
  if (!TextArgumentView(parser, args, 0, text)) return;
  if (!SetASCIICaseResult(result, text, false)) result->SetText(ChangeCaseThroughWide(text, kCaseLower));
}

void IntrinsicProper(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  std::string_view text;
  if (TextArgumentView(parser, args, 0, text)) result->SetText(ChangeCaseThroughWide(text, kCaseProper));
}

void IntrinsicPad(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 2)) return;
  std::string_view given;
  double widthNumber = 0;
  if (!TextArgumentView(parser, args, 0, given) || !NumberArgument(parser, args, 1, widthNumber)) return;
  std::string text(given);
  if (text.size() > kPadTextLimit)
    text.resize(UTF8CutLength(reinterpret_cast<const unsigned char*>(text.data()), kPadTextLimit));
  const std::size_t width = static_cast<std::uint8_t>(SaturatingInt64(widthNumber));

  std::string_view option;
  char padChar = ' ';
  if (OptionalText(parser, args, 2, option) && option.size() == 1)
    padChar = option[0];
  else if (!text.empty() && std::isdigit(static_cast<unsigned char>(text.back())))
    padChar = '0';
  char justify = padChar == '0' ? 'R' : 'L';
  if (OptionalText(parser, args, 3, option) && !option.empty() && (option[0] == 'L' || option[0] == 'R'))
    justify = option[0];

  if (text.size() >= width) {
    result->SetText(std::string_view(text).substr(0, width));  // may split a character
    return;
  }
  const std::string padding(width - text.size(), padChar);
  result->SetText(justify == 'L' ? text + padding : padding + text);
}

void IntrinsicPositionInText(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 2)) return;
  std::string text, pattern;
  if (!TextArgument(parser, args, 0, text) || !TextArgument(parser, args, 1, pattern)) return;
  std::int32_t start = 0;
  if (args->Count() > 2 && !TruncatedArgument(parser, args, 2, start)) return;
  double flag = 0;
  if (args->Count() > 3 && !NumberArgument(parser, args, 3, flag)) return;
  const std::size_t start0 = start > 1 ? static_cast<std::size_t>(start - 1) : 0;

  if (flag != 0 || (IsASCII(text.data(), text.size()) && IsASCII(pattern.data(), pattern.size()))) {
    const std::int64_t found = FindIgnoringAsciiCase(text, start0, pattern);
    result->SetNumber(found < 0 ? 0 : static_cast<double>(found + 1));
    return;
  }
  const std::size_t from = CharacterOffset(text, start0);
  const std::int64_t found = FindIgnoringAsciiCase(text, from, pattern);
  if (found < 0) {
    result->SetNumber(0);
    return;
  }
  const std::string_view before(text.data() + from, static_cast<std::size_t>(found) - from);
  result->SetNumber(static_cast<double>(UTF8CharacterCount(before) + start0 + 1));
}

void IntrinsicReplace(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 3)) return;
  std::string text, pattern, replacement;
  if (!TextArgument(parser, args, 0, text) || !TextArgument(parser, args, 1, pattern) ||
      !TextArgument(parser, args, 2, replacement))
    return;
  ReplaceAll(text, pattern, replacement);
  result->SetText(text);
}

void IntrinsicEsc(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  ScriptValue& value = *(*args)[0];
  if (!ArgumentToText(parser, value)) {
    ReportError(parser, kErrTypeConversion);
    return;
  }
  std::string text(value.Text());
  ReplaceAll(text, "\\", "\\\\");
  ReplaceAll(text, "`", "\\`");
  ReplaceAll(text, "\"", "\\\"");
  result->SetText(text);
}

void IntrinsicTrim(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  std::string_view text;
  if (!TextArgumentView(parser, args, 0, text)) return;
  // With a second argument (whatever its value) every kind of white space goes.
  const bool allWhiteSpace = args->Count() >= 2;
  auto trimmed = [allWhiteSpace](char c) { return allWhiteSpace ? IsWhiteSpace(c) : c == ' '; };
  while (!text.empty() && trimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && trimmed(text.back())) text.remove_suffix(1);
  result->SetText(text);
}

void IntrinsicInsertVars(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  std::string text;
  if (!TextArgument(parser, args, 0, text)) return;
  std::string start = "<<", end = ">>";
  if (args->Count() == 3) {
    for (std::int32_t i = 1; i <= 2; ++i) {
      if (!ValueToText(parser->Modes(), *(*args)[i], kFormatDefault, 0)) {
        ReportError(parser, kErrTypeConversion);
        return;
      }
    }
    start.assign((*args)[1]->Text());
    end.assign((*args)[2]->Text());
  }
  // Empty or equal delimiters: nothing is done and the result stays as the caller set it.
  if (start.empty() || end.empty() || start == end) return;
  // A text whose expressions rebuild this call would nest without end.
  const StTextEvaluation nesting;
  if (!nesting.Entered()) {
    result->SetError(kErrStackLimit);
    return;
  }
  // The expressions see the caller's names through a scope of their own, which takes
  // whatever they declare and goes with it.
  auto* scope = new CNameTable(parser->mNames, "InsertVars");
  std::string expanded = ExpandEmbeddedExpressions(text, start, end, scope);
  scope->DisposeAll();
  result->SetText(expanded);
}

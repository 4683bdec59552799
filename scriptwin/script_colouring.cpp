/*
 * Turns a script's text into styled ranges, a list of its handlers and its first error. Scripts go
 * through the real compiler in check-only mode, whose token reports a subclass converts from line
 * positions to offsets in the whole text. Text that looks like markup or JSON goes to a lexer
 * instead and is mapped to the same palette. The remaining functions find the line an error
 * message names and that line's range.
 */
#include "scriptwin/script_colouring.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "controls/markup_lexers.h"
#include "script/compiler/compiler.h"
#include "script/compiler/script_name_tables.h"
#include "script/error_codes.h"
#include "script/name_table.h"
#include "script/token_kinds.h"

namespace {

// The palette of styles 0 to 14 (0x00BBGGRR).
constexpr std::array<ColourRef, 15> kPalette = {0x000000, 0x0000d0, 0xa30009, 0xb95700, 0x006f00,
                                               0xff00ff, 0xff00ff, 0x0058ad, 0x984d98, 0xff0000,
                                               0xff0000, 0xbb0099, 0x000044, 0x9b02ba, 0x000000};

// These numbers are indexes into kPalette and also the style values stored in the ranges.
constexpr std::int16_t kCommentStyle = 1, kKeywordStyle = 2, kIdentifierStyle = 3, kConstantStyle = 4,
                       kErrorStyle = 7, kPropertyStyle = 8, kCallStyle = 9, kHandlerStyle = 10,
                       kHereWordStyle = 13;

std::int16_t StyleOfToken(std::int32_t kind) {
  switch (kind) {
    case kTokenColourComment: return kCommentStyle;
    case kTokenColourText:
    case kTokenColourDate:
    case kTokenColourNumber:
    case kTokenColourConstant: return kConstantStyle;
    case kTokenColourError: return kErrorStyle;
    case kTokenColourProperty: return kPropertyStyle;
    case kTokenColourHereWord: return kHereWordStyle;
    case kTokenCall: return kCallStyle;
    case kTokenIdentifier:
    case kTokenDeclaredName: return kIdentifierStyle;
    case kTokenUnknown:
    case kTokenEnd:
    case kTokenLiteral:
    case kTokenEndOfScript:
    case kTokenOpenBracket:
    case kTokenCloseBracket: return 0;
    // The cases above take out the kinds that are not keywords; what remains between the two
    // bounds gets the keyword style, and kinds outside them get none.
    default: return kind >= kTokenOpenParen && kind <= kLastKeywordToken ? kKeywordStyle : 0;
  }
}

bool IsName(std::int32_t kind) {
  return kind == kTokenIdentifier || kind == kTokenDeclaredName || kind == kTokenCall ||
         kind == kTokenColourConstant || kind == kTokenColourProperty;
}

// The compiler with its token report taken into styled ranges of the whole text.
class CColouringCompiler : public CCompiler {
 public:
  explicit CColouringCompiler(const std::string& text) : mWhole(text) {
    mColouring = true;
    // Check-only: every line is read and nothing runs (a property's value is not computed).
    mCheckOnly = true;
    mNoFileAccess = true;
    mNoDocumentAccess = true;
    // Records where each line starts: "a\nbc" gives 0 and 2. With <= an empty text still has one
    // line, and a final line break starts one more, empty line.
    for (std::size_t at = 0; at <= text.size();) {
      mLineStarts.push_back(at);
      const std::size_t end = text.find('\n', at);
      if (end == std::string::npos) break;
      at = end + 1;
    }
  }

  void ReportToken(std::int32_t kind, std::int32_t first, std::int32_t last) override {
    std::int16_t style = StyleOfToken(kind);
    // "on [public] Name": the name is a handler's.
    const bool afterOn = mLast == kTokenOn || (mLast == kTokenPublic && mBeforeLast == kTokenOn);
    // The style is replaced before the range is added, so the name after "on" is coloured as a
    // handler and listed with its line.
    if (afterOn && IsName(kind)) {
      style = kHandlerStyle;
      result.handlers.push_back({Text(first, last), mLineNumber});
    }
    // The history moves on even for tokens without a style, as the handler test looks at the two
    // kinds directly before the name.
    mBeforeLast = mLast;
    mLast = kind;
    Add(first, last, style);
  }

  void SetError(ScriptErrorCode code) override {
    // Only the first error is marked and described. The test reads mError, so it must come before
    // the base call below, which is handed the code.
    if (code != kScriptNoError && mError == kScriptNoError && !mErrorMarked) {
      mErrorMarked = true;
      result.error = std::string(ScriptErrorText(code)) + " at line " + std::to_string(mLineNumber);
      std::vector<StyleRange>& ranges = result.ranges;
      // True when the current token has characters of its own to mark.
      if (Offset(mTokenStart) < Offset(mPos - 1)) {
        Add(mTokenStart, mPos - 1, kErrorStyle);
      } else if (!ranges.empty() && ranges.back().start >= Offset(-1)) {
        // At the end of a line the error lies with the line's last token.
        ranges.back().style = kErrorStyle;
      }
    }
    CCompiler::SetError(code);
  }

  ScriptColouring result;

 private:
  // Converts an index within the current line to an offset in the whole text. Reports name the
  // character before a token, hence the + 1: in a line that starts at 10, a report from -1 to 3
  // covers offsets 10 to 14, the end excluded. Results are clamped to the text.
  std::size_t Offset(std::int32_t index) const {
    const std::size_t line = std::size_t(std::max(1, mLineNumber)) - 1;
    const std::size_t start = line < mLineStarts.size() ? mLineStarts[line] : mWhole.size();
    return std::min(mWhole.size(), start + std::size_t(std::max(0, index + 1)));
  }
  std::string Text(std::int32_t first, std::int32_t last) const {
    const std::size_t from = Offset(first), to = Offset(last);
    return from < to ? mWhole.substr(from, to - from) : std::string();
  }
  // A report names the character before the token's first and its last (line indexes).
  void Add(std::int32_t first, std::int32_t last, std::int16_t style) {
    std::vector<StyleRange>& ranges = result.ranges;
    const std::size_t start = Offset(first), to = Offset(last);
    if (style == kErrorStyle) {
      // The token in error takes over the ranges it overlaps.
      while (!ranges.empty() && ranges.back().start >= start) ranges.pop_back();
      // A range that began before the error is shortened to end where the error starts.
      if (!ranges.empty()) ranges.back().end = std::min(ranges.back().end, start);
    }
    // Starting no earlier than the end of the last range keeps the list sorted and free of
    // overlaps. After a range that ends at 8, a report from 5 to 12 adds 8 to 12; one that lies
    // wholly before 8 adds nothing.
    const std::size_t from = ranges.empty() ? start : std::max(start, ranges.back().end);
    if (from < to && style != 0) ranges.push_back({from, to, style});
  }

  // Held by reference, so the text must outlive the compiler.
  const std::string& mWhole;
  std::vector<std::size_t> mLineStarts;
  std::int32_t mLast = 0, mBeforeLast = 0;
  bool mErrorMarked = false;
};

// Bytes from 0x80 up count as blank, so a UTF-8 byte order mark before the first character is
// skipped.
bool Blank(unsigned char c) { return c <= 0x20 || c >= 0x80; }

}  // namespace

ColourRef ScriptStyleColour(std::int16_t style) {
  return style >= 0 && std::size_t(style) < kPalette.size() ? kPalette[std::size_t(style)] : 0;
}

ColourRef ScriptPaletteColour(std::int16_t style) { return style == 12 ? 0x4040ff : ScriptStyleColour(style); }

std::string ForeignLexerFor(std::string_view text) {
  // With at least 11 bytes, index 10 is valid even when the loop below skips ten blanks.
  if (text.size() <= 10) return {};
  std::size_t at = 0;
  while (at < 10 && Blank(static_cast<unsigned char>(text[at]))) ++at;
  switch (text[at]) {
    case '<': return at + 1 < text.size() && text[at + 1] == '?' ? "xml" : "hypertext";
    case '{': return "json";
    case '-': return "null";
    default: return {};
  }
}

ScriptColouring ColouriseScript(const std::string& text) {
  ScriptColouring colouring;
  colouring.lexer = ForeignLexerFor(text);
  if (!colouring.lexer.empty()) {
    // Markup and JSON: their lexer's styles drawn in the palette's colours.
    for (const LexedRun& run : LexMarkup(text, colouring.lexer)) {
      const int entry = LexerStylePaletteEntry(colouring.lexer, run.style);
      // Runs without a palette entry get no range.
      if (entry > 0) colouring.ranges.push_back({run.start, run.end, static_cast<std::int16_t>(entry)});
    }
    return colouring;
  }
  // Comes before props is built from the keyword table.
  InitScriptNameTables();
  // The script's handlers and properties land in props, which forgets them when it goes:
  // they are disposed once the compiler, which may still refer to them, has gone.
  CNameTable props(gScriptStatementKeywords, "props");
  {
    CColouringCompiler compiler(text);
    std::string ignored;  // check-only drops each line's error; the first is kept above
    compiler.Compile(text, &props, ignored);
    // Takes the result out before the block ends and the compiler is destroyed.
    colouring = std::move(compiler.result);
  }
  props.DisposeItems();
  return colouring;
}

// Reads back the line number that SetError put into its message. The last " at line " counts, in
// case the message contains those words itself, and 9 is its length. Without it the result is 0.
std::int32_t ErrorLineOf(const std::string& errorText) {
  const std::size_t at = errorText.rfind(" at line ");
  if (at == std::string::npos) return 0;
  return std::int32_t(std::strtol(errorText.c_str() + at + 9, nullptr, 10));
}

// Lines count from 1 and the range leaves out the line break. A line past the end gives an empty
// range at the end of the text, a line below 1 an empty range at its start.
StyleRange LineRange(const std::string& text, std::int32_t line) {
  std::size_t start = 0;
  for (std::int32_t n = 1; n < line; ++n) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) return {text.size(), text.size(), 0};
    start = end + 1;
  }
  if (line < 1) return {0, 0, 0};
  const std::size_t end = text.find('\n', start);
  return {start, end == std::string::npos ? text.size() : end, 0};
}

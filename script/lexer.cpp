// The lexer of CParser: cuts the text of an expression or of one script line into tokens.
// Names are resolved through the parser's name table as they are read, so a name token
// carries what it names: an operator word or keyword (its token number), a callable (its
// descriptor in mCallee), a value or, in tree mode, a reference to the identifier. Literals
// (texts, numbers, dates) become operands in the parser's slots.
//
// Token positions: mTokenStart is the index of the token's first character, less one and
// less the line offset (the compiler turns it into "line N, character C").
#include <cstring>
#include <string>

#include "foundation/num_formatter.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/str_case.h"
#include "script/identifier.h"
#include "script/lexer_hooks.h"
#include "script/parser.h"
#include "script/token_kinds.h"

namespace {

ObjectFunctionFactory sObjectFunctionFactory = nullptr;
void* sCompiledHandlerRoutine = nullptr;
const ProcessStateReset kResetLexerHooks([] {
  sObjectFunctionFactory = nullptr;
  sCompiledHandlerRoutine = nullptr;
});

}  // namespace

void* const& gCompiledHandlerRoutine = sCompiledHandlerRoutine;
void SetCompiledHandlerRoutine(void* routine) { sCompiledHandlerRoutine = routine; }
void SetObjectFunctionFactory(ObjectFunctionFactory factory) { sObjectFunctionFactory = factory; }
ObjectFunctionFactory InstalledObjectFunctionFactory() { return sObjectFunctionFactory; }

namespace {

// A text literal line (with the line feed added at a line break) holds at most this many
// bytes; one more is error 33.
constexpr std::int32_t kLiteralLineLimit = 2047;
constexpr ScriptErrorCode kErrLiteralLineTooLong = 33;
// A here-document's delimiter word: 1 to 16 characters.
constexpr std::size_t kHereWordLimit = 16;
// Kind Lex's operator step gives "/*": the comment is skipped and lexing starts again.
constexpr std::int32_t kLexAgain = -1;

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsNameStart(unsigned char c) { return IsLetter(c) || c == '_'; }
bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsHexLetter(unsigned char c) { return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A UTF-8 multi-byte thousands separator matches whole or not at all (a lone lead byte
// must stay an operator byte).
std::size_t ThousandsSeparatorAt(const char* text) {
  const std::size_t length = ThousandsSeparator[0];
  if (length == 0 || length > 2) return 0;
  return std::memcmp(text, ThousandsSeparator + 1, length) == 0 ? length : 0;
}

}  // namespace

void CParser::NoteHandlerCaller(CIdentifier*) {}

std::int32_t CParser::TokenStartAt(std::int32_t index) const { return index + 1 - mLineOffset - 2; }

void CParser::Colour(std::int32_t kind, std::int32_t first, std::int32_t last) {
  if (mColouring) ReportToken(kind, first, last);
}

ScriptValue* CParser::LexicalError(ScriptErrorCode code, const unsigned char* failingName) {
  if (failingName) std::memcpy(mFailingName, failingName, std::size_t(failingName[0]) + 1);
  Colour(kTokenColourError, mTokenStart, mPos - 1);
  SetError(code);
  return MakeOperand(kOperandError, code, nullptr);
}

// ---- Tokens ----

void CParser::NextToken() {
  if (mToken == kTokenEnd || mToken == kTokenEndOfScript) return;
  Lex(mToken, mTokenOperand);
  if (!mColouring || mToken == kTokenEnd) return;
  const ScriptValue* operand = mTokenOperand;
  if (operand && operand->kind == kValueError) return;  // reported as 92 by the lexer
  std::int32_t reported = mToken;
  if (mToken == kTokenLiteral && operand) {
    if (operand->kind == kValueText) {
      if (mContinuedLiteral != 0) return;  // the colouring code reported its lines itself
      reported = kTokenColourText;
    } else if (operand->kind == kValueNumber) {
      reported = kTokenColourNumber;
    } else if (operand->kind == kValueDate) {
      reported = kTokenColourDate;
    }
  } else if (mToken == kTokenIdentifier && operand && operand->kind == kValueConst) {
    reported = kTokenColourConstant;
  } else if (mToken == kTokenDeclaredName) {
    const bool property = mDeclaringProperty || (operand && operand->payload.identifier &&
                                                 operand->payload.identifier->mProperty);
    if (mDeclarationKind == kDeclareConstant)
      reported = kTokenColourConstant;
    else if (property)
      reported = kTokenColourProperty;
  }
  ReportToken(reported, mTokenStart, mPos - 1);
}

void CParser::Expect(std::int32_t kind) {
  if (mToken == kind) {
    NextToken();
    return;
  }
  switch (kind) {
    case kTokenOpenParen: SetError(kErrExpectedOpenParen); break;
    case kTokenCloseParen: SetError(kErrExpectedCloseParen); break;
    case kTokenRangeTo: SetError(kErrExpectedEllipsis); break;
    default: SetError(kErrSyntax); break;
  }
}

void CParser::Lex(std::int32_t& kind, ScriptValue*& operand) {
  operand = nullptr;
  mTokenStart = mPos - 2;
  mContinuedLiteral = 0;
  mDeclaredNewIdentifier = false;
  if (!mText) {
    kind = kTokenEnd;
    return;
  }
  for (;;) {
    if (mInBlockComment) {
      const std::int32_t commentStart = mTokenStart;
      const bool closed = SkipBlockComment();
      Colour(kTokenColourComment, commentStart, mPos - 1);
      if (!closed) {
        kind = kTokenEnd;
        return;
      }
    }
    while (IsBlank(static_cast<unsigned char>(mText[mPos]))) ++mPos;
    mTokenStart = TokenStartAt(mPos);
    const unsigned char c = static_cast<unsigned char>(mText[mPos]);
    const unsigned char next = c ? static_cast<unsigned char>(mText[mPos + 1]) : 0;
    if (c == 0 || c == ';') {
      kind = kTokenEnd;
    } else if (IsNameStart(c)) {
      LexName(kind, operand);
    } else if (c == '"' || c == '`' || c == 0x1C) {
      LexText(kind, operand);
    } else if (c == '<' && next == '<') {
      LexHereDocument(kind, operand);
    } else if (c == '\'') {
      LexDate(kind, operand);
    } else if (c == '#' || c == '.' || IsDigit(c)) {
      LexNumber(kind, operand);
    } else {
      LexOperator(kind);
      if (kind == kLexAgain) continue;
    }
    return;
  }
}

bool CParser::SkipBlockComment() {
  for (;;) {
    const char c = mText[mPos];
    if (c == 0) return false;
    ++mPos;
    if (c == '*' && mText[mPos] == '/') {
      ++mPos;
      mInBlockComment = false;
      return true;
    }
  }
}

void CParser::LexOperator(std::int32_t& kind) {
  const auto at = [this](std::int32_t offset) { return static_cast<unsigned char>(mText[mPos + offset]); };
  const unsigned char c = at(0), next = at(1);
  // Consumes count bytes as a token of kind k.
  const auto take = [&](std::int32_t count, std::int32_t k) {
    mPos += count;
    kind = k;
  };
  switch (c) {
    case '(': return take(1, kTokenOpenParen);
    case ')': return take(1, kTokenCloseParen);
    case '[': return take(1, kTokenOpenBracket);
    case ']': return take(1, kTokenCloseBracket);
    case '+': return next == '=' ? take(2, kTokenAddAssign) : take(1, kTokenPlus);
    case '-': return take(1, kTokenMinus);
    case '*': return take(1, kTokenTimes);
    case ',': return take(1, kTokenComma);
    case '/':
      if (next == '/') {
        const std::int32_t end = mPos + std::int32_t(std::strlen(mText + mPos));
        mPos = end;
        Colour(kTokenColourComment, mTokenStart, end - 1);
        kind = kTokenEnd;
        return;
      }
      if (next == '*') {
        mInBlockComment = true;
        return take(2, kLexAgain);
      }
      return take(1, kTokenDivide);
    case '=': return next == '=' ? take(2, kTokenExactEqual) : take(1, kTokenEqual);
    case '<':
      if (next == '=') return take(2, kTokenLessEqual);
      return next == '>' ? take(2, kTokenNotEqual) : take(1, kTokenLess);
    case '>': return next == '=' ? take(2, kTokenGreaterEqual) : take(1, kTokenGreater);
    case '!': return next == '=' ? take(2, kTokenNotEqual) : take(1, kTokenNot);
    // "&&" and "||" are the same operators as "&" and "|".
    case '&': return take(next == '&' ? 2 : 1, kTokenAnd);
    case '|': return take(next == '|' ? 2 : 1, kTokenOr);
    case 0xC2: return next == 0xB1 ? take(2, kTokenRange) : take(1, kTokenUnknown);  // "±"
    case 0xE2:
      if (next == 0x89) {
        switch (at(2)) {
          case 0xA0: return take(3, kTokenNotEqual);      // "≠"
          case 0xA4: return take(3, kTokenLessEqual);     // "≤"
          case 0xA5: return take(3, kTokenGreaterEqual);  // "≥"
          default: break;
        }
      } else if (next == 0x80 && at(2) == 0xA6) {
        return take(3, kTokenRangeTo);  // "…"
      }
      return take(1, kTokenUnknown);
    default: return take(1, kTokenUnknown);
  }
}

// ---- Numbers ----

void CParser::LexNumber(std::int32_t& kind, ScriptValue*& operand) {
  const bool hex = mText[mPos] == '#';
  if (hex) ++mPos;
  const bool commaDecimal = DecimalSeparator == ',';
  const bool commaThousands = ThousandsSeparator[0] == 1 && ThousandsSeparator[1] == ',';
  std::string digits;
  for (;;) {
    const unsigned char c = static_cast<unsigned char>(mText[mPos]);
    if (c == 0) break;
    if (IsDigit(c) || (hex && IsHexLetter(c))) {
      digits.push_back(static_cast<char>(AsciiUpper(c)));
      ++mPos;
      continue;
    }
    if (c == ',') {
      // Inside a call's argument list a comma always separates arguments.
      if (mArgDepth > 0 || !(commaDecimal || commaThousands)) break;
      digits.push_back(',');
      ++mPos;
      continue;
    }
    if (c == DecimalSeparator) {
      digits.push_back(static_cast<char>(c));
      ++mPos;
      continue;
    }
    // Inside a call's argument list "." is the decimal separator whatever the locale.
    if (c == '.' && commaDecimal && mArgDepth > 0) {
      digits.push_back(',');
      ++mPos;
      continue;
    }
    // An ASCII thousands separator is kept (also a "." one); a two-byte one is dropped.
    const std::size_t separator = ThousandsSeparatorAt(mText + mPos);
    if (separator == 1) digits.push_back(static_cast<char>(c));
    if (separator != 0) {
      mPos += std::int32_t(separator);
      continue;
    }
    if (c != '.') break;
    digits.push_back(commaDecimal && !commaThousands ? ',' : '.');
    ++mPos;
  }
  double number = 0;
  if (hex) {
    std::uint32_t value = 0;  // wraps past eight digits, as a 32-bit accumulator does
    for (const char digit : digits) {
      if (IsDigit(static_cast<unsigned char>(digit)))
        value = value * 16 + std::uint32_t(digit - '0');
      else if (IsHexLetter(static_cast<unsigned char>(digit)))
        value = value * 16 + std::uint32_t(digit - 'A' + 10);
    }
    number = value;
  } else {
    Str255 text;
    CToPStr(digits.c_str(), text, 255);
    number = CNumFormatter::ParseNumber(9, text);
  }
  kind = kTokenLiteral;
  operand = MakeOperand(kOperandNumber, number, nullptr);
}

// ---- Text, here-document and date literals ----

void CParser::LexText(std::int32_t& kind, ScriptValue*& operand) {
  const char closer = mText[mPos++];
  std::string text;
  std::int32_t lineBytes = 0;  // bytes of the literal on the current line
  bool tooLong = false;
  const auto add = [&](char c) {
    if (tooLong) return;
    if (++lineBytes > kLiteralLineLimit) {
      tooLong = true;
      return;
    }
    text.push_back(c);
  };
  kind = kTokenLiteral;
  for (;;) {
    char c = mText[mPos];
    if (c == 0) {
      if (!ReadNextLine()) {
        operand = LexicalError(kErrUnterminatedQuote, nullptr);
        return;
      }
      mContinuedLiteral = mPos;
      lineBytes = 0;
      add('\n');
      continue;
    }
    ++mPos;
    if (c == closer) break;
    if (c == '\\' && mText[mPos] != 0) {
      c = mText[mPos++];
      if (c == 'n')
        c = '\n';
      else if (c == 'r')
        c = '\r';
      else if (c == 't')
        c = '\t';
    }
    add(c);
  }
  if (tooLong) {
    operand = LexicalError(kErrLiteralLineTooLong, nullptr);
    return;
  }
  operand = MakeOperand(kOperandText, 0, text.c_str());
}

void CParser::LexHereDocument(std::int32_t& kind, ScriptValue*& operand) {
  kind = kTokenLiteral;
  const std::int32_t open = mPos;
  const std::int32_t wordStart = open + 2;
  std::int32_t wordEnd = wordStart;
  for (char c = mText[wordEnd]; c != 0 && c != ' ' && c != '\t' && c != '\n'; c = mText[++wordEnd]) {
  }
  const std::string word(mText + wordStart, std::size_t(wordEnd - wordStart));
  if (word.empty() || word.size() > kHereWordLimit || IsBlank(static_cast<unsigned char>(word[0]))) {
    mPos = wordEnd;
    operand = LexicalError(kErrUnterminatedQuote, nullptr);
    return;
  }
  Colour(kTokenColourHereWord, mTokenStart, wordEnd - 1);
  // The body starts after the word and the one character that follows it.
  const std::int32_t bodyStart = mText[wordEnd] ? wordEnd + 1 : wordEnd;
  const char* close = std::strstr(mText + bodyStart, word.c_str());
  if (close) {
    const std::int32_t closeAt = std::int32_t(close - mText);
    if (closeAt - bodyStart > kLiteralLineLimit) {
      mPos = closeAt + std::int32_t(word.size());
      operand = LexicalError(kErrLiteralLineTooLong, nullptr);
      return;
    }
    const std::string body(mText + bodyStart, std::size_t(closeAt - bodyStart));
    Colour(kTokenColourText, TokenStartAt(bodyStart), closeAt - 1);
    mPos = closeAt + std::int32_t(word.size());
    Colour(kTokenColourHereWord, TokenStartAt(closeAt), mPos - 1);
    operand = MakeOperand(kOperandText, 0, body.c_str());
    return;
  }
  // The body goes on over the following lines, without escapes, up to a line that is
  // exactly the word. The line break after the first line belongs to the body unless it is
  // the one character that follows the word.
  std::string body(mText + bodyStart);
  bool tooLong = std::int32_t(body.size()) > kLiteralLineLimit;
  bool breakInBody = mText[wordEnd] != 0;
  mPos = bodyStart + std::int32_t(body.size());
  for (;;) {
    if (!ReadNextLine()) {
      operand = LexicalError(kErrUnterminatedQuote, nullptr);
      return;
    }
    mContinuedLiteral = mPos;
    const char* line = mText + mPos;
    const std::size_t length = std::strcspn(line, "\r\n");
    if (breakInBody) body.push_back('\n');
    breakInBody = true;
    if (length == word.size() && std::memcmp(line, word.data(), length) == 0) {
      mPos += std::int32_t(length);
      break;
    }
    if (std::int32_t(length) + 1 > kLiteralLineLimit) tooLong = true;
    body.append(line, length);
    mPos += std::int32_t(std::strlen(line));
  }
  if (tooLong) {
    operand = LexicalError(kErrLiteralLineTooLong, nullptr);
    return;
  }
  operand = MakeOperand(kOperandText, 0, body.c_str());
}

void CParser::LexDate(std::int32_t& kind, ScriptValue*& operand) {
  kind = kTokenLiteral;
  const std::int32_t start = ++mPos;
  const char* close = std::strchr(mText + start, '\'');
  if (!close) {
    mPos = start + std::int32_t(std::strlen(mText + start));
    operand = LexicalError(kErrUnterminatedQuote, nullptr);
    return;
  }
  const std::size_t length = std::size_t(close - (mText + start));
  mPos = start + std::int32_t(length) + 1;
  if (length > std::size_t(kLiteralLineLimit)) {
    operand = LexicalError(kErrLiteralLineTooLong, nullptr);
    return;
  }
  // No date is longer than a Str255; a longer text reads as no date.
  Str255 text = {0};
  if (length <= 255) {
    text[0] = static_cast<unsigned char>(length);
    std::memcpy(text + 1, mText + start, length);
  }
  const Date1904 date = StartNumFormatter().ParseDate(text);
  operand = MakeOperand(kOperandDate, date, nullptr);
}

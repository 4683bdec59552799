// Token kinds of the expression and script language. The same numbers are the operator
// codes of operand-tree nodes, and the numbers of the operator words and statement keywords
// are stored in name tables as the values of those words, so none of them may change.
#pragma once

#include <cstdint>

// What CParser::Lex produces (and what tree nodes carry as their operator code).
enum TokenKind : std::int32_t {
  kTokenUnknown = 0,       // any character the language does not know (a syntax error)
  kTokenEnd = 1,           // end of text, ";" or "//"; sticky
  kTokenOpenParen = 2,     // "("
  kTokenCloseParen = 3,    // ")"
  kTokenPlus = 4,          // "+"
  kTokenMinus = 5,         // "-" (also unary minus as a token)
  kTokenTimes = 6,         // "*"
  kTokenDivide = 7,        // "/"
  kTokenIdentifier = 9,    // a name; the operand is its value or a reference to it
  kTokenLiteral = 10,      // a text, number or date constant
  kTokenCall = 11,         // a built-in function or handler; its descriptor is in mCallee
  kTokenEqual = 12,        // "="
  kTokenNotEqual = 13,     // "<>", "!=", "≠"
  kTokenLessEqual = 14,    // "<=", "≤"
  kTokenLess = 15,         // "<"
  kTokenGreaterEqual = 16, // ">=", "≥"
  kTokenGreater = 17,      // ">"
  kTokenAnd = 18,          // "&", "&&", And
  kTokenOr = 19,           // "|", "||", Or
  kTokenNot = 20,          // "!", Not
  kTokenComma = 21,        // ","; also the operator code of argument-list cells
  kTokenRange = 22,        // "±": start of a range comparison
  kTokenRangeTo = 23,      // "…" (E2 80 A6): the second part of a range comparison
  kTokenNegate = 24,       // operator code of unary minus in trees; never a token
  kTokenExactEqual = 25,   // "=="
  kTokenEndOfScript = 26,  // end of text for the statement compiler; sticky like 1
  kTokenDeclaredName = 28, // a name read while the compiler declares kinds 19 to 22 in tree mode
  kTokenOpenBracket = 85,  // "["; also the operator code of subscript nodes
  kTokenCloseBracket = 86, // "]"
  kTokenAddAssign = 107,   // "+="

  // Statement keywords (StatementWords).
  kTokenLet = 27,
  kTokenProperty = 29,
  kTokenConstant = 30,
  kTokenOn = 31,
  kTokenReturn = 32,
  kTokenEndWord = 33,      // the word "end"
  kTokenForeach = 34,
  kTokenEndfor = 37,
  kTokenWhile = 38,
  kTokenEndwhile = 39,
  kTokenIf = 40,
  kTokenElseif = 41,
  kTokenElse = 42,
  kTokenEndif = 43,
  kTokenDo = 44,
  kTokenBreak = 46,
  kTokenContinue = 47,
  kTokenUses = 106,

  // Declaration words (DeclarationWords).
  kTokenOnServer = 45,
  kTokenIn = 36,
  kTokenPublic = 96,
  kTokenElevated = 97,
  kTokenPersistent = 98,
  kTokenLocal = 99,
  kTokenShared = 100,
  kTokenLibraryFunction = 108,

  // Loop-type words (LoopTypeWords; the whole list is script/data/loop_type_words.tsv).
  kTokenLoopAccount = 51,
  kTokenLoopLogin = 76,
  kTokenLoopText = 80,
  kTokenLoopTable = 81,
  kTokenLoopArray = 82,
  kTokenLoopTextFile = 83,
  kTokenLoopContacts = 101,
  kTokenLoopAssetLog = 105,

  // Kinds reported only to the colouring hook (CParser::ReportToken), never to the parser.
  kTokenColourComment = 88,
  kTokenColourText = 89,        // text literal, or the body of a here-document
  kTokenColourDate = 90,
  kTokenColourNumber = 91,
  kTokenColourError = 92,       // a lexical error
  kTokenColourConstant = 93,    // a constant's name, or a name being declared as a constant
  kTokenColourProperty = 94,    // a property's name
  kTokenColourHereWord = 95,    // a here-document delimiter word
};

// The lowest and highest keyword token numbers (statement, declaration and loop-type words).
constexpr std::int32_t kFirstKeywordToken = 27;
constexpr std::int32_t kLastKeywordToken = 108;

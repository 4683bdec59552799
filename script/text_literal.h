// Text literals of the language: a text written so that the lexer reads it back unchanged.
#pragma once

#include <string>
#include <string_view>

// The text between the given quote (a double quote, a back quote or 0x1C) with backslashes,
// that quote, line feeds, returns and tabs escaped as the lexer reads them; zero bytes, which
// a text cannot carry, are dropped.
std::string QuotedTextLiteral(std::string_view text, char quote);

// Between a double quote when the text holds none, else a back quote when it holds none,
// else 0x1C.
std::string TextLiteral(std::string_view text);

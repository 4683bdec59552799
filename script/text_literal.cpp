/*
 * Builds the literal byte by byte, escaping as it goes, after TextLiteral has picked a quote that
 * needs the least escaping.
 */
#include "script/text_literal.h"

std::string QuotedTextLiteral(std::string_view text, char quote) {
  std::string out(1, quote);
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': break;
      default:
        if (c == quote) out += '\\';
        out += c;
    }
  }
  out += quote;
  return out;
}

std::string TextLiteral(std::string_view text) {
  char quote = '"';
  // A text holding both quotes gets 0x1C; any 0x1C inside it is then escaped.
  if (text.find('"') != std::string_view::npos) quote = text.find('`') == std::string_view::npos ? '`' : '\x1C';
  return QuotedTextLiteral(text, quote);
}

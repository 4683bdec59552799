/*
 * Turns bytes into escape sequences for query strings and form bodies; URLArgsEncoder::Encode runs
 * each name and value through PercentEncode before joining the pairs, so an '&' or '=' inside a
 * value cannot be taken for a separator.
 */
#include "web/percent_encoding.h"

#include <cctype>
#include <cstdio>

namespace {

bool KeptWithPercent(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_'; }

bool EscapedWithOther(unsigned char c) {
  return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == '=' || c >= 0x80;
}

}  // namespace

std::string PercentEncode(std::string_view text, char escape) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char byte : text) {
    const auto c = static_cast<unsigned char>(byte);
    const bool escaped = escape == '%' ? !KeptWithPercent(c) : EscapedWithOther(c);
    if (!escaped) {
      out += byte;
      continue;
    }
    out += escape;
    // For '/' (0x2F) the high half gives '2' and the low half 'F', making "%2F".
    out += kHex[c >> 4];
    out += kHex[c & 0x0F];
  }
  return out;
}

std::string URLArgsEncoder::Encode() const {
  std::string out;
  for (std::size_t i = 0; i < Count(); ++i) {
    if (i) out += '&';
    out += PercentEncode(NameAt(i), '%') + "=" + PercentEncode(ValueAt(i), '%');
  }
  return out;
}

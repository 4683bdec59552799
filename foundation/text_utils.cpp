/*
 * Trims, splits and appends byte strings; the left, right, both-sided and token trims share one
 * whitespace set, while TrimTrailingWhitespace keeps a shorter one of its own.
 */
#include "foundation/text_utils.h"

#include <cstring>

#include "foundation/log.h"
#include "foundation/pstring.h"

namespace {

const std::string kWhitespace(WhitespaceChars);  // the terminating zero is not one of them

}  // namespace

std::string TrimLeftWhitespace(const std::string& text) {
  std::size_t start = text.find_first_not_of(kWhitespace);
  return start == std::string::npos ? std::string() : text.substr(start);
}

std::string TrimRightWhitespace(const std::string& text) {
  std::size_t last = text.find_last_not_of(kWhitespace);
  return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::string TrimWhitespace(const std::string& text) { return TrimRightWhitespace(TrimLeftWhitespace(text)); }

std::string TrimToToken(const std::string& text) {
  // Trimming comes first, so outer tabs vanish instead of turning into '_': "\ta\tb" gives "a_b".
  std::string token = TrimWhitespace(text);
  for (char& c : token) {
    if (c == '\v' || c == '\t' || c == '\n') c = '_';
  }
  return token;
}

std::string TrimTrailingWhitespace(const std::string& text) {
  std::size_t last = text.find_last_not_of("\n\r\t ");
  return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::vector<std::string> SplitString(const std::string& text, const std::string& delimiters) {
  std::vector<std::string> fields;
  if (text.empty()) return fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find_first_of(delimiters, start);
    if (end == std::string::npos) {
      fields.push_back(text.substr(start));
      return fields;
    }
    fields.push_back(text.substr(start, end - start));
    // For "a,," start becomes 2 and then 3, the size of the text, where substr still gives the
    // last empty field.
    start = end + 1;
  }
}

void AppendLimited(char (&buffer)[kAppendLimitedSize], const char* text) {
  // Set before strlen runs, which would otherwise read past a buffer that holds no zero.
  buffer[kAppendLimitedSize - 1] = 0;
  std::size_t used = std::strlen(buffer);
  std::size_t room = kAppendLimitedSize - 1 - used;
  // The count stops at room, so text[length] is either the terminator or the first byte left out;
  // a non-zero byte there means the text was cut.
  std::size_t length = text ? strnlen(text, room) : 0;
  // A text that does not fit loses its incomplete last character too.
  if (length > 0 && text[length] != 0) length = UTF8CutLength(reinterpret_cast<const unsigned char*>(text), length);
  if (length > 0) std::memcpy(buffer + used, text, length);
  buffer[used + length] = 0;
}

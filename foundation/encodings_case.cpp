// Case changes of UTF-8 text with ICU's simple case mappings, one character at a time.
// Bytes that do not form a well-formed character are kept as they are.
#include <unicode/uchar.h>

#include <cstring>
#include <string>

#include "foundation/encodings.h"
#include "foundation/encodings_utf8.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/pstring.h"

namespace {

// The text with mode applied: kCaseUpper, kCaseLower, kCaseProper or none.
std::string ChangeCase(const void* bytes, std::size_t count, int mode) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  std::string out;
  out.reserve(count);
  // True at the start so that kCaseProper upper-cases the first character.
  bool afterBlank = true;
  for (std::size_t at = 0; at < count;) {
    UTF8Character c = NextUTF8Character(p + at, count - at);
    if (c.code < 0) {
      // Copied raw, not replaced, so FF stays FF in an upper-cased Str255.
      out += static_cast<char>(p[at]);
    } else {
      UChar32 changed = c.code;
      // In kCaseProper the characters not after a blank are lower-cased too: "wORLD" becomes
      // "World".
      if (mode == kCaseUpper || (mode == kCaseProper && afterBlank)) changed = u_toupper(c.code);
      else if (mode == kCaseLower || mode == kCaseProper) changed = u_tolower(c.code);
      AppendUTF8Character(out, changed);
    }
    // Tests the character just handled, before at moves on. A space counts as a blank; a tab or
    // line break does not.
    afterBlank = p[at] == ' ';
    at += c.length;
  }
  return out;
}

// A failed allocation is handed back as it came, so callers check the result.
Handle HandleOfBytes(const void* bytes, std::size_t size) {
  Handle handle = NewHandle(size);
  if (handle && *handle && size > 0) std::memcpy(*handle, bytes, size);
  return handle;
}

}  // namespace

void PStrToUpper(StringPtr text) {
  std::string upper = ChangeCase(text + 1, text[0], kCaseUpper);
  std::size_t length = upper.size();
  // Upper-casing can lengthen text: 127 times U+0250 and an "a" grow from 255 to 382 bytes, cut to
  // 255.
  if (length > 255) length = UTF8CutLength(reinterpret_cast<const unsigned char*>(upper.data()), 255);
  std::memcpy(text + 1, upper.data(), length);
  text[0] = static_cast<unsigned char>(length);
}

void LowercaseUTF8InPlace(void* bytes, std::size_t n) {
  auto* p = static_cast<unsigned char*>(bytes);
  bool lengthChanged = false;
  for (std::size_t at = 0; at < n;) {
    UTF8Character c = NextUTF8Character(p + at, n - at);
    if (c.code >= 0) {
      UChar32 lower = u_tolower(c.code);
      // Writing over the original works only for an equal byte count; a longer form would
      // overwrite the next character before it is read.
      if (std::size_t(U8_LENGTH(lower)) == c.length) {
        // The macro advances its offset, so it gets a copy; at moves by c.length below.
        std::size_t written = at;
        U8_APPEND_UNSAFE(p, written, lower);
      } else {
        lengthChanged = true;  // kept as it was, so the text keeps its n bytes
      }
    }
    at += c.length;
  }
  // Logged once per call, however many characters were kept.
  if (lengthChanged) LogMessage("[ERROR] case change changed code unit count");
}

Handle UTF8ToWideHandle(const void* bytes, std::size_t count, int mode) {
  std::u16string wide;
  if (mode == kCaseUpper || mode == kCaseLower || mode == kCaseProper) {
    // Malformed bytes pass through ChangeCase and become U+FFFD in UTF8ToWide, as in the unchanged
    // mode.
    std::string changed = ChangeCase(bytes, count, mode);
    wide = UTF8ToWide(changed.data(), changed.size());
  } else {
    wide = UTF8ToWide(bytes, count);
  }
  return HandleOfBytes(wide.data(), wide.size() * sizeof(char16_t));
}

Handle WideToUTF8Handle(const char16_t* text, std::size_t count) {
  std::string utf8 = WideToUTF8(text, count);
  return HandleOfBytes(utf8.data(), utf8.size());
}

/*
 * Cleans file names, takes names out of paths, quotes texts and builds the host and session name.
 * Most functions work only on their arguments; two of them go through hooks that another layer
 * installs, and do without while a hook is null. Strings with a length byte hold at most 255
 * bytes, so texts are cut where needed, at a UTF-8 character boundary, before they are stored.
 */
#include "foundation/name_utils.h"

#include <pwd.h>
#include <unistd.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <cstring>
#include <string_view>

#include "foundation/format.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/startup_code.h"

namespace {

KnownExtensionTest sKnownExtension = nullptr;
TempFileMaker sTempFileMaker = nullptr;
// Both hooks are process-wide state; a further hook in this file would have to be cleared here as
// well.
const ProcessStateReset kResetFileNameHooks([] {
  sKnownExtension = nullptr;
  sTempFileMaker = nullptr;
});

constexpr std::string_view kFileNameUnsafe = "<>:\"/\\|[]'*$";
constexpr std::size_t kHostNameLimit = 80;

std::string HostName() {
  // The buffer is zero-filled and gethostname is told it is one byte shorter, so the name ends in
  // a zero even if the system cuts it without a terminator.
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0 || host[0] == 0) return "localhost";
  std::string name(host);
  if (name.size() > kHostNameLimit) name.resize(UTF8CutLength(reinterpret_cast<const unsigned char*>(host), kHostNameLimit));
  return name;
}

// The login name of the process's user; "" when it has none.
std::string SessionName() {
  char scratch[4096];
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r also returns 0 when the user has no entry and then leaves found null, so both are
  // tested.
  if (getpwuid_r(geteuid(), &entry, scratch, sizeof scratch, &found) != 0 || !found || !found->pw_name) return {};
  // pw_name points into scratch; the returned string is a copy that outlives it.
  return found->pw_name;
}

struct TempKind {
  const char* kind;
  FourCharCode type;
};

constexpr TempKind kTempKinds[] = {
    {"html", MakeFourCharCode("HTML")}, {"html-nocss", MakeFourCharCode("HTML")},
    {"pdf", MakeFourCharCode("PDF ")},  {"png", MakeFourCharCode("PNG ")},
    {"xml", MakeFourCharCode("XML ")},  {"xml-noremote", MakeFourCharCode("XML ")},
};

}  // namespace

int SanitiseFileName(StringPtr name) {
  // i is an int because a byte counter could never pass a length of 255 and the loop would not
  // end.
  for (int i = 1; i <= name[0]; ++i) {
    unsigned char c = name[i];
    // Works on bytes, so a two-byte UTF-8 letter becomes two dashes and the length stays the same.
    if (c < 32 || c >= 128 || kFileNameUnsafe.find(char(c)) != std::string_view::npos) name[i] = '-';
  }
  while (name[0] > 0 && name[name[0]] == ' ') --name[0];
  // Tested after the blanks are gone, because ". " only then turns into ".".
  std::string_view result(reinterpret_cast<const char*>(name + 1), name[0]);
  if (result == "." || result == "..") name[0] = 0;
  return name[0];
}

void FileNameOfPath(ConstStr255Param path, StringPtr result) {
  std::string_view text(reinterpret_cast<const char*>(path + 1), path[0]);
  std::size_t slash = text.rfind('/');
  std::string_view name = slash == std::string_view::npos ? text : text.substr(slash + 1);
  StringToPStr(name, result);
}

BV_STARTUP_CODE void SetKnownExtensionTest(KnownExtensionTest test) { sKnownExtension = test; }

void DisplayNameOfPath(const char* path, StringPtr result) {
  std::string_view text(path ? path : "");
  std::size_t slash = text.rfind('/');
  std::string_view name = slash == std::string_view::npos ? text : text.substr(slash + 1);
  std::size_t dot = name.find('.');
  // Leaves room for the dot and up to four more bytes: in "Books.html" the dot is at 5 and 5 + 5
  // reaches the size 10. The extension is copied to a std::string because a view has no terminator
  // for the C-style hook.
  if (dot != std::string_view::npos && dot + 5 >= name.size() && sKnownExtension &&
      sKnownExtension(std::string(name.substr(dot + 1)).c_str())) {
    name = name.substr(0, dot);
  }
  StringToPStr(name, result);
}

int FormatQuoted(const char* format, StringPtr result, ConstStr255Param text) {
  Str255 quoted;
  std::string inner(reinterpret_cast<const char*>(text + 1), text[0]);
  // 253 bytes plus the two quotation marks fill the 255 bytes of a Str255 exactly.
  if (inner.size() > 253) inner.resize(UTF8CutLength(text + 1, 253));
  std::string withQuotes = "\"" + inner + "\"";
  StringToPStr(withQuotes, quoted);
  return psprintf(result, format, quoted);
}

std::string QuoteScriptArgument(const std::string& text) {
  std::string quoted = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A leading '-' could be read as an option by the script; a '-' further on is harmless and
    // stays.
    if (i == 0 && c == '-') {
      quoted += '=';
    } else if (c == '\'') {
      quoted += "\xE2\x80\x99";  // U+2019
    } else {
      // Inside double quotes a shell still reads these four; escaped, the text stays one
      // literal argument.
      if (c == '"' || c == '\\' || c == '$' || c == '`') quoted += '\\';
      quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}

void TitleCaseWide(char16_t* text, std::size_t count) {
  // Starting as if after a blank gives the first character its capital.
  bool afterBlank = true;
  for (std::size_t i = 0; i < count; ++i) {
    char16_t c = text[i];
    // Surrogate halves have no case of their own, and a mapping that leaves the basic
    // plane would not fit one unit: both stay as they are.
    UChar32 changed = U16_IS_SURROGATE(c) ? c : afterBlank ? u_toupper(c) : u_tolower(c);
    if (changed <= 0xFFFF) text[i] = char16_t(changed);
    // Only the plain space counts as a blank, so "o'BRIEN" becomes "O'brien".
    afterBlank = c == u' ';
  }
}

FourCharCode TempFileTypeFor(const std::string& kind) {
  for (const TempKind& row : kTempKinds) {
    // The comparison is exact and case-sensitive: "HTML" matches no row and gets 'TEXT'.
    if (kind == row.kind) return row.type;
  }
  return MakeFourCharCode("TEXT");
}

BV_STARTUP_CODE void SetTempFileMaker(TempFileMaker maker) { sTempFileMaker = maker; }

std::string TempFileFor(const std::string& kind) {
  if (!sTempFileMaker) return {};
  return sTempFileMaker(TempFileTypeFor(kind));
}

void HostAndSessionName(char* buffer, std::size_t size) {
  // With size 0 there is no room even for the terminator, and size - 1 below would wrap around.
  if (!buffer || size == 0) return;
  std::string text = HostName();
  std::string session = SessionName();
  if (!session.empty()) text += "/" + session;
  std::size_t length = text.size();
  // One byte is kept for the terminator; with size 5, "localhost" becomes "loca".
  if (length > size - 1) length = UTF8CutLength(reinterpret_cast<const unsigned char*>(text.data()), size - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = 0;
}

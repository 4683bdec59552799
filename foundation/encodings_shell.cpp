// Opening links in the desktop's default handler: "xdg-open" started through posix_spawn
// with an argument vector (no shell), for http, https and mailto links only; a path or a
// link of any other scheme could run a program and is refused.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "foundation/encodings.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "platform/external_process.h"

namespace {

constexpr const char* kOpenableSchemes[] = {"http", "https", "mailto"};

// The scheme of a link (the text before its first ':', ASCII lower-cased), or empty.
std::string SchemeOf(const std::string& link) {
  std::size_t colon = link.find(':');
  if (colon == std::string::npos) return {};
  std::string scheme = link.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme;
}

bool IsOpenableLink(const std::string& link) {
  if (std::any_of(link.begin(), link.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; })) return false;
  std::string scheme = SchemeOf(link);
  return std::any_of(std::begin(kOpenableSchemes), std::end(kOpenableSchemes),
                     [&scheme](const char* allowed) { return scheme == allowed; });
}

const char* SchemePrefix(int mode) {
  if (mode == kOpenURLHttps) return "https://";
  if (mode == kOpenURLHttp) return "http://";
  return "mailto:";
}

}  // namespace

bool OpenURL(ConstStr255Param text, int mode) {
  std::string link = PStrToString(text);
  if (link.find(':') == std::string::npos) link = SchemePrefix(mode) + link;
  Str255 localised;
  std::size_t length = link.size() > 255 ? UTF8CutLength(reinterpret_cast<const unsigned char*>(link.data()), 255)
                                         : link.size();
  std::memcpy(localised + 1, link.data(), length);
  localised[0] = static_cast<unsigned char>(length);
  LocaliseSpelling(localised);
  return ShellOpen(reinterpret_cast<const char*>(localised + 1), localised[0]);
}

bool ShellOpen(const char* text, std::size_t count) {
  std::string link(text, count);
  if (!IsOpenableLink(link)) {
    LogMessage("[ERROR] refused to open a link of scheme \"%s\"", SchemeOf(link).c_str());
    return false;
  }
  if (!OpenWithDesktop(link)) {
    LogMessage("[ERROR] could not start xdg-open");
    return false;
  }
  return true;
}

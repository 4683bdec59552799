#include "platform/remote_session.h"

#include <cstdlib>
#include <string_view>

namespace {

bool Set(EnvironmentLookup lookup, const char* name) {
  const char* value = lookup(name);
  return value && *value;
}

// An X display "host:display.screen" names another host unless the host is empty, the local
// socket ("unix") or this machine by its loopback names; a path is a local socket too.
bool DisplayOnAnotherHost(const char* display) {
  if (!display || !*display || *display == '/') return false;
  const std::string_view text(display);
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view host = text.substr(0, colon);
  return !(host.empty() || host == "unix" || host == "localhost" || host == "127.0.0.1" || host == "::1");
}

}  // namespace

bool IsRemoteSession(EnvironmentLookup lookup) {
  if (!lookup) lookup = [](const char* name) -> const char* { return std::getenv(name); };
  return Set(lookup, "SSH_CONNECTION") || Set(lookup, "SSH_CLIENT") || Set(lookup, "XRDP_SESSION") ||
         DisplayOnAnotherHost(lookup("DISPLAY"));
}

/*
 * Sorts a link by its prefix: an auth link becomes a handler name and one posted chore per
 * matching script, and other links except the bare forms go to the document command. Auth links
 * are tested first, so they are still posted while a modal window runs.
 */
#include "app/product_links.h"

#include "app/application_chores.h"
#include "app/document_commands.h"
#include "foundation/helper_script.h"
#include "foundation/log.h"
#include "script/compiler/native_helper_script.h"
#include "ui/framework/application.h"
#include "ui/framework/window.h"

namespace {

constexpr char kScheme[] = "brantovale://";
constexpr char kAuthPrefix[] = "brantovale://auth/";
constexpr char kAuthHandlerPrefix[] = "ProcessAuthURL_";

// Searching backwards from position 0 can match only at the start of the text.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Hands an auth link to the handlers of the loaded scripts.
bool HandOverAuthLink(const std::string& link) {
  const std::string handler = kAuthHandlerPrefix + AuthURLDomain(link);
  auto* host = dynamic_cast<NativeHelperScript*>(gHelperScript);
  // The cast also gives null when gHelperScript is null; these refusals return before the lookup
  // and log nothing.
  if (!host || !gApplication || handler.size() >= kMaxHandlerKey) return false;
  const std::vector<std::string> scripts = host->ScriptsWithHandler(handler);
  if (scripts.empty()) LogMessage("[ERROR] no script handles %s", handler.c_str());
  for (const std::string& script : scripts) gApplication->PostChore(new CScriptCallbackChore(script, handler, link));
  return !scripts.empty();
}

}  // namespace

bool IsProductLink(const std::string& text) { return StartsWith(text, kScheme); }

std::string AuthURLDomain(const std::string& link) {
  std::string rest = link;
  // sizeof counts the terminating null, hence the - 1. Each search restarts at the front, so a
  // prefix formed by joining the ends of an erasure goes too.
  for (std::size_t at; (at = rest.find(kAuthPrefix)) != std::string::npos;) rest.erase(at, sizeof kAuthPrefix - 1);
  const std::size_t slash = rest.find('/');
  // "bank/callback?code=7" has its slash at 4, giving "bank"; a slash at 0 gives an empty domain,
  // not "nodomain".
  return slash == std::string::npos ? "nodomain" : rest.substr(0, slash);
}

bool OpenProductLink(const std::string& link) {
  if (StartsWith(link, kAuthPrefix)) return HandOverAuthLink(link);
  if (link == "brantovale://" || link == "brantovale:///") return false;
  // A link never closes the document under a modal window.
  if (gModalRunning) return false;
  return OpenServerDocumentCommand(link);
}

/*
 * Posts forms to a web gateway and turns its replies into results, alerts and signed-in state. The
 * calls share sGateways: SetCloudGateways has to fill the addresses before a request, and a
 * successful CloudLogin or CloudActivateLogin fills the credentials that GetCloudCredentials hands
 * out and CloudChangePassword uses and updates. Each request goes through Post, which turns a
 * failed request into an empty body, so a reply without a status covers that case too. CloudLogin
 * alone tries the secondary address. The account and document calls are thin wrappers that give
 * CloudRequest an endpoint, its fields and a title for refusals.
 */
#include "server/cloud_gateway.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "documents/global_preferences.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "platform/credential_store.h"
#include "platform/external_process.h"
#include "platform/ui_port.h"
#include "server/connect_to_server.h"
#include "server/document_url.h"
#include "web/http_request.h"
#include "web/percent_encoding.h"

namespace {

constexpr char kContentType[] = "Content-Type: application/x-www-form-urlencoded";
constexpr std::size_t kTextField = 255;

struct Gateways {
  std::string primary, secondary;
  std::string user, password;  // the cloud sign-in credentials
};
Gateways sGateways;
// The reset drops the credentials but keeps both addresses, which would otherwise have to be set
// again before the next request.
const ProcessStateReset kReset([] {
  const std::string primary = sGateways.primary, secondary = sGateways.secondary;
  sGateways = Gateways{primary, secondary, {}, {}};
});

std::string HostOf(const std::string& base) {
  const std::size_t scheme = base.find("://");
  const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  return base.substr(start, base.find('/', start) - start);
}

// A result other than 0 counts as failure and gives "", even if some body arrived. The log line
// holds the URL and the result but not the fields, which can carry passwords.
std::string Post(const std::string& url, const URLArgsEncoder& fields, const char* header) {
  std::string body;
  int result = 0;
  HTTPPostForm(body, url, fields.Encode(), result, nullptr, header);
  if (result != 0) LogMessage("[ERROR] gateway %s answered %d", url.c_str(), result);
  return result == 0 ? body : std::string();
}

// The server's own message, shown before its status is judged.
void ShowServerMessage(const ConfigFile& reply) {
  // An empty reply has no "alert" value and shows nothing, so callers need not check for a failed
  // request first.
  const std::string alert = reply.Lookup("alert");
  if (!alert.empty()) DoAlert(alert.c_str(), reply.Lookup("message").c_str(), 1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

// Limits text to 255 bytes without splitting a UTF-8 character. text[end] is the first byte
// dropped; while it is a continuation byte (10xxxxxx), the cut moves back. If a two-byte character
// occupies bytes 254 and 255, the result is 254 bytes long.
std::string Cut(std::string text) {
  if (text.size() <= kTextField) return text;
  std::size_t end = kTextField;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string Numbered(const char* key, int n) {
  // The longest key passed here has 10 characters; with "_", at most 11 for the int and the
  // terminator, 23 of the 32 bytes are used.
  char name[32];
  std::snprintf(name, sizeof name, "%s_%d", key, n);
  return name;
}

}  // namespace

void SetCloudGateways(const std::string& primary, const std::string& secondary) {
  sGateways.primary = primary;
  sGateways.secondary = secondary;
}

// Both accessors return references into sGateways, so a caller sees later sign-ins and resets
// through them; copy the value to keep it.
const std::string& CloudSignInUser() { return sGateways.user; }
const std::string& CloudSignInPassword() { return sGateways.password; }

bool IsGatewayAnswer(const std::string& body) {
  if (body.empty()) return false;
  // The error text is 27 characters long, hence the size test. It overrules a "status:" elsewhere
  // in the same body.
  if (body.size() > 26 && body.find("database connection failed!") != std::string::npos) return false;
  return body.size() > 6 && body.find("status:") != std::string::npos;
}

void CloudLogin(const std::string& user, const std::string& password, ConfigFile& reply) {
  URLArgsEncoder fields;
  fields.Add("user", user);
  fields.Add("pass", password);
  fields.Add("version", kClientVersion);
  for (;;) {
    std::string body;
    // The primary comes first and an empty address is skipped. What ends the search is
    // IsGatewayAnswer, not mere delivery, so a web page without a status also leads on to the next
    // address.
    for (const std::string* base : {&sGateways.primary, &sGateways.secondary}) {
      if (base->empty()) continue;
      body = Post(*base + "login.php", fields, nullptr);
      if (IsGatewayAnswer(body)) break;
      LogMessage("[ERROR] The primary Brantovale Now gateway server could not be reached; Please make sure your "
                 "network does not block access to %s", HostOf(sGateways.primary).c_str());
      reply.SetGatewayError(HostOf(sGateways.primary));
      // Keeps a rejected body from being parsed as a reply after the loop.
      body.clear();
    }
    if (!body.empty()) reply.Parse(body);
    ShowServerMessage(reply);
    if (reply.Lookup("status") != "terms") break;
    // Changed terms: read, agree or decline.
    int answer = 0;
    for (;;) {
      answer = DoAlert(reply.Lookup("message").c_str(), reply.Lookup("explanation").c_str(), 1, nullptr, "Agree",
                       "Don't Agree", "Read Terms", 0);
      // Button 3 only opens the terms and asks again; any other answer ends the question.
      if (answer != 3) break;
      OpenWithDesktop(reply.Lookup("terms_url"));
    }
    // Declining leaves "terms" as the status in reply and the sign-in credentials as they were.
    if (answer != 1) {
      LogMessage("[ERROR] user declined terms");
      return;
    }
    Post(sGateways.primary + "terms.php", fields, kContentType);
    // The next round logs in again with the same fields. It needs an empty reply: if no gateway
    // answered then, a leftover "terms" status would bring the question back.
    reply = ConfigFile();
  }
  if (reply.Lookup("status") == "ok") {
    sGateways.user = user;
    sGateways.password = password;
  }
}

bool CloudRequest(const std::string& endpoint, const std::vector<std::pair<std::string, std::string>>& fields,
                  const char* refusal) {
  URLArgsEncoder encoder;
  for (const auto& [name, value] : fields) encoder.Add(name, value);
  ConfigFile reply;
  reply.Parse(Post(sGateways.primary + endpoint, encoder, kContentType));
  ShowServerMessage(reply);
  // "ok" and "fail" are the only statuses told apart. A failed request, a body without a status
  // and an unknown status all end in the "Could not contact server" alert.
  const std::string status = reply.Lookup("status");
  if (status == "ok") return true;
  if (status == "fail")
    DoAlert(refusal, reply.Lookup("reason").c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  else
    DoAlert("Could not contact server", "The Brantovale Now gateway server was not reachable", 0, nullptr,
            kDefaultButtons, nullptr, nullptr, 0);
  return false;
}

void CloudActivateLogin(const std::string& user, const std::string& password, const std::string& activation,
                        ConfigFile& reply) {
  URLArgsEncoder fields;
  fields.Add("user", user);
  fields.Add("pass", password);
  fields.Add("activation_block", activation);
  fields.Add("version", kClientVersion);
  reply.Parse(Post(sGateways.primary + "activate.php", fields, kContentType));
  ShowServerMessage(reply);
  // Any other status leaves an earlier sign-in in place; the caller reads the outcome from reply.
  if (reply.Lookup("status") == "ok") {
    sGateways.user = user;
    sGateways.password = password;
  }
}

void StoreCloudPassword(const std::string& user, const std::string& password) {
  CCredentialStore store(CredentialsFilePath());
  const std::string target = CredentialTarget(user, kCloudCredentialService);
  if (password.empty()) store.DeleteCredential(target);
  else store.StoreCredential(target, password);
}

// Creating an account does not sign in: sGateways keeps its credentials until a log-in succeeds.
bool CloudCreateAccount(const std::string& user, const std::string& password) {
  return CloudRequest("create.php", {{"user", user}, {"pass", password}, {"version", kClientVersion}},
                      "Account creation failed");
}

// The host, folder and document field names are the ones GetCloudDocumentEntry reads back, there
// with an entry number added.
bool CloudAddActiveLogin(const std::string& user, const std::string& password, const CloudDocumentPlace& place,
                         const std::string& documentUser, const std::string& documentPassword) {
  return CloudRequest("add_active.php",
                      {{"user", user}, {"pass", password}, {"host", place.host}, {"folderuser", place.folderUser},
                       {"folderpass", place.folderPassword}, {"docname", place.document},
                       {"companyname", place.company}, {"docuser", documentUser}, {"docpass", documentPassword}},
                      "Failed to activate");
}

bool CloudAddInactiveLogin(const std::string& authUser, const std::string& authPassword, const CloudDocumentPlace& place,
                           const std::string& recipient, const std::string& documentUser,
                           const std::string& documentPassword) {
  return CloudRequest("add_inactive.php",
                      {{"auth_user", authUser}, {"auth_pass", authPassword}, {"host", place.host},
                       {"folderuser", place.folderUser}, {"folderpass", place.folderPassword},
                       {"docname", place.document}, {"companyname", place.company}, {"docuser", documentUser},
                       {"docpass", documentPassword}, {"recipient", recipient}},
                      "Failed to activate");
}

// The log-in is identified by place, documentUser and recipient; neither the company nor a
// document password is sent.
bool CloudRemoveLogin(const std::string& authUser, const std::string& authPassword, const CloudDocumentPlace& place,
                      const std::string& recipient, const std::string& documentUser) {
  return CloudRequest("remove.php",
                      {{"auth_user", authUser}, {"auth_pass", authPassword}, {"host", place.host},
                       {"folderuser", place.folderUser}, {"folderpass", place.folderPassword},
                       {"docname", place.document}, {"docuser", documentUser}, {"recipient", recipient}},
                      "Failed to deactivate");
}

bool GetCloudCredentials(std::string& user, std::string& password) {
  // Both parts must be present. On false the caller's strings are left untouched.
  if (sGateways.user.empty() || sGateways.password.empty()) {
    LogMessage("[ERROR] not signed in to Brantovale Now");
    return false;
  }
  user = sGateways.user;
  password = sGateways.password;
  return true;
}

namespace {
// Plain ranges keep the result independent of the C locale and refuse each byte above 127.
bool AsciiLetterOrDigit(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
}  // namespace

bool IsValidEmailAddress(const std::string& text) {
  // Splits at the first "@". A second one lands in the domain, where the character check refuses
  // it.
  const std::size_t at = text.find('@');
  if (at == std::string::npos || at == 0) return false;
  static constexpr char kAtom[] = "!#$%&'*+-/=?^_`{|}~.";
  for (std::size_t i = 0; i < at; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!AsciiLetterOrDigit(c) && !std::strchr(kAtom, c)) return false;
  }
  const std::string domain = text.substr(at + 1);
  if (domain.empty() || domain.find('.') == std::string::npos) return false;
  for (unsigned char c : domain)
    if (!AsciiLetterOrDigit(c) && c != '-' && c != '.') return false;
  return true;
}

bool CloudChangePassword(const std::string& oldPassword, const std::string& newPassword) {
  URLArgsEncoder fields;
  fields.Add("user", sGateways.user);
  fields.Add("oldpass", oldPassword);
  fields.Add("newpass", newPassword);
  fields.Add("version", kClientVersion);
  ConfigFile reply;
  reply.Parse(Post(sGateways.primary + "change_password.php", fields, kContentType));
  ShowServerMessage(reply);
  if (reply.Lookup("status") == "ok") {
    // Later calls in this run need the new password. The credential store is not touched here;
    // StoreCloudPassword does that.
    sGateways.password = newPassword;
    return true;
  }
  std::string reason = reply.Lookup("reason");
  // No reason means either a refusal that gave none or a request that failed, since both leave the
  // lookup empty.
  if (reason.empty())
    reason = "It looks like the primary Brantovale Now login gateway server could not be reached. The primary server "
             "must be used for password changes. Please make sure your network does not block access to " +
             HostOf(sGateways.primary);
  DoAlert("Password change failed", reason.c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  return false;
}

void ReportErrorToCloud(const std::string& error) {
  URLArgsEncoder fields;
  fields.Add("error", error);
  // The result is dropped, so a failed report leaves no trace but the log line in Post.
  Post(sGateways.primary + "report_error.php", fields, kContentType);
}

void GetCloudDocumentEntry(const ConfigFile& reply, int n, ServerConnectionRecord& entry) {
  entry.description = Cut(reply.Lookup(Numbered("company", n)));
  entry.host = Cut(reply.Lookup(Numbered("host", n)));
  // A missing or non-numeric port becomes 0, because strtol finds no digits.
  entry.port = static_cast<std::uint16_t>(std::strtol(reply.Lookup(Numbered("port", n)).c_str(), nullptr, 10));
  entry.serverUser = Cut(reply.Lookup(Numbered("folderuser", n)));
  // The path is the server user's folder plus the name, "kea" and "Kea.brantovale" giving
  // "kea/Kea.brantovale". The joined text is cut again, as two parts within the limit can exceed
  // it together.
  entry.document = Cut(entry.serverUser + "/" + reply.Lookup(Numbered("docname", n)));
  entry.serverPassword = Cut(reply.Lookup(Numbered("folderpass", n)));
  entry.documentUser = Cut(reply.Lookup(Numbered("docuser", n)));
  entry.documentPassword = Cut(reply.Lookup(Numbered("docpass", n)));
}

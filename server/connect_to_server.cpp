/*
 * Logs in to a server, has it open one document, then logs in again on that document's own port.
 * ConnectToServer clears the old state and calls TryConnect, which fills gServerClient from a link
 * or a window, connects, and sends the log-in until a reply settles the matter. A reply of 2 leads
 * through OpenChosenDocument, which swaps the installed connection before the loop sends its
 * second log-in; FinishDocumentLogin handles that answer. An Attempt carries the choices between
 * these steps, while user name and password travel in gServerClient, so the order in which they
 * are overwritten matters. Failures and cancels leave as Exception.
 */
#include "server/connect_to_server.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "documents/document_login.h"
#include "documents/global_preferences.h"
#include "documents/privileges.h"
#include "documents/recent_documents.h"
#include "documents/sounds.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/password_utils.h"
#include "foundation/pstring.h"
#include "platform/credential_store.h"
#include "platform/ui_port.h"
#include "server/client_connection.h"
#include "server/cloud_gateway.h"
#include "server/document_url.h"
#include "server/server_client_state.h"
#include "server/server_op_code.h"
#include "server/server_operation.h"
#include "storage/file_types.h"

namespace {

// Stands in wherever a link names no port or a window or cloud entry leaves it 0.
constexpr std::uint16_t kDefaultServerPort = 6674;
constexpr int kConnectTimeoutSeconds = 12;
constexpr int kOpenRetryMilliseconds = 300;
constexpr std::size_t kDisplayNameMax = 255;
constexpr std::size_t kServerDisplayNameMax = 63;
constexpr std::size_t kInstanceTagMax = 32;
constexpr std::int32_t kFileNotFoundErr = -43;
// Compared with the whole refusal text in TryConnect, so a change of one letter here would turn
// the retry into a plain refusal.
constexpr char kPasswordProtectedReason[] =
    "This document is password protected - a valid user name and password are required.";

// Ends the attempt as cancelled (or already told): callers show nothing more.
[[noreturn]] void Cancel() { throw Exception(0, ""); }

// Its pointers stay null until SetConnectWindows is called, and each use tests for null and
// cancels the attempt.
ConnectWindows sWindows;

// What a log-in pass and the steps after it share.
struct Attempt {
  std::string link;
  bool connectOnly = false;
  // Outlives a single TryConnect pass: it limits the restart to one and keeps the second pass from
  // taking the link's document without asking.
  bool retried = false;
  std::string path;      // the document path the link names
  std::string document;  // the document chosen
  bool chosenInWindow = false;
  bool clone = false;
  CloneRequest cloneRequest;
  bool cloud = false;  // the server is a cloud service document's
  // Not owned; it points at ConnectToServer's parameter, which outlives the attempt.
  const GivenLogIn* given = nullptr;  // the caller's, for the whole attempt
};

// An empty password stays empty, because the digest of an empty text would reach the server
// looking like a password.
std::string Digest(const std::string& password) { return password.empty() ? std::string() : HashPasswordMD5Hex(password); }

// The password to send from the plain one: its digest, or empty.
void SetPassword(const std::string& plain) {
  // The old value is wiped before plain is read, so plain must not refer to
  // gServerClient.plainPassword itself. Plain text and digest change together here: the digest is
  // what SendLogin sends, the plain text is what StorePassword keeps.
  WipeSecret(gServerClient.plainPassword);
  gServerClient.plainPassword = plain;
  WipeSecret(gServerClient.passwordDigest);
  gServerClient.passwordDigest = Digest(plain);
}

void StorePassword(const std::string& service, const std::string& account, const std::string& password) {
  // Nothing is stored unless the user chose it, and an empty password does not replace one stored
  // earlier.
  if (!gServerClient.storePasswords || password.empty()) return;
  CCredentialStore store(CredentialsFilePath());
  store.StoreCredential(CredentialTarget(account, service), password);
}

// Connects a new connection object to host:port and makes it the process's connection.
void ConnectNew(const std::string& host, std::uint16_t port) {
  // The unique_ptr owns the connection until Connect has succeeded, so a failure destroys it and
  // leaves the installed one as it was. Only then does release hand it over.
  auto connection = std::make_unique<CClientConnection>();
  try {
    connection->Connect(host, port, gServerClient.useTLS, ServerSocketTimeoutSeconds(), kConnectTimeoutSeconds, false);
  } catch (const Exception& failure) {
    // This failure means the two sides disagree about TLS, so the advice depends on which setting
    // was tried.
    if (failure.Code() == kPeerNotTLS) {
      DoAlert("Incorrect security protocol",
              gServerClient.useTLS ? "The server does not appear to be configured to use SSL. Cannot make a secure "
                                     "connection. You may try again with the SSL option turned off"
                                   : "The server appears to require a secure connection. Please use the SSL option",
              0, nullptr, nullptr, nullptr, nullptr, 0);
    } else {
      char detail[512];
      std::snprintf(detail, sizeof detail, "The connection to %s got the following error: %s (%d)", host.c_str(),
                    failure.Message().c_str(), int(failure.Code()));
      DoAlert("Could not connect to server", detail, 0, nullptr, "OK", "Get networking help", nullptr, 0);
    }
    // Rethrown after the alert so that TryConnect can still report a cloud server and the caller
    // learns of the failure.
    throw;
  }
  InstallServerConnection(connection.release());
}

// Serves both log-ins: vhConnection is 0 on the listening port and 1 on the document's port. It
// reads the user, digest and instance tag afresh from the shared state, so whatever
// OpenChosenDocument changed in between goes out with the second one.
void SendLogin(ServerOperation& login, int vhConnection) {
  login.AddParamHexText("user", gServerClient.userName);
  login.AddParamHexText("password", gServerClient.passwordDigest);
  login.AddParamString("platform", "windows");
  login.AddParamInt("read_only", gServerClient.sessionReadOnly ? 1 : 0);
  login.AddParamString("version", kClientVersion);
  login.AddParamString("#build", kClientBuild);
  login.AddParamInt("#protocol_version", kClientProtocolVersion);
  login.AddParamHexText("host", HostIdentity());
  login.AddParamInt("#vh_connection", vhConnection);
  login.AddParamHexText("#instance", gServerInstanceTag);
  if (!gServerClient.commandLineFolder.empty()) login.AddParamString("#folder", gServerClient.commandLineFolder);
  try {
    login.DoRequest();
  } catch (const Exception& failure) {
    DoAlert("The server closed the connection",
            failure.Message().empty() ? "The server is not accepting connections - it may be temporarily in single "
                                        "user mode or it may be configured to require a secure connection."
                                      : failure.Message().c_str(),
            0, nullptr, nullptr, nullptr, nullptr, 0);
    throw;
  }
}

// The cloud service's document chosen in its window: its server, the server log-in and
// the document's path (the document's own log-in is asked for when it opens).
void TakeCloudEntry(Attempt& attempt, ConnectWindowAnswers& answers) {
  ServerConnectionRecord entry;
  // Set before the window runs, since the window reads it to decide what to list.
  answers.cloudUpload = attempt.connectOnly;
  if (!sWindows.cloudConnect || !sWindows.cloudConnect(answers, entry)) Cancel();
  gServerClient.cloud = true;
  WipeSecret(gServerClient.cloudFolderPassword);
  // The folder password is kept as it came, while the log-in copy below is upper-cased, so the two
  // can differ: "Ab1" is kept here and "AB1" is sent as a digest.
  gServerClient.cloudFolderPassword = entry.serverPassword;
  gServerClient.host = entry.host;
  gServerClient.port = entry.port == 0 ? kDefaultServerPort : entry.port;
  gServerClient.serverDisplayName = CutUTF8(entry.description, kServerDisplayNameMax);
  gServerClient.userName = entry.serverUser;
  gServerClient.useTLS = true;
  gServerClient.storePasswords = answers.storeInVault;
  std::string password = entry.serverPassword;
  // Changes ASCII letters only; digits and the bytes of multi-byte UTF-8 characters pass
  // unchanged.
  for (char& c : password)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  SetPassword(password);
  WipeSecret(password);
  attempt.path = entry.document;
  attempt.cloud = true;
}

// The link's parts into the state (step 2 of the log-in).
void ReadLink(Attempt& attempt) {
  const DocumentURL url = ParseDocumentURL(attempt.link, &StoredServerPassword);
  // rfind with position 0 tests for a prefix: it can match at the very start of the link and
  // nowhere else.
  if (attempt.link.rfind("brantovale://now/", 0) == 0 || attempt.link.rfind("brantovale://act/", 0) == 0) {
    // A cloud link signs in at the cloud service, which names the document's server.
    ConnectWindowAnswers answers;
    answers.cloud = true;
    answers.userName = url.userName;
    answers.cloudPassword = url.password;
    answers.cloudLinkPath = url.path;
    answers.cloudActivation = url.activation;
    TakeCloudEntry(attempt, answers);
    WipeSecret(answers.cloudPassword);
    return;
  }
  // A link without a user part leaves the user name already in the state, which then serves for
  // the password lookup below.
  if (url.hasUserPart) gServerClient.userName = url.userName;
  gServerClient.host = url.host;
  gServerClient.port = url.hasPort ? url.port : kDefaultServerPort;
  gServerClient.useTLS = url.tls;
  // Trailing control characters, such as a line feed copied with the link, would spoil the match
  // against the server's list. The unsigned cast keeps UTF-8 bytes from 0x80 up from counting as
  // negative and being cut.
  attempt.path = url.path;
  while (!attempt.path.empty() && static_cast<unsigned char>(attempt.path.back()) < 0x20) attempt.path.pop_back();
  gServerClient.serverDisplayName = CutUTF8(url.host, kServerDisplayNameMax);
  std::string password = url.password;
  // The lookup is keyed by host, port and user, so it has to follow their assignment. For the
  // password, the later source wins: first the link's, then the stored one, then the caller's.
  const std::string stored =
      StoredServerPassword(ServerCredentialService(gServerClient.host, gServerClient.port), gServerClient.userName);
  if (!stored.empty()) password = stored;
  if (!attempt.given->serverUser.empty()) gServerClient.userName = attempt.given->serverUser;
  if (!attempt.given->serverPassword.empty()) password = attempt.given->serverPassword;
  SetPassword(password);
  WipeSecret(password);
}

void TakeConnectAnswers(const ConnectWindowAnswers& answers) {
  gServerClient.host = answers.host;
  gServerClient.port = answers.port == 0 ? kDefaultServerPort : answers.port;
  gServerClient.serverDisplayName = CutUTF8(answers.serverDisplayName, kServerDisplayNameMax);
  gServerClient.userName = answers.userName;
  gServerClient.useTLS = answers.useTLS;
  gServerClient.readOnlyRequested = answers.readOnly;
  gServerClient.storePasswords = answers.storeInVault;
  SetPassword(answers.password);
}

// Step 9.10 without a record: the server's document window chooses the document and
// names its user and password.
void ChooseInWindow(Attempt& attempt, const std::string& documents) {
  // With no window installed there is nobody to ask, so the attempt ends as a cancel.
  if (!sWindows.chooseDocument) Cancel();
  DocumentWindowAnswers answers;
  const bool accepted = sWindows.chooseDocument(documents, gServerClient.current.serverUser, answers);
  if (accepted) {
    attempt.document = answers.path;
    attempt.chosenInWindow = true;
    gServerClient.userName = answers.userName;
    gServerClient.readOnlyRequested = answers.readOnly;
    gServerClient.storePasswords = answers.storeInVault;
    SetPassword(answers.password);
  }
  // Wiped on both paths before Cancel, which throws and would otherwise skip this line.
  WipeSecret(answers.password);
  if (!accepted) Cancel();
}

// Step 9.11: a template is opened as a new clone, named and dated in the clone window.
void ProposeClone(Attempt& attempt) {
  // A document without this mark goes on unchanged, with no clone window.
  if (attempt.document.find("[New] ") == std::string::npos) return;
  if (HeadlessFlag || !sWindows.cloneTemplate) Cancel();
  attempt.cloneRequest = ProposedClone(attempt.document, DateToday(true));
  // The window may edit the request, and clone is set only once it is accepted, so OpenOnServer
  // sends the name and date the user settled on.
  if (!sWindows.cloneTemplate(attempt.cloneRequest)) Cancel();
  attempt.clone = true;
}

// The link a server document reached through the windows is remembered under in the
// recent list: "brantovale://", "ssl/", the server user, host, port, "?doc=", the
// document's user and the document.
std::string RecentLink(const std::string& serverUser, const std::string& document) {
  std::string link = "brantovale://";
  if (gServerClient.useTLS) link += "ssl/";
  // A server user holding "@" is left out, because that character ends the user part of a link.
  // With TLS, user u1, host srv, port 6674, document user u2 and document Shop, the part after the
  // scheme is "ssl/u1@srv:6674?doc=u2@Shop". No password is written.
  if (!serverUser.empty() && serverUser.find('@') == std::string::npos) link += serverUser + "@";
  link += BracketIPv6Host(gServerClient.host) + ":" + std::to_string(gServerClient.port) + "?doc=";
  if (!gServerClient.userName.empty()) link += gServerClient.userName + "@";
  return link + document;
}

// The text of a server document in the recent list: the document, " @ " and the server,
// or the server's name alone when it begins with the document's.
std::string RecentText(const std::string& document) {
  const std::string& server = gServerClient.serverDisplayName;
  // Server "Shop hosted" with document "Shop" gives "Shop hosted". Equal names fail the size test
  // and give "Shop @ Shop".
  if (server.size() > document.size() && server.compare(0, document.size(), document) == 0) return server;
  return document + " @ " + server;
}

// Step 9.5: a document path that is itself a link names the document's user and password.
void ReadDocumentCredentials(Attempt& attempt) {
  // In "u2:pw@Shop" the document stands where a link has its host, so inner.host becomes the path
  // "Shop". A path with neither character keeps the server log-in's user and password for the
  // document.
  if (attempt.path.find_first_of(":@") != std::string::npos) {
    const DocumentURL inner = ParseDocumentURL(attempt.path, {});
    if (inner.hasUserPart) gServerClient.userName = inner.userName;
    attempt.path = inner.host;
    std::string plain = inner.password;
    if (plain.empty()) {
      // Looked up after the path is reduced to the bare document and the user is set, since both
      // are part of the key.
      plain = StoredServerPassword(DocumentCredentialService(attempt.path, gServerClient.host), gServerClient.userName);
    }
    SetPassword(plain);
  }
  const std::string& user = attempt.given->documentUser;
  const std::string& password = attempt.given->documentPassword;
  // From here on the caller has given at least one of the two. A user given alone sets an empty
  // password, so the one held for the previous user does not go out under the new name.
  if (user.empty() && password.empty()) return;
  if (!user.empty()) gServerClient.userName = user;
  SetPassword(password);
}

// Sends op 2 until the server has opened the document; the reply of its last sending.
// A clone is asked for at the first sending; later sendings ask about the clone by its
// name, with "#deleted" in place of "#clone_target" so that it is not cloned again.
std::unique_ptr<ServerOperation> OpenOnServer(const Attempt& attempt) {
  LogMessage("Connecting to %s on %s", attempt.document.c_str(), gServerClient.host.c_str());
  for (bool first = true;; first = false) {
    auto open = std::make_unique<ServerOperation>(kServerOpOpenDocument);
    // For template "[New] Trader" cloned as "Trader clone", the first request names the template
    // here and the clone in "#clone_target"; later ones name "Trader clone" in both places.
    open->AddParamHexText("document", attempt.clone && !first ? attempt.cloneRequest.name : attempt.document);
    open->AddParamHexText("user", gServerClient.userName);
    open->AddParamHexText("host", HostIdentity());
    if (attempt.clone) {
      const Date1904 date = attempt.cloneRequest.balanceDate;
      char balanceDate[16];
      // Day, month and two-digit year: 31 March 2024 becomes "310324".
      std::snprintf(balanceDate, sizeof balanceDate, "%02d%02d%02d", DateDay(date), DateMonth(date),
                    DateYear(date) % 100);
      open->AddParamHexText(first ? "#clone_target" : "#deleted", attempt.cloneRequest.name);
      open->AddParamHexText("balance_date", balanceDate);
    }
    try {
      open->DoRequest();
    } catch (const Exception&) {
      CloseServerClientConnection();
      DoAlert("The server closed the connection", "The vaulthaven did not respond.", 0, nullptr, nullptr, nullptr,
              nullptr, 0);
      throw;
    }
    // The value 2 means the server is still working, and the request is sent again after the pause
    // with no limit on the number of rounds. Any other value returns, 0 included, which the caller
    // treats as failure.
    if (open->GetResponseLong("ok") != 2) return open;
    std::this_thread::sleep_for(std::chrono::milliseconds(kOpenRetryMilliseconds));
  }
}

// "connection" = 2: logged in to the server; chooses and opens the document. False when
// the attempt starts again (a password-protected document reached by link).
void OpenChosenDocument(Attempt& attempt, const ServerOperation& login) {
  gServerClient.connected = true;
  NoteServerLogIn();
  // The server's user and password are saved before ReadDocumentCredentials can overwrite them
  // with the document's; the sole-document case and the recent link both need them later.
  gServerClient.current.serverUser = gServerClient.userName;
  gServerClient.current.serverPassword = gServerClient.plainPassword;
  StorePassword(ServerCredentialService(gServerClient.host, gServerClient.port), gServerClient.userName,
                gServerClient.plainPassword);
  // Returns with the listening connection still installed and documentOpen still false.
  if (attempt.connectOnly) return;
  const std::string documents = login.GetResponseHexString("documents");
  const std::int32_t mode = login.GetResponseLong("#mode");
  // A reply without the value does not count as a Windows server; it has to be present and 0.
  gServerClient.windowsServer = login.HasResponse("#mac") && login.GetResponseLong("#mac") == 0;
  ReadDocumentCredentials(attempt);
  // The added line feeds tie a match to the start of an entry: path "Shop" becomes "\nShop" and is
  // not found inside the entry "old/Shop".
  const std::string list = "\n" + documents;
  std::string target = "\n" + attempt.path;
  // Slashes are turned only when the list uses backslashes and the path was not found as written,
  // so "old/Shop" can match "old\Shop".
  if (documents.find('\\') != std::string::npos && list.find(target) == std::string::npos) {
    for (char& c : target)
      if (c == '/') c = '\\';
  }
  const bool listed = !attempt.path.empty() && list.find(target) != std::string::npos;
  if (listed && !attempt.retried) {
    // Drops the line feed added for the search and keeps the separators as the server writes them.
    attempt.document = target.substr(1);
  } else if (listed && HeadlessFlag) {
    LogMessage("[ERROR] Valid user/password required");
    throw Exception(0, "Incorrect user/pass");
  } else if (!listed && HeadlessFlag) {
    LogMessage("[ERROR] file %s not found", attempt.path.c_str());
    throw Exception(kFileNotFoundErr, "File not found on server");
  } else if (mode == 1 && !documents.empty()) {
    // Cuts the line feed that ends the single entry; the test for an empty list keeps size() - 1
    // from wrapping round. The document is then opened with the server log-in's own user and
    // password.
    attempt.document = documents.substr(0, documents.size() - 1);
    gServerClient.userName = gServerClient.current.serverUser;
    SetPassword(gServerClient.current.serverPassword);
  } else {
    ChooseInWindow(attempt, documents);
  }
  ProposeClone(attempt);
  const std::unique_ptr<ServerOperation> open = OpenOnServer(attempt);
  // The reply is held by open, so it can still be read after the listening connection has closed.
  CloseServerClientConnection();
  if (open->GetResponseLong("ok") == 0) {
    const std::string error = open->GetResponseHexString("error");
    DoAlert("The server failed to open the document", error.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    throw Exception(0, error.c_str());
  }
  const auto port = static_cast<std::uint16_t>(open->GetResponseLong("port"));
  // Has to be set before the loop's next SendLogin, which sends it back as "#instance".
  gServerInstanceTag = CutUTF8(open->GetResponseHexString("TXT"), kInstanceTagMax);
  gServerClient.maxUsers = static_cast<std::int16_t>(open->GetResponseLong("#server_maxusers"));
  gServerClient.maxFolderUsers = static_cast<std::int16_t>(open->GetResponseLong("#server_maxusers_folder"));
  const std::int32_t stale = open->GetResponseLong("#stale_minutes");
  // A value of 0 is taken as 5 minutes.
  gMaxSleepMinutes = stale == 0 ? 5 : stale;
  if (open->GetResponseLong("#drop_priv") != 0) {
    // The server may replace the saved server log-in; the recent link built below then carries the
    // new user.
    gServerClient.current.serverUser = CutUTF8(open->GetResponseHexString("#localfold"), 255);
    gServerClient.current.serverPassword = CutUTF8(open->GetResponseHexString("#localpass"), 255);
  }
  // Installs the connection on which TryConnect's next round logs in to the document itself.
  ConnectNew(gServerClient.host, port);
  StorePassword(DocumentCredentialService(attempt.document, gServerClient.host), gServerClient.userName,
                gServerClient.plainPassword);
  // An attempt that began with a link adds nothing here. A clone is remembered under its new name,
  // so reopening it does not lead back to the template.
  if (attempt.link.empty()) {
    const std::string opened = attempt.clone ? attempt.cloneRequest.name : attempt.document;
    SaveRecentServerDocument(RecentText(opened), RecentLink(gServerClient.current.serverUser, opened));
  }
  gServerClient.documentOpen = true;
}

// Any other "connection" value: logged in to the document.
void FinishDocumentLogin(const Attempt& attempt, const ServerOperation& login) {
  gServerClient.connected = true;
  NoteServerLogIn();
  // A connect-only caller wants the server without a document, so a reply that logs straight in to
  // one ends the attempt.
  if (attempt.connectOnly) Cancel();
  // The server can add read-only here but not lift it: a session asked for as read-only stays so
  // whatever the reply says.
  if (!gServerClient.sessionReadOnly) gServerClient.sessionReadOnly = login.GetResponseLong("read_only") != 0;
  SetCurrentPrivileges(login.GetResponseHexString("privileges"));
  gServerClient.securityLevel = static_cast<std::int16_t>(login.GetResponseLong("securitylevel"));
  SetCurrentSecurityLevel(gServerClient.securityLevel);
  gServerClient.byteSwap = login.GetResponseLong("byte_swap") != 0;
  const std::string name = CutUTF8(login.GetResponseHexString("name"), 255);
  // The server's form of the name, when sent, replaces the typed one before it is stored, recorded
  // and copied below.
  if (login.HasResponse("user")) gServerClient.userName = login.GetResponseHexString("user");
  // The initials go into the user's short initials field.
  gServerClient.initials = CutUTF8(login.GetResponseHexString("initials"), 255);
  login.GetResponse("#server_vers", gServerClient.serverVersion);
  if (gServerConnection) {
    // The value -1 marks a reply that brought no token.
    gServerConnection->SetClientToken(login.HasResponse("clientToken") ? login.GetResponseLong("clientToken") : -1);
    gServerConnection->SetReconnectAllowed(login.GetResponseLong("#enable_reconnections") != 0);
    std::string address;
    if (login.GetResponse("#your_ip", address)) gServerConnection->SetExternalAddress(address);
  }
  gServerClient.current.document = name;
  gServerClient.documentDisplayName = CutUTF8(name + " @ " + gServerClient.host, kDisplayNameMax);
  StorePassword(ServerCredentialService(gServerClient.host, gServerClient.port), gServerClient.userName,
                gServerClient.plainPassword);
  // Completes the record beside the server user and password that OpenChosenDocument saved when
  // the log-in took two steps.
  gServerClient.current.documentUser = gServerClient.userName;
  gServerClient.current.documentPassword = gServerClient.plainPassword;
  gServerClient.current.host = gServerClient.host;
  gServerClient.current.port = gServerClient.port;
  StringToPStr(CutUTF8(gServerClient.userName, 255), gUserName);
  StringToPStr(CutUTF8(gServerClient.initials, 255), gUserInitials);
  PlaySoundEffect(kConnectedSound);
  if (gServerClient.sessionReadOnly) {
    DoAlert("Read-only access granted",
            "You are connected with read-only access. You will not be able to make changes to the database.", 1,
            nullptr, nullptr, nullptr, nullptr, 0);
  }
  gServerClient.documentOpen = true;
  gServerClient.resourceListSize = login.GetResponseLong("bloblist_size");
  if (login.HasResponse("custom_plugins_relpath")) login.GetResponse("custom_plugins_relpath", gServerClient.customPluginsPath);
  if (login.HasResponse("custom_plugins_size")) {
    gServerClient.customPluginsSize = login.GetResponseInt64("custom_plugins_size");
    // Read as a 64-bit number and then narrowed, so a checksum such as 4000000000, too big for a
    // signed 32-bit value, keeps its bits.
    gServerClient.customPluginsChecksum = std::uint32_t(login.GetResponseInt64("custom_plugins_hash"));
  }
}

// One attempt from step 2; true when it must start again (the retry of step 8.3).
bool TryConnect(Attempt& attempt) {
  if (!attempt.link.empty()) {
    // A link with nothing after the scheme ends quietly, with the same code and empty message as a
    // cancel.
    if (attempt.link == "brantovale://") throw Exception(0, "");
    ReadLink(attempt);
  } else if (gServerClient.noManualConnection) {
    DoAlert("Not permitted", "see administrator", 0, nullptr, nullptr, nullptr, nullptr, 0);
    throw Exception(0, "manual connections disabled");
  } else {
    // Command-line runs have no connect window.
    if (HeadlessFlag || !sWindows.connect) Cancel();
    ConnectWindowAnswers answers;
    const bool accepted = sWindows.connect(answers);
    if (accepted && answers.cloud) {
      TakeCloudEntry(attempt, answers);
    } else if (accepted) {
      TakeConnectAnswers(answers);
    }
    // Both passwords are wiped for a refused window too, which is why the cancel comes last.
    WipeSecret(answers.password);
    WipeSecret(answers.cloudPassword);
    if (!accepted) Cancel();
  }
  try {
    ConnectNew(gServerClient.host, gServerClient.port);
  } catch (const Exception& failure) {
    // The cloud service hears of a hosted document's server that could not be reached.
    if (attempt.cloud)
      ReportErrorToCloud(gServerClient.host + ":" + std::to_string(gServerClient.port) + ": " + failure.Message());
    throw;
  }
  for (int vhConnection = 0;; vhConnection = 1) {
    // Reset each round, because the document window may have changed the request since the server
    // log-in.
    gServerClient.sessionReadOnly = gServerClient.readOnlyRequested;
    ServerOperation login(kServerOpLogin);
    SendLogin(login, vhConnection);
    // 0 is a refusal, 2 a log-in to the server alone, and anything else a log-in to a document.
    const std::int32_t connection = login.GetResponseLong("connection");
    login.GetResponse("#server_build", gServerClient.serverBuild);
    if (connection == 0) {
      CloseServerClientConnection();
      const std::string reason = CutUTF8(login.GetResponseHexString("reason"), 255);
      // Tested before the reason, so a demand for an update is neither retried nor shown as a
      // refusal.
      if (login.HasResponse("#update_port")) {
        std::string port;
        login.GetResponse("#update_port", port);
        // The software update check is not part of the program yet: the log line says why.
        LogMessage("[ERROR] software update required on port %s", port.c_str());
        throw Exception(0, "software update required");
      }
      // Only an attempt by link restarts, and only once. The next pass reads the link again and
      // connects anew, but finds retried set and no longer takes the listed document directly.
      if (!attempt.link.empty() && !attempt.retried && reason == kPasswordProtectedReason) {
        attempt.retried = true;
        // The refusal may come from the second log-in, after OpenChosenDocument has already set
        // this flag.
        gServerClient.documentOpen = false;
        return true;
      }
      DoAlert("The server refused the connection", reason.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
      throw Exception(0, reason.c_str());
    }
    if (connection == 2) {
      OpenChosenDocument(attempt, login);
      if (attempt.connectOnly) return false;
      // The new connection is installed by now, so the next round sends "#vh_connection" 1 on it.
      continue;
    }
    FinishDocumentLogin(attempt, login);
    return false;
  }
}

}  // namespace

void SetConnectWindows(const ConnectWindows& windows) { sWindows = windows; }

CloneRequest ProposedClone(const std::string& templateName, std::uint32_t today) {
  CloneRequest request;
  // With today in 2025 this gives 31 March 2024.
  request.balanceDate = MakeDate(31, 3, DateYear(today) - 1);
  std::string name = templateName;
  const std::size_t dot = name.rfind('.');
  // A dot followed by a "/" belongs to a folder name: in "a.b/Shop" nothing is cut. An ending that
  // is not a known file type stays as well.
  if (dot != std::string::npos && name.find('/', dot) == std::string::npos &&
      FileTypeFromExtension(name.substr(dot + 1)) != 0) {
    name.resize(dot);
  }
  name = CutUTF8(name + " clone", 255);
  // "[New] Trader" has become "[New] Trader clone"; cutting through "]" and then the blank leaves
  // "Trader clone". Folders ahead of the bracket go too.
  const std::size_t bracket = name.find(']');
  if (bracket != std::string::npos) name.erase(0, bracket + 1);
  name.erase(0, name.find_first_not_of(' ') == std::string::npos ? name.size() : name.find_first_not_of(' '));
  request.name = name;
  return request;
}

std::string BracketIPv6Host(const std::string& host) {
  // The brackets keep the colons of the address apart from the one before the port in RecentLink.
  return host.find(':') == std::string::npos ? host : "[" + host + "]";
}

std::string HostIdentity() {
  char name[80] = {0};
  // One byte less than the buffer is offered, so the last zero remains even if a long name is cut
  // without a terminator.
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == 0) return "localhost";
  return name;
}

namespace {

// No document open on the server, and no cloud service with its password.
void ForgetDocumentAndCloud() {
  gServerClient.documentOpen = false;
  gServerClient.cloud = false;
  WipeSecret(gServerClient.cloudFolderPassword);
}

}  // namespace

void EndConnectOnlyLogIn() {
  CloseServerClientConnection();
  ForgetDocumentAndCloud();
  // Called after the flags have changed, as at the end of the other routines that change the
  // session.
  UpdateServerClientMode();
}

void TakeSwitchedUser(const ServerOperation& reply) {
  SetCurrentPrivileges(reply.GetResponseHexString("privileges"));
  gServerClient.userName = CutUTF8(reply.GetResponseHexString("user"), 255);
  gServerClient.initials = CutUTF8(reply.GetResponseHexString("initials"), 255);
  StringToPStr(gServerClient.userName, gUserName);
  StringToPStr(gServerClient.initials, gUserInitials);
  // Assigned outright, unlike in FinishDocumentLogin, so a switch to a user with write access also
  // ends read-only mode.
  gServerClient.sessionReadOnly = reply.GetResponseLong("read_only") != 0;
  gServerClient.securityLevel = static_cast<std::int16_t>(reply.GetResponseLong("securitylevel"));
  SetCurrentSecurityLevel(gServerClient.securityLevel);
  UpdateServerClientMode();
}

void ConnectToServer(const char* link, bool connectOnly, const GivenLogIn& given) {
  ForgetDocumentAndCloud();
  // Wiped before the record is replaced, since plain assignment need not overwrite the old
  // characters.
  for (std::string* secret : {&gServerClient.current.serverPassword, &gServerClient.current.documentPassword}) {
    WipeSecret(*secret);
  }
  gServerClient.current = ServerConnectionRecord();
  WipeSecret(gServerClient.plainPassword);
  Attempt attempt;
  attempt.link = link ? link : "";
  attempt.connectOnly = connectOnly;
  attempt.given = &given;
  // Runs at most twice, because TryConnect sets retried before it returns true and tests it first.
  // An exception leaves the loop and skips the update below.
  while (TryConnect(attempt)) {
  }
  UpdateServerClientMode();
}

#include "server/server_document.h"

#include <filesystem>
#include <map>

#include "accounting/periods.h"
#include "accounting/tax_table.h"
#include "documents/document_hooks.h"
#include "documents/document_login.h"
#include "documents/document_services.h"
#include "documents/document_value_source.h"
#include "documents/general_data.h"
#include "documents/global.h"
#include "documents/periods_and_tax.h"
#include "documents/privileges.h"
#include "foundation/app_flags.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "foundation/server_hooks.h"
#include "records/login.h"
#include "records/sub_file.h"
#include "storage/file_types.h"
#include "storage/plugin_folders.h"
#include "storage/working_copy.h"
#include "server/client_connection.h"
#include "server/client_selection_pool.h"
#include "server/connect_to_server.h"
#include "server/document_files.h"
#include "server/server_client_state.h"
#include "server/server_op_code.h"
#include "server/server_operation.h"
#include "server/user_settings.h"
#include "server/worker_request.h"

namespace {

// The main thread looks at a long request this often.
constexpr int kWorkerPollMilliseconds = 100;

void CopyReply(const ServerOperation& request, std::map<std::string, std::string>& reply);

// The general data of a server document travel by request.
class CServerGeneralData : public MGeneralDataServer {
 public:
  bool IsServerDocument() override { return IsServerClient(); }
  bool ByteSwap() override { return gServerClient.byteSwap; }
  void Request(std::int32_t op, const GeneralDataItems& items, std::map<std::string, std::string>* reply) override {
    ServerOperation request(op);
    for (const auto& [name, value] : items) request.AddParamString(name.c_str(), value);
    request.DoRequest();
    if (reply) CopyReply(request, *reply);
  }
};
CServerGeneralData sGeneralData;

void CopyReply(const ServerOperation& request, std::map<std::string, std::string>& reply) {
  const auto& names = request.ResponseNames();
  const auto& values = request.ResponseValues();
  for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) reply.emplace(names[i], values[i]);
}

// The requests of the layers below (single-user mode, mutexes, reference numbers,
// posting, stock, pictures, ...), their parameters in the order given.
bool SendDocumentRequest(std::int32_t op, const ServerRequestParams& params, ServerReplyValues* reply,
                         std::int16_t workerProgress) {
  if (!gServerConnection) return false;
  ServerOperation request(op);
  for (const auto& [name, value] : params) request.AddParamString(name.c_str(), value);
  try {
    if (workerProgress != 0) {
      RunServerRequestOnWorker(request, workerProgress, kWorkerPollMilliseconds);
    } else {
      request.DoRequest();
    }
  } catch (const Exception& failure) {
    LogMessage("[ERROR] server request %d failed: %s", int(op), failure.Message().c_str());
    return false;
  }
  if (reply) CopyReply(request, *reply);
  return true;
}

// What a failed open or a close leaves: no session, no connection, the globals at their
// defaults.
void ForgetServerDocument() {
  // The tax table holds a selection of its codes: it goes before the selections, given
  // back for their release in one request.
  StartClosingClientSelections();
  DisposePeriodsAndTaxTab();
  ReleaseAllClientSelections();
  RemoveDocumentServices();
  ResetLoginState();
  CloseServerClientConnection();
  ResetServerClientState();
  SetServerDocumentName({});
  gGlobal->SetDefaults();
  UpdateServerClientMode();
}

// The server of the open document answers op in the variant. Pictures go only to a server
// whose version is not 5.x; one that named no version counts as 5.2.4.
bool ServerDocumentAnswers(std::int32_t op, const char* variant) {
  if (!IsServerClient()) return false;
  if (op == kServerOpStorePicture) return !gServerClient.serverVersion.empty() && gServerClient.serverVersion[0] != '5';
  return ServerAcceptsRequest(op, variant, gServerClient.serverVersion);
}

// The name a document on the server goes by: its file's, without the extension.
std::string ServerDocumentName(const std::string& document) {
  Str255 name = {};
  StringToPStr(std::filesystem::path(document).filename().string(), name);
  StripKnownExtension(name);
  return PStrToString(name);
}

// The users list's "Logged In" text for the log-in record named name: the server's own
// wording of whether that user is connected to the document ("" when it cannot say).
std::string ServerLoginStatus(const std::string& name) {
  try {
    ServerOperation request(kServerOpNamedCommand);
    request.AddParamString("what", "is_user_connected");
    Str255 user = {0};
    StringToPStr(name, user);
    request.AddParamPStr("user", user);
    request.DoRequest();
    Str255 text = {0};
    return request.GetResponseHexPStr("logged_in", text, 255) ? PStrToString(text) : std::string();
  } catch (const Exception&) {
    return {};  // the connection reported its own failure
  }
}

}  // namespace

void InstallServerClient() {
  SetGeneralDataServer(&sGeneralData);
  SetServerRequestRoutine(&SendDocumentRequest);
  SetServerAnswersRoutine(&ServerDocumentAnswers);
  InstallServerVersionTest(&ServerVersionAtLeast);
  InstallClientSelections();
}

void OpenServerDocument(const std::string& link, const GivenLogIn& given) {
  try {
    ConnectToServer(link.c_str(), false, given);
    SetServerDocumentName(ServerDocumentName(gServerClient.current.document));
    InstallDocumentServices();
    SetLoginStatusRoutine(&ServerLoginStatus);
    const OSErr error = LoadGeneralData(*gGlobal, nullptr);
    if (error != noErr) throw Exception(error, "The server sent general data that do not fit the document");
    LoadUserGlobalsFromServer();
    CreatePeriodsAndTaxTab();
    PreallocateClientSelections(PreallocatedTables());
    // The year names and the tax codes are records of the server's, read as a local
    // document's are at its open.
    if (gPeriods) gPeriods->LoadYearNames();
    if (gTaxTab) gTaxTab->Load();
    // The document's resources (its scripts, layouts and settings) come from the server
    // and are read where a local document's are.
    if (CXDataFile* resources = FetchServerResourceFile()) SetCurrentDocumentFile(resources);
    // The custom plug-ins of a server document live in the program's data folder.
    SetUpPlugInFolders();
    // The server's custom plug-ins (reports, forms, scripts) come to this computer when
    // they changed; the command-line program fetches them only when started with -p.
    if (gServerClient.customPluginsSize > 0 && (!HeadlessFlag || gServerClient.fetchPlugins))
      SyncCustomPluginsFromServer(gServerClient.customPluginsSize, gServerClient.customPluginsChecksum);
    if (HeadlessFlag) DocumentHooks().FinishHeadlessLogin();
  } catch (...) {
    ForgetServerDocument();
    throw;
  }
}

void CloseServerDocument() {
  if (!gServerClient.connected && !gServerConnection) return;
  if (IsServerClient()) {
    DocumentHooks().UserLoggingOut();
    // The user's settings go back to the server; a link that is gone loses them, not the close.
    try {
      SaveUserGlobalsToServer();
    } catch (const Exception& failure) {
      LogMessage("[ERROR] the user's settings could not be stored on the server: %s", failure.Message().c_str());
    }
  }
  ForgetServerDocument();
  SetUpPlugInFolders();
}

#include "dialogs/cloud_connection_window.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "platform/ui_port.h"
#include "server/cloud_gateway.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/item_help.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/popup_menu.h"

namespace {

// Items of F_CONNECT this window uses.
enum : std::int16_t {
  L_CLOUD = 1, L_LIST, T_LOCAL, B_OK, B_CANCEL, T_CONNECT, E_SERVER, T_PORT, E_PORT, T_USERNAME, E_USERNAME, T_PASSWORD,
  C_SHOW, E_PASSWORD, C_KEYCHAIN, C_READONLY, B_OPTIONS, M_METHOD = 20, X_NOLOGIN = 21, C_USESSL = 24, C_BVNOW,
  T_BVNOW, B_ACTION, T_FORGOT, T_BVNOWHELP
};

// The flow's state while the window is open.
struct CloudWindowState {
  const ConfigFile* reply = nullptr;
  std::string user;
  std::string gatewayNote;
  int chosenRow = 0;  // row + 1 of the row chosen on OK
  bool passwordChangeRequired = false;
  std::string preselection;  // a document to select (an activation link's), cleared once used
  bool upload = false;       // the rows are the account's hosting folders (reply kept for them)
};
CloudWindowState sState;
CloudPasswordWindow sPasswordWindow = nullptr;
const ProcessStateReset kReset([] { sState = CloudWindowState(); });

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The name of entry n's document as a link names it: ".bvd7" read as ".brantovale".
std::string LinkedName(const ConfigFile& reply, int n) {
  std::string name = reply.Lookup("docname_" + std::to_string(n));
  const std::size_t old = name.find(".bvd7");
  if (old != std::string::npos) name.replace(old, 5, ".brantovale");
  return name;
}

// Whether entry n is the document a link's path names: its folder and name (a "root"
// folder left out), or else its company, ignoring case.
bool IsLinkedEntry(const ConfigFile& reply, int n, const std::string& path) {
  const std::string folder = reply.Lookup("folderuser_" + std::to_string(n));
  const std::string name = LinkedName(reply, n);
  const std::string full = SameIgnoringCase(folder, "root") ? name : folder + "/" + name;
  return SameIgnoringCase(full, path) || SameIgnoringCase(reply.Lookup("company_" + std::to_string(n)), path);
}

// Row n's text of an upload: hosting folder n and its host.
std::string FolderRow(const ConfigFile& reply, int n) {
  return reply.Lookup("own_folder_" + std::to_string(n)) + " @ " + reply.Lookup("own_host_" + std::to_string(n));
}

// The hosting folder of the chosen row's text (the last folder of that text): its host,
// port and server log-in.
void GetCloudFolderEntry(const ConfigFile& reply, const std::string& row, ServerConnectionRecord& entry) {
  const int count = std::atoi(reply.Lookup("own_count").c_str());
  for (int n = 1; n <= count; ++n) {
    if (FolderRow(reply, n) != row) continue;
    const std::string at = std::to_string(n);
    entry.host = reply.Lookup("own_host_" + at);
    entry.port = static_cast<std::uint16_t>(std::atol(reply.Lookup("own_port_" + at).c_str()));
    entry.serverUser = reply.Lookup("own_folder_" + at);
    entry.serverPassword = reply.Lookup("own_folder_pass_" + at);
  }
}

// Two of the listed companies read the same, ignoring case.
bool RowsReadAlike(const ConfigFile& reply) {
  const int count = std::atoi(reply.Lookup("count").c_str());
  for (int a = 1; a <= count; ++a)
    for (int b = a + 1; b <= count; ++b)
      if (SameIgnoringCase(reply.Lookup("company_" + std::to_string(a)), reply.Lookup("company_" + std::to_string(b))))
        return true;
  return false;
}

}  // namespace

void CBVNowConnectionForm::Setup(void*) {
  HideItem(M_METHOD);
  HideItem(L_CLOUD);
  SetUpItems(ConnectionMode::kDocumentLogin);
}

bool CBVNowConnectionForm::Before(void* parameter) {
  if (!CForm::Before(parameter)) return false;
  sState.chosenRow = 0;
  ShowItems({T_CONNECT, E_SERVER, T_PORT, E_PORT, C_USESSL, C_READONLY, C_SHOW, C_KEYCHAIN, E_USERNAME, E_PASSWORD,
             T_USERNAME, T_PASSWORD, B_OPTIONS},
            false);
  TakeSizeOf(X_NOLOGIN);
  const int count = std::atoi(sState.reply ? sState.reply->Lookup(sState.upload ? "own_count" : "count").c_str() : "0");
  for (int n = 1; n <= count; ++n) {
    if (sState.upload) {
      AppendRow(FolderRow(*sState.reply, n), FolderRow(*sState.reply, n));
      continue;
    }
    ServerConnectionRecord entry;
    GetCloudDocumentEntry(*sState.reply, n, entry);
    AppendRow(entry.document, entry.description);
  }
  SetTextString(T_LOCAL, (count > 0 ? (sState.upload ? "Folders for " : "Documents for ") : "Account ") + sState.user);
  ShowItem(T_LOCAL);
  // An upload's empty list stays, with OK disabled.
  if (count == 0 && !sState.upload) {
    ShowItem(T_BVNOWHELP);
    HideItem(L_LIST);
    HideItem(B_OK);
    ForceButtonName(B_CANCEL, "OK");
  }
  if (!sState.preselection.empty()) {
    for (int n = 1; n <= count; ++n)
      if (SameIgnoringCase(LinkedName(*sState.reply, n), sState.preselection)) {
        SelectRow(n - 1);
        ItemHit(L_LIST);
        break;
      }
    sState.preselection.clear();
  }
  if (!sState.gatewayNote.empty()) {
    ShowCoachTip(sState.gatewayNote, 0);
    sState.gatewayNote.clear();
  }
  ShowItem(B_ACTION);
  RedrawList();
  EnableOK();
  if (sState.passwordChangeRequired) {
    DoAlert("Password change required",
            "You have logged in using an automatically assigned password. For your security and that of entities "
            "whose accounts you will log in to, you must set a new password for your Brantovale Now account now.",
            0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    mPasswordChanged = ChangeCloudPassword();
    EnableOK();
  }
  return true;
}

// OK needs a row, and a required password change made.
void CBVNowConnectionForm::EnableOK() {
  SelectedRow() >= 0 && (!sState.passwordChangeRequired || mPasswordChanged) ? EnableItem(B_OK) : DisableItem(B_OK);
}

void CBVNowConnectionForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == L_LIST) RedrawList();
  // Rows that read alike, or Ctrl held, show which document, server and user a row is.
  if (item == L_LIST && sState.reply && !sState.upload && SelectedRow() >= 0 && (RowsReadAlike(*sState.reply) || CurrentUIPort().KeyIsDown(kKeyControl))) {
    ServerConnectionRecord entry;
    GetCloudDocumentEntry(*sState.reply, SelectedRow() + 1, entry);
    ShowCoachTip(entry.document + " @ " + entry.host + " as " + entry.documentUser, 0);
  }
  if (item == B_ACTION) {
    const Hmenu menu = NewPopupMenu(0);
    AppendMenuItems(menu, "Change Password...", false);
    if (PopUpMenuSelect(menu, GetPanePopupPoint(GetPane(B_ACTION)), 0) == 1 && ChangeCloudPassword())
      mPasswordChanged = true;
    DisposeMenu(menu);
  }
  EnableOK();
}

void CBVNowConnectionForm::After() {
  sState.chosenRow = SelectedRow() + 1;
  CForm::After();
}

void SetCloudPasswordWindow(CloudPasswordWindow window) { sPasswordWindow = window; }

bool ChangeCloudPassword() {
  const std::string user = CloudSignInUser(), current = CloudSignInPassword();
  if (user.empty() || !sPasswordWindow) return false;
  std::string password;
  bool addToVault = false;
  const bool changed = sPasswordWindow(user, password, addToVault) && CloudChangePassword(current, password);
  if (changed) StoreCloudPassword(user, addToVault ? password : std::string());
  OPENSSL_cleanse(password.data(), password.size());
  return changed;
}

bool CloudConnect(const ConnectWindowAnswers& answers, ServerConnectionRecord& entry) {
  const std::string& user = answers.userName;
  const std::string& password = answers.cloudPassword;
  if (answers.createCloudAccount && !CloudCreateAccount(user, password)) return false;
  ConfigFile reply;
  std::string path = answers.cloudLinkPath;
  if (answers.cloudActivation && !path.empty()) {
    CloudActivateLogin(user, password, path, reply);
    path = reply.Lookup("activated");
  } else {
    CloudLogin(user, password, reply);
  }
  const std::string status = reply.Lookup("status");
  if (status == "terms") return false;
  if (status == "fail") {
    DoAlert("Login failed", reply.Lookup("reason").c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return false;
  }
  if (status != "ok") {
    DoAlert("Could not contact server", "The Brantovale Now gateway server was not reachable", 0, nullptr,
            kDefaultButtons, nullptr, nullptr, 0);
    return false;
  }
  if (answers.storeInVault) StoreCloudPassword(user, password);
  // The document a link names: opened without the window (an activation link's is only
  // selected in it), unless the password must be changed first.
  int linked = 0;
  std::string preselection;
  const int count = std::atoi(reply.Lookup("count").c_str());
  for (int n = 1; n <= count && !path.empty(); ++n)
    if (IsLinkedEntry(reply, n, path)) {
      if (answers.cloudActivation) preselection = LinkedName(reply, n);
      else linked = n;
    }
  const bool changePassword = !reply.Lookup("change_pw").empty();
  if (linked > 0 && !changePassword && !answers.cloudUpload) {
    GetCloudDocumentEntry(reply, linked, entry);
    return true;
  }
  if (HeadlessFlag || !gWindowSystem) {
    LogMessage("[ERROR] no password available");
    return false;
  }
  sState = CloudWindowState{&reply, user, reply.Lookup("GATEWAY_ERR"), 0, changePassword, preselection,
                            answers.cloudUpload};
  const bool chosen = RunModalForm(new CBVNowConnectionForm, kConnectForm, nullptr, nullptr) && sState.chosenRow > 0;
  if (chosen && answers.cloudUpload) GetCloudFolderEntry(reply, FolderRow(reply, sState.chosenRow), entry);
  else if (chosen) GetCloudDocumentEntry(reply, sState.chosenRow, entry);
  sState = CloudWindowState();
  return chosen;
}

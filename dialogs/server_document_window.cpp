/*
 * Reuses the connection form to pick a document on a server already connected to.
 * ChooseServerDocumentWindow packs the caller's data into a request on its stack; Setup keeps the
 * pointer, Before turns the document text into rows, ItemHit follows the selection and After
 * writes the answers. Each row has a shown text in mList->rows and a full path in mEntries under
 * the same index. The user name and last document travel between openings as connect preferences.
 */
#include "dialogs/server_document_window.h"

#include <openssl/crypto.h>

#include "dialogs/clone_window.h"
#include "dialogs/cloud_connection_window.h"
#include "dialogs/rollback_window.h"
#include "foundation/app_flags.h"
#include "foundation/pstring.h"
#include "server/connect_to_server.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/pane.h"

namespace {

// Items of F_CONNECT this window uses.
enum : std::int16_t {
  // Names without a number count on from the one before: B_OK is 4, E_PASSWORD 14 and B_OPTIONS
  // 17.
  L_CLOUD = 1, L_LIST, T_LOCAL, B_OK, T_CONNECT = 6, E_SERVER, T_PORT, E_PORT, E_USERNAME = 11, C_SHOW = 13,
  E_PASSWORD, C_KEYCHAIN, C_READONLY, B_OPTIONS, M_METHOD = 20, C_USESSL = 24
};
constexpr std::size_t kUserNameBytes = 31, kPasswordBytes = 32;

// Folds only the letters A to Z; other bytes, such as those of accented UTF-8 letters, must match
// exactly. Slash and backslash count as equal, so "a/b" matches "A\b".
bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y && !((x == '\\' || x == '/') && (y == '\\' || y == '/'))) return false;
  }
  return true;
}

}  // namespace

void CProxyConnectionForm::Setup(void* parameter) {
  mRequest = static_cast<DocumentWindowRequest*>(parameter);
  HideItem(M_METHOD);
  HideItem(L_CLOUD);
  SetUpItems(ConnectionMode::kDocumentLogin);
}

void CProxyConnectionForm::AddDocumentRow(const std::string& path) {
  // The server user's own folder is left out of the text shown ("root" has none).
  const std::string& user = mRequest->serverUser;
  const std::string prefix = EqualIgnoringCase(user, "root") ? std::string() : user;
  std::string text = path;
  if (!prefix.empty() && path.size() > prefix.size() && EqualIgnoringCase(path.substr(0, prefix.size()), prefix)) {
    text = path.substr(prefix.size() + 1);
  }
  // Checked before the row is appended, or the new text would match itself.
  for (const std::string& shown : mList->rows)
    if (EqualIgnoringCase(shown, text)) mDuplicates = true;
  AppendRow(path, text);
}

bool CProxyConnectionForm::Before(void* parameter) {
  if (!CForm::Before(parameter)) return false;
  TakeOptionsSize();
  std::string& previous = LastConnectionAnswers().previousUserName;
  // Puts back a user name set aside earlier. It must happen before the preference is read for
  // E_USERNAME below, and clearing the shared answer makes it apply once.
  if (!previous.empty()) SetConnectPreference("User", previous, 32);
  previous.clear();
  // TLS was settled by the connection to the server.
  ShowItems({T_CONNECT, E_SERVER, T_PORT, E_PORT, C_USESSL}, false);
  SetTextString(T_LOCAL, "Documents on " + LastConnectionAnswers().serverDisplayName);
  ShowItem(T_LOCAL);
  // Emptied before a row is selected, because selecting one may fill in a stored password.
  SetTextString(E_PASSWORD, "");
  const std::string user = CutUTF8(ConnectPreference("User"), kUserNameBytes);
  SetTextString(E_USERNAME, user);
  SelectItem(user.empty() ? E_USERNAME : E_PASSWORD);
  if (mList && mRequest) {
    // Text after the last line feed names no document.
    std::string documents = mRequest->documents;
    for (std::size_t end; (end = documents.find('\n')) != std::string::npos; documents.erase(0, end + 1))
      AddDocumentRow(documents.substr(0, end));
    // After saves the shown text, not the path, so the comparison is with the rows. Where two rows
    // show the same text, the first is selected.
    const std::string last = ConnectPreference("VHDc");
    for (std::size_t i = 0; i < mList->rows.size(); ++i) {
      if (!last.empty() && EqualIgnoringCase(mList->rows[i], last)) {
        SelectRow(std::int32_t(i));
        // Called by hand so the preselected row goes through the same steps as a clicked one: its
        // path is set and its password looked up.
        ItemHit(L_LIST);
        break;
      }
    }
    RedrawList();
  }
  SelectedRow() >= 0 ? EnableItem(B_OK) : DisableItem(B_OK);
  return true;
}

void CProxyConnectionForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  const std::int32_t row = SelectedRow();
  switch (item) {
    case L_LIST:
      RedrawList();
      if (row >= 0) {
        const std::string& path = mEntries[std::size_t(row)];
        // E_SERVER, hidden by Before, carries the document's path here instead of a server name.
        SetTextString(E_SERVER, path);
        // The key joins path and server, as in "shared/Books @ " followed by the "Serv"
        // preference, so equal paths on two servers have separate entries.
        FillPasswordFromStore(path + " @ " + ConnectPreference("Serv"));
      }
      break;
    case C_SHOW: ShowPassword(IsSet(C_SHOW)); break;
    case B_OPTIONS: ToggleOptions(false); break;
    default: break;
  }
  row >= 0 ? EnableItem(B_OK) : DisableItem(B_OK);
}

void CProxyConnectionForm::After() {
  DocumentWindowAnswers& answers = *mRequest->answers;
  std::string password = CutUTF8(GetTextString(E_PASSWORD, 255), kPasswordBytes);
  answers.password = ServerPassword(password);
  // Wipes this local copy of the typed password. A plain memset could be optimised away here, as
  // the buffer is not read again.
  OPENSSL_cleanse(password.data(), password.size());
  answers.userName = CutUTF8(GetTextString(E_USERNAME, 255), 32);
  SetConnectPreference("User", answers.userName, 32);
  answers.storeInVault = IsSet(C_KEYCHAIN);
  answers.readOnly = IsSet(C_READONLY);
  const std::int32_t row = SelectedRow();
  // With no row selected an empty text is saved, and the next opening then preselects nothing.
  SetConnectPreference("VHDc", row >= 0 ? mList->rows[std::size_t(row)] : std::string(), 255);
  answers.path = row >= 0 ? mEntries[std::size_t(row)] : std::string();
  CForm::After();
}

bool ChooseServerDocumentWindow(const std::string& documents, const std::string& serverUser,
                                DocumentWindowAnswers& answers) {
  if (HeadlessFlag || !gWindowSystem) return false;
  // Lives on the stack, which suffices because the modal run ends before this function returns.
  DocumentWindowRequest request{documents, serverUser, &answers};
  return RunModalForm(new CProxyConnectionForm, kConnectForm, &request, nullptr);
}

void InstallServerConnectWindows() {
  ConnectWindows windows;
  windows.connect = &ConnectThroughWindow;
  windows.chooseDocument = &ChooseServerDocumentWindow;
  windows.cloneTemplate = &RunCloneWindow;
  windows.cloudConnect = &CloudConnect;
  SetConnectWindows(windows);
}

// CConnectionForm: the "Log In" window (FORM 18291 "F_CONNECT"). Connecting, it asks how
// to reach a server (the servers found on the local network, or an address and port typed
// in), the user name and password, and the options (show the password, keep it in the
// credential store, read-only access, IPv4 only). In document log-in mode (the log-in to a
// document with named users, and Switch User) it asks only for the user name and password
// of the document named in its title. OK leaves the answers in LastConnectionAnswers and
// remembers the server, port, user name and choices in the global preferences.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "documents/document_login.h"
#include "server/server_discovery.h"
#include "ui/framework/form.h"

class CSessionList;

constexpr std::int16_t kConnectForm = 18291;

enum class ConnectionMode : std::int16_t {
  kConnect = 0,
  kDocumentLogin = 1,
  kDocumentLoginKnownUser = 2,  // the user name is proposed whole, selected
};

// The connect methods of the method popup.
enum class ConnectMethod : std::int16_t { kLocalNetwork = 1, kManual = 2, kCloud = 3 };

// What the last accepted window leaves for its caller. Passwords are wiped when replaced.
struct ConnectionAnswers {
  std::string userName;
  std::string password;  // upper-cased, as server and document log-ins compare them
  std::string serverDisplayName;
  std::string previousUserName;  // the preferredUserName the user name replaced
  bool useTLS = false, readOnly = false, storeInVault = false;
  bool cloud = false;  // through the cloud service: the user name is the account's e-mail address
  bool createCloudAccount = false;  // ... of an account to be made first
};
ConnectionAnswers& LastConnectionAnswers();


class CConnectionForm : public CForm {
 public:
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  bool ValidateField(std::int16_t item) override;
  void After() override;
  // Return is passed on as Enter: it presses the default button from any field.
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  // Idle: the servers the local network's browse found or lost since the last call.
  void Dawdle(std::uint32_t& wantedTicks) override;

  // A server found on the local network: listed unless a row already shows its text (with
  // diagnostic set, every one is listed); the remembered server is selected again. Only
  // while the method is the local network's.
  void AddDiscoveredServer(const DiscoveredServerRow& row, bool diagnostic);
  // The server whose instance name went away: its row goes.
  void RemoveDiscoveredServer(const std::string& instance);
  // The list's rows: what they show, and their entry texts.
  CSessionList* List() const { return mList; }
  const std::vector<std::string>& Entries() const { return mEntries; }
  // The selected row (0-based), -1 for none.
  std::int32_t SelectedRow() const;
  void SelectRow(std::int32_t row);

  ConnectionMode Mode() const { return mMode; }
  bool DocumentLogin() const { return mMode != ConnectionMode::kConnect; }
  bool OptionsShown();
  ConnectMethod Method();

 protected:
  void SetUpItems(ConnectionMode mode);
  // Notes the window sizes the size-guide items give as laid out: their right edge wide,
  // their top edge high. The guides move with the window's bottom like the buttons, so
  // their place after a resize no longer tells the size.
  void NoteSizeGuides();
  // Takes the window size the size guide X_BIG or X_SMALL gives.
  void TakeSizeOf(std::int16_t guide);
  // The size of the options' state, taken again once the window's size limits are set (at
  // set-up they are not yet, and the window would shrink to nothing).
  void TakeOptionsSize();
  void ShowItems(std::initializer_list<std::int16_t> items, bool shown);
  // A password the credential store keeps for the typed user name and service fills in.
  void FillPasswordFromStore(const std::string& service);
  // Appends a row and redraws the list.
  void AppendRow(const std::string& entry, const std::string& text);
  void RedrawList();
  void ShowPassword(bool shown);
  // Shows or hides the options (IPv4 only among them when ipv4 is set).
  void ToggleOptions(bool ipv4 = true);

  std::vector<std::string> mEntries;
  CSessionList* mList = nullptr;

 private:
  void ApplyMethod();
  void ApplyListRow();
  void EnableOKButton();
  void ChangeFieldStyle(std::int16_t item, std::uint32_t add, std::uint32_t remove);
  // Removes the list's area: the items below it move up by its height and the margins.
  void RemoveListArea();

  ConnectionMode mMode = ConnectionMode::kConnect;
  // The window sizes X_SMALL and X_BIG give (width and height), in that order.
  Point mGuides[2] = {};
  // Browsing the local network while its method is chosen (not in document log-in mode).
  std::unique_ptr<CServerBrowser> mBrowser;
  // The flags of the last row clicked.
  bool mRowTLS = false, mRowVaulthaven = false;
};

// Runs the window modally in mode (documentName titles the document log-in); true for OK.
bool RunConnectionWindow(ConnectionMode mode, const std::string& documentName);
// The document log-in window (SetLoginWindowRoutine): a known user name in result selects
// the second mode; fills the name, password and the two choices; false for Cancel.
bool RunDocumentLoginWindow(const std::string& documentName, LoginWindowResult& result);
// Installs RunDocumentLoginWindow as the log-in's window.
void InstallDocumentLoginWindow();
struct ConnectWindowAnswers;
// The server log-in's connect window: runs the window (mode 0) and hands over the server,
// user, password (upper-cased) and choices; false for Cancel.
bool ConnectThroughWindow(ConnectWindowAnswers& answers);
// The password upper-cased (ASCII), as the server compares it.
std::string ServerPassword(std::string password);
// The connect windows' global preferences by key ("Serv", "User", "VHDc", ...).
std::string ConnectPreference(const char (&key)[5]);
void SetConnectPreference(const char (&key)[5], const std::string& text, std::size_t most);


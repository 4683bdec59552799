// CConnectionForm: the "Log In" window (FORM 18291 "F_CONNECT"). Connecting, it asks how
// to reach a server (the servers found on the local network, or an address and port typed
// in), the user name and password, and the options (show the password, keep it in the
// credential store, read-only access, IPv4 only). In document log-in mode (the log-in to a
// document with named users, and Switch User) it asks only for the user name and password
// of the document named in its title. OK leaves the answers in LastConnectionAnswers and
// remembers the server, port, user name and choices in the global preferences.
#pragma once

#include <cstdint>
#include <string>

#include "documents/document_login.h"
#include "ui/framework/form.h"

constexpr std::int16_t kConnectForm = 18291;

enum class ConnectionMode : std::int16_t {
  kConnect = 0,
  kDocumentLogin = 1,
  kDocumentLoginKnownUser = 2,  // the user name is proposed whole, selected
};

// The connect methods of the method popup.
enum class ConnectMethod : std::int16_t { kLocalNetwork = 1, kManual = 2 };

// What the last accepted window leaves for its caller. Passwords are wiped when replaced.
struct ConnectionAnswers {
  std::string userName;
  std::string password;  // upper-cased, as server and document log-ins compare them
  std::string serverDisplayName;
  std::string previousUserName;  // the preferredUserName the user name replaced
  bool useTLS = false, readOnly = false, storeInVault = false;
};
ConnectionAnswers& LastConnectionAnswers();

class CConnectionForm : public CForm {
 public:
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  bool ValidateField(std::int16_t item) override;
  void After() override;
  // Return is passed on as Enter: it presses the default button from any field.
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;

  ConnectionMode Mode() const { return mMode; }
  bool DocumentLogin() const { return mMode != ConnectionMode::kConnect; }
  bool OptionsShown();
  ConnectMethod Method();

 private:
  void ToggleOptions();
  void ApplyMethod();
  void ApplyListRow();
  void EnableOKButton();
  void ShowPassword(bool shown);
  void ChangeFieldStyle(std::int16_t item, std::uint32_t add, std::uint32_t remove);
  // Takes the window size a size-guide item gives: its right edge wide, its top edge high.
  void TakeSizeOf(std::int16_t guide);
  // Removes the list's area: the items below it move up by its height and the margins.
  void RemoveListArea();
  void ShowItems(std::initializer_list<std::int16_t> items, bool shown);
  void FillPasswordFromStore(const std::string& service);

  ConnectionMode mMode = ConnectionMode::kConnect;
};

// Runs the window modally in mode (documentName titles the document log-in); true for OK.
bool RunConnectionWindow(ConnectionMode mode, const std::string& documentName);
// The document log-in window (SetLoginWindowRoutine): a known user name in result selects
// the second mode; fills the name, password and the two choices; false for Cancel.
bool RunDocumentLoginWindow(const std::string& documentName, LoginWindowResult& result);
// Installs RunDocumentLoginWindow as the log-in's window.
void InstallDocumentLoginWindow();

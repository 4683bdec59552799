// CSetUsers: the Users and Security window (FORM 29727 "Password Control") of File > Users
// and Security... for an administrator: the document's password protection switched on or
// off and, while on, the list of its users and roles (Login table; Type, Name, Role,
// Initials, Privileges and Logged In), from which New User…, Modify… (or a double click)
// and Delete open, make and remove log-in records through the user window (user_window.h).
// Switching protection on in a document without users makes the master user "Admin" who
// becomes the current user; switching it off forgets the document password and the master
// user's. A user who may sign reports and forms opens the Signing window from "Signing…".
// On a server document, Broadcast... sends a message to its connected users and Biff Stale,
// shown while the server knows of clients that went away without logging out, drops them.
// The changes take effect when the window closes with "Done". Modal, main thread.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "dialogs/rec_list.h"
#include "ui/framework/form.h"

constexpr std::int16_t kUsersForm = 29727;
// The column declaration of the users list.
constexpr std::int16_t kUsersColumns = 14096;

class CSetUsers : public CForm {
 public:
  enum Item : std::int16_t {
    B_UPLOAD = 1, X_SPARE, C_PROTECT, B_DONE, C_SHARE, T_PORT, E_PORT, L_USERS, T_USERS, T_NEXTTIME, X_SPARE2,
    B_SIGNING, B_BIFF, B_BROADCAST, B_NEWUSER, B_MODIFY, B_DELETE
  };

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void Dawdle(std::uint32_t& wantedTicks) override;
  void After() override;
  void Dispose() override;

  // The user window on the highlighted records, or on a new one.
  void OpenUsers(bool newRecord);
  // Deletes the highlighted records that may go (never the master user, nor a role still
  // named by a user) once the user agrees.
  void DeleteUsers();
  // The list shows the Login table again.
  void ReloadList();
  CRecList* List() const { return mList.frame; }
  bool ProtectionOn() { return IsSet(C_PROTECT); }

 private:
  // The items of a protected or an unprotected document.
  void ShowProtection();
  // A named command of the server document (with a message for "broadcast"); the stale
  // clients it reports (0 when none, or when the request failed).
  std::int32_t AskServer(const char* what, ConstStr255Param message = nullptr);
  // Biff Stale shows while the server knows of clients that went away.
  void ShowStaleClients();
  void UpdateButtons();

  FormRecordList mList;
  std::uint32_t mLastRefresh = 0;  // ticks
};

// What the window changed that its opener acts on.
struct UsersWindowOutcome {
  bool shown = false;
  bool protectionTurnedOn = false;  // it was off when the window opened and is on now
};
// Runs the window on the open document.
UsersWindowOutcome RunUsersAndSecurityWindow();

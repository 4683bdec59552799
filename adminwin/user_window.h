// CUserForm: the user window (FORM 5052 "User Privileges", window type 30) over one log-in
// record of the Login table: a user's or a role's name, initials, password (typed twice,
// or "Change Password…" once one is set), e-mail, category, account-viewing level, write
// access and privileges - ticked one by one in the check-list or taken from a role. The
// master user keeps every privilege. Saving checks that names and initials are unique,
// numbers a new role " 00", " 01" ..., stores a password only as its one-way hash, gives a
// changed role's privileges to every user of the role and, for the logged-in user, loads
// the new privileges at once. On a server document a menu clears, copies or pastes the
// user's preferences; on a document opened through the cloud service, the user's access
// through the service is given or withdrawn. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "adminwin/privilege_checklist.h"
#include "dialogs/record_window.h"

class CPrivilegesPane;

constexpr std::int16_t kUserForm = 5052;
constexpr std::int16_t kUserWindowType = 30;

// The Initials a new role gets: a blank and two digits, one above the highest role number
// so far (" 00" for the first); "" when " 99" is taken.
std::string NextRoleInitials();
// The alert text that refuses a record of that name and initials (a role needs no
// initials), or "" when it may be saved. sequence is the record's own (0 for a new one);
// names and initials compare ignoring ASCII letter case.
std::string LoginClash(std::int32_t sequence, const std::string& name, const std::string& initials, bool role);
// Gives the role's privilege text to every log-in record whose Role is the role's initials,
// each read with its lock; the names of those that could not be locked (they keep their
// old privileges).
std::vector<std::string> SpreadRolePrivileges(const std::string& roleInitials, const std::string& privileges);

class CUserForm : public CRForm {
 public:
  enum Item : std::int16_t {
    T_NAME = 1, T_PASS, E_NAME, E_INITIALS, E_PASS, T_PASS2, E_PASS2, T_INITIALS, X_SPARE, C_SHOWTYPING,
    B_CHANGEPASS, B_USERPREFS, T_EMAIL, E_EMAIL, E_CATEGORY, T_CATEGORY, C_BVNOW, L_BVNOW, B_CANCEL, B_OK,
    L_PRIVILEGES, M_ROLE, B_PREV, B_NEXT, C_WRITE, T_MASTER, M_TYPE, X_SMALL, X_BIG, M_LEVEL, C_REPLYTO
  };
  // Entries of the type popup.
  enum : std::int16_t { kUserLogin = 1, kRole = 2 };

  CRecord* MakeRecord() override;
  std::int16_t Table() const override;
  std::int16_t DefaultFormID() const override { return kUserForm; }
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void After() override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;

  // Name and initials as typed are acceptable (an alert says why not).
  bool CheckUnique();
  CPrivilegeChecklist& Checklist() { return mPrivileges; }
  CPrivilegesPane* ChecklistPane() const { return mPane; }
  bool RoleLayout() const { return mRoleLayout; }

 private:
  bool IsRoleType() { return GetPopupItem(M_TYPE) == kRole; }
  bool HasPassword();
  // Shows the items of a user or of a role.
  void ShowTypeLayout();
  // The check-list and the large window, or neither (a role's privileges).
  void ShowPrivilegeChoice();
  // The record's password hash from Change Password.
  void ChangePassword();
  // "Enable Brantovale Now Access" ticked: the user's log-in registered at the cloud
  // service (the current user's own at once, another's as an invitation with a temporary
  // password, after which the window saves); cleared: another user's withdrawn. A refusal
  // puts the box back.
  void GiveCloudAccess();
  void WithdrawCloudAccess();
  void UserPreferencesMenu();
  // After a save: the logged-in user's name, initials, privileges and level.
  void UpdateCurrentUser(const std::string& oldName);

  CPrivilegeChecklist mPrivileges;
  CPrivilegesPane* mPane = nullptr;  // a pane of the window
  bool mRoleLayout = false;
  bool mMaster = false;
};

// Registers CUserForm as window type 30 (start-up).
void InstallUserWindowType();

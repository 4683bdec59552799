// CLogin: the record object of table 29 Login: one record per user who may log in and one
// per role (a named privilege set users can be given). Adds the rules of the table: a new
// record holds every privilege, a duplicate is neither master nor a cloud-service user,
// the master user always holds everything, a role goes only while no user names it, and
// the privilege summary the users list shows.
#pragma once

#include <cstdint>
#include <string>

#include "records/record.h"

// Flags bits of a log-in record.
constexpr std::uint16_t kLoginMasterFlag = 0x8000;
constexpr std::uint16_t kLoginRoleFlag = 0x0002;
constexpr std::uint16_t kLoginCloudUserFlag = 0x0001;
// The computed fields of the users list's "Privileges" and "Logged In" columns.
constexpr std::int16_t kLoginPrivilegeSummaryField = -3;
constexpr std::int16_t kLoginStatusField = -4;

// The "Logged In" text of the log-in record named name: for a local document "You are
// logged in as this user" when it is the current user's name, else "". Installed by the
// document layer while a document is open; without one the text is "".
using LoginStatusHook = std::string (*)(const std::string& name);
void SetLoginStatusRoutine(LoginStatusHook routine);  // null: none
// The installed routine's text for name; "" without one.
std::string LoginStatusText(const std::string& name);

// A record of Login; owns what CRecord owns.
class CLogin : public CRecordOf<CLogin> {
 public:
  // A new record: blank, holding every privilege.
  void Clear() override;
  // The copy keeps privileges, level, category and role; it loses its name, initials,
  // password, e-mail and the master and cloud-service flags.
  void PrepareDuplicate() override;
  // Never the master user; a role only while no log-in record names it in Role.
  bool CanDelete() override;
  // Privileges (field 8) reads 64 "f" digits for the master user, whatever is stored;
  // kLoginPrivilegeSummaryField gives PrivilegeSummary, kLoginStatusField the installed
  // log-in status of the record's Name.
  void GetShortFieldText(std::int16_t field, StringPtr text, std::uint8_t maximum) override;
  std::string ShortFieldString(std::int16_t field) override { return ShortFieldTextString(field); }

  bool IsMaster();
  bool IsRole();
  // Whether the record's privilege text holds privilege number (the master holds all).
  bool HoldsPrivilege(std::int16_t number);
  // "Master ", "Administrator ", "Read-only ", the share of the table's privileges held
  // ("%d%% ") and "(No password set!) ", each where it applies.
  std::string PrivilegeSummary();
};

/*
 * Applies the rules of log-in records on top of CRecord: default privileges, duplication, deletion
 * and the computed list columns. The master flag is tested first in most decisions and overrides
 * the stored privilege text. GetShortFieldText routes the computed fields to PrivilegeSummary and
 * the installed status routine, and these read stored fields through FieldString. The status
 * routine is a process-wide pointer and may be null.
 */
#include "records/login.h"

#include <cstring>

#include "foundation/object.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/owned_record.h"
#include "records/privileges.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

LoginStatusHook sLoginStatus = nullptr;
const ProcessStateReset kResetLoginStatus([] { sLoginStatus = nullptr; });

std::string FieldString(CRecord& record, std::int16_t field) {
  Str255 text = {0};
  // The qualified call bypasses CLogin's override, so the result is the stored text even for a
  // master, whose Privileges the override replaces.
  record.CRecord::GetShortFieldText(field, text, 255);
  return PStrToString(text);
}

void SetFieldString(CRecord& record, std::int16_t field, const std::string& text) {
  Str255 bytes = {0};
  StringToPStr(text, bytes);
  record.SetField(field, bytes);
}

// Read as unsigned, the master bit is plain 0x8000 and not the sign of a negative number.
std::uint16_t Flags(CRecord& record) { return std::uint16_t(RawValue<std::int16_t>(record, LoginFields::Flags)); }

}  // namespace

void CLogin::Clear() {
  CRecord::Clear();
  // Must follow the base Clear, which would otherwise blank the privileges again.
  SetFieldString(*this, LoginFields::Privileges, kAllPrivilegesText);
}

void CLogin::PrepareDuplicate() {
  CRecord::PrepareDuplicate();
  // Flags 0x8005 become 0x0004: the master and cloud bits go, while others, the role bit among
  // them, stay.
  const auto flags = std::int16_t(Flags(*this) & ~(kLoginMasterFlag | kLoginCloudUserFlag));
  SetField(LoginFields::Flags, &flags);
  for (std::int16_t field : {LoginFields::Initials, LoginFields::Name, LoginFields::Password, LoginFields::Email})
    SetFieldString(*this, field, "");
}

bool CLogin::IsMaster() { return (Flags(*this) & kLoginMasterFlag) != 0; }
bool CLogin::IsRole() { return (Flags(*this) & kLoginRoleFlag) != 0; }

bool CLogin::CanDelete() {
  // Comes before the role test, so a master that is also a role is still refused.
  if (IsMaster()) return false;
  if (!IsRole()) return true;
  Owned<CSelection> logins(NewSelection(kLoginTable));
  if (!logins) return false;
  // Held in a local because the search receives a pointer into it.
  const auto initials = StoredTextValue(kLoginTable, LoginFields::Role, FieldString(*this, LoginFields::Initials));
  // A failed search cannot show that the role is unused, so deletion is refused.
  if (logins->Search(kSearchNew, LoginFields::Role, kRelationEqual, std::intptr_t(initials.data())) != noErr)
    return false;
  return logins->Count() == 0;
}

bool CLogin::HoldsPrivilege(std::int16_t number) {
  if (IsMaster()) return true;
  return PrivilegeTextHolds(FieldString(*this, LoginFields::Privileges), number);
}

std::string CLogin::PrivilegeSummary() {
  std::string summary;
  const bool master = IsMaster();
  if (master) summary += "Master ";
  if (master || HoldsPrivilege(kAdministratorPrivilege)) summary += "Administrator ";
  if (!master && !HoldsPrivilege(kWriteAccessPrivilege)) summary += "Read-only ";
  std::size_t held = 0;
  for (std::size_t row = 0; row < PrivilegeCount(); ++row) held += HoldsPrivilege(PrivilegeNumberAt(row)) ? 1 : 0;
  // Multiplying before dividing keeps the fraction, and the result rounds down: 2 held of 150
  // gives 200 / 150, shown as 1%. The privilege table must not be empty.
  summary += std::to_string(held * 100 / PrivilegeCount()) + "% ";
  if (FieldString(*this, LoginFields::Password).empty()) summary += "(No password set!) ";
  // A Pascal string holds at most 255 bytes.
  if (summary.size() > 255) summary.resize(255);
  return summary;
}

void SetLoginStatusRoutine(LoginStatusHook routine) { sLoginStatus = routine; }

std::string LoginStatusText(const std::string& name) { return sLoginStatus ? sLoginStatus(name) : std::string(); }

void CLogin::GetShortFieldText(std::int16_t field, StringPtr text, std::uint8_t maximum) {
  std::string value;
  if (field == kLoginPrivilegeSummaryField) {
    value = PrivilegeSummary();
  } else if (field == kLoginStatusField) {
    value = LoginStatusText(FieldString(*this, LoginFields::Name));
  } else if (field == LoginFields::Privileges && IsMaster()) {
    value = kAllPrivilegesText;
  } else {
    CRecord::GetShortFieldText(field, text, maximum);
    return;
  }
  // A maximum of 20 allows 19 bytes of text. The test for 0 keeps the subtraction from wrapping
  // round.
  StringToPStr(value, text, maximum > 0 ? maximum - 1u : 0u);
}

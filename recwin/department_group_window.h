// CSetForm: the Department Group window (FORM 32171 "F_SETFORM", window kind 6) over a
// General record of kind "S": the group's code (at most 5 characters, carried to the
// accounts and links that name it when it changes) and description, and its member
// departments. Add... and Remove... change the membership at once, each in a database
// transaction of its own, and bring the ledgers of the group's accounts in line; a new group
// is written by its first Add. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/chart_code_window.h"
#include "recwin/group_membership.h"

constexpr std::int16_t kDepartmentGroupForm = 32171;
constexpr std::int16_t kDepartmentGroupWindowKind = 6;

class CSetForm : public CCodeForm {
 public:
  enum SetItem : std::int16_t { kMembers = 9, kAdd, kRemove };

  std::int16_t DefaultFormID() const override { return kDepartmentGroupForm; }
  unsigned char Prefix() const override { return 'S'; }
  std::int32_t CodeLength() const override { return 5; }
  std::int32_t CodeChangeSelector() const override;
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;
  void CancelAndClose() override;
  void Dispose() override;

  // Adds a department that is not yet a member; false when none was chosen.
  bool AddMember();
  // Takes the highlighted members out, their balances going to the chosen remaining member
  // (none when no member would remain and the user agrees); false when nothing changed.
  bool RemoveMembers();
  // The member departments, as the list shows them.
  std::vector<std::string> Members();

 private:
  // The group code of the links: the typed code of a new group, else the stored one.
  std::string LinkGroup();
  void ShowMembers();
  bool Locked();
  CLinkRows mMembers;
  bool mLocked = false;
  bool mBuilt = false;  // every item made (Setup ran)
};

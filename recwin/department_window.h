// CDeptForm: the Department window (FORM 26848 "F_DEPTFORM", window kind 5): a department's
// code (at most 5 characters), description, classification, two custom fields, the
// heading-only flag and its department groups (Add... and Remove... change them at once,
// each in a database transaction of its own, the ledgers following). A changed code is carried to the ledgers, links, lines and records
// that name the department; a changed classification to the department's ledgers. Heading
// only is refused while lines name the department or one of its ledgers has a balance.
// Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/owned_record.h"

#include "recwin/group_membership.h"
#include "dialogs/record_window.h"

constexpr std::int16_t kDepartmentForm = 26848;

class CDeptForm : public CRForm {
 public:
  enum Item : std::int16_t {
    kOK = 1, kCancel, kPrev, kNext, kCodeLabel, kCode, kDescLabel, kDesc, kClass, kUser1Label, kUser1, kUser2Label,
    kUser2, kHeadingOnly, kGroups, kAdd, kRemove
  };

  CRecord* MakeRecord() override;
  std::int16_t Table() const override;
  std::int16_t DefaultFormID() const override { return kDepartmentForm; }
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void After() override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Dispose() override;

  // Adds the department to a group it is not in (a new department is written first) and
  // makes the ledgers the group's accounts now need; false when none was chosen.
  bool AddToGroup();
  // Takes the department out of the highlighted group, its balances going to the chosen
  // department of the group (or, as the last one, the group leaving its accounts).
  bool RemoveFromGroup();
  // The groups the department is in, as the list shows them.
  std::vector<std::string> Groups();

  std::string loadedCode, loadedClassification;

 private:
  void ShowGroups();
  // The department's code for its links: the typed code of a new one, else the loaded one.
  std::string LinkCode();
  // Stores the items in the record.
  void StoreItems(const std::string& code);
  CLinkRows mGroups;
  bool mBuilt = false;  // every item made (Setup ran)
};

// Whether a department may be heading only: no detail line names it and none of its
// ledgers has a balance.
bool DepartmentMayBeHeadingOnly(const std::string& code);

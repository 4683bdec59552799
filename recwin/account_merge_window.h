// The Delete & Merge window of accounts (CMergeAccDeptForm, FORM 26708 "F_MERGEDEPT"): the
// accounts list runs it modally for an account in use. The user types or picks the account
// (and, for a departmentalised one, the department) to merge into; Merge stays unavailable
// with the reason shown until the merge checks pass, then moves the history into the
// target and closes the window the way Cancel does, which tells the list to delete the
// account. Stop, the default button, closes it as accepted, which stops the deleting.
// Main thread, inside the list's "Delete/Merge Accounts" transaction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/framework/form.h"

class CRecList;
class CRecord;
class CSelection;

constexpr std::int16_t kMergeAccountForm = 26708;

class CMergeAccDeptForm : public CForm {
 public:
  enum Item : std::int16_t { kList = 1, kDepts, kCode, kMerge, kStop, kReason, kInUse, kHow, kWith };

  CMergeAccDeptForm(std::string deleted, const std::vector<std::string>& candidates, bool& merged);

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Setup(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;
  void Dispose() override;
  void DoMerge();

  // The rows of a list (kList or kDepts), the code of a row, and highlighting one as a click.
  std::int32_t Rows(std::int16_t item) const;
  std::string RowCode(std::int16_t item, std::int32_t row) const;
  void HighlightRow(std::int16_t item, std::int32_t row);

 private:
  CRecList* List(std::int16_t item) const { return item == kDepts ? mDepartments : mAccounts; }
  void ComposeCode();

  std::string mDeleted;
  std::vector<std::string> mCandidates;
  bool& mMerged;
  std::string mMergeDepartment;
  CRecList* mAccounts = nullptr;
  CRecList* mDepartments = nullptr;
  CRecord* mAccount = nullptr;     // the eligible accounts' record, on its own selection (owned)
  CRecord* mDepartment = nullptr;  // the department list's record (owned)
  CSelection* mEligible = nullptr;             // their selections (owned)
  CSelection* mDepartmentSelection = nullptr;
};

// Runs the window for the account in use; true when it merged.
bool RunAccountMergeWindow(const std::string& code, const std::vector<std::string>& candidates);

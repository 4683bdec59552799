// The Delete & Merge window of names (CMergeNameForm, FORM 26707 "F_MERGE"): the names
// list runs it modally for a name in use. The user types or picks the name to merge into;
// Merge is available only for the code of an eligible name, then moves the name's balances,
// notes and history into the target and closes the window the way Cancel does, which tells
// the list to delete the name. Stop, the default button, closes it as accepted, which stops
// the deleting. Main thread, inside the list's "Delete/Merge Names" transaction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/framework/form.h"

class CRecList;
class CRecord;
class CSelection;

constexpr std::int16_t kMergeNameForm = 26707;

class CMergeNameForm : public CForm {
 public:
  enum Item : std::int16_t { kList = 1, kCode, kMerge, kStop, kReason, kInUse, kHow, kWith };

  CMergeNameForm(std::string deleted, const std::vector<std::string>& candidates, bool& merged);

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Setup(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;
  void Dispose() override;
  void DoMerge();

  // The list's rows, the code of a row, and highlighting one as a click.
  std::int32_t Rows() const;
  std::string RowCode(std::int32_t row) const;
  void HighlightRow(std::int32_t row);

 private:
  std::string mDeleted;
  std::vector<std::string> mCandidates;
  bool& mMerged;
  CRecList* mNames = nullptr;
  CRecord* mName = nullptr;           // the eligible names' record (owned)
  CSelection* mEligible = nullptr;    // its selection (owned)
};

// Runs the window for the name in use; true when it merged.
bool RunNameMergeWindow(const std::string& code, const std::vector<std::string>& candidates);

// The twin windows of account categories (CCatForm, FORM 19888 "F_CATFORM", window kind 7)
// and department classifications (CClassForm, FORM 3521 "F_CLASSFORM", kind 8): a General
// record whose code is the kind letter ("C" or "D") followed by the code the window shows
// and edits (at most 7 or 5 characters), with a description, and a list of the accounts
// (or departments) that hold the code. A changed code is carried to the accounts,
// departments and ledgers that hold it. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/owned_record.h"

#include "dialogs/record_window.h"

class CRecList;

constexpr std::int16_t kCategoryForm = 19888, kClassificationForm = 3521;

class CCodeForm : public CRForm {
 public:
  enum Item : std::int16_t { kOK = 1, kCancel, kPrev, kNext, kCodeLabel, kCode, kDescLabel, kDesc, kListLabel, kList };

  CRecord* MakeRecord() override;
  std::int16_t Table() const override;
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void After() override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;
  // The list of the records that hold the code (kList), when the kind has one.
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Dispose() override;

  // The codes of the records the list shows, in its order.
  std::vector<std::string> Referring();

  // The kind letter, the longest code and the code change selector of the window's kind.
  virtual unsigned char Prefix() const = 0;
  virtual std::int32_t CodeLength() const = 0;
  virtual std::int32_t CodeChangeSelector() const = 0;

  // The table whose records hold the code, their field and the list's columns (table -1:
  // no list).
  virtual std::int16_t ReferringTable() const { return -1; }
  virtual std::int16_t ReferringField() const { return 0; }
  virtual std::int16_t ReferringColumns() const { return 0; }

  std::string loadedCode;  // without the kind letter; empty for a new record

 private:
  void ShowReferring();

  CRecList* mReferringList = nullptr;
  OwnedRecord mReferring;  // the list's record, which outlives the list
};

class CCatForm : public CCodeForm {
 public:
  std::int16_t DefaultFormID() const override { return kCategoryForm; }
  unsigned char Prefix() const override { return 'C'; }
  std::int32_t CodeLength() const override { return 7; }
  std::int32_t CodeChangeSelector() const override;
  // Accounts that have the category.
  std::int16_t ReferringTable() const override;
  std::int16_t ReferringField() const override;
  std::int16_t ReferringColumns() const override { return 960; }
};

class CClassForm : public CCodeForm {
 public:
  std::int16_t DefaultFormID() const override { return kClassificationForm; }
  unsigned char Prefix() const override { return 'D'; }
  std::int32_t CodeLength() const override { return 5; }
  std::int32_t CodeChangeSelector() const override;
  // Departments that have the classification.
  std::int16_t ReferringTable() const override;
  std::int16_t ReferringField() const override;
  std::int16_t ReferringColumns() const override { return 991; }
};

// Whether another record of the table holds code in the field; when so, alert 6 names it.
bool RefuseCodeInUse(std::int16_t table, std::int16_t field, const std::string& code);
// Whether an open record window other than asking shows the code of the table (empty: no).
bool CodeShownElsewhere(std::int16_t table, const std::string& code, const CRForm* asking);
// The record window's Next / Previous / OK buttons go to the save steps; true when the item
// was one of them.
bool HandleNavigation(CRForm& form, std::int16_t item, std::int16_t ok, std::int16_t prev, std::int16_t next);

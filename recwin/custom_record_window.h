// CCustomRecordForm: the record window a script's list window opens for its records (window
// type 42): built from the custom window definition the list names, modal, over the list's
// records. Its edit fields named after fields of the table (ASCII case ignored) show them;
// OK stores those the user may change. Its property "__parent_list" is a reference to the
// list window that opened it. A list whose record window definition is missing logs
// "[ERROR] custom form not found" and opens nothing. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/record_window.h"

class CCustomRecordForm : public CRForm {
 public:
  // Takes the table from the request's selection and the definition it names.
  bool InitForm(std::int16_t id, void* request, CBureaucrat* formOwner) override;
  void AdjustHeader(FormHeader& header) override;
  CRecord* MakeRecord() override;
  std::int16_t Table() const override { return mTable; }
  std::int16_t DefaultFormID() const override { return -1; }
  bool Before(void* parameter) override;
  bool ShowRecordBuffer() override;
  void ItemHit(std::int16_t item) override;
  void After() override;
  bool ValidateField(std::int16_t) override { return true; }

 private:
  struct FieldItem {
    std::int16_t item, field;
  };
  std::vector<FieldItem> mFields;  // the edit fields that show fields, found in Before
  std::int16_t mTable = 0;
};

constexpr std::int16_t kCustomRecordWindowKind = 42;
// The record windows of the Assets and Asset Categories lists: the same window over the
// layout the list names.
constexpr std::int16_t kAssetRecordWindowKind = 45, kAssetCategoryRecordWindowKind = 46;

void RegisterCustomRecordWindow();

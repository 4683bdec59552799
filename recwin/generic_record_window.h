// CRecForm: the generic record window (FORM 3314 "F_RECEDIT", window kind 11), which edits
// one record of any table field by field. The table lists of the program (commands 10000 +
// table) open it on their selection. Its grid shows a row per field after the four header
// fields, the field's name and its value, edited in place; the record details above it
// show the record's slot, sequence number and last change. Previous, Next and OK save a
// changed record through the table's record class. The records of a table that the books
// keep in step with others (recwin/generic_record_tables.h) are shown read-only. Main thread.
#pragma once

#include <cstdint>

#include "dialogs/record_window.h"

class CEditFields;

constexpr std::int16_t kGenericRecordForm = 3314;
constexpr std::int16_t kGenericRecordWindowKind = 11;

class CRecForm : public CRForm {
 public:
  enum Item : std::int16_t { kPrev = 1, kNext, kCancel, kGrid, kOK, kSlot = 10, kSeq, kMod, kAddr = 14 };

  CEditFields* grid = nullptr;  // owned by the window

  // Takes the table from the request's selection; a request without one opens nothing.
  bool InitForm(std::int16_t id, void* request, CBureaucrat* formOwner) override;
  CRecord* MakeRecord() override;
  std::int16_t Table() const override { return mTable; }
  std::int16_t DefaultFormID() const override { return kGenericRecordForm; }
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  bool ShowRecordBuffer() override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;
  void After() override;
  void Dispose() override;

 private:
  std::int16_t mTable = 0;
};

void RegisterGenericRecordWindow();

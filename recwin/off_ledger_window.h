// COffLedgerForm: the Off-Ledger window (FORM 25691 "F_OFFL_ENT", window kind 36) over the
// OffLedger records of kind "USR": a name, a description and a grid of one row per period,
// from 18 periods after the current one back to the earliest period with history, with the
// period's value and budget. Grid edits change the record in memory; OK, Next and Previous
// write it (always as kind "USR"), Cancel drops them. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/edit_cell_list.h"
#include "dialogs/record_window.h"

class COffLedger;

constexpr std::int16_t kOffLedgerForm = 25691;

// The value grid: columns "Period", "Value" and "Budget"; row r is the period 18 after the
// current one less r. It reads and writes the window's record.
class COffLedgerMatrix : public CEditCList {
 public:
  enum Column : std::int32_t { kPeriod = 0, kValue, kBudget };
  COffLedger* ledger = nullptr;

  // Binds the record and sizes the grid from the installed periods.
  void Bind(COffLedger* record);
  // The period row r shows.
  std::int16_t PeriodOfRow(std::int32_t row) const;
  std::string GetText(std::int32_t row, std::int32_t column) override;
  void SetText(std::int32_t row, std::int32_t column, const std::string& text) override;
  std::int16_t Type(CellRef cell) override;
  std::int16_t Format(CellRef cell) override;
  bool IsCellEditable(CellRef cell) override;
};

class COffLedgerForm : public CRForm {
 public:
  enum Item : std::int16_t { kPrev = 1, kNext, kCancel, kList, kOK, kNameLabel, kName, kDesc, kDescLabel };
  COffLedgerMatrix* grid = nullptr;  // owned by the window

  CRecord* MakeRecord() override;
  std::int16_t Table() const override;
  std::int16_t DefaultFormID() const override { return kOffLedgerForm; }
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void After() override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;
};

// Whether an off-ledger record may be accepted under that name: not empty and, for a new
// record, no off-ledger has it already.
bool OffLedgerNameAcceptable(const std::string& name, bool isNew);

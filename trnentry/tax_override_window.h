// CTaxOverrideForm: the modal window "Tax override" (FORM "F_TAXOVERRIDE") in which the tax
// of a purchase is stated per tax code, as the supplier states it, in place of the tax of
// its lines. It works on the tax table's transient code totals: the transaction window
// puts the lines' tax of each code there before the window opens, and Apply leaves the
// edited totals there (one per code; lines of one code added together) for the window to
// turn into override lines. Defaults closes the window as Cancel does, telling its caller
// to go back to the lines' own tax. A posted transaction's totals are shown only. Its grid
// CTaxOverride (column set 401: Code, Name, Rate, Tax Amt) edits codes and amounts; a code
// must be a simple code of the table, not a combined one nor "*". Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dialogs/edit_cell_list.h"
#include "ui/framework/form.h"

class CEdList;
class CTaxTab;

constexpr std::int16_t kTaxOverrideForm = 20747, kTaxOverrideColumnSet = 401;
// At most this many override lines.
constexpr std::int32_t kMostTaxOverrideLines = 99;

class CTaxOverrideLine : public CEditLine {
 public:
  std::string code;
  double tax = 0;
};

class CTaxOverride : public CEditCList {
 public:
  enum Column : std::int32_t { kCode = 0, kName = 1, kRate = 2, kTaxAmount = 3 };
  CTaxTab* taxTable = nullptr;  // not owned
  bool readOnly = false;
  // The refusal of the last Code cell left ("" when accepted), as the coach tip says it.
  std::string lastRefusal;

  CTaxOverrideLine* Line(std::int32_t row) const;
  double TotalTax() const;

  std::unique_ptr<CEditLine> NewLine() override { return std::make_unique<CTaxOverrideLine>(); }
  std::string GetText(std::int32_t row, std::int32_t column) override;
  void SetText(std::int32_t row, std::int32_t column, const std::string& text) override;
  std::int16_t Type(CellRef cell) override;
  std::int32_t Length_(CellRef cell) override;
  bool IsCellEditable(CellRef cell) override;
  bool ValidateCell(CellRef cell, const std::string& text) override;
};

// What the window is opened on and what it tells: the totals live in the tax table.
struct TaxOverrideRequest {
  CTaxTab* taxTable = nullptr;
  bool posted = false;
  bool defaults = false;  // out: Defaults closed the window
};

class CTaxOverrideForm : public CForm {
 public:
  enum Item : std::int16_t {
    B_CANCEL = 1, B_OK = 2, L_SUBRATES = 3, B_ADD = 4, B_DELETE = 5, T_PROMPT = 6, B_DEFAULTS = 7
  };
  CTaxOverride* grid = nullptr;

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  // parameter: the TaxOverrideRequest.
  bool Before(void* parameter) override;
  void After() override;
  void ItemHit(std::int16_t item) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;

 private:
  void ShowTotal();
  TaxOverrideRequest* mRequest = nullptr;
  CEdList* mFrame = nullptr;
};

// Opens the window; true when Apply left the totals in the table.
bool RunTaxOverride(TaxOverrideRequest& request);

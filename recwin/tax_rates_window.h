// The Tax Rates window (Show > Tax Rates..., command 12511, privilege "Change Tax Table"):
// CTaxForm, the modal list window (FORM 9246 "F_TAXTAB", column set 799) of every tax code,
// whose list opens the Tax Code window (tax_code_window.h) for new and existing codes.
// Edits are written to the TaxRate records at once; closing with OK reloads the document's
// tax table from them, closing otherwise writes the table as it was back over the records
// (only when this window held the document in single-user mode and it may be changed).
// CTaxRecList shows the rates: rate 1, rate 2 and today's rate, composites and second taxes
// combined, reversed rates after "* ". Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "accounting/tax_table.h"
#include "foundation/object.h"
#include "dialogs/file_list.h"
#include "dialogs/record_list.h"

constexpr std::int32_t kTaxRatesCommand = 12511;
constexpr std::int16_t kTaxRatesForm = 9246, kTaxRatesColumns = 799;

class CTaxRecList : public CRecordList {
 public:
  MTaxTable* taxTable = nullptr;  // the window's; the document's when null
  Date1904 today = 0;             // 0: the current period's default date
  std::string GetText(std::int32_t row, std::int16_t column) override;
};

// What the window leaves its opener.
struct TaxRatesOutcome {
  bool heldSingleUser = false;
  bool readOnly = false;
};

class CTaxForm : public CFileList {
 public:
  enum Item : std::int16_t { B_CANCEL = 1, B_OK = 2, L_LIST = 3 };

  CTaxForm(const ListWindowKind& kind, TaxRatesOutcome& outcome);
  Owned<CTaxTab> taxTable;

  CRecordList* MakeRecordList() override;
  void Setup(void* parameter) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  void Dispose() override;
  CTaxRecList* RateList() const;

 private:
  TaxRatesOutcome& mOutcome;
};

// The list window of the tax codes: FORM 9246, TaxRate, column set 799, Tax Code windows.
const ListWindowKind& TaxRatesListKind();
// Runs the Tax Rates window; false when it could not open.
bool RunTaxRates();

// CTaxRateEntry6: the Tax Code window (FORM 9248 "F_TAXENT6", window kind 39) over TaxRate
// records, opened by the Tax Rates list for new and existing codes. A code is GST/VAT
// (both control accounts), sales tax (the received account), composite (two to seven
// sub-taxes in the CTaxCombo grid, GST lines first and at most two of them, added or
// compounded) or reversed (zero-rated on transactions, its own two rates). Rates are a
// percentage that changes on a date, or "All Tax" (+infinity). The window keeps its own
// copy of the tax table for the grid and its checks, reloaded after each save. A composite
// used on detail lines cannot be restructured; a code used in a composite or on detail
// lines cannot change its type. Codes beginning '*' keep their type, rates, date and
// accounts. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "accounting/tax_table.h"
#include "books/tax_code_window_rules.h"
#include "foundation/object.h"
#include "dialogs/record_window.h"

class CEdList;
class CTaxCombo;

constexpr std::int16_t kTaxCodeForm = 9248;
constexpr std::int16_t kTaxCodeWindowType = 39;

// The country last chosen in a Tax Code window (two letters); preset from the document's
// country when empty.
extern std::string homeCountryCode;

class CTaxRateEntry6 : public CRForm {
 public:
  enum Item : std::int16_t {
    T_CODE = 1, E_CODE, E_NAME, M_TYPE, T_NAME, B_ICON, C_OFFSHORE, E_ALIAS, X_RULE, B_CANCEL, B_OK, B_PREV,
    B_NEXT, X_RULE2, T_TPA, E_PAIDACCT, T_TRA, E_RECACCT, T_R1, T_CO, T_HELP1, T_R2, T_HELP2, T_PC1, T_PC2,
    R_ALL, T_ALLBLURB, R_RATE, E_RATE1, E_DATE, E_RATE2, T_TAX1NAME, L_SUBRATES, B_ADD, B_DELETE, T_BLURB,
    T_EFFRATE2, T_TOTTAX, T_PC, T_HELP0, T_ISLOCKED, M_COUNTRY, T_ALIAS, X_SPC, T_HELPREV
  };

  CEdList* componentGridWrapper = nullptr;  // owned by the window's panes
  CTaxCombo* componentGrid = nullptr;       // owned through the wrapper
  Owned<CTaxTab> taxTable;  // the window's own copy of the tax table
  bool compositeLocked = false;
  bool countryPartShown = false;
  // The refusal tip of the last save or check ("" none): shown beside the grid.
  std::string lastTip;

  CRecord* MakeRecord() override;
  std::int16_t Table() const override;
  std::int16_t DefaultFormID() const override { return kTaxCodeForm; }
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void After() override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;
  bool ValidateField(std::int16_t item) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  void Dispose() override;

  std::int16_t ChosenType();

 private:
  void ShowItemsForType();
  void ShowCountryPart(bool show);
  void EnableRates();
  void ShowEffectiveRate();
  void Tip(const std::string& text);
  std::string mOpeningCode;
};

// The window kind 39 registered with the window factory.
void RegisterTaxCodeWindow();

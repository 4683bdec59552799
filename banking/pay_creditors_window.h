// CMarkForPaymentForm: the modal window "Pay Creditors" (FORM 12938 "F_MARKPAY"), the first
// step of a creditor payment run. It lists the posted purchase invoices not yet paid (of the
// chosen payment method), lets the user mark the highlighted ones to be paid in full or not
// at all, shows the total to pay and offers Next once it is above 0.005. With several
// currencies in use only the invoices of the currency chosen are listed (one run pays one
// currency). The marks live on
// the invoices (PayAmount), so Close keeps them for the next run. The list and its marking
// are CMarkForPayment's (payment_run.h); this is its window. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "banking/payment_run.h"
#include "ui/framework/form.h"

class CListPane;
class CRecList;
class CRecord;
class CToolbar;

constexpr std::int16_t kPayCreditorsForm = 12938;

class CMarkForPaymentForm : public CForm {
 public:
  CMarkForPaymentForm();
  ~CMarkForPaymentForm() override;

  // The run the window marks for; set before the window is built (its list needs it).
  void SetRunSettings(PaymentRunSettings& settings) { mSettings = &settings; }

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  // The toolbar's Find All (the invoices loaded again), Sum (the highlighted invoices' gross,
  // outstanding and pay amounts) and Details (the report of that name).
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  void AdjustControls() override;
  void Dispose() override;

  // The rows highlighted in the list (0-based).
  std::vector<std::int32_t> HighlightedRows() const;
  CMarkForPayment* Marking() const { return mMarking.get(); }
  // The list of the invoices (its rows and highlight).
  CListPane* ListPane() const;

 private:
  void LoadInvoices();
  void UpdateTotal();
  // The currency popup, shown only when the document uses several currencies.
  void ShowCurrencies();
  int CurrencyItemOfCode(const std::string& code) const;
  std::string CurrencyOfItem(std::int16_t item) const;  // "" for the home currency
  void InstallToolbar();
  void SumSelection();

  PaymentRunSettings* mSettings = nullptr;
  std::unique_ptr<CMarkForPayment> mMarking;
  CRecord* mRecord = nullptr;  // bound to the marking's invoices, read by the list
  CRecList* mList = nullptr;
  CToolbar* mToolbar = nullptr;
  std::string mCurrencies;  // the currency popup's items; empty when it is hidden
  std::vector<std::string> mCurrencyCodes;  // the popup's currencies after the home one and a separator
  bool mBuilt = false;  // every item is in place (the list sorts itself while it is made)
};

// The run's first step, modally: true when the window closed with Next.
bool RunPayCreditorsWindow(PaymentRunSettings& settings);

// The creditor payment run (Batch Creditor Payments): the settings its steps share, the
// driver that walks them - Pay Creditors (mark the invoices to pay), Creditor Cheque Run
// (cheque_run.h: one payment per payee, numbered), the preview (payment_run_preview.h: print,
// then create and post) and, for electronic payments, the bank payment-file export - and the
// marking of Pay Creditors. The amount to pay lives on each invoice (PayAmount), so marks
// survive between runs. The windows of each step drive these classes. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "books/payment_under_construction.h"
#include "foundation/dates.h"
#include "foundation/object.h"

class CSelection;

// What the steps of one run share; owned by the driver for the length of the run.
struct PaymentRunSettings {
  PaymentRunSettings() = default;
  PaymentRunSettings(const PaymentRunSettings&) = delete;
  PaymentRunSettings& operator=(const PaymentRunSettings&) = delete;
  ~PaymentRunSettings();

  // Disposes the payments (their numbers are handed back by whoever discards them).
  void DisposePayments() { payments.clear(); }
  // Unlocks and disposes the invoices the cheque run locked.
  void ReleaseLockedInvoices();

  std::vector<Owned<CTempChqInfo>> payments;  // one per payment, built by the cheque run
  std::int16_t period = 0;
  std::string bankAccount;  // at most 7 characters
  Date1904 date = 0;
  std::string analysis;  // at most 9 characters
  bool goBack = false;
  bool electronic = false;  // numbers from the electronic payments sequence; the export step runs
  Owned<CSelection> createdPayments;  // the payments the preview created (for the export step)
  // 0 every supplier, else the payment method whose suppliers are paid.
  std::int16_t methodFilter = 0;
  bool printOnly = false;  // the preview shows existing payments: nothing is created or renumbered
  Owned<CSelection> lockedInvoices;
  std::string firstReference;
  std::string currency;  // empty: the base currency
  double exchangeRate = 0;
  Date1904 discountDate = 0;  // earliest prompt-payment date of invoices paid at their discount
};

// The steps of the run, in order.
enum class PaymentRunStep { kMarking = 1, kChequeRun = 2, kPreview = 3, kExport = 4, kEnded = 5 };

// The wizard as a small state machine: the window of Current() runs modally between
// BeginStep and EndStep. Back (settings.goBack) moves one step back, OK on to the next step,
// Cancel or Close ends the run from any step; the export step runs only for electronic runs.
class CPaymentRun {
 public:
  // The run's date: today, not later than the end of the current period; its period.
  CPaymentRun();
  ~CPaymentRun();
  CPaymentRun(const CPaymentRun&) = delete;
  CPaymentRun& operator=(const CPaymentRun&) = delete;

  PaymentRunStep Current() const { return mStep; }
  // Prepares the current step: clears goBack; the cheque run starts from an empty payment
  // list. The preview's prompt (^3) reads "Next" for an electronic run, else "Finish".
  void BeginStep();
  // The step's window closed with OK (true) or by Cancel/Close. After the preview the
  // Transaction and Name tables are announced as changed; at the end the payments and the
  // locked invoices are released.
  void EndStep(bool ok);

  PaymentRunSettings settings;

 private:
  void End();
  PaymentRunStep mStep = PaymentRunStep::kMarking;
};

// The invoices' amounts added up for Sum Selection.
struct PaymentRunSums {
  double gross = 0;
  double outstanding = 0;  // what they still owe today (PaymentRunOutstanding)
  double pay = 0;          // their PayAmount
};

// The Pay Creditors window (FORM "F_MARKPAY") without its window: the posted purchase
// invoices not yet paid, of the chosen payment method and currency, and the pay amount of each.
class CMarkForPayment {
 public:
  explicit CMarkForPayment(PaymentRunSettings& settings);
  ~CMarkForPayment();
  CMarkForPayment(const CMarkForPayment&) = delete;
  CMarkForPayment& operator=(const CMarkForPayment&) = delete;

  // The method popup's item (1 "All", 2 separator, 3 Cash ...) and the run's currency (empty
  // for the home currency) select the invoices: Type "CII", posted, not on hold. The answer
  // is the coach tip "%d invoice(s) on hold not displayed" when held invoices were left out,
  // else "". The run's methodFilter follows the popup; its currency the given one.
  std::string LoadInvoices(std::int16_t methodItem, const std::string& currency);
  // The popup item that shows the run's method filter (1 "All" outside 1..32765).
  std::int16_t MethodItem() const;

  // The invoices listed, in list order.
  CSelection& Invoices() { return *mInvoices; }
  // "Full" (full) or "Don't Pay" over the rows at those list positions: each invoice is read
  // with its write lock and its PayAmount set (the outstanding amount, the prompt-payment one
  // while it holds; or 0). Locked invoices are left and counted; when there were any, the
  // alert "Some of the records were locked" is shown. The number of invoices left.
  int SetPayAmounts(const std::vector<std::int32_t>& rows, bool full);
  // The invoices at those list positions added up.
  PaymentRunSums Sums(const std::vector<std::int32_t>& rows);
  // The sum of the listed invoices' PayAmount; Next is offered only above 0.005.
  double Total();
  bool NextEnabled() { return Total() > 0.005; }

 private:
  PaymentRunSettings& mSettings;
  Owned<CSelection> mInvoices;
  Owned<CSelection> mMethodNames;  // transactions of the names paying by mMethodNamesFor
  std::int16_t mMethodNamesFor = 0;
};

// What an invoice still owes to be paid: PromptPaymentAmt - AmtPaid while its prompt-payment
// offer holds on the date (amount above 0, Gross above 0, a date not before the day), else
// Gross - AmtPaid.
double PaymentRunOutstanding(CRecord& invoice, Date1904 day);
// Whether the invoice's prompt-payment offer holds on the day.
bool PromptPaymentHolds(CRecord& invoice, Date1904 day);

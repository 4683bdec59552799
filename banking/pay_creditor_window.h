// CPayCred: the window "Pay Creditor" (FORM 31781 "F_PAYCRED"), opened by "Partial..." in the
// Pay Creditors window over the highlighted purchase invoices. It shows one invoice at a time
// (supplier, their reference, description, dates, gross, paid and owed) and takes the amount
// to pay on it in this run; Previous and Next store it and move, OK stores it and closes,
// Cancel leaves the invoice shown as it was. The amount lives in the invoice's PayAmount; the
// payment run pays it later. Main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "dialogs/record_window.h"

constexpr std::int16_t kPayCreditorForm = 31781;

class CPayCred : public CRForm {
 public:
  CRecord* MakeRecord() override;
  std::int16_t Table() const override;
  std::int16_t DefaultFormID() const override { return kPayCreditorForm; }
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void After() override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;
};

// Whether an amount may be paid on an invoice now: 0 to what it owes (Gross - AmtPaid) for an
// invoice, what it owes to 0 for a credit note (Gross 0 or below), within 0.001.
bool PartialPayAmountAcceptable(double gross, double paid, double amount);

// Opens the window modally over the invoices of the selection at those positions (0-based);
// true when it closed with OK.
class CSelection;
bool RunPayCreditorWindow(CSelection& invoices, const std::vector<std::int32_t>& positions);

// The refund windows over CRefundWindow: Return Cheque (FORM 30830 "F_RETCHQ", CPayDebtor)
// and Reimbursement (FORM 21717 "F_RECCHQ", CRecCreditor), opened by Send Refund to Debtor
// and Receive Refund from Creditor on each chosen name. The credits list marks a credit a
// click (or the space bar on the focus row) refunds, another click unmarks it; the total
// follows and OK stays disabled while it is zero or no date is set. The bank popup offers the
// bank accounts in the name's currency; OK writes and posts the refund, Cancel hands an
// offered cheque number back. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "dialogs/edit_list.h"
#include "ui/framework/form.h"

class CRefundWindow;
class CSelection;
struct SRefundResult;

constexpr std::int16_t kReturnChequeForm = 30830, kReimbursementForm = 21717;

// The credits: a mark, Type, Ref, Date, Amount.
class CCreditList : public CEditList {
 public:
  const CRefundWindow* refund = nullptr;
  std::vector<bool> marked;
  std::function<void()> changed;
  std::int32_t focusRow = 0;

  std::string GetText(std::int32_t row, std::int32_t column) override;
  bool IsCellEditable(CellRef) override { return false; }
  bool DoClick(Point point, const CMachineEvent& event) override;
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  void Toggle(std::int32_t row);
};

// The window's items, which the two layouts number differently (0: none).
struct RefundFormItems {
  std::int16_t heading, list, total, chequeNumber, date, analysis, description, period, bank, balance, ok;
};

class CRefundForm : public CForm {
 public:
  CRefundForm(bool debtor, CSelection& names, SRefundResult& result);
  ~CRefundForm() override;
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  bool ValidateField(std::int16_t item) override;
  void AdjustControls() override;
  void After() override;
  void Cancel() override;

 private:
  void ShowTotal();

  const RefundFormItems& mItems;
  std::unique_ptr<CRefundWindow> mRefund;
  SRefundResult& mResult;
  CCreditList* mList = nullptr;
};

// Opens the window of the kind on the current name of names; false without windows.
bool RunRefundForm(bool debtor, CSelection& names, SRefundResult& result);

// Makes the windows those of the refund commands (start-up).
void InstallRefundForms();

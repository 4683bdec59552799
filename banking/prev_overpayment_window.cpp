/*
 * Shows a debtor's earlier surpluses in a modal form and reports which way the user chose to go
 * on. The form and its list work on the caller's CChooseOP: a click passes the highlighted line to
 * it, and it decides whether that surplus may be used. A Request on the stack of
 * RunPrevOverpaymentWindow carries the chooser in and the answer out. The answer starts as a
 * cancel and changes only when one of the two other choices goes through.
 */
#include "banking/prev_overpayment_window.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "banking/banking_support.h"
#include "banking/overpayment_dialogs.h"
#include "lists/edit_cell_list.h"
#include "ui/framework/form.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

namespace {

// These numbers identify the items of the form and have to match its definition.
enum : std::int16_t { B_USEPREV = 1, B_ENTERNEW = 2, T_MESSAGE = 4, L_LIST = 5 };

struct Request {
  CChooseOP* chooser = nullptr;
  PrevOverpaymentAnswer answer = PrevOverpaymentAnswer::kCancel;
};

// The surpluses, one a line; a click highlights the line.
class CSurplusList : public CEditCList {
 public:
  CChooseOP* chooser = nullptr;
  CForm* window = nullptr;
  bool IsCellEditable(CellRef) override { return false; }
  bool DoClick(Point point, const CMachineEvent&) override {
    const CellRef cell = CellAt(point);
    // A click outside the lines counts as handled but leaves the highlight and the button as they
    // were.
    if (cell.row < 0 || cell.row >= rowCount) return true;
    currentCell = {0, cell.row};
    chooser->Highlight(cell.row);
    Refresh();
    chooser->UseEnabled() ? window->EnableItem(B_USEPREV) : window->DisableItem(B_USEPREV);
    return true;
  }
};

class CPrevOverpayment : public CForm {
 public:
  void Setup(void* parameter) override { mRequest = static_cast<Request*>(parameter); }

  // Needs mList, so InstallListPane must already have made the list. The first surplus is
  // highlighted in both the list and the chooser, which keeps the two in step before any click.
  bool Before(void* parameter) override {
    mList->chooser = mRequest->chooser;
    if (window) CWindow::SetTitle(window, "Previous Overpayment for Debtor");
    SetTextString(T_MESSAGE, "This debtor has previously overpaid. There is a total of " +
                                 MoneyText(mRequest->chooser->Total()) +
                                 " to be allocated from the receipts listed below. Do you want to allocate from the "
                                 "selected previous surplus, or do you want to enter a new receipt now?");
    std::vector<std::unique_ptr<CEditLine>> lines;
    for (const EarlierOverpayment& surplus : mRequest->chooser->Overpayments()) {
      auto line = std::make_unique<CEditLine>();
      line->SetText(0, surplus.reference);
      line->SetText(1, ShortDateText(surplus.date));
      line->SetText(2, MoneyText(surplus.amount));
      lines.push_back(std::move(line));
    }
    mList->SetLines(std::move(lines));
    mList->currentCell = {0, 0};
    mRequest->chooser->Highlight(0);
    return CForm::Before(parameter);
  }

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override {
    if (item != L_LIST) return CForm::InstallListPane(spec, item);
    mList = new CSurplusList;
    mList->window = this;
    std::vector<GridColumn> columns;
    for (const auto& [title, width] : {std::pair{"Receipt", 120}, {"Date", 100}, {"Amount", 100}}) {
      GridColumn column;
      column.title = title;
      column.width = std::int16_t(width);
      columns.push_back(column);
    }
    mList->SetupEditList(window, this, this, this, spec.bounds, std::move(columns), 0, 0, item);
    return mList;
  }

  void ItemHit(std::int16_t item) override {
    CForm::ItemHit(item);
    // The answer is set before closing. Closing by the cancel path bypasses After, so the chooser
    // is not asked to take a surplus.
    if (item == B_ENTERNEW) {
      mRequest->answer = PrevOverpaymentAnswer::kNewReceipt;
      CancelAndClose();
    }
  }

  // Using the surplus becomes the answer only after the chooser's own After has succeeded.
  void After() override {
    if (!mRequest->chooser->After()) {
      valid = false;  // locked elsewhere: the window stays
      return;
    }
    mRequest->answer = PrevOverpaymentAnswer::kUseSurplus;
    CForm::After();
  }

 private:
  Request* mRequest = nullptr;
  CSurplusList* mList = nullptr;
};

}  // namespace

PrevOverpaymentAnswer RunPrevOverpaymentWindow(CChooseOP& chooser) {
  Request request;
  request.chooser = &chooser;
  // The result is read from request, since the form is not touched again after it has been handed
  // over.
  RunModalForm(new CPrevOverpayment, kPrevOverpaymentForm, &request, nullptr);
  return request.answer;
}

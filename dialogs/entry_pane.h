// CEntryPane: the grid of a payer's outstanding invoices against which one receipt is
// allocated (column set 215: Invoice, Order, Code, Description, Inv Date, Gross, Discounted
// Amt, Expires, Outstanding, Pay, W/O; set 216 shows the Code and adds Disc, for a head office
// and its branches). Only Pay is typed into; an amount beyond what the invoice owes is cut back
// to the outstanding (with a beep) unless the rest is written off. Clicking the Outstanding
// cell pays the invoice in full (again: nothing); clicking W/O turns the write-off of the rest
// on and off, Disc the prompt-payment discount. Every change is told to the owner as the grid's
// cell notice. The rows are the owner's (the receipt batch's, the Apply Overpayment window's).
// Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <vector>

#include "dialogs/invoice_allocation.h"
#include "foundation/dates.h"
#include "dialogs/edit_cell_list.h"

constexpr std::int16_t kReceiptEntryColumnSet = 215;
constexpr std::int16_t kBranchReceiptEntryColumnSet = 216;

class CEdList;
class CForm;

class CEntryPane : public CEditCList {
 public:
  enum : std::int32_t { kInvoice, kOrder, kCode, kDescription, kDate, kGross, kDiscounted, kExpires, kOutstanding, kPay,
                        kWriteOff, kDiscount };

  std::vector<AllocationRow>* rows = nullptr;  // the owner's
  std::function<Date1904()> date;  // the owner's payment date
  bool readOnly = false;

  // The owner's rows changed (loaded, distributed, cleared): the grid follows.
  void RowsChanged();
  // A click on a cell, as the mouse gives it: Outstanding, W/O and Disc act at once; true when
  // the cell was one of them.
  bool ClickCell(CellRef cell);

  std::string GetText(std::int32_t row, std::int32_t column) override;
  void SetText(std::int32_t row, std::int32_t column, const std::string& text) override;
  std::int16_t Type(CellRef cell) override;
  std::int16_t Format(CellRef cell) override;
  std::int32_t Length_(CellRef cell) override;
  bool IsCellEditable(CellRef cell) override;
  bool DoClick(Point point, const CMachineEvent& event) override;

 private:
  Date1904 PaymentDate() const;
  void Changed();
};

// Shows the totals under the grid's Gross, Outstanding and Pay columns, and the write-off
// total in the form's label and amount items only while there is one.
void ShowAllocationTotals(CForm& form, CEdList* frame, const AllocationTotals& totals, std::int16_t writeOffLabel,
                          std::int16_t writeOffAmount);

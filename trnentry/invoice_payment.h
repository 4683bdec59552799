// Paying and receiving against invoices in the transaction window: a payment to a creditor
// or a receipt from a debtor shows, on its "Payment on Invoice" tab, the grid of the name's
// outstanding invoices (or, for a saved one, the allocations it recorded) in place of its
// lines. The grid is the Entry grid of banking (transaction_invoice_grid.h); the window
// reaches it through CInvoicePaymentGrid. Saving turns the amounts typed into allocation
// entries for the engine's allocation posting. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "accounting/allocation_posting.h"
#include "foundation/dates.h"
#include "platform/geometry.h"

class CForm;
class CPane;
class CView;

class CInvoicePaymentGrid {
 public:
  virtual ~CInvoicePaymentGrid() = default;
  // Installs the grid's pane for the item of form in enclosure; date gives the payment's date
  // (for prompt-payment discounts).
  virtual CPane* Install(CForm& form, CView* enclosure, const Rect& place, std::int16_t item,
                         std::function<Date1904()> date) = 0;
  // The name's posted outstanding invoices, oldest first (a head office's with its
  // branches'), editable; receipt: the debtor's sales invoices, else the creditor's.
  virtual void LoadOutstanding(const std::string& nameCode, bool receipt) = 0;
  // The allocations recorded for the payment of that SequenceNumber, read-only.
  virtual void LoadSaved(std::int32_t payment) = 0;
  virtual std::size_t Count() const = 0;
  // The grid's footer totals, and the write-off total in those items only while there is one.
  // An editable grid's Pay total answers a click (kFooterCellClicked to the form).
  virtual void ShowTotals(CForm& form, std::int16_t writeOffLabel, std::int16_t writeOffAmount) = 0;
  // What the rows pay in all.
  virtual double PayTotal() const = 0;
  // Stores the cell being typed into; false when refused (the editor stays).
  virtual bool CommitEdit() = 0;
  // Spreads amount over the editable rows from the grid's current row by the distribution
  // method (accounting/smart_distribute.h), on the payment's date; redraws and totals.
  virtual void Distribute(int method, double amount) = 0;
  // Whether some row pays, writes off or takes a discount.
  bool AnyEntered() const { return !Entries().empty(); }
  // Every row that pays something (or writes off or takes a discount), in list order.
  virtual std::vector<SAllocationEntry> Entries() const = 0;
  // The references of the rows paid (our reference for a receipt, theirs for a payment).
  virtual std::string PaidReferences(bool receipt) const = 0;
};

// Why the amount typed cannot be saved with the entries ("" when it can): a payment cannot
// be negative, nor can a receipt that pays invoices; nothing allocated needs an amount above
// zero; the entries may not allocate more than the amount.
std::string InvoicePaymentRefusal(double amount, const std::vector<SAllocationEntry>& entries, bool receipt);

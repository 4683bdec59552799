// CREMTFormPrinter: prints a remittance layout ('REMT') once for every payment of a cheque
// run: cheques, remittance advices and payment slips. Each payment's values are the cheque
// variables ("Cheque.Gross", "Cheque.NameCode", "Cheque.OurRef", "Cheque.Description" ...),
// its payee is the current name (its fields by name), and a list keeping the kind's own
// records lists the invoices the payment settles, with "Transaction.PayAmount" the amount
// this payment applies to each. A layout flagged for cheque stationery first asks the user
// to load the cheques.
#pragma once

#include <memory>
#include <string>

#include "forms/cheque_run.h"
#include "forms/form_printer.h"
#include "foundation/object.h"

class CRecord;

class CREMTFormPrinter : public CFormPrinter {
 public:
  ~CREMTFormPrinter() override;

  // The run to print (not owned; it must outlive the print). Without one, BindSelection
  // makes the run of the payments of its selection.
  void SetChequeRun(const ChequeRun* run) { mRun = run; }

  // A layout on cheque stationery asks the user to load it, naming the first and last
  // cheque of the run ("OK" prints; anything else cancels). Not for thumbnails and spools,
  // nor for a run without payments, which prints nothing.
  bool ConfirmPrinting(const FormLayout& layout, CSelection* selection) override;
  void BindSelection(CSelection* selection) override;
  // The next payment; its payee becomes the current name and, with a contact mask, the
  // addressee of its form.
  void NextRecord() override;
  bool MoreToPrint() override;
  void EndPrinting() override;
  bool CreateListContext(CNameTable* parent, CListItem& list) override;
  bool PrepareListSearch(CListItem& list) override;
  // The layout's name template; without one "Remittance <reference>".
  std::string GetTitle() override;

  // The payment being printed; null before the first and after the last.
  const ChequeRunPayment* CurrentPayment() const;
  // "Cheque.Description" of a payment: its description, else the TheirRef of every invoice
  // it applies an amount to, joined by ", ".
  static std::string PaymentDescription(const ChequeRunPayment& payment);

 private:
  // Without a run of the caller's, the run of the payments of the selection.
  void UseRunOf(CSelection* selection);

  const ChequeRun* mRun = nullptr;
  std::unique_ptr<ChequeRun> mOwnRun;  // made from the selection
  std::size_t mNextPayment = 0;
  Owned<CRecord> mName;  // the payee, on a selection of its own
};

// Prints the remittances of the payments of a selection (each payment a run of one, its
// invoices from its allocations) on the layout of that name in the Forms folder (or at that
// path, holding '/') into the PDF file. False with error saying why.
bool PrintRemittancesToPDF(const std::string& layout, CSelection& payments, const std::string& file,
                           std::string& error);

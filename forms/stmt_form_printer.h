// CSTMTFormPrinter: prints a statement layout ('STMT') once for every name of a selection:
// debtor statements, and name labels and forms. It decides which names get a statement (the
// options Omit_Zero and Omit_Credit, and branches whose head office takes their statement),
// gives head offices the totals of their branches, and lists a name's posted transactions
// with their receivables movement ("AccRecMove") where a list keeps the kind's own records.
//
// Head offices and branches: a code ending in "." is a head office; a code with a "." elsewhere
// is a branch of the name whose code is the branch code up to and including its first ".".
#pragma once

#include <string>

#include "forms/form_printer.h"

class CSTMTFormPrinter : public CSelectionFormPrinter {
 public:
  // The name's fields, and "Name.D90Plus" .. "Name.DBalance" as the head-office totals.
  void BindSelection(CSelection* selection) override;
  // A list keeping the kind's records: the transactions of the name, with "AccRecMove".
  bool CreateListContext(CNameTable* parent, CListItem& list) override;
  // The name's (a head office's: the whole group's) posted transactions.
  bool PrepareListSearch(CListItem& list) override;
  // Leaves out what does not belong on a statement (purchase invoices, reversed and
  // unapplied payments; for a pure supplier, sales invoices and unapplied receipts).
  bool RefineListSearch(CListItem& list) override;
  // Without a sort of the list's own: by date, then in the order entered.
  void SortList(CListItem& list, CSelection& selection) override;
  // The layout's name template; without one "Statement for <code>".
  std::string GetTitle() override;
  // Moves to the next name printed; with a contact mask, its statement is addressed to the
  // name's addresses under the mask (mailed: the recipient of its form).
  void NextRecord() override;
  // The "namecode:" marker of the name, by which the preview opens it.
  void WriteRecordLink(MCanvas& canvas) override;

  // The receivables movement of a transaction of a statement by its type and gross: sales
  // invoices and credits their gross, applied receipts ("CRD") minus it, applied payments
  // ("CPD") their gross, anything else 0.
  static double ReceivablesMovement(const std::string& type, double gross);

 protected:
  // Head offices always; a branch not when its head office is a customer and branches are
  // not included; then the omit options against the balance (CCurrent of a pure supplier,
  // DBalance otherwise).
  bool AcceptRecord() override;

 private:
  bool IsStatementList(const CListItem& list) const;
  bool IsPureSupplier();
  std::string CurrentCode();
};

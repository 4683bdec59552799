// CDetailFormPrinter: prints a transaction layout once for every detail line of a selection
// of detail lines (layouts named "... by Detail Line"), with the line's transaction and its
// name as context: the line's fields by their own names ("Detail.Account", "Account"; the
// qualified account without its trailing "-"), the transaction's as "Transaction.<field>"
// with its addresses as it gives them ("MailingAddress" ...), and the name's as "Name.<field>".
#pragma once

#include "forms/form_printer.h"

class CDetailFormPrinter : public CSelectionFormPrinter {
 public:
  ~CDetailFormPrinter() override;
  void BindSelection(CSelection* selection) override;
  void EndPrinting() override;

 protected:
  // Reads the line's transaction and name for the line just loaded.
  bool AcceptRecord() override;

 private:
  CRecord* mTransaction = nullptr;  // owned, on a selection of its own
  CRecord* mName = nullptr;         // owned, on a selection of its own
};

// The detail lines of the transactions, transaction by transaction in the selection's order,
// leaving out lines whose Flags have the top bit set. Owned by the caller.
CSelection* DetailLinesOf(CSelection& transactions);

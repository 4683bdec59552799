// The correction commands: Cancel Transaction (2015), Contra Invoices (13303), Write Off
// (13304), Send Refund to Debtor (13301) and Receive Refund from Creditor (13302), each
// started from the main menu or from the highlighted records of a list. When the highlighted
// records already say what to do the command goes straight to its operation; otherwise it
// runs its entry operation: the candidates the operation makes sense for are gathered and
// offered in the Select window, and the operation runs on the record chosen there. The
// commands' texts and list layouts are data (data/correction_commands.tsv).
//
// The Select window belongs to the list windows, which install it; without windows (or
// before one is installed) it is nobody's to answer: it continues with the record it
// highlights first (the first highlighted record, when that is a candidate) and is cancelled
// otherwise, so a caller chooses the record by handing it over highlighted.
//
// Contra Invoices has a second Select step: after the credit note, the invoices and debit
// notes of its kind and name that it can be contra'd against. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/object.h"

struct SRefundResult;

class CSelection;

// One row of the command table.
struct SCorrectionCommand {
  std::int16_t command = 0;
  std::string menu;    // menu text
  std::string entry;   // the entry operation's name
  std::string direct;  // the direct operation's name
  std::string title;   // of the Select window
  std::string prompt;
  std::int16_t layout = 0;  // list layout of the Select window
  bool listOption = false;
  std::string param0;  // alert parameter ^0: the command's name
};
// The row of the menu command number; null when it is not a correction command.
const SCorrectionCommand* FindCorrectionCommand(std::int16_t command);

// The Select window: true (Continue) with the selection reduced to the rows the user
// highlighted, false (Cancel) with the selection as it was.
struct SelectRequest;
using SelectWindowRoutine = bool (*)(SelectRequest& request);

// What a command hands to the Select window.
struct SelectRequest {
  std::string title;   // localised
  std::string prompt;  // localised
  CSelection* selection = nullptr;  // the candidates; on Continue only the chosen records
  std::int32_t initialSlot = -1;    // slot highlighted first; -1 for none
  std::int16_t layout = 0;
  bool listOption = false;
  SelectWindowRoutine window = nullptr;  // the Select window of the command's window; null: RunSelectStep
};
// The Select window without windows (see above): true (Continue) with the selection reduced
// to the record of initialSlot when it is a candidate, else false (Cancel).
bool RunSelectStep(SelectRequest& request);

// The candidates of the command's entry operation as a new selection (Transactions, or Names
// for the refunds): Cancel the posted transactions but completed invoices, Write Off the
// posted outstanding invoices, Contra those of them that are credit notes, the refunds the
// names with a posted credit note (and, for debtors, an overpayment); transactions the user
// may not see are left out.
Owned<CSelection> CorrectionCandidates(std::int16_t command);

// The Return Cheque and Reimbursement windows the program installs, opened on the current
// name of names: true when shown (result: the refund made, its refusal, or nothing when
// cancelled); false without windows, and the refund takes its defaults.
using RefundWindowRoutine = bool (*)(bool debtor, CSelection& names, SRefundResult& result);
void SetRefundWindowRoutine(RefundWindowRoutine routine);

// The outcome of a command.
struct SCorrectionOutcome {
  bool ran = false;         // the operation ran (directly or after the Select step)
  std::int32_t made = 0;    // the transaction it made (the reversal, the refund)
  std::string refusal;      // as the user was shown it; empty when done or cancelled
};

// Runs menu command `command` on the list's highlighted records (null from the main menu):
// Cancel goes direct with exactly one highlighted transaction, Write Off with any, the
// refunds with any highlighted name; otherwise the entry operation runs, with the first
// highlighted record highlighted first in the Select window. Entry operations need the
// Adjustments privilege. The Select window is the one the command's window opens (null:
// RunSelectStep, as a run without windows).
SCorrectionOutcome DoCorrectionCommand(std::int16_t command, CSelection* highlighted,
                                       SelectWindowRoutine selectWindow = nullptr);

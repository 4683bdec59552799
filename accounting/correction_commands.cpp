/*
 * Takes a correction command from its number to a finished operation. DoCorrectionCommand looks up
 * the table row, then either clones the highlighted records or gathers candidates and lets a
 * Select step narrow them in place; both roads end in RunDirect, which calls the operation and
 * folds its result into one SCorrectionOutcome. Contra passes through SelectInvoiceToContra in
 * between, which swaps the single note for the note plus its invoice. The refund routine and the
 * note being matched are file-level state, and the latter must be set before its search runs.
 */
#include "accounting/correction_commands.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "accounting/cancel_transaction.h"
#include "accounting/contra_invoices.h"
#include "accounting/correction_alerts.h"
#include "accounting/data/correction_commands_table.h"
#include "accounting/detail_lines.h"
#include "accounting/refunds.h"
#include "accounting/write_off_invoices.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "platform/startup_code.h"
#include "platform/tsv_table.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/privileges.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"

using accounting_data::kCorrectionCommandsTable;

namespace {

constexpr std::int16_t kCancelCommand = 2015;
constexpr std::int16_t kContraCommand = 13303;
constexpr std::int16_t kWriteOffCommand = 13304;
constexpr std::int16_t kRefundDebtorCommand = 13301;
constexpr std::int16_t kRefundCreditorCommand = 13302;
constexpr char kContraSecondPrompt[] =
    "Please select the invoice or debit note that you wish to contra against the credit note, then click Continue...";
constexpr int kNoContraInvoicesMessage = 154;

// While this is null, RunDirect skips its window loop and makes refunds with their defaults.
RefundWindowRoutine sRefundWindow = nullptr;
const ProcessStateReset kResetRefundWindow([] { sRefundWindow = nullptr; });

// The request's own window takes precedence. Either road edits request.selection in place, so
// callers read the choice from the selection they passed in.
bool RunSelect(SelectRequest& request) { return request.window ? request.window(request) : RunSelectStep(request); }

// Cells are found by column name, so the order of the columns does not matter. Numbers go through
// atoi, which gives 0 for text that is not a number, and listOption is true for exactly "1".
std::vector<SCorrectionCommand> ReadTable() {
  const TsvTable& table = kCorrectionCommandsTable;
  auto cell = [&](std::size_t row, const char* column) { return std::string(table.Cell(row, table.Column(column))); };
  std::vector<SCorrectionCommand> rows;
  for (std::size_t row = 0; row < table.rows; ++row) {
    SCorrectionCommand command;
    command.command = std::int16_t(std::atoi(cell(row, "command").c_str()));
    command.menu = cell(row, "menu");
    command.entry = cell(row, "entry");
    command.direct = cell(row, "direct");
    command.title = cell(row, "title");
    command.prompt = cell(row, "prompt");
    command.layout = std::int16_t(std::atoi(cell(row, "layout").c_str()));
    command.listOption = cell(row, "listOption") == "1";
    command.param0 = cell(row, "param0");
    rows.push_back(command);
  }
  return rows;
}

const std::vector<SCorrectionCommand>& Commands() {
  // Built on the first call and unchanged afterwards, which keeps the row pointers from
  // FindCorrectionCommand valid.
  static const std::vector<SCorrectionCommand> commands = ReadTable();
  return commands;
}

std::string Localised(const std::string& text) {
  // LocaliseSpelling works in place on a Pascal string, hence the round trip through a buffer with
  // room for 255 characters.
  Str255 local = {0};
  StringToPStr(text, local);
  LocaliseSpelling(local);
  return PStrToString(local);
}

std::string TypeText(CRecord& record) { return TextOf(record, TransactionFields::Type); }

// Posted transactions except completed invoices.
bool IsCancelCandidate(CRecord& record) {
  // The cast is unchecked, so this predicate and those below may run over transaction records
  // only; TransactionsWhere guarantees that by searching the transaction table.
  const std::string type = TypeText(record);
  return static_cast<CTransaction&>(record).IsPosted() && type != "DIC" && type != "CIC";
}
// Posted outstanding invoices.
bool IsOutstandingInvoice(CRecord& record) {
  const std::string type = TypeText(record);
  return static_cast<CTransaction&>(record).IsPosted() && (type == "DII" || type == "CII");
}
// The sign of the gross separates the two kinds of document: an outstanding DII of -20 is a credit
// note, one of 100 is not, and a gross of zero counts neither here nor as a contra invoice.
bool IsOutstandingCreditNote(CRecord& record) {
  return IsOutstandingInvoice(record) && record.GetNumber(TransactionFields::Gross) < 0;
}
bool IsDebtorCreditNote(CRecord& record) { return IsOutstandingCreditNote(record) && TypeText(record) == "DII"; }
bool IsCreditorCreditNote(CRecord& record) { return IsOutstandingCreditNote(record) && TypeText(record) == "CII"; }

// The transactions the predicate keeps, as a new selection.
Owned<CSelection> TransactionsWhere(bool (*predicate)(CRecord&)) {
  OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
  CSelection* all = trans->Selection();
  all->SelectAll();
  all->SearchGeneral(trans.get(), predicate, nullptr);
  // The selection searched belongs to trans, which goes away on return, so the caller gets a clone
  // of its own.
  Owned<CSelection> kept(static_cast<CSelection*>(all->Clone()));
  return kept;
}

// The names with a posted credit note of the kind (and, for debtors, an overpayment).
Owned<CSelection> NamesInCredit(bool debtors) {
  Owned<CSelection> names(NewSelection(kNameTable));
  Owned<CSelection> notes = TransactionsWhere(debtors ? &IsDebtorCreditNote : &IsCreditorCreditNote);
  // The names come from the notes found. For debtors the second join adds to this result, and a
  // name with both a credit note and an overpayment is still listed once.
  names->Join(notes.get(), true, -1, -1);
  if (debtors) {
    Owned<CSelection> overpayments(NewSelection(kPaymentsTable));
    const std::int32_t zero = 0;
    // An overpayment is recognised by an InvoiceID below zero. A failed or empty search leaves the
    // names from the credit notes as they are.
    if (overpayments->Search(kSearchNew, PaymentsFields::InvoiceID, kRelationLess, std::intptr_t(zero)) == noErr &&
        overpayments->Count() > 0) {
      names->Join(overpayments.get(), false, -1, -1);
    }
  }
  return names;
}

// The credit note the Contra's second step matches: its kind, name and sequence number.
struct SContraNote {
  std::string type;
  std::string name;
} sContraNote;

bool IsContraInvoiceForNote(CRecord& record) {
  return IsOutstandingInvoice(record) && record.GetNumber(TransactionFields::Gross) > 0 &&
         TypeText(record) == sContraNote.type && TextOf(record, TransactionFields::NameCode) == sContraNote.name;
}

// The Contra's second Select step over the credit note chosen (the one record of chosen):
// the invoices and debit notes of its kind and name; after Continue chosen holds the note
// and the invoice picked. False when there are none (message 154) or the user cancelled.
bool SelectInvoiceToContra(const SelectRequest& first, CSelection& chosen, std::string& refusal) {
  chosen.SetCursor(0);
  // Remembered now because chosen is emptied and rebuilt at the end, when the note has to go back
  // in by its slot.
  const auto noteSlot = std::int32_t(chosen.CurrentSlot());
  OwnedRecord note(NewRecordForTable(kTransactionTable));
  note->AttachSelection(&chosen);
  if (!note->LoadAt(0)) return false;
  // The search takes a plain function pointer that cannot carry the note along, so the predicate
  // reads it from here. This must be set before TransactionsWhere runs.
  sContraNote = {TypeText(*note), TextOf(*note, TransactionFields::NameCode)};
  Owned<CSelection> invoices = TransactionsWhere(&IsContraInvoiceForNote);
  RecordRemoveInaccessibleTransactions(*invoices);
  if (invoices->Count() == 0) {
    refusal = MessageRefusal(4, kNoContraInvoicesMessage);
    return false;
  }
  // The row cannot be null here, since DoCorrectionCommand has already found it for this command.
  SetAlertParam(0, FindCorrectionCommand(kContraCommand)->param0);
  // Title, layout, list option and window carry over from the first step. The slot must be reset,
  // because the copied one may point at the credit note, which is not among the invoices.
  SelectRequest second = first;
  second.prompt = Localised(kContraSecondPrompt);
  second.selection = invoices.get();
  second.initialSlot = -1;
  // A lone invoice is highlighted in advance, which lets RunSelectStep continue with it. With two
  // or more the slot stays -1, and without a window the step counts as cancelled.
  if (invoices->Count() == 1) {
    invoices->SetCursor(0);
    second.initialSlot = std::int32_t(invoices->CurrentSlot());
  }
  if (!RunSelect(second)) return false;
  // The credit note first: it is contra'd against the invoice.
  chosen.Clear();
  chosen.AddRecordBySlot(noteSlot);
  for (std::int32_t k = 0; k < invoices->Count(); ++k) {
    invoices->SetCursor(k);
    chosen.AddRecordBySlot(std::int32_t(invoices->CurrentSlot()));
  }
  return true;
}

// The direct operation of the command on the chosen records.
SCorrectionOutcome RunDirect(std::int16_t command, CSelection& chosen) {
  SCorrectionOutcome outcome;
  chosen.GoToFirst();
  // Set before the operation is called, so ran is true even when the operation refuses; success
  // also needs an empty refusal.
  outcome.ran = true;
  if (command == kContraCommand) {
    const SContraResult result = ContraTransactions(chosen);
    outcome.made = result.contraTransaction;
    outcome.refusal = result.refusal;
    return outcome;
  }
  if (command == kWriteOffCommand) {
    // The Write Off window would choose the accounts; without it the operation refuses
    // unless the document has what it needs.
    const SWriteOffResult result = WriteOffTransactions(chosen, WriteOffDetails());
    // Several documents may be written off but one number is reported: credit notes 7, 8 and 9
    // give made = 9.
    outcome.made = result.creditNotes.empty() ? 0 : result.creditNotes.back();
    outcome.refusal = result.refusal;
    return outcome;
  }
  if (command == kCancelCommand) {
    const SCancelResult result = CancelPostedTransactionAsking(chosen);
    outcome.made = result.reversal;
    outcome.refusal = result.refusal;
    return outcome;
  }
  const bool debtor = command == kRefundDebtorCommand;
  // One window a name, in turn; a refusal ends the run.
  for (std::int32_t k = 0; sRefundWindow && k < chosen.Count(); ++k) {
    chosen.SetCursor(k);
    SRefundResult shown;
    if (!sRefundWindow(debtor, chosen, shown)) {
      if (k == 0) break;  // no windows: the defaults below
      return outcome;
    }
    if (shown.refund != 0) outcome.made = shown.refund;
    outcome.refusal = shown.refusal;
    if (!shown || k + 1 == chosen.Count()) return outcome;
  }
  // The loop and the window may have moved the cursor, so it goes back to the first name before
  // the default refund.
  chosen.GoToFirst();
  const SRefundResult result = debtor ? RefundToDebtor(chosen, nullptr) : RefundFromCreditor(chosen, nullptr);
  outcome.made = result.refund;
  outcome.refusal = result.refusal;
  return outcome;
}

// Whether the highlighted records already say what to do.
bool GoesDirect(std::int16_t command, const CSelection* highlighted) {
  // Null means the main menu, where nothing is highlighted. The decision rests on the count alone:
  // what kind of records they are is not looked at, so three highlighted for Contra lead to the
  // Select step and two go direct.
  if (!highlighted) return false;
  const std::int32_t count = highlighted->Count();
  switch (command) {
    case kCancelCommand: return count == 1;
    case kContraCommand: return count == 2;
    default: return count > 0;
  }
}

}  // namespace

const SCorrectionCommand* FindCorrectionCommand(std::int16_t command) {
  for (const SCorrectionCommand& row : Commands()) {
    if (row.command == command) return &row;
  }
  return nullptr;
}

BV_STARTUP_CODE void SetRefundWindowRoutine(RefundWindowRoutine routine) { sRefundWindow = routine; }


bool RunSelectStep(SelectRequest& request) {
  // All tests come before Clear, so a false return leaves the candidates untouched. With
  // candidates in slots 3, 7 and 9, an initial slot of 7 keeps just that record, while 12 or -1
  // cancels.
  if (!request.selection || request.initialSlot < 0 || !request.selection->IsSelected(request.initialSlot)) {
    return false;
  }
  request.selection->Clear();
  request.selection->AddRecordBySlot(request.initialSlot);
  return true;
}

Owned<CSelection> CorrectionCandidates(std::int16_t command) {
  switch (command) {
    case kRefundDebtorCommand: return NamesInCredit(true);
    case kRefundCreditorCommand: return NamesInCredit(false);
    default: break;
  }
  // Write Off is the last branch, so a number that is no correction command would also get the
  // outstanding invoices; DoCorrectionCommand turns such numbers away first.
  Owned<CSelection> candidates = TransactionsWhere(command == kCancelCommand   ? &IsCancelCandidate
                                                   : command == kContraCommand ? &IsOutstandingCreditNote
                                                                               : &IsOutstandingInvoice);
  RecordRemoveInaccessibleTransactions(*candidates);
  return candidates;
}

SCorrectionOutcome DoCorrectionCommand(std::int16_t command, CSelection* highlighted, SelectWindowRoutine selectWindow) {
  const SCorrectionCommand* row = FindCorrectionCommand(command);
  if (!row) return {false, 0, "not a correction command"};
  if (GoesDirect(command, highlighted)) {
    // RunDirect moves the cursor, so it works on a copy and the list keeps its highlighting as it
    // was.
    Owned<CSelection> copy(static_cast<CSelection*>(highlighted->Clone()));
    return RunDirect(command, *copy);
  }
  if (!RecordPrivilegeCheck(kAdjustmentsPrivilege, false)) return {false, 0, "privilege violation"};
  Owned<CSelection> candidates = CorrectionCandidates(command);
  // Set before the Select steps, because message 154 is shown with whatever parameters are
  // current.
  SetAlertParam(0, row->param0);
  SelectRequest request;
  request.title = Localised(row->title);
  request.prompt = Localised(row->prompt);
  request.selection = candidates.get();
  request.layout = row->layout;
  request.listOption = row->listOption;
  request.window = selectWindow;
  if (highlighted && highlighted->Count() > 0) {
    // Contra takes the first highlighted credit note.
    Owned<CSelection> first(static_cast<CSelection*>(highlighted->Clone()));
    if (command == kContraCommand) {
      OwnedRecord trans(NewRecordForTable(kTransactionTable));
      trans->AttachSelection(first.get());
      // Narrows the clone to credit notes: with grosses of 40, -15 and -5 highlighted, the -15
      // record is offered first. If none is left, initialSlot stays -1.
      first->SearchGeneral(trans.get(), &IsOutstandingCreditNote, nullptr);
    }
    if (first->Count() > 0) {
      first->GoToFirst();
      request.initialSlot = std::int32_t(first->CurrentSlot());
    }
  }
  // Cancelling, or continuing with nothing chosen, returns the default outcome: not run and no
  // refusal.
  if (!RunSelect(request) || candidates->Count() == 0) return {};
  if (command == kContraCommand) {
    std::string refusal;
    // The refusal is empty when the user cancelled the second step, and holds the text of message
    // 154 when no invoice matched.
    if (!SelectInvoiceToContra(request, *candidates, refusal)) return {false, 0, refusal};
  }
  return RunDirect(command, *candidates);
}

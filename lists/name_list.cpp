/*
 * Turns the list window's commands into work on the highlighted names. DoCommand is the entry: it
 * tries its own commands in turn and passes what it does not finish to CTabbedFileList. Work on
 * several names runs over a clone of the highlight with a separate record attached, so the list's
 * own rows stay where they are while the names are walked. Deleting goes name by name and may
 * merge through MergeNameInUse. Windows from elsewhere are reached through four function pointers,
 * null until installed, and the chosen node is shared through the document's remembered choices.
 */
#include "lists/name_list.h"

#include <iterator>
#include <utility>

#include "accounting/correction_commands.h"
#include "accounting/shared_locks.h"
#include "books/name_merge.h"
#include "documents/privileges.h"
#include "documents/window_choices.h"
#include "export/record_exports.h"
#include "export/selection_text_export.h"
#include "foundation/builtin_strings.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "dialogs/code_field_state.h"
#include "dialogs/export_to_file.h"
#include "lists/name_list_pane.h"
#include "lists/select_record_window.h"
#include "dialogs/rec_list.h"
#include "dialogs/selection_sum_window.h"
#include "platform/progress.h"
#include "platform/ui_port.h"
#include "records/change_notices.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "ui/framework/bartender.h"
#include "ui/framework/framework_tables.h"

namespace {

// Command > Print Statements and the privilege the application guards it by.
constexpr std::int32_t kPrintStatementsCommand = 2017;
constexpr int kNameDeleteKind = 25;
constexpr std::int16_t kMessageList = 150, kOverpaymentMessage = 19;
constexpr std::int32_t kSumSelectionCommand = 3023;
constexpr std::int16_t kSummingProgressMessage = 16;  // "Summing…"
constexpr std::int32_t kBatchReceiptsCommand = 2010, kRefundDebtorCommand = 13301, kRefundCreditorCommand = 13302;
constexpr std::int32_t kPaymentsHistoryCommand = 12516;

// A navigator node by its key (125201-125208) and the new-name type preset it gives
// (CustomerType in the high byte, SupplierType in the low byte).
struct NameListNode {
  // The preset packs two types: 512 is 2 * 256 + 0, so CustomerType 2 and SupplierType 0, while 2
  // is SupplierType 2 alone. The order of the table matters, since the index of a node is what the
  // document remembers.
  std::int32_t key;
  std::int16_t preset;
};

// The navigator's nodes in tree order; the list window's tabs hold their titles and searches.
constexpr NameListNode kNameNodes[] = {{125206, 2048}, {125201, 1},   {125208, 1},   {125203, 2},
                                       {125202, 256},  {125207, 256}, {125204, 512}, {125205, 0}};
constexpr std::int32_t kCreditorsNode = 125203, kDebtorsNode = 125204;

std::string Code(CRecord& record) {
  Str255 text;
  record.GetFieldText(NameFields::Code, text);
  return PStrToString(text);
}

// Answers count from 1 with Cancel last. For two candidates, 1 and 2 merge into candidates[0] and
// candidates[1]; 3 is Cancel and gives false, as does a number outside the list.
bool QuestionMerger(const std::string& code, const std::vector<std::string>& candidates) {
  std::vector<std::string> answers = candidates;
  answers.push_back("Cancel");
  const int answer = CurrentUIPort().Question(
      "The name \"" + code + "\" is in use. Choose the name to merge it into, or Cancel.", answers,
      static_cast<int>(answers.size()));
  if (answer < 1 || answer > static_cast<int>(candidates.size())) return false;
  MergeNameInto(code, candidates[static_cast<std::size_t>(answer - 1)]);
  return true;
}

NameMerger gMerger = nullptr;
NameStatementsPrinter gStatementsPrinter = nullptr;
NameReceiptsWindow gReceiptsWindow = nullptr;
NameHistoryRequest gHistoryRequest = nullptr;

// The node of the key and its index in tree order; null for another command.
const NameListNode* FindNameListNode(std::int32_t key, int* index = nullptr) {
  // The index comes from the node's distance from the start of the array, so 125203 gives 3.
  for (const NameListNode& node : kNameNodes) {
    if (node.key != key) continue;
    if (index) *index = static_cast<int>(&node - kNameNodes);
    return &node;
  }
  return nullptr;
}

}  // namespace

// The exchange hands back the merger that was installed, so a caller can put it back later.
NameMerger InstallNameMerger(NameMerger merger) { return std::exchange(gMerger, merger); }

NameStatementsPrinter InstallNameStatementsPrinter(NameStatementsPrinter printer) {
  return std::exchange(gStatementsPrinter, printer);
}

NameReceiptsWindow InstallNameReceiptsWindow(NameReceiptsWindow window) {
  return std::exchange(gReceiptsWindow, window);
}

NameHistoryRequest InstallNameHistoryRequest(NameHistoryRequest request) {
  return std::exchange(gHistoryRequest, request);
}

bool MergeNameInUse(const std::string& code, const std::vector<std::string>& candidates) {
  Str255 params[3];
  StringToPStr(code, params[0]);
  StringToPStr("name", params[1]);
  StringToPStr("Name", params[2]);
  ParamText(params[0], params[1], params[2], nullptr);  // the window's ^0 to ^2
  // The parameters are set before either merger runs, so an installed window finds its texts
  // ready.
  return (gMerger ? gMerger : QuestionMerger)(code, candidates);
}

// The order of the tests matters: node keys go first, and a branch that returns keeps the command
// from the base class. A command whose hook is not installed falls through to the base at the end.
void CNameList::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  int index = 0;
  if (const NameListNode* node = FindNameListNode(command, &index)) {
    // The preset is stored before the base switches the tab and the index after it, so
    // StartTabCommand finds this node next time.
    RememberChoice("newNameTypePreset", node->preset);
    CTabbedFileList::DoCommand(command, a, b);
    RememberChoice("namesListNode", static_cast<std::int16_t>(index));
    return;
  }
  if (command == kNewRecordCommand) {
    if (!CheckPrivilege(kCreateNamesPrivilege, false)) return;
    // The preset is set again from the tab now showing, then the command goes on to the base,
    // which makes the record.
    if (const NameListNode* node = FindNameListNode(currentTabCommand))
      RememberChoice("newNameTypePreset", node->preset);
  }
  // A code a code field offered last is not the list's new name's.
  if (command == kNewRecordCommand || command == kDuplicateRecordCommand) CodeFields().newNameCode.clear();
  if (command == kSumSelectionCommand) {
    SumSelection();
    return;
  }
  if (command == kExportListCommand) {
    ExportHighlighted();
    return;
  }
  if (command == kPrintStatementsCommand && gStatementsPrinter && frameOwner) {
    if (!CheckPrivilege(kAgeDebtorsPrivilege, false)) return;
    // Both clones are released when this block ends, so the printer must not keep the references.
    Owned<CSelection> highlighted(HighlightedClone());
    Owned<CSelection> listed(static_cast<CSelection*>(Selection()->Clone()));
    gStatementsPrinter(*highlighted, *listed);
    return;
  }
  if (command == kBatchReceiptsCommand && gReceiptsWindow && frameOwner) {
    if (!CheckPrivilege(kReceiptInvoicesPrivilege, false) || !DocumentWritable()) return;
    gReceiptsWindow(HighlightedCodes());
    // The window reports no result, so the transaction and name tables are announced as changed
    // even when nothing was received.
    NotifyTablesChanged({kTransactionTable, kNameTable});
    return;
  }
  if ((command == kRefundDebtorCommand || command == kRefundCreditorCommand) && frameOwner) {
    if (!DocumentWritable()) return;
    // A null selection stands for no highlight, and the correction command is given
    // RunSelectRecord for that case.
    Owned<CSelection> highlighted(frameOwner->list->selection.Count() > 0 ? HighlightedClone() : nullptr);
    const SCorrectionOutcome outcome = DoCorrectionCommand(static_cast<std::int16_t>(command), highlighted.get(), &RunSelectRecord);
    if (!outcome.refusal.empty()) LogMessage("[INFO] %s", outcome.refusal.c_str());
    DoCommand(kRefreshCommand);
    return;
  }
  // There is no return here: the code is handed over first, then the base receives the same
  // command.
  if (command == kPaymentsHistoryCommand && gHistoryRequest && frameOwner && frameOwner->list->selection.Count() == 1)
    gHistoryRequest(HighlightedCodes().front());
  if (command == kDeleteRecordsCommand) {
    if (CheckPrivilege(kDeleteNamesPrivilege, false) && DocumentWritable()) DeleteRecords(kNameDeleteKind);
    return;
  }
  CTabbedFileList::DoCommand(command, a, b);
}

void CNameList::UpdateMenus() {
  CTabbedFileList::UpdateMenus();
  // The flag is false for exactly one highlighted name and true for none or several.
  SetListButtonTitles("Name", frameOwner && frameOwner->list->selection.Count() != 1);
  if (frameOwner && frameOwner->list->selection.Count() > 0) {
    EnableMenuCommand(kSumSelectionCommand);
    EnableMenuCommand(kExportListCommand);
    if (gStatementsPrinter) EnableMenuCommand(kPrintStatementsCommand);
  }
}

std::vector<std::string> CNameList::HighlightedCodes() {
  std::vector<std::string> codes;
  if (!frameOwner || frameOwner->list->selection.Count() == 0) return codes;
  Owned<CSelection> chosen(HighlightedClone());
  OwnedRecord name(NewRecordForTable(kNameTable));
  name->AttachSelection(chosen.get());
  // A name that no longer loads is skipped, so there may be fewer codes than highlighted rows.
  for (std::int32_t i = 0; i < chosen->Count(); ++i)
    if (name->LoadAt(i)) codes.push_back(Code(*name));
  return codes;
}

OSErr CNameList::ExportHighlighted() {
  if (!frameOwner || frameOwner->list->selection.Count() == 0) return kExportStopped;
  Owned<CSelection> chosen(HighlightedClone());
  return ExportRecordsToFile(*chosen, "Names", &ExportNames);
}

std::int32_t CNameList::StartTabCommand() const {
  const std::int16_t index = RememberedChoice("namesListNode");
  // The remembered index is checked against the table: 3 gives 125203, while -1 or 8 falls back to
  // the first node, 125206.
  return kNameNodes[index >= 0 && index < static_cast<std::int16_t>(std::size(kNameNodes)) ? index : 0].key;
}

CRecordList* CNameList::MakeRecordList() { return new CNameListPane; }

void CNameList::SumSelection() {
  if (!frameOwner || frameOwner->list->selection.Count() == 0) return;
  Owned<CSelection> chosen(HighlightedClone());
  OwnedRecord name(NewRecordForTable(kNameTable));
  name->AttachSelection(chosen.get());
  // Both totals are added up whatever the node; the node decides further down which one is shown,
  // if either.
  double owed = 0, owing = 0;
  // A long selection shows its progress and may be stopped: a stopped sum shows nothing.
  StartProgress(kSummingProgressMessage, chosen->Count(), 0);
  if (gProgress) gProgress->mStoppable = true;
  bool stopped = false;
  for (std::int32_t i = 0; i < chosen->Count() && !stopped; ++i) {
    if (name->LoadAt(i)) {
      owed += name->GetNumber(NameFields::CCurrent);
      owing += name->GetNumber(NameFields::DBalance);
    }
    if (gProgress) gProgress->SetValue(i + 1);
    // The stop is read after each name, so even a stop on the last one discards the result.
    stopped = gProgress && gProgress->mStop;
  }
  // The progress is ended before the stopped return, so both ways out close it.
  EndProgress();
  if (stopped) return;
  SelectionSum sum;
  sum.countLabel = "Number of selected names:";
  sum.count = chosen->Count();
  if (currentTabCommand == kCreditorsNode) sum.lines = {{"Total Owed to Creditors:", owed}};
  if (currentTabCommand == kDebtorsNode) sum.lines = {{"Total Owing from Debtors:", owing}};
  name.reset();
  ShowSelectionSum(sum);
}

// Deletes or merges the highlighted names one at a time. Each has its own transaction, so names
// finished before a stop stay deleted. The clone is a plain pointer, so every way out after it is
// made must reach the Dispose at the end.
void CNameList::DeleteRecords(int flag) {
  if (frameOwner->list->selection.Count() == 0) return;
  StSingleUser singleUser;
  if (!singleUser.held) return;
  CSelection* clone = HighlightedClone();
  OwnedRecord name(NewRecordForTable(kNameTable));
  name->AttachSelection(clone);
  // This first pass only counts. If one of three names can go, the user confirms for all three; if
  // none can, the confirmation is skipped and each name brings its own alert or merge choice.
  std::int32_t deletable = 0;
  for (std::int32_t i = 0; i < clone->Count(); ++i)
    if (name->LoadAt(i) && !name->IsOpenInWindow() && name->CanDelete()) ++deletable;
  const bool go = deletable == 0 || (ConfirmDeleteItems(flag, 0, clone->Count()) && AllowDeleteRecords(kNameTable));
  // The loop takes the name at index 0 and removes its slot at the end, so the clone shrinks by
  // one each time round until it is empty.
  while (go && clone->Count() > 0) {
    if (!name->LoadAt(0)) break;
    // Slot and code are read now, because the record may be merged or deleted before they are
    // needed.
    const auto slot = static_cast<std::int32_t>(clone->CurrentSlot());
    const std::string code = Code(*name);
    if (name->IsOpenInWindow()) {
      DoAlert("Record cannot be deleted", "Code is in use on an open entry screen", 0, nullptr, kDefaultButtons, nullptr,
              nullptr, 0);
    } else if (name->CanDelete()) {
      StSessionTransaction transaction(kTransDeleteRecords);
      clone->DeleteRecord();
    } else if (HasOutstandingOverpayment(code)) {
      Str255 text;
      GetIndString(text, kMessageList, kOverpaymentMessage);
      DoAlert(PStrToString(text).c_str(), nullptr, 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    } else {
      const std::vector<std::string> candidates = EligibleMergeNames(code);
      {
        // The inner block ends the merge transaction before the delete's begins. A refused merge
        // leaves the loop but still reaches the clean-up below.
        StSessionTransaction transaction(kTransMergeNames);
        if (!MergeNameInUse(code, candidates)) break;
      }
      // The merge may have changed the record, so it is loaded again before it is deleted.
      if (!name->LoadAt(0)) break;
      StSessionTransaction transaction(kTransDeleteRecords);
      clone->DeleteRecord();
    }
    // Names that were kept are removed from the clone too; otherwise the loop would meet the same
    // one again without end.
    clone->RemoveRecordBySlot(slot);
  }
  NotifyTablesChanged({kNameTable});
  // The record is attached to the clone, so it is let go first.
  name.reset();
  clone->Dispose();
  frameOwner->list->selection.SelectNone();
  DoCommand(kRefreshCommand);
}

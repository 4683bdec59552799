#include "lists/name_list.h"

#include <utility>

#include "accounting/shared_locks.h"
#include "documents/privileges.h"
#include "foundation/builtin_strings.h"
#include "foundation/dialog_utils.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "lists/name_merge.h"
#include "lists/rec_list.h"
#include "platform/ui_port.h"
#include "records/change_notices.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "ui/framework/framework_tables.h"

namespace {

constexpr std::int16_t kCreateNames = 102, kDeleteNames = 104;
// Command > Print Statements and the privilege the application guards it by.
constexpr std::int32_t kPrintStatementsCommand = 2017;
constexpr std::int16_t kPrintStatements = 63;
constexpr int kNameDeleteKind = 25;
constexpr DbTransactionKind kTransMergeNames = 8;
constexpr std::int16_t kMessageList = 150, kOverpaymentMessage = 19;

std::string Code(CRecord& record) {
  Str255 text;
  record.GetFieldText(NameFields::Code, text);
  return PStrToString(text);
}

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

}  // namespace

NameMerger InstallNameMerger(NameMerger merger) { return std::exchange(gMerger, merger); }

NameStatementsPrinter InstallNameStatementsPrinter(NameStatementsPrinter printer) {
  return std::exchange(gStatementsPrinter, printer);
}

bool MergeNameInUse(const std::string& code, const std::vector<std::string>& candidates) {
  Str255 params[3];
  StringToPStr(code, params[0]);
  StringToPStr("name", params[1]);
  StringToPStr("Name", params[2]);
  ParamText(params[0], params[1], params[2], nullptr);  // the window's ^0 to ^2
  return (gMerger ? gMerger : QuestionMerger)(code, candidates);
}

void CNameList::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command == kNewRecordCommand && !CheckPrivilege(kCreateNames, false)) return;
  if (command == kPrintStatementsCommand && gStatementsPrinter && frameOwner) {
    if (!CheckPrivilege(kPrintStatements, false)) return;
    Owned<CSelection> highlighted(HighlightedClone());
    Owned<CSelection> listed(static_cast<CSelection*>(Selection()->Clone()));
    gStatementsPrinter(*highlighted, *listed);
    return;
  }
  if (command == kDeleteRecordsCommand) {
    if (CheckPrivilege(kDeleteNames, false) && DocumentWritable()) DeleteRecords(kNameDeleteKind);
    return;
  }
  CTabbedFileList::DoCommand(command, a, b);
}

void CNameList::UpdateMenus() {
  CTabbedFileList::UpdateMenus();
  SetListButtonTitles("Name", frameOwner && frameOwner->list->selection.Count() != 1);
}

void CNameList::DeleteRecords(int flag) {
  if (frameOwner->list->selection.Count() == 0) return;
  StSingleUser singleUser;
  if (!singleUser.held) return;
  CSelection* clone = HighlightedClone();
  OwnedRecord name(NewRecordForTable(kNameTable));
  name->AttachSelection(clone);
  std::int32_t deletable = 0;
  for (std::int32_t i = 0; i < clone->Count(); ++i)
    if (name->LoadAt(i) && !name->IsOpenInWindow() && name->CanDelete()) ++deletable;
  const bool go = deletable == 0 || (ConfirmDeleteItems(flag, 0, clone->Count()) && AllowDeleteRecords(kNameTable));
  while (go && clone->Count() > 0) {
    if (!name->LoadAt(0)) break;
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
        StSessionTransaction transaction(kTransMergeNames);
        if (!MergeNameInUse(code, candidates)) break;
      }
      if (!name->LoadAt(0)) break;
      StSessionTransaction transaction(kTransDeleteRecords);
      clone->DeleteRecord();
    }
    clone->RemoveRecordBySlot(slot);
  }
  NotifyTablesChanged({kNameTable});
  name.reset();
  clone->Dispose();
  frameOwner->list->selection.SelectNone();
  DoCommand(kRefreshCommand);
}

#include "app/stocktake_window.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialogs/banking_support.h"
#include "dialogs/entry_period_popup.h"
#include "dialogs/record_fields.h"
#include "documents/document_hooks.h"
#include "documents/general_data.h"
#include "documents/global.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "foundation/server_hooks.h"
#include "foundation/server_op_codes.h"
#include "records/change_notices.h"
#include "records/owned_record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "selection/search_expression.h"
#include "server/keep_alive.h"
#include "server/server_operation.h"
#include "server/user_settings.h"
#include "server/worker_request.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

namespace {

enum : std::int16_t {
  M_PERIOD = 1, E_DATE = 3, E_ADJAC = 5, T_ADJACDESC = 6, T_MESSAGE = 7, B_OK = 9, T_DATE = 10, T_STARTL = 11
};

constexpr char kAccountSlot[] = "preferredStocktake";
constexpr std::size_t kAccountFieldMax = 14, kAccountMax = 13;
constexpr char kCountedItems[] = "Type = \"P\" and Hash >= 8";
constexpr char kEmptyStockRecords[] = "Qty > -0.0000001 and Qty < 0.0000001";
constexpr std::int32_t kDateAndTimeStyle = -3;
constexpr std::int32_t kNoticeStocktake = 1000;
constexpr std::int32_t kQuantityFormat = 11;
// A server document's stocktake: the progress messages "Taking stock snapshot..." and
// "Committing stocktake figures...", and how often the main thread looks at the request.
constexpr std::int16_t kSnapshotProgressMessage = 64;
constexpr std::int16_t kCommitProgressMessage = 65;
constexpr int kStartPollMilliseconds = 50;
constexpr int kFinishPollMilliseconds = 25;

// The inventory-state message: "A journal entry will be made to ... Number of items to ...".
std::string AdjustmentMessage(const SInventoryAdjustment& adjustment) {
  Str255 quantity = {0};
  StartNumFormatter().FormatNumber(kQuantityFormat, adjustment.quantity, quantity);
  char value[64];
  std::snprintf(value, sizeof value, "%1.2f", adjustment.value);
  return std::string("A journal entry will be made to ") +
         (adjustment.adds ? "add this item to inventory" : "remove this item from inventory") +
         "\rNumber of items to " + (adjustment.adds ? "add" : "remove") + ": " + PStrToString(quantity) +
         "\rValue: " + value;
}

// The account as the field holds it: "5900" stands for its ledger "5900-".
std::string AccountText(CForm& form) { return form.GetTextString(E_ADJAC, kAccountFieldMax); }

// A reply value read as a number; 0 when the server left it out.
std::int32_t ReplyNumber(const ServerOperation& reply, const char* name) {
  for (std::size_t i = 0; i < reply.ResponseNames().size(); ++i)
    if (reply.ResponseNames()[i] == name) return std::int32_t(std::strtol(reply.ResponseValues()[i].c_str(), nullptr, 10));
  return 0;
}

// The journals of the counted items made by the server, in batches from where the last
// ended (op 107 "finish"); the item lines journalled.
std::int32_t FinishStocktakeOnServer(const SStocktakeCommit& commit, CSelection& counted) {
  std::int32_t lines = 0;
  const std::int32_t count = counted.Count();
  for (std::int32_t index = 0; index < count;) {
    ServerOperation finish(kServerOpStocktake);
    finish.AddParamString("what", "finish");
    finish.AddParamInt64("fin_sel", counted.ServerIdForRequest());
    finish.AddParamHexText("acct", commit.adjustmentAccount);
    finish.AddParamInt64("date", std::int64_t(commit.date));
    finish.AddParamInt("period", commit.period);
    finish.AddParamInt("startindex", index);
    RunServerRequestOnWorker(finish, kCommitProgressMessage, kFinishPollMilliseconds);
    lines += ReplyNumber(finish, "jnlines");
    const std::int32_t next = ReplyNumber(finish, "endindex");
    if (next <= index) break;  // a server that moves no further ends the commit
    index = next;
  }
  return lines;
}

}  // namespace

void StartStocktake() {
  {
    StSessionTransaction transaction(kTransStocktakeProcessing);
    const bool server = DocumentHooks().IsServerClient();
    if (server) {
      ServerOperation start(kServerOpStocktake);
      start.AddParamString("what", "start");
      RunServerRequestOnWorker(start, kSnapshotProgressMessage, kStartPollMilliseconds);
    } else {
      SnapshotStocktake();
    }
    gGlobal->SetBoolean(kBooleanStocktakeModeActive, true);
    PublishStocktakeState(1);
    if (server) {
      // The start time goes into the server's general data, the user's settings kept.
      SaveUserGlobalsToServer();
      LoadGeneralData(*gGlobal, nullptr);
      gGlobal->SetLong(kLongLastStocktake, std::int32_t(DateTimeNow()));
      SaveGeneralData(nullptr);
      LoadUserGlobalsFromServer();
    } else {
      gGlobal->SetLong(kLongLastStocktake, std::int32_t(DateTimeNow()));
      gGlobal->WriteArea(kGeneralBlockArea);
    }
  }
  NotifyTablesChanged({kProductTable, kNoticeStocktake});
}

std::int32_t FinishStocktake(const SStocktakeCommit& commit, CSelection* items) {
  Owned<CSelection> counted(items ? static_cast<CSelection*>(items->Clone()) : NewSelection(kProductTable));
  if (!items) counted->SelectAll();
  // Only stocked products are counted; an item entering or leaving inventory is taken as given.
  if (!commit.inventoryMode) RunSearchExpression(kCountedItems, counted.get(), false, true, nullptr, true);
  std::int32_t lines = 0;
  {  // the whole commit in one database transaction
    StSessionTransaction transaction(kTransStocktakeProcessing);
    if (!commit.inventoryMode && DocumentHooks().IsServerClient() && ServerAnswersRequest(kServerOpStocktake, "finish")) {
      lines = FinishStocktakeOnServer(commit, *counted);
    } else {
      for (std::int32_t index = 0; index < counted->Count();) {
        const std::int32_t before = index;
        lines += CreateStocktakeJournals(commit, *counted, index);
        if (index <= before) break;  // no progress: never loop without end
      }
    }
    if (!items) {
      // The whole stocktake is done: it ends, and stock records left with nothing go.
      gGlobal->SetBoolean(kBooleanStocktakeModeActive, false);
      if (!DocumentHooks().IsReadOnly()) PublishStocktakeState(0);
      Owned<CSelection> empty(NewSelection(kInventoryTable));
      empty->SelectAll();
      if (RunSearchExpression(kEmptyStockRecords, empty.get(), false, true, nullptr, true) && empty->Count() > 0)
        empty->DeleteSelection();
    }
  }
  if (lines == 0 && !commit.inventoryMode) TellAlert("No journals created", "There were no adjustments to make.");
  NotifyTablesChanged({kProductTable, kTransactionTable, kNoticeStocktake});
  return lines;
}

void CommitInventoryAdjustment(const SStocktakeCommit& commit, CSelection& items) {
  SStocktakeCommit single = commit;
  single.inventoryMode = true;
  FinishStocktake(single, &items);
}

bool CStocktake::Before(void* parameter) {
  mItems = static_cast<CSelection*>(parameter);
  SetUpEntryPeriod(*this, E_DATE, M_PERIOD);
  Str255 started = {0};
  if (const std::int32_t when = gGlobal->Long(kLongLastStocktake))
    StartNumFormatter().FormatDate(kDateAndTimeStyle, Date1904(std::uint32_t(when)), started);
  SetTextString(T_DATE, PStrToString(started));
  LimitField(*this, E_ADJAC, std::int32_t(kAccountMax), 0);
  SetTextString(E_ADJAC, gGlobal->Text(kAccountSlot));
  if (adjustment) {
    if (window) CWindow::SetTitle(window, "Inventory State Adjustment");
    ForceButtonName(B_OK, "OK");
    SetTextString(T_MESSAGE, AdjustmentMessage(*adjustment));
    HideItem(T_STARTL);
    HideItem(T_DATE);
    if (!adjustment->commit.adjustmentAccount.empty()) SetTextString(E_ADJAC, adjustment->commit.adjustmentAccount);
  }
  ItemHit(E_ADJAC);
  return CForm::Before(parameter);
}

void CStocktake::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item != E_ADJAC) return;
  // A completion mark is not part of the code.
  std::string code = AccountText(*this);
  if (const std::size_t at = code.find('@'); at != std::string::npos) {
    code.erase(at);
    SetTextString(E_ADJAC, code);
  }
  SetTextString(T_ADJACDESC, AccountFieldName(code));
  AdjustControls();
}

void CStocktake::AdjustControls() {
  const bool ready = !DocumentHooks().IsReadOnly() && IsPostableLedger(AccountText(*this));
  ready ? EnableItem(B_OK) : DisableItem(B_OK);
  CForm::AdjustControls();
  valid = ready;  // Return does not commit what Commit may not
}

bool CStocktake::ValidateField(std::int16_t item) {
  if (item == E_DATE) return LeaveEntryDate(*this, E_DATE, M_PERIOD);
  if (item == E_ADJAC) {
    ItemHit(item);
    return true;  // Commit stays disabled while the code names no ledger to use
  }
  return CForm::ValidateField(item);
}

void CStocktake::After() {
  SStocktakeCommit commit;
  commit.period = ChosenEntryPeriod(*this, M_PERIOD);
  commit.date = GetDate(E_DATE);
  commit.adjustmentAccount = GetTextString(E_ADJAC, kAccountMax);
  gGlobal->SetText(kAccountSlot, commit.adjustmentAccount);
  if (!DocumentHooks().IsReadOnly()) gGlobal->WriteArea(kTextsArea);
  if (adjustment) {
    // The item window journals the adjustment when it writes the item.
    commit.inventoryMode = true;
    adjustment->commit = commit;
  } else {
    linesMade = FinishStocktake(commit, mItems);
  }
  CForm::After();
}

bool RunStocktakeWindow(CSelection* items) {
  if (HeadlessFlag || !gWindowSystem) return false;
  return RunModalForm(new CStocktake, kStocktakeForm, items, nullptr);
}

bool RunInventoryAdjustmentWindow(SInventoryAdjustment& adjustment) {
  if (HeadlessFlag || !gWindowSystem) return false;
  auto* form = new CStocktake;
  form->adjustment = &adjustment;
  return RunModalForm(form, kStocktakeForm, nullptr, nullptr);
}

#include "adminwin/users_window.h"

#include "accounting/ledger_posting_records.h"
#include "adminwin/broadcast_window.h"
#include "adminwin/server_upload.h"
#include "foundation/exceptions.h"
#include "adminwin/user_window.h"
#include "documents/document_hooks.h"
#include "documents/document_login.h"
#include "documents/document_open.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "dialogs/file_list.h"
#include "dialogs/record_list.h"
#include "dialogs/record_window_request.h"
#include "dialogs/signing_request.h"
#include "platform/ui_port.h"
#include "platform/window/window_system.h"
#include "server/server_client_state.h"
#include "server/server_op_code.h"
#include "server/server_operation.h"
#include "records/field_numbers.h"
#include "records/login.h"
#include "records/owned_record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "reports/run/report_signatures.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/view.h"
#include "ui/framework/window_factory.h"

namespace {

// The database transaction of a change of the password settings.
constexpr std::uint32_t kRefreshTicks = 300;

bool DocumentWritable() { return !DocumentHooks().IsReadOnly(); }

}  // namespace

CPane* CSetUsers::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != L_USERS) return CForm::InstallListPane(spec, item);
  CRecList* frame = mList.Install(this, window, kLoginTable, kUsersColumns, spec.bounds, item);
  mList.records->Selection()->SelectAll();
  if (frame->list) frame->list->ReloadRows();
  return frame;
}

bool CSetUsers::Before(void* parameter) {
  SetChecked(C_PROTECT, gGlobal->Boolean(kBooleanMultiUserPasswords));
  // Sharing a local document on the network is the server's work in this program.
  SetChecked(C_SHARE, false);
  for (std::int16_t item : {C_SHARE, T_PORT, E_PORT, B_UPLOAD, B_BIFF, B_BROADCAST}) HideItem(item);
  // A server document's administrator tells its users something and drops the clients
  // that went away without logging out.
  if (IsServerClient()) {
    ShowItem(B_BROADCAST);
    ShowStaleClients();
  }
  if (!DocumentWritable()) DisableItem(C_PROTECT);
  ShowProtection();
  mLastRefresh = gWindowSystem->TickCount();
  return CForm::Before(parameter);
}

void CSetUsers::ShowProtection() {
  const bool on = ProtectionOn();
  for (std::int16_t item : {L_USERS, B_NEWUSER, B_MODIFY, B_DELETE}) on ? ShowItem(item) : HideItem(item);
  SetTextString(T_USERS, on ? "Users who can log in to this document:" : "Anyone can log into this document with all privileges");
  // An unprotected document can be neither signed for its users nor uploaded; only a local
  // document with a file of its own goes to a server.
  on && SigningWindowHeld() && CheckPrivilege(kSigningPrivilege, true) ? ShowItem(B_SIGNING) : HideItem(B_SIGNING);
  on && !IsServerClient() && LocalDocumentIsOpen() && DocumentWritable() ? ShowItem(B_UPLOAD) : HideItem(B_UPLOAD);
  if (on) UpdateButtons();
}

void CSetUsers::UpdateButtons() {
  if (!GetPane(B_NEWUSER) || !GetPane(B_MODIFY) || !GetPane(B_DELETE)) return;  // (the window is being built)
  const std::int32_t highlighted = mList.frame && mList.frame->list ? mList.frame->list->selection.Count() : 0;
  const bool writable = DocumentWritable();
  writable ? EnableItem(B_NEWUSER) : DisableItem(B_NEWUSER);
  highlighted > 0 ? EnableItem(B_MODIFY) : DisableItem(B_MODIFY);
  highlighted > 0 && writable ? EnableItem(B_DELETE) : DisableItem(B_DELETE);
  ForceButtonName(B_DELETE, highlighted == 1 ? "Delete User" : "Delete Users");
}

std::int32_t CSetUsers::AskServer(const char* what, ConstStr255Param message) {
  try {
    ServerOperation request(kServerOpNamedCommand);
    request.AddParamString("what", what);
    if (message) request.AddParamPStr("message", message);
    request.DoRequest();
    return request.GetResponseLong("stale");
  } catch (const Exception&) {
    return 0;  // the connection reported its own failure
  }
}

void CSetUsers::ShowStaleClients() {
  AskServer("test_for_stale_clients") > 0 ? ShowItem(B_BIFF) : HideItem(B_BIFF);
}

void CSetUsers::ReloadList() {
  if (!mList.frame || !mList.frame->list) return;
  mList.records->Selection()->SelectAll();
  mList.frame->list->ReloadRows();
  mList.frame->list->Refresh();
  UpdateButtons();
}

void CSetUsers::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  switch (item) {
    case C_PROTECT: {
      ShowProtection();
      if (!ProtectionOn()) break;
      // The first user of a protected document is its master user, who is the current user.
      OwnedRecord login = NewRecordOnSelection(kLoginTable);
      login->Selection()->SelectAll();
      if (login->Selection()->Count() == 0) {
        StSessionTransaction transaction(kTransAddRecord);
        MakeAdminUserRecord(*login, {});
      }
      ReloadList();
      break;
    }
    case B_UPLOAD: UploadDocumentToServer(); break;
    case B_NEWUSER: OpenUsers(true); break;
    case B_MODIFY: OpenUsers(false); break;
    case B_DELETE: DeleteUsers(); break;
    case B_SIGNING:
      RunSigningWindow();
      break;
    case B_BIFF:
      AskServer("disconnect_stale");
      ReloadList();
      ShowStaleClients();
      break;
    case B_BROADCAST: {
      std::string message;
      if (!RunBroadcastWindow(message)) break;
      Str255 text = {0};
      StringToPStr(message, text);
      AskServer("broadcast", text);
      break;
    }
    default: break;
  }
}

void CSetUsers::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command == static_cast<std::int32_t>(L_USERS | kListNoticeBit)) {
    UpdateButtons();
    if (gClickCount >= 2) OpenUsers(false);
    return;
  }
  if (command == kDeleteRecordsCommand) return DeleteUsers();
  if (command == kNewRecordCommand) return OpenUsers(true);
  if (command == kModifyRecordsCommand) return OpenUsers(false);
  CForm::DoCommand(command, a, b);
}

void CSetUsers::OpenUsers(bool newRecord) {
  if (!mList.frame || !mList.frame->list) return;
  CRecordList& list = *mList.frame->list;
  if (newRecord && !DocumentWritable()) return;
  if (!newRecord && list.selection.Count() == 0) return;
  auto* shown = static_cast<CSelection*>(mList.records->Selection()->Clone());
  if (newRecord) shown->Clear();
  else shown->KeepPositions(list.selection.Set());
  shown->Tabularise();
  auto* userWindow = dynamic_cast<CForm*>(new_by_enum(kUserWindowType));
  if (!userWindow) {
    shown->Dispose();
    return;
  }
  RecordWindowRequest request;
  request.selection = shown;
  request.record = NewRecordForTable(kLoginTable);
  request.record->AttachSelection(shown);
  request.newRecord = newRecord;
  request.readOnly = !DocumentWritable();
  RunModalForm(userWindow, kUserForm, &request, this);
  if (request.record) request.record->Dispose();
  if (request.selection) request.selection->Dispose();
  ReloadList();
}

void CSetUsers::DeleteUsers() {
  if (!mList.frame || !mList.frame->list || !DocumentWritable()) return;
  CRecordList& list = *mList.frame->list;
  if (list.selection.Count() == 0) return;
  Owned<CSelection> doomed(static_cast<CSelection*>(mList.records->Selection()->Clone()));
  doomed->KeepPositions(list.selection.Set());
  OwnedRecord probe(NewRecordForTable(kLoginTable));
  probe->AttachSelection(doomed.get());
  std::vector<std::int32_t> kept;
  for (std::int32_t i = 0; i < doomed->Count(); ++i)
    if (probe->LoadAt(i) && !probe->CanDelete()) kept.push_back(static_cast<std::int32_t>(doomed->CurrentSlot()));
  for (std::int32_t slot : kept) doomed->RemoveRecordBySlot(slot);
  const std::int32_t count = doomed->Count();
  if (count == 0) {
    DoAlert("Nothing deleted", "The master user cannot be deleted, nor a role that users still have.", 0, nullptr,
            kDefaultButtons, nullptr, nullptr, 0);
    return;
  }
  const std::string question = "Delete " + std::to_string(count) + (count == 1 ? " user?" : " users?");
  if (DoAlert(question.c_str(), kept.empty() ? "" : "The master user and roles in use are kept.", 0, nullptr, "Delete",
              "Cancel", nullptr, 0) != 1)
    return;
  if (!doomed->TryDeleteSelection())
    DoAlert("Delete Failed", "Some of the records are being used by other users", 0, nullptr, kDefaultButtons, nullptr,
            nullptr, 0);
  list.selection.SelectNone();
  ReloadList();
}

void CSetUsers::Dawdle(std::uint32_t& wantedTicks) {
  // The Logged In column stays current.
  if (ProtectionOn() && gWindowSystem->TickCount() - mLastRefresh >= kRefreshTicks) {
    mLastRefresh = gWindowSystem->TickCount();
    ReloadList();
  }
  if (ProtectionOn()) WantIdleAfter(wantedTicks, gWindowSystem->TickCount(), mLastRefresh, kRefreshTicks);
  CForm::Dawdle(wantedTicks);
}

void CSetUsers::After() {
  const bool on = ProtectionOn();
  if (DocumentWritable() && on != gGlobal->Boolean(kBooleanMultiUserPasswords)) {
    StSessionTransaction transaction(kTransPasswordSettings);
    if (!on && !gGlobal->Text("password_hash").empty()) {
      // Unprotected, the document keeps no password: neither its own nor the master user's.
      gGlobal->SetText("password_hash", "");
      OwnedRecord login = NewRecordOnSelection(kLoginTable);
      CSelection* all = login->Selection();
      all->SelectAll();
      for (std::int32_t i = 0; i < all->Count(); ++i) {
        all->SetCursor(i);
        if (login->ReadCurrent() != noErr || !static_cast<CLogin*>(login.get())->IsMaster()) continue;
        if (!login->LoadWithLock()) continue;
        Str255 empty = {0};
        login->SetField(LoginFields::Password, empty);
        login->Write();
        all->UnlockCurrentRecord();
      }
    }
    gGlobal->SetBoolean(kBooleanMultiUserPasswords, on);
    gGlobal->WriteArea(kGeneralBlockArea);
  }
  CForm::After();
}

void CSetUsers::Dispose() {
  OwnedRecord logins = mList.Release();  // outlives the list that shows it
  CForm::Dispose();
}

UsersWindowOutcome RunUsersAndSecurityWindow() {
  UsersWindowOutcome outcome;
  if (!gWindowSystem || !gGlobal) return outcome;
  Str255 name = {0};
  StringToPStr(CutUTF8(GetDocumentDisplayName(true), 255), name);
  ParamText(name, nullptr, nullptr, nullptr);
  const bool wasOn = gGlobal->Boolean(kBooleanMultiUserPasswords);
  RunModalForm(new CSetUsers, kUsersForm, nullptr, nullptr);
  outcome.shown = true;
  outcome.protectionTurnedOn = !wasOn && gGlobal->Boolean(kBooleanMultiUserPasswords);
  return outcome;
}

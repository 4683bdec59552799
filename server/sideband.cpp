// The server reaches the client only through "#sb:" entries added to the reply of the
// client's next request. ServerOperation::ProcessSidebandMessages acts on them at the end
// of every exchange, in this fixed order:
//
// | entry                  | value                              | effect                          |
// |------------------------|------------------------------------|---------------------------------|
// | #sb:changed_files      | hex: '1' per changed table 0-30    | RefreshChangedTables (notices)   |
// | #sb:shutdown_request   | decimal; 1 acts                    | "The server is shutting down"   |
// | #sb:new_privileges     | hex of the privilege set's text    | current privileges replaced     |
// | #sb:securitylevel      | decimal                            | security level replaced         |
// | #sb:message            | hex (heading in #sb:heading, hex)  | alert                           |
// | #sb:die                | text                               | fatal stop                      |
// | #sb:cacheadvice        | "+t,s;" and "xt;" entries          | code lookup cache updates       |
// | #sb:globalsadvice      | "stocktake=1," or "stocktake=0,"   | stocktake-in-progress flag      |
// | #sb:disconnect         | text                               | ShutdownException(text)         |
#include <cstdio>
#include <string>

#include "documents/document_hooks.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/app_flags.h"
#include "foundation/exceptions.h"
#include "foundation/failure.h"
#include "foundation/object.h"
#include "records/change_notices.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/record_services.h"
#include "server/server_operation.h"
#include "records/selection.h"

namespace {

constexpr int kTableCount = 31;

bool IsTable(int table) { return table >= 0 && table < kTableCount; }

// Rebuilds the cache line of the record of table with that SequenceNumber, when the
// table's cache is loaded and the record still exists.
void UpdateCachedRecord(int table, int sequence) {
  MRecordServices& services = RecordServices();
  const auto number = static_cast<std::int16_t>(table);
  if (!services.IsCodeCacheLoaded(number) || services.IsCodeCacheEmpty(number)) return;
  CSelection* selection = NewSelection(number);
  StObjectDisposer selectionGuard(&selection);
  CRecord* record = NewRecordForTable(number);
  StObjectDisposer recordGuard(&record);
  if (!selection || !record) return;
  record->AttachSelection(selection);
  if (selection->LoadBySequenceNumber(static_cast<std::uint32_t>(sequence), nullptr, record)) {
    record->UpdateCodeCache();
  }
}

// Walks "+t,s;" and "xt;" entries; any other entry is skipped past its ';'. Table
// numbers outside 0-30 are ignored.
void ApplyCacheAdvice(const std::string& advice) {
  std::size_t at = 0;
  while (at < advice.size()) {
    const std::size_t end = advice.find(';', at);
    const std::string entry = advice.substr(at + 1, end == std::string::npos ? std::string::npos : end - at);
    int table = -1;
    int sequence = 0;
    if (advice[at] == '+' && std::sscanf(entry.c_str(), "%d,%d;", &table, &sequence) == 2 && IsTable(table)) {
      UpdateCachedRecord(table, sequence);
    } else if (advice[at] == 'x' && std::sscanf(entry.c_str(), "%d;", &table) == 1 && IsTable(table)) {
      RecordServices().EmptyCodeCache(static_cast<std::int16_t>(table));
    }
    if (end == std::string::npos) break;
    at = end + 1;
  }
}

}  // namespace

void ServerOperation::ProcessSidebandMessages() {
  Str255 text = {0};
  if (GetResponseHexPStr("#sb:changed_files", text, 255) && !HeadlessFlag) RefreshChangedTables(text);
  std::string value;
  if (GetResponse("#sb:shutdown_request", value) && std::atoi(value.c_str()) == 1) {
    DocumentHooks().PostAlertChore("The server is shutting down", "Please disconnect as soon as possible.");
  }
  if (HasResponse("#sb:new_privileges")) SetCurrentPrivileges(GetResponseHexString("#sb:new_privileges"));
  if (HasResponse("#sb:securitylevel")) {
    SetCurrentSecurityLevel(static_cast<std::int16_t>(GetResponseLong("#sb:securitylevel")));
  }
  if (GetResponseHexPStr("#sb:message", text, 255)) {
    const std::string message(reinterpret_cast<const char*>(text + 1), text[0]);
    DocumentHooks().PostAlertChore(GetResponseHexString("#sb:heading"), message);
  }
  if (GetResponse("#sb:die", value)) FailAt(value.c_str(), "ServerOperation::ProcessSidebandMessages", __LINE__);
  if (GetResponse("#sb:cacheadvice", value)) ApplyCacheAdvice(value);
  if (GetResponse("#sb:globalsadvice", value)) {
    if (value == "stocktake=1,") gGlobal->SetBoolean(kBooleanStocktakeModeActive, true);
    if (value == "stocktake=0,") gGlobal->SetBoolean(kBooleanStocktakeModeActive, false);
  }
  if (GetResponse("#sb:disconnect", value)) throw ShutdownException(value.c_str());
}

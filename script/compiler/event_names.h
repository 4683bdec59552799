// The event-handler names: every script event's handler name by its event number, and
// which events a handler can veto by answering the number 0. The table is data
// (data/event_handler_names.tsv); dispatch (native_helper_script.h) reads the veto column,
// the script editor and debugger recognise handlers through FindEventName.
#pragma once

#include <cstdint>

#include "foundation/types.h"

// Event numbers (the row numbers of the table).
enum EventNumber : std::int16_t {
  kEventLoad = 0,
  kEventUnload = 1,
  kEventUserLoggedIn = 2,
  kEventUserLoggingOut = 3,
  kEventBefore = 4,
  kEventValidate = 5,
  kEventCancel = 6,
  kEventAfter = 7,
  kEventConfirmClose = 8,
  kEventClose = 9,
  kEventItemHit = 10,
  kEventEnterField = 11,
  kEventValidateField = 12,
  kEventValidateCell = 13,
  kEventExitedField = 14,
  kEventExitedCell = 15,
  kEventEnterCell = 16,
  kEventPostedTransactions = 17,
  kEventAllowPostTransactions = 18,
  kEventAllowDeleteRecords = 19,
  kEventURLCallback = 20,
  kEventDawdle = 21,
  kEventSendSMTPMail = 22,
  kEventTweakColumnList = 23,
  kEventDatabaseModified = 24,
  kEventLoadFromScriptEditor = 25,
};
constexpr std::int16_t kEventCount = 26;

// The handler name of an event ("Before"); null outside 0 to 25.
const char* EventHandlerName(std::int16_t event);
// Whether a handler of the event that answers the number 0 stops it (2, 5, 8, 12, 13, 18,
// 19); numbers from 20 up, and any outside the table, never veto.
bool IsVetoEvent(std::int16_t event);
// The event whose name equals name ignoring ASCII letter case, -1 for none. The table's
// entries may also be patterns: "@text@" matches a name containing text, and an '@'
// inside an entry matches any rest of the name.
std::int16_t FindEventName(ConstStr255Param name);

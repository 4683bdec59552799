// What a list window hands the record window it opens: the window factory makes the window
// from its type number and the list calls InitForm (modeless) or RunModalForm (modal) with
// the record FORM id and a RecordWindowRequest as the parameter. The window takes the
// selection and the record it keeps by setting the pointers here to null; the list disposes
// whatever is left once the call returns. A window run modally for a new record leaves the
// slot of the record it stored where the request's newRecordSlot points. Main thread.
#pragma once

#include <cstdint>
#include <string>

class CFileList;
class CRecord;
class CSelection;

// The transaction window: its window factory type and its FORM id, for the windows that open it.
constexpr std::int16_t kTransactionWindowKind = 3;
constexpr std::int16_t kTransactionForm = 20745;
// The transaction list pane: its window factory type, for the windows that list transactions.
constexpr std::int16_t kTransactionListPaneType = 20;
// The Recurring Setup window: its window factory type and its FORM id, for the windows that
// open it over a schedule.
constexpr std::int16_t kRecurSetupWindowKind = 2;
constexpr std::int16_t kRecurSetupForm = 5785;

struct RecordWindowRequest {
  CSelection* selection = nullptr;  // the records to show (empty for a new record), sorted
  CRecord* record = nullptr;        // a record of the table bound to the selection
  CFileList* parentList = nullptr;  // the script constant "__parent_list"
  std::string customForm;           // the custom layout named when the FORM id is 0xFFFF
  std::string customDefinition;     // its definition's bytes when the list kept them ("" look it up)
  bool readOnly = false;            // another window on these records could not come forward
  bool newRecord = false;
  bool duplicate = false;           // the one record is to be stored as a new copy
  // The type of a new record the list asks for: a transaction's two letters ("CR", "PO")
  // or an item's letter ("P", "S"); empty: the window's own default.
  std::string newType;
  // Where a window for a new record or a duplicate leaves the slot of the record it stored
  // (untouched when it stores none). Only for a window run modally: the caller's variable
  // outlives it. Null: nobody asks.
  std::int32_t* newRecordSlot = nullptr;
  // The Recurring Setup window: the transaction whose schedule it edits (0: a reminder
  // message's) and the date a new rule starts a month after (0: today).
  std::int32_t scheduledTransaction = 0;
  std::uint32_t scheduleFrom = 0;
};

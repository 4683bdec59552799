// CSubFile: the in-memory list of the sub-records of one parent record (detail lines,
// build components, memos, contact persons). It reads them through a selection over the
// sub-record table in order-number order and writes the whole list back as the parent's
// new set of sub-records. The string space of long texts is a sub-file too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/list.h"
#include "foundation/types.h"

class CSelection;
class CSubRecord;

// The order number of a sub-record among its siblings (a signed 16-bit field).
constexpr std::int16_t kSubRecordOrderField = 5;

// Writing refused because the records could not be locked (a server may refuse).
constexpr OSErr kRecordLockedErr = -45;
// Reading or writing refused: the list was never given its selection.
constexpr OSErr kNoSubSelectionErr = -50;

// True when the program is a client of a server of at least the version given (as
// "8.1b12"). Installed by the server client; null while there is no server.
using ServerVersionAtLeastProc = bool (*)(const char* version);
extern ServerVersionAtLeastProc gServerVersionAtLeast;
// The server client installs its test at start-up (null: none), as the other services of
// the records are installed.
void InstallServerVersionTest(ServerVersionAtLeastProc test);

// Owns its items (record objects of the sub-record table, in list order = order-number
// order); the selection is the caller's. One thread at a time.
class CSubFile : public CXList {
 public:
  CSubFile() = default;

  // Empty list (block size 3); remembers the selection and the sub-record table.
  void Init(CSelection* subSelection, std::int16_t table);
  // Disposes the items, then the list.
  void Dispose() override;

  // Replaces the items with the parent's stored sub-records sorted by order number, each
  // with its new flag set. Parent 0 leaves the list empty without searching. 0,
  // kNoSubSelectionErr without a selection, or the selection's error.
  OSErr ReadSubRecords(std::int32_t parent);
  // Stores the list as the parent's sub-records: stored ones are reused in the selection's
  // order, each item gets link = parent and order number 1 to n, surplus stored records
  // are detached and deleted, and a longer list adds records. 0, kRecordLockedErr when the
  // records could not be locked, kNoSubSelectionErr without a selection (nothing written
  // either way), or the selection's error.
  virtual OSErr WriteSubRecords(std::int32_t parent);
  // A new record object of the list's table bound to its selection. A table that is not a
  // sub-record table is the fatal failure "sub rec n/k".
  CSubRecord* MakeSubRecord();
  // MakeSubRecord with the first n bytes of its record data (at most its length) copied from
  // bytes; a record of n bytes whole takes them without being blanked first.
  CSubRecord* MakeSubRecordHolding(const unsigned char* bytes, std::size_t n);

  // The item at a 1-based position; null outside the list.
  CSubRecord* SubRecord(std::int32_t position) const;
  // Takes the last item off the list, not disposed: the caller's from now on; null when the
  // list is empty.
  CObject* TakeLast();

  CSelection* selection = nullptr;
  std::int32_t parentSeq = 0;
  std::int16_t subTable = 0;

 protected:
  // The sub-record table's parent-link field.
  std::int16_t LinkField() const;
  // Selects the parent's stored records and locks them for writing, the cursor on the
  // first; no search where the selection knows there are none (SelectNoneLinkedTo). 0, the
  // search's error, or kRecordLockedErr (the selection then emptied).
  OSErr SelectStoredForWriting(std::int32_t parent);
  // After a rewrite that went well and detached records (link 0) on its way, deletes them;
  // then releases the lock and empties the selection. The first error.
  OSErr EndWriting(OSErr error, bool detached);

  friend void SwapSubRecords(CSubFile& list, std::int32_t i, std::int32_t j);
};

// Order of the items at two 0-based positions by their order numbers (-1, 0, 1), and
// their exchange in place: the callbacks with which ReadSubRecords sorts a list (each sort
// passes its own list, so sorts on two threads do not meet).
int CompareSubRecordOrder(const CSubFile& list, std::int32_t i, std::int32_t j);
void SwapSubRecords(CSubFile& list, std::int32_t i, std::int32_t j);

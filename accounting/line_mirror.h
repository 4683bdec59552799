// The detail lines of one transaction as record objects (CDetail) mirroring the rows of its
// sub-record list, so that the record-level rules (nets, account parts, prices, ledger
// posting, the system lines) apply to lines read from the document and the rows written
// back hold what those rules made.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "records/owned_record.h"

class CDetail;
class CRecord;
class CSelection;
class CSubFile;
class CSubRecord;

// Works on the rows of one list at a time; the detail selection is the list's (not owned).
class CLineMirror {
 public:
  explicit CLineMirror(CSelection* detailSelection) : mSelection(detailSelection) {}

  // Mirrors the list's rows anew. With kept lines, a line of an earlier load that holds
  // nothing but its fields (as a new line does) takes the next row's fields instead of a
  // new line being made: what a posting run that mirrors every transaction's lines keeps.
  void Load(CSubFile& list);
  void KeepLines(bool keep) { mKeepLines = keep; }
  // Load, where each kept line that refills takes its row's buffer in exchange for its own
  // instead of a copy of it: the rows hold stale bytes until GiveBack, which must come
  // before anything else reads or writes them (Load, Store and OnDetailRecords give back
  // first; a lent mirror is given back before its list goes).
  void Lend(CSubFile& list);
  // Each lent buffer back to its row, which then holds its line's bytes as they stand; the
  // lines lent are stale until the next Load or Lend. Nothing when none is lent. Ends a View.
  void GiveBack(CSubFile& list);
  // Mirrors nothing: Line and Count answer the lines of records themselves (detail records
  // whose bytes the list's rows hold, as RefillRows leaves them), for a caller that only
  // reads them, until the next Load, Lend or GiveBack. False, with nothing viewed, when
  // records holds another count of lines or an item that is not a CDetail.
  bool View(CSubFile& list, CSubFile& records);
  // Copies the mirrors back into the list's rows (after re-costing or balancing); viewed
  // lines are not the mirror's to store (a broken invariant of the caller).
  void Store(CSubFile& list);
  std::int32_t Count() const { return std::int32_t(mViewing ? mViewed.size() : mLines.size()); }
  CDetail& Line(std::int32_t index);

  // Runs work on a list of detail records made from the list's rows (the form the system
  // lines complete), then makes the rows again from what that list holds afterwards, lines
  // added, removed or changed, and mirrors them anew.
  void OnDetailRecords(CSubFile& list, const std::function<void(CSubFile& records)>& work);
  // Makes the list's rows anew from the fields of records (detail records), without
  // mirroring them.
  void MakeRows(CSubFile& list, CSubFile& records) const;
  // MakeRows keeping the list's row objects: each row the list holds takes its line's bytes
  // in place, the surplus are disposed and the missing made (the same rows, none made for a
  // list kept from one transaction to the next). A list holding any row MakeRows would not
  // have made (another selection, table or length) is made anew.
  void RefillRows(CSubFile& list, CSubFile& records) const;

 private:
  // The length of a line's field buffer (the record without its 16-byte header).
  std::size_t BufferSize() const;
  // Whether every row of list is a plain row of the mirror's selection, of the line's length,
  // that RefillRows may refill in place.
  bool RowsRefill(const CSubFile& list) const;
  // A new detail record holding the row's fields.
  CRecord* RecordOfRow(const CSubRecord& row) const;
  // Whether line, kept from an earlier load, takes row's fields as a new line would: the
  // row covers every field and the line holds no state beyond them.
  bool Refills(CDetail& line, const CSubRecord& row) const;
  void CopyToRow(CRecord& line, CSubRecord& row) const;
  void CopyFromRow(CRecord& line, const CSubRecord& row) const;

  // Load's work: lend says whether refilled lines take their rows' buffers.
  void Mirror(CSubFile& list, bool lend);

  CSelection* mSelection;
  std::vector<OwnedRecord> mLines;
  bool mKeepLines = false;
  // The lines holding their rows' buffers (by line index), and the list they belong to.
  std::vector<char> mLent;
  CSubFile* mLentList = nullptr;
  // The lines View answers with (not owned).
  std::vector<CDetail*> mViewed;
  bool mViewing = false;
};

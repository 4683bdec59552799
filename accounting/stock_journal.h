// A new journal made by the engine itself (a build, a stocktake chunk, a work-in-progress
// journal): its header and lines held in memory, then written with the next JN reference and
// posted at once through the posting command. A journal that does not post is deleted with
// its lines, so that no half-made journal stays behind unposted.
#pragma once

#include <cstdint>
#include <string>

#include "accounting/detail_lines.h"
#include "foundation/dates.h"
#include "foundation/object.h"

class CDetail;
class CRecord;
class CTransaction;

struct SJournalHeader {
  std::string type = "JN";
  std::string description;
  Date1904 date = 0;
  std::int16_t period = 0;
  std::uint32_t flags = 0;
  char refMarker = 0;  // replaces the second character of the JN reference (0: none)
};

// Main thread, with the document open; the caller holds the database transaction.
class CJournalWriter {
 public:
  explicit CJournalWriter(const SJournalHeader& header);
  ~CJournalWriter();
  CJournalWriter(const CJournalWriter&) = delete;
  CJournalWriter& operator=(const CJournalWriter&) = delete;

  CTransaction& Journal();
  // A new line on the account-department code: a positive amount a Debit, a negative one a
  // Credit, Gross its size; Period and TransactionType the journal's.
  CDetail& AddLine(const std::string& account, double amount, std::uint16_t flags);
  std::int32_t LineCount() const;
  CDetail& Line(std::int32_t position);  // 1-based

  // Gives the journal the next JN reference and writes it with its lines; its
  // SequenceNumber.
  std::int32_t Write();
  // Posts the written journal silently; one that does not post is deleted with its lines.
  // True when it was posted.
  bool PostOrDelete();
  // Empties the lines and makes a fresh journal of the same header, ready for the next one.
  void Reset();

 private:
  SJournalHeader mHeader;
  Owned<CRecord> mJournal;
  SDetailList mLines;
  std::int32_t mSequence = 0;
};

// Sets the line's Debit (positive amount) or Credit (negative) and Gross = |amount|.
void SetJournalAmount(CDetail& line, double amount);

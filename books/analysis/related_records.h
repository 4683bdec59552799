// The records an analysis reads beside its basis records: one record object per coded
// table (Account, Department, Name, Product, Job) and one for transactions, each on a
// selection of its own, read again only when the code (ignoring ASCII case) or the
// SequenceNumber asked for differs from the one it holds. Also the searches that relate
// basis records to a source record.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/object.h"
#include "records/record.h"
#include "records/selection.h"

class CRelatedRecords {
 public:
  CRelatedRecords() = default;
  CRelatedRecords(const CRelatedRecords&) = delete;
  CRelatedRecords& operator=(const CRelatedRecords&) = delete;

  // The record of a coded table whose code (field 4) is code; null when there is none.
  CRecord* Fetch(std::int16_t table, const std::string& code);
  // The transaction with that SequenceNumber; null when there is none.
  CRecord* FetchTransaction(std::uint32_t sequence);

 private:
  struct Slot {
    Owned<CSelection> selection;
    Owned<CRecord> record;
    std::string code;
    bool found = false;
    bool used = false;
  };
  Slot& SlotOf(std::int16_t table);
  Slot mSlots[31];
  std::uint32_t mSequence = 0;
};

// Records whose account field is the code itself or the code followed by "-" and a
// department (every ledger of the account).
void SearchAccountCode(CSelection& selection, std::int16_t field, const std::string& code);
// The detail lines of the transactions of a name.
void SelectLinesOfName(CSelection& lines, const std::string& nameCode);
// The job sheet items of the jobs whose client is the name.
void SelectItemsOfClient(CSelection& items, const std::string& nameCode);

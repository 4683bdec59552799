// CImportJobEntry: the importer of job sheet items (time, costs and budget entries charged
// to jobs) into table 18 JobSheet through the Job Sheet import map. Items are always
// created. Each names a job and a resource (an item code); worked out, its date is today,
// its units the resource's selling unit, its cost the resource's cost times the quantity
// and its sell price the job's markup on that cost or the client's price for the resource
// (by the resource's job pricing mode), and its type income or expense by the sign of its
// price. Its account and cost centre default to the resource's cost-of-goods ledger; a
// pending item reopens its job.
//
// A pending item of a stocked resource draws the resource out of stock with a posted stock
// journal (accounting/job_stock_journal.h), whose SequenceNumber the item keeps in
// SourceTransSeq. The check pass refuses what would stop that journal (no quantity, no
// date, a period not open, a stock or cost-of-goods account that does not exist); a
// journal that still cannot be posted is an error of its line, and the item is not
// written. A line whose status is neither budget nor pending (a map without a status) is
// passed over.
#pragma once

#include <cstdint>

#include "import/importer.h"

class CRecord;

// Messages of the job sheet importer (string list 138).
constexpr std::int16_t kMsgJobSheetSigns = 95;

class CImportJobEntry : public CImport {
 public:
  CImportJobEntry();
  ~CImportJobEntry() override;

  std::int32_t ImportRecord() override;
  void StashSmart(std::int16_t table, std::int16_t field, std::int16_t line) override;
  void FitToField(StringPtr text, std::int16_t table, std::int16_t field) override;
  // The job sheet and the jobs (which an item reopens) are announced.
  void AnnounceChanges() override;

 private:
  std::int32_t CheckRecord();
  // The checks of the stock journal a pending item of a stocked item (loaded) makes.
  std::int32_t CheckRequisition(CRecord& item);
  // Draws the item's stock for the record; false when no journal could be posted.
  bool DrawStock(CRecord& item);
  // Works out CostPrice or SellPrice from the resource and the job.
  void StashPrice(std::int16_t field);
  // "IN" for a negative price (cost for a budget item, sell otherwise), else "EX".
  void StashType();
  bool Budget();

  int mSmartDepth = 0;
};

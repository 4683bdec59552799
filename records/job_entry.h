// CJobEntry: the record object of table 18 JobSheet, the time, materials and costs
// recorded against a job. A processed entry (PR) is no longer changed or deleted; a new
// or duplicated entry is pending (PE).
#pragma once

#include <cstdint>
#include <string>

#include "foundation/types.h"
#include "records/record.h"

// A record of JobSheet; owns what CRecord owns.
class CJobEntry : public CRecordOf<CJobEntry> {
 public:
  std::uint16_t GetColour() override;
  // Today's DateEntered and Date, Status PE, Qty 1, EnteredBy the user's initials.
  void Clear() override;
  // Not linked to transactions, pending, entered today by the user, no batch or serial.
  void PrepareDuplicate() override;
  // See the table in the .cpp: a processed entry refuses its date, cost centre and prices;
  // cost and sell prices keep one sign.
  bool AcceptsFieldText(std::int16_t field, ConstStr255Param text) override;
  bool CanDelete() override;

  virtual StringPtr GetMemo(StringPtr out);
  virtual StringPtr GetComments(StringPtr out);
  virtual void SetMemoText(ConstStr255Param text);
  virtual void SetComments(ConstStr255Param text);
  void SetMemo(const std::string& text);

 private:
  bool IsProcessed();
};

// True unless the resource is an item with both bits 0x8 and 0x20 whose cost-of-goods
// account has no ledger for the cost centre.
bool IsValidCostCentreForResource(ConstStr255Param resource, ConstStr255Param costCentre);

// What order processing, order deposits and purchase-order receipts share when they make
// transactions out of orders: a new transaction record, writing it with fresh detail
// records as its lines, posting it alone, deleting it again, an order's stored lines as
// detail records, journal references and an item's quantities in stock units.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/object.h"
#include "records/sub_file.h"
#include "records/record.h"
#include "records/selection.h"

class CDetail;
class CLineMirror;
class CTransaction;

// Quantities and amounts within this of zero count as zero in order processing.
// An order line is shipped complete when its shipped quantity is this close to the order's.
constexpr double kOrderQuantityMatch = 0.00001;

// A cleared transaction record on a selection of its own.
Owned<CRecord> NewTransactionRecord();

inline bool IsOrderZero(double amount) { return amount > -kMoneyTolerance && amount < kMoneyTolerance; }

// The rate of the tax code on the date (0 for an unknown code).
double TaxCodeRate(const std::string& taxCode, Date1904 date);
// The tax code of a product's line: the product's override for the side (BuyTaxCodeOverride
// for purchases, SellTaxCodeOverride for sales) when the tax table has it, else fallback;
// cut to a tax code's 5 bytes.
std::string ProductTaxCode(CRecord& product, bool purchase, const std::string& fallback);

// Writes trans (its SequenceNumber is returned) and then each detail record of records as
// its line, numbered from 1. A refused write throws Exception.
std::int32_t WriteTransactionWithLines(CTransaction& trans, CSubFile& records);

// Posts the one transaction silently; true when it is posted afterwards.
bool PostTransactionAlone(std::int32_t sequence);

// Deletes the transaction and its lines (nothing when there is none).
void DeleteTransactionAndLines(std::int32_t sequence);

// The next journal number with its second character replaced by second ("S" for stock
// journals), cut to a reference's length.
std::string NextJournalReference(char second);

// The quantity of buying units as stock units: divided by the item's ConversionFactor
// unless the item is serial-tracked (or has no usable factor).
double ToStockUnits(CRecord& product, double quantity);
// The factor ToStockUnits divides by.
double BuyingUnitsPerStockUnit(CRecord& product);

// The lines of a stored transaction read as detail records (its system lines removed when
// asked), changed in place and written back as its sub-records.
class COrderLines {
 public:
  COrderLines(CTransaction& trans, std::int32_t parent, bool withoutSystemLines);
  ~COrderLines();
  COrderLines(const COrderLines&) = delete;
  COrderLines& operator=(const COrderLines&) = delete;

  std::int32_t Count() const;
  // The line at a 0-based index.
  CDetail& Line(std::int32_t index);
  // Runs work on the lines as a detail list that lines may be added to or removed from.
  void Edit(const std::function<void(CSubFile& records)>& work);
  // Stores the lines as the sub-records of parent; a refused write throws Exception.
  void Write(std::int32_t parent);

 private:
  Owned<CSelection> mSelection;
  CSubFile mRows;
  CLineMirror* mMirror;
};

// The serial and batch numbers of a build: one CBuildSerial row per serial number (or per
// batch) of an item that a build consumes or produces, kept in a list that the Build
// Products window edits and the builder (stock_check.h) fills and takes its rows from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "foundation/types.h"
#include "records/sub_record.h"

class CDetail;
class CProduct;

// Column widths with the length byte; column 3 is the quantity.
constexpr std::size_t kBuildSerialCodeWidth = 32;
constexpr std::size_t kBuildSerialNumberWidth = 32;
constexpr std::size_t kBuildSerialLocationWidth = 16;
// Quantities are shown and parsed with number format 9 (up to eight decimals).
constexpr std::int32_t kQuantityNumberFormat = 9;

// One row of a build's serial and batch list. Main thread.
class CBuildSerial : public CStructure {
 public:
  // A new row of the item at the location (the document's default stock location).
  CBuildSerial(const std::string& itemCode, const std::string& location);

  // Columns 0 to 2 as text (at most 31, 31 and 15 bytes), column 3 the quantity formatted
  // with number format 9; another column gives an empty text.
  void GetText(std::int16_t column, StringPtr text) const;
  // Stores text into columns 0 to 2 (cut to their widths, never inside a UTF-8 sequence)
  // or parses column 3 with number format 9; another column changes nothing.
  void SetText(std::int16_t column, ConstStr255Param text);

  std::string itemCode;
  std::string serial;  // serial or batch number
  std::string location;
  double quantity = 0;
  bool produced = false;  // a row of the built item, not of a consumed component
  bool batch = false;
  bool expires = false;
  double needed = 0;  // what the build needs of the item
  Date1904 expiry = 0;
};

using BuildSerialList = std::vector<CBuildSerial>;

// The rows of the list that belong to the item code.
std::int32_t CountBuildSerials(const BuildSerialList& list, const std::string& itemCode);

// Makes the list hold what a build of quantity of the item needs: for a serial-tracked item
// one row of 1 per unit (rows added after the item's last row; surplus rows without a serial
// number removed from the end), for a batch-tracked item one row (or the rows it has) of the
// quantity. consumed: the build takes the item out (else it produces it). Other items add
// nothing.
void AddBuildSerials(BuildSerialList& list, CProduct& item, double quantity, bool consumed);

// Moves the first row of the item code into the line (SerialNumber, StockLocation, Date) and
// removes it from the list; the row's quantity, 0 when the item has no row.
double TakeBuildSerial(BuildSerialList& list, const std::string& itemCode, CDetail& line);

/*
 * Keeps a build's list of serial and batch rows in step with the quantity being built, and hands
 * the rows over to detail lines one at a time. Rows are matched to an item by comparing code text,
 * and new serial rows go in behind the item's last one. AddBuildSerials can be called again for
 * each change of quantity: it adjusts the rows present instead of starting over, so serial numbers
 * entered through SetText survive. TakeBuildSerial then uses the list up from the front.
 */
#include "accounting/build_serials.h"

#include <algorithm>
#include <cmath>

#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/product.h"
#include "records/raw_fields.h"

namespace {

constexpr std::uint32_t kItemTracksExpiry = 0x4000000;
constexpr std::uint32_t kItemBatchTracked = 0x2000000;

// The text cut to width - 1 bytes by the cutting rule.
std::string Cut(const std::string& text, std::size_t width) {
  Str255 cut = {0};
  StringToPStr(text, cut, width - 1);
  return PStrToString(cut);
}

std::string ItemCode(CProduct& item) {
  Str255 code = {0};
  return PStrToString(item.ShortFieldText(ProductFields::Code, code));
}

// The position after the item's last row, or the end of the list.
std::size_t InsertionPoint(const BuildSerialList& list, const std::string& code) {
  // The search runs backwards so that it stops at the item's last row: for rows A, B, B, C and
  // code B it returns 3, the index of C.
  for (std::size_t i = list.size(); i > 0; --i) {
    if (list[i - 1].itemCode == code) return i;
  }
  return list.size();
}

}  // namespace

CBuildSerial::CBuildSerial(const std::string& itemCode_, const std::string& location_)
    : itemCode(Cut(itemCode_, kBuildSerialCodeWidth)), location(Cut(location_, kBuildSerialLocationWidth)) {}

void CBuildSerial::GetText(std::int16_t column, StringPtr text) const {
  text[0] = 0;
  switch (column) {
    case 0: StringToPStr(itemCode, text, kBuildSerialCodeWidth - 1); break;
    case 1: StringToPStr(serial, text, kBuildSerialNumberWidth - 1); break;
    case 2: StringToPStr(location, text, kBuildSerialLocationWidth - 1); break;
    case 3: StartNumFormatter().FormatNumber(kQuantityNumberFormat, quantity, text); break;
    default: break;
  }
}

void CBuildSerial::SetText(std::int16_t column, ConstStr255Param text) {
  const std::string value = PStrToString(text);
  switch (column) {
    case 0: itemCode = Cut(value, kBuildSerialCodeWidth); break;
    case 1: serial = Cut(value, kBuildSerialNumberWidth); break;
    case 2: location = Cut(value, kBuildSerialLocationWidth); break;
    case 3: quantity = CNumFormatter::ParseNumber(kQuantityNumberFormat, text); break;
    default: break;
  }
}

std::int32_t CountBuildSerials(const BuildSerialList& list, const std::string& itemCode) {
  return std::int32_t(std::count_if(list.begin(), list.end(),
                                    [&](const CBuildSerial& row) { return row.itemCode == itemCode; }));
}

void AddBuildSerials(BuildSerialList& list, CProduct& item, double quantity, bool consumed) {
  const std::uint32_t flags = RawField32(item, ProductFields::Flags);
  const std::string code = ItemCode(item);
  if (flags & kProductSerialTracked) {
    // One row per whole unit; a fraction of a unit needs no serial number of its own.
    const std::int32_t units = std::int32_t(std::max(0.0, std::ceil(quantity - 0.00001)));
    // units is rounded up after taking off 0.00001: 2.5 gives three rows, while 2.000001 gives
    // two, so a tiny calculation error adds no row. Zero or less gives none.
    while (CountBuildSerials(list, code) < units) {
      CBuildSerial row(code, "");
      row.quantity = row.needed = 1;
      row.produced = !consumed;
      list.insert(list.begin() + std::ptrdiff_t(InsertionPoint(list, code)), row);
    }
    // Trimming stops at the first numbered row from the end, so blank rows before it stay too and
    // the item can keep more rows than units.
    while (CountBuildSerials(list, code) > units) {
      const std::size_t last = InsertionPoint(list, code) - 1;
      if (!list[last].serial.empty()) break;  // a number the user entered is kept
      list.erase(list.begin() + std::ptrdiff_t(last));
    }
    return;
  }
  if (!(flags & kItemBatchTracked)) return;
  if (CountBuildSerials(list, code) > 0) {
    for (CBuildSerial& row : list) {
      if (row.itemCode != code) continue;
      row.needed = quantity;
      // An unnumbered row follows the need up and down; a numbered one can only shrink. With 4
      // entered, a need of 6 leaves 4 and a need of 2 makes it 2.
      if (row.serial.empty() || quantity < row.quantity) row.quantity = quantity;
    }
    return;
  }
  CBuildSerial row(code, "");
  row.batch = true;
  row.needed = row.quantity = quantity;
  row.produced = !consumed;
  row.expires = (flags & kItemTracksExpiry) != 0;
  list.push_back(row);
}

double TakeBuildSerial(BuildSerialList& list, const std::string& itemCode, CDetail& line) {
  auto row = std::find_if(list.begin(), list.end(), [&](const CBuildSerial& r) { return r.itemCode == itemCode; });
  if (row == list.end()) return 0;
  SetTextField(line, DetailFields::SerialNumber, row->serial);
  SetTextField(line, DetailFields::StockLocation, row->location);
  SetField32(line, DetailFields::Date, row->expiry);
  // Read before the erase, which ends the life of the row the iterator points at.
  const double quantity = row->quantity;
  list.erase(row);
  return quantity;
}

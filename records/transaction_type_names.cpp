#include "records/transaction_type_names.h"

#include <cmath>
#include <cstring>

#include "foundation/draw_utils.h"
#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "records/data/tables/transaction_type_names_table.h"

using records_data_tables::kTransactionTypeNamesTable;

namespace {

// The width steps, widest first: the column of the names table and its threshold in
// pixels on a standard screen.
struct WidthStep {
  const char* column;
  int threshold;
};
constexpr WidthStep kWidthSteps[] = {{"wide", 90}, {"medium", 70}, {"narrow", 40}};

// The row of the names table for the code, or -1.
long FindTypeRow(const char code[2]) {
  const std::size_t codeColumn = kTransactionTypeNamesTable.Column("code");
  for (std::size_t row = 0; row < kTransactionTypeNamesTable.rows; ++row) {
    const char* cell = kTransactionTypeNamesTable.Cell(row, codeColumn);
    if (std::strlen(cell) == 2 && cell[0] == code[0] && cell[1] == code[1]) return long(row);
  }
  return -1;
}

}  // namespace

void TransactionTypeName(std::uint16_t code, StringPtr name, std::int16_t width) {
  const char letters[2] = {char(code >> 8), char(code & 0xFF)};
  const long row = FindTypeRow(letters);
  if (row >= 0) {
    const double scale = InterfaceScale();
    for (const WidthStep& step : kWidthSteps) {
      if (width <= int(std::floor(step.threshold * scale))) continue;
      const std::size_t column = kTransactionTypeNamesTable.Column(step.column);
      const char* cell = kTransactionTypeNamesTable.Cell(std::size_t(row), column);
      if (*cell) {
        CToPStr(cell, name);
        return;
      }
    }
  }
  name[0] = 2;
  name[1] = static_cast<unsigned char>(letters[0]);
  name[2] = static_cast<unsigned char>(letters[1]);
}

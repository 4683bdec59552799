/*
 * Turns each row of the built-in filter table into a Filter record of the open document.
 * MakeStandardFilters reuses one record for the rows inside one session transaction, reads the
 * numeric columns through CellNumber and the text columns directly, and takes the sort order from
 * the row position.
 */
#include "documents/standard_filters.h"

#include <cstdlib>

#include "documents/data/standard_filters_table.h"
#include "platform/tsv_table.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "storage/file_system.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

using documents_data::kStandardFiltersTable;

namespace {

constexpr std::int16_t kOrderStep = 10;
constexpr std::int16_t kNameLength = 32;
constexpr std::int16_t kFunctionLength = 256;

// A cell that does not start with a number comes out as 0, because atoi reports no error.
std::uint16_t CellNumber(std::size_t row, const char* column) {
  return static_cast<std::uint16_t>(std::atoi(kStandardFiltersTable.Cell(row, kStandardFiltersTable.Column(column))));
}

}  // namespace

void MakeStandardFilters() {
  if (!gFileSys || gFileSys->readOnly) return;
  StSessionTransaction transaction(kTransCreateFilters);
  OwnedRecord filter = NewRecordOnSelection(kFilterTable);
  const TsvTable& table = kStandardFiltersTable;
  for (std::size_t row = 0; row < table.rows; ++row) {
    // Emptied for each row, so that no field of the previous filter is carried into the next.
    filter->Clear();
    SetField16(*filter, FilterFields::File, CellNumber(row, "table"));
    SetField16(*filter, FilterFields::TabSet, CellNumber(row, "tabset"));
    SetField16(*filter, FilterFields::Tab, CellNumber(row, "tab"));
    filter->SetTextFromString(FilterFields::Name, table.Cell(row, table.Column("name")), kNameLength);
    filter->SetTextFromString(FilterFields::FilterFunction, table.Cell(row, table.Column("expression")), kFunctionLength);
    // Row 0 gets 0 and row 3 gets 30, which leaves nine free numbers between neighbours.
    SetField16(*filter, FilterFields::Order, static_cast<std::uint16_t>(row * kOrderStep));
    filter->Write();
  }
}

// Test support: detail lines on a scratch document of the current schema, made from short
// specs, for the tests of the line rules that need no window.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace trnentry_test {

struct LineSpec {
  const char* account = "1300-";
  const char* item = "";
  double quantity = 0;
  std::uint16_t flags = 0;
  const char* serial = "";
  const char* job = "";
  double gross = 0, order = 0, shipped = 0, cost = 0, debit = 0, credit = 0;
  std::uint16_t more = 0;  // MoreFlags: how the item is tracked
};

// A new line as the LineSpec describes it, with a selection of its own (the caller disposes
// of it), in the document open.
inline CDetail* NewSpecLine(const LineSpec& spec) {
  auto* line = static_cast<CDetail*>(NewRecordForTable(kDetailTable));
  line->AttachSelection(NewSelection(kDetailTable));
  line->ownsSelection = 1;
  line->Clear();
  SetTextField(*line, DetailFields::Account, spec.account);
  SetTextField(*line, DetailFields::StockCode, spec.item);
  SetTextField(*line, DetailFields::SerialNumber, spec.serial);
  SetTextField(*line, DetailFields::JobCode, spec.job);
  SetField16(*line, DetailFields::Flags, spec.flags);
  SetField16(*line, DetailFields::MoreFlags, spec.more);
  SetDoubleField(*line, DetailFields::StockQty, spec.quantity);
  SetDoubleField(*line, DetailFields::OrderQty, spec.order);
  SetDoubleField(*line, DetailFields::PrevShipQty, spec.shipped);
  SetDoubleField(*line, DetailFields::CostPrice, spec.cost);
  SetDoubleField(*line, DetailFields::UnitPrice, spec.cost);
  SetMoneyField(*line, DetailFields::Gross, spec.gross);
  SetMoneyField(*line, DetailFields::Debit, spec.debit);
  SetMoneyField(*line, DetailFields::Credit, spec.credit);
  return line;
}

class ScratchLines : public record_test::RecordDatabaseTest {
 public:
  ScratchLines() : RecordDatabaseTest(&CurrentSchema()) {}
  ~ScratchLines() override { Clear(); }
  // The lines of the specs (those made before are disposed).
  std::vector<CDetail*>& Lines(std::initializer_list<LineSpec> specs) {
    Clear();
    for (const LineSpec& spec : specs) lines.push_back(NewSpecLine(spec));
    return lines;
  }
  void Clear() {
    for (CDetail* line : lines) line->Dispose();
    lines.clear();
  }
  double N(std::size_t row, std::int16_t field) { return lines[row]->GetNumber(field); }
  std::vector<CDetail*> lines;
};

}  // namespace trnentry_test

// Joins and set-building of the local engine: CFilesystemSelection::Join, which selects in
// one table the records related to the records of another (the fixed rules of
// data/join_rules.tsv, else an equality search per source record), and AppendSlot.
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/byte_order.h"
#include "foundation/int_set.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/tsv_table.h"
#include "records/schema_tables.h"
#include "selection/join_value.h"
#include "selection/local_selection.h"
#include "storage/record_file.h"
#include "storage/schema.h"

extern const TsvTable kJoinRulesTable;

namespace {

constexpr std::int16_t kStickyTableField = 4;
constexpr std::int32_t kJoinValueBytes = 256;
constexpr std::size_t kAppendStep = 128;  // order-table growth

struct JoinRule {
  std::int16_t sourceField = 0;
  std::string_view take;
  std::int16_t destinationField = 0;
};

bool FindJoinRule(std::int16_t T, std::int16_t D, JoinRule& rule) {
  const TsvTable& table = kJoinRulesTable;
  for (std::size_t row = 0; row < table.rows; ++row) {
    const int source = std::atoi(table.Cell(row, 0));
    const int destination = std::atoi(table.Cell(row, 1));
    if (source != T || (destination != -1 && destination != D)) continue;
    rule.sourceField = std::int16_t(std::atoi(table.Cell(row, 2)));
    rule.take = table.Cell(row, 3);
    rule.destinationField = std::int16_t(std::atoi(table.Cell(row, 4)));
    return true;
  }
  return false;
}

}  // namespace

OSErr CFilesystemSelection::Join(CSelection* source, bool clearFirst, std::int16_t sourceField,
                                 std::int16_t destinationField) {
  if (clearFirst) Clear();
  if (!source) return kSearchRefusedErr;
  const std::int16_t T = source->TableNumber();
  const std::int16_t D = tableNumber;
  JoinRule rule;
  const bool fixed = FindJoinRule(T, D, rule);
  if (!fixed) {
    if (sourceField == -1 || destinationField == -1) {
      LogMessage("[ERROR] unimplemented server-side join [%d][%d]", int(D), int(T));
      return kSearchRefusedErr;
    }
    rule.sourceField = sourceField;
    rule.take = "generic";
    rule.destinationField = destinationField;
  }

  Owned<CSelection> walk(static_cast<CSelection*>(source->Clone()));
  for (walk->GoToFirst(); !walk->EndSelection(); walk->NextRecord()) {
    unsigned char value[kJoinValueBytes] = {};
    if (rule.sourceField < 0) {
      WriteLittle32(value, walk->CurrentSequenceNumber());
    } else {
      walk->GetFieldBytes(rule.sourceField, value, kJoinValueBytes);
    }
    if (rule.take == "note") {
      unsigned char noted[2] = {};
      walk->GetFieldBytes(kStickyTableField, noted, 2);
      if (std::int16_t(ReadLittle16(noted)) != D) continue;
    } else if (rule.take == "owner") {
      WriteLittle32(value, ReadLittle32(value) & 0x7FFFFFFFu);
    } else if (rule.take == "code") {
      for (const char* tail = "-@"; *tail && value[0] < 255; ++tail) value[++value[0]] = static_cast<unsigned char>(*tail);
    } else if (rule.take == "generic") {
      const FieldDescriptor* def = source->Table() ? &source->Table()->fields[rule.sourceField] : nullptr;
      if (def && def->type == kTextField) AdjustJoinValue(value, T, D, rule.sourceField, rule.destinationField);
    }
    SearchField(kSearchAdd, rule.destinationField, kRelationEqual, value, nullptr);
  }
  return noErr;
}

void CFilesystemSelection::AppendSlot(std::int32_t slot, std::uint32_t recordAddress) {
  Synchronise();
  if (slot < 0) return;
  if (recordSet->Capacity() < SlotCount()) recordSet->SetCapacity(SlotCount());
  if (slot >= recordSet->Capacity() || recordSet->Test(slot)) return;
  recordSet->Select(slot);
  CountFromSet();
  cursor = kNoCursor;
  ForgetResolution();
  if (orderTable) {
    if (orderTable->size() == orderTable->capacity()) orderTable->reserve(orderTable->size() + kAppendStep);
    orderTable->push_back(recordAddress);
  }
}

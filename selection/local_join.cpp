// Joins and set-building of the local engine: CFilesystemSelection::Join, which selects in
// one table the records related to the records of another (the fixed rules of
// data/join_rules.tsv, else an equality search per source record), and AppendSlot.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/byte_order.h"
#include "foundation/int_set.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "platform/tsv_table.h"
#include "records/schema_tables.h"
#include "selection/data/join_rules_table.h"
#include "selection/join_value.h"
#include "selection/key_value_set.h"
#include "selection/live_records.h"
#include "selection/local_selection.h"
#include "selection/packed_record_reader.h"
#include "storage/key_index.h"
#include "storage/packed_record.h"
#include "storage/record_file.h"
#include "storage/schema.h"

using selection_data::kJoinRulesTable;

namespace {

constexpr std::int16_t kStickyTableField = 4;
constexpr std::int16_t kSequenceNumberField = 1;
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

// One source record's join value (at most kJoinValueBytes of its field) and, for notes,
// the table the note belongs to.
struct JoinValue {
  unsigned char bytes[kJoinValueBytes] = {};
  std::int16_t table = 0;
};

// A text value "@...@" of more than two bytes, which an equality search takes as "contains".
bool IsContainsText(const FieldDescriptor& field, const unsigned char* value) {
  return field.type == kTextField && value[0] > 2 && value[1] == '@' && value[value[0]] == '@';
}

// The first bytes of a field of a record image.
void TakeFieldBytes(const TableDescriptor& table, std::int16_t field, const std::vector<unsigned char>& image,
                    unsigned char* out, std::int32_t length) {
  const FieldDescriptor& def = table.fields[field];
  std::memcpy(out, image.data() + def.offset, std::size_t(std::clamp<std::int32_t>(length, 0, def.length)));
}

// Selects in target every record of the packed table whose SequenceNumber is among the
// values, read from the records' headers block by block: the table's blocks are fewer than
// the blocks that hold the pages of its SequenceNumber key. False, target emptied, when a
// record is not found packed (the key then answers).
bool SelectSequencesByBlock(CLFile* file, KeyValueSet& values, CSet& target) {
  if (!file->IsPacked()) return false;
  CPackedRecordReader reader(file);
  for (const KeyEntry& entry : LiveRecordsByBlock(file)) {
    const unsigned char* packed = reader.Find(entry.address);
    if (!packed) {
      target.RemoveAll();
      return false;
    }
    unsigned char sequence[4];
    WriteLittle32(sequence, ReadPackedHeader(packed).sequenceNumber);
    if (values.Holds(sequence)) target.Select(std::int32_t(entry.slot));
  }
  return true;
}

// The join values of the source's records: a local source's fields decoded in one walk of
// its members block by block, any other source's read record by record. A
// record that does not load gives what reading it one by one gives (zeros, or the next
// SequenceNumber).
std::vector<JoinValue> JoinSourceValues(CSelection* walk, const JoinRule& rule) {
  std::vector<JoinValue> values;
  auto* local = dynamic_cast<CFilesystemSelection*>(walk);
  const TableDescriptor* table = walk->Table();
  if (!local || !table || rule.sourceField >= table->fieldCount) {
    for (walk->GoToFirst(); !walk->EndSelection(); walk->NextRecord()) {
      JoinValue& value = values.emplace_back();
      if (rule.sourceField < 0) {
        WriteLittle32(value.bytes, walk->CurrentSequenceNumber());
      } else {
        walk->GetFieldBytes(rule.sourceField, value.bytes, kJoinValueBytes);
      }
      if (rule.take == "note") {
        unsigned char noted[2] = {};
        walk->GetFieldBytes(kStickyTableField, noted, 2);
        value.table = std::int16_t(ReadLittle16(noted));
      }
    }
    return values;
  }
  CLFile* file = local->File();
  const std::int16_t field = rule.sourceField < 0 ? std::int16_t(kSequenceNumberField) : rule.sourceField;
  // The values' order does not matter to the join: the records are read block by block.
  std::vector<std::uint32_t> addresses = *local->Tabularise();
  OrderByBlock(file, addresses);
  values.reserve(addresses.size());
  const bool note = rule.take == "note";
  CPackedRecordReader reader(file);
  std::vector<unsigned char> image;
  for (std::uint32_t address : addresses) {
    JoinValue& value = values.emplace_back();
    const unsigned char* packed = reader.Find(address);
    bool read = false;
    if (packed) {
      read = CFilesystemSelection::DecodeRecordImage(file, packed, field, image);
      if (read && note) read = CFilesystemSelection::DecodeRecordImage(file, packed, kStickyTableField, image);
    } else {
      reader.Forget();
      read = CFilesystemSelection::ReadRecordImage(file, address, field, note, image);
    }
    if (!read && rule.sourceField < 0) {
      WriteLittle32(value.bytes, local->NextSequenceNumber());
    } else if (read) {
      TakeFieldBytes(*table, field, image, value.bytes, kJoinValueBytes);
      if (note) value.table = std::int16_t(ReadLittle16(image.data() + table->fields[kStickyTableField].offset));
    }
  }
  file->SetCurrentSlot(0);
  return values;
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
  std::vector<JoinValue> values = JoinSourceValues(walk.get(), rule);
  // Equality searches of an indexed field gather their values, each searched once (or
  // answered by one walk of the key), and their records join the selection once, as the
  // searches one by one would leave it; others search one by one.
  const FieldDescriptor* destination =
      rule.destinationField >= 0 && rule.destinationField < table->fieldCount
          ? &table->fields[rule.destinationField]
          : nullptr;
  const bool gathered = destination && destination->IsIndexed() && destination->type >= kLongField &&
                        destination->type <= kBinaryField && destination->type != kFloatField;
  KeyValueSet keyed(destination ? *destination : table->fields[0], kJoinValueBytes);
  for (JoinValue& value : values) {
    if (rule.take == "note" && value.table != D) continue;
    if (rule.take == "owner") {
      WriteLittle32(value.bytes, ReadLittle32(value.bytes) & 0x7FFFFFFFu);
    } else if (rule.take == "code") {
      for (const char* tail = "-@"; *tail && value.bytes[0] < 255; ++tail) {
        value.bytes[++value.bytes[0]] = static_cast<unsigned char>(*tail);
      }
    } else if (rule.take == "generic") {
      const FieldDescriptor* def = source->Table() ? &source->Table()->fields[rule.sourceField] : nullptr;
      if (def && def->type == kTextField) AdjustJoinValue(value.bytes, T, D, rule.sourceField, rule.destinationField);
    }
    if (gathered && !IsContainsText(*destination, value.bytes)) {
      keyed.Add(value.bytes);
    } else {
      SearchField(kSearchAdd, rule.destinationField, kRelationEqual, value.bytes, nullptr);
    }
  }
  if (!keyed.Distinct().empty()) {
    Owned<CSet> found(NewSlotSet());
    if (keyed.WalkBeatsSearches(TableRecordCount())) {
      if (rule.destinationField != kSequenceNumberField || !SelectSequencesByBlock(file, keyed, *found)) {
        keyed.SelectByWalk(file->Key(destination->keyNumber), found.get());
      }
    } else {
      for (const unsigned char* value : keyed.Distinct()) {
        KeySearch(destination->keyNumber, value, found.get(), kRelationEqual, nullptr);
      }
    }
    recordSet->Union(*found);
    ApplyConstriction(*recordSet);
    CountFromSet();
    ForgetResolution();
    SortByKey(0, kDirectionAscending);
  }
  return noErr;
}

void CFilesystemSelection::AppendSlots(const std::vector<std::int32_t>& slots,
                                       const std::vector<std::uint32_t>& addresses) {
  if (slots.empty()) return;
  Synchronise();
  bool grown = false;  // the set's capacity raised to the table's slots once
  for (std::size_t k = 0; k < slots.size(); ++k) {
    const std::int32_t slot = slots[k];
    if (slot < 0) continue;
    if (slot >= recordSet->Capacity() && !grown) {
      grown = true;
      if (recordSet->Capacity() < SlotCount()) recordSet->SetCapacity(SlotCount());
    }
    if (slot >= recordSet->Capacity()) continue;
    if (orderTable) {
      if (recordSet->Test(slot)) continue;
      orderTable->push_back(addresses[k]);
    }
    recordSet->Select(slot);  // selects once
  }
  CountFromSet();
  cursor = kNoCursor;
  ForgetResolution();
}

void CFilesystemSelection::AppendSlot(std::int32_t slot, std::uint32_t recordAddress) {
  Synchronise();
  if (slot < 0) return;
  // Only a slot beyond the set asks how many slots the table has now.
  if (slot >= recordSet->Capacity() && recordSet->Capacity() < SlotCount()) recordSet->SetCapacity(SlotCount());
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

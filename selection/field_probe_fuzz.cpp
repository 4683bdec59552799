// Fuzz target of the field probe: stored bytes as the entries of a packed transaction, a
// field, relation, wildcard mode, entry encoding and search text chosen by the first
// bytes. Faults are crashes, sanitizer reports and any answer the probe gives that the
// decode and comparison it stands in for would not give.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "records/schema_tables.h"
#include "records/selection.h"
#include "selection/field_probe.h"
#include "storage/field_codec.h"
#include "storage/packed_record.h"
#include "storage/schema.h"

namespace {

// Transaction fields: OurRef (text), Type (text), TheirRef (text), Gross (money), Flag
// and Period (left to the decode).
constexpr std::int16_t kFields[] = {4, 9, 10, 14, 12, 8};
constexpr std::uint16_t kEncodings[] = {kPackedWriteFlags, kPackedMagic | kPackedDecimalFieldNumbers,
                                        kPackedMagic | kPackedWordFieldNumbers};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const TableDescriptor& table = CurrentSchema().tables[kTransactionTable];
  const std::int16_t field = kFields[data[0] % (sizeof kFields / sizeof kFields[0])];
  const std::int16_t relation = std::int16_t(kRelationLess + data[1] % 6);
  const bool wildcard = data[2] & 1;
  const std::uint16_t flags = kEncodings[(data[2] >> 1) % 3];
  const std::size_t patternLength = std::min<std::size_t>(data[3], size - 4);
  unsigned char value[256] = {};
  value[0] = static_cast<unsigned char>(patternLength);
  std::memcpy(value + 1, data + 4, patternLength);

  // The rest: the entries, padded with zeros to a whole number of words.
  const std::size_t entries = std::min<std::size_t>(size - 4 - patternLength, 4000);
  std::vector<unsigned char> packed(kPackedHeaderSize + (entries + 3) / 4 * 4, 0);
  std::memcpy(packed.data() + kPackedHeaderSize, data + 4 + patternLength, entries);
  PackedHeader header;
  header.flags = flags;
  header.length = std::int16_t(packed.size());
  WritePackedHeader(packed.data(), header);

  const FieldProbe probe(table, field, relation, value, wildcard);
  const FieldProbe::Answer answer = probe.Test(packed.data());
  if (answer == FieldProbe::Answer::kUndecided) return 0;
  std::vector<unsigned char> record(std::size_t(table.RecordLength() - kRecordHeaderBytes), 0);
  std::uint32_t fields[3];
  bool match = UnpackOneField(table, packed.data(), fields, record.data(), record.size(), field);
  if (match) {
    const FieldDescriptor& def = table.fields[field];
    StWildcardMatch wildcards(wildcard);
    match = RelationHolds(relation, schm_cmp(def, record.data() + def.offset - kRecordHeaderBytes, value,
                                             def.length, false));
  }
  if (match != (answer == FieldProbe::Answer::kMatch)) std::abort();
  return 0;
}

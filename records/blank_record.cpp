/*
 * Builds a table's blank record data on first request and keeps it per thread, by table and
 * length; a new schema layout generation empties the cache, because field offsets may have
 * changed.
 */
#include "records/blank_record.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "storage/schema.h"

const std::vector<unsigned char>& TableBlankRecord(const TableDescriptor* table, std::size_t length) {
  struct Blank {
    const TableDescriptor* table;
    std::vector<unsigned char> bytes;
  };
  thread_local std::vector<Blank> blanks;
  thread_local std::uint64_t generation = 0;
  if (generation != SchemaLayoutGeneration()) {
    blanks.clear();
    generation = SchemaLayoutGeneration();
  }
  for (const Blank& blank : blanks)
    if (blank.table == table && blank.bytes.size() == length) return blank.bytes;
  std::vector<unsigned char> bytes(length, 0);
  for (std::int16_t f = kRecordHeaderFields; f < table->fieldCount; ++f) {
    const FieldDescriptor& def = table->fields[f];
    // Field offsets count from the start of the record, header included, while bytes begins after
    // the header.
    if (def.type == kFourCharField || def.type == kTwoCharField)
      std::memset(bytes.data() + def.offset - kRecordHeaderBytes, ' ', std::size_t(def.length));
  }
  return blanks.emplace_back(Blank{table, std::move(bytes)}).bytes;
}

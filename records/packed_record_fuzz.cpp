// Fuzz target of a stored record's entries decoded into a table of the real schema: the first
// byte picks the table, the second the entries' encoding and how much of the record's data
// the decode is given, the rest are the entries as a block holds them. The decode stays in
// its buffer, and the table's decode plan (the storage fast paths on) gives the same data and
// the same soundness as the general walk.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "records/schema_tables.h"
#include "storage/packed_record.h"
#include "storage/schema.h"
#include "storage/storage_fast_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const SchemaDescriptor& schema = CurrentSchema();
  const TableDescriptor& table = schema.tables[data[0] % schema.tableCount];
  const std::uint16_t flags = data[1] & 1 ? kPackedWriteFlags : std::uint16_t(kPackedWriteFlags & ~kPackedRawDates);
  const std::size_t whole = std::size_t(table.RecordLength() - kRecordHeaderBytes);
  const std::size_t length = data[1] & 2 ? whole / 2 : whole;
  std::vector<std::uint8_t> ways[2];
  bool sound[2] = {};
  for (const bool fast : {false, true}) {
    const StStorageFastPaths paths(fast);
    ways[fast].assign(length, 0xEE);
    sound[fast] = UnpackFields(flags, table, data + 2, size - 2, ways[fast].data(), length);
  }
  if (sound[0] != sound[1] || ways[0] != ways[1]) std::abort();
  return 0;
}

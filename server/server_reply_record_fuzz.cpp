// Fuzz target of what server selections read out of replies: the first byte picks a table
// of the real schema, the rest is taken as a record's wire text (decoded into a record of
// that table) and as rows of tab-separated fields (read field by field).
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/pstring.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "server/tab_fields.h"
#include "storage/record_file.h"
#include "storage/schema.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const SchemaDescriptor& schema = CurrentSchema();
  const TableDescriptor& table = schema.tables[data[0] % schema.tableCount];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<unsigned char> record(std::size_t(table.RecordLength()), 0);
  RecordHeader header;
  DecodeRecordText(text, record.data(), table.RecordLength() - kRecordHeaderBytes, header, &table);
  Str255 field;
  for (int n = 0; n < 4; ++n) {
    GetTabField(text, n);
    GetTabFieldPString(text, n, field);
    GetTabFieldLong(text, n);
    GetTabFieldDouble(text, n);
  }
  return 0;
}

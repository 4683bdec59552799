// The document schemas as rows of data, generated at build time from records/data: the
// current one (tables.tsv, fields.tsv) and that of older documents (legacy_tables.tsv,
// legacy_fields.tsv). schema_tables.cpp builds the schemas' descriptors from them.
#pragma once

#include <cstdint>

namespace schema_rows {

struct TableRow {
  std::int16_t number;
  std::uint16_t nameAt;      // offset of the length-prefixed name in kNames
  std::int16_t parent;       // owning table, -1 none
  std::int16_t colourField;  // 0 none
};

struct FieldRow {
  std::int16_t table;  // rows run in (table, field) order
  std::uint16_t nameAt;  // offset of the length-prefixed name in kNames
  std::int16_t type;   // FieldType
  std::int16_t length;
  std::uint16_t flags;
  std::uint8_t group;
  std::int32_t format;
};

extern const TableRow kTableRows[];
extern const int kTableRowCount;
extern const FieldRow kFieldRows[];
extern const int kFieldRowCount;
// The distinct names of the rows, each a length byte and its bytes, back to back in
// ascending byte order of their texts, and the offset of each.
extern const unsigned char kNames[];
extern const std::uint16_t kNameOffsets[];
extern const int kNameCount;

}  // namespace schema_rows

namespace legacy_schema_rows {

using schema_rows::FieldRow;
using schema_rows::TableRow;

extern const TableRow kTableRows[];
extern const int kTableRowCount;
extern const FieldRow kFieldRows[];
extern const int kFieldRowCount;
extern const unsigned char kNames[];
extern const std::uint16_t kNameOffsets[];
extern const int kNameCount;

}  // namespace legacy_schema_rows

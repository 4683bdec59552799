// CImportUser and CImportUser2: the importers of the free-form records that scripts keep,
// User (table 24: a key and its data) and User2 (table 30: a developer key, a key, and
// numbers, dates and texts), from tab-separated lines in a fixed column order. A line whose
// key is stored once already replaces that record's values, or deletes it when it carries
// no data (a deletion counts as an update); any other line adds a record. Reached through the shared import operation
// (":/USER", ":/USER2") and the XML import.
//
// Columns, one record a line:
//   User   Key, Data
//   User2  DevKey, Key, Int1, Int2, Float1, Float2, Date1, Date2, Text1, Text2, Text,
//          Int3, Int4, Float3, Float4, Date3, Date4, Text3, Text4, TaggedText
#pragma once

#include <cstdint>
#include <string>

#include "import/fixed_layout_import.h"

class CImportUser : public CFixedLayoutImport {
 public:
  CImportUser();
  std::int32_t ImportRecord() override;
  FixedColumns Columns() const override;

 protected:
  explicit CImportUser(std::int16_t table) : CFixedLayoutImport(table) {}
  std::int32_t ReadColumns() override;
  // The key as keys are kept: '@' and control characters become '_'.
  void CleanKey(std::int16_t field);
  // The stored records whose fields equal the line's (texts exactly); the count, and
  // the lookup left on the first of them.
  std::int32_t FindStored(CRecord& lookup, std::int16_t keyField, std::int16_t devKeyField);
  // Replaces the stored record (positioned in lookup) by the line's values from field
  // `from` on, or deletes it when remove is set; the errors.
  std::int32_t ReplaceStored(CRecord& lookup, std::int16_t from, bool remove);
};

class CImportUser2 : public CImportUser {
 public:
  CImportUser2();
  std::int32_t ImportRecord() override;
  FixedColumns Columns() const override;

 protected:
  std::int32_t ReadColumns() override;
};

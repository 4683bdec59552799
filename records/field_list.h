// CFieldList: the list of field names that the name-insertion menus and field popups of
// the designers, list options and search windows show. Each item is a CNameString whose
// value says what the name stands for (a field index, a record field, a computed detail
// amount or a separator). Filled from the schema, then sorted by name within the runs
// between separators.
#pragma once

#include <cstdint>

#include "foundation/string_list.h"
#include "foundation/types.h"

// Values of field-list items beside a plain field index (0 and up).
constexpr std::int32_t kFieldListAllFields = 0x4000;  // added to the index: all fields listed
constexpr std::int32_t kFieldListSeparator = -1;      // a separator item, text "(-"
constexpr std::int32_t kDetailTaxAmountsValue = 11;   // "Detail.Tax1Amt", "Detail.Tax2Amt"
constexpr std::int32_t kDetailNetValue = 12;          // "Detail.Net"
// FillFromTable mode bit: record fields only (from index 4), value -index.
constexpr std::int32_t kFieldListRecordFields = 0x40000000;
// AddTableFields pseudo-table: the computed detail amounts.
constexpr std::int16_t kDetailAmountsTable = -6;

// A text held in a handle plus a 32-bit value.
class CNameString : public CBCString {
 public:
  std::int32_t value = 0;
};

// Owns its CNameString items once appended (DisposeAll releases them). Main thread.
class CFieldList : public CStringList {
 public:
  // Appends a CNameString with value 0.
  CBCString* AppendText(ConstStr255Param text) override;
  virtual void AppendName(ConstStr255Param text);
  // A new CNameString holding a copy of text and value, appended at the end.
  CNameString* AppendNameString(ConstStr255Param text, std::int32_t value);
  // The CNameString at a 1-based position; null outside the list or for another class.
  CNameString* NameAt(std::int32_t position) const;

  // The fields of the table in the low 16 bits of tableAndMode, in field order, named as
  // in the schema: negative tableAndMode lists every field with value index + 0x4000;
  // with kFieldListRecordFields the fields from index 4 with value -index; otherwise every
  // field with value index. Hidden fields are left out unless SupportDebugMode() is on.
  void FillFromTable(std::int32_t tableAndMode);
  // Appends the table's visible fields as qualified names "prefix.field" (the table's
  // name without a prefix; a dotted field name has its part up to the first '.' replaced
  // by the prefix), value = index. Stops at the first name already in the list (searched
  // from the end, a separator not counting) and returns that item; null when all were
  // added. kDetailAmountsTable adds "Detail.Net" (12) and, when the document uses two tax
  // amounts, "Detail.Tax1Amt" and "Detail.Tax2Amt" (11), "Detail" replaced by the prefix.
  CNameString* AddTableFields(std::int16_t table, ConstStr255Param prefix = nullptr);
  // Sorts each run between separator items by name (ASCII letters without case, a proper
  // prefix and the empty name first); separators keep their places.
  void SortByName();
};

// Whether the open document uses two tax amounts on detail lines: installed by the
// document lifecycle when it loads the document globals. Null answers false.
using DocumentFlagHook = bool (*)();
extern DocumentFlagHook gUsesTwoTaxAmounts;

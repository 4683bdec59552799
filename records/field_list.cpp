#include "records/field_list.h"

#include <cstring>

#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/sorting.h"
#include "records/record_services.h"
#include "storage/schema.h"

DocumentFlagHook gUsesTwoTaxAmounts = nullptr;
const ProcessStateReset kResetTaxAmountsHook([] { gUsesTwoTaxAmounts = nullptr; });

namespace {

// prefix + rest as a Str255, cut to 255 bytes (whole UTF-8 sequences kept).
void JoinName(ConstStr255Param prefix, const unsigned char* rest, std::size_t restLength, StringPtr name) {
  std::string joined(reinterpret_cast<const char*>(prefix + 1), prefix[0]);
  joined.append(reinterpret_cast<const char*>(rest), restLength);
  CToPStr(joined.c_str(), name);
}

// The qualified name of a field: "prefix.name", the table's name standing in for a
// missing prefix; a dotted field name keeps its own qualifier unless a prefix replaces it.
void QualifiedName(const TableDescriptor& table, const FieldDescriptor& field, ConstStr255Param prefix,
                   StringPtr name) {
  const std::int16_t dot = PStrFindChar(field.name, '.', 1);
  if (dot > 0) {
    if (!prefix) {
      PStrCopyMax(field.name, name, 256);
      return;
    }
    JoinName(prefix, field.name + dot, std::size_t(field.name[0] - dot + 1), name);
    return;
  }
  Str255 qualifier;
  PStrCopyMax(prefix ? prefix : table.name, qualifier, 256);
  if (qualifier[0] < 255) qualifier[++qualifier[0]] = '.';
  JoinName(qualifier, field.name + 1, field.name[0], name);
}

bool IsSeparator(const CBCString* item) {
  ConstStr255Param text = item ? item->Text() : nullptr;
  return text && PStrCompareC(text, "(-") == 0;
}

}  // namespace

CBCString* CFieldList::AppendText(ConstStr255Param text) { return AppendNameString(text, 0); }

void CFieldList::AppendName(ConstStr255Param text) { AppendNameString(text, 0); }

CNameString* CFieldList::AppendNameString(ConstStr255Param text, std::int32_t value) {
  auto* item = new CNameString;
  item->SetText(text);
  item->value = value;
  Append(item);
  return item;
}

CNameString* CFieldList::NameAt(std::int32_t position) const { return dynamic_cast<CNameString*>(ItemAt(position)); }

void CFieldList::FillFromTable(std::int32_t tableAndMode) {
  const TableDescriptor* table = SchemaTable(std::int16_t(tableAndMode & 0xFFFF));
  if (!table) return;
  const bool allFields = tableAndMode < 0;
  const bool recordFields = !allFields && (tableAndMode & kFieldListRecordFields) != 0;
  for (std::int16_t f = recordFields ? kRecordHeaderFields : 0; f < table->fieldCount; ++f) {
    const FieldDescriptor& field = table->fields[f];
    if ((field.flags & kFieldHidden) && !SupportDebugMode()) continue;
    const std::int32_t value = allFields ? f + kFieldListAllFields : recordFields ? -f : f;
    AppendNameString(field.name, value);
  }
}

CNameString* CFieldList::AddTableFields(std::int16_t table, ConstStr255Param prefix) {
  if (table == kDetailAmountsTable) {
    ConstStr255Param qualifier = prefix ? prefix : PStrConstant("pDetail");
    Str255 name;
    JoinName(qualifier, reinterpret_cast<const unsigned char*>(".Net"), 4, name);
    AppendNameString(name, kDetailNetValue);
    if (gUsesTwoTaxAmounts && gUsesTwoTaxAmounts()) {
      JoinName(qualifier, reinterpret_cast<const unsigned char*>(".Tax1Amt"), 8, name);
      AppendNameString(name, kDetailTaxAmountsValue);
      JoinName(qualifier, reinterpret_cast<const unsigned char*>(".Tax2Amt"), 8, name);
      AppendNameString(name, kDetailTaxAmountsValue);
    }
    return nullptr;
  }
  const TableDescriptor* descriptor = SchemaTable(table);
  if (!descriptor) return nullptr;
  for (std::int16_t f = 0; f < descriptor->fieldCount; ++f) {
    const FieldDescriptor& field = descriptor->fields[f];
    if (field.flags & kFieldHidden) continue;
    Str255 name;
    QualifiedName(*descriptor, field, prefix, name);
    // The table's fields are already listed when one of its names is.
    for (std::int32_t position = Count(); position >= 1; --position) {
      CNameString* item = NameAt(position);
      ConstStr255Param text = item ? item->Text() : nullptr;
      if (item && item->value != kFieldListSeparator && text && PStrCompare(text, name) == 0) return item;
    }
    AppendNameString(name, f);
  }
  return nullptr;
}

void CFieldList::SortByName() {
  std::int32_t runStart = 0;  // 0-based position of the run's first item
  for (std::int32_t position = 0; position <= Count(); ++position) {
    if (position < Count() && !IsSeparator(StringAt(position + 1))) continue;
    SortByText(runStart, position);
    runStart = position + 1;
  }
}

#include "records/general.h"

#include <algorithm>
#include <cstring>

#include "foundation/object.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/record_services.h"
#include "records/schema_tables.h"
#include "records/selection.h"

bool AnyRecordUsesCode(std::int16_t table, std::int16_t field, ConstStr255Param code) {
  Owned<CSelection> selection(NewSelection(table));
  if (selection->Search(kSearchNew, field, kRelationEqual, reinterpret_cast<std::intptr_t>(code)) ==
      kSearchRefusedErr) {
    return true;
  }
  return selection->Count() > 0;
}

void CGeneral::GetFieldText(std::int16_t field, StringPtr text) {
  CRecord::GetFieldText(field, text);
  if (field == GeneralFields::Code) PStrDeleteFront(text, 1);
}

void CGeneral::Stash(std::int16_t field, ConstStr255Param text) {
  if (field != GeneralFields::Code) {
    CRecord::Stash(field, text);
    return;
  }
  Str255 code;
  const std::size_t n = UTF8CutLength(text + 1, std::min<std::size_t>(text[0], kCodeLength));
  code[0] = static_cast<unsigned char>(n + 1);
  code[1] = prefix;
  std::memcpy(code + 2, text + 1, n);
  CRecord::Stash(field, code);
}

bool CGeneral::StashesAsScanned(std::int16_t field) {
  return field != GeneralFields::Code && CRecord::StashesAsScanned(field);
}

bool CGeneral::IsOpenInWindow() {
  Str255 code;
  GetFieldText(GeneralFields::Code, code);
  return AnyRecordWindowOpen(kGeneralTable, code, this);
}

bool CGeneral::CanDelete() {
  Str255 stored;
  CRecord::GetFieldText(GeneralFields::Code, stored);
  if (stored[0] == 0) return true;
  Str255 code;
  GetFieldText(GeneralFields::Code, code);
  switch (stored[1]) {
    case kCategoryPrefix:
      return !AnyRecordUsesCode(kAccountTable, AccountFields::Category, code) && !IsOpenInWindow();
    case kClassificationPrefix:
      return !AnyRecordUsesCode(kDepartmentTable, DepartmentFields::Classification, code);
    case kGroupPrefix:
      return !AnyRecordUsesCode(kAccountTable, AccountFields::Group, code);
    default:
      return true;
  }
}

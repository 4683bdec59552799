/*
 * Answers whether a department is on screen or may be deleted by looking up its Code; the
 * privilege is tested first, so a refused user causes no Link search.
 */
#include "records/department.h"

#include "records/field_numbers.h"
#include "records/general.h"
#include "records/record_services.h"
#include "records/schema_tables.h"

bool CDepartment::IsOpenInWindow() {
  Str255 code;
  GetFieldText(DepartmentFields::Code, code);
  return AnyRecordWindowOpen(kDepartmentTable, code, this);
}

bool CDepartment::CanDelete() {
  if (!RecordPrivilegeCheck(kDeleteAccountsPrivilege, true)) return false;
  Str255 code;
  GetFieldText(DepartmentFields::Code, code);
  return !AnyRecordUsesCode(kLinkTable, LinkFields::Dept, code);
}

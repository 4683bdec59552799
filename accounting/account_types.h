// The account type vocabulary: two-letter type codes with their names and the ordinary type
// each system type behaves as on the balance sheet, plus account-department codes
// ("CODE-DEPT") split and named for display. Posting, reports and the chart windows use it.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/types.h"

// One account type: its two-letter code, its name ("%s" stands for the tax name) and its
// control type ("" when it has none).
struct SAccountType {
  const char* code;
  const char* name;
  const char* control;
};
// The sixteen types in code order.
const SAccountType* AccountTypes(std::size_t* count);

// Two-letter code of a text: 0 when empty, a blank second letter for a one-letter text.
std::uint16_t TypeCodeOfPStr(ConstStr255Param text);
// The ordinary type a system type behaves as (AP -> CL, PL -> SF ...); 0 for the others.
std::uint16_t ControlTypeForAccountType(std::uint16_t type);
// The type's name into out (cut at 255 bytes); out unchanged for an unknown code.
StringPtr AccountTypeName(std::uint16_t type, StringPtr out);

// The names of the tax accounts carry the document's tax name (TaxDocumentSettings).

// An account-department code split into its account part (up to 7 characters) and its
// department part (up to 5; "@..." all departments, "~~" the currency-difference ledger).
struct SAccountDeptParts {
  std::string account;
  std::string department;
};
SAccountDeptParts SplitAccountDeptCode(const std::string& code);

// The account's Description with " (department)" appended; empty for an empty code, one
// ending "-" or one beginning "@". useCache tries the code lookup cache first.
StringPtr LookupAccountDeptName(ConstStr255Param code, StringPtr out, bool useCache);

// Whether the account / department is heading only (Flags bit 0x8000); false when empty or
// unknown.
bool IsHeadingOnlyAccount(ConstStr255Param code);
bool IsHeadingOnlyDepartment(ConstStr255Param code);

/*
 * Keeps a fixed table of account types and answers lookups in it by packed two-letter code, then
 * splits and names account-department codes from the chart. Type names pass through the document's
 * tax settings when they are asked for, so they follow a change of those settings. Department
 * names and heading flags are read from the records, with an optional cache in front of the names.
 */
#include "accounting/account_types.h"

#include <cstring>
#include <memory>

#include "accounting/ledger_posting_records.h"
#include "accounting/tax_table.h"
#include "foundation/failure.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/table_lookup.h"
#include "storage/field_codec.h"

namespace {

using namespace posting_records;

// "%s" marks where AccountTypeName puts the tax name, and an empty control makes
// ControlTypeForAccountType answer 0. Codes must be unique, because FindType returns the first
// match.
constexpr SAccountType kAccountTypes[] = {
    {"AP", "Accounts Payable", "CL"},   {"AR", "Accounts Receivable", "CA"}, {"BK", "Bank", "CA"},
    {"CA", "Current Asset", ""},        {"CL", "Current Liability", ""},     {"CS", "Cost of Sales", ""},
    {"EX", "Expense", ""},              {"FA", "Fixed Asset", ""},           {"GP", "%s Paid", "CA"},
    {"GR", "%s Received", "CL"},        {"IN", "Income", ""},                {"PL", "Profit & Loss", "SF"},
    {"SA", "Sales", ""},                {"SF", "Shareholders' Funds", ""},   {"TA", "Term Asset", ""},
    {"TL", "Term Liability", ""},
};

constexpr std::uint32_t kHeadingOnlyFlag = 0x8000;

// An empty text has no second character to read, so 0 is passed for it; "AP" packs to 0x4150.
std::uint16_t CodeOf(const char* text) {
  return TwoCharCode(text[0], text[0] ? text[1] : 0);
}

const SAccountType* FindType(std::uint16_t type) {
  for (const SAccountType& entry : kAccountTypes) {
    if (CodeOf(entry.code) == type) return &entry;
  }
  return nullptr;
}

// The Description of the record whose Code is code, or "" when there is none.
std::string DescriptionOf(std::int16_t table, std::int16_t field, const std::string& code, bool useCache) {
  Str255 key;
  CToPStr(code.c_str(), key, 255);
  Str255 text = {};
  // The cache is a hook that may not be installed. An empty answer from it is not taken as final,
  // and the table is searched after all.
  if (useCache && gLookupCodeInCache) {
    gLookupCodeInCache(table, key, text);
    if (text[0] != 0) return PStrToString(text);
  }
  LookupRecordByCode(table, field, key, text, sizeof text);
  return PStrToString(text);
}

bool HeadingOnly(std::int16_t table, std::int16_t codeField, std::int16_t flagsField, ConstStr255Param code) {
  // Spares the search for an empty code, which no flag can belong to.
  if (code[0] == 0) return false;
  OwnedRecord record = NewRecordOnSelection(table);
  if (!FindFirst(*record, codeField, std::intptr_t(code))) return false;
  // Flags of accounts and departments are 16-bit.
  return (RawValue<std::uint16_t>(*record, flagsField) & kHeadingOnlyFlag) != 0;
}

}  // namespace

const SAccountType* AccountTypes(std::size_t* count) {
  *count = std::size(kAccountTypes);
  return kAccountTypes;
}

std::uint16_t TypeCodeOfPStr(ConstStr255Param text) {
  if (text[0] == 0) return 0;
  // The first letter goes in the high byte: "B" gives 0x4220 with its blank, and "Bank" counts as
  // "Ba".
  return std::uint16_t((text[1] << 8) | (text[0] > 1 ? text[2] : ' '));
}

std::uint16_t ControlTypeForAccountType(std::uint16_t type) {
  const SAccountType* entry = FindType(type);
  return entry && entry->control[0] ? CodeOf(entry->control) : 0;
}

StringPtr AccountTypeName(std::uint16_t type, StringPtr out) {
  const SAccountType* entry = FindType(type);
  if (!entry) return out;
  std::string name = entry->name;
  const std::size_t at = name.find("%s");
  // Replaces the two characters of the marker, so with the tax name "GST" the type GP reads "GST
  // Paid".
  if (at != std::string::npos) name.replace(at, 2, TaxDocumentSettings().TaxName());
  CToPStr(name.c_str(), out, 255);
  return out;
}

SAccountDeptParts SplitAccountDeptCode(const std::string& code) {
  SAccountDeptParts parts;
  const std::size_t dash = code.find('-');
  // A dash counts as the separator up to index 7, right after a full seven-character account as in
  // "1234567-@". One further along is ordinary text.
  if (dash != std::string::npos && dash <= AccountTextMax::Code) {
    parts.account = code.substr(0, dash);
    parts.department = code.substr(dash + 1, DepartmentTextMax::Code);
  } else {
    parts.account = code.substr(0, AccountTextMax::Code);
    // Without a separator the code is taken by position: "ABCDEFGHXYZ" gives "ABCDEFG" and "XYZ",
    // and the character at index 7 is dropped.
    if (code.size() > 8) parts.department = code.substr(8, DepartmentTextMax::Code);
  }
  return parts;
}

StringPtr LookupAccountDeptName(ConstStr255Param code, StringPtr out, bool useCache) {
  // The code is copied before out is cleared, so both may be the same buffer.
  const std::string text = PStrToString(code);
  out[0] = 0;
  // An account's own ledger ("CODE-") names its account alone.
  if (text.empty() || text.front() == '@') return out;
  const SAccountDeptParts parts = SplitAccountDeptCode(text);
  std::string name = DescriptionOf(kAccountTable, AccountFields::Description, parts.account, useCache);
  if (parts.department.rfind("@", 0) == 0) {
    name += " (all depts)";
  } else if (parts.department.rfind("~~", 0) == 0) {
    name += " (currency delta)";
  } else if (!parts.department.empty()) {
    const std::string department =
        DescriptionOf(kDepartmentTable, DepartmentFields::Description, parts.department, useCache);
    // An unknown department adds nothing here, whereas AccountDeptDisplayName says so and answers
    // false.
    if (!department.empty()) name += " (" + department + ")";
  }
  CToPStr(name.c_str(), out, 255);
  return out;
}

bool IsHeadingOnlyAccount(ConstStr255Param code) {
  return HeadingOnly(kAccountTable, AccountFields::Code, AccountFields::Flags, code);
}

bool IsHeadingOnlyDepartment(ConstStr255Param code) {
  return HeadingOnly(kDepartmentTable, DepartmentFields::Code, DepartmentFields::Flags, code);
}

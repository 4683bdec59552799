/*
 * Looks privileges up by row, number or name pattern, and uses a CSet to build or test the stored
 * privilege texts. Lookups scan the table from its first row, so the first match wins. The
 * privilege check and the transaction filter only forward to hooks held in static pointers; with
 * no hook the check answers true and the filter 0.
 */
#include "records/privileges.h"

#include <cstdlib>
#include <stdexcept>

#include "foundation/int_set.h"
#include "foundation/object.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "records/data/tables/privileges_table.h"

using records_data_tables::kPrivilegesTable;

const char kAllPrivilegesText[] = "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff";
bool gElevatedHandlerRunning = false;

namespace {

CheckPrivilegeHook sCheckPrivilege = nullptr;
TransactionAccessFilter sTransactionAccessFilter = nullptr;
const ProcessStateReset kResetPrivilegeTest([] {
  sCheckPrivilege = nullptr;
  sTransactionAccessFilter = nullptr;
  gElevatedHandlerRunning = false;
});

constexpr char kItemIndent[] = "    ";

}  // namespace

void SetCheckPrivilegeHook(CheckPrivilegeHook hook) { sCheckPrivilege = hook; }
void SetTransactionAccessFilter(TransactionAccessFilter filter) { sTransactionAccessFilter = filter; }

bool RecordPrivilegeCheck(std::int16_t privilege, bool quiet) {
  return sCheckPrivilege ? sCheckPrivilege(privilege, quiet) : true;
}

std::int32_t RecordRemoveInaccessibleTransactions(CSelection& transactions) {
  return sTransactionAccessFilter ? sTransactionAccessFilter(transactions) : 0;
}

std::size_t PrivilegeCount() { return kPrivilegesTable.rows; }

std::int16_t PrivilegeNumberAt(std::size_t row) {
  return std::int16_t(std::atoi(kPrivilegesTable.Cell(row, kPrivilegesTable.Column("number"))));
}

std::string PrivilegeNameAt(std::size_t row) {
  const std::string name = kPrivilegesTable.Cell(row, kPrivilegesTable.Column("name"));
  const bool item = std::string_view(kPrivilegesTable.Cell(row, kPrivilegesTable.Column("kind"))) == "item";
  return item ? kItemIndent + name : name;
}

std::string PrivilegeName(std::int16_t number) {
  for (std::size_t row = 0; row < PrivilegeCount(); ++row)
    if (PrivilegeNumberAt(row) == number) return PrivilegeNameAt(row);
  return "";
}

// The name is the pattern and the stored name the text it is tried on, so an item's four leading
// blanks count: "Backup" finds nothing, "@Backup@" gives 41.
std::int16_t PrivilegeNumberForName(ConstStr255Param name) {
  if (PStrMatchC(name, "Sharing@") == 0) return kAdministratorPrivilege;
  for (std::size_t row = 0; row < PrivilegeCount(); ++row) {
    Str255 stored = {0};
    StringToPStr(PrivilegeNameAt(row), stored);
    if (PStrMatch(stored, name) == 0) return PrivilegeNumberAt(row);
  }
  return -1;
}

std::int16_t PrivilegeNumberForName(const std::string& name) {
  Str255 text = {0};
  StringToPStr(name, text);
  return PrivilegeNumberForName(text);
}

std::string PrivilegeTextFromCharacters(std::string_view characters) {
  Owned<CSet> set(new CSet(kPrivilegeSetCapacity));
  for (const char c : characters) {
    // Where char is signed, bytes above 127 would be negative and fail the test below; as
    // unsigned, 0xFF becomes member 223.
    const auto code = static_cast<unsigned char>(c);
    if (code >= kWriteAccessPrivilege) set->Select(code - kWriteAccessPrivilege);
  }
  // Switches the set to its bitmap before it is written, so even an empty set gives 64 digits.
  set->AllocMap();
  std::string text;
  set->ToText(text);
  return text;
}

bool PrivilegeTextHolds(std::string_view text, std::int16_t number) {
  Owned<CSet> set(new CSet(kPrivilegeSetCapacity));
  try {
    if (!set->FromText(text, kPrivilegeSetCapacity)) return false;
  } catch (const std::out_of_range&) {
    return false;  // "sparse" without its members
  }
  // Checked at both ends before Test: in "all 256", 287 is member 255 and held, while 288 and 31
  // fall outside.
  const std::int32_t member = std::int32_t(number) - 32;
  return member >= 0 && member < set->Capacity() && set->Test(member);
}

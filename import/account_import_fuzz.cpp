// Fuzz target of the accounts importer: any bytes imported as a chart of accounts (the
// first byte's low bit says whether the first line holds headings, the next whether
// existing accounts are updated) into a new document whose chart is put back to the
// built-in one before each input. Whatever the text, every account keeps one ledger, or one
// per department of its department group.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "accounting/detail_lines.h"
#include "admin/code_change.h"

#include "documents/document_open.h"
#include "documents/global.h"
#include "foundation/app_flags.h"
#include "foundation/object.h"
#include "import/account_import.h"
#include "import/fuzz_document_util.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "selection/selection_engine.h"

namespace {


// Calls visit with each record of the table.
template <class Visit>
void ForEachRecord(std::int16_t table, Visit visit) {
  OwnedRecord record = NewRecordOnSelection(table);
  CSelection* all = record->Selection();
  all->SelectAll();
  for (all->GoToFirst(); !all->EndSelection(); all->NextRecord())
    if (record->ReadCurrent() == noErr) visit(*record);
}

bool LedgersFollowTheGroups() {
  std::map<std::string, int> departments, ledgers;
  ForEachRecord(kLinkTable, [&](CRecord& link) { ++departments[TextOf(link, LinkFields::Group)]; });
  ForEachRecord(kLedgerTable, [&](CRecord& ledger) {
    if (TextOf(ledger, LedgerFields::Department) != "~~DEL") ++ledgers[TextOf(ledger, LedgerFields::AccountCode)];
  });
  bool sound = true;
  ForEachRecord(kAccountTable, [&](CRecord& account) {
    const std::string group = TextOf(account, AccountFields::Group);
    const int expected = group.empty() || departments[group] == 0 ? 1 : departments[group];
    sound = sound && ledgers[TextOf(account, AccountFields::Code)] == expected;
  });
  return sound;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static import_fuzz::CFuzzDocument document("acdfuzz");
  static const bool installed = (InstallCodeChange(), true);
  (void)installed;
  if (size == 0) return 0;
  ImportBuiltinChartOfAccounts();
  ImportResult result;
  ImportAccountsText(std::string(reinterpret_cast<const char*>(data + 1), size - 1), (data[0] & 1) != 0,
                     (data[0] & 2) != 0, result);
  if (!LedgersFollowTheGroups()) std::abort();
  return 0;
}

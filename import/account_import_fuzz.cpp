// Fuzz target of the accounts importer: any bytes imported as a chart of accounts (the
// first byte's low bit says whether the first line holds headings, the next whether
// existing accounts are updated) into a new document whose chart is put back to the
// built-in one before each input. Whatever the text, every account keeps exactly one ledger.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "documents/document_open.h"
#include "documents/global.h"
#include "foundation/app_flags.h"
#include "foundation/object.h"
#include "import/account_import.h"
#include "import/fuzz_document_util.h"
#include "platform/ui_port.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "selection/selection_engine.h"

namespace {


std::int32_t Count(std::int16_t table) {
  Owned<CSelection> all(NewSelection(table));
  all->SelectAll();
  return all->Count();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static import_fuzz::CFuzzDocument document("acdfuzz");
  if (size == 0) return 0;
  ImportBuiltinChartOfAccounts();
  ImportResult result;
  ImportAccountsText(std::string(reinterpret_cast<const char*>(data + 1), size - 1), (data[0] & 1) != 0,
                     (data[0] & 2) != 0, result);
  if (Count(kLedgerTable) != Count(kAccountTable)) std::abort();
  return 0;
}

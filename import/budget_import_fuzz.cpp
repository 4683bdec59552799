// Fuzz target of the budget import: any bytes imported as budget figures (the first byte
// picks the number of periods, 0 for the text's own count, and its top bits budget B and
// negated credits) into a new document with the built-in chart. Whatever the text, a run
// that reports errors changes no budget.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "accounting/detail_lines.h"
#include "admin/code_change.h"
#include "import/account_import.h"
#include "import/budget_import.h"
#include "import/fuzz_document_util.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/ledger_periods.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

// The sum of every budget slot of every ledger.
std::int64_t BudgetTotal() {
  OwnedRecord record = NewRecordOnSelection(kLedgerTable);
  CSelection* all = record->Selection();
  all->SelectAll();
  std::int64_t total = 0;
  for (all->GoToFirst(); !all->EndSelection(); all->NextRecord()) {
    if (record->ReadCurrent() != noErr) continue;
    auto& ledger = static_cast<CLedger&>(*record);
    for (int slot = 0; slot < kBudgetSlots; ++slot) total += ledger.StoredBudget(slot, false) + ledger.StoredBudget(slot, true);
  }
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static import_fuzz::CFuzzDocument document("budfuzz");
  static const bool installed = (InstallCodeChange(), ImportBuiltinChartOfAccounts(), true);
  (void)installed;
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  BudgetImportSettings settings;
  settings.periods = std::int16_t(data[0] & 0x3F);
  settings.budgetB = (data[0] & 0x40) != 0;
  settings.creditsPositive = (data[0] & 0x80) != 0;
  const std::int64_t before = BudgetTotal();
  ImportResult result;
  if (!ImportBudgets(text, CompleteBudgetSettings(text, settings), result) && BudgetTotal() != before) std::abort();
  return 0;
}

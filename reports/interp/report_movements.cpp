// The movements printed under an account line when "Print_Movements" is set: the detail
// lines of the run's period of the ledger just printed (or of all the account's ledgers,
// when a departmentalised account prints as one line outside department and
// classification passes), without unposted ones unless "Include_Unposted" is set, as a
// transaction list on the default transaction ruler.
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "reports/interp/report_interpreter.h"
#include "reports/interp/report_record_search.h"
#include "reports/report_device.h"
#include "reports/report_ruler.h"

namespace {

constexpr std::int16_t kTransactionRulerKind = 137;

// Leaves out the lines whose transaction is not posted.
void KeepPostedLines(CSelection& details) {
  OwnedRecord line = NewRecordOnSelection(kDetailTable);
  OwnedRecord transaction = NewRecordOnSelection(kTransactionTable);
  line->Selection()->UseSelection(&details, false);
  details.Clear();
  for (std::int32_t i = 0; i < line->Selection()->Count(); ++i) {
    if (!line->LoadAt(i)) continue;
    const std::uint32_t parent = RawField32(*line, DetailFields::ParentSeq);
    if (transaction->Selection()->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual,
                                         std::intptr_t(parent)) != noErr ||
        !transaction->LoadAt(0) || !static_cast<CTransaction&>(*transaction).IsPosted())
      continue;
    details.AddRecordBySlot(std::int32_t(line->Selection()->CurrentSlot()));
  }
}

}  // namespace

bool CRGTerp::PrintMovements(const std::string& ledgerCode, bool wholeAccount) {
  Owned<CSelection> details(NewSelection(kDetailTable));
  if (!details) return true;
  // A line's Account holds "code-" or "code-department".
  const bool hasDepartment = ledgerCode.find('-') != std::string::npos;
  const std::string account = wholeAccount ? ledgerCode + "-@" : hasDepartment ? ledgerCode : ledgerCode + "-";
  SearchFieldText(*details, kSearchNew, DetailFields::Account, account);
  details->Search(kSearchNarrow, DetailFields::Period, kRelationEqual, std::intptr_t(period));
  if (!(options & kOptIncludeUnposted)) KeepPostedLines(*details);
  if (details->Count() == 0) return true;
  std::unique_ptr<CRepRuler> ruler = NewDefaultRuler(kTransactionRulerKind, nullptr);
  if (ruler) {
    mReport->LayoutColumns(*ruler);
    mReport->SetRuler(ruler.get());
  }
  const auto first = (options & kOptShowDepartments) ? CReport::TransactionListColumn::kStatus
                                                      : CReport::TransactionListColumn::kDepartment;
  const bool aborted = mReport->PrintTransactionList(*details, first, false, true);
  mReport->SetRuler(&mColumnRuler);
  if (aborted) stopRequested = true;
  return !aborted;
}

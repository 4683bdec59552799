/*
 * Makes one pass over the batch and prints as it goes, looking up debtor names and invoice
 * references in the document's tables by the codes and sequence numbers the receipts carry. Each
 * line is tab-separated text laid out by a ruler, so the number of tabs in a format decides the
 * column a value lands in. The report has to be opened and given its ruler before the first line,
 * and closing it decides the result.
 */
#include "banking/receipts_summary.h"

#include <memory>
#include <string>

#include "accounting/allocation_records.h"
#include "accounting/detail_lines.h"
#include "banking/receipt_batch.h"
#include "dialogs/banking_support.h"
#include "documents/global.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"
#include "reports/report_ruler.h"

namespace {

constexpr std::int16_t kSummaryRuler = 161;
constexpr std::int16_t kHeadingStyle = 4;  // underlined titles
constexpr double kSmallestAmount = 0.001;

}  // namespace

bool PrintReceiptsSummary(const ReceiptBatch& batch, const ReportDestination& destination) {
  CReport report;
  if (!OpenReportAt(report, "Payment Summary", destination)) return false;
  std::string heading;
  std::unique_ptr<CRepRuler> headingRuler = NewDefaultRuler(kSummaryRuler, &heading);
  std::unique_ptr<CRepRuler> ruler = NewDefaultRuler(kSummaryRuler, nullptr);
  if (!headingRuler || !ruler) return false;
  // The report gets a bare pointer, so this function must keep the ruler alive until CloseReportAt
  // has run; the heading's ruler is handed over instead, after its style is set.
  report.SetRuler(ruler.get());
  report.Printf("%s\n", gGlobal->Text("name").c_str());
  headingRuler->SetFieldStyle(kHeadingStyle);
  report.SetPageHeading(std::move(headingRuler), heading);
  report.PrintPageHeading();
  double total = 0;
  for (const std::unique_ptr<CTempChqInfo>& receipt : batch.Receipts()) {
    Owned<CRecord> debtor = FindRecordByText(kNameTable, NameFields::Code, receipt->nameCode);
    const std::string name = debtor ? TextOf(*debtor, NameFields::Name) : std::string();
    const std::string date = ShortDateText(receipt->date);
    const double amount = receipt->Amount();
    double allocated = 0;
    bool printed = false;
    for (const InvoiceAllocation& entry : receipt->invoices) {
      const double paid = MoneyToDouble(entry.amount);
      // Compared by magnitude, so a negative allocation is still printed and lowers the allocated
      // sum.
      if (std::abs(paid) < kSmallestAmount) continue;
      OwnedRecord invoice = FindBySequence(kTransactionTable, std::int32_t(entry.invoiceSeq));
      const std::string ourRef = invoice ? TextOf(*invoice, TransactionFields::OurRef) : std::string();
      allocated += paid;
      if (printed) {
        // Seven tabs skip the receipt's own columns and the write-off, putting the reference under
        // the first line's.
        report.Printf("\t\t\t\t\t\t\t%s\t%$\n", ourRef.c_str(), paid);
        continue;
      }
      // What the write-off leaves unpaid of the invoice as it stands now.
      const double writtenOff = entry.writeOffRest && invoice ? invoice->GetNumber(TransactionFields::Gross) -
                                                                    invoice->GetNumber(TransactionFields::AmtPaid) - paid
                                                              : 0;
      // With Gross 100, AmtPaid 30 and 50 paid here, the write-off column shows 20.
      report.Printf("%s\t%s\t%s\t%s\t%$\t%$\t\t%s\t%$\n", receipt->nameCode.c_str(), name.c_str(),
                    receipt->reference.c_str(), date.c_str(), amount, writtenOff, ourRef.c_str(), paid);
      printed = true;
    }
    // A receipt of 20 allocated 10 and 5 leaves 5 to print; a fully allocated one gets no such
    // line.
    if (amount - allocated > kSmallestAmount) {
      if (printed)
        report.Printf("\t\t\t\t\t\t\t%s\t%$\n", "Unallocated", amount - allocated);
      else
        report.Printf("%s\t%s\t%s\t%s\t%$\t\t\t%s\t%$\n", receipt->nameCode.c_str(), name.c_str(),
                      receipt->reference.c_str(), date.c_str(), amount, "Unallocated", amount - allocated);
    }
    total += amount;
  }
  // Four tabs bring the total under the receipt amounts.
  report.Printf("\t\t\t\t%$\n", total);
  return CloseReportAt(report, destination);
}

/*
 * Builds a journal from pairs of equal and opposite lines, so it balances whichever codes end up
 * contributing. The constructor fills the header, AddCode appends the pairs for one entry and
 * side, and Post comes last, handing the journal to the posting command. Between these calls the
 * journal lives in mWriter, while accounts and tax names are looked up afresh from the tax table
 * and the document settings.
 */
#include "accounting/gst_journal.h"

#include <string>

#include "accounting/periods.h"
#include "accounting/posting_command.h"
#include "accounting/tax_table.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/tax_rate.h"
#include "records/transaction.h"

namespace {

std::string RateNameOf(CTaxRate& rate) {
  Str255 text = {0};
  return PStrToString(rate.ShortFieldText(TaxRateFields::RateName, text));
}

std::string CodeOf(CTaxRate& rate) {
  Str255 text = {0};
  return PStrToString(rate.ShortFieldText(TaxRateFields::TaxCode, text));
}

// Any side other than kGSTReceived is treated as paid.
std::string ControlAccount(CTaxTab& table, const std::string& code, int side) {
  Str255 key, account = {0};
  StringToPStr(code, key);
  return PStrToString(side == kGSTReceived ? table.GetRecAccount(key, account) : table.GetPaidAccount(key, account));
}

// Gives period 0 when no periods are installed.
std::int16_t OpenPeriodOf(Date1904 date) {
  CPeriods* periods = CPeriods::Installed();
  return periods ? periods->DateToPeriod(date, true) : 0;
}

}  // namespace

CGSTJournal::CGSTJournal(std::int16_t cycle, double total, Date1904 endDate)
    : mWriter(endDate, OpenPeriodOf(endDate),
              TaxDocumentSettings().TaxName() + " for " + std::to_string(TaxDocumentSettings().GSTCycleMonths()) +
                  " Mths; Cycle " + std::to_string(cycle),
              false) {
  // The callback passes the addresses of the constructor's own parameters, so it has to run before
  // the constructor returns.
  mWriter.Rewrite([&](CTransaction& journal) {
    journal.SetField(TransactionFields::DueDate, &endDate);
    journal.WGross(total);
    journal.SetField(TransactionFields::TaxCycle, &cycle);
  });
}

void CGSTJournal::AddCode(const CGSTEntry& entry, int side) {
  CTaxTab* table = dynamic_cast<CTaxTab*>(&DocumentTaxTable());
  if (!table) return;
  const bool received = side == kGSTReceived;
  const std::int16_t count = received ? entry.receivedCount : entry.paidCount;
  const double gst = received ? entry.receivedGST : entry.paidGST;
  const double pst = received ? entry.receivedPST : entry.paidPST;
  Str255 code;
  StringToPStr(entry.key, code);
  CTaxRate* wet = table->WETComponentOf(code);
  CTaxRate* gstComponent = table->GSTComponentOf(code);
  const bool isComponent = table->IsSecondComponent(code);
  // A zero gst does not end the work for a code that is a second component or has a GST component,
  // because its pst may still have to move.
  if (count == 0 || (gst == 0 && !isComponent && !gstComponent)) return;

  // The control account gives up the side's tax (a debit of tax received, a credit of tax
  // paid); the suspense account takes it.
  const double sign = received ? 1 : -1;
  const std::string taxName = TaxDocumentSettings().TaxName();
  const std::string towards = received ? "pay" : "claim";
  // Received tax of 15 gives +15 here and -15 on the suspense account; paid tax of 6 gives -6 and
  // +6, leaving suspense at -9.
  mWriter.AddLine(ControlAccount(*table, entry.key, side), sign * gst, "Tax Code: " + entry.key);
  mWriter.AddLine(TaxDocumentSettings().GstSuspenseAccount(), -sign * gst,
                  taxName + " to " + towards + " [Rate " + entry.key + "]");

  // The first pair is complete by now, so leaving here still gives a balanced journal.
  if (!CombinedTaxInUse || pst == 0 || !(wet || gstComponent || isComponent)) return;
  // A code that is itself the second component uses its own rate; otherwise a WET component is
  // preferred to a GST component.
  CTaxRate* component = isComponent ? table->FindRate(code) : (wet ? wet : gstComponent);
  if (!component) return;
  const std::string componentName = RateNameOf(*component);
  const std::string description = "Tax Code: " + entry.key + " (" + componentName +
                                  (isComponent ? ")" : " component)");
  mWriter.AddLine(ControlAccount(*table, CodeOf(*component), side), sign * pst, description);
  mWriter.AddLine(TaxDocumentSettings().QstSuspenseAccount(), -sign * pst,
                  componentName + " to " + towards + " [Rate " + entry.key + "]");
}

bool CGSTJournal::Post() {
  // A fresh selection holds what is to be posted, so no other unposted transaction is drawn in.
  Owned<CSelection> journals(NewSelection(kTransactionTable));
  mWriter.AddTo(*journals);
  if (PostSelectedTransactions(*journals, kPostSilently, -1)) return true;
  // Failure is reported only by the log and the false result, so the caller must check it.
  LogMessage("[ERROR] the GST journal (sequence %u) was not posted", unsigned(mWriter.Sequence()));
  return false;
}

/*
 * Works out whether a bank reconciliation agrees with the ledger and prints the result.
 * SavedReconciliationMarks rebuilds the candidates and their marks from the stored statement
 * numbers. Compute turns such marks into figures; ComputeLedgerDifference returns them as they
 * are, while PrintReconciliationSummary lays them out as a report, so both paths share the same
 * arithmetic. One CLineFacts cache serves a whole run, because sums and listings ask about the
 * same lines. The marks are indices into candidates, so that vector must not be reordered once
 * they are set.
 */
#include "banking/reconciliation_summary.h"

#include <algorithm>
#include <map>
#include <memory>

#include "accounting/allocation_records.h"
#include "accounting/detail_lines.h"
#include "accounting/periods.h"
#include "accounting/record_rewrite.h"
#include "dialogs/banking_support.h"
#include "documents/global.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "reports/report_ruler.h"

namespace {

constexpr std::int16_t kTotalsRuler = 135;
constexpr std::int16_t kListingRuler = 136;
constexpr std::int16_t kHeadingStyle = 4;  // underlined titles

// What the summary reads of a line's transaction.
struct LineFacts {
  // These defaults also stand for a line whose transaction is not found: it counts as unposted,
  // with date 0 and empty texts.
  bool posted = false;
  Date1904 transDate = 0;
  std::int16_t period = 0;
  std::string type;
  std::string ourRef;
  std::string description;
};

// Remembers the transaction facts by line sequence, since finding them takes two record lookups
// and a printed line is asked about more than once.
class CLineFacts {
 public:
  const LineFacts& Of(std::int32_t detailSequence) {
    auto known = mByLine.find(detailSequence);
    if (known != mByLine.end()) return known->second;
    LineFacts facts;
    OwnedRecord line = FindBySequence(kDetailTable, detailSequence);
    // A missing line gives a null transaction too, so both failures end in the same logged branch.
    OwnedRecord trans =
        line ? FindBySequence(kTransactionTable, RawValue<std::int32_t>(*line, DetailFields::ParentSeq)) : nullptr;
    if (trans) {
      facts.posted = static_cast<CTransaction&>(*trans).IsPosted();
      facts.transDate = RawField32(*trans, TransactionFields::TransDate);
      facts.period = std::int16_t(RawField16(*trans, TransactionFields::Period));
      facts.type = TextOf(*trans, TransactionFields::Type).substr(0, 2);
      facts.ourRef = TextOf(*trans, TransactionFields::OurRef);
      facts.description = trans->GetFieldString(TransactionFields::Description);
    } else {
      LogMessage("[ERROR] No trans @ Seq %d", int(detailSequence));
    }
    // Failed lookups are kept as well, so each is logged once per cache. The returned reference
    // stays valid while more lines are added, because std::map does not move its elements.
    return mByLine.emplace(detailSequence, facts).first->second;
  }

 private:
  std::map<std::int32_t, LineFacts> mByLine;
};

// Gives period 0 when no periods are installed.
std::int16_t StatementPeriod(Date1904 date) {
  const CPeriods* periods = CPeriods::Installed();
  return periods ? periods->DateToPeriod(date, false) : 0;
}

double LedgerBalanceAt(const std::string& account, std::int16_t period) {
  OwnedRecord ledger = NewRecordOnSelection(kLedgerTable);
  // The hyphen closes the account code, so BANK1 is not taken for BANK10. Anything but exactly one
  // match gives a balance of 0.
  if (SearchText(*ledger->Selection(), kSearchNew, LedgerFields::Concat, account + "-") != 1 || !ledger->LoadAt(0))
    return 0;
  return static_cast<CLedger&>(*ledger).RBalance(period);
}

// The account's lines posted after the statement date within its period.
struct Extra {
  std::int32_t sequence = 0;
  double amount = 0;
};
// These lines are already in the period's ledger balance but are too late for the statement, so
// Compute takes them out of the ledger difference. Their amounts are debit less credit.
std::vector<Extra> ExtraLines(const ReconciliationParams& params, CLineFacts& facts) {
  std::vector<Extra> extras;
  OwnedRecord line = NewRecordOnSelection(kDetailTable);
  CSelection* lines = line->Selection();
  if (params.account.empty() || SearchText(*lines, kSearchNew, DetailFields::Account, params.account + "-") == 0)
    return extras;
  const std::int16_t period = StatementPeriod(params.date);
  for (std::int32_t i = 0; i < lines->Count(); ++i) {
    if (!line->LoadAt(i)) continue;
    const std::int32_t statement = RawValue<std::int32_t>(*line, DetailFields::Statement);
    // For an old reconciliation, lines reconciled after it count as open again: when viewing
    // sequence 8, a line with 9 is open, while lines with 8 or 7 are not.
    const bool open = statement <= 0 || (params.oldReconciliation != 0 && statement > params.oldReconciliation);
    if (!open) continue;
    const std::int32_t sequence = std::int32_t(lines->CurrentSequenceNumber());
    const LineFacts& f = facts.Of(sequence);
    // Only later periods are dropped, so a line dated after the statement but entered in an
    // earlier period counts as well.
    if (!f.posted || f.transDate <= params.date || f.period > period) continue;
    extras.push_back({sequence, line->GetNumber(DetailFields::Debit) - line->GetNumber(DetailFields::Credit)});
  }
  return extras;
}

// Hands the extra lines back through the parameter, because the printed summary lists them one by
// one; the other caller needs just their sum.
ReconciliationFigures Compute(const ReconciliationMarks& marks, CLineFacts& facts, std::vector<Extra>& extras) {
  ReconciliationFigures f;
  for (std::size_t index : marks.marked) {
    const ReconciliationLine& line = marks.candidates[index];
    f.reconciled += line.amount;
    ++f.reconciledCount;
    if (marks.params.includeUnposted && !facts.Of(line.sequence).posted) f.unpostedReconciled += line.amount;
  }
  for (std::size_t i = 0; i < marks.candidates.size(); ++i) {
    if (marks.IsMarked(i)) continue;
    const ReconciliationLine& line = marks.candidates[i];
    // Posted lines enter the ledger check below. Unposted ones are totalled for the report alone,
    // as the ledger balance does not hold them.
    if (facts.Of(line.sequence).posted) {
      f.unpresentedPosted += line.amount;
      ++f.unpresentedCount;
    } else {
      f.unpostedTotal += line.amount;
      ++f.unpostedCount;
    }
  }
  // The marked unposted lines are part of f.reconciled but not of the ledger, so they are added
  // here to keep both sides of the check comparable.
  f.ledgerBalance = LedgerBalanceAt(marks.params.account, StatementPeriod(marks.params.date)) + f.unpostedReconciled;
  extras = ExtraLines(marks.params, facts);
  for (const Extra& extra : extras) f.extras += extra.amount;
  f.extrasCount = std::int32_t(extras.size());
  f.calculatedClosing = marks.params.opening + f.reconciled;
  f.difference = marks.params.closing - f.calculatedClosing;
  // With opening 100, reconciled 30, unpresented posted 40, extras 10 and a ledger balance of 180,
  // this is 180 - (30 + 100 + 40) - 10 = 0, so the books agree.
  f.ledgerDifference = f.ledgerBalance - (f.reconciled + marks.params.opening + f.unpresentedPosted) - f.extras;
  return f;
}

void ListingLine(CReport& report, const LineFacts& facts, double amount) {
  report.Printf("%s\t%s\t%s\t%s\t%$\n", ShortDateText(facts.transDate).c_str(), facts.type.c_str(),
                facts.ourRef.c_str(), facts.description.c_str(), amount);
}

// Makes the listing ruler the page heading (titles underlined) and prints it.
void ListingHeading(CReport& report) {
  std::string heading;
  std::unique_ptr<CRepRuler> ruler = NewDefaultRuler(kListingRuler, &heading);
  // Without the ruler the listing simply goes on without a heading.
  if (!ruler) return;
  ruler->SetFieldStyle(kHeadingStyle);
  // The report takes over the ruler, which is why each heading makes a new one instead of sharing
  // the caller's listing ruler.
  report.SetPageHeading(std::move(ruler), heading);
  report.PrintPageHeading();
}

}  // namespace

bool ReconciliationMarks::IsMarked(std::size_t candidate) const {
  // A linear search, since the marks are kept in marking order and not sorted.
  return std::find(marked.begin(), marked.end(), candidate) != marked.end();
}

ReconciliationMarks SavedReconciliationMarks(const ReconciliationParams& params) {
  ReconciliationMarks marks;
  marks.params = params;
  marks.candidates =
      ReconciliationCandidates(params.account, params.date, params.includeUnposted, params.oldReconciliation);
  for (std::size_t i = 0; i < marks.candidates.size(); ++i) {
    const std::int32_t statement = marks.candidates[i].statement;
    // An old reconciliation shows its own lines ticked, in list order.
    if (params.oldReconciliation != 0 ? statement == params.oldReconciliation : statement <= kStatementMarkedForLater)
      marks.marked.push_back(i);
  }
  // -1 was marked first, -2 next: the saved order.
  std::stable_sort(marks.marked.begin(), marks.marked.end(), [&](std::size_t a, std::size_t b) {
    // The higher number comes first: if candidates 0 and 2 hold -2 and -1, the marks become 2, 0.
    // The sort is stable, so an old reconciliation, whose marked lines all hold the same
    // statement, stays in list order.
    return marks.candidates[a].statement > marks.candidates[b].statement;
  });
  return marks;
}

ReconciliationFigures ComputeLedgerDifference(const ReconciliationMarks& marks) {
  CLineFacts facts;
  std::vector<Extra> extras;
  return Compute(marks, facts, extras);
}

bool PrintReconciliationSummary(const ReconciliationMarks& marks, bool candidateOrder,
                                const ReportDestination& destination, ReconciliationFigures* figures) {
  CLineFacts facts;
  std::vector<Extra> extras;
  const ReconciliationFigures f = Compute(marks, facts, extras);
  const ReconciliationParams& params = marks.params;
  std::unique_ptr<CRepRuler> totals = NewDefaultRuler(kTotalsRuler, nullptr);
  std::unique_ptr<CRepRuler> listing = NewDefaultRuler(kListingRuler, nullptr);
  // Both rulers are checked before the report is opened, so a missing one ends the call with
  // nothing printed.
  if (!totals || !listing) return false;
  CReport report;
  if (!OpenReportAt(report, "Reconciliation Summary", destination, totals->TotalWidth())) return false;

  // A copy, so that centring the first tab affects the title lines and not the totals printed
  // later.
  CRepRuler centred = *totals;
  centred.tabs[0].alignment = 'C';
  report.SetRuler(&centred);
  report.Printf("%s\n", gGlobal->Text("name").c_str());
  BankAccountEntry bank;
  FindBankAccount(params.account, bank);
  report.Printf("%s: %s - Statement Date: %s - Statement Page: %d\n", params.account.c_str(),
                bank.description.c_str(), ShortDateText(params.date).c_str(), int(params.statement));
  report.NewLine();
  report.NewLine();
  report.SetRuler(totals.get());
  report.Printf("Statement Opening Balance:\t%$\n", params.opening);
  report.NewLine();
  report.NewLine();
  ListingHeading(report);
  report.SetRuler(listing.get());
  // Both branches print the same lines in a different order, so the count and value below fit
  // either one.
  if (candidateOrder) {
    for (std::size_t i = 0; i < marks.candidates.size(); ++i) {
      if (marks.IsMarked(i)) ListingLine(report, facts.Of(marks.candidates[i].sequence), marks.candidates[i].amount);
    }
  } else {
    for (std::size_t index : marks.marked) {
      ListingLine(report, facts.Of(marks.candidates[index].sequence), marks.candidates[index].amount);
    }
  }
  report.ReleaseRulers();
  report.SetRuler(totals.get());
  report.NewLine();
  report.Printf("%d items reconciled with a value of:\t%$\n", int(f.reconciledCount), f.reconciled);
  report.NewLine();
  report.Printf("Calculated closing balance:\t%$\n", f.calculatedClosing);
  report.Printf("Closing Balance as per Statement:\t%$\n", params.closing);
  report.NewLine();
  report.Printf("Difference:\t%$\n", f.difference);
  report.NewLine();
  for (int blank = 0; blank < 3; ++blank) report.NewLine();
  report.Printf("Unpresented (posted) transactions:\n");
  report.NewLine();
  ListingHeading(report);
  report.SetRuler(listing.get());
  for (const ReconciliationLine& line : marks.candidates) {
    // The marks refer to positions, and the loop gives only the line. Its distance from the start
    // of the vector is that position, which works because line is a reference into the vector and
    // not a copy.
    const std::size_t index = std::size_t(&line - marks.candidates.data());
    if (!marks.IsMarked(index) && facts.Of(line.sequence).posted) ListingLine(report, facts.Of(line.sequence), line.amount);
  }
  report.ReleaseRulers();
  report.SetRuler(totals.get());
  report.Printf("%d (posted) items not reconciled with a value of:\t%$\n", int(f.unpresentedCount),
                f.unpresentedPosted);
  // This is the sum that Compute subtracts from the ledger balance, so a reader can follow the
  // printed figures down to the difference.
  report.Printf("Calculated ledger balance:\t%$\n", f.reconciled + params.opening + f.unpresentedPosted);
  const std::int16_t period = StatementPeriod(params.date);
  const CPeriods* periods = CPeriods::Installed();
  const std::string periodEnd = periods ? ShortDateText(periods->EndDate(period)) : std::string();
  // The note depends on the amount, so marked unposted lines that cancel each other out leave it
  // off.
  report.Printf("Ledger Balance for period ending %s%s:\t%$\n", periodEnd.c_str(),
                IsZeroAmount(f.unpostedReconciled) ? "" : " (incl. unposted reconciled items)", f.ledgerBalance);
  if (!extras.empty()) {
    // Zeroed, so it has length 0 and prints as empty text when no periods are installed.
    Str255 name = {0};
    if (periods) periods->GetPeriodAndYearName(period, name);
    report.Printf("Less %d posted item(s) in the period %s dated after %s:\n", int(f.extrasCount),
                  PStrToString(name).c_str(), ShortDateText(params.date).c_str());
    report.SetRuler(listing.get());
    for (const Extra& extra : extras) ListingLine(report, facts.Of(extra.sequence), extra.amount);
    // The overline belongs to the sum of the extras alone. It is set on a copy because the listing
    // ruler is used again for the unposted items.
    CRepRuler ruled = *listing;
    ruled.tabs.back().flags |= kTabOverline;
    report.SetRuler(&ruled);
    // Four tabs pass over the date, type, reference and description columns, so the sum stands
    // under the amounts.
    report.Printf("\t\t\t\t%$\n", f.extras);
    // The report goes back to the totals ruler before ruled, a local of this block, goes out of
    // scope.
    report.SetRuler(totals.get());
    report.Printf("Effective Balance as at %s:\t%$\n", ShortDateText(params.date).c_str(), f.ledgerBalance - f.extras);
  }
  report.SetRuler(totals.get());
  report.Printf("Difference from calculated ledger balance:\t%$\n", f.ledgerDifference);
  // Tests the count and not the total, since unposted lines that add up to zero must still be
  // listed.
  if (f.unpostedCount != 0) {
    report.NewLine();
    report.NewLine();
    report.Printf("Unpresented (unposted) transactions:\n");
    report.SetRuler(listing.get());
    for (const ReconciliationLine& line : marks.candidates) {
      const std::size_t index = std::size_t(&line - marks.candidates.data());
      if (!marks.IsMarked(index) && !facts.Of(line.sequence).posted)
        ListingLine(report, facts.Of(line.sequence), line.amount);
    }
    report.SetRuler(totals.get());
    report.Printf("Total of unpresented unposted transactions:\t%$\n", f.unpostedTotal);
  }
  report.ReleaseRulers();
  if (!CloseReportAt(report, destination)) return false;
  // Filled only once the report has closed successfully; on every false return the caller's
  // figures are left as they were.
  if (figures) *figures = f;
  return true;
}

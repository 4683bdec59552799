/*
 * Turns a computed GST return into a printed report, for a run over a selection or for one or more
 * finalised cycles. GSTReport opens the report, computes, prints and closes; RunReprint opens one
 * report and sends each cycle through ReprintInto, which also sums the figures into a grand table.
 * Both leave the layout to CGSTPrinter, whose rulers the report points to while it prints and
 * which withdraws them when it goes. A cancelled run is carried by the report's errorCode, which
 * decides whether the output is kept. Previews are shown only after the report has been closed.
 */
#include "reports/gst_return_report.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "accounting/gst_cycle.h"
#include "accounting/gst_reprint.h"
#include "foundation/object.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "output/preview_shower.h"
#include "platform/startup_code.h"
#include "records/selection.h"
#include "records/tax_rate.h"
#include "reports/report_device.h"
#include "reports/report_ruler.h"

namespace {

constexpr std::int16_t kSummaryRuler = 143;
constexpr std::int16_t kListRuler = 144;
constexpr std::int16_t kJournalsRuler = 145;
// Index of the secondary tax cell, the same in the list and the summary: both send nine cells a
// row, counted from 0, with net in 5, GST in 6, this in 7 and gross in 8.
constexpr std::size_t kSecondaryColumn = 7;
constexpr std::int32_t kFourDecimals = 12;
constexpr std::int16_t kHeadingFlags = 0x100;
constexpr std::int16_t kHeadingFieldStyle = 4;
constexpr std::int16_t kTotalsFlags = 0x8;
constexpr std::int16_t kGrandTotalFlags = 0xC;
constexpr std::int16_t kSubtotalFlags = 0x88;
constexpr std::int16_t kHighlightFlags = 0x40;
// The one tab bit that outlives a row style; the destructor of StRowStyle masks with it.
constexpr std::int16_t kKeptTabFlags = 0x200;
constexpr RepColour kHighlight{0xFF, 0xEE, 0x80, 0};
// Follows the code of an anomalous entry in the summary and is quoted in the note of Notes, so
// both must use the same text.
const char kBullet[] = "\xE2\x80\xA2";

// A row style for the length of one row: bits on the ruler (and on its tabs when asked),
// a field style, a highlight colour; the tabs keep only their bit 0x200 afterwards and get
// their colours back.
class StRowStyle {
 public:
  // The tabs are copied before the body changes them. With onlyUnformattedTabs the flag bits skip
  // tabs that have a number format (anything but -1), while the highlight colour still goes on
  // every tab.
  StRowStyle(CRepRuler& ruler, std::int16_t flags, bool tabsToo, std::int16_t fieldStyle = 0, bool highlight = false,
             bool onlyUnformattedTabs = false)
      : mRuler(ruler), mTabs(ruler.tabs), mFieldStyle(fieldStyle) {
    mRuler.rulerFlags = std::int16_t(mRuler.rulerFlags | flags);
    for (CRepTab& tab : mRuler.tabs) {
      if (tabsToo && !(onlyUnformattedTabs && tab.numberFormat != -1)) tab.flags = std::int16_t(tab.flags | flags);
      if (highlight) tab.backColour = kHighlight;
    }
    if (fieldStyle) mRuler.SetFieldStyle(fieldStyle);
  }
  ~StRowStyle() {
    // Flags are cleared, not put back, so two styles must not overlap on one ruler: the inner one
    // would strip the outer one's bits. The callers therefore end one style's scope before the
    // next begins.
    mRuler.rulerFlags = 0;
    for (std::size_t i = 0; i < mRuler.tabs.size(); ++i) {
      // A tab at 0x200 that got 0x40 holds 0x240 during the row and 0x200 after it. The colours
      // come from the copy by index, so the number of tabs must not change while the style lives.
      mRuler.tabs[i].flags = std::int16_t(mRuler.tabs[i].flags & kKeptTabFlags);
      mRuler.tabs[i].backColour = mTabs[i].backColour;
    }
    if (mFieldStyle) mRuler.SetFieldStyle(0);
  }

 private:
  CRepRuler& mRuler;
  std::vector<CRepTab> mTabs;
  std::int16_t mFieldStyle;
};

// The short date with a four-digit year cut to two digits.
std::string RowDate(Date1904 date) {
  Str255 text;
  std::string out = PStrToString(FormatShortDate(date, text));
  // Counts only the digits at the very end: "31/01/2025" ends in four and becomes "31/01/25",
  // while "2025-01-31" ends in two and stays as it is.
  std::size_t digits = 0;
  while (digits < out.size() && std::isdigit(static_cast<unsigned char>(out[out.size() - 1 - digits]))) ++digits;
  if (digits == 4) out.erase(out.size() - 4, 2);
  return out;
}

std::string LongDate(Date1904 date) {
  Str255 text;
  return PStrToString(FormatShortDate(date, text));
}

// Lays out one return on an open report. It keeps references to both, so they must outlive it;
// ReprintInto therefore declares the computed return before its printer.
class CGSTPrinter {
 public:
  CGSTPrinter(CReport& report, const SGSTReturn& r, std::uint32_t flags)
      : mReport(report), mReturn(r), mShow(flags & kGSTShowTransactions), mDetails(flags & kGSTShowDetails) {
    mSummary = NewDefaultRuler(kSummaryRuler, nullptr);
    mList = NewDefaultRuler(kListRuler, nullptr);
    mJournals = NewDefaultRuler(kJournalsRuler, nullptr);
    // Width 0 hides the secondary tax cell instead of dropping it: the rows still send its value,
    // so the same format strings serve returns with and without a combined tax.
    if (!r.combinedTax) {
      mSummary->SetTabWidth(kSecondaryColumn, 0);
      mList->SetTabWidth(kSecondaryColumn, 0);
    }
  }
  // Runs before the ruler members are destroyed, so the report drops its pointers while they still
  // point to live rulers.
  ~CGSTPrinter() {
    for (const auto* ruler : {mSummary.get(), mList.get(), mJournals.get()}) mReport.ForgetRuler(ruler);
  }
  CGSTPrinter(const CGSTPrinter&) = delete;
  CGSTPrinter& operator=(const CGSTPrinter&) = delete;

  void Print() {
    const SGSTReturnSettings& s = mReturn.settings;
    mReport.NewRuler();  // a heading across the page
    mReport.Printf("%s\n", s.companyName.c_str());
    for (const SGSTSide& side : mReturn.sides) {
      const char* word = side.side == kGSTReceived ? "Received" : "Made";
      const std::string end = LongDate(s.endDate);
      mReport.NewRuler();  // a heading across the page
      // A nonzero reprintCycle marks the reprint of a finalised cycle. Its months and end date may
      // be zero and then print as a placeholder; 1 month gives "for 1 month period ending".
      if (s.reprintCycle) {
        const std::string months = s.months ? std::to_string(s.months) + " month" : "<unknown>";
        const std::string date = s.endDate ? end : "<unknown date>";
        mReport.Printf(side.invoiceBasis ? "REPRINT FOR CYCLE: %d; Payments %s for %s period ending %s (Invoice Basis)\n"
                                         : "REPRINT FOR CYCLE: %d; Payments %s for %s period ending %s (Payments Basis)\n",
                       int(s.reprintCycle), word, months.c_str(), date.c_str());
      } else {
        mReport.Printf(side.invoiceBasis ? "Payments %s for %d month period ending %s (Invoice Basis, cycle %d)\n"
                                         : "Payments %s for %d month period ending %s (Payments Basis, cycle %d)\n",
                       word, s.months, end.c_str(), int(s.cycle));
      }
      if (mShow) {
        // On the invoice basis a side has two lists, cash and invoices, each under its own title;
        // on the payments basis only side.cash is printed and needs no title.
        if (side.invoiceBasis) mReport.Printf("Cash Transactions:\n");
        ListHeading();
        Rows(side.cash);
        if (side.invoiceBasis) {
          mReport.NewRuler();  // a heading across the page
          mReport.Printf("Invoices:\n");
          ListHeading();
          Rows(side.invoices);
        }
        mReport.ReleaseRulers();
      }
      Summary(side.summary, side.side, nullptr);
    }
    Notes();
    Journals();
    Currencies();
  }

  // The grand total of a multi-cycle reprint: both sides of the summed table.
  void GrandTotal(const CGSTTab& grand) {
    // The settings are those of this printer's own cycle, the last one printed, so its end date
    // also picks the tax rates shown beside the summed figures.
    mReport.NewLine();
    mReport.SetRuler(mSummary.get());
    mReport.Printf("Grand total for selected %s cycles.\n", mReturn.settings.taxName.c_str());
    mReport.NewLine();
    Summary(grand, kGSTReceived, nullptr);
    Summary(grand, kGSTPaid, nullptr);
  }

 private:
  void ListHeading() {
    // A copy, so that the heading's flags and field style do not reach the rows printed with
    // mList.
    auto heading = std::make_unique<CRepRuler>(*mList);
    const std::string text = "\t\t\t\t\tNet\t" + mReturn.settings.gstLabel + "\t" + mReturn.settings.secondaryLabel +
                             "\tGross\n";
    heading->rulerFlags = kHeadingFlags;
    heading->SetFieldStyle(kHeadingFieldStyle);
    // Taken before the move empties heading: the report owns the ruler from then on, but this
    // first heading line still has to be printed with it.
    CRepRuler* shown = heading.get();
    mReport.SetPageHeading(std::move(heading), text);
    mReport.SetRuler(shown);
    // Passed as an argument, not as the format, since the tax labels in it could hold a percent
    // sign.
    mReport.Printf("%s", text.c_str());
    mReport.SetRuler(mList.get());
  }

  void Rows(const std::vector<SGSTTransactionRow>& rows) {
    mReport.SetRuler(mList.get());
    for (const SGSTTransactionRow& row : rows) {
      // Details come before their transaction, whose row then acts as their subtotal. Their tax
      // code sits in cell 2, which the transaction row leaves empty.
      if (mDetails) {
        for (const SGSTDetailRow& detail : row.details) {
          StRowStyle style(*mList, detail.anomalous ? kHighlightFlags : 0, true, 0, detail.anomalous);
          mReport.Printf("\t\t%s\t%s\t%s\t%$\t%$\t%$\t%$\n", detail.code.c_str(), detail.account.c_str(),
                         detail.description.c_str(), detail.net, detail.gst, detail.secondary, detail.gross);
        }
      }
      {
        // With details shown an anomalous transaction gets 0x88 | 0x40 = 0xC8, without them just
        // 0x40.
        const std::int16_t flags = std::int16_t((mDetails ? kSubtotalFlags : 0) | (row.anomalous ? kHighlightFlags : 0));
        StRowStyle style(*mList, flags, true, 0, row.anomalous, mDetails);
        const std::string date = RowDate(row.date);
        Str255 currency;
        StringToPStr(row.currency, currency);
        // Each %#$ takes two arguments, the amount and the currency as a Pascal string, hence the
        // repeated currency.
        mReport.Printf("%s\t%s\t\t%s\t%s\t%#$\t%#$\t%#$\t%#$\n", row.type.c_str(), date.c_str(), row.reference.c_str(),
                       row.description.c_str(), row.net, currency, row.gst, currency, row.secondary, currency,
                       row.gross, currency);
      }
      if (mDetails) mReport.NewLine();
    }
  }

  // Prints one side of a tax table with its totals. A null currency means no filter; a pointer to
  // an empty string is different and selects the entries of a home currency without a code.
  void Summary(const CGSTTab& tab, int side, const std::string* currency) {
    const SGSTReturnSettings& s = mReturn.settings;
    mReport.SetRuler(mSummary.get());
    mReport.NewLine();
    {
      StRowStyle style(*mSummary, kHeadingFlags, true, kHeadingFieldStyle);
      mReport.Printf("\tCode\tRate(%%)\tCount\t\tNet\t%s\t%s\tGross\n", s.gstLabel.c_str(), s.secondaryLabel.c_str());
    }
    if (mReturn.combinedTax) mSummary->tabs[2].numberFormat = kFourDecimals;
    const bool received = side == kGSTReceived;
    const std::string prefix = currency ? *currency : "";
    int count = 0;
    double net = 0, gst = 0, pst = 0;
    for (const CGSTEntry& entry : tab.entries) {
      const int n = received ? entry.receivedCount : entry.paidCount;
      // An entry holds both sides, so one counted only on the other side is left out here.
      if (n == 0) continue;
      if (currency && !OfCurrency(entry.key, *currency)) continue;
      // By currency the key is currency and tax code run together: with "USD", "USDZ" prints as
      // "Z". A key that is the currency alone leaves nothing and becomes "None", which has rate 0
      // without a table lookup.
      std::string code = currency ? entry.key.substr(std::min(entry.key.size(), currency->size())) : entry.key;
      if (code.empty()) code = "None";
      Str255 pcode;
      StringToPStr(code, pcode);
      // The table gives fractions: 0.15 is shown as 15. The rate is the one at the return's end
      // date, not at the date of each transaction.
      const double rate = code == "None" ? 0 : DocumentTaxTable().RateForCode(pcode, s.endDate) * 100;
      // Added after the lookup, which needs the bare code.
      if (entry.anomalous) code += kBullet;
      const double rowNet = received ? entry.receivedNet : entry.paidNet;
      const double rowGST = received ? entry.receivedGST : entry.paidGST;
      const double rowPST = received ? entry.receivedPST : entry.paidPST;
      StRowStyle style(*mSummary, entry.anomalous ? kHighlightFlags : 0, true, 0, entry.anomalous);
      mReport.Printf("\t%s\t%$\t%d\t\t%s %$\t%$\t%$\t%$\n", code.c_str(), rate, n, prefix.c_str(), rowNet, rowGST,
                     rowPST, rowNet + rowGST + rowPST);
      count += n;
      net += rowNet;
      gst += rowGST;
      pst += rowPST;
    }
    {
      StRowStyle style(*mSummary, kTotalsFlags, true);
      mReport.Printf("\t\t\t%d\t\t%s %$\t%$\t%$\t%$\n", count, prefix.c_str(), net, gst, pst, net + gst + pst);
    }
    // The paid side is printed second and closes with the balance of both: counts add up, amounts
    // are received less paid. Received net 100 and GST 15 with paid net 40 and GST 6 give 60, 9
    // and a gross of 69. US returns get no such line.
    if (!received && !s.us) {
      int both = 0;
      double n = 0, g = 0, p = 0;
      for (const CGSTEntry& entry : tab.entries) {
        if (currency && !OfCurrency(entry.key, *currency)) continue;
        both += entry.receivedCount + entry.paidCount;
        n += entry.receivedNet - entry.paidNet;
        g += entry.receivedGST - entry.paidGST;
        p += entry.receivedPST - entry.paidPST;
      }
      mReport.NewLine();
      StRowStyle style(*mSummary, kGrandTotalFlags, true);
      mReport.Printf("Total\t\t\t%d\t\t%s %$\t%$\t%$\t%$\n", both, prefix.c_str(), n, g, p, n + g + p);
    }
    // StRowStyle does not restore number formats and mSummary serves several summaries, so the
    // rate column gets its default back from a newly made ruler.
    mSummary->tabs[2].numberFormat = NewDefaultRuler(kSummaryRuler, nullptr)->tabs[2].numberFormat;
  }

  // Whether a by-currency entry (its key the currency code, then the tax code) is of the
  // currency. A home currency without a code has the entries of no other currency listed.
  bool OfCurrency(const std::string& key, const std::string& currency) const {
    if (!currency.empty()) return key.compare(0, currency.size(), currency) == 0;
    // With the currencies "" and "USD", the key "G" starts with no foreign code and is the home
    // currency's, while "USDZ" is turned away. Empty codes are skipped, as they would match any
    // key.
    for (const std::string& other : mReturn.currencies)
      if (!other.empty() && key.compare(0, other.size(), other) == 0) return false;
    return true;
  }

  void Notes() {
    if (!mReturn.anomaly) return;
    mReport.SetRuler(mSummary.get());
    mReport.Printf(
        "Important note: Tax codes marked with %s have tax amount that differs from what it should be according to "
        "rate.\n",
        kBullet);
    mReport.Printf("One or more transactions has had the tax amount manually changed.\n");
  }

  void Journals() {
    if (mReturn.journalCount == 0) return;
    const std::string& tax = mReturn.settings.taxName;
    mReport.SetRuler(mSummary.get());
    mReport.Printf("There are %d journals affecting the %s accounts for this %s cycle.\n", mReturn.journalCount,
                   tax.c_str(), tax.c_str());
    mReport.Printf("These journals have not been included in the above figures\n");
    mReport.SetRuler(mJournals.get());
    {
      StRowStyle style(*mJournals, kHeadingFlags, true, kHeadingFieldStyle);
      // The first cell has a title only when the journal lines are listed; the totals use it for
      // their label in either case.
      mReport.Printf("%s\tAccount\tDebit\tCredit\n", mShow ? "Reference" : "");
    }
    if (mShow) {
      for (const SGSTJournalLine& line : mReturn.journalLines)
        mReport.Printf("%s\t%s\t%$\t%$\n", line.reference.c_str(), line.account.c_str(), line.debit, line.credit);
      mReport.PrintRule(1, 0);
    }
    bool first = true;
    for (const SGSTJournalLine& total : mReturn.journalTotals) {
      mReport.Printf("%s\t%s\t%$\t%$\n", first ? "Totals:" : "", total.account.c_str(), total.debit, total.credit);
      first = false;
    }
  }

  void Currencies() {
    // A split needs at least two currencies; with none or one the section is left out.
    if (mReturn.currencies.size() < 2) return;
    const SGSTReturnSettings& s = mReturn.settings;
    mReport.NewRuler();  // a heading across the page
    mReport.NewLine();
    mReport.Printf("Summary by Currencies Used\n");
    for (const std::string& code : mReturn.currencies) {
      // Only the first three characters count as the code, in the titles as well as for matching
      // the keys.
      const std::string currency = code.substr(0, 3);
      mReport.NewRuler();  // a heading across the page
      if (currency.empty()) {
        mReport.Printf("Transactions in the Home Currency\n");
      } else {
        mReport.Printf("Transactions in Currency %s\n", currency.c_str());
      }
      mReport.Printf("%s Received in %s\n", s.gstLabel.c_str(), currency.c_str());
      Summary(mReturn.byCurrency, kGSTReceived, &currency);
      mReport.NewRuler();  // a heading across the page
      mReport.Printf("%s Paid %s\n", s.gstLabel.c_str(), currency.c_str());
      Summary(mReturn.byCurrency, kGSTPaid, &currency);
    }
  }

  CReport& mReport;
  const SGSTReturn& mReturn;
  bool mShow, mDetails;
  std::unique_ptr<CRepRuler> mSummary, mList, mJournals;
};

// A run for the preview shows its spool document in the preview window, when there is one.
void ShowPreviewOf(const CReport& report, bool completed) {
  if (!completed || report.spoolPath.empty()) return;
  // printScale is a percentage: 100 becomes 1.0. If the preview was not shown, the log tells where
  // the document is.
  if (!ShowSpoolPreview(report.spoolPath, report.title, float(report.printScale) / 100))
    LogMessage("[INFO] the GST report's preview spool document is %s", report.spoolPath.c_str());
}

// Makes a new report for each run and shows the preview only once GSTReport has closed it.
bool RunForCycle(const SGSTRunRequest& request, CSelection& source, const SGSTReturnSettings& settings,
                 SGSTReturn& computed) {
  CReport report;
  report.Setup(("GST Report"), nullptr, nullptr);
  report.outputFile = request.outputFile;
  report.textResult = request.textResult;
  const bool completed = GSTReport(report, {request.destination, request.flags}, source, settings, computed);
  if (request.destination == kReportPreview) ShowPreviewOf(report, completed);
  return completed;
}

// One finalised cycle printed into the open report; its figures go into grand.
bool ReprintInto(CReport& report, std::uint32_t flags, const SGSTReprintParams& params, std::int16_t cycle,
                 CGSTTab& grand, bool isLast, bool multiple) {
  Owned<CSelection> source(NewGSTReprintSourceSelection(params.endDate));
  const SGSTReturnSettings settings = GSTReprintSettings(params, cycle, *source);
  SGSTReturn computed = ComputeGSTReturn(*source, settings);
  // Recorded on the report as well, since RunReprint and the closing go by it. The grand table
  // gets nothing from this cycle.
  if (computed.cancelled) {
    report.errorCode = kReportCancelled;
    return false;
  }
  CGSTPrinter printer(report, computed, flags);
  printer.Print();
  // Must come before GrandTotal, or the last cycle would be missing from it.
  AddIntoGrandTab(grand, computed.main);
  if (isLast && multiple) printer.GrandTotal(grand);
  return report.errorCode != kReportCancelled;
}

bool RunReprint(const SGSTRunRequest& request, SGSTReprintParams& params) {
  CReport report;
  report.Setup(("GST Report"), nullptr, nullptr);
  report.outputFile = request.outputFile;
  report.textResult = request.textResult;
  // Made only to measure the list's width before the report opens; each printer makes its own
  // rulers.
  auto list = NewDefaultRuler(kListRuler, nullptr);
  if (list) report.CheckPageFit(list->TotalWidth());
  if (!report.OpenReport(request.destination, 0)) return false;
  CGSTTab grand;
  bool completed = true;
  std::int16_t first = params.cycle, last = params.cycle;
  if (params.entries.empty()) {
    completed = ReprintInto(report, request.flags, params, params.cycle, grand, true, false);
  } else {
    // A copy, so that sorting leaves the caller's list in its order and the loop does not depend
    // on params, which LoadGSTLogEntry rewrites for each entry.
    std::vector<std::int32_t> entries = params.entries;
    std::sort(entries.begin(), entries.end());
    for (std::size_t i = 0; i < entries.size() && completed; ++i) {
      if (!LoadGSTLogEntry(entries[i], params)) continue;
      if (i == 0) first = params.cycle;
      last = params.cycle;
      completed = ReprintInto(report, request.flags, params, params.cycle, grand, i + 1 == entries.size(), true);
      report.NewRuler();  // the cycle's rulers went with its printer
      report.Printf(" \n######\n \n");
    }
  }
  completed = completed && report.errorCode != kReportCancelled;
  report.CloseReport(completed);
  if (request.destination == kReportPreview) ShowPreviewOf(report, completed);
  // Comes last and only for a completed run, as a cancelled one would store a partial sum. After
  // cycles 3 and 4 the range is 3 to 4, with the end date of the entry loaded last.
  if (completed && params.useReprintFigures) StoreGSTFiguresInTaxCodes(grand, first, last, params.endDate);
  return completed;
}

}  // namespace

bool ReprintGSTCycles(const SGSTRunRequest& request, SGSTReprintParams& params) { return RunReprint(request, params); }

void PrintGSTReturn(CReport& report, const SGSTReturn& computed, std::uint32_t flags) {
  // The printer is a temporary: it ends with this statement, so its rulers have left the report
  // before the caller writes on.
  CGSTPrinter(report, computed, flags).Print();
}

bool GSTReport(CReport& report, const SGSTPrintOptions& options, CSelection& source,
               const SGSTReturnSettings& settings, SGSTReturn& computed) {
  auto list = NewDefaultRuler(kListRuler, nullptr);
  if (list) report.CheckPageFit(list->TotalWidth());
  if (!report.OpenReport(options.destination, 0)) {
    // Each way out releases the source, this early one too, since callers leave that to this
    // method.
    source.UnlockSelection();
    return false;
  }
  // Computed only after the report has opened, so a failed opening leaves computed as it was.
  computed = ComputeGSTReturn(source, settings);
  if (computed.cancelled) {
    report.errorCode = kReportCancelled;
  } else {
    PrintGSTReturn(report, computed, options.flags);
  }
  // Covers both kinds of cancel: during the calculation, set just above, and during printing.
  const bool completed = report.errorCode != kReportCancelled;
  report.CloseReport(completed);
  source.UnlockSelection();
  // Only the total is reset; the other figures stay as they stand, so callers must go by the
  // result.
  if (!completed) computed.total = 0;
  return completed;
}

namespace {
GSTReportSettingsAsker sSettingsAsker = nullptr;
const ProcessStateReset kResetSettingsAsker([] { sSettingsAsker = nullptr; });
}  // namespace

void SetGSTReportSettingsAsker(GSTReportSettingsAsker asker) { sSettingsAsker = asker; }
GSTReportSettingsAsker InstalledGSTReportSettingsAsker() { return sSettingsAsker; }

// Hands over RunForCycle rather than GSTReport, because GSTReport expects its caller to supply the
// CReport.
BV_STARTUP_CODE void InstallGSTReturnReport() { SetGSTReportRoutine(&RunForCycle); }

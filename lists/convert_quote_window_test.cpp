// Accept Quotes as Jobs in the Transactions window over the sample (with quotes written for
// one of its customers): the Create Job window makes a job per quote, or adds one quote to a
// job the user names; several quotes can only make new jobs; a quote on hold is left out and
// the user told; Cancel changes nothing. The books balance and diagnose clean afterwards.
#include "lists/convert_quote_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "accounting/order_test_util.h"
#include "accounting/quote_jobs.h"
#include "lists/sales_invoices_test_util.h"
#include "records/raw_fields.h"
#include "dialogs/recwin_test_books.h"

namespace {

namespace T = TransactionFields;
using posting_books::Find;
using posting_books::FindByText;
using Q = CConvertQuote;

class AcceptQuotesTest : public recwin_test::RecordWindowTest {
 protected:
  // A quote of a customer of the sample for two fittings: its sequence number.
  static std::int32_t MakeQuote(std::int32_t n, bool hold) {
    const std::int32_t quote = order_books::AddOrder("QU", "Q" + std::to_string(n), "ALPINE",
                                                     CPeriods::Installed()->Current(), DateToday(),
                                                     {{"FITTING", 2, 2, 12.5 + n}});
    Owned<CRecord> record = Find(kTransactionTable, T::SequenceNumber, quote);
    record->ReadWithLock();
    SetField16(*record, T::Hold, hold ? 1 : 0);
    EXPECT_EQ(record->Write(), noErr);
    record->Selection()->UnlockCurrentRecord();
    return quote;
  }
  static double Net(std::int32_t quote) {
    Owned<CRecord> q = Find(kTransactionTable, T::SequenceNumber, quote);
    return q->GetNumber(T::Gross) - q->GetNumber(T::TaxAmount);
  }
  static std::string AnalysisOf(std::int32_t quote) {
    return Find(kTransactionTable, T::SequenceNumber, quote)->GetFieldString(T::Analysis);
  }
  CTransList* OpenOnQuotes(const std::vector<std::int32_t>& quotes) {
    CTransList* window = CurrentTransactionList();
    if (!window) window = sales_invoices_test::OpenOnSalesInvoices(ws);
    if (!window || !window->SwitchView(kQuotesView)) return nullptr;
    CRecordList& list = *window->frameOwner->list;
    list.selection.SelectNone();
    std::vector<std::string> refs;
    for (std::int32_t quote : quotes) refs.push_back(Find(kTransactionTable, T::SequenceNumber, quote)->GetFieldString(T::OurRef));
    for (std::int32_t row = 0; row < list.Rows(); ++row)
      if (list.LoadRow(row))
        for (const std::string& ref : refs)
          if (list.Record()->GetFieldString(T::OurRef) == ref) list.selection.Set().Select(row);
    EXPECT_EQ(list.selection.Count(), std::int32_t(quotes.size()));
    return window;
  }
  // Accept Quotes as Jobs with the window answered by act, then OK (or Cancel).
  void Accept(CTransList& window, const std::function<void(CConvertQuote&)>& act, bool ok) {
    bool shown = false;
    RunAnswering<CConvertQuote>(
        [&](CConvertQuote& form) {
          shown = true;
          act(form);
          if (ok) form.DoCommand(std::int32_t(Q::B_OK | kItemHitBit));
        },
        VK_ESCAPE, [&] {
          window.DoCommand(kPostTransactionsCommand);
          return true;
        });
    ws.RunUntilIdle();
    EXPECT_TRUE(shown);
  }
};

TEST_F(AcceptQuotesTest, EachQuoteMakesAJobOrJoinsTheOneNamed) {
  const std::int32_t first = MakeQuote(0, false), second = MakeQuote(1, false), third = MakeQuote(2, false);
  // Two quotes: only new jobs; Cancel first changes nothing.
  CTransList* window = OpenOnQuotes({first, second});
  ASSERT_NE(window, nullptr);
  bool addOffered = true;
  Accept(*window, [&](CConvertQuote& form) { addOffered = form.GetPane(Q::R_ADD)->active; }, false);
  EXPECT_FALSE(addOffered);
  EXPECT_EQ(AnalysisOf(first), "") << "Cancel accepts nothing";

  window = OpenOnQuotes({first, second});
  Accept(*window, [](CConvertQuote& form) { EXPECT_TRUE(form.GetPane(Q::B_OK)->active); }, true);
  const std::string jobA = AnalysisOf(first), jobB = AnalysisOf(second);
  ASSERT_FALSE(jobA.empty());
  ASSERT_FALSE(jobB.empty());
  EXPECT_NE(jobA, jobB) << "a job per quote";
  Owned<CRecord> job = FindByText(kJobTable, JobFields::Code, jobA);
  ASSERT_EQ(job->Selection()->Count(), 1);
  EXPECT_EQ(job->GetFieldString(JobFields::Client), Find(kTransactionTable, T::SequenceNumber, first)->GetFieldString(T::NameCode));
  EXPECT_NEAR(job->GetNumber(JobFields::Quote), Net(first), 0.005);
  EXPECT_EQ(RawField16(*job, JobFields::Flags) & 0x3, 0x2) << "billed by quote";

  // One quote added to the job of the first: the job's quote grows by its net.
  window = OpenOnQuotes({third});
  Accept(*window,
         [&](CConvertQuote& form) {
           ws.RunUntilIdle();
           ImageSurface* picture = ws.GetWindowImage(form.window->hwnd);
           ASSERT_NE(picture, nullptr);
           ExpectGolden(*picture, "create_job", "lists");
           ASSERT_TRUE(form.GetPane(Q::R_ADD)->active);
           form.ClickItem(Q::R_ADD, false);
           EXPECT_FALSE(form.GetPane(Q::B_OK)->active) << "no code typed yet";
           Type(form, Q::E_CODE, jobA);
           form.AdjustControls();
           EXPECT_TRUE(form.GetPane(Q::B_OK)->active);
         },
         true);
  EXPECT_EQ(AnalysisOf(third), jobA);
  EXPECT_NEAR(FindByText(kJobTable, JobFields::Code, jobA)->GetNumber(JobFields::Quote), Net(first) + Net(third), 0.005);
  ExpectHealthy();
}

TEST_F(AcceptQuotesTest, AQuoteOnHoldIsLeftOutAndTheUserTold) {
  const std::int32_t held = MakeQuote(0, true);
  CTransList* window = OpenOnQuotes({held});
  ASSERT_NE(window, nullptr);
  TheHeadlessUIPort().Reset();
  Accept(*window, [](CConvertQuote&) {}, true);
  EXPECT_EQ(AnalysisOf(held), "");
  EXPECT_TRUE(AlertShown("The order was on hold so it was not processed."));
  EXPECT_EQ(HeldOrdersText(2, 3), "2 of the selected orders were on hold and were not processed.");
  EXPECT_EQ(HeldOrdersText(1, 3), "1 of the selected orders was on hold and was not processed.");
  ExpectHealthy();
}

}  // namespace

// Running and finalising a GST cycle over a fixture book: the stamps each basis leaves on
// transactions and allocations, the log entry, the totals stored in the tax codes, the
// move to the next cycle along month ends, the first cycle of a new document, a second
// finalisation of the same cycle refused with nothing stamped, and the guide names.
#include "accounting/gst_cycle.h"

#include <gtest/gtest.h>

#include "accounting/detail_lines.h"
#include "accounting/gst_test_util.h"
#include "accounting/gst_variables.h"
#include "platform/ui_port.h"

namespace {

using gst_test::GSTBooksTest;

class GSTCycleTest : public GSTBooksTest {
 protected:
  EGSTOutcome Finalise() {
    SGSTRunRequest request;
    request.choice.finalise = true;
    return RunGSTReport(request);
  }
  // The 'gstf' entries' texts.
  static std::vector<std::string> FinalisationLog() {
    std::vector<std::string> out;
    OwnedRecord log = NewRecordOnSelection(kLogTable);
    log->Selection()->Search(kSearchNew, LogFields::Description, kRelationEqual,
                             std::intptr_t(MakeFourCharCode("gstf")));
    for (std::int32_t i = 0; i < log->Selection()->Count(); ++i) {
      EXPECT_TRUE(log->LoadAt(i));
      out.push_back(TextOf(*log, LogFields::Info1) + "|" + TextOf(*log, LogFields::Info2) + "|" +
                    TextOf(*log, LogFields::Info3));
    }
    return out;
  }
  static double Stored(const char* code, std::int16_t field) {
    Owned<CRecord> record = FindRecordByText(kTaxRateTable, TaxRateFields::TaxCode, code);
    return record ? record->GetNumber(field) : -1;
  }
};

TEST_F(GSTCycleTest, FinalisingOnTheInvoiceBasisStampsWhatTheReportCounted) {
  MakeBook();
  ASSERT_EQ(Finalise(), EGSTOutcome::kFinalised);
  EXPECT_EQ(TaxCycle(invoice), -3);
  EXPECT_EQ(AllocationCycle(invoice, receipt), 3);
  EXPECT_EQ(TaxCycle(receipt), 3);  // every allocation reported, adding up to its gross
  EXPECT_EQ(TaxCycle(cashSale), 3);
  EXPECT_EQ(TaxCycle(bill), -3);
  EXPECT_EQ(TaxCycle(payment), 3);
  EXPECT_EQ(TaxCycle(cashPurchase), 3);
  EXPECT_EQ(TaxCycle(journal), 3);
  EXPECT_EQ(TaxCycle(later), 0);  // dated after the cycle's end
  EXPECT_EQ(Cycle(), 4);
  EXPECT_EQ(EndDate(), MakeDate(28, 2, 2025));
  Str255 endText;
  FmtDtoP_Fixed(3, MakeDate(31, 1, 2025), endText);
  EXPECT_EQ(FinalisationLog(), std::vector<std::string>{"3|iIeI,1|" + PStrToString(endText)});
  // The return's totals in the tax codes, the cycles they belong to on "*".
  EXPECT_NEAR(Stored("G", TaxRateFields::GSTReceived), 16.04, 1e-9);
  EXPECT_NEAR(Stored("G", TaxRateFields::NetPaid), 110, 1e-9);
  Owned<CRecord> star = FindRecordByText(kTaxRateTable, TaxRateFields::TaxCode, "*");
  ASSERT_TRUE(star);
  EXPECT_EQ(RawValue<std::int16_t>(*star, TaxRateFields::ReportCycleStart), 4);
  EXPECT_EQ(RawValue<std::int16_t>(*star, TaxRateFields::ReportCycleEnd), 3);

  // Stamped transactions stay out of the next cycle's return; the later invoice comes in.
  SGSTRunRequest request;
  SGSTReturn next;
  ASSERT_EQ(RunGSTReport(request, &next), EGSTOutcome::kReported);
  ASSERT_EQ(next.sides[0].invoices.size(), 1u);
  EXPECT_EQ(next.sides[0].invoices[0].reference, "INV2");
  EXPECT_TRUE(next.sides[0].cash.empty() && next.sides[1].cash.empty() && next.sides[1].invoices.empty());
}

TEST_F(GSTCycleTest, FinalisingOnThePaymentsBasisStampsPaidPartsOnly) {
  MakeBook();
  settings.incomeInvoice = settings.expensesInvoice = false;
  ASSERT_EQ(Finalise(), EGSTOutcome::kFinalised);
  EXPECT_EQ(AllocationCycle(invoice, receipt), 3);
  EXPECT_EQ(TaxCycle(receipt), 3);
  EXPECT_EQ(TaxCycle(invoice), 0);  // half paid: reported again through its next receipt
  EXPECT_EQ(AllocationCycle(bill, payment), 3);
  EXPECT_EQ(TaxCycle(bill), 3);  // paid in full
  EXPECT_EQ(TaxCycle(cashSale), 3);
  EXPECT_EQ(FinalisationLog()[0].substr(0, 9), "3|iPeP,1|");
}

TEST_F(GSTCycleTest, AReceiptHoldingAnOverpaymentIsNotStamped) {
  AddRate("G", 15, kTaxGST);
  settings.incomeInvoice = false;
  const Date1904 d = MakeDate(5, 1, 2025);
  const std::uint32_t inv = Add({"DII", "I1", d, {{"4000", "G", 100, 15}}});
  const std::uint32_t rc = Add({"CRD", "R1", d, {{"1100", "*", 150, 0}}});
  Allocate(inv, rc, d, 115);
  Allocate(0x80000001u, rc, d, 35);  // held for the name
  ASSERT_EQ(Finalise(), EGSTOutcome::kFinalised);
  EXPECT_EQ(AllocationCycle(inv, rc), 3);
  EXPECT_EQ(TaxCycle(rc), 0);
}

TEST_F(GSTCycleTest, TheFirstCycleIsOneAndASecondFinalisationIsRefused) {
  MakeBook();
  SetCycle(0, MakeDate(31, 1, 2025));
  Owned<CSelection> source(NewGSTSourceSelection(EndDate()));
  SGSTReturn r = ComputeGSTReturn(*source, CurrentGSTReturnSettings());
  ASSERT_EQ(FinaliseGSTCycle(*source, false, 0, r.total, r.main), EGSTOutcome::kFinalised);
  EXPECT_EQ(TaxCycle(cashSale), 1);
  EXPECT_EQ(Cycle(), 2);

  // The same report finalised again: refused, nothing stamped, the cycle unchanged.
  const std::uint32_t after = Add({"CR", "RC9", MakeDate(20, 1, 2025), {{"4000", "G", 20, 3}}});
  source->UseSelection(NewGSTSourceSelection(MakeDate(31, 1, 2025)), true);
  EXPECT_EQ(FinaliseGSTCycle(*source, false, 0, r.total, r.main), EGSTOutcome::kAlreadyFinalised);
  EXPECT_EQ(TaxCycle(after), 0);
  EXPECT_EQ(Cycle(), 2);
  EXPECT_EQ(EndDate(), MakeDate(28, 2, 2025));
  EXPECT_EQ(FinalisationLog().size(), 1u);
}

// A run on the server: the figures the server leaves in the GST report records are those
// finalised (an anomaly among them told with its alert), and the records go at the end; a
// run the server did not make finalises nothing.
TEST_F(GSTCycleTest, AServerRunFinalisesWithTheFiguresTheServerLeft) {
  MakeBook();
  SGSTRunRequest request;
  request.choice.finalise = true;
  std::string named;
  const auto notRun = [&named](const std::string& source) {
    named = source;
    return false;
  };
  EXPECT_EQ(RunGSTReportOnServer(request, notRun), EGSTOutcome::kNotCompleted);
  EXPECT_EQ(named.substr(0, 1), "_");
  EXPECT_EQ(TaxCycle(cashSale), 0);
  EXPECT_EQ(Cycle(), 3);

  TheHeadlessUIPort().Reset();
  const auto leaveFigures = [](const std::string&) {
    CGSTTab tab;
    tab.Add("G", 7.5, 50, 0, kGSTReceived, 1);
    StoreGSTVariables(&tab, 7.5, true);
    return true;
  };
  SGSTReturn computed;
  EXPECT_EQ(RunGSTReportOnServer(request, leaveFigures, &computed), EGSTOutcome::kFinalised);
  EXPECT_EQ(computed.total, 7.5);
  EXPECT_EQ(TaxCycle(cashSale), 3);
  EXPECT_EQ(Cycle(), 4);
  EXPECT_NEAR(Stored("G", TaxRateFields::GSTReceived), 7.5, 1e-9);
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].message.rfind("This report contains one or more anomalous", 0), 0u);
  CGSTTab left;
  double total = 0;
  bool anomaly = false;
  EXPECT_FALSE(LoadGSTVariables(left, total, anomaly)) << "the records are removed";
}

TEST(GSTCycleDatesTest, EndDatesFollowMonthEnds) {
  struct {
    Date1904 end;
    int months, countryType;
    Date1904 next;
  } cases[] = {
      {MakeDate(31, 1, 2025), 1, 0, MakeDate(28, 2, 2025)},   {MakeDate(31, 1, 2024), 1, 0, MakeDate(29, 2, 2024)},
      {MakeDate(31, 3, 2025), 2, 0, MakeDate(31, 5, 2025)},   {MakeDate(30, 6, 2025), 12, 0, MakeDate(30, 6, 2026)},
      {MakeDate(30, 11, 2025), 2, 0, MakeDate(31, 1, 2026)},  {MakeDate(15, 1, 2025), 4, 13, MakeDate(15, 5, 2025)},
  };
  for (const auto& c : cases) EXPECT_EQ(NextGSTCycleEndDate(c.end, c.months, c.countryType), c.next) << c.months;
}

TEST(GSTCycleDatesTest, GuideNamesByCountryType) {
  std::string name;
  EXPECT_TRUE(GetTaxGuideName(1, name));
  EXPECT_EQ(name, "BAS Guide (Aus)");
  EXPECT_TRUE(GetTaxGuideName(13, name));
  EXPECT_EQ(name, "VAT Guide (Nepal)");
  EXPECT_FALSE(GetTaxGuideName(9, name));
  EXPECT_EQ(name, "");
  EXPECT_EQ(GSTLogBases(true, false, 2), "iIeP,2");
}

}  // namespace

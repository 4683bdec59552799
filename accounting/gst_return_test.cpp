// The computed GST return over a fixture book: what each basis counts and with which
// factor (a receipt of 50 on an invoice of 100 at 15 %: GST 6.52, net 43.48), invoices
// partly reported earlier, refunds, zero invoices, the anomaly check in the base and in a
// foreign currency, journals to the control accounts kept out of the figures, and the
// per-key table's rounding and case-blind keys.
#include "accounting/gst_return.h"

#include <gtest/gtest.h>

#include "accounting/gst_cycle.h"
#include "accounting/gst_test_util.h"

namespace {

using gst_test::GSTBooksTest;

class GSTReturnTest : public GSTBooksTest {
 protected:
  SGSTReturn Compute() {
    Owned<CSelection> source(NewGSTSourceSelection(EndDate()));
    return ComputeGSTReturn(*source, CurrentGSTReturnSettings());
  }
  static const CGSTEntry& Entry(SGSTReturn& r, const char* key) {
    static const CGSTEntry none;
    const CGSTEntry* entry = r.main.Find(key);
    EXPECT_NE(entry, nullptr) << key;
    return entry ? *entry : none;
  }
};

TEST_F(GSTReturnTest, InvoiceBasisCountsCashTransactionsAndInvoicesWhole) {
  MakeBook();
  SGSTReturn r = Compute();
  const CGSTEntry& g = Entry(r, "G");
  EXPECT_NEAR(g.receivedGST, 13.04 + 3, 1e-9);
  EXPECT_NEAR(g.receivedNet, 86.96 + 20, 1e-9);
  EXPECT_EQ(g.receivedCount, 2);
  EXPECT_NEAR(g.paidGST, 15 + 1.53, 1e-9);
  EXPECT_NEAR(g.paidNet, 110, 1e-9);
  EXPECT_EQ(Entry(r, "E").receivedCount, 1);
  // The receipt and payment that settle invoices are left out: their invoices count.
  ASSERT_EQ(r.sides[0].cash.size(), 1u);
  EXPECT_EQ(r.sides[0].cash[0].reference, "RC2");
  ASSERT_EQ(r.sides[0].invoices.size(), 1u);
  EXPECT_EQ(r.sides[0].invoices[0].reference, "INV1");
  EXPECT_NEAR(r.total, 13.04 + 3 - 16.53, 1e-9);
  // The cash purchase's tax is 0.03 away from 15 % of 10.00.
  EXPECT_TRUE(r.anomaly);
  EXPECT_TRUE(r.sides[1].cash[0].anomalous);
  EXPECT_TRUE(r.sides[1].summary.Find("G")->anomalous);
  EXPECT_FALSE(r.sides[0].summary.Find("G")->anomalous);
  // The journal to the GST account is listed, not counted.
  EXPECT_EQ(r.journalCount, 1);
  ASSERT_EQ(r.journalTotals.size(), 1u);
  EXPECT_EQ(r.journalTotals[0].account, "2200");
  EXPECT_NEAR(r.journalTotals[0].debit, 5, 1e-9);
}

TEST_F(GSTReturnTest, PaymentsBasisCountsEachAllocationInProportion) {
  MakeBook();
  settings.incomeInvoice = settings.expensesInvoice = false;
  SGSTReturn r = Compute();
  ASSERT_EQ(r.sides[0].cash.size(), 2u);  // RC2 (cash) on 15 Jan, then RC1 (INV1) on 20 Jan
  const SGSTTransactionRow& half = r.sides[0].cash[1];
  EXPECT_EQ(half.type, "CR");
  EXPECT_EQ(half.reference, "RC1 (INV1)");
  EXPECT_NEAR(half.gst, 6.52, 1e-9);
  EXPECT_NEAR(half.net, 43.48, 1e-9);
  EXPECT_NEAR(half.gross, 50, 1e-9);
  const CGSTEntry& g = Entry(r, "G");
  EXPECT_NEAR(g.receivedGST, 6.52 + 3, 1e-9);
  EXPECT_NEAR(g.receivedNet, 43.48 + 20, 1e-9);
  EXPECT_NEAR(g.paidGST, 15 + 1.53, 1e-9);
}

TEST_F(GSTReturnTest, EarlierReportsRefundsAndZeroInvoices) {
  AddRate("G", 15, kTaxGST);
  AddRate("E", 0, kTaxGST);
  const Date1904 d = MakeDate(5, 1, 2025);
  // Half paid in an earlier cycle on the payments basis, now on the invoice basis.
  const std::uint32_t halfReported = Add({"DII", "INV9", d, {{"4000", "G", 200, 30}}});
  const std::uint32_t earlier = Add({"CRD", "RC9", d, {{"1100", "*", 115, 0}}});
  Allocate(halfReported, earlier, d, 115, 2);
  SGSTReturn r = Compute();
  EXPECT_NEAR(Entry(r, "G").receivedGST, 15, 1e-9);

  // A refund from a supplier settling a purchase invoice counts negative on the sales side;
  // a zero complete invoice counts though it is never paid.
  settings.incomeInvoice = settings.expensesInvoice = false;
  const std::uint32_t bill = Add({"CII", "B1", d, {{"5000", "G", 100, 15}}});
  const std::uint32_t refund = Add({"CRC", "RF1", d + 86400, {{"2100", "*", 57.5, 0}}});
  Allocate(bill, refund, d + 86400, 57.5);
  Add({"DIC", "Z1", d, {{"4000", "G", 100, 15}, {"4000", "E", -115, 0}}});
  r = Compute();
  const CGSTEntry& g = Entry(r, "G");
  EXPECT_NEAR(g.receivedGST, 15 - 7.5, 1e-9);  // the zero invoice's +15, the refund's -7.50
  EXPECT_NEAR(Entry(r, "E").receivedNet, -115, 1e-9);
}

TEST_F(GSTReturnTest, AnomalyToleranceIsWiderInAForeignCurrency) {
  AddRate("G", 15, kTaxGST);
  const Date1904 d = MakeDate(5, 1, 2025);
  Add({"CR", "R1", d, {{"4000", "G", 10, 1.53}}, "", 0, "AUD"});
  SGSTReturn r = Compute();
  EXPECT_FALSE(r.anomaly);
  ASSERT_EQ(r.currencies.size(), 2u);
  EXPECT_EQ(r.currencies[1], "AUD");
  EXPECT_NE(r.byCurrency.Find("AUDG"), nullptr);
  Add({"CR", "R2", d, {{"4000", "G", 10, 1.53}}});
  EXPECT_TRUE(Compute().anomaly);
}

TEST(GSTTabTest, RoundsGSTAndNetToEvenCentsAndFindsKeysWithoutCase) {
  CGSTTab tab;
  tab.Add("g", 0.125, 1.005, 0.333, kGSTReceived, 1);
  tab.Add("G", 0.135, 0, 0, kGSTPaid, 1);
  ASSERT_EQ(tab.entries.size(), 1u);
  EXPECT_NEAR(tab.entries[0].receivedGST, 0.12, 1e-12);
  EXPECT_NEAR(tab.entries[0].receivedPST, 0.333, 1e-12);  // not rounded
  EXPECT_NEAR(tab.entries[0].paidGST, 0.14, 1e-12);
  const std::string empty;
  tab.Add("G", 1, 1, 0, kGSTReceived, 1, &empty, "NZD");
  EXPECT_NE(tab.Find("nzdg"), nullptr);
  EXPECT_NEAR(tab.NetTotal(), 0.12 - 0.14 + 1, 1e-12);
}

}  // namespace

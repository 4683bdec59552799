// The choices windows remember: kept in the document across a close and reopen, and kept in
// members of the general data that nothing else gives a meaning.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "documents/data/global_defaults_table.h"
#include "documents/data/window_choices_table.h"
#include "documents/document_test_util.h"
#include "documents/global.h"
#include "documents/window_choices.h"
#include "platform/tsv_table.h"

using documents_data::kWindowChoicesTable;
using documents_data::kGlobalDefaultsTable;

namespace {

using WindowChoicesTest = document_test::DocumentTest;

// The final checks follow a second Reopen() after the flag was cleared, so they show that a stored
// 0 survives like a stored 1, and that clearing one choice leaves accountantFormat at 4.
TEST_F(WindowChoicesTest, ChoicesOutliveTheDocumentsClose) {
  New();
  EXPECT_EQ(RememberedChoice("accountantFormat"), 0);
  RememberChoice("accountantFormat", 4);
  RememberChoice("accountantGLCodes", 7);  // a flag keeps only that it is set
  RememberChoice("paymentFormat", 3);
  Reopen();
  EXPECT_EQ(RememberedChoice("accountantFormat"), 4);
  EXPECT_EQ(RememberedChoice("accountantGLCodes"), 1);
  EXPECT_EQ(RememberedChoice("paymentFormat"), 3);
  RememberChoice("accountantGLCodes", 0);
  Reopen();
  EXPECT_EQ(RememberedChoice("accountantGLCodes"), 0);
  EXPECT_EQ(RememberedChoice("accountantFormat"), 4);
}

// Collects the members already spoken for as (area, index) pairs, then holds each row of the
// choices table against them. The area belongs in the key because shorts and booleans are numbered
// separately, so the same index in both areas is no clash.
TEST(WindowChoicesTable, EveryChoiceHasAMemberOfItsOwn) {
  std::set<std::pair<int, int>> named = {
      {kShortsArea, kShortDocumentVersion}, {kShortsArea, kShortDefaultDebtorTerms}, {kShortsArea, kShortAgingCycle},
      {kShortsArea, kShortGSTCycleNum},     {kShortsArea, kShortEditionLevel},
  };
  for (int flag : {kBooleanActivityLog, kBooleanPrintLogo, kBooleanPrintAddress, kBooleanGSTIncomeInvoiceBasis,
                   kBooleanGSTExpensesInvoiceBasis, kBooleanReindexAtOpen, kBooleanOfferNewPeriod,
                   kBooleanExtendedJobCosting, kBooleanGSTProcessingSuppressed, kBooleanStatementSwapPayeeMemo,
                   kBooleanStatementAutoReconcile, kBooleanMultiUserPasswords, kBooleanMultiCurrencyEnabled,
                   kBooleanStocktakeModeActive, kBooleanStockLocationTracking, kBooleanSerialTrackingEnabled,
                   kBooleanDetailDateColumnEnabled, kBooleanRecurringWarnPriceChanges, kBooleanRecurringUpdatePrices,
                   kBooleanRecurringUpdateDescriptions})
    named.insert({kBooleansArea, flag});
  // Members with a row in the defaults table count as taken too. Rows of other areas are passed
  // over, since the two kinds of pair compared below are shorts and booleans.
  std::set<std::pair<int, int>> defaulted;
  const TsvTable& d = kGlobalDefaultsTable;
  for (std::size_t row = 0; row < d.rows; ++row) {
    const std::string area = d.Cell(row, d.Column("area"));
    const int index = std::stoi(d.Cell(row, d.Column("index")));
    if (area == "shorts") defaulted.insert({kShortsArea, index});
    if (area == "booleans") defaulted.insert({kBooleansArea, index});
  }
  std::set<std::pair<int, int>> seen;
  const TsvTable& t = kWindowChoicesTable;
  // With no rows the loop below would check nothing and the test would still pass, so an empty
  // table has to fail here.
  ASSERT_GT(t.rows, 0u);
  for (std::size_t row = 0; row < t.rows; ++row) {
    const std::string name = t.Cell(row, t.Column("name"));
    const WindowChoiceMember* member = FindWindowChoice(name);
    // Asserted rather than expected, because the lines below read through the pointer.
    ASSERT_NE(member, nullptr) << name;
    const std::pair<int, int> key{member->area, member->index};
    const int count = member->area == kShortsArea ? kGlobalShortCount : kGlobalBooleanCount;
    EXPECT_LT(member->index, count) << name;
    // insert() reports false in second when the pair is already there, so if two names map to one
    // member the later row is the one named in the failure.
    EXPECT_TRUE(seen.insert(key).second) << name << " shares its member";
    EXPECT_FALSE(named.count(key)) << name << " lies on a named member";
    EXPECT_FALSE(defaulted.count(key)) << name << " lies on a member with a default";
  }
  // An unknown name must give null, not some member that happens to be at hand.
  EXPECT_EQ(FindWindowChoice("noSuchChoice"), nullptr);
}

}  // namespace

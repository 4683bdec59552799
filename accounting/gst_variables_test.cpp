// The GST report records of user2: a return's figures stored and read back whole, replaced
// by the next store, removed by a store of nothing; other records of user2 stay.
#include "accounting/gst_variables.h"

#include <gtest/gtest.h>

#include "accounting/gst_test_util.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

class GSTVariablesTest : public gst_test::GSTBooksTest {
 protected:
  static CGSTEntry Entry(const char* key, double gst, double net, double pst, std::int16_t count, bool anomalous) {
    CGSTEntry entry;
    entry.key = key;
    entry.receivedGST = gst;
    entry.receivedNet = net;
    entry.receivedPST = pst;
    entry.receivedCount = count;
    entry.paidGST = gst / 2;
    entry.paidNet = -net;
    entry.paidCount = std::int16_t(count + 1);
    entry.anomalous = anomalous;
    return entry;
  }
  static std::int32_t User2Count() {
    OwnedRecord record = NewRecordOnSelection(kUser2Table);
    record->Selection()->SelectAll();
    return record->Selection()->Count();
  }
};

TEST_F(GSTVariablesTest, AReturnsFiguresGoThroughTheRecordsAndAreGoneAfter) {
  // A record of the user's own, which no store touches.
  OwnedRecord own = NewRecordOnSelection(kUser2Table);
  own->Clear();
  SetTextField(*own, User2Fields::Key, "__internal_mine");
  ASSERT_EQ(own->Write(), noErr);

  CGSTTab tab;
  tab.entries = {Entry("G", 16.04, 106.93, 1.234567, 3, false), Entry("USDE", 0, 250.5, 0, 1, true)};
  StoreGSTVariables(&tab, 12.5, false);
  CGSTTab back;
  double total = 0;
  bool anomaly = false;
  ASSERT_TRUE(LoadGSTVariables(back, total, anomaly));
  ASSERT_EQ(back.entries.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const CGSTEntry &a = tab.entries[i], &b = back.entries[i];
    EXPECT_EQ(b.key, a.key);
    EXPECT_EQ(b.receivedCount, a.receivedCount);
    EXPECT_EQ(b.paidCount, a.paidCount);
    EXPECT_NEAR(b.receivedGST, a.receivedGST, 1e-6);
    EXPECT_NEAR(b.receivedNet, a.receivedNet, 1e-6);
    EXPECT_NEAR(b.receivedPST, a.receivedPST, 1e-6);
    EXPECT_NEAR(b.paidGST, a.paidGST, 1e-6);
    EXPECT_NEAR(b.paidNet, a.paidNet, 1e-6);
    EXPECT_EQ(b.anomalous, a.anomalous);
  }
  EXPECT_EQ(total, 12.5);
  EXPECT_TRUE(anomaly) << "an anomalous code is the report's anomaly";

  // The next store replaces the records; its anomaly flag speaks when no code is anomalous.
  tab.entries = {Entry("Z", 0, 0, 0, 0, false)};
  StoreGSTVariables(&tab, -3, true);
  ASSERT_TRUE(LoadGSTVariables(back, total, anomaly));
  ASSERT_EQ(back.entries.size(), 1u);
  EXPECT_EQ(back.entries[0].key, "Z");
  EXPECT_EQ(total, -3);
  EXPECT_TRUE(anomaly);

  StoreGSTVariables(nullptr, 0, false);
  EXPECT_FALSE(LoadGSTVariables(back, total, anomaly));
  EXPECT_TRUE(back.entries.empty());
  EXPECT_EQ(User2Count(), 1) << "only the user's own record is left";
}

}  // namespace

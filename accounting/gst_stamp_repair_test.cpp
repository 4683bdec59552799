// The GST stamp repair over a synthetic log: cycles finalised by a faulty version lose
// their stamps (payments basis: unpaid invoices, allocations not yet closed, receipts
// whose allocations were reported earlier; invoice basis: negated stamps turned back),
// an allocation settled before its cycle's finalisation is kept, the marker stops a second
// run, and documents without a faulty version get 'ok7g' at once.
#include "accounting/gst_stamp_repair.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "accounting/gst_test_util.h"

namespace {

using gst_test::GSTBooksTest;

void Log(const char (&kind)[5], const std::string& info1 = "", const std::string& info2 = "",
         const std::string& info3 = "") {
  Str255 a, b, c;
  StringToPStr(info1, a);
  StringToPStr(info2, b);
  StringToPStr(info3, c);
  CLog log;
  ASSERT_EQ(log.AddEntry(MakeFourCharCode(kind), a, b, c), noErr);
}

std::int32_t Entries(const char (&kind)[5]) {
  OwnedRecord log = NewRecordOnSelection(kLogTable);
  if (log->Selection()->Search(kSearchNew, LogFields::Description, kRelationEqual,
                               std::intptr_t(MakeFourCharCode(kind))) != noErr)
    return -1;
  return log->Selection()->Count();
}

// Log times are whole seconds: the next entry is written in a later one.
Date1904 NextSecond() {
  const Date1904 start = DateTimeNow();
  while (DateTimeNow() == start) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return DateTimeNow();
}

class GSTStampRepairTest : public GSTBooksTest {
 protected:
  static void Stamp(std::uint32_t sequence, std::int16_t cycle, Date1904 posted = 0) {
    OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
    ASSERT_EQ(trans->Selection()->Search(kSearchNew, 1, kRelationEqual, std::intptr_t(sequence)), noErr);
    ASSERT_TRUE(trans->LoadAt(0));
    SetField16(*trans, TransactionFields::TaxCycle, std::uint16_t(cycle));
    SetField32(*trans, TransactionFields::TimePosted, posted);
    ASSERT_EQ(trans->Write(), noErr);
  }
  // A good cycle 3, then a faulty version opened the document and finalised cycle 4 with
  // the bases given; the time of that finalisation.
  Date1904 FaultyLog(const char* bases) {
    Log("aver", "Zint", "Win", "6.5.2");
    Log("gstf", "3", bases, "");
    Log("aver", "Zint", "Win", "7.0.3");
    const Date1904 finalised = NextSecond();
    Log("gstf", "4", bases, "");
    return finalised;
  }
};

TEST_F(GSTStampRepairTest, PaymentsBasisStampsOfAFaultyCycleAreTakenBack) {
  const Date1904 d = MakeDate(5, 1, 2025);
  const Date1904 finalised = FaultyLog("iPeP,1");
  const std::uint32_t unpaid = Add({"DII", "I1", d, {{"4000", "G", 100, 15}}});
  Stamp(unpaid, 4);
  const std::uint32_t paid = Add({"DIC", "I2", d, {{"4000", "G", 100, 15}}});
  const std::uint32_t open = Add({"CRD", "R1", d, {{"1100", "*", 200, 0}}});
  Stamp(open, 0, finalised + 60);
  Allocate(paid, open, d, 115, 4);
  const std::uint32_t early = Add({"CRD", "R2", d, {{"1100", "*", 300, 0}}});
  Stamp(early, 0, finalised - 3600);
  Allocate(unpaid, early, d, 50, 4);
  const std::uint32_t stamped = Add({"CRD", "R3", d, {{"1100", "*", 115, 0}}});
  Stamp(stamped, 4, finalised + 60);
  Allocate(paid, stamped, d, 115, 0);
  const std::uint32_t older = Add({"DII", "I0", d, {{"4000", "G", 10, 1.5}}});
  Stamp(older, 3);

  FixBrokenVH7GST();
  EXPECT_EQ(TaxCycle(unpaid), 0);
  EXPECT_EQ(AllocationCycle(paid, open), 0);
  EXPECT_EQ(AllocationCycle(unpaid, early), 4);  // settled before the finalisation: kept
  EXPECT_EQ(TaxCycle(stamped), 0);
  EXPECT_EQ(TaxCycle(older), 3);  // a cycle of a good version
  EXPECT_EQ(Entries("fx7g"), 1);

  // The marker keeps a second run from touching anything.
  Stamp(unpaid, 4);
  FixBrokenVH7GST();
  EXPECT_EQ(TaxCycle(unpaid), 4);
  EXPECT_EQ(Entries("fx7g"), 1);
  EXPECT_EQ(Entries("ok7g"), 0);
}

TEST_F(GSTStampRepairTest, InvoiceBasisNegatedStampsAreTurnedBack) {
  const Date1904 d = MakeDate(5, 1, 2025);
  FaultyLog("iIeI,1");
  const std::uint32_t receipt = Add({"CR", "R1", d, {{"4000", "G", 20, 3}}});
  Stamp(receipt, -4);
  const std::uint32_t zero = Add({"DIC", "Z1", d, {{"4000", "G", 100, 15}, {"4000", "E", -115, 0}}});
  Stamp(zero, 4);
  const std::uint32_t invoice = Add({"DII", "I1", d, {{"4000", "G", 100, 15}}});
  Stamp(invoice, -4);
  FixBrokenVH7GST();
  EXPECT_EQ(TaxCycle(receipt), 4);
  EXPECT_EQ(TaxCycle(zero), -4);
  EXPECT_EQ(TaxCycle(invoice), -4);
  EXPECT_EQ(Entries("fx7g"), 1);
}

TEST_F(GSTStampRepairTest, DocumentsWithoutAFaultyFinalisationAreMarkedOnce) {
  struct {
    const char* name;
    std::vector<const char*> versions;
  } cases[] = {
      {"no version entries", {}},
      {"good versions only", {"6.5.2", "7.0.8"}},
      {"faulty version, nothing finalised", {"7.0.3"}},
  };
  for (const auto& c : cases) {
    OwnedRecord log = NewRecordOnSelection(kLogTable);
    log->Selection()->SelectAll();
    ASSERT_EQ(log->Selection()->DeleteSelection(), noErr);
    for (const char* version : c.versions) Log("aver", "Zint", "Win", version);
    FixBrokenVH7GST();
    EXPECT_EQ(Entries("ok7g"), 1) << c.name;
    EXPECT_EQ(Entries("fx7g"), 0) << c.name;
    FixBrokenVH7GST();
    EXPECT_EQ(Entries("ok7g"), 1) << c.name;
  }
}

TEST_F(GSTStampRepairTest, FaultyCyclesOnDifferentBasesAreRefusedUntouched) {
  Log("aver", "Zint", "Win", "7.0.3");
  NextSecond();
  Log("gstf", "4", "iIeP,1", "");
  Log("gstf", "5", "iPeP,1", "");
  const std::uint32_t unpaid = Add({"DII", "I1", MakeDate(5, 1, 2025), {{"4000", "G", 100, 15}}});
  Stamp(unpaid, 4);
  FixBrokenVH7GST();
  EXPECT_EQ(TaxCycle(unpaid), 4);
  EXPECT_EQ(Entries("ok7g") + Entries("fx7g"), 0);
}

}  // namespace

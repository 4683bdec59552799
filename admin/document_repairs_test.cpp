// The repairs on a real document: each fault the checks find is mended by its repair and
// the checks then pass; the stock, invoice and recoding repairs change exactly what they
// should, and a repair that cannot be done whole changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "accounting/ledger_posting_records.h"
#include "admin/diagnostic.h"
#include "admin/diagnostic_test_util.h"
#include "storage/file_test_util.h"

namespace {

using diagnostic_test::AddRecord;
using diagnostic_test::BooksDocumentTest;
using diagnostic_test::BothChecks;
using diagnostic_test::FindRecord;
using diagnostic_test::kClean;
using diagnostic_test::Load;
using record_test::SetMoney;
using record_test::SetText;

// Loads the record anew on each call, so a test reads what is stored now and not a copy held from
// before the repair.
std::string Text(std::int16_t table, std::uint32_t sequence, std::int16_t field) {
  return posting_records::ShortText(*Load(table, sequence), field);
}

// Makes a product of type P whose remaining traits come from the arguments. Flag 0x8 marks it as
// stocked. The sequence number returned lets a test load the same record after its code has been
// changed.
std::uint32_t AddProduct(const std::string& code, std::uint32_t flags, double onHand = 0, double value = 0,
                         const std::string& custom4 = "") {
  return AddRecord(kProductTable, [&](CRecord& r) {
    SetText(r, ProductFields::Code, code);
    SetText(r, ProductFields::Type, "P");
    SetText(r, ProductFields::Custom4, custom4);
    SetField32(r, ProductFields::Flags, flags);
    SetDoubleField(r, ProductFields::StockOnHand, onHand);
    SetDoubleField(r, ProductFields::StockValue, value);
  });
}

// The repair's result lines through a collecting feedback.
std::vector<std::string> RepairLines(const std::function<void(MDiagnosticFeedback&)>& repair) {
  return diagnostic_test::CheckLines(repair);
}

// rfind with position 0 matches only at the very start of a line, so a case can name a finding
// without spelling out the amounts or names that follow it.
bool HasLineStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

class RepairTest : public BooksDocumentTest {};

// Runs every case through the same four steps: plant the fault, see that the checks report it,
// repair it, and see that the checks then return exactly kClean. A repair that mends its own fault
// but causes another finding therefore fails too.
TEST_F(RepairTest, EachRepairMendsWhatTheChecksFind) {
  struct Case {
    const char* fault;
    std::function<void(RepairTest&)> plant;
    const char* finding;  // the start of a line the checks write
    // The function's result is void, so a repair whose return value matters is wrapped in a lambda
    // that asserts it, while the others are given by address.
    std::function<void(MDiagnosticFeedback&)> repair;
  };
  const std::vector<Case> cases = {
      {"a ledger balance changed", [](RepairTest&) { AddToBalances("4000-", {202}, 7); }, "GL is out of balance (!)",
       [](MDiagnosticFeedback& f) { EXPECT_TRUE(CDiagnostic::RepostAll(f)); }},
      {"a detail line in another period than its transaction",
       [](RepairTest&) {
         // Only the detail line is moved to period 202. Its transaction keeps its own period, and
         // that disagreement is the finding expected below.
         Change(kDetailTable, DetailFields::Account, "5000-", [](CRecord& r) {
           const std::int16_t period = 202;
           r.SetField(DetailFields::Period, &period);
         });
       },
       "detail period does not match transaction", [](MDiagnosticFeedback& f) { EXPECT_TRUE(CDiagnostic::RepostAll(f)); }},
      {"last year's result left in an income ledger",
       [](RepairTest&) {
         // The two amounts cancel in each period (-100 + 100 = 0), so the general ledger still
         // balances and the fault shows only in the income ledger's carried balance.
         AddToBalances("4000-", {201, 202}, -100);
         AddToBalances("3900-", {201, 202}, 100);
       },
       "Bad balance for acct: 4000-", &CDiagnostic::CheckYearEndRollover},
      {"an expense account carried to no P&L account",
       [](RepairTest&) { Change(kAccountTable, AccountFields::Code, "5000", [](CRecord& r) { SetText(r, AccountFields::PandL, "9999"); }); },
       "Bad PL: 5000", &CDiagnostic::CheckYearEndRollover},
      {"a delta ledger with a system type",
       [](RepairTest&) {
         // An account with a currency must have a ~~DEL ledger, so the ledger itself is no fault
         // here. The fault is its system type, which the check accepts only when blank or zero.
         AddAccount("1200", "BA", "  ", "", "EUR");
         AddLedger("1200", "~~DEL", "BA", "BA");
       },
       "Delta account system type for 1200-~~DEL is not blank",
       [](MDiagnosticFeedback&) { EXPECT_EQ(CDiagnostic::ClearDeltaSystemTypes(), 1); }},
      {"an inexactly zero stock quantity", [](RepairTest&) { AddProduct("W1", 0x8, 1e-9); },
       "Product W1 has inexactly zero SOH", &CDiagnostic::FixZeroStock},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    // The framework builds one document for the whole test. Closing and opening it again by hand
    // gives each case a fresh one, so that no planted fault or repair carries over to the next
    // case.
    TearDown();
    SetUp();
    c.plant(*this);
    // The fault must be seen before the repair runs. Without this, a plant that had no effect
    // would let the case pass with nothing mended.
    EXPECT_TRUE(HasLineStartingWith(BothChecks(), c.finding));
    RepairLines(c.repair);
    EXPECT_EQ(BothChecks(), kClean);
  }
}

// Brackets the repair's limit from both sides: 5e-8 is treated as zero and 1e-6 as real stock. A
// value left with no quantity is cleared as well, and a product without flag 0x8 keeps even a tiny
// quantity.
TEST_F(RepairTest, ZeroStockIsMadeExactOnlyForStockedProductsNearZero) {
  struct Case {
    std::uint32_t flags;
    double onHand, value;
    double onHandAfter, valueAfter;
  };
  const Case cases[] = {
      {0x8, 5e-8, 0.01, 0, 0},    // inexact zero: both cleared
      {0x8, -5e-8, 0, 0, 0},      // below zero too
      {0x8, 0, 3, 0, 0},          // no stock, value left: cleared
      {0x8, 1e-6, 5, 1e-6, 5},    // a real quantity: left alone
      {0x8, 0, 0, 0, 0},          // exact: nothing to do
      {0x0, 5e-8, 1, 5e-8, 1},    // not stocked: left alone
  };
  // Codes come from the size before each push, so the products are P0 to P5 in the order of the
  // cases, and index i serves both arrays below.
  std::vector<std::uint32_t> products;
  for (const Case& c : cases)
    products.push_back(AddProduct("P" + std::to_string(products.size()), c.flags, c.onHand, c.value));

  // The closing count covers the stocked products P0 to P4, including the two that needed no
  // correction. P5 is not stocked and so is not counted.
  EXPECT_EQ(RepairLines(&CDiagnostic::FixZeroStock),
            (std::vector<std::string>{"Corrected inexact zero SOH and value for P0",
                                      "Corrected inexact zero SOH and value for P1",
                                      "Corrected inexact zero SOH and value for P2", "5 product(s) checked"}));
  for (std::size_t i = 0; i < products.size(); ++i) {
    SCOPED_TRACE(i);
    OwnedRecord product = Load(kProductTable, products[i]);
    // Compared exactly on purpose: a tolerance could not tell a leftover 5e-8 from the true zero
    // that the repair has to store.
    EXPECT_EQ(product->GetNumber(ProductFields::StockOnHand), cases[i].onHandAfter);
    EXPECT_EQ(product->GetNumber(ProductFields::StockValue), cases[i].valueAfter);
  }
}

TEST_F(RepairTest, PaidPostedInvoicesBecomeComplete) {
  struct Case {
    const char* type;
    const char* status;
    double gross, paid;
    const char* typeAfter;
  };
  const Case cases[] = {
      {"DII", "P", 115, 115, "DIC"}, {"CII", "P", 40, 40, "CIC"}, {"DII", "P", 115, 100, "DII"},
      {"DII", "U", 115, 115, "DII"}, {"CIC", "P", 40, 40, "CIC"},
  };
  std::vector<std::uint32_t> invoices;
  for (const Case& c : cases) {
    invoices.push_back(AddRecord(kTransactionTable, [&](CRecord& r) {
      SetText(r, TransactionFields::Type, c.type);
      SetText(r, TransactionFields::Status, c.status);
      SetMoney(r, TransactionFields::Gross, c.gross);
      SetMoney(r, TransactionFields::AmtPaid, c.paid);
    }));
  }
  // The recorder has to exist before the repair runs, since the summary line is looked for in it
  // afterwards.
  LogRecorder log;
  // Two, not three: the paid CIC is complete already and does not count as marked.
  EXPECT_EQ(CDiagnostic::MarkPaidInvoicesComplete(), 2);
  for (std::size_t i = 0; i < invoices.size(); ++i)
    EXPECT_EQ(Text(kTransactionTable, invoices[i], TransactionFields::Type), cases[i].typeAfter) << i;
  // Both phrases must stand in the same log line, so a completion message without its count would
  // not do.
  EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(), [](const std::string& line) {
    return line.find("Operation complete") != std::string::npos &&
           line.find("2 invoices were marked as complete") != std::string::npos;
  }));
}

class SerialRepairTest : public RepairTest {
 protected:
  // The counted and the stock-take quantities start equal, so a merge that adds to only one of
  // them shows up as a difference between the two.
  std::uint32_t Inventory(std::uint32_t product, const std::string& location, const std::string& identifier,
                          double qty) {
    return AddRecord(kInventoryTable, [&](CRecord& r) {
      SetField32(r, InventoryFields::ProductSeq, product);
      SetText(r, InventoryFields::Location, location);
      SetText(r, InventoryFields::Identifier, identifier);
      SetDoubleField(r, InventoryFields::Qty, qty);
      SetDoubleField(r, InventoryFields::StockTakeNewQty, qty);
    });
  }
  static double Qty(std::uint32_t record) { return Load(kInventoryTable, record)->GetNumber(InventoryFields::Qty); }
};

// Covers each outcome for a plain product's serial record: merged where a record without a serial
// exists at the same location, stripped of its serial where none does, and deleted where the
// location is blank.
TEST_F(SerialRepairTest, SerialRecordsOfPlainProductsAreMergedClearedOrDeleted) {
  const std::uint32_t plainProduct = AddProduct("PLAIN", 0x8);
  // Apart from their codes the two products differ only in bit 0x1000000, so that bit alone
  // decides that S9 is left as it is.
  const std::uint32_t serialProduct = AddProduct("SERIAL", 0x1000008);
  const std::uint32_t atL1 = Inventory(plainProduct, "L1", "", 5);
  const std::uint32_t mergedIntoL1 = Inventory(plainProduct, "L1", "S1", 2);
  const std::uint32_t aloneAtL2 = Inventory(plainProduct, "L2", "S2", 3);
  const std::uint32_t nowhere = Inventory(plainProduct, "", "S3", 4);
  const std::uint32_t tracked = Inventory(serialProduct, "L1", "S9", 1);

  // The lines follow the location, blank first and then L1 and L2, and not the order in which the
  // records were added above.
  EXPECT_EQ(RepairLines([](MDiagnosticFeedback& f) { EXPECT_TRUE(CDiagnostic::FixSerialQuantities(f)); }),
            (std::vector<std::string>{
                "Non-serialised product PLAIN has inventory record loc= serial=S3 4.000000",
                "Non-serialised product PLAIN has inventory record loc=L1 serial=S1 2.000000",
                "Location record exists: merging with loc L1 = 5.000000 + 2.000000 = 7.000000",
                "Non-serialised product PLAIN has inventory record loc=L2 serial=S2 3.000000",
                "Clearing serial ident S2",
            }));
  EXPECT_EQ(Qty(atL1), 7);
  // The merge has to carry the stock-take quantity along: 5 + 2 = 7 here as well.
  EXPECT_EQ(Load(kInventoryTable, atL1)->GetNumber(InventoryFields::StockTakeNewQty), 7);
  EXPECT_FALSE(FindRecord(kInventoryTable, mergedIntoL1));
  // The 4 units without a location go with their record; they are not added to any other.
  EXPECT_FALSE(FindRecord(kInventoryTable, nowhere));
  EXPECT_EQ(Text(kInventoryTable, aloneAtL2, InventoryFields::Identifier), "");
  // Clearing the serial must leave the quantity alone.
  EXPECT_EQ(Qty(aloneAtL2), 3);
  EXPECT_EQ(Text(kInventoryTable, tracked, InventoryFields::Identifier), "S9");
}

// With two records without a serial at L1 there is no single one to merge S1 into. The repair has
// to find this out before its first write, and return false.
TEST_F(SerialRepairTest, TwoPlainRecordsAtOneLocationStopTheRepairBeforeAnyChange) {
  const std::uint32_t product = AddProduct("PLAIN", 0x8);
  Inventory(product, "L1", "", 5);
  Inventory(product, "L1", "", 1);
  // A blank location is dealt with first and by deletion, as the test above shows, so this record
  // would already be gone if the repair found the bad location only on reaching it.
  const std::uint32_t elsewhere = Inventory(product, "", "S0", 4);
  const std::uint32_t serial = Inventory(product, "L1", "S1", 2);

  std::vector<std::string> lines =
      RepairLines([](MDiagnosticFeedback& f) { EXPECT_FALSE(CDiagnostic::FixSerialQuantities(f)); });
  // Exactly one line: not even the report of a serial record may come before the refusal.
  EXPECT_EQ(lines, std::vector<std::string>{"unexpected inventory condition"});
  EXPECT_EQ(Text(kInventoryTable, serial, InventoryFields::Identifier), "S1");
  EXPECT_EQ(Text(kInventoryTable, elsewhere, InventoryFields::Identifier), "S0");
}

// The kept code (Custom4 of a product, OrderNum of a job) and the code change places, and the
// records that refer to the old code follow. Letters go to upper case, and a space or @ becomes an
// underscore: new code@a gives NEW_CODE_A.
TEST_F(RepairTest, ProductsAndJobsTakeTheirKeptCodesAndReferencesFollow) {
  const std::uint32_t renamed = AddProduct("OLD1", 0x8, 0, 0, "new code@a");
  // Has no kept code, so it is given a number instead, and its old code still goes into Custom4.
  const std::uint32_t numbered = AddProduct("OLD2", 0x8);
  AddRecord(kProductTable, [](CRecord& r) {  // a service item: not recoded
    SetText(r, ProductFields::Code, "KEEP");
    SetText(r, ProductFields::Type, "S");
  });
  // Its kept code becomes KEEP, which the service item already holds. Two products may not share a
  // code, so this one must stay OLD3 and be reported.
  const std::uint32_t taken = AddProduct("OLD3", 0x8, 0, 0, "keep");
  // Different tables refer to products: a detail line through StockCode here, and a job sheet
  // through Resource below. Both have to follow.
  const std::uint32_t line = AddRecord(kDetailTable, [](CRecord& r) { SetText(r, DetailFields::StockCode, "OLD1"); });
  const std::uint32_t sheet = AddRecord(kJobSheetTable, [](CRecord& r) { SetText(r, JobSheetFields::Resource, "OLD2"); });
  const std::uint32_t job = AddRecord(kJobTable, [](CRecord& r) {
    SetText(r, JobFields::Code, "J1");
    SetText(r, JobFields::OrderNum, "site 7");
  });
  const std::uint32_t jobLine = AddRecord(kDetailTable, [](CRecord& r) { SetText(r, DetailFields::JobCode, "J1"); });

  LogRecorder log;
  CDiagnostic::RecodeProducts();
  CDiagnostic::RecodeJobs();

  EXPECT_EQ(Text(kProductTable, renamed, ProductFields::Code), "NEW_CODE_A");
  EXPECT_EQ(Text(kProductTable, renamed, ProductFields::Custom4), "OLD1");
  EXPECT_EQ(Text(kDetailTable, line, DetailFields::StockCode), "NEW_CODE_A");
  EXPECT_EQ(Text(kProductTable, numbered, ProductFields::Code), "1000000");
  EXPECT_EQ(Text(kProductTable, numbered, ProductFields::Custom4), "OLD2");
  EXPECT_EQ(Text(kJobSheetTable, sheet, JobSheetFields::Resource), "1000000");
  EXPECT_EQ(Text(kJobTable, job, JobFields::Code), "SITE_7");
  EXPECT_EQ(Text(kJobTable, job, JobFields::OrderNum), "J1");
  EXPECT_EQ(Text(kDetailTable, jobLine, DetailFields::JobCode), "SITE_7");
  EXPECT_EQ(Text(kProductTable, taken, ProductFields::Code), "OLD3");
  // The refusal names the code in its converted form, KEEP, and is logged once. The other products
  // are recoded all the same.
  EXPECT_EQ(log.Count("[ERROR] Can't recode OLD3 to KEEP. Code already exists"), 1);
}

}  // namespace

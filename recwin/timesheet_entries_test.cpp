// Timesheet lines over the sample: saving as actuals writes job sheet items of one batch
// priced from resource and job, takes a stocked resource out of stock through one posted
// requisition and reopens the jobs; budgets take no stock and leave the jobs alone; a
// refused line writes nothing; a requisition that cannot be made stops the pass with the
// lines before it written. New lines, resources and the footer totals by their rules.
// The books balance and diagnose clean after every save.
#include "recwin/timesheet_entries.h"

#include <gtest/gtest.h>

#include <cmath>

#include "documents/global.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "dialogs/recwin_test_books.h"
#include "storage/field_codec.h"

namespace {

using posting_records::ShortText;

// A two-letter code sits in one 16-bit field with its first letter in the high byte, so 0x5045
// comes back as "PE" and a failed comparison prints letters.
std::string Code(CRecord& record, std::int16_t field) {
  const std::uint16_t code = RawField16(record, field);
  return {char(code >> 8), char(code & 0xFF)};
}

class TimesheetEntriesTest : public recwin_test::RecordWindowTest {
 protected:
  static std::int16_t Current() { return CPeriods::Installed()->Current(); }
  // Lines dated here fall in the current period, which is why the saved items are expected to
  // carry Current() as their period.
  static Date1904 PeriodEnd() { return CPeriods::Installed()->EndDate(Current()); }
  // A line of the resource on the job, entered as the grid enters it.
  static TimesheetLine Entry(const std::string& job, const std::string& resource, double qty) {
    // Job, resource, quantity and date are set before TakeResource, which prices from them; the
    // tests then expect cost, charge, unit and account to be filled without a further call.
    TimesheetLine line;
    line.job = job;
    line.resource = resource;
    line.qty = qty;
    line.date = PeriodEnd();
    TakeResource(line, false, true);
    return line;
  }
  // The result points into the caller's vector, which must outlive it and must not grow or shrink
  // while the pointers are in use.
  static std::vector<const TimesheetLine*> All(const std::vector<TimesheetLine>& lines) {
    std::vector<const TimesheetLine*> all;
    for (const TimesheetLine& line : lines) all.push_back(&line);
    return all;
  }
  // Counts the whole table rather than one batch, so an item written outside the expected batch
  // shows up as well.
  static std::int32_t ItemCount() {
    Owned<CSelection> all(NewSelection(kJobSheetTable));
    all->SelectAll();
    return all->Count();
  }
  static double OnHand(const std::string& code) {
    // The temporary record lives to the end of the full expression, so the number is read before
    // it is released. Looking it up afresh gives the figure after a save.
    return posting_books::FindByText(kProductTable, ProductFields::Code, code)->GetNumber(ProductFields::StockOnHand);
  }
  static void ExpectStockAgrees() {
    // The value of the stock items and the balance of ledger account 1300 must match to half a
    // cent. Checked before and after a save, this shows that the requisition moved both by the
    // same amount.
    EXPECT_NEAR(posting_books::ItemStockValues(), posting_books::LedgerBalance("1300-", Current()), 0.005);
  }
  // The status must have two characters. The record is locked before it is changed, and a failing
  // ASSERT leaves only this helper: the test that called it goes on with the failure recorded.
  static void SetJobStatusCode(const std::string& job, const char status[3]) {
    Owned<CRecord> record = posting_books::FindByText(kJobTable, JobFields::Code, job);
    ASSERT_TRUE(record->LoadWithLock());
    SetField16(*record, JobFields::Status, TwoCharCode(status[0], status[1]));
    ASSERT_EQ(record->Write(), noErr);
  }
  static void SetProductText(const std::string& code, std::int16_t field, const std::string& text) {
    Owned<CRecord> product = posting_books::FindByText(kProductTable, ProductFields::Code, code);
    ASSERT_TRUE(product->LoadWithLock());
    SetTextField(*product, field, text);
    ASSERT_EQ(product->Write(), noErr);
  }
};

// One batch covers three cases: a service, a stocked resource on a job at "QU" that must move to
// "OP", and a service on a job at "CO" that must not move.
TEST_F(TimesheetEntriesTest, ActualsAreOneBatchPricedFromResourceAndJobWithStockTakenByRequisition) {
  SetJobStatusCode("BAYRACK", "QU");
  ExpectStockAgrees();
  const double onHand = OnHand("W100");
  SetJobStatusCode("DELMAINT", "CO");
  // The order matters: the items are read back by sequence number and compared with the line of
  // the same index, the service at 0 and the stocked resource at 1.
  std::vector<TimesheetLine> lines = {Entry("ALPFIT", "FITTING", 3), Entry("BAYRACK", "W100", 2),
                                      Entry("DELMAINT", "FITTING", 1)};
  // Set after Entry, because its TakeResource call replaces the memo with the product's
  // description.
  lines[0].memo = "Shelving";
  lines[0].analysis = "SITE";
  Owned<CRecord> product = posting_books::FindByText(kProductTable, ProductFields::Code, "W100");
  auto& widget = static_cast<CProduct&>(*product);
  EXPECT_NEAR(lines[0].charge, 3 * 85.00, 0.005);  // the sell price at the client's price code
  // The cost is that of the whole line, rounded to two decimals: a unit cost of 3.333 would give
  // 6.666 for two, and so 6.67.
  EXPECT_NEAR(lines[1].cost, std::round(2 * widget.GetCostPrice() * 100) / 100, 0.005);
  EXPECT_EQ(lines[1].account, "5200");
  EXPECT_EQ(lines[1].units, "ea");
  const std::int32_t before = ItemCount();

  const TimesheetSaveResult saved = SaveTimesheet(All(lines), false);
  ASSERT_TRUE(saved.Saved(3)) << (saved.refusal ? saved.refusal->message : "stopped");
  EXPECT_EQ(ItemCount(), before + 3);
  Owned<CRecord> items = posting_books::Find(kJobSheetTable, JobSheetFields::Batch, saved.batch);
  ASSERT_EQ(items->Selection()->Count(), 3);
  // Sequence numbers rise in the order of writing, so after this sort position n holds the item of
  // line n.
  items->Selection()->SortByField(1, JobSheetFields::SequenceNumber, kDirectionAscending);
  EXPECT_EQ(std::int32_t(RawField32(*items, 1)), saved.batch) << "the batch is the first item's sequence number";
  // Covers the first two lines field by field; the third is checked through the item counts and
  // the status of its job.
  for (std::int32_t n = 0; n < 2; ++n) {
    ASSERT_TRUE(items->LoadAt(n));
    const TimesheetLine& line = lines[std::size_t(n)];
    SCOPED_TRACE(line.resource);
    EXPECT_EQ(ShortText(*items, JobSheetFields::Job), line.job);
    EXPECT_EQ(Code(*items, JobSheetFields::Status), "PE");
    EXPECT_EQ(Code(*items, JobSheetFields::Type), "EX");
    EXPECT_NEAR(items->GetNumber(JobSheetFields::Qty), line.qty, 1e-9);
    // The price fields hold amounts for the whole line, not per unit: the three FITTING at 85.00
    // are expected to store 255.00 as their sell price.
    EXPECT_NEAR(items->GetNumber(JobSheetFields::CostPrice), line.cost, 0.005);
    EXPECT_NEAR(items->GetNumber(JobSheetFields::SellPrice), line.charge, 0.005);
    EXPECT_EQ(RawField32(*items, JobSheetFields::Date), PeriodEnd());
    EXPECT_EQ(RawField32(*items, JobSheetFields::DateEntered), DateToday());
    EXPECT_EQ(std::int16_t(RawField16(*items, JobSheetFields::Period)), Current());
    EXPECT_EQ(ShortText(*items, JobSheetFields::Units), line.units);
  }
  ASSERT_TRUE(items->LoadAt(0));
  EXPECT_EQ(items->GetFieldString(JobSheetFields::Memo), "Shelving");
  EXPECT_EQ(ShortText(*items, JobSheetFields::Analysis), "SITE");
  EXPECT_EQ(RawField32(*items, JobSheetFields::SourceTransSeq), 0u) << "a service takes no stock";
  ASSERT_TRUE(items->LoadAt(1));
  EXPECT_EQ(RawField16(*items, JobSheetFields::Flags) & 0x3, 2) << "a product resource";
  // SourceTransSeq ties the item to the stock transaction that took its goods. Zero means none, so
  // it is ruled out before the number is used for a lookup.
  const auto journal = std::int32_t(RawField32(*items, JobSheetFields::SourceTransSeq));
  ASSERT_NE(journal, 0);
  EXPECT_EQ(posting_books::TransactionText(journal, TransactionFields::Type), "JNS");
  EXPECT_TRUE(posting_books::IsPosted(journal));
  EXPECT_NEAR(OnHand("W100"), onHand - 2, 1e-6);
  // The job is looked up again here, because a record held since before the save would not show
  // the status the save wrote.
  EXPECT_EQ(Code(*posting_books::FindByText(kJobTable, JobFields::Code, "BAYRACK"), JobFields::Status), "OP");
  EXPECT_EQ(Code(*posting_books::FindByText(kJobTable, JobFields::Code, "DELMAINT"), JobFields::Status), "CO")
      << "a completed job stays completed";
  ExpectStockAgrees();
  ExpectHealthy();
}

TEST_F(TimesheetEntriesTest, BudgetsTakeNoStockLeaveTheJobsAloneAndANegativeCostIsIncome) {
  SetJobStatusCode("BAYRACK", "QU");
  const double onHand = OnHand("W100");
  std::vector<TimesheetLine> lines = {Entry("BAYRACK", "W100", 4), Entry("BAYRACK", "FITTING", -1)};
  // The amounts are set by hand after Entry to fix their signs. With a quantity of -1 they are
  // still positive per unit (5 and 85), so the line is not refused for a negative price, yet its
  // negative cost must turn the type to "IN".
  lines[1].cost = -5;
  lines[1].charge = -85;
  const TimesheetSaveResult saved = SaveTimesheet(All(lines), true);
  ASSERT_TRUE(saved.Saved(2));
  Owned<CRecord> items = posting_books::Find(kJobSheetTable, JobSheetFields::Batch, saved.batch);
  ASSERT_EQ(items->Selection()->Count(), 2);
  items->Selection()->SortByField(1, JobSheetFields::SequenceNumber, kDirectionAscending);
  // Listed in line order, which the sort by sequence number above makes the order of the items.
  const char* types[] = {"EX", "IN"};
  for (std::int32_t n = 0; n < 2; ++n) {
    ASSERT_TRUE(items->LoadAt(n));
    EXPECT_EQ(Code(*items, JobSheetFields::Status), "BU");
    EXPECT_EQ(Code(*items, JobSheetFields::Type), types[n]);
    EXPECT_EQ(RawField32(*items, JobSheetFields::SourceTransSeq), 0u);
  }
  EXPECT_NEAR(OnHand("W100"), onHand, 1e-9);
  EXPECT_EQ(Code(*posting_books::FindByText(kJobTable, JobFields::Code, "BAYRACK"), JobFields::Status), "QU");
  ExpectHealthy();
}

TEST_F(TimesheetEntriesTest, ARefusedLineWritesNothingAndNamesItsCode) {
  Owned<CRecord> notSold = posting_books::FindByText(kProductTable, ProductFields::Code, "GSK1");
  ASSERT_TRUE(notSold->LoadWithLock());
  // Clears the one bit 0x4 and keeps the others. This is what makes the GSK1 case below fail; the
  // product still exists, so it gets a different message from NOPE.
  SetField32(*notSold, ProductFields::Flags, RawField32(*notSold, ProductFields::Flags) & ~0x4u);
  ASSERT_EQ(notSold->Write(), noErr);
  struct Case {
    const char* job;
    const char* resource;
    double qty, cost, charge;
    const char* costCentre;
    const char* refusal;  // "" passes
  };
  // The price rule looks at amount over quantity: -10 for 2 is -5 each and refused, while -8 and
  // -10 for -2 are 4 and 5 each and pass. A quantity of zero with zero amounts passes too.
  const Case cases[] = {
      {"ALPFIT", "", 1, 0, 0, "", "Product code missing."},
      {"ALPFIT", "NOPE", 1, 0, 0, "", "The product code “NOPE” does not exist."},
      {"ALPFIT", "GSK1", 1, 0, 0, "",
       "This product (GSK1) is not allowed here (check that it is set up to buy/sell as appropriate)"},
      {"", "FITTING", 1, 0, 85, "", "The job code “” does not exist."},
      {"NOJOB", "FITTING", 1, 0, 85, "", "The job code “NOJOB” does not exist."},
      {"ALPFIT", "FITTING", 1, 0, 85, "ZZZ", "Department “ZZZ” does not exist."},
      {"ALPFIT", "FITTING", 2, 0, -10, "", "Negative prices are not allowed: use a negative qty"},
      {"ALPFIT", "FITTING", 2, -8, 10, "", "Negative prices are not allowed: use a negative qty"},
      {"ALPFIT", "FITTING", -2, -8, -10, "", ""},
      {"ALPFIT", "FITTING", 0, 0, 0, "", ""},
  };
  // Built once and copied for each case, so a case differs from a good line just in the columns of
  // the table. The bad codes are put in directly, without TakeResource, so the refusal comes from
  // the check itself.
  const TimesheetLine good = Entry("ALPFIT", "FITTING", 1);
  const std::int32_t before = ItemCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.resource) + " " + c.job + " " + std::to_string(c.charge));
    TimesheetLine line = good;
    line.job = c.job;
    line.resource = c.resource;
    line.qty = c.qty;
    line.cost = c.cost;
    line.charge = c.charge;
    line.costCentre = c.costCentre;
    // The refused line comes second: the first, good one is not written either.
    const std::optional<TimesheetRefusal> refusal = CheckTimesheet({&good, &line});
    // An accepted case is checked but not saved, so the count taken before the loop stays valid
    // for the cases after it.
    if (*c.refusal == 0) {
      EXPECT_FALSE(refusal) << refusal->message;
      continue;
    }
    ASSERT_TRUE(refusal);
    // Lines are numbered from zero, so 1 is the second line of the pair.
    EXPECT_EQ(refusal->line, 1u);
    EXPECT_EQ(refusal->message, c.refusal);
    // The same pair goes through the save. Nothing written, even for the good first line, shows
    // that the whole timesheet is checked before the first item is stored.
    const TimesheetSaveResult saved = SaveTimesheet({&good, &line}, false);
    EXPECT_TRUE(saved.refusal);
    EXPECT_EQ(saved.written, 0u);
    EXPECT_EQ(ItemCount(), before);
  }
}

// The requisition of a stocked line of no quantity cannot be made: the line before it is
// saved, the pass stops there and the books stay whole.
TEST_F(TimesheetEntriesTest, ARequisitionThatCannotBeMadeStopsThePassAfterTheLinesBeforeIt) {
  const double onHand = OnHand("W100");
  // The third line could be saved by itself. It is there to show that the pass ends at the second
  // and does not skip over it.
  std::vector<TimesheetLine> lines = {Entry("ALPFIT", "W100", 1), Entry("ALPFIT", "W100", 0),
                                      Entry("ALPFIT", "FITTING", 1)};
  const std::int32_t before = ItemCount();
  const TimesheetSaveResult saved = SaveTimesheet(All(lines), false);
  EXPECT_FALSE(saved.Saved(3));
  EXPECT_TRUE(saved.stopped);
  // The number written is also the index of the line that stopped the pass, and the window relies
  // on this to name its resource.
  EXPECT_EQ(saved.written, 1u);
  EXPECT_EQ(ItemCount(), before + 1);
  EXPECT_NEAR(OnHand("W100"), onHand - 1, 1e-6);
  ExpectStockAgrees();
  ExpectHealthy();
}

TEST_F(TimesheetEntriesTest, ANewLineTakesTheRememberedValuesAndTheHeaderOverridesThem) {
  gGlobal->SetBoolean(85, true);  // Remember Value: job
  gGlobal->SetBoolean(88, true);  //                 date
  TimesheetLine last = Entry("ALPFIT", "FITTING", 2);
  // A day (86400 seconds) before the period end, so that a remembered date can be told from the
  // header's.
  last.date = PeriodEnd() - 86400;
  const TimesheetLine byJob = NewTimesheetLine(&last, {kByJob, "BAYRACK", 0});
  EXPECT_EQ(byJob.job, "BAYRACK");
  EXPECT_EQ(byJob.date, last.date);
  EXPECT_EQ(byJob.resource, "") << "the resource is not remembered";
  EXPECT_EQ(byJob.qty, 1.0);
  // The mirror of the case above: the date now comes from the header and the job from the previous
  // line.
  const TimesheetLine byDate = NewTimesheetLine(&last, {kByDate, "", PeriodEnd()});
  EXPECT_EQ(byDate.job, "ALPFIT");
  EXPECT_EQ(byDate.date, PeriodEnd()) << "the header date, whatever is remembered";
  // With no previous line the header's resource is still taken up in full, bringing its unit and
  // description with it.
  const TimesheetLine byResource = NewTimesheetLine(nullptr, {kByResource, "FITTING", 0});
  EXPECT_EQ(byResource.resource, "FITTING");
  EXPECT_EQ(byResource.units, "hr");
  EXPECT_EQ(byResource.memo, "Fitting and installation (per hour)");
  // What the job sheet item window left is where a first line starts.
  gLastJobSheetValues.job = "DELMAINT";
  EXPECT_EQ(NewTimesheetLine(nullptr, {kGeneral, "", 0}).job, "DELMAINT");
  // With both settings off the previous line is passed in again, but its date must give way to
  // today's.
  gGlobal->SetBoolean(85, false);
  gGlobal->SetBoolean(88, false);
  EXPECT_EQ(NewTimesheetLine(&last, {kGeneral, "", 0}).date, DateToday());
}

TEST_F(TimesheetEntriesTest, AResourceGivesTheAccountAndCostCentreOfItsCostOfGoods) {
  // Uses a department that the books really have instead of a fixed code.
  const std::string department = Texts(kDepartmentTable, DepartmentFields::Code).front();
  // The text before the hyphen is the account and the text after it the department. It must be
  // stored before Entry reads the product.
  SetProductText("W150", ProductFields::COGAcct, "5200-" + department);
  TimesheetLine line = Entry("ALPFIT", "W150", 1);
  EXPECT_EQ(line.account, "5200");
  EXPECT_EQ(line.costCentre, department);
  line.costCentre = "KEPT";
  TakeResource(line, true, false);
  EXPECT_EQ(line.costCentre, "KEPT") << "by cost centre the header's stays";
  line.resource = "W100";
  // W100 names no department, so the cost centre is emptied instead of keeping that of the
  // resource before it.
  TakeResource(line, false, false);
  EXPECT_EQ(line.costCentre, "") << "no department in the cost of goods";
  EXPECT_EQ(line.memo, "Widget 150 mm") << "the memo was not to be replaced";
  line.resource = "NOPE";
  // An unknown code returns false and leaves the account of the previous resource in place.
  EXPECT_FALSE(TakeResource(line, false, true));
  EXPECT_EQ(line.account, "5200");
}

TEST_F(TimesheetEntriesTest, TheFooterCountsTheQuantityOfTheFirstUnit) {
  TimesheetLine hours, moreHours, each, none;
  hours.units = "hr";
  hours.qty = 3;
  hours.cost = 10;
  moreHours.units = "HR";
  moreHours.qty = 2;
  moreHours.charge = 7.5;
  each.units = "ea";
  each.qty = 40;
  none.qty = 9;
  // The line without a unit comes first, so "hr" must come from the first line that has one. "HR"
  // counts as the same unit, giving 3 + 2 = 5; the 40 "ea" and the 9 without a unit stay out.
  const TimesheetTotals mixed = SumTimesheet({&none, &hours, &each, &moreHours}, kByJob);
  EXPECT_EQ(mixed.unit, "hr");
  EXPECT_TRUE(mixed.showsQty);
  EXPECT_DOUBLE_EQ(mixed.qty, 5);
  EXPECT_DOUBLE_EQ(mixed.cost, 10);
  EXPECT_DOUBLE_EQ(mixed.charge, 7.5);
  // Without units the quantity shows only by resource, over the lines without a unit.
  EXPECT_FALSE(SumTimesheet({&none}, kByJob).showsQty);
  // The same line is passed twice, so its 9 counts double and makes 18.
  const TimesheetTotals byResource = SumTimesheet({&none, &none}, kByResource);
  EXPECT_TRUE(byResource.showsQty);
  EXPECT_DOUBLE_EQ(byResource.qty, 18);
}

}  // namespace

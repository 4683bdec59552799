// Billing a job of the sample (ALPFIT for the debtor ALPINE) from pending job sheet items the
// tests write: the invoice's lines for each itemise choice, each way of handling a difference,
// completing (items processed and linked, the job complete on a final invoice) and undoing
// (nothing left behind, the invoice number handed back), and the refusals. The books stay
// sound throughout: the invoice is unposted, and diagnose and the trial balance agree.
#include "books/job_billing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "accounting/allocation_records.h"
#include "accounting/detail_lines.h"
#include "accounting/order_transactions.h"
#include "accounting/reference_numbers.h"
#include "books/job_sheet_test_util.h"
#include "documents/global.h"
#include "records/detail.h"
#include "records/raw_fields.h"
#include "records/transaction.h"
#include "dialogs/recwin_test_books.h"

namespace {

namespace JS = JobSheetFields;
// Statuses are stored as two packed characters in a 16-bit field, so the tests compare raw field
// values with these codes and not with text.
constexpr std::uint16_t kPending = TwoCharCode('P', 'E'), kProcessed = TwoCharCode('P', 'R');

// Fixture for the billing tests. Its helpers write real records and read them back by look-up, so
// each check sees what was stored and not what the billing object holds in memory. Two kinds of
// identifier are in play: a request names its items by slot, while BilledItems, StatusOf and the
// carried items use sequence numbers.
class JobBillingTest : public recwin_test::RecordWindowTest {
 protected:
  // One job sheet item in short form. The members after sell have defaults, so a test can write
  // {"FITTING", 1, 85} and name the rest only when it matters. sell is the amount for the whole
  // item, not a unit price: two hours at 200 bill 200.00, not 400.00.
  struct Item {
    const char* resource;
    double qty, sell;
    const char* memo = "";
    const char* costCentre = "";
    double cost = 0;
    Date1904 date = 0;
  };
  // Writes a pending item of the job; its slot.
  static std::int32_t AddItem(const std::string& job, const Item& item) {
    // Clear comes before the setters so that a field not named below starts blank. The status must
    // be pending, since that is the state the billing tests start from and return to after an
    // undo.
    OwnedRecord record = NewRecordOnSelection(kJobSheetTable);
    record->Clear();
    record->SetTextFromString(JS::Job, job, 9);
    record->SetTextFromString(JS::Resource, item.resource, 31);
    record->SetTextFromString(JS::CostCentre, item.costCentre, 5);
    record->SetTextFromString(JS::Memo, item.memo, 1023);
    record->SetTextFromString(JS::Units, "hr", 5);
    // A date of 0 stands for today, so only tests that look at dates need to pass one.
    SetField32(*record, JS::Date, item.date ? item.date : DateToday());
    SetDoubleField(*record, JS::Qty, item.qty);
    SetMoneyField(*record, JS::SellPrice, item.sell);
    SetMoneyField(*record, JS::CostPrice, item.cost);
    SetField16(*record, JS::Status, kPending);
    SetField16(*record, JS::Type, TwoCharCode('E', 'X'));
    EXPECT_EQ(record->Write(), noErr);
    // The slot is read from the record's own selection after the write, when the new record has
    // its place in the table.
    return std::int32_t(record->Selection()->CurrentSlot());
  }
  // Writes the items as well as describing them: each call adds one job sheet record per item. A
  // test that counts records must therefore mind whether it counts before or after this call. The
  // amount is independent of the items' total, and the gap between the two is what balance has to
  // deal with.
  static JobBillRequest Request(const std::vector<Item>& items, double amount, EJobItemise itemise,
                                EJobBalance balance = kBalanceProRata, const std::string& job = "ALPFIT") {
    JobBillRequest request;
    request.job = job;
    for (const Item& item : items) request.items.push_back(AddItem(job, item));
    request.amount = amount;
    request.incomeAccount = "4300";
    request.itemise = itemise;
    request.balance = balance;
    return request;
  }
  // The invoice's entered lines: "account net [item] [discount%] description".
  static std::vector<std::string> Lines(std::int32_t invoice) {
    // Finds the details whose parent is the invoice and puts them in Sort order, so the expected
    // lists can rely on the order of the lines.
    std::vector<std::string> lines;
    OwnedRecord record = NewRecordOnSelection(kDetailTable);
    CSelection& selection = *record->Selection();
    selection.Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(invoice));
    selection.SortByField(1, DetailFields::Sort, kDirectionAscending);
    for (std::int32_t i = 0; i < selection.Count(); ++i) {
      auto& line = static_cast<CDetail&>(*record);
      // The load has to come first, because the flags are read from the record it fills. Lines
      // flagged as system lines are skipped, which leaves the entered ones the expectations list.
      if (!line.LoadAt(i) || (RawField16(line, DetailFields::Flags) & kLineSystem)) continue;
      char text[64];
      std::snprintf(text, sizeof text, " %.2f", line.RNet(kTransDI));
      // The account is cut to its main part and the net is read as a debtor invoice, which gives
      // income lines a positive sign. The buffer is copied into row here, so the discount below
      // can use it again.
      std::string row = AccountPart(line.GetFieldString(DetailFields::Account)) + text;
      if (const std::string item = line.GetFieldString(DetailFields::StockCode); !item.empty()) row += " " + item;
      // A zero discount is left out, and another is shown without decimals, so 10 becomes "10%".
      if (const double discount = line.GetNumber(DetailFields::Discount); discount != 0) {
        std::snprintf(text, sizeof text, " %.0f%%", discount);
        row += text;
      }
      if (const std::string description = line.GetFieldString(DetailFields::Description); !description.empty())
        row += " " + description;
      lines.push_back(row);
    }
    return lines;
  }
  static std::string Field(std::int16_t table, std::uint32_t sequence, std::int16_t field) {
    OwnedRecord record = FindBySequence(table, std::int32_t(sequence));
    return record ? record->GetFieldString(field) : "<none>";
  }
  // A missing record gives -1, a value none of the amounts expected in these tests has, so a
  // failed look-up fails the check.
  static double Number(std::int16_t table, std::uint32_t sequence, std::int16_t field) {
    OwnedRecord record = FindBySequence(table, std::int32_t(sequence));
    return record ? record->GetNumber(field) : -1;
  }
  // A missing record gives 0, so checks for a set flag, a link or a non-zero time fail on it as
  // well.
  static std::uint32_t Raw32(std::int16_t table, std::uint32_t sequence, std::int16_t field) {
    OwnedRecord record = FindBySequence(table, std::int32_t(sequence));
    return record ? RawField32(*record, field) : 0;
  }
  static std::uint16_t StatusOf(std::uint32_t item) { return job_sheet_test::StatusOf(item); }
  static std::int32_t Count(std::int16_t table) { return job_sheet_test::Count(table); }
  // Jobs are looked up by code and not by sequence; 0 means that no job has the code.
  static std::uint16_t JobStatus(const std::string& code) {
    OwnedRecord job = FindRecordByText(kJobTable, JobFields::Code, code);
    return job ? RawField16(*job, JobFields::Status) : 0;
  }
};

// The items come to 100 + 200 + 200 = 500 and are billed at 450, a factor of 0.9, so the lines are
// 90, 180 and 180, each with a 10% discount. The date is written on the first line of a day only:
// the second item shares the first one's day and shows just its memo, while the third falls 86400
// seconds, one day, later and shows its own date.
TEST_F(JobBillingTest, ProRataSpreadsTheAmountOverDateAndResourceLinesAndCompletingProcessesTheItems) {
  const Date1904 day = DateToday();
  JobBillRequest request = Request({{"FITTING", 1, 100, "Measure up", "", 40, day},
                                    {"FITTING", 2, 200, "Fit shelves", "", 80, day},
                                    {"JOBMAT", 1, 200, "Timber", "", 120, day + 86400}},
                                   450, kItemiseDateAndResource);
  CJobBilling billing;
  const std::int32_t invoice = billing.MakeInvoice(request);
  ASSERT_NE(invoice, 0);
  // Both dates are formatted into the same buffer. This works because the first is copied into a
  // string before the second overwrites it.
  Str255 date = {0};
  const std::string first = PStrToString(FormatShortDate(day, date)), second = PStrToString(FormatShortDate(day + 86400, date));
  EXPECT_EQ(Lines(invoice), (std::vector<std::string>{"4300 90.00 FITTING 10% " + first + ": Measure up",
                                                      "4300 180.00 FITTING 10% Fit shelves",
                                                      "4300 180.00 JOBMAT 10% " + second + ": Timber"}));
  EXPECT_EQ(Field(kTransactionTable, invoice, TransactionFields::Type), "DII");
  EXPECT_EQ(Field(kTransactionTable, invoice, TransactionFields::NameCode), "ALPINE");
  EXPECT_EQ(Field(kTransactionTable, invoice, TransactionFields::Analysis), "ALPFIT");
  // Tax at 15% on 450.00 is 67.50, which makes the gross 517.50.
  EXPECT_NEAR(Number(kTransactionTable, invoice, TransactionFields::Gross), 517.50, 0.005);
  EXPECT_NEAR(Number(kTransactionTable, invoice, TransactionFields::TaxAmount), 67.50, 0.005);
  EXPECT_TRUE(Raw32(kTransactionTable, invoice, TransactionFields::Flags) & 0x2000);
  // Making the invoice must leave the items pending. They change only on Complete, which is what
  // lets Undo take the invoice away.
  for (std::uint32_t item : billing.BilledItems()) EXPECT_EQ(StatusOf(item), kPending);

  // The argument true marks this as the final invoice, so the job's status moves to CO along with
  // the items' own changes.
  billing.Complete(true);
  for (std::uint32_t item : billing.BilledItems()) {
    EXPECT_EQ(StatusOf(item), kProcessed);
    EXPECT_EQ(Raw32(kJobSheetTable, item, JS::DestTransSeq), std::uint32_t(invoice));
    EXPECT_NE(Raw32(kJobSheetTable, item, JS::TimeProcessed), 0u);
  }
  EXPECT_EQ(JobStatus("ALPFIT"), TwoCharCode('C', 'O'));
  ExpectHealthy();
}

// The differences of 500.00 of items billed at 550.00 and at 450.00, each way.
TEST_F(JobBillingTest, EachWayOfBalancingADifference) {
  // Each case starts from items of 500.00. A misc line adds the difference as a line of its own:
  // 550 - 500 gives 50.00, 450 - 500 gives -50.00. Pro rata changes the amounts of the lines, here
  // a single line of 550.00. Carrying forward bills 450.00 and leaves the rest for later. By
  // resource, the two FITTING items join into 100 + 200 = 300.00.
  struct Case {
    EJobItemise itemise;
    EJobBalance balance;
    double amount;
    std::vector<std::string> lines;
  } cases[] = {
      {kItemiseResource, kBalanceMiscLine, 550,
       {"4300 300.00 FITTING Fitting and installation (per hour)", "4300 200.00 JOBMAT Job materials supplied",
        "4300 50.00 JOB_MISC"}},
      {kItemiseSimple, kBalanceMiscLine, 450, {"4300 500.00", "4300 -50.00"}},
      {kItemiseSimple, kBalanceProRata, 550, {"4300 550.00"}},
      {kItemiseAccount, kBalanceCarryForward, 450, {"4300 450.00 Job Billing"}},
  };
  for (const Case& c : cases) {
    // Fresh items are written for each case, because completing the previous one has processed its
    // items. The request names its items by slot, so those left from earlier cases do not enter
    // the amounts.
    JobBillRequest request =
        Request({{"FITTING", 1, 100}, {"FITTING", 2, 200}, {"JOBMAT", 1, 200}}, c.amount, c.itemise, c.balance);
    CJobBilling billing;
    const std::int32_t invoice = billing.MakeInvoice(request);
    ASSERT_NE(invoice, 0);
    EXPECT_EQ(Lines(invoice), c.lines) << c.itemise << " " << c.balance;
    // Whatever way the difference is handled, the net must equal the requested amount, so the
    // gross follows from it at 15%: 632.50 for 550 and 517.50 for 450.
    EXPECT_NEAR(Number(kTransactionTable, invoice, TransactionFields::Gross), c.amount * 1.15, 0.005);
    billing.Complete(false);
  }
  ExpectHealthy();
}

// Bills 450 of 500 twice from one request: the first invoice is undone, the second completed. That
// the second attempt works at all shows that Undo left the items fit to be billed again.
TEST_F(JobBillingTest, ACarriedDifferenceLeavesABroughtForwardItemAndUndoingLeavesNothing) {
  // Counted before the request writes its three items, so the later counts read as items + 3 for
  // these alone and items + 5 with the carried pair.
  const std::int32_t transactions = Count(kTransactionTable), items = Count(kJobSheetTable);
  JobBillRequest request = Request({{"FITTING", 1, 100}, {"FITTING", 2, 200}, {"JOBMAT", 1, 200}}, 450,
                                   kItemiseSimple, kBalanceCarryForward);
  std::string next;
  // Allocating a number and releasing it at once shows which number comes next without using it
  // up.
  AllocateReferenceNumber(kTransDI, next);
  ReleaseReferenceNumber(kTransDI, next);

  CJobBilling undone;
  ASSERT_NE(undone.MakeInvoice(request), 0);
  EXPECT_EQ(Field(kTransactionTable, std::uint32_t(undone.Invoice()), TransactionFields::OurRef), next);
  // The difference is carried by two new items that cancel out. The first, -50, belongs to this
  // invoice and brings 500 down to 450; the last, +50, waits for a later one. Together they leave
  // the job's total as it was.
  ASSERT_NE(undone.carriedFirstSeq, 0u);
  EXPECT_EQ(Field(kJobSheetTable, undone.carriedFirstSeq, JS::Memo), "Carried forward");
  EXPECT_NEAR(Number(kJobSheetTable, undone.carriedFirstSeq, JS::SellPrice), -50, 0.005);
  EXPECT_NEAR(Number(kJobSheetTable, undone.carriedLastSeq, JS::SellPrice), 50, 0.005);
  EXPECT_EQ(Count(kJobSheetTable), items + 5);
  // Undo removes the invoice and both carried items but keeps the three items the test wrote, as
  // those existed before billing.
  undone.Undo();
  EXPECT_EQ(Count(kTransactionTable), transactions);
  EXPECT_EQ(Count(kJobSheetTable), items + 3);
  // The request holds slots while StatusOf needs a sequence number, so each item is read back to
  // get it. The size check guards read[0] against an item that has gone.
  for (std::int32_t slot : request.items) {
    const std::vector<JobBillItem> read = ReadJobBillItems({slot});
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(StatusOf(read[0].sequence), kPending);
  }
  // The number handed back is the next invoice's.
  std::string again;
  AllocateReferenceNumber(kTransDI, again);
  EXPECT_EQ(again, next);
  ReleaseReferenceNumber(kTransDI, again);

  // A new billing object gets its own carried pair, so the sequences checked below are not those
  // of the undone one.
  CJobBilling billed;
  const std::int32_t invoice = billed.MakeInvoice(request);
  ASSERT_NE(invoice, 0);
  EXPECT_EQ(Lines(invoice), (std::vector<std::string>{"4300 450.00"}));
  billed.Complete(false);
  // Completing treats the two halves differently: the negative one is processed with the items it
  // was billed with, and the positive one stays pending with a quantity of 1, ready for a later
  // invoice.
  EXPECT_EQ(StatusOf(billed.carriedFirstSeq), kProcessed);
  EXPECT_EQ(StatusOf(billed.carriedLastSeq), kPending);
  EXPECT_NEAR(Number(kJobSheetTable, billed.carriedLastSeq, JS::Qty), 1, 1e-9);
  EXPECT_EQ(Field(kJobSheetTable, billed.carriedLastSeq, JS::Memo), "Brought forward");
  // Complete(false) is not a final invoice, so the job must stay open for the amount brought
  // forward.
  EXPECT_NE(JobStatus("ALPFIT"), TwoCharCode('C', 'O'));
  ExpectHealthy();
}

// Each amount equals the total of its items, so no balancing disturbs the lines. With one line for
// everything the memos join as "a; b; a", a repeat included; by resource each line takes only its
// own items' memos.
TEST_F(JobBillingTest, MemosGoIntoTheDescriptionsAndCostCentresToTheirIncomeAccounts) {
  JobBillRequest simple = Request({{"FITTING", 1, 10, "a"}, {"FITTING", 1, 20, "b"}, {"JOBMAT", 1, 30, "a"}}, 60,
                                  kItemiseSimple);
  simple.itemiseMemos = true;
  // A copy of the first request, so both cases bill the same three items. That is possible because
  // each round ends with Undo.
  JobBillRequest resource = simple;
  resource.itemise = kItemiseResource;
  // RETL adds up to 10 + 30 = 40 and WHOL to 20, and both go to account 4200 under the centre's
  // name. The 5 of NONE stays on the request's own account 4300 without a description, and comes
  // first.
  JobBillRequest centres = Request({{"FITTING", 1, 10, "", "RETL"}, {"FITTING", 1, 20, "", "WHOL"},
                                    {"JOBMAT", 1, 30, "", "RETL"}, {"JOBMAT", 1, 5, "", "NONE"}},
                                   65, kItemiseCostCentre);
  centres.costCentreAccount = "4200";
  centres.specialIncome = true;
  struct Case {
    const char* what;
    JobBillRequest request;
    std::vector<std::string> lines;
  } cases[] = {
      {"simple", simple, {"4300 60.00 a; b; a"}},
      {"resource", resource, {"4300 30.00 FITTING a; b", "4300 30.00 JOBMAT a"}},
      {"cost centre", centres, {"4300 5.00", "4200 40.00 Retail shop", "4200 20.00 Wholesale"}},
  };
  for (const Case& c : cases) {
    CJobBilling billing;
    const std::int32_t invoice = billing.MakeInvoice(c.request);
    ASSERT_NE(invoice, 0) << c.what;
    EXPECT_EQ(Lines(invoice), c.lines) << c.what;
    // Undo, not Complete: the next case may need the same items pending again.
    billing.Undo();
  }
  ExpectHealthy();
}

// Each case must answer 0 and add no transaction. Only transactions are counted, since the test
// itself writes job sheet items between the cases.
TEST_F(JobBillingTest, RefusesWhatCannotBeBilledAndWritesNothing) {
  auto job = [](const char* code, const char* client) {
    OwnedRecord record = NewRecordOnSelection(kJobTable);
    record->Clear();
    record->SetTextFromString(JobFields::Code, code, 9);
    record->SetTextFromString(JobFields::Client, client, 11);
    record->SetTextFromString(JobFields::Description, code, 255);
    EXPECT_EQ(record->Write(), noErr);
  };
  // Two jobs with unusable clients: one whose name record does not exist, and one whose client
  // exists but is not a debtor. They must give different alerts.
  job("GONEJOB", "NOSUCH");
  job("SUPPJOB", "KIWIMET");
  const std::int32_t transactions = Count(kTransactionTable);
  struct Case {
    const char* job;
    bool withItem;
    const char* alert;
  } cases[] = {
      {"NOJOB", true, ""},
      {"ALPFIT", false, "Nothing to bill"},
      {"GONEJOB", true, "The debtor “NOSUCH” no longer exists"},
      {"SUPPJOB", true, "The Name “KIWIMET” is no longer a debtor"},
  };
  for (const Case& c : cases) {
    // Each case starts with a reset port, so that an alert from the case before cannot satisfy
    // this one's check.
    TheHeadlessUIPort().Reset();
    // The request starts without items, and one is added below only where the case asks for it.
    // The ALPFIT case thus reaches billing with an empty list.
    JobBillRequest request = Request({}, 0, kItemiseSimple, kBalanceProRata, c.job);
    if (c.withItem) request.items.push_back(AddItem(c.job, {"FITTING", 1, 85}));
    CJobBilling billing;
    EXPECT_EQ(billing.MakeInvoice(request), 0) << c.job;
    if (*c.alert) {
      EXPECT_TRUE(AlertShown(c.alert)) << c.job;
    }
    EXPECT_EQ(Count(kTransactionTable), transactions) << c.job;
  }
  ExpectHealthy();
}

// What the window shows of a job: its client, the pending items of it and of its project's
// jobs only, and the warning once an open purchase order carries a line for it.
TEST_F(JobBillingTest, AJobsFactsAndPendingItemsIncludeItsProjectAndWarnOfOpenOrders) {
  // An unknown code must answer found = false, which callers have to test before using the other
  // facts. The client is given as its code and name joined.
  EXPECT_FALSE(ReadJobBillFacts("NOJOB").found);
  const JobBillFacts facts = ReadJobBillFacts("DELMAINT");
  ASSERT_TRUE(facts.found);
  EXPECT_EQ(facts.client, "DELTA: Delta Engineering Ltd");
  EXPECT_FALSE(facts.outstanding);

  // DELSUB names DELMAINT as its project, which is the only tie between the two. Its item must be
  // selected with DELMAINT's own, and the item of DELOTHER must not.
  OwnedRecord sub = NewRecordOnSelection(kJobTable);
  sub->Clear();
  sub->SetTextFromString(JobFields::Code, "DELSUB", 9);
  sub->SetTextFromString(JobFields::Project, "DELMAINT", 9);
  ASSERT_EQ(sub->Write(), noErr);
  const std::int32_t own = AddItem("DELMAINT", {"FITTING", 1, 85}), project = AddItem("DELSUB", {"JOBMAT", 1, 20});
  AddItem("DELOTHER", {"JOBMAT", 1, 30});
  Owned<CSelection> pending(NewSelection(kJobSheetTable));
  SelectPendingJobItems(*pending, "DELMAINT");
  std::vector<std::int32_t> slots;
  for (std::int32_t i = 0; i < pending->Count(); ++i) {
    pending->SetCursor(i);
    slots.push_back(std::int32_t(pending->CurrentSlot()));
  }
  // Both sides are put in ascending order, so the check depends on which items are selected and
  // not on the order the selection gives them in.
  std::sort(slots.begin(), slots.end());
  EXPECT_EQ(slots, (std::vector<std::int32_t>{std::min(own, project), std::max(own, project)}));

  Owned<CRecord> record = NewTransactionRecord();
  auto& order = static_cast<CTransaction&>(*record);
  SetTextField(order, TransactionFields::Type, "POI");
  SetTextField(order, TransactionFields::NameCode, "KIWIMET");
  SDetailList lines;
  // The job code is set on the order's line and not on the order itself, so the warning must come
  // from looking at lines.
  SetTextField(AppendDetailLine(lines.list, order, "5200", 0), DetailFields::JobCode, "DELMAINT");
  ASSERT_NE(WriteTransactionWithLines(order, lines.list), 0);
  EXPECT_TRUE(ReadJobBillFacts("DELMAINT").outstanding);
}

// An invoice the books refuse (a client in US dollars whose receivables account is not)
// leaves nothing: no invoice, no carried-forward pair, and its number is given back.
TEST_F(JobBillingTest, AnInvoiceTheBooksRefuseLeavesNothingBehind) {
  // The currency and the receivables account are set to disagree on purpose: the client passes as
  // a debtor, and the refusal comes only when the invoice is written.
  OwnedRecord name = NewRecordOnSelection(kNameTable);
  name->Clear();
  name->SetTextFromString(NameFields::Code, "USCLIENT", 11);
  name->SetTextFromString(NameFields::Name, "US Client", 255);
  name->SetTextFromString(NameFields::RecAccount, "ACCREC", 7);
  name->SetTextFromString(NameFields::Currency, "USD", 3);
  SetField16(*name, NameFields::CustomerType, 2);
  ASSERT_EQ(name->Write(), noErr);
  OwnedRecord job = NewRecordOnSelection(kJobTable);
  job->Clear();
  job->SetTextFromString(JobFields::Code, "USJOB", 9);
  job->SetTextFromString(JobFields::Client, "USCLIENT", 11);
  ASSERT_EQ(job->Write(), noErr);
  JobBillRequest request = Request({{"FITTING", 1, 100}}, 80, kItemiseSimple, kBalanceCarryForward, "USJOB");
  // Counted after the request has written its item. Billing 80 of 100 with the rest carried
  // forward calls for a pair of -20 and 20, so an unchanged item count shows that no such pair
  // remains.
  const std::int32_t transactions = Count(kTransactionTable), items = Count(kJobSheetTable);
  std::string next;
  AllocateReferenceNumber(kTransDI, next);
  ReleaseReferenceNumber(kTransDI, next);

  CJobBilling billing;
  EXPECT_EQ(billing.MakeInvoice(request), 0);
  EXPECT_TRUE(AlertShown("The invoice could not be made"));
  EXPECT_EQ(Count(kTransactionTable), transactions);
  EXPECT_EQ(Count(kJobSheetTable), items);
  std::string again;
  // Getting the same number again shows that the failed attempt did not use one up.
  AllocateReferenceNumber(kTransDI, again);
  EXPECT_EQ(again, next);
  ReleaseReferenceNumber(kTransDI, again);
  ExpectHealthy();
}

// With order numbers synchronised the invoice takes the job code as its reference, and
// undoing it gives no invoice number back.
TEST_F(JobBillingTest, SynchronisedNumbersMakeTheJobCodeTheReference) {
  // The setting stays on through both MakeInvoice and Undo, because each has to treat the number
  // accordingly, and is switched off again at the end.
  gGlobal->SetBoolean(61, true);
  std::string before;
  AllocateReferenceNumber(kTransDI, before);
  ReleaseReferenceNumber(kTransDI, before);
  CJobBilling billing;
  const std::int32_t invoice = billing.MakeInvoice(Request({{"FITTING", 1, 85}}, 85, kItemiseSimple));
  ASSERT_NE(invoice, 0);
  EXPECT_EQ(Field(kTransactionTable, std::uint32_t(invoice), TransactionFields::OurRef), "ALPFIT");
  billing.Undo();
  // The invoice took no number from the sequence, so Undo must not put one back: the next number
  // has to be the same before and after.
  std::string after;
  AllocateReferenceNumber(kTransDI, after);
  EXPECT_EQ(after, before);
  ReleaseReferenceNumber(kTransDI, after);
  gGlobal->SetBoolean(61, false);
}

// Needs no books, so it runs without the fixture. Memos are joined with "; ". With skipRepeat a
// memo already there is not added, even where the separator has no space ("a;b"), but it must
// match as a whole: "b" is not found in "ab", giving "ab; b". Without skipRepeat the repeat is
// kept.
TEST(JobBillingMemos, AppendItemMemoJoinsMemosOnce) {
  struct Case {
    const char* description;
    const char* memo;
    bool skipRepeat;
    const char* joined;
  } cases[] = {
      {"", "a", false, "a"},         {"a", "b", false, "a; b"},   {"a; b", "a", false, "a; b; a"},
      {"a; b", "b", true, "a; b"},   {"a;b", "b", true, "a;b"},   {"b", "b", true, "b"},
      {"ab", "b", true, "ab; b"},    {"a", "", false, "a"},
  };
  for (const Case& c : cases) EXPECT_EQ(AppendItemMemo(c.description, c.memo, c.skipRepeat), c.joined) << c.memo;
  // Joining would give 1015 + 2 + 8 = 1025 characters. A memo that does not fit is left out whole,
  // not cut short.
  const std::string full(1015, 'x');
  EXPECT_EQ(AppendItemMemo(full, "too long", false), full);
}

}  // namespace

/*
 * Tests the job and job sheet rules against a database built from the current schema, with fake
 * document services installed around each test. Helpers create records through the factory, set
 * fields directly and write them, so a test can start from any status. Rules are then checked on
 * the live record or, for SetJobStatus, on a freshly loaded one.
 */
#include "records/job.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/byte_order.h"
#include "foundation/dates.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/job_entry.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"

namespace {

using namespace record_test;

// Deletion privilege and flagging of new jobs keep the defaults of the base class. Job costing is
// a plain member, so a test can switch it off midway.
class FakeJobServices : public MJobServices {
 public:
  bool JobCostingInUse() override { return costing; }
  std::string DefaultWIPAccount() override { return "1500"; }
  double DefaultMarkup() override { return 12.5; }
  bool costing = true;
};

// Writes the two stored bytes without asking AcceptsFieldText, which is how a test gets an entry
// straight to PR.
void SetCode(CRecord& record, std::int16_t field, const char code[3]) {
  unsigned char bytes[2];
  WriteLittle16(bytes, TwoCharCode(code[0], code[1]));
  record.SetField(field, bytes);
}

class JobTest : public RecordDatabaseTest {
 protected:
  JobTest() : RecordDatabaseTest(&CurrentSchema()) {}
  void SetUp() override {
    RecordDatabaseTest::SetUp();
    // The services are a member of this fixture, so TearDown has to withdraw the pointer before
    // the fixture is destroyed.
    SetJobServices(&services);
  }
  void TearDown() override {
    SetJobServices(nullptr);
    RecordDatabaseTest::TearDown();
  }
  template <class T>
  Owned<T> New(std::int16_t table) {
    Owned<T> record(static_cast<T*>(NewRecordForTable(table)));
    record->AttachSelection(NewSelection(table));
    record->ownsSelection = 1;
    // Records start with their Clear defaults; AddJob and AddEntry then overwrite the status.
    record->Clear();
    return record;
  }
  // An endDate of 0 stands for a job without one. The returned object remains usable for further
  // changes and writes.
  Owned<CJob> AddJob(const std::string& code, const char status[3], Date1904 endDate = 0) {
    Owned<CJob> job = New<CJob>(kJobTable);
    SetText(*job, JobFields::Code, code);
    SetCode(*job, JobFields::Status, status);
    unsigned char bytes[4];
    WriteLittle32(bytes, endDate);
    job->SetField(JobFields::EndDate, bytes);
    EXPECT_EQ(job->Write(), noErr);
    return job;
  }
  Owned<CJobEntry> AddEntry(const std::string& job, const char status[3]) {
    Owned<CJobEntry> entry = New<CJobEntry>(kJobSheetTable);
    SetText(*entry, JobSheetFields::Job, job);
    SetCode(*entry, JobSheetFields::Status, status);
    EXPECT_EQ(entry->Write(), noErr);
    return entry;
  }
  // The stored job of the code.
  Owned<CJob> Stored(const std::string& code) {
    // A new record object is loaded, so expectations see what was written and not a value left in
    // memory.
    Owned<CJob> job = New<CJob>(kJobTable);
    Str255 text = {0};
    CToPStr(code.c_str(), text);
    std::vector<unsigned char> value(10, 0);
    CopyFieldValue(job->Field(JobFields::Code), text, value.data(), 10);
    job->selection->Search(kSearchNew, JobFields::Code, kRelationEqual, std::intptr_t(value.data()));
    // The search result above isn't tested; a missing job shows up here as a failed load.
    EXPECT_TRUE(job->LoadAt(0));
    return job;
  }

  FakeJobServices services;
};

TEST_F(JobTest, ANewJobIsAQuoteStartingTodayWithTheDocumentsDefaults) {
  Owned<CJob> job = New<CJob>(kJobTable);
  EXPECT_EQ(RawField16(*job, JobFields::Status), TwoCharCode('Q', 'U'));
  EXPECT_EQ(RawField32(*job, JobFields::StartDate), DateToday());
  EXPECT_DOUBLE_EQ(job->GetNumber(JobFields::Markup), 12.5);
  Str255 wip = {0};
  EXPECT_EQ(PStrToString(job->ShortFieldText(JobFields::WIPAccount, wip)), "1500");
  Str255 text = {2, 'O', 'P'};
  EXPECT_TRUE(job->AcceptsFieldText(JobFields::Status, text));
  // Shortening the length byte turns "OP" into "O", which is below the two characters a status
  // needs.
  text[0] = 1;
  EXPECT_FALSE(job->AcceptsFieldText(JobFields::Status, text));
}

TEST_F(JobTest, SetJobStatusReopensACompletedJobOnlyWhenAsked) {
  struct Case {
    const char* from;
    const char* to;
    bool keep;
    Date1904 endDate;
    const char* status;
    bool endIsToday;
  };
  // The end date 100 marks a date already present: it must survive both reopening and completing.
  // Only the case starting from 0 expects today.
  for (const Case& c : std::vector<Case>{{"CO", "OP", true, 100, "CO", false},
                                         {"CO", "OP", false, 100, "OP", false},
                                         {"OP", "CO", false, 0, "CO", true},
                                         {"OP", "CO", false, 100, "CO", false}}) {
    // Each case restarts the fixture, because SetJobStatus does nothing unless exactly one job has
    // the code J1.
    TearDown();
    SetUp();
    AddJob("J1", c.from, c.endDate);
    Str255 code = {2, 'J', '1'};
    SetJobStatus(code, c.to, c.keep);
    Owned<CJob> job = Stored("J1");
    EXPECT_EQ(RawField16(*job, JobFields::Status), TwoCharCode(c.status[0], c.status[1])) << c.from << c.to << c.keep;
    EXPECT_EQ(RawField32(*job, JobFields::EndDate), c.endIsToday ? DateToday() : c.endDate) << c.from << c.to;
  }
}

TEST_F(JobTest, ACompletedJobIsDeletedOnlyWithoutPendingEntries) {
  Owned<CJob> quote = AddJob("Q", "QU");
  Owned<CJob> open = AddJob("O", "OP");
  Owned<CJob> done = AddJob("D", "CO");
  EXPECT_TRUE(quote->CanDelete());
  EXPECT_FALSE(open->CanDelete());
  Owned<CJobEntry> entry = AddEntry("D", "PE");
  EXPECT_FALSE(done->CanDelete());
  // The same entry is rewritten as processed, which leaves job D with entries but none pending.
  SetCode(*entry, JobSheetFields::Status, "PR");
  ASSERT_EQ(entry->Write(), noErr);
  EXPECT_TRUE(done->CanDelete());
  // Without job costing the status no longer matters, so even the open job may go.
  services.costing = false;
  EXPECT_TRUE(open->CanDelete());
}

TEST_F(JobTest, AProcessedEntryKeepsItsDatePricesAndCostCentre) {
  Owned<CJobEntry> entry = AddEntry("J", "PR");
  Str255 text = {0};
  // "12" is a readable price, so for the two prices the refusal comes from the PR status and not
  // from the text.
  CToPStr("12", text);
  for (std::int16_t field : {JobSheetFields::CostPrice, JobSheetFields::SellPrice, JobSheetFields::CostCentre})
    EXPECT_FALSE(entry->AcceptsFieldText(field, text)) << field;
  EXPECT_FALSE(entry->CanDelete());
  // Works on the same object, turning it from PR into PE, after which deletion is allowed.
  entry->PrepareDuplicate();
  EXPECT_EQ(RawField16(*entry, JobSheetFields::Status), TwoCharCode('P', 'E'));
  EXPECT_TRUE(entry->CanDelete());
}

TEST_F(JobTest, AnEntrysCostAndSellPricesKeepOneSign) {
  Owned<CJobEntry> entry = AddEntry("J", "PE");
  SetMoney(*entry, JobSheetFields::CostPrice, 10);
  SetMoney(*entry, JobSheetFields::SellPrice, 12);
  Str255 text = {0};
  CToPStr("-5", text);
  EXPECT_FALSE(entry->AcceptsFieldText(JobSheetFields::CostPrice, text));
  // With the other price at 0 there is no sign to conflict with, so the -5 refused above now
  // passes.
  SetMoney(*entry, JobSheetFields::SellPrice, 0);
  EXPECT_TRUE(entry->AcceptsFieldText(JobSheetFields::CostPrice, text));
  CToPStr("a b@c", text);
  EXPECT_TRUE(entry->AcceptsFieldText(JobSheetFields::Units, text));
  // The text passed in was itself rewritten by the check.
  EXPECT_EQ(PStrToString(text), "A_B_C");
  // The PR text is matched without regard to case, and is accepted because the entry is still PE.
  CToPStr("pr", text);
  EXPECT_TRUE(entry->AcceptsFieldText(JobSheetFields::Status, text));
}

TEST_F(JobTest, TheClientPriceCodeIsAWithoutAClient) {
  Owned<CJob> job = AddJob("J", "OP");
  EXPECT_EQ(CurrentJobClientPriceCode(*job), 'A');
  Owned<CRecord> name = Attached(NewRecordForTable, kNameTable);
  SetText(*name, NameFields::Code, "CLIENT");
  SetText(*name, NameFields::ProductPricing, "C");
  // The client must be written because the price code is looked up by key in the database. The
  // job's Client is read from the record in memory, so setting it is enough.
  ASSERT_EQ(name->Write(), noErr);
  SetText(*job, JobFields::Client, "CLIENT");
  EXPECT_EQ(CurrentJobClientPriceCode(*job), 'C');
}

}  // namespace

// The jobs importer on a real document: open and quoted jobs, the work-in-progress account
// falling back to the document's default, codes worked out from the job sequence, and
// every check with its message (a bad line anywhere writes nothing).
#include "import/import_jobs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "documents/global.h"
#include "import/table_import_test_util.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"

namespace {

using namespace table_import;

class ImportJobsTest : public TableImportTest {
 protected:
  // The base set-up comes first because the chart, the default account and the names all go into
  // the document. ALPINE gets customer type 2 and supplier type 0, KIWIMET the reverse, so KIWIMET
  // exists but fails the customer check.
  void SetUp() override {
    TableImportTest::SetUp();
    AddChart("1350\tWork in Progress\tCA\t\t*\t\t\n");
    gGlobal->SetText("defaultJobWIPAcct", "1350");
    for (const auto& [code, customer] : {std::pair{"ALPINE", 2}, std::pair{"KIWIMET", 0}}) {
      OwnedRecord name = NewRecordOnSelection(kNameTable);
      name->Clear();
      SetTextField(*name, NameFields::Code, code);
      SetField16(*name, NameFields::CustomerType, std::uint16_t(customer));
      SetField16(*name, NameFields::SupplierType, std::uint16_t(2 - customer));
      ASSERT_EQ(name->Write(), noErr);
    }
  }
  // Code stands first because the worked-out test changes entries[0] to alter how the code is
  // made.
  static CMapList Map() {
    using namespace JobFields;
    return MapOf(kJobTable, {Code, Client, Quote, WIPAccount});
  }
  static std::string Job(const std::string& code, std::int16_t field) {
    Owned<CRecord> job = FindOneByCode(kJobTable, JobFields::Code, code);
    // "<missing>" keeps an absent job apart from a job whose field is empty.
    return job ? record_test::FieldText(*job, field) : "<missing>";
  }
};

// The map has no status column, so OP comes from the importer. J1 leaves its account blank and J3
// names an unknown one, which take different paths through the account check.
TEST_F(ImportJobsTest, JobsAreOpenOrQuotedWithAWorkInProgressLedger) {
  ASSERT_TRUE(Import<CImportJob>(Map(), "Code\tClient\tQuote\tWIP\n"
                                        "j1\talpine\t0\t\n"
                                        "J2\tALPINE\t5000\t1350\n"
                                        "J3\tALPINE\t0\tNOPE\n"))
      << (gMessages.empty() ? "" : gMessages.back());
  EXPECT_EQ(result.created, 3);
  // The file says "j1" and "alpine"; finding J1 with client ALPINE shows that both were put in
  // upper case.
  EXPECT_EQ(Job("J1", JobFields::Client), "ALPINE");
  EXPECT_EQ(Job("J1", JobFields::Status), "OP");
  EXPECT_EQ(Job("J1", JobFields::Flags), "1");
  EXPECT_EQ(Job("J2", JobFields::Flags), "2") << "a job with a quote";
  EXPECT_EQ(Job("J1", JobFields::WIPAccount), "") << "the default ledger stands behind an empty account";
  EXPECT_EQ(Job("J3", JobFields::WIPAccount), "1350") << "an account without a ledger gives way to the default";
  EXPECT_TRUE(Logged("Line 3: The Work-In-Progress account \xE2\x80\x9CNOPE-\xE2\x80\x9D is not valid. "
                     "Default account (1350) will be substituted."));
}

TEST_F(ImportJobsTest, WorkedOutCodesComeFromTheJobSequence) {
  CMapList map = Map();
  // Both lines have an empty code column, which would be an error if the code came from the
  // column. In the check pass both carry the same placeholder, which must not count as a repeated
  // code.
  map.entries[0].kind = kMapWorkItOut;
  ASSERT_TRUE(Import<CImportJob>(map, "Code\tClient\tQuote\tWIP\n\tALPINE\t0\t\n\tALPINE\t0\t\n"));
  OwnedRecord job = NewRecordOnSelection(kJobTable);
  std::set<std::string> codes;
  job->Selection()->SelectAll();
  for (std::int32_t i = 0; i < job->Selection()->Count(); ++i)
    if (job->LoadAt(i)) codes.insert(record_test::FieldText(*job, JobFields::Code));
  // A set drops duplicates, so a size of 2 proves that the two jobs got different codes.
  EXPECT_EQ(codes.size(), 2u);
  // The placeholder must not reach the table, neither as it stands nor trimmed and in upper case.
  EXPECT_EQ(codes.count(" valid") + codes.count("VALID") + codes.count(""), 0u);
}

TEST_F(ImportJobsTest, OneBadLineWritesNothing) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"GOOD1\tALPINE\t0\t", "Line 2: The code \xE2\x80\x9CGOOD1\xE2\x80\x9D is already in use."},
      {"\tALPINE\t0\t", "Line 2: The job code \xE2\x80\x9C\xE2\x80\x9D does not exist."},
      {"BAD\tKIWIMET\t0\t", "Line 2: The Name \xE2\x80\x9CKIWIMET\xE2\x80\x9D is not of the correct type."},
      {"BAD\t\t0\t", "Line 2: Name code missing."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Without this, a message left by an earlier case could satisfy Logged.
    gMessages.clear();
    EXPECT_FALSE(Import<CImportJob>(Map(), std::string("Code\tClient\tQuote\tWIP\nGOOD1\tALPINE\t0\t\n") + c.line +
                                               "\nGOOD2\tALPINE\t0\t\n"));
    EXPECT_TRUE(Logged(c.message)) << (gMessages.empty() ? "" : gMessages.front());
    // Zero shows that GOOD1, which came before the bad line, was held back too.
    EXPECT_EQ(Count(kJobTable), 0);
  }
}

// "Update if Exists": a code the table has updates its job with the map's columns (the
// description and quote here), the client and account it does not name staying as they were;
// a new code in the same file is added. Without the option the code is in use.
TEST_F(ImportJobsTest, UpdateIfExistsChangesTheJobsTheFileNames) {
  using namespace JobFields;
  // Sets up the job with a client and an account, so that the second import, whose map names
  // neither, can show that they survive.
  ASSERT_TRUE(Import<CImportJob>(MapOf(kJobTable, {Code, Client, Description, Quote, WIPAccount}),
                                 "Code\tClient\tDescription\tQuote\tWIP\nJ1\tALPINE\tFirst\t0\t1350\n"));
  ASSERT_TRUE(Import<CImportJob>(MapOf(kJobTable, {Code, Description, Quote}, kMapUpdateIfExists),
                                 "Code\tDescription\tQuote\nj1\tRenamed\t750\nJ2\tAdded\t0\n"))
      << (gMessages.empty() ? "" : gMessages.back());
  // j1 finds the job J1 and updates it; J2 finds none and is created, although the file gives it
  // no client.
  EXPECT_EQ(result.updated, 1);
  EXPECT_EQ(result.created, 1);
  EXPECT_EQ(Job("J1", Description), "Renamed");
  EXPECT_EQ(Job("J1", Quote), "750.00");
  EXPECT_EQ(Job("J1", Client), "ALPINE");
  EXPECT_EQ(Job("J1", WIPAccount), "1350");
  EXPECT_EQ(Job("J2", Description), "Added");
  EXPECT_EQ(Job("J2", Status), "OP");
  EXPECT_EQ(Count(kJobTable), 2);

  // Clears the log so that the message below can only come from this last import, which runs
  // without the update option. The description must still be "Renamed" afterwards.
  gMessages.clear();
  EXPECT_FALSE(Import<CImportJob>(MapOf(kJobTable, {Code, Client, Description}), "Code\tClient\tDescription\nJ1\tALPINE\tAgain\n"));
  EXPECT_TRUE(Logged("Line 1: The code \xE2\x80\x9CJ1\xE2\x80\x9D is already in use."))
      << (gMessages.empty() ? "" : gMessages.back());
  EXPECT_EQ(Job("J1", Description), "Renamed");
}

}  // namespace

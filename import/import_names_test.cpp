// The names importer on a real document: clean imports with their counts and sequence
// numbers, every check with its message and line number (a bad line anywhere leaves the
// document as it was), updates of existing names, code cleaning, worked-out and
// calculated values, comma-separated Windows-1252 text, and the Importing privilege.
#include "import/import_names.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "documents/document_test_util.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "platform/progress.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/privileges.h"
#include "records/record.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/parser_test_util.h"
#include "storage/plugin_folders.h"
#include "storage/text_file_memory.h"
#include "storage/text_io_test_util.h"

namespace {

using namespace record_test;

// Shared by the tests because the message callback is a plain function with no test object to
// write to. SetUp empties it, and a test that runs several imports clears it in between when it
// must tell their messages apart.
std::vector<std::string> gMessages;

// Keeps the texts flagged as errors and drops the rest. The importer's warnings come flagged too,
// as the code cleaning test finds them here.
void CollectMessage(bool isError, const char* text) {
  if (isError) gMessages.emplace_back(text);
}

class ImportNamesTest : public document_test::DocumentTest {
 protected:
  // The importers make the parser when there is none; it goes with the test.
  StTestParser parser;
  // The accounts go in before the messages are cleared and the callback is installed, so nothing
  // said while the document is built can reach a test. Their order matters: 1200 is the first
  // receivables account, so it is the one a defaulted or worked-out field must show, while a
  // stored 1300 proves that the file's own value was kept.
  void SetUp() override {
    DocumentTest::SetUp();
    New();
    AddAccount("1200", "AR");
    AddAccount("1300", "AR");
    AddAccount("2200", "AP");
    AddAccount("1000", "  ");
    gMessages.clear();
    MessageCallback = CollectMessage;
  }
  // The callback and the privilege hook are global, so both are taken out here. Otherwise the
  // refusal set by the privilege test would still hold in the next test.
  void TearDown() override {
    MessageCallback = nullptr;
    SetCheckPrivilegeHook(nullptr);
    DocumentTest::TearDown();
  }

  // The assertion ends only this helper when a write fails. The test itself goes on, so look for a
  // failure here before trusting later ones about control accounts.
  static void AddAccount(const std::string& code, const char system[3]) {
    OwnedRecord account = NewRecordOnSelection(kAccountTable);
    account->Clear();
    SetText(*account, AccountFields::Code, code);
    SetCode(*account, AccountFields::Type, "CA");
    SetCode(*account, AccountFields::System, system);
    ASSERT_EQ(account->Write(), noErr);
  }

  // A names map of these columns (format 2: the first line names the columns).
  static CMapList MapOf(const std::vector<std::int16_t>& fields, std::int16_t format = kFormatTabsWithNames,
                        std::uint16_t options = 0) {
    CMapList map;
    map.table = kNameTable;
    map.format = format;
    map.options = options;
    // Entries carry no column number: the first entry takes the first column, the second the next,
    // and so on. A test's field list must therefore be in the order of its text's columns.
    for (std::int16_t field : fields) map.entries.push_back({kNameTable, field, 0, kMapFromColumn, 0, std::nullopt});
    return map;
  }
  static CMapList StandardMap(std::uint16_t options = 0) {
    using namespace NameFields;
    // Must stay in step with Header() and with the data lines, which hold ten values in this
    // order. A field added in the middle shifts the values after it into the wrong fields.
    return MapOf({Code, Name, CustomerType, SupplierType, RecAccount, PayAccount, ProductPricing,
                  CustPromptPaymentDiscount, SuppPromptPaymentDiscount, Comment},
                 kFormatTabsWithNames, options);
  }
  static std::string Header() { return "Code\tName\tCustType\tSuppType\tRec\tPay\tPricing\tCDisc\tSDisc\tComment\n"; }

  bool Import(const CMapList& map, const std::string& content, bool importAfterCheck = true) {
    // The map is handed over before the importer is made and run. The result is reset as well, so
    // counts from an earlier run in the same test cannot pass for this one's.
    HandOverImportMap(map);
    result = ImportResult();
    result.importAfterCheck = importAfterCheck;
    CMemTextFile* source = MemTextFileWith(content);
    Owned<CImportNames> importer(new CImportNames);
    importer->OpenSource(source);
    const bool ok = importer->Run(result);
    // The path is asked of the importer, so it is copied before the importer goes. The source is
    // disposed of last, by this helper, once no importer can still be reading it.
    errorLog = importer->ErrorLogPath();
    importer.reset();
    source->Dispose();
    return ok;
  }

  // Every name as its sequence number and whole text, with the table's next number.
  static std::map<std::uint32_t, std::string> Names() {
    OwnedRecord name = NewRecordOnSelection(kNameTable);
    std::map<std::uint32_t, std::string> names;
    name->Selection()->SelectAll();
    for (std::int32_t i = 0; i < name->Selection()->Count(); ++i) {
      EXPECT_TRUE(name->LoadAt(i));
      names[name->Selection()->CurrentSequenceNumber()] = name->AsText(true);
    }
    // Slot 0 holds the next sequence number. Comparing two of these maps therefore also catches a
    // run that left no name behind but used up a number.
    names[0] = std::to_string(name->Selection()->NextSequenceNumber());
    return names;
  }
  static std::string NameField(const std::string& code, std::int16_t field) {
    OwnedRecord name = NewRecordOnSelection(kNameTable);
    Str255 stored = {0};
    StringToPStr(code, stored);
    std::vector<unsigned char> key(stored, stored + 256);
    // Gives the marker unless exactly one name has the code, so a code stored twice shows up as a
    // failure too instead of as the first match.
    if (name->Selection()->SearchField(kSearchNew, NameFields::Code, kRelationEqual, key.data(), nullptr) != noErr ||
        name->Selection()->Count() != 1 || !name->LoadAt(0))
      return "<missing>";
    return FieldText(*name, field);
  }
  // Fields of names by code, each with the text it must hold.
  struct FieldCase {
    const char* code;
    std::int16_t field;
    std::string text;
  };
  static void ExpectFields(const std::vector<FieldCase>& cases) {
    // The code and field number are added to the failure text, since the line number alone would
    // be the same for every case.
    for (const FieldCase& c : cases) EXPECT_EQ(NameField(c.code, c.field), c.text) << c.code << " field " << c.field;
  }
  static std::uint32_t NextNameSequence() {
    OwnedRecord name = NewRecordOnSelection(kNameTable);
    return name->Selection()->NextSequenceNumber();
  }

  ImportResult result;
  std::string errorLog;  // the last run's error log path
};

TEST_F(ImportNamesTest, CleanFileCreatesEveryNameWithItsSequenceNumbers) {
  const std::uint32_t first = NextNameSequence();
  // The values are chosen to be changed on the way in: the price code b must be stored as B, and
  // the vertical tab in the comment as a return, which could not stand in the text itself without
  // ending the line.
  ASSERT_TRUE(Import(StandardMap(), Header() +
                                        "ACME\tAcme Ltd\t2\t0\t1300\t\tb\t5\t0\tLong\vcomment\n"
                                        "BETA\tBeta & Co\t0\t2\t\t2200\tA\t0\t0\t\n"
                                        "GAMMA\tGamma\t0\t0\t\t\tC\t0\t0\t\n"));
  EXPECT_EQ(result.created, 3);
  EXPECT_EQ(result.updated, 0);
  EXPECT_EQ(result.errors, 0);
  EXPECT_EQ(result.firstNewSequence, first);
  // The next number is one past the last one used: three names starting at first take first, first
  // + 1 and first + 2.
  EXPECT_EQ(result.nextSequence, first + 3);
  using namespace NameFields;
  ExpectFields({{"ACME", Name, "Acme Ltd"},
                {"ACME", RecAccount, "1300"},
                {"ACME", ProductPricing, "B"},
                {"ACME", Comment, "Long\rcomment"},
                // Empty control accounts get the first account of their kind when written.
                {"GAMMA", RecAccount, "1200"},
                {"GAMMA", PayAccount, "2200"},
                {"BETA", SupplierType, "2"}});
}

// Each bad line sits between two good ones; the run names it and writes nothing at all.
TEST_F(ImportNamesTest, OneBadLineWritesNothingAndNamesTheLine) {
  // Puts OLD on file, so the first case meets a code of the document, while the second meets one
  // accepted a line earlier in the same text.
  ASSERT_TRUE(Import(StandardMap(), Header() + "OLD\tOld name\t0\t0\t\t\tA\t0\t0\t\n"));
  struct Case {
    const char* line;
    const char* message;
  };
  // An empty control account is an error only for a type of 2; with type 0 it passes, as the GOOD
  // lines show. An account that is given is checked even for type 0, so 2200 is refused as a
  // receivables account.
  const Case cases[] = {
      {"OLD\tSame code as on file\t0\t0\t\t\tA\t0\t0\t", "Line 2: The code “OLD” is already in use."},
      {"GOOD1\tTwice in the file\t0\t0\t\t\tA\t0\t0\t", "Line 2: The code “GOOD1” is already in use."},
      {"\tNo code\t0\t0\t\t\tA\t0\t0\t", "Line 2: Name code missing."},
      {"DEBT\tDebtor without account\t2\t0\t\t\tA\t0\t0\t",
       "Line 2: The Accounts Receivable control account is not valid—missing or wrong type."},
      {"DEBT\tPayables as receivables\t0\t0\t2200\t\tA\t0\t0\t",
       "Line 2: The Accounts Receivable control account is not valid—missing or wrong type."},
      {"CRED\tCreditor without account\t0\t2\t\t\tA\t0\t0\t",
       "Line 2: The Accounts Payable control account is not valid—missing or wrong type."},
      {"TYPE\tWrong type\t3\t0\t\t\tA\t0\t0\t", "Line 2: The Name “TYPE” is not of the correct type."},
      {"PRICE\tPrice code G\t0\t0\t\t\tG\t0\t0\t", "Line 2: Price Code must be A, B, C, D, E or F."},
  };
  const auto before = Names();
  for (const Case& c : cases) {
    gMessages.clear();
    EXPECT_FALSE(Import(StandardMap(), Header() + "GOOD1\tFirst\t0\t0\t\t\tA\t0\t0\t\n" + c.line +
                                           "\nGOOD2\tLast\t0\t0\t\t\tA\t0\t0\t\n"))
        << c.line;
    // Looks for the message among those reported, so a case does not depend on being the only
    // complaint about its line.
    EXPECT_NE(std::find(gMessages.begin(), gMessages.end(), c.message), gMessages.end()) << c.line;
    EXPECT_EQ(result.created, 0);
    EXPECT_EQ(Names(), before) << c.line;
  }
}

TEST_F(ImportNamesTest, TaxCodeAndCurrencyAreChecked) {
  using namespace NameFields;
  const CMapList map = MapOf({Code, TaxCode, Currency, ProductPricing});
  const auto before = Names();
  // Two bad lines in one run, each with its own message, show that a failed check does not end the
  // pass: the user gets the faults of the whole text at once.
  EXPECT_FALSE(Import(map, "Code\tTax\tCur\tP\nTAX\tZZ9\t\tA\nCUR\t\tXYZ\tA\n"));
  EXPECT_NE(std::find(gMessages.begin(), gMessages.end(), "Line 1: The Tax Code “ZZ9” does not exist."), gMessages.end());
  EXPECT_NE(std::find(gMessages.begin(), gMessages.end(), "Line 2: Currency error"), gMessages.end());
  EXPECT_EQ(Names(), before);
}

TEST_F(ImportNamesTest, MalformedLineStopsTheRunAndWritesNothing) {
  using namespace NameFields;
  const auto before = Names();
  EXPECT_FALSE(Import(MapOf({Code, Name, ProductPricing}, kFormatMergeFile),
                      "Code,Name,P\nONE,\"One\",A\nTWO,\"Open quote,A\nTHREE,Three,A\n"));
  EXPECT_EQ(gMessages, std::vector<std::string>{"Line 2: Invalid record format."});
  EXPECT_EQ(Names(), before);
}

TEST_F(ImportNamesTest, CommaSeparatedWindows1252TextImportsAsUTF8) {
  using namespace NameFields;
  // This format has no line of column names, so both lines are data. The quoted name tests three
  // things together: a comma that does not split the field, doubled quotes that become single
  // ones, and the bytes E9 and F4 that become é and ô in UTF-8.
  ASSERT_TRUE(Import(MapOf({Code, Name, ProductPricing}, kFormatCommas),
                     "SMI,\"Smith, J\xE9r\xF4me \"\"JJ\"\"\",A\r\nOTH,Other,A\r\n"));
  EXPECT_EQ(result.created, 2);
  EXPECT_EQ(NameField("SMI", Name), "Smith, Jérôme \"JJ\"");
  EXPECT_EQ(NameField("OTH", Name), "Other");
}

TEST_F(ImportNamesTest, UpdateIfExistsUpdatesKnownCodesAndCreatesTheRest) {
  ASSERT_TRUE(Import(StandardMap(), Header() + "ACME\tAcme Ltd\t2\t0\t1300\t\tA\t0\t0\told\n"));
  // Taken after the first import, so it is the number NEWCO must get. The updated ACME must not
  // count as the first new name.
  const std::uint32_t first = NextNameSequence();
  // A customer type of 1 does not take the debtor status away.
  ASSERT_TRUE(Import(StandardMap(kMapUpdateIfExists), Header() + "ACME\tAcme Limited\t1\t0\t\t\tD\t0\t0\tnew\n"
                                                                 "NEWCO\tNew Co\t0\t0\t\t\tA\t0\t0\t\n"));
  EXPECT_EQ(result.updated, 1);
  EXPECT_EQ(result.created, 1);
  EXPECT_EQ(result.firstNewSequence, first);
  using namespace NameFields;
  // The second text leaves the receivables account empty. ACME keeps 1300, where filling in the
  // default again would have given 1200.
  ExpectFields({{"ACME", Name, "Acme Limited"},
                {"ACME", CustomerType, "2"},
                {"ACME", RecAccount, "1300"},
                {"ACME", ProductPricing, "D"},
                {"ACME", Comment, "new"},
                {"NEWCO", Name, "New Co"}});
}

TEST_F(ImportNamesTest, CodesAreCleanedAndDiscountsClamped) {
  // The first code needs capitals and two replacements: ab c@d becomes AB_C_D. The second has 16
  // letters and is cut to 11, LONGERTHANE. The discounts of 150 and -5 must end at the limits 99
  // and 0.
  ASSERT_TRUE(Import(StandardMap(), Header() + "ab c@d\tWildcards\t0\t0\t\t\ta\t150\t-5\t\n"
                                               "LONGERTHANELEVEN\tLong code\t0\t0\t\t\tA\t0\t0\t\n"));
  EXPECT_EQ(NameField("AB_C_D", NameFields::Name), "Wildcards");
  EXPECT_EQ(NameField("AB_C_D", NameFields::ProductPricing), "A");
  // Only the leading digits are compared, so the test does not depend on how many decimals the
  // field's text shows.
  EXPECT_EQ(NameField("AB_C_D", NameFields::CustPromptPaymentDiscount).substr(0, 2), "99");
  EXPECT_EQ(NameField("AB_C_D", NameFields::SuppPromptPaymentDiscount).substr(0, 1), "0");
  EXPECT_EQ(NameField("LONGERTHANE", NameFields::Name), "Long code");
  // Warnings are reported (in both passes for the wildcards) but the lines are written.
  EXPECT_NE(std::find(gMessages.begin(), gMessages.end(),
                      "Line 1: The Code field had spaces or wildcards. They will be converted to underscores."),
            gMessages.end());
  EXPECT_NE(std::find(gMessages.begin(), gMessages.end(), "Line 2: The Code field is too long. It will be truncated."),
            gMessages.end());
}

TEST_F(ImportNamesTest, WorkedOutAndCalculatedValues) {
  using namespace NameFields;
  CMapList map = MapOf({Name, Code, Contact, ProductPricing});
  // The code is made from the name and the contact from an expression, so the x in both columns
  // must not turn up in the record. In the expression _1 is the text of the first column, which
  // gives Dear Smith & Co.
  map.entries[1].kind = kMapWorkItOut;
  map.entries[2].kind = kMapCalculatedBefore;
  map.entries[2].text = "\"Dear \" + _1";
  // The last two entries stand beyond the four columns and take nothing from the text. They depend
  // on each other: the fixed type 2 demands a receivables account, and the worked-out 1200
  // supplies it.
  map.entries.push_back({kNameTable, RecAccount, 0, kMapWorkItOut, 0, std::nullopt});
  map.entries.push_back({kNameTable, CustomerType, 0, kMapFixedValue, 0, std::string("2")});
  ASSERT_TRUE(Import(map, "Name\tCode\tContact\tP\nSmith & Co\tx\tx\tA\n"));
  OwnedRecord name = NewRecordOnSelection(kNameTable);
  name->Selection()->SelectAll();
  ASSERT_EQ(name->Selection()->Count(), 1);
  ASSERT_TRUE(name->LoadAt(0));
  // Only the first three letters are fixed here; what follows them in a worked-out code is left
  // open.
  EXPECT_EQ(FieldText(*name, Code).substr(0, 3), "SMI");
  EXPECT_EQ(FieldText(*name, Contact), "Dear Smith & Co");
  EXPECT_EQ(FieldText(*name, RecAccount), "1200");

  // A calculation that does not parse fails its line.
  const auto before = Names();
  // The plus sign has no right-hand side, so the expression cannot be parsed. The map is otherwise
  // the one that has just succeeded, which leaves the expression as the only cause of failure.
  map.entries[2].text = "_1 +";
  EXPECT_FALSE(Import(map, "Name\tCode\tContact\tP\nJones\tx\tx\tA\n"));
  EXPECT_NE(std::find(gMessages.begin(), gMessages.end(), "Line 1: Error in Use Value expression"), gMessages.end());
  EXPECT_EQ(Names(), before);
}

TEST_F(ImportNamesTest, RefusedWithoutTheImportingPrivilege) {
  // Refuses the one privilege and grants the others, so a failure cannot come from some other
  // check. The message carries no line number.
  SetCheckPrivilegeHook([](std::int16_t privilege, bool) { return privilege != kImportingPrivilege; });
  const auto before = Names();
  EXPECT_FALSE(Import(StandardMap(), Header() + "ACME\tAcme\t0\t0\t\t\tA\t0\t0\t\n"));
  EXPECT_EQ(gMessages, std::vector<std::string>{"Privilege violation"});
  EXPECT_EQ(Names(), before);
}

// "Skip Bad Records" imports in one pass: the good lines are written, the bad ones are kept,
// after the line of column names, in a private file of the Documents folder, and counted.
// A run asked only to check still writes nothing.
TEST_F(ImportNamesTest, SkipBadRecordsImportsTheGoodLinesAndKeepsTheBadOnes) {
  // The rejected lines are kept in this folder, so it has to exist before the run. HOME must be
  // set, as a null pointer cannot be made into a string.
  std::filesystem::create_directories(std::string(std::getenv("HOME")) + "/Documents");
  const auto before = Names();
  // Header() ends in a bare newline; this one ends in CR LF like the lines below, because the kept
  // file is later compared byte for byte, line ends included.
  const std::string header = "Code\tName\tCustType\tSuppType\tRec\tPay\tPricing\tCDisc\tSDisc\tComment\r\n";
  const std::string text = header +
                           "GOOD\tGood\t0\t0\t\t\tA\t0\t0\t\r\n"
                           "BAD1\tBad\t0\t0\t\t\tG\t0\t0\t\r\n"
                           "GOOD2\tGood\t0\t0\t\t\tA\t0\t0\t\r\n"
                           "BAD2\tBad\t7\t0\t\t\tA\t0\t0\t\r\n";
  EXPECT_FALSE(Import(StandardMap(kMapSkipBadRecords), text, false)) << "a check reports the bad lines";
  EXPECT_EQ(Names(), before);

  // Import() is not used here because it lets go of the importer without asking for RejectsPath().
  HandOverImportMap(StandardMap(kMapSkipBadRecords));
  result = ImportResult();
  CMemTextFile* source = MemTextFileWith(text);
  Owned<CImportNames> importer(new CImportNames);
  importer->OpenSource(source);
  // The answer is false although two names are written, so with this option a false result does
  // not mean that nothing changed. The counts tell the two apart.
  EXPECT_FALSE(importer->Run(result));
  const std::string rejects = importer->RejectsPath();
  importer.reset();
  source->Dispose();
  EXPECT_EQ(result.created, 2);
  EXPECT_EQ(result.rejected, 2);
  // Slot 0 is in both maps and cancels out, so the difference is the two good names.
  EXPECT_EQ(Names().size(), before.size() + 2);
  for (const char* code : {"GOOD", "GOOD2"}) EXPECT_EQ(NameField(code, NameFields::Name), "Good") << code;
  for (const char* code : {"BAD1", "BAD2"}) EXPECT_EQ(NameField(code, NameFields::Name), "<missing>") << code;
  ASSERT_FALSE(rejects.empty());
  std::ifstream in(rejects, std::ios::binary);
  const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, header + "BAD1\tBad\t0\t0\t\t\tG\t0\t0\t\r\nBAD2\tBad\t7\t0\t\t\tA\t0\t0\t\r\n");
  // The mask leaves just the permission bits, which must be exactly read and write for the owner.
  EXPECT_EQ(std::filesystem::status(rejects).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(ImportNamesTest, CheckOnlyRunWritesNothing) {
  const auto before = Names();
  // The text has no faults, so the run succeeds; the unchanged map, slot 0 included, shows that
  // not even a sequence number was taken.
  EXPECT_TRUE(Import(StandardMap(), Header() + "ACME\tAcme\t0\t0\t\t\tA\t0\t0\t\n", false));
  EXPECT_EQ(Names(), before);
}

// A run with a result on a program with windows writes its messages to a private error log
// in the custom Scripts folder, replacing the log of an earlier run; a clean run makes none.
TEST_F(ImportNamesTest, FailedRunWritesTheErrorLogAndACleanOneDoesNot) {
  HeadlessFlag = false;
  // The importer does not make this folder itself; without it no log is written, as the next test
  // shows.
  ASSERT_TRUE(EnsureCustomPluginsFolder());
  const std::filesystem::path expected =
      std::filesystem::path(PlugInFolderSpec(PlugInFolder::CustomScripts).GetPathString()) / "Scripted Import Error Log.txt";
  {
    std::ofstream stale(expected);
    stale << "an earlier run's messages, much longer than this run's\r";
  }
  // Others may read the stale file at first. The check for owner-only access further down then
  // proves that the run tightens the access instead of keeping what the old file had.
  std::filesystem::permissions(expected, std::filesystem::perms(0644));

  EXPECT_FALSE(Import(StandardMap(), Header() + "\tNo code\t0\t0\t\t\tA\t0\t0\t\nPRICE\tP\t0\t0\t\t\tG\t0\t0\t\n"));
  ASSERT_EQ(errorLog, expected.string());
  std::ifstream in(errorLog, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Comparing the whole content shows that nothing of the earlier log is left. Each message ends
  // in a return, not a newline.
  EXPECT_EQ(written, "Line 1: Name code missing.\rLine 2: Price Code must be A, B, C, D, E or F.\r");
  EXPECT_EQ(result.errors, 2);
  EXPECT_EQ(std::filesystem::status(expected).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // The messages still reach the program log, from which the shared import operation answers.
  EXPECT_NE(std::find(gMessages.begin(), gMessages.end(), "Line 1: Name code missing."), gMessages.end());

  // With the log of the failed run out of the way, a file found after the clean run could only
  // have come from that run.
  std::filesystem::remove(expected);
  EXPECT_TRUE(Import(StandardMap(), Header() + "ACME\tAcme\t0\t0\t\t\tA\t0\t0\t\n"));
  EXPECT_EQ(errorLog, "");
  EXPECT_FALSE(std::filesystem::exists(expected));
}

// Without a log file the messages go to the program log alone: headless runs make none, and
// a Scripts folder that is missing is named in the log once.
TEST_F(ImportNamesTest, ErrorLogIsLeftOutHeadlessOrWithoutTheScriptsFolder) {
  // Two bad lines are needed: the second one shows that the complaint about the missing folder is
  // not repeated with each message.
  const std::string bad = Header() + "\tNo code\t0\t0\t\t\tA\t0\t0\t\n\tAgain\t0\t0\t\t\tA\t0\t0\t\n";
  EXPECT_FALSE(Import(StandardMap(), bad));
  EXPECT_EQ(errorLog, "");
  EXPECT_EQ(gMessages, (std::vector<std::string>{"Line 1: Name code missing.", "Line 2: Name code missing."}));

  HeadlessFlag = false;
  gMessages.clear();
  EXPECT_FALSE(Import(StandardMap(), bad));
  EXPECT_EQ(errorLog, "");
  ASSERT_EQ(gMessages.size(), 3u);
  // A test for the beginning of the text, since the path that follows differs from machine to
  // machine. The complaint comes after the first line's message, when the log is first wanted, and
  // is not counted in result.errors.
  EXPECT_EQ(gMessages[1].rfind("Failed to create import error log at: ", 0), 0u) << gMessages[1];
  EXPECT_EQ(gMessages[2], "Line 2: Name code missing.");
  EXPECT_EQ(result.errors, 2);
}

// The run moves the bar of a progress window that is open already and leaves it open; its
// Stop button ends the run before anything is written.
TEST_F(ImportNamesTest, RunDrivesTheOpenProgressWindowAndHonoursStop) {
  const std::string content = Header() + "ACME\tAcme\t0\t0\t\t\tA\t0\t0\t\n";
  StartProgress(1, 0, 0);
  ASSERT_TRUE(Import(StandardMap(), content));
  ASSERT_NE(gProgress, nullptr);
  // The text is read twice, once to check and once to write, and the bar advances by its length
  // each time: a text of 100 bytes ends at 200.
  EXPECT_EQ(gProgress->mValue, std::int32_t(2 * content.size()));

  const auto before = Names();
  // Stop is pressed before the run starts, so the importer must notice it during its work and give
  // up on a text that has no faults.
  PressProgressStop();
  EXPECT_FALSE(Import(StandardMap(), Header() + "BETA\tBeta\t0\t0\t\t\tA\t0\t0\t\n"));
  EXPECT_EQ(Names(), before);
  ASSERT_NE(gProgress, nullptr);
  EndProgress();
  EXPECT_EQ(gProgress, nullptr);
}

}  // namespace

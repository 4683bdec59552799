// The XML and JSON exports of a selection, judged by xmllint (well-formed, values read back
// by XPath) and jq: every table, awkward texts, the verbose and terse forms of names and of
// a transaction with a system line, ranges, number forms, withheld fields and a failed write.
#include "export/selection_xml_export.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <string>

#include "accounting/detail_lines.h"
#include "export/export_access.h"
#include "export/export_test_util.h"
#include "records/transaction.h"
#include "script/builtins/json_xml_conversion.h"
#include "storage/file.h"
#include "storage/xml_writer.h"

namespace {

using namespace export_test;
using record_test::SetMoney;

// Each test builds records, exports a selection to a file and then questions that file through
// xmllint or as raw text, so the exporter is judged by an independent XML parser and not by its
// own reader.
class XMLExportTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    // A skip raised in SetUp also keeps the test body from running, so no test of this fixture
    // needs its own check for xmllint.
    if (!HaveTool("xmllint")) GTEST_SKIP() << "xmllint missing";
  }

  // Exports the selection to name; the path written, or "" when the export failed.
  std::string Export(CSelection& selection, const std::string& name, bool terse, std::int32_t start = 0,
                     std::int32_t limit = INT32_MAX, std::int32_t omitted = 0) {
    // Only the path leaves this function, because the checks open the finished file by name.
    Owned<CTextFile> file = FileNamed(name);
    if (!ExportSelectionAsXML(selection, file.get(), terse, start, limit, omitted)) return "";
    return PathOf(name);
  }

  // string() yields the text of the first matching node and "" when nothing matches, so an absent
  // element and an empty one look alike; tests of absence therefore use count(). At most one
  // trailing newline is dropped, as xmllint ends its output with one.
  static std::string XPath(const std::string& path, const std::string& expression) {
    std::string value = RunTool({"xmllint", "--xpath", "string(" + expression + ")", path});
    if (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }
  static bool WellFormed(const std::string& path) { return RunOracle({"xmllint", "--noout", path}).has_value(); }
};

// A transaction of the type with a user line and a system line.
void AddTransactionWithSystemLine(const char* type) {
  OwnedRecord transaction = NewRecordOnSelection(kTransactionTable);
  transaction->Clear();
  record_test::SetText(*transaction, TransactionFields::OurRef, "INV1");
  record_test::SetText(*transaction, TransactionFields::Type, type);
  // In a helper, ASSERT leaves only the helper: the calling test runs on with whatever was stored
  // so far.
  ASSERT_EQ(transaction->Write(), noErr);
  // The sequence number is read after the write and stored in each line's ParentSeq, the field by
  // which WriteDetailLines finds the lines of a transaction.
  const auto parent = std::int32_t(transaction->Selection()->CurrentSequenceNumber());
  // Sort is the export order, so the user line (4000-, credit 100) is detail[1] and the system
  // line (2200-, credit 15) is detail[2].
  for (std::int16_t sort = 1; sort <= 2; ++sort) {
    OwnedRecord line = NewRecordOnSelection(kDetailTable);
    line->Clear();
    line->SetField(DetailFields::ParentSeq, &parent);
    line->SetField(DetailFields::Sort, &sort);
    record_test::SetText(*line, DetailFields::Account, sort == 1 ? "4000-" : "2200-");
    SetMoney(*line, DetailFields::Credit, sort == 1 ? 100.0 : 15.0);
    if (sort == 2) {
      // This flag alone makes the second line a system line: terse leaves the line out, verbose
      // marks its element system="true".
      const std::uint16_t flags = kLineSystem;
      line->SetField(DetailFields::Flags, &flags);
    }
    ASSERT_EQ(line->Write(), noErr);
  }
}

TEST_F(XMLExportTest, EveryTableExportsWellFormedInBothForms) {
  for (const AwkwardName& name : AwkwardNames()) AddAwkwardName(name);
  AddTransactionWithSystemLine("DI");
  for (std::int16_t table = 0; table < kCurrentTableCount; ++table) {
    Owned<CSelection> selection = All(table);
    for (bool terse : {false, true}) {
      SCOPED_TRACE(testing::Message() << "table " << table << (terse ? " terse" : " verbose"));
      const std::string path = Export(*selection, "t" + std::to_string(table) + ".xml", terse);
      ASSERT_FALSE(path.empty());
      EXPECT_TRUE(WellFormed(path));
      // The count attribute is written before any record, so it is compared with the selection
      // here and the elements really present are counted separately below. Tables without records
      // must give 0 for both.
      EXPECT_EQ(XPath(path, "/table/@count"), std::to_string(selection->Count()));
      EXPECT_EQ(XPath(path, "count(/table/*)"), std::to_string(selection->Count()));
    }
  }
}

TEST_F(XMLExportTest, AwkwardTextsReadBack) {
  const std::vector<AwkwardName> names = AwkwardNames();
  for (const AwkwardName& name : names) AddAwkwardName(name);
  Owned<CSelection> selection = All(kNameTable);
  const std::string path = Export(*selection, "names.xml", true);
  ASSERT_TRUE(WellFormed(path));
  // TAB, CR and LF travel as character references; other control bytes cannot be in XML.
  for (const AwkwardName& name : names) {
    std::string expected;
    for (char c : name.name) {
      // Without the cast, a platform with signed char would see byte 0xC3 as -61, below 32, and
      // wrongly drop it from the expected text.
      if (static_cast<unsigned char>(c) >= 32 || c == '\t' || c == '\n' || c == '\r') expected += c;
    }
    // Records are looked up by code, not position, so the codes must be unique and free of
    // apostrophes, which would end the quoted XPath string.
    const std::string at = "/table/name[code='" + std::string(name.code) + "']";
    EXPECT_EQ(XPath(path, at + "/name"), expected) << name.code;
    EXPECT_EQ(XPath(path, at + "/comment"), LongText()) << name.code;
  }
  // A parser turns the reference back into a TAB, so only the raw file shows which spelling was
  // written.
  EXPECT_NE(ReadTextFile(path).find("left&#9;right"), std::string::npos);
}

TEST_F(XMLExportTest, VerboseNamesCarryEveryVisibleFieldAndFlagTheUnimportable) {
  AddAwkwardName({"A1", "First"});
  AddAwkwardName({"B2", "Second"});
  Owned<CSelection> selection = All(kNameTable);
  const std::string path = Export(*selection, "verbose.xml", false);
  ASSERT_TRUE(WellFormed(path));
  EXPECT_EQ(XPath(path, "concat(/table/@name, ' ', /table/@count, ' ', /table/@start, ' ', /table/@found)"),
            "Name 2 0 2");
  EXPECT_EQ(XPath(path, "count(/table/@omitted)"), "0");
  // Code is in the names' default import map; the maintained balance is not.
  EXPECT_EQ(XPath(path, "count(/table/name/code[@system])"), "0");
  EXPECT_EQ(XPath(path, "/table/name[1]/dbalance/@system"), "true");
  // A zero balance still has the text 0.00; only the terse form drops values that do not count as
  // present.
  EXPECT_EQ(XPath(path, "/table/name[1]/dbalance"), "0.00");
  // Hidden fields, the slot and FREE are never written.
  EXPECT_EQ(XPath(path, "count(/table/name[1]/slot | /table/name[1]/free | /table/name[1]/splitamount)"), "0");
  EXPECT_EQ(XPath(path, "count(/table/name[1]/sequencenumber)"), "1");
}

TEST_F(XMLExportTest, TransactionLinesNestInTheirTransaction) {
  AddTransactionWithSystemLine("DI");
  Owned<CSelection> selection = All(kTransactionTable);
  const std::string terse = Export(*selection, "terse.xml", true);
  ASSERT_TRUE(WellFormed(terse));
  EXPECT_EQ(XPath(terse, "/table/transaction/subfile/@name"), "Detail");
  // Terse: the system line and empty fields go; the derived net of the user line stays and
  // the debit and credit it derives from are system fields.
  EXPECT_EQ(XPath(terse, "count(//detail)"), "1");
  // The derived net of a DI line is its credit, here 100. It is written outside the system-field
  // rule, so it survives although the credit itself is left out.
  EXPECT_EQ(XPath(terse, "//detail/detail.net"), "100.00");
  EXPECT_EQ(XPath(terse, "count(//detail/detail.credit | //detail/detail.debit)"), "0");
  EXPECT_EQ(XPath(terse, "count(/table/transaction/theirref)"), "0");
  // The helper never sets this field, yet terse keeps it only if it holds a value by the time of
  // the export.
  EXPECT_EQ(XPath(terse, "count(/table/transaction/lastmodifiedtime)"), "1");

  const std::string verbose = Export(*selection, "verbose.xml", false);
  ASSERT_TRUE(WellFormed(verbose));
  EXPECT_EQ(XPath(verbose, "count(//detail)"), "2");
  EXPECT_EQ(XPath(verbose, "//detail[2]/@system"), "true");
  // Only user lines are written with importableOnly on. The fields inside the system line carry no
  // system attribute of their own and get no derived net; the mark sits on its detail element.
  EXPECT_EQ(XPath(verbose, "//detail[1]/detail.credit/@system"), "true");
  EXPECT_EQ(XPath(verbose, "//detail[1]/detail.account"), "4000-");
}

TEST_F(XMLExportTest, TransactionOfAnUnknownTypeExportsWithoutDerivedNet) {
  // ZZ matches no branch of WriteDerivedNet, which then returns without writing, while both lines
  // must still appear.
  AddTransactionWithSystemLine("ZZ");
  Owned<CSelection> selection = All(kTransactionTable);
  const std::string path = Export(*selection, "zz.xml", false);
  ASSERT_TRUE(WellFormed(path));
  EXPECT_EQ(XPath(path, "count(//detail.net)"), "0");
  EXPECT_EQ(XPath(path, "count(//detail)"), "2");
}

TEST_F(XMLExportTest, RangesAreClampedToTheSelection) {
  for (const char* code : {"A", "B", "C"}) AddAwkwardName({code, code});
  Owned<CSelection> selection = All(kNameTable);
  struct Range {
    std::int32_t start, limit;
    const char* count;
    const char* first;
  };
  // With three records, start -5 becomes 0 before the limit applies, so limit 2 gives A and B.
  // Start 2 with INT32_MAX must be cut to one record without overflowing, start 3 is already past
  // the end, and a negative limit counts as none.
  const Range ranges[] = {{1, 1, "1", "B"}, {-5, 2, "2", "A"}, {2, INT32_MAX, "1", "C"}, {3, 5, "0", ""}, {0, -1, "0", ""}};
  for (const Range& r : ranges) {
    const std::string path = Export(*selection, "range.xml", true, r.start, r.limit, 7);
    ASSERT_TRUE(WellFormed(path));
    EXPECT_EQ(XPath(path, "/table/@count"), r.count) << r.start;
    EXPECT_EQ(XPath(path, "/table/@omitted"), "7");
    EXPECT_EQ(XPath(path, "/table/name[1]/code"), r.first) << r.start;
  }
}

TEST_F(XMLExportTest, DoublesBelowOneCarrySixteenDecimals) {
  // The three values are exact in binary, so the printed digits have no rounding tail. -0.25 shows
  // that the magnitude, not the sign, selects sixteen decimals, and 2.5 gets six. None is 0, which
  // terse would omit.
  for (double split : {0.5, 2.5, -0.25}) {
    OwnedRecord record = NewRecordOnSelection(kNameTable);
    record->Clear();
    record_test::SetText(*record, NameFields::Code, std::to_string(split));
    record->SetField(NameFields::SplitPercent, &split);
    ASSERT_EQ(record->Write(), noErr);
  }
  Owned<CSelection> selection = All(kNameTable);
  const std::string path = Export(*selection, "numbers.xml", true);
  EXPECT_EQ(XPath(path, "/table/name[1]/splitpercent"), "0.5000000000000000");
  EXPECT_EQ(XPath(path, "/table/name[2]/splitpercent"), "2.500000");
  EXPECT_EQ(XPath(path, "/table/name[3]/splitpercent"), "-0.2500000000000000");
}

TEST_F(XMLExportTest, PasswordHashesAndCardNumbersAreNeverWritten) {
  AddAwkwardName({"CARD", "Card holder"});
  OwnedRecord login = NewRecordOnSelection(kLoginTable);
  login->Clear();
  record_test::SetText(*login, LoginFields::Initials, "ADM");
  record_test::SetText(*login, LoginFields::Password, "0123456789abcdef0123456789abcdef");
  ASSERT_EQ(login->Write(), noErr);
  for (std::int16_t table : {kNameTable, kLoginTable}) {
    Owned<CSelection> selection = All(table);
    const std::string text = ReadTextFile(Export(*selection, "secret.xml", false));
    EXPECT_EQ(text.find("4111111111111111"), std::string::npos);
    EXPECT_EQ(text.find("0123456789abcdef"), std::string::npos);
    // The tag is sought without its closing bracket so that an element with attributes, such as
    // system="true", is found too.
    EXPECT_EQ(text.find("<creditcardnum"), std::string::npos);
    EXPECT_EQ(text.find("<password"), std::string::npos);
  }
  // The conversion of older documents reads its dump back and keeps everything.
  StKeepWithheldFields keep;
  // The guard above acts until the end of the test, so it must come after the loop that expects
  // the fields to be withheld. Finding the hash now also proves that the login record really held
  // it.
  Owned<CSelection> logins = All(kLoginTable);
  EXPECT_NE(ReadTextFile(Export(*logins, "kept.xml", false)).find("0123456789abcdef"), std::string::npos);
}

TEST_F(XMLExportTest, FailedWriteReturnsNullAndLeavesNoFile) {
  for (const AwkwardName& name : AwkwardNames()) AddAwkwardName(name);
  Owned<CSelection> selection = All(kNameTable);
  gFileFaults.writeErrno = ENOSPC;
  // With 0 calls allowed, the very first write fails. The fault is armed after the records are
  // stored, so it hits the export.
  gFileFaults.writeCallsBeforeError = 0;
  const std::string path = Export(*selection, "full.xml", false);
  // The faults are global and must be cleared before anything else writes, later tests included.
  ResetFileFaults();
  EXPECT_EQ(path, "");
  EXPECT_FALSE(std::filesystem::exists(PathOf("full.xml")));
}

TEST_F(XMLExportTest, TemporaryFileComesBackReadable) {
  AddAwkwardName({"T", "Temp"});
  Owned<CSelection> selection = All(kNameTable);
  // With no file given, the caller owns the temporary one, so this test holds it and deletes it
  // from disk at the end.
  Owned<CTextFile> file(ExportSelectionAsXML(*selection, nullptr, true, 0, INT32_MAX, 0));
  ASSERT_TRUE(file);
  const std::string path = file->GetPath();
  // The file is read before Close, so the whole document must have reached the disk when the
  // export returns.
  EXPECT_TRUE(WellFormed(path));
  EXPECT_EQ(XPath(path, "/table/name/code"), "T");
  file->Close();
  std::remove(path.c_str());
}

TEST_F(XMLExportTest, JSONIsWhatJqReads) {
  // A trivial document probes the converter; an empty result means it cannot convert, and the test
  // is skipped.
  if (ConvertXMLToJSON("<a>1</a>", nullptr).empty()) GTEST_SKIP() << "no XML to JSON conversion yet";
  if (!HaveTool("jq")) GTEST_SKIP() << "jq missing";
  for (const AwkwardName& name : AwkwardNames()) AddAwkwardName(name);
  Owned<CSelection> selection = All(kNameTable);
  Owned<CTextFile> file = FileNamed("names.json");
  ASSERT_TRUE(ExportSelectionAsJSON(*selection, file.get(), false));
  // jq parses the whole file, so this checks that the JSON is valid; the values are not compared.
  EXPECT_NE(RunTool({"jq", ".", PathOf("names.json")}), "<failed>");
}

}  // namespace

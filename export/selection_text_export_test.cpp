// The generic text export and the common run of the table exports on a real document:
// value encodings by field type, line cleaning, secrets kept out, ranges, and write
// errors (a file-size limit) reported and never taken for success.
#include "export/selection_text_export.h"

#include <gtest/gtest.h>

#include "export/record_export_test_util.h"
#include "records/table_lookup.h"

namespace {

using namespace record_export_test;

// Fixture for the generic export. Column turns a field number into a cell index: fields 0 to 2
// keep theirs, and later ones move down by one because field 3 has no cell, so field 7 is cell 6.
class SelectionTextExportTest : public ExportTest {
 protected:
  // The generic export of a whole table, its lines split into cells.
  std::vector<std::vector<std::string>> ExportCells(std::int16_t table, std::int32_t start = 0,
                                                    std::int32_t limit = INT32_MAX) {
    Owned<CSelection> selection = All(table);
    Owned<CTextFile> file = NewFile("out.txt");
    EXPECT_EQ(ExportSelectionAsText(*selection, *file, start, limit), noErr);
    text = ReadFile(lastPath);
    std::vector<std::vector<std::string>> cells;
    for (const std::string& line : Lines(text)) cells.push_back(Split(line, "\t"));
    return cells;
  }
  // The column of a field in a generic line (FREE gives no column).
  static std::size_t Column(std::int16_t field) { return std::size_t(field > 3 ? field - 1 : field); }

  // Raw bytes of the last ExportCells call, for checks on line ends that the split cells no longer
  // show.
  std::string text;
};

// One name holds a value for each encoding under test, so a single line covers them.
TEST_F(SelectionTextExportTest, WritesEveryFieldByItsTypeOnCleanedLines) {
  Add(kNameTable, [](CRecord& name) {
    Text(name, NameFields::Code, "ACME");
    Text(name, NameFields::Comment, "a\r\nb\tc");
    // Stored through an unsigned setter; the export must bring back the minus sign.
    SetField32(name, NameFields::CreditLimit, std::uint32_t(-250));
    SetMoney(name, NameFields::Discount, 12.5);
    SetField16(name, NameFields::Hold, 1);
    SetDoubleField(name, NameFields::SplitPercent, 2.5);
    Text(name, NameFields::CreditCardNum, "4111111111111111");
    // A text of one control character, which must come out as "0" and its code, "07".
    Text(name, NameFields::Fax, "\x07");
  });
  const auto cells = ExportCells(kNameTable);
  ASSERT_EQ(cells.size(), 1u) << text;
  const std::vector<std::string>& line = cells[0];
  // Every field but FREE, each followed by a TAB (so the last cell is empty).
  ASSERT_EQ(line.size(), std::size_t(CurrentSchema().tables[kNameTable].fieldCount));
  // The fields without FREE are one fewer than fieldCount; the empty cell after the final TAB
  // makes up the difference.
  EXPECT_EQ(line.back(), "");
  struct Case {
    std::int16_t field;
    const char* value;
  };
  // The comment's literal is split after \x0B because the next letter, b, is a hex digit and would
  // be read as part of the escape.
  const Case cases[] = {
      {NameFields::Code, "ACME"},           {NameFields::Comment, "a\x0B" "b c"},
      {NameFields::CreditLimit, "-250"},    {NameFields::Discount, "12.50"},
      {NameFields::Hold, "1"},              {NameFields::SplitPercent, "2.500000"},
      {NameFields::CreditCardNum, "************1111"}, {NameFields::Fax, "07"},
  };
  for (const Case& c : cases) EXPECT_EQ(line[Column(c.field)], c.value) << "field " << c.field;
  Owned<CSelection> names = All(kNameTable);
  names->GoToFirst();
  EXPECT_EQ(line[0], std::to_string(names->CurrentSlot()));
  EXPECT_EQ(line[1], std::to_string(names->CurrentSequenceNumber()));
  // The generic export keeps the TAB after the last value, unlike the table exports.
  EXPECT_EQ(text.substr(text.size() - 3), "\t\r\n");
}

TEST_F(SelectionTextExportTest, TwoCharacterCodesWithControlBytesAreWrittenAsNumbers) {
  // The first code has a zero high byte, the second a low byte of 1, and the third two printable
  // bytes. 0x4101 is 65 * 256 + 1 = 16641, written with a leading "0".
  const std::pair<std::uint16_t, const char*> codes[] = {{0x0005, "05"}, {0x4101, "016641"}, {0x4341, "CA"}};
  for (const auto& [code, text] : codes) {
    Add(kAccountTable, [&](CRecord& account) {
      // The number in decimal serves as a distinct account code for each record.
      Text(account, AccountFields::Code, std::to_string(code));
      SetField16(account, AccountFields::Type, code);
    });
  }
  const auto cells = ExportCells(kAccountTable);
  ASSERT_EQ(cells.size(), 3u);
  // The results are compared in the order the accounts were added. Sorted by code as text, "16641"
  // would come before "5", so this also shows that the generic export does not sort.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(cells[i][Column(AccountFields::Type)], codes[i].second);
}

// Only an administrator (every user of a document without named users) reads them.
TEST_F(SelectionTextExportTest, PasswordHashesStayOutUnlessTheUserIsAnAdministrator) {
  Add(kLoginTable, [](CRecord& login) {
    Text(login, LoginFields::Initials, "AB");
    Text(login, LoginFields::Password, "0123456789abcdef0123456789abcdef");
  });
  // Read before the privilege is denied, to show that the hash is stored and exported for a user
  // who may see it.
  EXPECT_EQ(ExportCells(kLoginTable)[0][Column(LoginFields::Password)], "0123456789abcdef0123456789abcdef");
  DenyPrivileges({kAdministratorPrivilege});
  // The same record after the denial: the value is empty but its cell is still there, so the later
  // columns do not move.
  EXPECT_EQ(ExportCells(kLoginTable)[0][Column(LoginFields::Password)], "");
}

TEST_F(SelectionTextExportTest, StartAndLimitPickARangeCutAtTheEnd) {
  for (const char* code : {"A", "B", "C"}) AddName(code, code, 1);
  struct Case {
    std::int32_t start, limit;
    std::vector<std::string> codes;
  };
  // Start 3 is just past the last of three records and gives none. Start -5 counts as 0 without
  // using up the limit, so a limit of 2 still gives A and B. A limit of -1 gives none.
  const Case cases[] = {
      {0, INT32_MAX, {"A", "B", "C"}}, {1, 1, {"B"}}, {2, 10, {"C"}}, {3, 1, {}}, {-5, 2, {"A", "B"}}, {0, -1, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> codes;
    // A range without records gives no lines, so codes stays empty and matches the empty list.
    for (const auto& line : ExportCells(kNameTable, c.start, c.limit)) codes.push_back(line[Column(NameFields::Code)]);
    EXPECT_EQ(codes, c.codes) << c.start << " " << c.limit;
  }
}

TEST_F(SelectionTextExportTest, AnEmptySelectionWritesAnEmptyFileOrOnlyTheHeader) {
  // No name has been added, so the selection is empty.
  Owned<CSelection> none = All(kNameTable);
  Owned<CTextFile> file = NewFile("generic.txt");
  EXPECT_EQ(ExportSelectionAsText(*none, *file, 0, INT32_MAX), noErr);
  EXPECT_EQ(ReadFile(lastPath), "");
  Owned<CTextFile> table = NewFile("table.txt");
  TableExportLayout layout;
  layout.header = {"Code", "Name"};
  // The writer is not called without records, so an empty one will do. The header is written all
  // the same.
  EXPECT_EQ(RunTableExport(*none, table.get(), layout, [](CRecord&, std::vector<CExportLine>&) {}), noErr);
  EXPECT_EQ(ReadFile(lastPath), "Code\tName\r\n");
}

TEST_F(SelectionTextExportTest, TheTableRunSortsByTheFirstKeyAndCleansEveryLine) {
  // Added out of order, and with a CR and an LF inside each name, so sorting and cleaning are
  // checked in one run.
  for (const char* code : {"ZED", "ALPHA", "MID"}) AddName(code, std::string("x\ry\nz"), 1);
  Owned<CSelection> names = All(kNameTable);
  Owned<CTextFile> file = NewFile("table.txt");
  TableExportLayout layout;
  layout.header = {"Code", "Name"};
  const OSErr result = RunTableExport(*names, file.get(), layout, [](CRecord& record, std::vector<CExportLine>& lines) {
    // The writer must append its own line. The reference stays valid only until another line is
    // added to the vector.
    CExportLine& line = lines.emplace_back();
    line.Add(FieldDisplayText(record, NameFields::Code));
    line.Add(record.GetFieldString(NameFields::Name));
  });
  EXPECT_EQ(result, noErr);
  // In each name CR became VT and LF disappeared, so "x\ry\nz" ends as four characters on one
  // line.
  EXPECT_EQ(ReadFile(lastPath), "Code\tName\r\nALPHA\tx\x0Byz\r\nMID\tx\x0Byz\r\nZED\tx\x0Byz\r\n");
  EXPECT_EQ(RunTableExport(*names, nullptr, layout, [](CRecord&, std::vector<CExportLine>&) {}), kExportStopped)
      << "no file: nothing to write to";
}

// A file that cannot grow: both exports answer the write error; the generic export removes
// its half-written file.
TEST_F(SelectionTextExportTest, AWriteErrorIsReportedNeverSuccess) {
  // 60 names of 200 characters make at least 12,000 bytes, well over the 4096 allowed below, so
  // both exports must hit the limit.
  for (int i = 0; i < 60; ++i) AddName("N" + std::to_string(i), std::string(200, 'n'), i);
  Owned<CSelection> names = All(kNameTable);
  Owned<CTextFile> generic = NewFile("generic.txt");
  const std::string genericPath = lastPath;
  Owned<CTextFile> table = NewFile("table.txt");
  const std::string tablePath = lastPath;
  // Declared outside the block, so that the results can be checked once the limit has ended.
  OSErr genericResult, tableResult;
  {
    // Holds for this block only; the files are inspected after it.
    StFileSizeLimit limit(4096);
    genericResult = ExportSelectionAsText(*names, *generic, 0, INT32_MAX);
    // The default layout has no header, so only the names' lines are written.
    tableResult = RunTableExport(*names, table.get(), TableExportLayout{},
                                 [](CRecord& record, std::vector<CExportLine>& lines) {
                                   lines.emplace_back().Add(record.GetFieldString(NameFields::Name));
                                 });
  }
  EXPECT_NE(genericResult, noErr);
  EXPECT_FALSE(std::ifstream(genericPath).good()) << "the generic export deletes its file";
  EXPECT_NE(tableResult, noErr);
  // A full file must not look like a Stop by the user.
  EXPECT_NE(tableResult, kExportStopped);
  // Unlike the generic export, the table export leaves its partial file, which cannot be larger
  // than the limit.
  EXPECT_LE(ReadFile(tablePath).size(), 4096u);
}

TEST_F(SelectionTextExportTest, ColumnHeadingsLeaveOutTheFourthField) {
  const std::string headings = ColumnHeadingsLine(kTaxRateTable);
  // rfind with position 0 matches only at the very start, so this checks the prefix: the first
  // three headings stay in order.
  EXPECT_EQ(headings.rfind("Slot\tSequenceNumber\tLastModifiedTime\t", 0), 0u) << headings;
  EXPECT_EQ(headings.find("FREE"), std::string::npos);
  // The last heading also has its TAB, as the generic lines have after their last value.
  EXPECT_EQ(headings.back(), '\t');
}

}  // namespace

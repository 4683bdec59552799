// The OFX reader on OFX files as banks write them: the same statement in SGML on many lines
// and on one, with and without closing tags, as a credit-card statement and in XML form
// gives the same lines; values, entities, the first list only, the date range; and files
// it cannot read whole are reported.
#include "import/ofx_statement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/dates.h"
#include "import/statement_test_util.h"

namespace {

using statement_test::StatementTest;

std::string StatementTransaction(const std::string& date, const std::string& amount, const std::string& name,
                        const std::string& more = "") {
  return "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>" + date + "<TRNAMT>" + amount + "<FITID>1<NAME>" + name + more +
         "</STMTTRN>";
}
std::string Statement(const std::string& transactions) {
  return "OFXHEADER:100\nDATA:OFXSGML\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST>" + transactions +
         "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>";
}

TEST_F(StatementTest, EveryFormOfTheFixtureStatementGivesTheSameLines) {
  for (const char* name : {"bank_lines.ofx", "bank_one_line.ofx", "bank_closed.qfx", "card.qbo", "bank_xml.ofx"}) {
    SCOPED_TRACE(name);
    std::vector<std::string> messages;
    const StatementLines lines = Read<CImportQBO>(Fixture(name), &messages);
    EXPECT_TRUE(messages.empty()) << messages[0];
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].type, "CP");
    EXPECT_DOUBLE_EQ(lines[0].amount, -42.10);
    EXPECT_EQ(lines[0].date, MakeDate(5, 2, 2024));
    EXPECT_EQ(lines[0].toFrom, "Corner Store & Deli");
    EXPECT_EQ(lines[0].description, "EFTPOS 04FEB");
    EXPECT_EQ(lines[0].reference, "");
    EXPECT_EQ(lines[1].type, "CR");
    EXPECT_DOUBLE_EQ(lines[1].amount, 1500);
    EXPECT_EQ(lines[1].date, MakeDate(12, 2, 2024));  // time and zone ignored
    EXPECT_EQ(lines[1].reference, "DEP0012");
    EXPECT_EQ(lines[2].reference, "104");
    EXPECT_EQ(lines[2].account, "5000");
    EXPECT_TRUE(lines[2].reconcile);
  }
}

TEST_F(StatementTest, OFXValuesEntitiesAndWhatIsRead) {
  const StatementLines lines = Read<CImportQBO>(Statement(
      StatementTransaction("20240215120000[-5:EST]", "-42.10", "Corner Store &amp; Deli &lt;&#39;24&#x2019;&gt; &copy;",
                  "<CHECKNUM>0000000012345678<MEMO>  spaced  ")));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].toFrom, "Corner Store & Deli <'24\xE2\x80\x99> &copy;");
  EXPECT_EQ(lines[0].reference, "00000000123");  // its first 11 bytes
  EXPECT_EQ(lines[0].description, "spaced");
  EXPECT_EQ(lines[0].date, MakeDate(15, 2, 2024));

  // A transaction outside any list is not read; of two statements only the first list is.
  const std::string outside = "OFXHEADER:100\n<OFX>" + StatementTransaction("20240201", "5", "Outside") +
                              "<BANKTRANLIST>" + StatementTransaction("20240202", "6", "First") +
                              "</BANKTRANLIST><BANKTRANLIST>" + StatementTransaction("20240203", "7", "Second") +
                              "</BANKTRANLIST></OFX>";
  const StatementLines first = Read<CImportQBO>(outside);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].toFrom, "First");

  // The date range drops what lies outside it, its bounds included in it.
  StatementReadOptions january = ReadOptions();
  january.firstDate = MakeDate(1, 2, 2024);
  january.lastDate = MakeDate(10, 2, 2024);
  EXPECT_EQ(Read<CImportQBO>(Statement(StatementTransaction("20240201", "1", "A") + StatementTransaction("20240210", "2", "B") +
                                       StatementTransaction("20240211", "3", "C")),
                             nullptr, january)
                .size(),
            2u);
}

TEST_F(StatementTest, OFXFilesThatCannotBeReadWholeAreReported) {
  const struct {
    std::string text;
    bool opens;
    std::size_t lines;
    const char* message;
  } cases[] = {
      {"!Type:Bank\nT5\n^\n", false, 0,
       "Invalid record format. The file is not an OFX statement: it has no <OFX> element."},
      {"OFXHEADER:100\n<OFX><SIGNONMSGSRSV1></SIGNONMSGSRSV1></OFX>", true, 0,
       "Invalid record format. The OFX file holds no transaction list (<BANKTRANLIST>)."},
      // Cut short inside the second transaction: the first stays, the cut is reported.
      {"OFXHEADER:100\n<OFX>\n<BANKTRANLIST>\n" + StatementTransaction("20240201", "5", "Whole") +
           "\n<STMTTRN><DTPOSTED>20240202<TRNAMT>6<NA",
       true, 1, "Line 5: Invalid record format. The statement ends before its transaction list does."},
      {"OFXHEADER:100\n<OFX><BANKTRANLIST>\n" + StatementTransaction("20240231", "5", "A") + "\n" +
           StatementTransaction("20240201", "x5", "B") + "\n" + StatementTransaction("20240201", "6", "C") + "</BANKTRANLIST></OFX>",
       true, 3, "Line 3: Invalid transaction date. \"20240231\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    StatementLines lines;
    CImportQBO reader(ReadOptions(), lines);
    ASSERT_EQ(reader.OpenSource(c.text), c.opens);
    if (c.opens) EXPECT_TRUE(reader.Run());
    EXPECT_EQ(lines.size(), c.lines);
    ASSERT_FALSE(reader.Messages().empty());
    EXPECT_EQ(reader.Messages()[0], c.message);
  }
}

}  // namespace

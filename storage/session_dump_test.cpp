// The journal dump of a crashed session: the text lines, and XML that xmllint accepts for
// whole and cut journals.
#include "storage/session_dump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/testing/run_tool.h"
#include "storage/destination_kinds_test_util.h"
#include "storage/session_restore_test_util.h"

using namespace session_test;

namespace {

class DumpTest : public SessionDocumentTest {};

TEST_F(DumpTest, DumpsWholeAndCutJournalsAsTextAndWellFormedXML) {
  if (!HaveTool("xmllint")) GTEST_SKIP() << "xmllint is missing";
  test_schema::StTestSchema schema;  // no document is open while the dump unpacks
  StartSession();
  RunScript(kSeed, 4);
  Crash();
  const std::string whole = ReadTextFile(JournalPath());
  const std::string xml = folder + "/out/session_dump.xml";
  std::filesystem::create_directory(folder + "/out");

  for (std::size_t cut : {whole.size(), whole.size() - 3, whole.size() / 2, std::size_t(25), std::size_t(0)}) {
    std::ofstream(JournalPath(), std::ios::binary | std::ios::trunc).write(whole.data(), std::streamsize(cut));
    // The answer counts the whole transactions dumped: all four, fewer when cut.
    const std::int32_t dumped = DumpSessionFile(JournalPath().c_str(), xml.c_str());
    if (cut == whole.size()) {
      EXPECT_EQ(dumped, 4);
    } else {
      EXPECT_TRUE(dumped >= 0 && dumped < 4 && (cut > 25 || dumped == 0)) << cut << ": " << dumped;
    }
    EXPECT_TRUE(RunOracle({"xmllint", "--noout", xml}).has_value()) << "cut " << cut << "\n" << ReadTextFile(xml);
    const std::string text = ReadTextFile(folder + "/out/session.text");
    EXPECT_NE(text.find("Invalid Operation\nEND OF RECOVERABLE SESSION\n"), std::string::npos) << cut;
    if (cut == whole.size()) {
      EXPECT_EQ(text.rfind("Op Number:\t0\nTime:\t", 0), 0u);
      EXPECT_NE(text.find("Start Session\n\tSession Ref Num:\t24301\n"), std::string::npos);
      EXPECT_NE(text.find("Start Transaction Post Transactions, id = 1, depth = 0\n"), std::string::npos);
      EXPECT_NE(text.find("Add Things\n\tSlot:\t"), std::string::npos);
      EXPECT_NE(text.find("\tTrailer OK\n---------------------\n"), std::string::npos);
      const std::string dump = ReadTextFile(xml);
      const Thing first = ModelAt(kSeed, 1).begin()->second;
      EXPECT_NE(dump.find("<Name>" + first.name + "</Name>"), std::string::npos) << dump;
      EXPECT_NE(dump.find("<dbt "), std::string::npos);
      EXPECT_EQ(dump.find("<Slot>"), std::string::npos);
    }
  }
  EXPECT_LT(DumpSessionFile((folder + "/missing.sess").c_str(), xml.c_str()), 0);
}

// The dump at every kind of path: written there as a file, refused (an error, not a count)
// and left as it was anywhere else.
TEST_F(DumpTest, TheDumpKeepsToTheRuleAtEveryKindOfPath) {
  test_schema::StTestSchema schema;
  StartSession();
  RunScript(kSeed, 1);
  Crash();
  for (const destination_test::Case& c : destination_test::Cases()) {
    const std::string out = MakeScratchFolder();
    std::string xml;
    if (!destination_test::Make(out, c, xml)) continue;
    const std::int32_t dumped = DumpSessionFile(JournalPath().c_str(), xml.c_str());
    destination_test::ExpectKeptToTheRule(out, c, xml, dumped >= 0);
  }
}

}  // namespace

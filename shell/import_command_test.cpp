// "import" of transactions through the built program with update and return_seq: a second
// file replaces an earlier import, an unposted invoice by deleting it, a posted one by
// cancelling it with a reversal, each answer the replacement's number; a replacement that
// cannot be made is refused with nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/run_tool.h"
#include "shell/books_document_test_util.h"
#include "shell/shell_test_util.h"

namespace {

namespace fs = std::filesystem;

// Drives the built program over a document made for the test and compares its answers in command
// order. Invoice writes the import files, Import, Seq and Gross spell the commands, and Run turns
// one run's output into a string for each command. Expected sequence numbers are all counted on
// from first.
class ImportCommandTest : public shell_test::BooksDocumentTest {
 protected:
  void SetUp() override {
    // The skip returns from SetUp before the base class has set anything up.
    if (!fs::exists(shell_test::ProgramPath())) GTEST_SKIP() << "the program is not built";
    BooksDocumentTest::SetUp();
    source = std::string(BV_SOURCE_DIR) + "/shell/testdata/books/";
    ASSERT_NO_FATAL_FAILURE(MakeDocument());
    first = std::uint32_t(firstSequence);
  }
  // The fixture's first invoice (1210.00 on lines of 1010.00 and 200.00), with another gross
  // and first line when given.
  std::string Invoice(const std::string& reference, const std::string& gross = "", const std::string& line = "") {
    std::ifstream in(source + "transactions.txt");
    std::string heading, invoice;
    std::getline(in, heading);
    std::getline(in, invoice);
    // The reference is the first column, so everything before the first tab is replaced.
    invoice.replace(0, invoice.find('\t'), reference);
    if (!gross.empty()) {
      invoice.replace(invoice.find("1210.00"), 7, gross);
      // Each search starts again from the beginning, so line must not itself contain 1010.00. With
      // 900.00 the lines are 900.00 and 200.00, which add up to the new gross of 1100.00.
      for (std::size_t at; (at = invoice.find("1010.00")) != std::string::npos;) invoice.replace(at, 7, line);
    }
    // The gross is part of the name because all the files are written before the program starts:
    // INV001.txt and INV001-1100.00.txt must exist side by side.
    const std::string file = folder + "/" + reference + (gross.empty() ? "" : "-" + gross) + ".txt";
    std::ofstream(file, std::ios::binary) << heading << "\n" << invoice << "\n";
    return file;
  }
  // The answers of the header-form run of the commands on the document.
  std::vector<std::string> Run(const std::vector<std::string>& commands) {
    std::vector<std::string> argv = {shell_test::ProgramPath(), "-q", "-h", "-e", "open file=\"" + path + "\""};
    for (const std::string& command : commands) argv.insert(argv.end(), {"-e", command});
    const std::string out = RunOracle(argv).value_or("(the program failed)");
    std::vector<std::string> answers = shell_test::HeaderReplyAnswers(out);
    // The nth "Status: " belongs to the nth answer. When it is not OK, the answer becomes "FAIL "
    // and the rest of the line after "Error: ", whose length is the 7 skipped.
    for (std::size_t at = 0, n = 0; (at = out.find("Status: ", at)) != std::string::npos; ++at, ++n)
      if (out.compare(at, 10, "Status: OK") != 0 && n < answers.size())
        answers[n] = "FAIL " + out.substr(out.find("Error: ", at) + 7, out.find("\r\n", out.find("Error: ", at)) - out.find("Error: ", at) - 7);
    answers.erase(answers.begin());  // the open
    return answers;
  }
  std::string Import(const std::string& file, const std::string& more = "") {
    return "import filename=\"Transaction\" file=\"" + file + "\" return_seq=\"true\"" + more;
  }
  static std::string Seq(std::uint32_t n) { return " seqnum=\"" + std::to_string(n) + "\""; }
  static std::string Gross(std::uint32_t n) {
    return "=Find(\"Transaction.Gross\", \"SequenceNumber = " + std::to_string(n) + "\")";
  }

  std::string source;
  std::uint32_t first = 0;
};

// The commands share one run and one document, so each builds on those before it. INV001 is never
// posted and its replacement takes first + 1; INV002 is posted, so replacing it uses two numbers,
// first + 3 for the new invoice and first + 4 for the reversal.
TEST_F(ImportCommandTest, UpdateReplacesAnEarlierImportedTransaction) {
  const std::vector<std::string> answers = Run({
      "import map=\":/ACCOUNT\" file=\"" + source + "chart.txt\"",
      "import filename=\"Name\" file=\"" + source + "names.txt\"",
      Import(Invoice("INV001")),                                                     // first
      Import(Invoice("INV001", "1100.00", "900.00"), " update=\"true\"" + Seq(first)),  // first + 1
      Gross(first), Gross(first + 1),
      Import(Invoice("INV002"), " post=\"true\""),                                   // first + 2
      Import(Invoice("INV002", "1100.00", "900.00"), " update=\"true\" post=\"true\"" + Seq(first + 2)),  // + 3, reversal + 4
      "=GetBalance(\"AccountCode = \\\"ACCREC\\\"\", 212)",
      Import(Invoice("INV003", "1100.00", "900.00"), " update=\"true\"" + Seq(first + 2)),
      "=GetBalance(\"AccountCode = \\\"ACCREC\\\"\", 212)",
  });
  ASSERT_EQ(answers.size(), 11u);
  EXPECT_EQ(answers[2], std::to_string(first));
  EXPECT_EQ(answers[3], std::to_string(first + 1));
  // Find answers empty because the unposted invoice was deleted, not cancelled.
  EXPECT_EQ(answers[4], "") << "the replaced invoice is still there";
  EXPECT_EQ(answers[5], "1100");
  EXPECT_EQ(answers[6], std::to_string(first + 2));
  EXPECT_EQ(answers[7], std::to_string(first + 3));
  // Only INV002 was posted: 1210 for the original, less 1210 for the reversal, plus 1100 for the
  // replacement leaves 1100.
  EXPECT_EQ(answers[8], "1100") << "the posted invoice's 1210 was not cancelled";
  // This import names first + 2 again, which the earlier replacement has already cancelled.
  EXPECT_NE(answers[9].find("FAIL "), std::string::npos) << "a cancelled invoice replaced again: " << answers[9];
  EXPECT_NE(answers[9].find("already cancelled"), std::string::npos) << answers[9];
  // The same balance as before the refused import shows that the 1210 was not reversed a second
  // time.
  EXPECT_EQ(answers[10], "1100");
}

}  // namespace

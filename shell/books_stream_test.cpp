// The books kept from one command stream through the built program, in the plain, XML and
// header reply forms: a document made by the document-creation code (a year end, the
// periods of the year after it and the built-in chart), then a chart of accounts, names
// and a year of transactions imported (testdata/books), posted one by one, read back with
// GetBalance and GetMovement, exported, closed, reopened and read again. The balances are
// checked against sqlite3's sums over the exported lines and against totals worked out
// from the fixture by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "documents/document_test_util.h"
#include "documents/new_document.h"
#include "foundation/dates.h"
#include "import/account_import.h"
#include "platform/testing/run_tool.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "shell/books_document_test_util.h"
#include "shell/document_users_test_util.h"
#include "shell/shell_test_util.h"
#include "storage/file_spec.h"

namespace {

namespace fs = std::filesystem;

// One reply: its status, and its result, output path or error text.
struct Answer {
  bool ok = false;
  std::string text;
  bool operator==(const Answer&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Answer& answer) {
  return out << (answer.ok ? "OK " : "Fail ") << '"' << answer.text << '"';
}

// The replies of a header-form run.
std::vector<Answer> HeaderAnswers(const std::string& out) {
  std::vector<Answer> answers;
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t end = out.find("\r\n\r\n", at);
    if (end == std::string::npos) break;
    const std::string head = out.substr(at, end - at);
    at = end + 4;
    Answer answer;
    answer.ok = head.rfind("Status: OK", 0) == 0;
    const std::size_t length = head.find("Content-Length: ");
    const std::size_t error = head.find("Error: ");
    if (length != std::string::npos) {
      const std::size_t bytes = std::stoul(head.substr(length + 16));
      answer.text = out.substr(at, bytes);
      at += bytes;
    } else if (error != std::string::npos) {
      answer.text = head.substr(error + 7, head.find("\r\n", error) - error - 7);
    }
    answers.push_back(answer);
  }
  return answers;
}

std::string Unescape(std::string text) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&#13;", "\r"}, {"&#10;", "\n"}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : entities)
    for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
      text.replace(at, std::string(entity).size(), plain);
  return text;
}

// The text of the element in block, CDATA unwrapped, entities replaced; "" when absent.
std::string Element(const std::string& block, const std::string& name) {
  const std::size_t open = block.find("<" + name + ">");
  if (open == std::string::npos) return {};
  const std::size_t start = open + name.size() + 2;
  const std::string inner = block.substr(start, block.find("</" + name + ">", start) - start);
  if (inner.rfind("<![CDATA[", 0) == 0) return inner.substr(9, inner.size() - 12);
  return Unescape(inner);
}

// The replies of an XML-form run (a file reply answers its output path).
std::vector<Answer> XMLAnswers(const std::string& out) {
  std::vector<Answer> answers;
  for (std::size_t at = out.find("<command "); at != std::string::npos; at = out.find("<command ", at + 1)) {
    const std::string block = out.substr(at, out.find("</command>", at) - at);
    Answer answer;
    answer.ok = Element(block, "status") == "OK";
    answer.text = answer.ok ? Element(block, "result") : Element(block, "error");
    if (answer.ok && answer.text.empty()) answer.text = Element(block, "output");
    answers.push_back(answer);
  }
  return answers;
}

// The text with its date-times (the records' times of writing) left out, for comparing
// the runs.
std::string WithoutTimes(const std::string& text) {
  static const std::regex kDateTime(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)");
  return std::regex_replace(text, kDateTime, "(time)");
}

// Plain runs write only successful answers with a text, each ended by a line feed.
std::string PlainFromAnswers(const std::vector<Answer>& answers) {
  std::string plain;
  for (const Answer& answer : answers)
    if (answer.ok && !answer.text.empty()) plain += WithoutTimes(answer.text) + "\n";
  return plain;
}

using shell_test::ReadFile;

const std::vector<std::string> kAccounts = {"BANK1", "ACCREC", "ACCPAY", "1500", "4000", "4100", "5000", "6000", "6100"};
// The fixture's transactions, written after the names and before the order.
constexpr int kTransactions = 49;

class BooksStreamTest : public shell_test::BooksDocumentTest {
 protected:
  void SetUp() override {
    if (!fs::exists(shell_test::ProgramPath())) GTEST_SKIP() << "the program is not built";
    if (!HaveTool("sqlite3")) GTEST_SKIP() << "sqlite3 is not installed";
    DocumentTest::SetUp();
    source = std::string(BV_SOURCE_DIR) + "/shell/testdata/books/";
  }

  static std::string Ledger(const std::string& account) { return "\"AccountCode = \\\"" + account + "\\\"\""; }

  // The readings of every account: the balance at the end of the year, the year's movement
  // and June's movement.
  static std::vector<std::string> Readings() {
    std::vector<std::string> commands;
    for (const std::string& account : kAccounts) {
      commands.push_back("=GetBalance(" + Ledger(account) + ", 212)");
      commands.push_back("=GetMovement(" + Ledger(account) + ", 201, 212)");
      commands.push_back("=GetMovement(" + Ledger(account) + ", 206, 206)");
    }
    return commands;
  }

  // The whole stream, its exports into folder.
  std::vector<std::string> Stream(const std::string& folder) const {
    const std::string open = "open file=\"" + path + "\"";
    std::vector<std::string> commands = {
        open,
        "import map=\":/ACCOUNT\" file=\"" + source + "chart.txt\"",
        "import filename=\"Name\" file=\"" + source + "names.txt\"",
        "import filename=\"Transaction\" file=\"" + source + "transactions.txt\"",
        "import filename=\"Transaction\" file=\"" + source + "order.txt\"",
    };
    for (int seq = firstSequence; seq <= firstSequence + kTransactions; ++seq)
      commands.push_back("post seqnum=\"" + std::to_string(seq) + "\"");
    commands.push_back("post seqnum=\"999\"");
    const std::vector<std::string> readings = Readings();
    commands.insert(commands.end(), readings.begin(), readings.end());
    commands.push_back("export table=\"Transaction\" format=\"sqlite-create\" output=\"" + folder + "/trans.sql\"");
    commands.push_back("export table=\"Detail\" format=\"sqlite-create\" output=\"" + folder + "/detail.sql\"");
    commands.push_back("export table=\"Account\" format=\"json\" limit=\"2\"");
    commands.push_back("close");
    commands.push_back(open);
    commands.insert(commands.end(), readings.begin(), readings.end());
    commands.push_back("close");
    return commands;
  }

  std::string Run(const std::string& form, const std::vector<std::string>& commands) {
    std::vector<std::string> argv = {shell_test::ProgramPath(), "-q"};
    if (!form.empty()) argv.push_back(form);
    for (const std::string& command : commands) argv.insert(argv.end(), {"-e", command});
    return RunOracle(argv).value_or("(the program failed)");
  }

  // Account -> debits less credits of the posted transactions' lines, by sqlite3 over the
  // two exports.
  static std::map<std::string, double> OracleSums(const std::string& folder) {
    const std::string database = folder + "/books.sqlite";
    std::error_code ignored;
    fs::remove(database, ignored);
    const std::string script = ReadFile(folder + "/trans.sql") + "\n" + ReadFile(folder + "/detail.sql") +
                               "\n.mode tabs\n"
                               "SELECT d.\"detail.account\", printf('%.2f', SUM(d.\"detail.debit\") - "
                               "SUM(d.\"detail.credit\")) FROM detail d JOIN \"transaction\" t ON "
                               "t.sequencenumber = d.\"detail.parentseq\" WHERE "
                               "t.status = 'P' GROUP BY d.\"detail.account\";\n";
    const std::string input = WriteOracleInput("books.sql", script);
    const std::string table = RunOracle({"sqlite3", database, ".read " + input}).value_or("");
    std::map<std::string, double> sums;
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);) {
      const std::size_t tab = line.find('\t');
      if (tab == std::string::npos) continue;
      std::string account = line.substr(0, tab);
      if (!account.empty() && account.back() == '-') account.pop_back();
      sums[account] = std::stod(line.substr(tab + 1));
    }
    fs::remove(database, ignored);
    fs::remove(input, ignored);
    return sums;
  }

  std::string source;
};

TEST_F(BooksStreamTest, KeepsTheBooksFromOneStreamInEveryReplyForm) {
  std::vector<Answer> first;
  std::map<std::string, std::vector<Answer>> byForm;
  for (const std::string form : {"-h", "-x", ""}) {
    SCOPED_TRACE("form " + form);
    std::error_code ignored;
    fs::remove(path, ignored);
    ASSERT_NO_FATAL_FAILURE(MakeDocument());
    const std::string exports = folder + "/exports";
    fs::remove_all(exports, ignored);
    fs::create_directories(exports);
    const std::vector<std::string> commands = Stream(exports);
    const std::string out = Run(form, commands);

    std::vector<Answer> answers;
    if (form == "-h") {
      answers = HeaderAnswers(out);
    } else if (form == "-x") {
      answers = XMLAnswers(out);
      EXPECT_TRUE(RunOracle({"xmllint", "--noout", WriteOracleInput("books.xml", out)}).has_value()) << out;
      // The exported text of 101 bytes or more travels as CDATA.
      EXPECT_NE(out.find("<result><![CDATA["), std::string::npos);
    } else {
      // The plain form answers what the header form answered, without the failures.
      EXPECT_EQ(WithoutTimes(out), PlainFromAnswers(byForm["-h"]));
      continue;
    }
    ASSERT_EQ(answers.size(), commands.size()) << out;
    byForm[form] = answers;
    for (Answer& answer : byForm[form]) answer.text = WithoutTimes(answer.text);

    // The imports, the postings and the two refusals.
    const std::vector<Answer> imports(answers.begin() + 1, answers.begin() + 5);
    EXPECT_EQ(imports, (std::vector<Answer>{{true, "created: 6; updated: 0"},
                                            {true, "created: 2; updated: 0"},
                                            {true, "created: 49; updated: 0"},
                                            {true, "created: 1; updated: 0"}}));
    std::size_t at = 5;
    for (int i = 0; i < kTransactions; ++i, ++at) EXPECT_EQ(answers[at], (Answer{true, "OK"})) << i;
    EXPECT_EQ(answers[at++], (Answer{false, "not posted"})) << "a sales order";
    EXPECT_EQ(answers[at++], (Answer{false, "transaction not found"}));

    // Balances: the year's balance and movement agree with the sums of the exported lines,
    // and the readings after the reopening with those before it.
    const std::size_t readings = kAccounts.size() * 3;
    const std::vector<Answer> before(answers.begin() + long(at), answers.begin() + long(at + readings));
    at += readings;
    const std::string sqlPath = exports + "/trans.sql";
    EXPECT_EQ(answers[at++], (Answer{true, sqlPath}));
    EXPECT_EQ(answers[at++], (Answer{true, exports + "/detail.sql"}));
    const Answer json = answers[at++];
    EXPECT_TRUE(json.ok);
    EXPECT_TRUE(RunOracle({"jq", "-e", ".table.account | length == 2", WriteOracleInput("account.json", json.text)})
                    .has_value())
        << json.text;
    EXPECT_EQ(answers[at++], (Answer{true, ""})) << "close";
    EXPECT_EQ(answers[at++], (Answer{true, ""})) << "reopen";
    const std::vector<Answer> after(answers.begin() + long(at), answers.begin() + long(at + readings));
    EXPECT_EQ(after, before);

    const std::map<std::string, double> sums = OracleSums(exports);
    for (std::size_t i = 0; i < kAccounts.size(); ++i) {
      SCOPED_TRACE(kAccounts[i]);
      ASSERT_TRUE(sums.count(kAccounts[i])) << "no exported lines";
      const double expected = sums.at(kAccounts[i]);
      EXPECT_TRUE(before[3 * i].ok && before[3 * i + 1].ok && before[3 * i + 2].ok);
      EXPECT_NEAR(std::stod(before[3 * i].text), expected, 0.005);
      EXPECT_NEAR(std::stod(before[3 * i + 1].text), expected, 0.005);
    }
    // Worked out from the fixture: the bank took 12 cash sales of 150.50 + m and paid 12
    // rents of 500 and a desk of 1,250; June sold 1,060 + 200 on account and 156.50 for
    // cash.
    EXPECT_EQ(before[0].text, "-5366");
    EXPECT_EQ(before[3 * 4 + 2].text, "-1216.5");
    fs::remove_all(exports, ignored);
  }
  EXPECT_EQ(byForm["-x"], byForm["-h"]);
}

// The data commands' rules, in the header form: what each answers with no document, a
// read-only one, a user without the privilege, a missing transaction and a bad chart.
TEST_F(BooksStreamTest, DataCommandsAnswerTheirRules) {
  ASSERT_NO_FATAL_FAILURE(MakeDocument());
  const std::string protectedPath = folder + "/Protected.brantovale";
  fs::copy_file(path, protectedPath);
  {
    std::string saved = path;
    path = protectedPath;
    ASSERT_TRUE(Open().opened);
    ASSERT_NO_FATAL_FAILURE(shell_test::AddUsersToOpenDocument());
    ASSERT_TRUE(CloseDocument(true));
    path = saved;
  }
  const std::string badChart = WriteOracleInput("bad_chart.txt", "Code\tDescription\tType\n"
                                                                 "7000\tOdd\tZZ\t\tZ\t\t\n");
  const std::string importNames = "import filename=\"Name\" file=\"" + source + "names.txt\"";
  const std::string exportOne = "export table=\"Account\" format=\"json\" limit=\"1\"";
  const Answer opened{true, ""};
  const Answer noDocument{false, "no document open"};
  const Answer readOnly{false, "document is read-only"};
  const Answer refused{false, "privilege violation"};
  struct Case {
    const char* what;
    std::vector<std::string> options;  // before the commands; a document path after them
    std::string document;
    std::vector<std::string> commands;
    std::vector<Answer> answers;  // "*" as the text: any text
  };
  const Case cases[] = {
      {"no document", {}, "",
       {importNames, exportOne, "post seqnum=\"1\"", "evaluate expr=\"\" expr_xx=\"312B32\""},
       {noDocument, noDocument, noDocument, {true, "3"}}},
      {"no privilege", {"-u", "clerk:Pencil"}, protectedPath,
       {importNames, exportOne, "post seqnum=\"1\"", "=1+2"},
       {opened, refused, refused, refused, refused}},
      {"every privilege", {"-u", "Admin:Keeper"}, protectedPath,
       {importNames, "post seqnum=\"1\""},
       {opened, {true, "created: 2; updated: 0"}, {false, "transaction not found"}}},
      {"bad input", {}, path,
       {"import map=\":/ACCOUNT\" file=\"" + badChart + "\"", "post seqnum=\"x1\"", "post seqnum=\"\"",
        "export table=\"Nothing\""},
       {opened, {false, "Line 1: Invalid account type code.\n"}, {false, "transaction not found"},
        {false, "transaction not found"}, {false, "the logical file name is not valid"}}},
      // The document opened read-only (after a writable open, see MakeDocument).
      {"read-only", {"-o"}, path,
       {importNames, "post seqnum=\"1\"", exportOne},
       {opened, readOnly, readOnly, {true, "*"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> argv = {shell_test::ProgramPath(), "-q", "-h"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    for (const std::string& command : c.commands) argv.insert(argv.end(), {"-e", command});
    if (!c.document.empty()) argv.push_back(c.document);
    std::vector<Answer> answers = HeaderAnswers(RunOracle(argv).value_or(""));
    ASSERT_EQ(answers.size(), c.answers.size());
    for (std::size_t i = 0; i < answers.size(); ++i) {
      if (c.answers[i].text == "*") {
        EXPECT_TRUE(answers[i].ok && !answers[i].text.empty()) << answers[i];
      } else {
        EXPECT_EQ(answers[i], c.answers[i]) << i;
      }
    }
  }
}

}  // namespace

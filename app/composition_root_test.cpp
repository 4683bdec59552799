// The built program on a document it made itself: the document globals, the period and
// date built-ins and the tax settings answer from the open document through the services
// the program installs, and answer "no document" once it is closed.
#include "app/composition_root.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cxxabi.h>
#include <map>
#include <optional>
#include <set>
#include <typeinfo>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "documents/document_backup.h"
#include "documents/document_test_util.h"
#include "documents/local_startup.h"
#include "documents/old_document_conversion.h"
#include "documents/older_document_maker_test_util.h"
#include "documents/upgrade_on_open.h"
#include "foundation/dates.h"
#include "foundation/memory.h"
#include "foundation/pstring.h"
#include "platform/testing/run_tool.h"
#include "records/field_numbers.h"
#include "recwin/script_record_windows.h"
#include "ui/framework/bureaucrat.h"
#include "dialogs/list_pane.h"
#include "ui/framework/window_factory.h"
#include "records/log_record.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/compiler/stored_script.h"
#include "selection/selection_engine.h"
#include "shell/shell_test_util.h"
#include "storage/file_spec_io.h"

namespace {

namespace fs = std::filesystem;

// The program beside this test (build/app).
std::string ProgramPath() {
  std::error_code ignored;
  return (fs::read_symlink("/proc/self/exe", ignored).parent_path() / "brantovale").string();
}

// One expression and what the program answers on the new document.
struct Case {
  const char* expression;
  std::string answer;
};

// A home with data, settings and cache folders of the test's own, in the environment the
// program's runs inherit while the test lasts: the settings, documents and logs they write
// would otherwise change what later tests of this program open and draw.
class PrivateHome {
 public:
  PrivateHome() {
    home = (fs::temp_directory_path() / "program-home-XXXXXX").string();
    if (!mkdtemp(home.data())) {
      ADD_FAILURE() << "mkdtemp " << home;
      home.clear();
      return;
    }
    for (const auto& [name, folder] : std::vector<std::pair<const char*, std::string>>{
             {"HOME", home}, {"XDG_DATA_HOME", home + "/.local/share"}, {"XDG_CONFIG_HOME", home + "/.config"},
             {"XDG_CACHE_HOME", home + "/.cache"}}) {
      const char* before = std::getenv(name);
      saved.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
      fs::create_directories(folder);
      setenv(name, folder.c_str(), 1);
    }
  }
  ~PrivateHome() {
    for (const auto& [name, value] : saved)
      if (value)
        setenv(name, value->c_str(), 1);
      else
        unsetenv(name);
    std::error_code ignored;
    if (!home.empty()) fs::remove_all(home, ignored);
  }
  PrivateHome(const PrivateHome&) = delete;
  PrivateHome& operator=(const PrivateHome&) = delete;

  std::string home;

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

class ProgramOnItsDocumentTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(ProgramPath())) GTEST_SKIP() << "the program is not built: " << ProgramPath();
    ASSERT_FALSE(folders.home.empty());
    // The first-use document (-N) lives in the program's data folder.
    document = folders.home + "/.local/share/Brantovale/Brantovale.brantovale";
  }

  // Runs the program with the arguments, each expression an -e command after them; the
  // answers, one a line.
  static std::string Run(std::vector<std::string> arguments, const std::vector<Case>& cases) {
    arguments.insert(arguments.begin(), {ProgramPath(), "-q"});
    for (const Case& c : cases) arguments.insert(arguments.end(), {"-e", c.expression});
    return RunOracle(arguments).value_or("(the program failed)");
  }
  static std::string Expected(const std::vector<Case>& cases) {
    std::string lines;
    for (const Case& c : cases) lines += c.answer + "\n";
    return lines;
  }

  PrivateHome folders;
  std::string document;
};

TEST_F(ProgramOnItsDocumentTest, DocumentGlobalsPeriodsDatesAndTax) {
  const std::vector<Case> cases = {
      {"=DocumentName", "Brantovale"},
      {"=DocumentPath", document},
      {"=CurrentPer", shell_test::NewDocumentCurrentPeriod()},
      {"=PeriodsInYear", "12"},
      {"=PeriodName(CurrentPer)", shell_test::NewDocumentPeriodName()},
      {"=PeriodNames", "Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec"},
      {"=DateToPeriod(PeriodToDate(CurrentPer))", shell_test::NewDocumentCurrentPeriod()},
      {"=DateToPeriod(Today())", shell_test::NewDocumentCurrentPeriod()},
      {"=TaxName", "GST"},
      {"=GSTCycleNum", "1"},
      {"=GSTIncomeInvoiceBasis", "1"},
      {"=GSTGuideName", "GST Guide (NZ)"},
      {"=AgingCycle", "0"},
  };
  // Made by -N, then opened again from its file: the same answers.
  EXPECT_EQ(Run({"-N"}, cases), Expected(cases));
  ASSERT_TRUE(fs::exists(document));
  EXPECT_EQ(Run({document}, cases), Expected(cases));
}

TEST_F(ProgramOnItsDocumentTest, NoDocumentAnswersOnceItIsClosed) {
  const std::vector<Case> cases = {{"=CurrentPer", "0"}, {"=\"[\" + DocumentName + \"]\"", "[]"}, {"=PeriodsInYear", "0"}};
  EXPECT_EQ(Run({"-N", "-e", "close"}, cases), Expected(cases));
}

// A document made by the program, given a document script by the document layer, then
// opened by the program with -z: the script's Load handler runs after the open and its
// Unload handler at the close, each leaving a line in the program's log; without -z the
// script does not run.
class DocumentScriptsInTheProgramTest : public document_test::DocumentTest {
 protected:
  void SetUp() override {
    if (!fs::exists(ProgramPath())) GTEST_SKIP() << "the program is not built: " << ProgramPath();
    DocumentTest::SetUp();
    ASSERT_FALSE(folders.home.empty());
    logs = std::string(std::getenv("XDG_DATA_HOME")) + "/Brantovale/Logs/";
  }
  // The program's answers, run with the arguments and -L log as the log's name.
  static std::string RunProgram(std::vector<std::string> arguments, const std::string& log) {
    arguments.insert(arguments.begin(), {ProgramPath(), "-q", "-L", log});
    return RunOracle(arguments).value_or("(the program failed)");
  }
  // The log's lines that scripts wrote (beginning "trace: ").
  std::string Traces(const std::string& log) const {
    std::string lines;
    const std::string text = ReadFileToStringAtPath(logs + log);
    for (std::size_t at = text.find("trace: "); at != std::string::npos; at = text.find("trace: ", at + 1))
      lines += text.substr(at, text.find_first_of("\r\n", at) - at) + "\n";
    return lines;
  }
  PrivateHome folders;
  std::string logs;
};

TEST_F(DocumentScriptsInTheProgramTest, LoadAndUnloadHandlersRunAroundACommandLineOpenWithZ) {
  path = std::string(std::getenv("XDG_DATA_HOME")) + "/Brantovale/Brantovale.brantovale";
  ASSERT_EQ(RunProgram({"-N", "-e", "=CurrentPer"}, "make.log"), shell_test::NewDocumentCurrentPeriod() + "\n");
  ASSERT_TRUE(Open().opened);
  const std::string bytes = WriteStoredScript(
      {"Greeter", 1,
       "on Load\n  SysLog(\"trace: loaded with \" + DocumentName)\nend\n"
       "on Unload\n  SysLog(\"trace: unloaded\")\nend\n"
       "on Hello public\n  return \"hello from the document\"\nend\n"});
  Handle data = NewHandle(bytes.size());
  std::memcpy(*data, bytes.data(), bytes.size());
  ASSERT_EQ(CurrentDocumentFile->AddResource(MakeFourCharCode("scpt"), 0, data), 0);
  ASSERT_TRUE(CloseDocument(true));

  EXPECT_EQ(RunProgram({"-z", path, "-e", "=Greeter:Hello()"}, "z.log"), "hello from the document\n");
  EXPECT_EQ(Traces("z.log"), "trace: loaded with Brantovale\ntrace: unloaded\n");
  RunProgram({path, "-e", "=CurrentPer"}, "plain.log");
  EXPECT_EQ(Traces("plain.log"), "");
}

// A document of the version the GST stamp repair is for, whose log says a faulty version
// finalised cycle 4 on the payments basis: the program's open repairs the unpaid
// invoice's stamp and leaves the repair's marker.
TEST_F(DocumentScriptsInTheProgramTest, TheProgramRepairsGSTStampsOfAnOlderDocumentAtOpen) {
  path = std::string(std::getenv("XDG_DATA_HOME")) + "/Brantovale/Brantovale.brantovale";
  ASSERT_EQ(RunProgram({"-N", "-e", "=CurrentPer"}, "make.log"), shell_test::NewDocumentCurrentPeriod() + "\n");
  ASSERT_TRUE(Open().opened);
  gGlobal->SetBoolean(kBooleanActivityLog, true);
  const auto log = [](const char (&kind)[5], const char* info1, const char* info2, const char* info3) {
    Str255 a, b, c;
    StringToPStr(info1, a);
    StringToPStr(info2, b);
    StringToPStr(info3, c);
    CLog writer;
    writer.AddEntry(MakeFourCharCode(kind), a, b, c);
  };
  log("aver", "Zint", "Win", "7.0.3");
  for (const Date1904 start = DateTimeNow(); DateTimeNow() == start;)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  log("gstf", "4", "iPeP,1", "");
  OwnedRecord invoice = NewRecordOnSelection(kTransactionTable);
  invoice->Clear();
  SetTextField(*invoice, TransactionFields::Type, "DII");
  SetTextField(*invoice, TransactionFields::OurRef, "INV1");
  SetTextField(*invoice, TransactionFields::Status, "P");
  SetField16(*invoice, TransactionFields::TaxCycle, 4);
  ASSERT_EQ(invoice->Write(), noErr);
  gGlobal->SetDocumentVersion(kTaxStampRepairVersion);
  SaveAndReopenWorkingCopy();
  ASSERT_TRUE(CloseDocument(false));

  RunProgram({path, "-e", "=CurrentPer"}, "repair.log");
  ASSERT_TRUE(Open().opened);
  OwnedRecord repaired = NewRecordOnSelection(kTransactionTable);
  repaired->Selection()->SelectAll();
  ASSERT_TRUE(repaired->LoadAt(0));
  EXPECT_EQ(RawValue<std::int16_t>(*repaired, TransactionFields::TaxCycle), 0);
  OwnedRecord markers = NewRecordOnSelection(kLogTable);
  markers->Selection()->Search(kSearchNew, LogFields::Description, kRelationEqual,
                               std::intptr_t(MakeFourCharCode("fx7g")));
  EXPECT_EQ(markers->Selection()->Count(), 1);
  EXPECT_EQ(gGlobal->DocumentVersion(), kCurrentDocumentVersion);
  ASSERT_TRUE(CloseDocument(false));
}

// Each older version's document, written from that version's byte layouts, opens in the
// program by conversion with the progress of both phases in the log: the document beside
// it passes every check of diagnose and answers with the company, balances, names and
// detail texts that the old file held (a version-2 document with the control accounts it
// lacked), the upgrade steps of its version have run on the converted data (the tax-stamp
// repair's marker is in its log), and the old file is in a backup archive beside it.
class OlderDocumentsInTheProgramTest : public DocumentScriptsInTheProgramTest {};

TEST_F(OlderDocumentsInTheProgramTest, EachVersionOpensByConversionWithItsBooks) {
  struct Version {
    const char* name;
    FourCharCode type;
    const char* extension;
    std::uint32_t blockSize;
    std::int16_t version;
  };
  const Version versions[] = {{"version 7", MakeFourCharCode("BVD7"), "bvd7", 8192, 26},
                              {"version 6", MakeFourCharCode("BVD6"), "bvd6", 4096, 20},
                              {"version 7 of file version 2", MakeFourCharCode("BVD7"), "bvd7", 4096, 2}};
  for (const Version& v : versions) {
    SCOPED_TRACE(v.name);
    const std::string books = folder + "/" + std::to_string(v.version);
    fs::create_directories(books);
    const std::string old = books + "/Old Books." + v.extension;
    older_document::Write(old, older_document::Books(v.type, v.blockSize, v.version, v.version != 2));
    const std::string bytes = ReadFileToStringAtPath(old);
    const older_document::Expected expected = older_document::BooksHold(v.type);
    std::vector<std::string> arguments = {"-e", "open file=\"" + old + "\"", "-e", "diagnose", "-e", "=Company_Name"};
    std::string answers = "Blocks OK, \nIndexes OK, \nLedgers OK\nTransactions OK\n\n" + expected.company + "\n";
    for (const auto& [code, balance] : expected.balances) {
      arguments.insert(arguments.end(), {"-e", "=GetBalance(\"AccountCode = \\\"" + code + "\\\"\", CurrentPer)"});
      answers += balance + "\n";
    }
    arguments.insert(arguments.end(), {"-e", "=GetBalance(\"1\", CurrentPer)", "-e", "export table=\"Name\"", "-e",
                                       "export table=\"Detail\"", "-e", "export table=\"Log\""});
    answers += "0\n";
    const std::string log = std::string(v.extension) + std::to_string(v.version) + ".log";
    const std::string output = RunProgram(arguments, log);
    // The diagnose lines without their counts, then the answers.
    std::string shown;
    for (std::size_t at = 0; at < output.size();) {
      const std::size_t end = output.find('\n', at);
      std::string line = output.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::size_t count = line.find(", ");
      if (count != std::string::npos && line.find(" OK") < count) line = line.substr(0, count + 2);
      shown += line + "\n";
      at = end == std::string::npos ? output.size() : end + 1;
    }
    EXPECT_EQ(shown.substr(0, answers.size()), answers) << output;
    for (const auto& [code, name] : expected.names) {
      EXPECT_NE(output.find("\t" + code + "\t" + name + "\t"), std::string::npos) << name;
    }
    EXPECT_NE(output.find("\tACCREC\tACCPAY\t"), std::string::npos) << "the names' control accounts";
    for (const std::string& text : expected.detailTexts) EXPECT_NE(output.find("\t" + text + "\t"), std::string::npos) << text;
    EXPECT_NE(output.find("ok7g"), std::string::npos) << "the tax-stamp step's marker";

    const std::string logged = ReadFileToStringAtPath(logs + log);
    for (const char* phase : {"[PROGRESS] Transmogrifying - Phase 1 of 2\xE2\x80\xA6", "[PROGRESS] Transmogrifying - Phase 2 of 2\xE2\x80\xA6"})
      EXPECT_NE(logged.find(phase), std::string::npos) << phase;
    EXPECT_TRUE(fs::exists(books + "/Old Books.brantovale"));
    EXPECT_FALSE(fs::exists(old));
    const std::string backup = books + "/" + MakeBackupName(std::string("Old Books.") + v.extension, false);
    EXPECT_EQ(older_document::ArchivedMember(backup, books + "/restored", std::string("Old Books.") + v.extension), bytes);
  }
}

// The shell's import command on the document the program made: names from a tab file
// through a map in the older flat layout, read back through selections; a file with a bad
// line in the middle writes nothing.
// The folder beside the program's data folder, where the tests put their files.
std::string FilesFolder(const std::string& document) {
  return fs::path(document).parent_path().parent_path().string();
}

// Writes the names file (ACME and BETA) and a map in the older flat layout for it, and
// answers the import command that brings them in.
std::string ImportNamesCommand(const std::string& folder) {
  const std::string names = folder + "/names.txt";
  const std::string map = folder + "/names.impo";
  std::ofstream(names) << "Code\tName\tCreditLimit\nACME\tAcme Ltd\t500\nBETA\tBeta\t250\n";
  // Flat layout: 3 entries, options 0, format 2, table 10; Code (4), Name (5), CreditLimit (38).
  const unsigned char bytes[] = {3, 0, 0, 0, 2, 0, 10, 0, 2, 0, 0, 0, 0, 0, 0, 0,  //
                                 10, 0, 4, 0, 0, 0, 1, 0, 0,                      //
                                 10, 0, 5, 0, 0, 0, 1, 0, 0,                      //
                                 10, 0, 38, 0, 0, 0, 1, 0, 0};
  std::ofstream(map, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
  return "import file=\"" + names + "\" map=\"" + map + "\"";
}

// The shell's import command on the document the program made: names from a tab file
// through a map in the older flat layout, read back through selections; a file with a bad
// line in the middle writes nothing.
TEST_F(ProgramOnItsDocumentTest, ImportsNamesAndReadsThemBack) {
  const std::string folder = FilesFolder(document);
  const std::string bad = folder + "/bad.txt";
  const std::string import = ImportNamesCommand(folder);
  std::ofstream(bad) << "Code\tName\tCreditLimit\nGOOD\tGood\t1\nACME\tAgain\t2\nLAST\tLast\t3\n";
  const std::vector<Case> cases = {
      {"=SumSelection(\"Name.1\", \"CreditLimit >= 0\")", "2"},
      {"=SumSelection(\"Name.CreditLimit\", \"CreditLimit > 400\")", "500"},
  };
  const std::string again = "import file=\"" + bad + "\" map=\"" + folder + "/names.impo\"";
  // The failure's reply ("Line 2: The code “ACME” is already in use.") goes to standard error.
  EXPECT_EQ(Run({"-N", "-e", import, "-e", again}, cases), "created: 2; updated: 0\n" + Expected(cases));
}

TEST(CompositionRoot, InstallsTheConversionsDumpWriter) {
  SetDocumentDumpRoutine(nullptr);
  InstallProgramServices();
  EXPECT_NE(InstalledDocumentDumpRoutine(), nullptr);
}

// The window factory of the installed program (with the script windows a windowed run adds)
// makes each type of its table as the class the table names (a list pane or a record window,
// never another's; the column list as the scripts' kind of it); only the types whose class
// the program does not hold answer null.
TEST(CompositionRoot, TheWindowFactoryMakesEveryTypeAsItsClass) {
  InstallProgramServices();
  InstallRecordScriptWindows();
  const std::set<std::int16_t> notHeld = {};
  const std::map<std::int16_t, std::string> derived = {
      {41, "CScriptListPane"}, {42, "CCustomRecordForm"}, {45, "CCustomRecordForm"}, {46, "CCustomRecordForm"}};
  for (std::int16_t type = 0; type <= 50; ++type) {
    const std::string named = WindowTypeClass(type);
    if (named.empty()) continue;
    CBureaucrat* made = new_by_enum(type);
    if (notHeld.count(type)) {
      EXPECT_EQ(made, nullptr) << type;
      continue;
    }
    ASSERT_NE(made, nullptr) << type << " " << named;
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(*made).name(), nullptr, nullptr, &status);
    EXPECT_EQ(demangled ? std::string(demangled) : std::string(), derived.count(type) ? derived.at(type) : named) << type;
    std::free(demangled);
    // A list pane keeps its print options under its type's number.
    if (auto* pane = dynamic_cast<CListPane*>(made))
      EXPECT_EQ(pane->GetPrintOptionsID(), WindowTypePrintOptionsID(type)) << type << " " << named;
    made->Dispose();
  }
}

// The shell's export command on the document the program made, through the operation the
// program installs: the text in the three reply forms, a file in the table's own layout, a
// temporary file, and the refusals.
TEST_F(ProgramOnItsDocumentTest, ExportsRecordsInEveryReplyForm) {
  const std::string folder = FilesFolder(document);
  ASSERT_EQ(RunOracle({ProgramPath(), "-q", "-N", "-e", ImportNamesCommand(folder)}), "created: 2; updated: 0\n");
  auto run = [&](const std::string& form, const std::vector<std::string>& commands) {
    std::vector<std::string> arguments = {ProgramPath(), form, document};
    for (const std::string& command : commands) arguments.insert(arguments.end(), {"-e", command});
    return RunOracle(arguments).value_or("(the program failed)");
  };
  const std::string sorted = "export table=\"Name.Code-\"";

  const std::string plain = run("-q", {sorted});
  const std::size_t beta = plain.find("\tBETA\tBeta\t"), acme = plain.find("\tACME\tAcme Ltd\t");
  ASSERT_NE(beta, std::string::npos) << plain;
  ASSERT_NE(acme, std::string::npos) << plain;
  EXPECT_LT(beta, acme) << "descending by code";

  const std::string xml = run("-x", {sorted});
  EXPECT_NE(xml.find("<command name=\"export\">\n\t\t<status>OK</status>\n\t\t<result><![CDATA["), std::string::npos)
      << xml;
  EXPECT_NE(xml.find("\tACME\tAcme Ltd\t"), std::string::npos);
  if (HaveTool("xmllint")) {
    EXPECT_TRUE(RunOracle({"xmllint", "--noout", WriteOracleInput("export.xml", xml)}));
  }

  const std::string header = run("-h", {sorted});
  const std::size_t status = header.find("Status: OK\r\nContent-Length: ");
  ASSERT_NE(status, std::string::npos) << header;
  const std::size_t body = header.find("\r\n\r\n", status) + 4;
  const std::size_t length = std::stoul(header.substr(status + 28));
  EXPECT_EQ(header.substr(body, length).find("\tBETA\tBeta\t"), header.substr(body).find("\tBETA\tBeta\t"));
  EXPECT_EQ(header.size(), body + length) << "the whole export is the body";

  const std::string file = folder + "/exported.txt";
  const std::string written =
      run("-h", {"export table=\"Name\" output=\"" + file + "\"", "export table=\"Name\" output=\"tmp\""});
  EXPECT_NE(written.find(file), std::string::npos) << written;
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str().rfind("Code\tName\tContact\t", 0), 0u) << "the names' own layout";
  EXPECT_NE(bytes.str().find("\r\nACME\tAcme Ltd\t"), std::string::npos);
  EXPECT_NE(written.find("\tBETA\tBeta\t"), std::string::npos) << "tmp answers the text";

  struct Refusal {
    std::string command;
    std::string error;
  };
  const std::vector<Refusal> refusals = {
      {"export table=\"Nothing\"", "Error: the logical file name is not valid\r\n"},
      {"export table=\"Nothing\"", "Diagnostic: bad table name\r\n"},
      {"export table=\"Name\" search=\"CreditLimit >\"", "Error: could not understand the expression\r\n"},
      {"export table=\"Name\" output=\"/dev/full\"", "Status: Fail\r\n"},
  };
  for (const Refusal& refusal : refusals) {
    const std::string reply = run("-h", {refusal.command});
    EXPECT_NE(reply.find(refusal.error), std::string::npos) << refusal.command << "\n" << reply;
    // The open answers first; the export fails.
    EXPECT_EQ(reply.find("Status: Fail\r\n"), reply.find("Status: OK\r\n") + 14) << refusal.command << "\n" << reply;
  }
}

// A script file the program runs: it writes and reads back a file in its default folder,
// leaves two files open, and is stopped by the sandbox when it tries a file outside.
TEST_F(ProgramOnItsDocumentTest, ScriptFilesStayInsideTheSandbox) {
  const char* temp = std::getenv("TMPDIR");
  ASSERT_NE(temp, nullptr);
  const fs::path outside = fs::path(temp) / "outside";
  fs::create_directories(outside);
  const fs::path script = outside / "drive.txt";
  std::ofstream(script) << "on Load\n"
                           " let fd = File_Open(\"drive.txt\", \"w\")\n"
                           " File_Write(fd, \"first line\\r\\nsecond\")\n"
                           " File_Close(fd)\n"
                           " let fd = File_Open(\"drive.txt\", \"r\")\n"
                           " let line = File_ReadLine(fd)\n"
                           " let copy = File_Open(\"copy.txt\", \"w\")\n"
                           " File_Write(copy, line)\n"
                           " File_Open(\""
                        << (outside / "escaped.txt").string() << "\", \"w\")\n"
                           " File_Write(copy, \"not reached\")\n"
                           "end\n";
  RunOracle({ProgramPath(), "-q", "-E", script.string()});
  const std::string folder = std::string(std::getenv("XDG_DATA_HOME")) + "/Brantovale/Automation Files/";
  std::ifstream copy(folder + "copy.txt", std::ios::binary);
  std::stringstream text;
  text << copy.rdbuf();
  EXPECT_EQ(text.str(), "first line\r");
  EXPECT_FALSE(fs::exists(outside / "escaped.txt"));
  // The unload closed and reported what the script left open.
  std::string log;
  for (const auto& entry : fs::recursive_directory_iterator(std::string(std::getenv("XDG_DATA_HOME")) + "/Brantovale")) {
    if (!entry.is_regular_file() || entry.path().string().find("Log") == std::string::npos) continue;
    std::ifstream in(entry.path());
    std::stringstream lines;
    lines << in.rdbuf();
    log += lines.str();
  }
  EXPECT_NE(log.find("Privilege violation"), std::string::npos) << log;
  EXPECT_NE(log.find("Script 'drive' leaked 2 File handles"), std::string::npos) << log;
}

}  // namespace

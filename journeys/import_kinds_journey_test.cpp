// Journeys of File > Import for each kind of record the map imports bring in (transactions
// with their lines, payments on an invoice, jobs, job sheet items, assets), the accounts and
// budgets imports through their own windows, the XML import, the imports that need a
// plug-in the installation lacks, and the exports of File: a list's highlighted records and
// the accountant's backup.
//
// journey: command 6403 "&Transactions... (Import)"
// journey: command 6410 "Payments on &Invoices... (Import)"
// journey: command 6409 "&Jobs... (Import)"
// journey: command 6408 "Job Sheet &Items... (Import)"
// journey: command 6414 "A&ssets... (Import)"
// journey: command 6401 "&Accounts... (Import)"
// journey: command 6406 "&Budgets... (Import)"
// journey: command 6413 "&XML... (Import)"
// journey: command 6415 "Asset &Categories... (Import)"
// journey: command 6402 "&Tax Codes/Rates... (Import)"
// journey: command 1001 "&Export..."
// journey: command 1007 "&Accountant's Export..."
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "journeys/journey.h"

namespace {

constexpr char kChooseFile[] = "Please select a text file";

class ImportKindsJourney : public CJourney {
 protected:
  // A file of the map's columns: a line of headings, then one record with the given cells
  // (column numbers from 1) and the others empty.
  static std::string MapFile(int columns, const std::vector<std::pair<int, std::string>>& cells) {
    std::vector<std::string> record(columns);
    for (const auto& [column, text] : cells) record[column - 1] = text;
    std::string headings, values;
    for (int i = 0; i < columns; ++i) {
      headings += (i ? "\t" : "") + ("Column " + std::to_string(i + 1));
      values += (i ? "\t" : "") + record[i];
    }
    return headings + "\n" + values + "\n";
  }
  // The progress window after the file was chosen: the check finds no errors, Import makes
  // (or updates) the one record, Close.
  void ImportOneRecord(const std::string& done = "created: 1; updated: 0") {
    ASSERT_TRUE(WaitForWindow(""));
    ASSERT_TRUE(ShowsText("There are no errors in the data. You may click Import to begin the import.")) << Screen();
    Click("Import");
    EXPECT_TRUE(ShowsText(done, "", true)) << Screen();
    Click("Close");
  }
  std::string Found(const std::string& field, const std::string& search) {
    return Answer1("=Find(\"" + field + "\", \"" + search + "\", 5, \",\")");
  }
};

// Each map import from the File > Import menu: the file chosen, the Import Field Order
// window shows the file's first record beside the map's fields and OK checks it, Import
// makes the record; afterwards the shell finds it with what the file said.
TEST_F(ImportKindsJourney, EachMapImportMakesTheRecordOfItsFile) {
  struct Case {
    const char* item;
    std::string file;
    const char* shown;  // in the Import Field Order window, beside its field
    const char* field;
    const char* search;
    const char* found;
  } cases[] = {
      {"Transactions...",
       MapFile(47, {{1, "J-1001"}, {2, "01/20/25"}, {4, "DI"}, {6, "ALPINE"}, {8, "Journey sale"}, {9, "115"},
                    {11, "ACCREC"}, {40, "4000"}, {41, "Journey line"}, {42, "G"}, {45, "100"}, {46, "15"},
                    {47, "115"}}),
       "J-1001", "Transaction.Gross", "OurRef=\\\"J-1001\\\"", "115"},
      {"Payments on Invoices...",
       MapFile(14, {{1, "ALPINE"}, {2, "INV1031"}, {3, "10"}, {4, "01/20/25"}, {7, "10"}, {8, "CR"}, {9, "BANK1"},
                    {12, "J-R1"}}),
       "INV1031", "Transaction.AmtPaid", "OurRef=\\\"INV1031\\\"", "10"},
      {"Jobs...", MapFile(4, {{1, "JRNY1"}, {2, "Journey job"}, {4, "ALPINE"}}), "Journey job", "Job.Client",
       "Code=\\\"JRNY1\\\"", "ALPINE"},
      // The job of the line before.
      {"Job Sheet Items...", MapFile(3, {{1, "JRNY1"}, {2, "2"}, {3, "JOBMAT"}}), "JOBMAT", "JobSheet.Qty",
       "Job=\\\"JRNY1\\\"", "2"},
      {"Assets...",
       MapFile(18, {{1, "AS-J1"}, {2, "Journey asset"}, {3, "COMP"}, {5, "1"}, {6, "3"}, {7, "1200"}, {9, "01/15/25"},
                    {17, "SL"}, {18, "20"}}),
       "Journey asset", "Asset.Cost", "Code=\\\"AS-J1\\\"", "1200"},
  };
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Choose({"File", "Import", c.item});
    AnswerFileDialog(kChooseFile, WriteHomeFile("import.txt", c.file));
    ASSERT_TRUE(WaitForWindow("Import Field Order"));
    EXPECT_TRUE(ShowsText(c.shown, "Import Field Order")) << Screen();
    Click("OK", "Import Field Order");
    ASSERT_NO_FATAL_FAILURE(ImportOneRecord());
    ASSERT_TRUE(WaitUntilGone("Import Field Order"));
  }
  ASSERT_NO_FATAL_FAILURE(Exit());
  for (const Case& c : cases) EXPECT_EQ(Found(c.field, c.search), c.found) << c.item;
  ExpectSoundBooks();
}

// The accounts and budgets imports say first what the file must hold; Continue… asks for
// the file, the progress window checks it and imports.
TEST_F(ImportKindsJourney, AccountsAndBudgetsImportThroughTheWindowsThatDescribeTheirFiles) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"File", "Import", "Accounts..."});
  ASSERT_TRUE(WaitForWindow("Import Accounts"));
  EXPECT_TRUE(ShowsText("1. Account Code", "Import Accounts")) << Screen();
  Click("Continue\u2026", "Import Accounts");
  AnswerFileDialog(kChooseFile, WriteHomeFile("accounts.txt", "4900\tJourney income\tIN\t\tG\t\tPL\n"));
  ASSERT_NO_FATAL_FAILURE(ImportOneRecord());
  ASSERT_TRUE(WaitUntilGone("Import Accounts"));

  Choose({"File", "Import", "Budgets..."});
  ASSERT_TRUE(WaitForWindow("Import Budgets"));
  EXPECT_TRUE(ShowsText("Jan:2024/25", "Import Budgets")) << "the first period: " << Screen();
  Click("Continue\u2026", "Import Budgets");
  AnswerFileDialog(kChooseFile, WriteHomeFile("budgets.txt", "4900\t100\t110\t120\t130\t140\t150\t160\t170\t180\t190\t200\t210\n"));
  // The budget goes into the new account's ledger.
  ASSERT_NO_FATAL_FAILURE(ImportOneRecord("created: 0; updated: 1"));
  ASSERT_TRUE(WaitUntilGone("Import Budgets"));
  ASSERT_NO_FATAL_FAILURE(Exit());
  EXPECT_EQ(Found("Account.Description", "Code=\\\"4900\\\""), "Journey income");
  // The file's first figure is the budget of the window's first period (Jan:2024/25, the
  // current one).
  EXPECT_EQ(Answer1("=GetMovement(\"AccountCode=\\\"4900\\\"\", CurrentPeriod(), CurrentPeriod(), \"A\")"), "100");
  ExpectSoundBooks();
}

// An XML file of names imports its record; a file that is not XML is refused with why.
TEST_F(ImportKindsJourney, AnXMLFileImportsItsNamesAndAnotherFileIsRefusedWithWhy) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"File", "Import", "XML..."});
  AnswerFileDialog(kChooseFile, WriteHomeFile("not xml.txt", "Code\tName\n"));
  ASSERT_TRUE(WaitForWindow("Brantovale"));
  EXPECT_TRUE(ShowsText("The XML header is missing", "Brantovale")) << Screen();
  Answer("OK");
  Choose({"File", "Import", "XML..."});
  AnswerFileDialog(kChooseFile, WriteHomeFile("names.xml",
                                      "<?xml version=\"1.0\"?>\n<table name=\"name\">\n"
                                      "<name><code>XMLJRNY</code><name>Xml Journey Ltd</name></name>\n</table>\n"));
  ASSERT_NO_FATAL_FAILURE(ImportOneRecord());
  ASSERT_NO_FATAL_FAILURE(Exit());
  EXPECT_EQ(Found("Name.Name", "Code=\\\"XMLJRNY\\\""), "Xml Journey Ltd");
  ExpectSoundBooks();
}

// An import that a plug-in script brings says which one is missing, rather than nothing.
TEST_F(ImportKindsJourney, AnImportOfAMissingPlugInSaysWhichOne) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  for (const auto& [item, handler] : std::vector<std::pair<std::string, std::string>>{
           {"Asset Categories...", "DADerir:DoAssetImport"}, {"Tax Codes/Rates...", "__Tax_Import:import_TaxCodes"}}) {
    Choose({"File", "Import", item});
    ASSERT_TRUE(WaitForWindow("Brantovale")) << item;
    EXPECT_TRUE(ShowsText("Not available", "Brantovale")) << Screen();
    EXPECT_NE(Joined("Brantovale").find(handler), std::string::npos) << Screen();
    Answer("OK");
  }
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// File > Export... writes the highlighted names of the list in front, and only those;
// Accountant's Export... leads to the backup, which restores as a document.
TEST_F(ImportKindsJourney, ExportWritesTheHighlightedNamesAndTheAccountantsExportABackup) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Names"});
  ASSERT_TRUE(WaitForWindow("Names"));
  EXPECT_FALSE(MenuItemEnabled({"File", "Export..."})) << "Export... with nothing highlighted";
  Click("ALPINE", "Names");
  ASSERT_TRUE(MenuItemEnabled({"File", "Export..."}));
  Choose({"File", "Export..."});
  const std::string exported = Home() + "/names export.txt";
  AnswerFileDialog("Please name the text file", exported);
  Wait(500);

  Choose({"File", "Accountant's Export..."});
  ASSERT_TRUE(WaitForWindow("Accountant's Export"));
  Click("Continue", "Accountant's Export");
  const std::string backup = Home() + "/for the accountant.bvgz";
  AnswerFileDialog("Save Backup As", backup);
  Wait(1000);
  ASSERT_NO_FATAL_FAILURE(Exit());

  std::ifstream in(exported);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("ALPINE"), std::string::npos) << text.str();
  EXPECT_EQ(text.str().find("BAYSIDE"), std::string::npos) << "a name not highlighted was exported";
  ASSERT_TRUE(std::filesystem::exists(backup)) << Screen();
  const std::string restored = Home() + "/restored";
  const std::vector<std::string> answers =
      ShellCommands({"restore source=\"" + backup + "\" dest=\"" + restored + "\""});
  ASSERT_FALSE(answers.empty());
  EXPECT_EQ(answers[0].find("[FAIL]"), std::string::npos) << answers[0];
  bool document = false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(restored))
    document = document || entry.path().extension() == ".brantovale";
  EXPECT_TRUE(document) << "the accountant's backup restored no document";
}

}  // namespace

// The built program on an X display prints the debtors' statements from its own menus:
// Command > Print Statements (Ctrl+]) opens the Print Statements window on the built-in
// "Plain" statement; with Omit Zero Balances set, Print shows the statements in the preview
// window inside the frame. The document checks clean afterwards. From the Names list (Ctrl+2)
// with ALPINE highlighted, the window prints ALPINE's statement alone into a PDF file, and
// the document keeps the statement kind pinned. On the standard statement layout, whose page
// Layout... shows in the Form Layout window, with Omit Credit Balances, every debtor's
// statement goes into a PDF.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "documents/document_open.h"
#include "reports/run/report_settings.h"
#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

class StatementWindowOnDisplayTest : public ProgramOnDisplayTest {
 protected:
  // The text of the statements printed into a PDF file (in Documents, else in the home
  // folder) once the window has closed; empty when none was written within 30 seconds.
  // The text of the statements' PDF once the window has closed and the file has stopped
  // growing and reads whole: on a loaded machine the window may close before the last bytes
  // of the file are written.
  std::string PrintedStatements() {
    const std::string inDocuments = home + "/Documents/Statements.pdf", inHome = home + "/Statements.pdf";
    std::string text;
    std::uintmax_t lastSize = 0;
    EXPECT_TRUE(Within(std::chrono::seconds(30), [&] {
      if (FindByTitle(display, "Print Statements") != 0) return false;
      for (const std::string& path : {inDocuments, inHome}) {
        std::error_code missing;
        const std::uintmax_t size = std::filesystem::file_size(path, missing);
        if (missing || size == 0) continue;
        const bool settled = size == lastSize;
        lastSize = size;
        if (!settled) return false;
        text = RunOracle({"pdftotext", "-q", path, "-"}).value_or("");
        return !text.empty();
      }
      return false;
    })) << "the statements were not written";
    return text;
  }
};

TEST_F(StatementWindowOnDisplayTest, PrintsTheDebtorsStatementsFromTheMenus) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);

  Keys({"ctrl+bracketright"});
  const Window statements = WaitForWindow("Print Statements");
  ASSERT_NE(statements, 0u) << "the Print Statements window did not show";
  ClickIn(statements, 30, 125);  // Omit Zero Balances 
  EXPECT_TRUE(ChangesAfter(frame, [] { return XdoTool({"key", "--clearmodifiers", "Return"}); }, {40, 150, 880, 600},
                           5000))
      << "the statements did not show in the preview";
  EXPECT_EQ(FindByTitle(display, "Print Statements"), 0u);
  Keys({"ctrl+w"});

  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
  ExpectCleanDiagnose(path);
}

TEST_F(StatementWindowOnDisplayTest, PrintsTheHighlightedNamesStatementFromTheNamesList) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  const Rect desktop{20, 60, 980, 640};
  EXPECT_TRUE(ChangesAfter(frame, [] { return XdoTool({"key", "--clearmodifiers", "ctrl+2"}); }, desktop, 50000))
      << "the Names list did not open";
  EXPECT_TRUE(ChangesAfter(frame, ClickAt(209, 181), desktop, 500)) << "ALPINE was not highlighted";
  Keys({"ctrl+bracketright"});
  const Window statements = WaitForWindow("Print Statements");
  ASSERT_NE(statements, 0u) << "the Print Statements window did not show";
  KeepScreenshot("BV_STATEMENTS_SCREENSHOTS", statements, "from-names");
  // Output to: Preview, Printer, PDF File, Email.
  ASSERT_TRUE(ClickInForm(statements, 250, 24));
  Pause(std::chrono::milliseconds(500));
  Keys({"Down", "Down", "Return"});
  Pause(std::chrono::milliseconds(500));
  KeepScreenshot("BV_STATEMENTS_SCREENSHOTS", statements, "pdf-chosen");
  ASSERT_TRUE(ClickInForm(statements, 429, 57));  // the push pin: remember the kind
  // Print (Return would move to the next field: the window has several).
  ASSERT_TRUE(ClickInForm(statements, 395, 315));
  const std::string text = PrintedStatements();
  EXPECT_NE(text.find("ALPINE"), std::string::npos) << text;
  EXPECT_EQ(text.find("BAYSIDE"), std::string::npos) << "only the highlighted name\n" << text;

  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, path));
  EXPECT_EQ(FindDocumentPopupChoice({"Layouts", "Plain"}, 205), 2) << "the kind chosen is the document's";
  CloseDocument(false);
}

// The standard statement layout chosen in the window, Omit Credit Balances set and PDF File
// as the output: Print writes every debtor's statement on the layout into the PDF.
TEST_F(StatementWindowOnDisplayTest, PrintsTheDebtorsStatementsOnTheStandardLayout) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  Keys({"ctrl+bracketright"});
  const Window statements = WaitForWindow("Print Statements");
  ASSERT_NE(statements, 0u) << "the Print Statements window did not show";
  // Statement: the last entry, the standard layout after "Plain" and the separator.
  ASSERT_TRUE(ClickInForm(statements, 250, 58));
  Pause(std::chrono::milliseconds(500));
  Keys({"End", "Return"});
  Pause(std::chrono::milliseconds(300));
  // Layout... shows the layout's page in the Form Layout window; Cancel leaves it.
  ASSERT_TRUE(ClickInForm(statements, 370, 57));
  const Window page = WaitForWindow("Form Layout");
  ASSERT_NE(page, 0u) << "the Form Layout window did not show";
  KeepScreenshot("BV_STATEMENTS_SCREENSHOTS", page, "form-layout");
  Keys({"Escape"});
  EXPECT_TRUE(Within(std::chrono::seconds(10), [&] { return FindByTitle(display, "Form Layout") == 0; }));
  ASSERT_TRUE(ClickInForm(statements, 340, 125));  // Omit Credit Balances
  ASSERT_TRUE(ClickInForm(statements, 250, 24));   // Output to: PDF File
  Pause(std::chrono::milliseconds(500));
  Keys({"Down", "Down", "Return"});
  Pause(std::chrono::milliseconds(500));
  KeepScreenshot("BV_STATEMENTS_SCREENSHOTS", statements, "layout-chosen");
  ASSERT_TRUE(ClickInForm(statements, 395, 315));  // Print
  const std::string text = PrintedStatements();
  for (const char* wanted : {"Statement", "Alpine Hardware Ltd (ALPINE)", "Balance owing", "3 months+"})
    EXPECT_NE(text.find(wanted), std::string::npos) << wanted << "\n" << text;
  EXPECT_EQ(text.find("Opening Balance"), std::string::npos) << "not the plain statement\n" << text;

  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
  ExpectCleanDiagnose(path);
}

}  // namespace

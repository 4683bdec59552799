/*
 * Checks a form run at two depths: PrepareFormJob alone, where the finished job can be looked
 * into, and APIDoForm, where only the answer and the written file can. The fixture gives each test
 * a document with two transactions, a folder of stub form files and one table of variables. The
 * stubs are found and typed but hold no layout, so a run on them can get as far as reading the
 * form; the last test writes real layouts and prints them. Variables defined in a test stay for
 * its later runs.
 */
#include "reports/api_form.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "forms/form_print_test_util.h"
#include "foundation/app_flags.h"
#include "foundation/pstring.h"
#include "output/canvas_test_scene.h"
#include "output/pdf_test_util.h"
#include "platform/testing/run_tool.h"
#include "records/privileges.h"
#include "script/builtins/book_document_test_util.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/script_value.h"
#include "storage/plugin_folders.h"
#include "storage/special_folders.h"

namespace {

namespace fs = std::filesystem;

// The book document with two transactions and, in its custom Forms folder, one form file
// of each kind the cases name.
class FormOperationTest : public book_test::BookDocumentTest {
 protected:
  // The base fixture goes first, since the transactions and the custom folder belong to its
  // document. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    BookDocumentTest::SetUp();
    book_test::AddTransaction("INV1", 202, {{"1000", 10}});
    book_test::AddTransaction("INV2", 202, {{"1000", 20}});
    ASSERT_TRUE(EnsureCustomPluginsFolder());
    forms = PlugInFolderSpec(PlugInFolder::CustomForms).GetPathString();
    for (const char* name : {"Invoice.invc", "Statement.stmt", "Labels.rept", "Cheque.remt"})
      std::ofstream(forms + "/" + name) << "form";
  }
  void TearDown() override {
    names.DisposeAll();
    BookDocumentTest::TearDown();
  }

  // A name may be defined again within a test: the page test gives margins twice and counts on the
  // run finding the later text.
  void Define(const char* name, const char* text) {
    Str255 pascal;
    StringToPStr(text, pascal);
    names.Insert(NewIdentifier(PStrConstant(name), kValueText, pascal));
  }
  // Every run of a test writes to the same path, so a file has to be checked before the next run
  // replaces it.
  FormRequest Request(const std::string& form, const std::string& search, const std::string& format = "pdf") {
    FormRequest request;
    request.form = form;
    request.search = search;
    request.format = format;
    request.output = forms + "/out";
    request.variables = &names;
    return request;
  }

  CNameTable& names = *new CNameTable(nullptr, "form");
  std::string forms;
};

// Each row gets one step further than an earlier kind of row, and its text shows which step
// stopped it. Cheque.remt is found, so it fails on its type and not on its name. A search that is
// cut short answers like one that matches nothing. Labels passes with an empty search because its
// kind prints without records.
TEST_F(FormOperationTest, RefusalsInTheOrderOfTheSteps) {
  struct Case {
    const char* form;
    const char* search;
    const char* error;
  } cases[] = {
      {"", "1", "[ERROR] form file not found: "},
      {"Missing", "1", "[ERROR] form file not found: Missing"},
      {"../Forms/Invoice", "1", "[ERROR] form file not found: ../Forms/Invoice"},
      {"Cheque", "1", "[ERROR] specified file is not a form"},
      {"Invoice", "OurRef = \"NONE\"", "[ERROR] DoForm search found no records"},
      {"Invoice", "OurRef =", "[ERROR] DoForm search found no records"},
      // Found and selected; the file holds no layout.
      {"Invoice", "OurRef = \"INV2\"", "[ERROR] could not read form"},
      {"Labels", "", "[ERROR] could not read form"},
  };
  for (const Case& c : cases) {
    std::string text;
    EXPECT_FALSE(APIDoForm(Request(c.form, c.search), text)) << c.form;
    EXPECT_EQ(text, c.error) << c.form << " " << c.search;
  }
  // A path names the file itself.
  std::string text;
  // The type error, and not "file not found", shows that the full path with its extension was
  // resolved.
  EXPECT_FALSE(APIDoForm(Request(forms + "/Cheque.remt", "1"), text));
  EXPECT_EQ(text, "[ERROR] specified file is not a form");
}

TEST_F(FormOperationTest, AUserWithoutTheUnsignedFormsPrivilegeIsRefused) {
  // Only privilege 38 is withheld, so the refusal can't come from another check.
  SetCheckPrivilegeHook([](std::int16_t privilege, bool) { return privilege != 38; });
  std::string text;
  EXPECT_FALSE(APIDoForm(Request("Invoice", "1"), text));
  EXPECT_EQ(text, "[ERROR] user not authorised to run this form");
}

TEST_F(FormOperationTest, TheJobTakesTheRecordsDeviceAndVariables) {
  Define("Subject", "Your invoice");
  Define("mailBody", "Attached");
  Define("contactRole", "Contact2");
  FormPrintJob job;
  std::string text;
  // Both references sort at or after "INV1", hence the count of 2 below.
  ASSERT_TRUE(PrepareFormJob(Request("Invoice", "OurRef >= \"INV1\""), job, text)) << text;
  EXPECT_EQ(job.printer, "CINVCFormPrinter");
  ASSERT_TRUE(job.records);
  EXPECT_EQ(job.records->Count(), 2);
  EXPECT_EQ(job.outputKind, 11);
  EXPECT_EQ(job.device->outputFile, forms + "/out");
  EXPECT_EQ(job.contactRole, 0x20000u);
  EXPECT_FALSE(job.customPage);
  EXPECT_EQ(gMailSubjectText, "Your invoice");
  EXPECT_EQ(gMailBodyText, "Attached");

  // A form printed once takes no records; the spool formats make a spool device.
  for (const char* format : {"xml", "xml-noremote", "preview"}) {
    FormPrintJob once;
    ASSERT_TRUE(PrepareFormJob(Request("Labels", "", format), once, text)) << text;
    EXPECT_FALSE(once.records);
    EXPECT_EQ(once.outputKind, std::string(format) == "preview" ? 11 : 14) << format;  // headless: PDF
    // The contactRole variable defined above is still in the table; a 'REPT' job leaves the mask
    // at 0 because only statements and invoices take it.
    EXPECT_EQ(once.contactRole, 0u);
  }
}

// The variables build up over three runs: paper alone, then all three, then margins that can't be
// read.
TEST_F(FormOperationTest, ThePageIsTheCallersOnlyWhenPaperPageAndMarginsAreAllGiven) {
  std::string text;
  Define("paper", "0 0 612 792");
  FormPrintJob paperOnly;
  ASSERT_TRUE(PrepareFormJob(Request("Labels", ""), paperOnly, text));
  EXPECT_FALSE(paperOnly.customPage);
  EXPECT_FALSE(paperOnly.device->callerGeometry);

  Define("page", "18 18 594 774");
  Define("margins", "36 36 36 36");
  FormPrintJob all;
  ASSERT_TRUE(PrepareFormJob(Request("Labels", ""), all, text));
  EXPECT_TRUE(all.customPage);
  // Each text holds four numbers in the order left, top, right, bottom: 612 is the third of paper,
  // 18 the first of page.
  EXPECT_EQ(all.device->paper.right, 612);
  EXPECT_EQ(all.device->printable.left, 18);
  EXPECT_EQ(all.device->margins[3], 36);

  // One word among the numbers drops the caller's whole page, paper included, yet the job is still
  // made ready without an error.
  Define("margins", "36 36 thirty 36");
  FormPrintJob bad;
  ASSERT_TRUE(PrepareFormJob(Request("Labels", ""), bad, text));
  EXPECT_FALSE(bad.customPage);
}

TEST_F(FormOperationTest, StatementsTakeBranchesAndANumberedRole) {
  names.Insert(NewIdentifier(PStrConstant("Include_Branches"), kValueNumber, 1.0));
  names.Insert(NewIdentifier(PStrConstant("contactRole"), kValueNumber, 4.0));
  FormPrintJob job;
  std::string text;
  // The Name table holds no names: the search finds nothing.
  EXPECT_FALSE(PrepareFormJob(Request("Statement", "1"), job, text));
  // The search is the last step, so the variables have already reached the job when it fails. The
  // number 4 is taken as the mask itself, not looked up as a role.
  EXPECT_EQ(text, "[ERROR] DoForm search found no records");
  EXPECT_TRUE(job.includeBranches);
  EXPECT_EQ(job.contactRole, 4u);
}

// Real layout files: an invoice form over the records the search finds and a context-free
// label sheet, into a PDF and a spool document, on the layout's page or the caller's; the
// answer is the written file.
TEST_F(FormOperationTest, PrintsTheLayoutAndAnswersTheWrittenFile) {
  FormLayout invoice = form_test::Layout("INVC");
  invoice.sections[0].push_back(form_test::Text("<<OurRef>> for <<Message>>"));
  form_test::WriteLayoutFile(forms + "/Real.invc", invoice);
  FormLayout sheet = form_test::Layout("REPT", 185, 100);
  sheet.sections[0].push_back(form_test::Text("Label"));
  form_test::WriteLayoutFile(forms + "/Sheet.rept", sheet);
  Define("Message", "Ann");

  std::string text;
  ASSERT_TRUE(APIDoForm(Request("Real", "OurRef >= \"INV1\""), text)) << text;
  EXPECT_EQ(text, forms + "/out");
  // One page for each of the two records.
  EXPECT_EQ(PdfPages(text), 2);
  // A tool that gives no output leaves the text empty, and the ASSERT below then fails.
  const std::string pdf = RunOracle({"pdftotext", text, "-"}).value_or("");
  ASSERT_NE(pdf.find("INV1 for Ann"), std::string::npos) << pdf;
  EXPECT_LT(pdf.find("INV1 for Ann"), pdf.find("INV2 for Ann")) << pdf;

  auto labelsOnSpool = [&]() {
    const std::string spool = canvas_test::ReadFile(forms + "/out");
    EXPECT_TRUE(RunOracle({"xmllint", "--noout", forms + "/out"}).has_value()) << spool;
    int count = 0;
    for (std::size_t at = spool.find(">Label<"); at != std::string::npos; at = spool.find(">Label<", at + 1)) ++count;
    return count;
  };
  ASSERT_TRUE(APIDoForm(Request("Sheet", "", "xml"), text)) << text;
  EXPECT_EQ(text, forms + "/out");
  // The count on the layout's own page depends on the default paper, so only more than one label
  // is asked for.
  EXPECT_GT(labelsOnSpool(), 1);
  // US Letter with half-inch margins holds 2 labels across and 7 down.
  Define("paper", "0 0 612 792");
  Define("page", "0 0 612 792");
  Define("margins", "36 36 36 36");
  ASSERT_TRUE(APIDoForm(Request("Sheet", "", "xml"), text)) << text;
  // 612 less two margins of 36 leaves 540, room for two labels of 185; 792 less 72 leaves 720,
  // room for seven of 100.
  EXPECT_EQ(labelsOnSpool(), 14);
}

}  // namespace

// The Print Statements window over the sample: it offers the statement layouts with today's
// statement date (not past the current period), and prints every debtor's statement with
// its choices - Omit Zero Balances, the date and the message - into the PDF asked for. The
// document remembers the kind chosen; from the Names list it prints the highlighted names
// (or the listed ones); the plain statement is headed by the logo or the company name and
// the contact line as the document says.
#include "app/statement_window.h"

#include <gtest/gtest.h>

#include "controls/icon_pane.h"
#include "controls/popup.h"
#include "dialogs/layout_form_window.h"
#include "documents/global.h"
#include "documents/picture_test_util.h"
#include "documents/record_pictures.h"
#include "documents/window_choices.h"
#include "forms/form_layout_file.h"
#include "forms/form_print_test_util.h"
#include "output/mail_test_util.h"
#include "output/pdf_test_util.h"
#include "platform/testing/run_tool.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "dialogs/recwin_test_books.h"
#include "reports/run/report_settings.h"
#include "script/name_table.h"
#include "script/name_table_scope.h"
#include "selection/search_expression.h"
#include "storage/file_test_util.h"
#include "storage/plugin_folders.h"
#include "storage/x_data_file.h"

namespace {

using Item = CStmtForm::Item;

// Enter, the default button: on a window with several fields Return moves to the next one.
constexpr int kEnter = 3;

std::int32_t Count(const char* search) {
  Owned<CSelection> names(NewSelection(kNameTable));
  RunSearchExpression(search, names.get(), false, true, nullptr, false);
  return names->Count();
}

using StatementWindowTest = recwin_test::RecordWindowTest;

TEST_F(StatementWindowTest, PrintsEveryDebtorsStatementWithTheWindowsChoices) {
  // A debtor that owes nothing, for Omit Zero Balances to leave out.
  OwnedRecord zero = NewRecordOnSelection(kNameTable);
  zero->Clear();
  record_test::SetText(*zero, NameFields::Code, "ZEROCO");
  const std::int16_t customer = 2, kind = 1;
  zero->SetField(NameFields::CustomerType, &customer);
  zero->SetField(NameFields::Kind, &kind);
  ASSERT_EQ(zero->Write(), noErr);
  const std::int32_t debtors = Count("CustomerType = 2 and Kind >= 1");
  const std::int32_t owing = Count("CustomerType = 2 and Kind >= 1 and DBalance <> 0");
  ASSERT_LT(owing, debtors);

  const std::string folder = MakeScratchFolder();
  FormLayout layout = form_test::Layout("STMT");
  layout.sections[0].push_back(form_test::Text("Statement of <<Code>>", 10));
  layout.sections[0].push_back(form_test::Text("Note: <<Message>>", 40));
  form_test::WriteLayoutFile(folder + "/Mine.stmt", layout);
  StatementOptions options;
  options.layouts = {folder + "/Other.stmt", folder + "/Mine.stmt"};
  options.output = folder + "/statements.pdf";
  ASSERT_TRUE(RunAnswering<CStmtForm>(
      [&](CStmtForm& form) {
        EXPECT_EQ(form.GetDate(Item::E_DATE), DefaultStatementDate());
        EXPECT_EQ(form.GetTextString(Item::T_HIGHLIGHTED), std::to_string(debtors) + " records in list");
        auto* forms = dynamic_cast<CPopup*>(form.GetPane(Item::M_FORM));
        ASSERT_NE(forms, nullptr);
        EXPECT_EQ(forms->ValueText(), "Plain");
        forms->SetValue(4);  // "Plain", a separator, the two layouts
        form.ItemHit(Item::M_FORM);
        EXPECT_FALSE(form.GetPane(Item::C_ADVICE)->IsVisible());
        EXPECT_TRUE(form.GetPane(Item::B_LAYOUT)->IsVisible());
        auto* pin = dynamic_cast<CXIconPane*>(form.GetPane(Item::B_PIN));
        ASSERT_NE(pin, nullptr);
        EXPECT_EQ(pin->state, 0) << "nothing remembered yet";
        pin->SetValue(1);
        dynamic_cast<CPopup*>(form.GetPane(Item::M_WHERE))->SetValue(kStatementsToPDF);
        form.SetChecked(Item::C_NOZERO, true);
        form.SetTextString(Item::E_MESSAGE, "Thank you");
      },
      kEnter, [&] { return RunPrintStatements(options); }));
  EXPECT_EQ(options.chosen, folder + "/Mine.stmt");
  EXPECT_EQ(FindDocumentPopupChoice({"Plain", "(-", "Other.stmt", "Mine.stmt"}, 205), 4) << "kept in the document";
  EXPECT_EQ(PdfPages(options.output), owing);
  const std::string text = RunOracle({"pdftotext", options.output, "-"}).value_or("");
  EXPECT_NE(text.find("Statement of EDGE"), std::string::npos) << text;
  EXPECT_NE(text.find("Note: Thank you"), std::string::npos) << text;
  EXPECT_EQ(text.find("ZEROCO"), std::string::npos) << text;
  // The options were the run's own: the global statement variables keep their values.
  EXPECT_EQ(GlobalNameTable()->GetLong("Omit_Zero"), 0) << "Omit Zero Balances was chosen";

  // The next window starts on the kind pinned; another kind chosen releases the pin, and
  // the document keeps the pinned one.
  StatementOptions again;
  again.layouts = options.layouts;
  again.output = folder + "/plain.pdf";
  ASSERT_TRUE(RunAnswering<CStmtForm>(
      [&](CStmtForm& form) {
        auto* forms = dynamic_cast<CPopup*>(form.GetPane(Item::M_FORM));
        EXPECT_EQ(forms->ValueText(), "Mine.stmt");
        auto* pin = dynamic_cast<CXIconPane*>(form.GetPane(Item::B_PIN));
        EXPECT_EQ(pin->state, 1);
        forms->SetValue(1);
        form.ItemHit(Item::M_FORM);
        EXPECT_EQ(pin->state, 0);
        EXPECT_FALSE(form.GetPane(Item::B_LAYOUT)->IsVisible()) << "the plain statement has no layout";
        EXPECT_TRUE(form.GetPane(Item::C_ADVICE)->IsVisible());
        dynamic_cast<CPopup*>(form.GetPane(Item::M_WHERE))->SetValue(kStatementsToPDF);
      },
      kEnter, [&] { return RunPrintStatements(again); }));
  EXPECT_TRUE(again.chosen.empty());
  EXPECT_EQ(FindDocumentPopupChoice({"Plain", "(-", "Other.stmt", "Mine.stmt"}, 205), 4) << "not pinned: not kept";
  ExpectHealthy();
}

// "Layout..." opens the Form Layout window on the chosen layout's page; OK writes the page
// into the layout file, which then prints with it.
TEST_F(StatementWindowTest, LayoutChangesThePageOfTheChosenLayout) {
  const std::string folder = MakeScratchFolder();
  FormLayout layout = form_test::Layout("STMT", 400, 600);
  layout.sections[0].push_back(form_test::Text("Statement of <<Code>>", 10));
  const std::string path = folder + "/Mine.stmt";
  form_test::WriteLayoutFile(path, layout);
  StatementOptions options;
  options.layouts = {path};
  bool opened = false;
  WhenFormOpens(kLayoutForm, 5, [&](CForm& page) {
    opened = true;
    page.SetTextString(CLayoutForm::E_LEFT, "90");
    page.ValidateField(CLayoutForm::E_LEFT);
    host.Key(kEnter, kEnter, 0);
  });
  EXPECT_FALSE(RunAnswering<CStmtForm>(
      [&](CStmtForm& form) {
        dynamic_cast<CPopup*>(form.GetPane(Item::M_FORM))->SetValue(3);
        form.ItemHit(Item::M_FORM);
        form.ItemHit(Item::B_LAYOUT);
      },
      VK_ESCAPE, [&] { return RunPrintStatements(options); }));
  EXPECT_TRUE(opened);
  FormLayout read;
  std::string error;
  CXDataFile file(path.c_str());
  ASSERT_TRUE(ReadFormLayout(file, read, false, error)) << error;
  EXPECT_EQ(read.margins[0], 90);
  EXPECT_EQ(read.sections.at(0).size(), 1u);
}

// From the Names list: the highlighted names alone while "Print Highlighted Records Only" is
// on, else every listed debtor.
TEST_F(StatementWindowTest, FromTheNamesListTheHighlightedNamesOrTheListedOnes) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  Owned<CSelection> highlighted(NewSelection(kNameTable));
  RunSearchExpression("Code = `BAYSIDE`", highlighted.get(), false, true, nullptr, false);
  Owned<CSelection> listed(NewSelection(kNameTable));
  RunSearchExpression("Code = `BAYSIDE` or Code = `ALPINE` or Code = `EDGE`", listed.get(), false, true, nullptr, false);
  ASSERT_EQ(highlighted->Count(), 1);
  std::int32_t listedDebtors = 0;
  for (const char* code : {"BAYSIDE", "ALPINE", "EDGE"})
    listedDebtors += Count(("Code = `" + std::string(code) + "` and CustomerType = 2 and Kind >= 1").c_str());
  ASSERT_GT(listedDebtors, 1);
  const std::string folder = MakeScratchFolder();
  for (const bool highlightedOnly : {true, false}) {
    StatementOptions options;
    options.layouts = {folder + "/Mine.stmt"};
    options.output = folder + "/names.pdf";
    ASSERT_TRUE(RunAnswering<CStmtForm>(
        [&](CStmtForm& form) {
          EXPECT_TRUE(form.GetPane(Item::C_HIGHLIGHT)->IsVisible());
          EXPECT_TRUE(form.IsSet(Item::C_HIGHLIGHT));
          EXPECT_EQ(form.GetTextString(Item::T_HIGHLIGHTED), "1 selected record out of 3");
          dynamic_cast<CPopup*>(form.GetPane(Item::M_FORM))->SetValue(1);
          form.SetChecked(Item::C_HIGHLIGHT, highlightedOnly);
          dynamic_cast<CPopup*>(form.GetPane(Item::M_WHERE))->SetValue(kStatementsToPDF);
        },
        kEnter, [&] { return RunPrintStatements(options, highlighted.get(), listed.get()); }));
    const std::string text = RunOracle({"pdftotext", options.output, "-"}).value_or("");
    EXPECT_EQ(PdfPages(options.output), highlightedOnly ? 1 : listedDebtors) << text;
    EXPECT_NE(text.find("BAYSIDE"), std::string::npos) << text;
    EXPECT_EQ(text.find("ALPINE") != std::string::npos, !highlightedOnly) << text;
  }
  // Opened from the menu there is nothing highlighted: the option is hidden.
  StatementOptions menu;
  menu.layouts = {folder + "/Mine.stmt"};
  EXPECT_FALSE(RunAnswering<CStmtForm>([](CStmtForm& form) { EXPECT_FALSE(form.GetPane(Item::C_HIGHLIGHT)->IsVisible()); },
                                       VK_ESCAPE, [&] { return RunPrintStatements(menu); }));
}

// The plain statement's heading: the company name in large type, or the logo picture where
// the document prints its logo; the contact line where the document prints it.
TEST_F(StatementWindowTest, ThePlainHeadingHasTheLogoOrTheCompanyNameAndTheContactLine) {
  if (!HaveTool("pdftotext") || !HaveTool("pdfimages")) GTEST_SKIP() << "poppler's tools are not installed";
  ASSERT_TRUE(EnsureCustomPluginsFolder());
  ASSERT_TRUE(StorePictureData(kLogoPictureKey, picture_test::Fixture("logo.png"), kUserPictureKind));
  gGlobal->SetText("phone", "555 0101");
  const std::string company = gGlobal->Text("name");
  ASSERT_FALSE(company.empty());
  struct Case {
    bool logo, contact;
  } const cases[] = {{false, false}, {false, true}, {true, false}};
  const std::string folder = MakeScratchFolder();
  for (const Case& c : cases) {
    gGlobal->SetBoolean(kBooleanPrintLogo, c.logo);
    gGlobal->SetBoolean(kBooleanPrintAddress, c.contact);
    Owned<CSelection> one(NewSelection(kNameTable));
    RunSearchExpression("Code = `ALPINE`", one.get(), false, true, nullptr, false);
    StatementOptions options;
    options.destination = kStatementsToPDF;
    options.output = folder + "/heading.pdf";
    std::string error;
    ASSERT_TRUE(PrintStatements(options, one.get(), error)) << error;
    const std::string text = RunOracle({"pdftotext", options.output, "-"}).value_or("");
    const std::string images = RunOracle({"pdfimages", "-list", options.output}).value_or("");
    const std::string where = std::string(c.logo ? "logo" : "name") + (c.contact ? " and contact line" : "");
    EXPECT_EQ(text.find(company) != std::string::npos, !c.logo || c.contact) << where << "\n" << text;
    EXPECT_EQ(text.find("Ph. 555 0101") != std::string::npos, c.contact) << where << "\n" << text;
    EXPECT_EQ(images.find("image") != std::string::npos, c.logo)
        << where << "\n" << images;
  }
}

// "Plain" writes the built-in statement of every debtor that owes: its heading, address
// block, opening balance, the cycle's lines and the closing summary, one page a debtor, with
// the remittance advice when asked; choosing a layout hides "Include Remittance Advice".
TEST_F(StatementWindowTest, ThePlainStatementOfEveryDebtor) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  const std::int32_t owing = Count("CustomerType = 2 and Kind >= 1 and DBalance >= -0.001");
  ASSERT_GT(owing, 0);
  const std::string folder = MakeScratchFolder();
  StatementOptions options;
  options.layouts = {folder + "/Mine.stmt"};
  options.output = folder + "/plain.pdf";
  ASSERT_TRUE(RunAnswering<CStmtForm>(
      [&](CStmtForm& form) {
        auto* forms = dynamic_cast<CPopup*>(form.GetPane(Item::M_FORM));
        EXPECT_EQ(forms->ValueText(), "Plain");
        EXPECT_FALSE(form.IsSet(Item::C_ADVICE)) << "a new document's choice";
        EXPECT_TRUE(form.GetPane(Item::C_ADVICE)->IsVisible());
        forms->SetValue(3);
        form.ItemHit(Item::M_FORM);
        EXPECT_FALSE(form.GetPane(Item::C_ADVICE)->IsVisible());
        forms->SetValue(1);
        form.ItemHit(Item::M_FORM);
        EXPECT_TRUE(form.GetPane(Item::C_ADVICE)->IsVisible());
        form.SetChecked(Item::C_ADVICE, true);
        form.SetChecked(Item::C_NOCRED, true);
        form.SetTextString(Item::E_MESSAGE, "Thank you");
        dynamic_cast<CPopup*>(form.GetPane(Item::M_WHERE))->SetValue(kStatementsToPDF);
      },
      kEnter, [&] { return RunPrintStatements(options); }));
  EXPECT_TRUE(options.chosen.empty());
  // The remittance-advice choice is the document's: the next window starts with it.
  EXPECT_EQ(RememberedChoice("statementRemitAdvice"), 1);
  StatementOptions again;
  again.layouts = options.layouts;
  EXPECT_FALSE(RunAnswering<CStmtForm>([](CStmtForm& form) { EXPECT_TRUE(form.IsSet(Item::C_ADVICE)); }, VK_ESCAPE,
                                       [&] { return RunPrintStatements(again); }));
  EXPECT_EQ(PdfPages(options.output), owing);
  const std::string text = RunOracle({"pdftotext", "-layout", options.output, "-"}).value_or("");
  for (const char* wanted : {"Statement", "Debtor Code", "ALPINE", "Thank you", "Opening Balance", "Our Ref",
                             "Closing Balance", "REMITTANCE ADVICE", "Items marked"})
    EXPECT_NE(text.find(wanted), std::string::npos) << wanted << "\n" << text;
  ExpectHealthy();
}

// "Email" sends each debtor's statement, plain or on a layout, in a message of its own to
// the debtor's own address; a debtor without an address gets none.
TEST_F(StatementWindowTest, EmailSendsEachDebtorsPlainStatementToItsOwnAddress) {
  if (!HaveTool("python3")) GTEST_SKIP() << "python3 is not installed";
  const std::vector<std::pair<std::string, std::string>> addresses = {
      {"ALPINE", "alpine@customer.example"}, {"BAYSIDE", "bayside@customer.example"}, {"EDGE", ""}};
  for (const auto& [code, address] : addresses) {
    Owned<CRecord> name = posting_books::FindByText(kNameTable, NameFields::Code, code.c_str());
    ASSERT_EQ(name->Selection()->Count(), 1) << code;
    ASSERT_TRUE(name->LoadWithLock());
    record_test::SetText(*name, NameFields::eMail, address.c_str());
    ASSERT_EQ(name->Write(), noErr);
    name->Selection()->UnlockCurrentRecord();
    ASSERT_EQ(Count(("Code = `" + code + "` and CustomerType = 2 and Kind >= 1").c_str()), 1) << code;
  }
  mail_test::MailServer mail;
  mail.Start();
  ASSERT_NE(mail.server, nullptr);
  Owned<CSelection> names(NewSelection(kNameTable));
  RunSearchExpression("Code = `ALPINE` or Code = `BAYSIDE` or Code = `EDGE`", names.get(), false, true, nullptr, false);
  StatementOptions options;
  options.destination = kStatementsToEmail;
  std::string error;
  EXPECT_TRUE(PrintStatements(options, names.get(), error)) << error;
  EXPECT_EQ(mail.log.Count("[INFO] 2 statement(s) e-mailed, 1 without an address"), 1);
  const std::vector<std::string> messages = mail.server->Messages();
  ASSERT_EQ(messages.size(), 2u);
  for (int n = 1; n <= 2; ++n) {
    const std::string description = smtp_test::DescribeMessage(mail.server->MessagePath(n));
    const std::string& address = addresses[std::size_t(n - 1)].second;
    EXPECT_NE(description.find("To: " + address + "\n"), std::string::npos) << description;
    EXPECT_NE(description.find("application/pdf"), std::string::npos) << description;
  }
  // A statement layout too: each debtor's statement to its own address.
  FormLayout layout = form_test::Layout("STMT");
  layout.sections[0].push_back(form_test::Text("Statement of <<Code>>"));
  options.chosen = MakeScratchFolder() + "/Mine.stmt";
  form_test::WriteLayoutFile(options.chosen, layout);
  EXPECT_TRUE(PrintStatements(options, names.get(), error)) << error;
  ASSERT_EQ(mail.server->Messages().size(), 4u);
  for (int n = 3; n <= 4; ++n) {
    const std::string description = smtp_test::DescribeMessage(mail.server->MessagePath(n));
    const std::string& address = addresses[std::size_t(n - 3)].second;
    EXPECT_NE(description.find("To: " + address + "\n"), std::string::npos) << description;
    EXPECT_NE(description.find("application/pdf"), std::string::npos) << description;
  }
  EXPECT_EQ(mail.log.Count("[INFO] 2 statement(s) e-mailed"), 1);
  mail.Stop();
}

TEST_F(StatementWindowTest, CancelPrintsNothing) {
  StatementOptions options;
  options.layouts = {MakeScratchFolder() + "/Mine.stmt"};
  EXPECT_FALSE(RunAnswering<CStmtForm>([](CStmtForm&) {}, VK_ESCAPE, [&] { return RunPrintStatements(options); }));
  EXPECT_TRUE(options.chosen.empty());
}

}  // namespace

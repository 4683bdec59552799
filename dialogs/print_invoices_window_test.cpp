// The Print Transaction Forms window over the sample: titled by the transactions' type, it
// offers the transaction layouts, prints the highlighted invoices (or the whole list) with
// its choices - "Copy", the message, the destination - into the PDF asked for, keeps the
// form chosen for the type in the document, and leaves out unposted invoices for a user who may not print
// them. A layout named "by Detail Line" prints a form per detail line; a plain form (a custom
// report) prints the transactions through the report writer and marks them printed.
#include "dialogs/print_invoices_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "controls/icon_pane.h"
#include "controls/picture.h"
#include "controls/popup.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "documents/window_choices.h"
#include "forms/form_print_test_util.h"
#include "dialogs/printing_window_hooks.h"
#include "output/mail_test_util.h"
#include "output/pdf_test_util.h"
#include "platform/testing/run_tool.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/privileges.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "reports/interp/report_run_test_util.h"
#include "reports/report_file.h"
#include "reports/run/report_settings.h"
#include "reports/run/report_signatures.h"
#include "dialogs/recwin_test_books.h"
#include "script/name_table.h"
#include "script/name_table_scope.h"
#include "selection/search_expression.h"
#include "storage/file_test_util.h"
#include "ui/framework/window.h"

namespace {

using Item = CPrintInvoices::Item;

// Runs a search text over a new selection of the transaction table and hands the caller ownership.
// The selection must outlive the window run, since Run and RunPrintTransactionForms are given it
// by reference or raw pointer.
Owned<CSelection> Transactions(const char* search) {
  Owned<CSelection> found(NewSelection(kTransactionTable));
  RunSearchExpression(search, found.get(), false, true, nullptr, false);
  return found;
}

// Looks the transaction up afresh on each call, so a test can read the count before and after a
// print and compare the two. A reference that matches no record, or more than one, gives -1, so a
// failed lookup can't pass for a count that rose: -1 is not -1 + 1.
double PrintedCount(const char* ourRef) {
  Owned<CRecord> t = posting_books::FindByText(kTransactionTable, TransactionFields::OurRef, ourRef);
  return t->Selection()->Count() == 1 ? RawValue<std::int16_t>(*t, TransactionFields::Printed) : -1;
}

// Gives each test the sample books and a scratch folder with two invoice layouts. Run offers them
// as choices 2 and 3 of the form popup, and Text reads back what was printed. PlainForm adds a
// custom report for the tests that need one.
class PrintInvoicesWindowTest : public recwin_test::RecordWindowTest {
 protected:
  void SetUp() override {
    RecordWindowTest::SetUp();
    // An ASSERT that fails in the base SetUp returns from that function alone, so the failure has
    // to be looked for here before anything is built on the books.
    if (HasFatalFailure()) return;
    // The skip returns from this SetUp at once: folder stays empty and no layout is written. A
    // derived SetUp carries on after it unless it asks IsSkipped itself.
    if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
    folder = MakeScratchFolder();
    FormLayout layout = form_test::Layout("INVC");
    // These three texts come out as separate lines of the page. INV1001 printed with Copy set and
    // the message "Thank you" reads "INV1001 ALPINE", "copy 1", "Note: Thank you", which is what
    // the first test searches for.
    layout.sections[0].push_back(form_test::Text("<<OurRef>> <<NameCode>>", 10));
    layout.sections[0].push_back(form_test::Text("copy <<Print_Copy>>", 25));
    layout.sections[0].push_back(form_test::Text("Note: <<Message>>", 40));
    form_test::WriteLayoutFile(folder + "/Mine.invc", layout);
    FormLayout lines = form_test::Layout("INVC");
    // Mixes a field of the detail line with fields of its transaction and its name, so a printed
    // page shows whether all three records were the right ones for that line.
    lines.sections[0].push_back(form_test::Text("Line <<Detail.Account>> of <<Transaction.OurRef>> <<Name.Code>>", 10));
    form_test::WriteLayoutFile(folder + "/Sales by Detail Line.invc", lines);
  }
  void TearDown() override {
    // The hook outlives a test, and the test of unposted invoices replaces it. Putting it back
    // here, and not at the end of that test, covers a test that an ASSERT ends early.
    SetCheckPrivilegeHook(&CheckPrivilege);
    RecordWindowTest::TearDown();
  }
  // Runs the window on the highlighted transactions with act, answering with key.
  bool Run(TransactionFormOptions& options, CSelection& highlighted, CSelection* listed,
           const std::function<void(CPrintInvoices&)>& act, int key = VK_RETURN) {
    // Replaces whatever layouts and output the caller had set, so tests with other layouts or a
    // plain form call RunAnswering themselves. Other.invc is a name in the list that SetUp writes
    // no file for: it can be shown and chosen, but the tests that print choose 2 or 3.
    options.layouts = {folder + "/Other.invc", folder + "/Mine.invc", folder + "/Sales by Detail Line.invc"};
    options.output = folder + "/out.pdf";
    // act works on the open window before key answers it. The result is that of
    // RunPrintTransactionForms: true when Return led to a print, false after Escape or when
    // nothing could be printed. options is the caller's own, so chosen can be read from it
    // afterwards.
    return RunAnswering<CPrintInvoices>(act, key, [&] { return RunPrintTransactionForms(options, highlighted, listed); });
  }
  // Runs the tool again on each call, so it gives the PDF as it is now. When the tool gives no
  // result, as after out.pdf was removed and not printed again, the text is empty.
  std::string Text() { return RunOracle({"pdftotext", folder + "/out.pdf", "-"}).value_or(""); }
  // A plain form: a custom report listing each transaction it is given with the message.
  std::string PlainForm() {
    // Builds the report in memory, saves it under folder and returns its path, or an empty string
    // if a cell is refused or the save fails. Callers assert that the path isn't empty before they
    // use it.
    CReportDocument report;
    for (const char* column : {"A", "B"}) report.columns.push_back(interp_test::MakeColumn(0, column, "", 200));
    // The heading stands between the loop's start and its end, so it prints once for each
    // transaction. Both cells below are put in part 2, that heading: with INV1001 and INV1002
    // given, the text has "Plain INV1001" and "Plain INV1002".
    report.parts = {interp_test::ForEach(7, "T", "*"), interp_test::MakePart(kPartHeading),
                    interp_test::MakePart(kPartEndFor)};
    if (!report.AddCell(interp_test::MakeCell(2, 1, "=\"Plain \" + T.OurRef")) ||
        !report.AddCell(interp_test::MakeCell(2, 2, "=Message")))
      return "";
    std::filesystem::create_directories(folder + "/Plain/Invoices");
    // The form popup shows this file by its bare name, "Simple", while options.plain and
    // options.chosen hold the full path.
    const std::string path = folder + "/Plain/Invoices/Simple.crep";
    return SaveReportFile(report, path) == noErr ? path : "";
  }
  // layout is the 1-based position in the form popup, a separator counting as a position. The
  // destination is set to PDF as well, so that Return writes options.output, the file the tests
  // read. Tests that check how the window follows a change of form call ItemHit on M_FORM after
  // this.
  static void Choose(CPrintInvoices& form, std::int16_t layout) {
    dynamic_cast<CPopup*>(form.GetPane(Item::M_FORM))->SetValue(layout);
    dynamic_cast<CPopup*>(form.GetPane(Item::M_WHERE))->SetValue(kTransactionFormsToPDF);
  }
  // The push pin beside the form popup (in: the form chosen is remembered).
  static CXIconPane& Pin(CPrintInvoices& form) {
    auto* pin = dynamic_cast<CXIconPane*>(form.GetPane(Item::B_PIN));
    EXPECT_NE(pin, nullptr);
    return *pin;
  }

  // Scratch folder of the running test, without a closing slash. It holds the layouts, the plain
  // form and out.pdf.
  std::string folder;
};

TEST_F(PrintInvoicesWindowTest, PrintsTheHighlightedInvoicesWithTheWindowsChoicesAndRemembersTheForm) {
  Owned<CSelection> highlighted = Transactions("OurRef = `INV1001` or OurRef = `INV1002`");
  // A wider selection than the highlighted one, so the window has two different counts to show.
  // The expected text takes its total from listed->Count(), and so doesn't depend on how many
  // invoices the sample has.
  Owned<CSelection> listed = Transactions("Type = `DI@`");
  ASSERT_EQ(highlighted->Count(), 2);
  // Taken before the window runs, because the tests compare with the sample's own count and don't
  // assume that it starts at 0.
  const double before = PrintedCount("INV1001");
  TransactionFormOptions options;
  ASSERT_TRUE(Run(options, *highlighted, listed.get(), [&](CPrintInvoices& form) {
    EXPECT_EQ(CWindow::GetTitle(form.window), "Print Sales Invoices");
    EXPECT_EQ(form.GetTextString(Item::T_HIGHLIGHTED), "2 selected records out of " + std::to_string(listed->Count()));
    EXPECT_TRUE(form.IsSet(Item::C_HIGHLIGHT));
    EXPECT_EQ(dynamic_cast<CPopup*>(form.GetPane(Item::M_FORM))->ValueText(), "Other.invc");
    EXPECT_TRUE(form.GetPane(Item::B_LAYOUT)->IsVisible()) << "a layout's page can be set";
    EXPECT_EQ(Pin(form).state, 0) << "nothing remembered yet";
    Choose(form, 2);
    // The pin has to be in when the window is answered: it is what makes the document keep
    // Mine.invc for this type, as checked further down.
    Pin(form).SetValue(1);
    form.SetChecked(Item::C_COPY, true);
    form.SetTextString(Item::E_MESSAGE, "Thank you");
  }));
  EXPECT_EQ(options.chosen, folder + "/Mine.invc");
  EXPECT_EQ(PdfPages(options.output), 2);
  const std::string text = Text();
  // "copy 1" shows that the Copy box reached the layout as Print_Copy, and the line break before
  // it that both texts stand on the same form, one under the other.
  for (const char* wanted : {"INV1001 ALPINE\ncopy 1", "INV1002 BAYSIDE\ncopy 1", "Note: Thank you"})
    EXPECT_NE(text.find(wanted), std::string::npos) << wanted << "\n" << text;
  EXPECT_EQ(text.find("INV1003"), std::string::npos) << text;
  EXPECT_EQ(PrintedCount("INV1001"), before + 1);
  // The options were the run's own: the global statement variables keep their values.
  EXPECT_EQ(GlobalNameTable()->GetLong("Print_Copy"), 0) << "Print Copy was chosen";

  // The answer is a 1-based position in the list passed in. Mine.invc is second here, hence 2, the
  // same position it has in the window's popup.
  EXPECT_EQ(FindDocumentPopupChoice({"Other.invc", "Mine.invc"}, RememberedTransactionFormId("DI")), 2)
      << "kept in the document";

  // The next window for sales invoices starts on the form pinned, the pin in; choosing
  // another form releases it. Escape prints nothing.
  TransactionFormOptions again;
  EXPECT_FALSE(Run(again, *highlighted, listed.get(), [&](CPrintInvoices& form) {
    EXPECT_EQ(dynamic_cast<CPopup*>(form.GetPane(Item::M_FORM))->GetValue(), 2);
    EXPECT_EQ(Pin(form).state, 1);
    Choose(form, 1);
    // Tells the window that the popup was used, which is when it lets go of the pin. The check of
    // the pin's state comes after this call for that reason.
    form.ItemHit(Item::M_FORM);
    EXPECT_EQ(Pin(form).state, 0);
  }, VK_ESCAPE));
  EXPECT_EQ(PrintedCount("INV1001"), before + 1);
  ExpectHealthy();
}

TEST_F(PrintInvoicesWindowTest, WithoutHighlightedOnlyTheWholeListPrints) {
  Owned<CSelection> highlighted = Transactions("OurRef = `INV1001`");
  // Three transactions, the highlighted one among them and INV1002 left out. Three pages then mean
  // that the list passed in was printed: the highlighted selection alone would give one.
  Owned<CSelection> listed = Transactions("OurRef = `INV1001` or OurRef = `INV1003` or OurRef = `INV1004`");
  TransactionFormOptions options;
  ASSERT_TRUE(Run(options, *highlighted, listed.get(), [&](CPrintInvoices& form) {
    Choose(form, 2);
    form.SetChecked(Item::C_HIGHLIGHT, false);
  }));
  EXPECT_EQ(PdfPages(options.output), 3);
  for (const char* wanted : {"INV1001", "INV1003", "INV1004"}) EXPECT_NE(Text().find(wanted), std::string::npos) << wanted;
}

TEST_F(PrintInvoicesWindowTest, AByDetailLineLayoutPrintsAFormPerLineWithItsTransactionAndName) {
  // INV1002 has two lines (widgets and freight), INV1001 one.
  Owned<CSelection> highlighted = Transactions("OurRef = `INV1001` or OurRef = `INV1002`");
  TransactionFormOptions options;
  // No list is passed, so the highlighted selection is all there is to print. Choice 3 is the
  // layout whose name holds "by Detail Line".
  ASSERT_TRUE(Run(options, *highlighted, nullptr, [&](CPrintInvoices& form) { Choose(form, 3); }));
  const std::string text = Text();
  // One page for the single line of INV1001 and two for the lines of INV1002: 1 + 2 = 3. A form
  // for each transaction would give 2.
  EXPECT_EQ(PdfPages(options.output), 3);
  // The name code is looked for on a line of its own: the layout has a space before it, but the
  // text breaks there on the page.
  for (const char* wanted : {"Line 4000 of INV1001\nALPINE", "Line 4000 of INV1002\nBAYSIDE", "Line 4100 of INV1002\nBAYSIDE"})
    EXPECT_NE(text.find(wanted), std::string::npos) << wanted << "\n" << text;
}

TEST_F(PrintInvoicesWindowTest, PaymentsAreOfferedRemittanceLayoutsAndPrintEachPaymentsAdvice) {
  FormLayout remittance = form_test::Layout("REMT");
  remittance.sections[0].push_back(form_test::Text("Advice <<Cheque.OurRef>>", 10));
  form_test::WriteLayoutFile(folder + "/Advice.remt", remittance);
  Owned<CSelection> payments = Transactions("OurRef = `RENT01` or OurRef = `RENT02`");
  ASSERT_EQ(payments->Count(), 2);
  TransactionFormOptions options;
  options.layouts = {folder + "/Mine.invc", folder + "/Advice.remt"};
  options.output = folder + "/out.pdf";
  // Called directly because Run would put its own three layouts in place of the two set above.
  ASSERT_TRUE(RunAnswering<CPrintInvoices>(
      [&](CPrintInvoices& form) {
        EXPECT_EQ(CWindow::GetTitle(form.window), "Print Payments");
        Choose(form, 2);
        Pin(form).SetValue(1);
      },
      VK_RETURN, [&] { return RunPrintTransactionForms(options, *payments, nullptr); }));
  EXPECT_EQ(PdfPages(options.output), 2);
  for (const char* wanted : {"Advice RENT01", "Advice RENT02"}) EXPECT_NE(Text().find(wanted), std::string::npos) << wanted;
  // The form chosen for payments is kept apart from the one for sales invoices.
  EXPECT_EQ(FindDocumentPopupChoice({"Mine.invc", "Advice.remt"}, RememberedTransactionFormId("CP")), 2);
  // Nothing was pinned for sales invoices in this test, so the answer is the first position. Had
  // both types shared one entry, it would be 2, as for payments.
  EXPECT_EQ(FindDocumentPopupChoice({"Mine.invc", "Advice.remt"}, RememberedTransactionFormId("DI")), 1);
}

// A plain form lists the transactions it is given, each with the message; it is offered above
// the layouts with "Include Remittance Advice", and what it prints is marked printed.
// While the window runs, scripts see the names of the transactions it would print and the
// transaction its e-mail would send first; once it has gone, nothing.
TEST_F(PrintInvoicesWindowTest, WhileItRunsScriptsSeeItsNamesAndItsFirstTransaction) {
  Owned<CSelection> highlighted = Transactions("OurRef = `INV1001`");
  Owned<CRecord> invoice = posting_books::FindByText(kTransactionTable, TransactionFields::OurRef, "INV1001");
  ASSERT_EQ(invoice->Selection()->Count(), 1);
  const std::string nameCode = invoice->GetFieldString(TransactionFields::NameCode);
  TransactionFormOptions options;
  // Starting values that no right answer matches. If the action below stops early they stay as
  // they are, and the checks after the window fail.
  std::int32_t names = -1;
  std::string named;
  std::uint32_t transaction = 0;
  EXPECT_FALSE(Run(
      options, *highlighted, nullptr,
      [&](CPrintInvoices&) {
        const PrintingWindowHooks* hooks = CurrentPrintingWindowHooks();
        // An ASSERT inside the action leaves the action alone: the window is still answered with
        // Escape and the test goes on to its last checks.
        ASSERT_TRUE(hooks && hooks->selectNames && hooks->mailRecords);
        OwnedRecord name = NewRecordOnSelection(kNameTable);
        // Fills the selection it is given with the names of the transactions to print. One
        // highlighted invoice makes one name, whose code must be the invoice's own NameCode.
        hooks->selectNames(*name->Selection());
        names = name->Selection()->Count();
        if (name->LoadAt(0)) named = name->GetFieldString(NameFields::Code);
        std::string ignored;
        // Passes back the transaction by its sequence number, which is compared below with that of
        // INV1001. The second value is not looked at here.
        hooks->mailRecords(transaction, ignored);
      },
      VK_ESCAPE));
  EXPECT_EQ(names, 1);
  EXPECT_EQ(named, nameCode);
  EXPECT_EQ(transaction, RawValue<std::uint32_t>(*invoice, TransactionFields::SequenceNumber));
  // The hooks belong to the open window, so they must be gone once it closes, even when Escape
  // closed it.
  EXPECT_EQ(CurrentPrintingWindowHooks(), nullptr);
}

TEST_F(PrintInvoicesWindowTest, ALayoutShowsByItsPreviewPictureAndAPlainFormByNone) {
  InstallPictureItems();  // as the program's frame does
  // The picture goes into the layout file before the window opens, so that choosing the layout has
  // something to show.
  ASSERT_NO_FATAL_FAILURE(form_test::AddPreviewPicture(folder + "/Mine.invc"));
  const std::string plain = PlainForm();
  ASSERT_FALSE(plain.empty());
  Owned<CSelection> highlighted = Transactions("OurRef = `INV1001`");
  TransactionFormOptions options;
  options.plain = {plain};
  options.layouts = {folder + "/Mine.invc"};
  EXPECT_FALSE(RunAnswering<CPrintInvoices>(
      [&](CPrintInvoices& form) {
        auto* page = dynamic_cast<CPicture*>(form.GetPane(Item::P_PAGE));
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(page->HasPicture()) << "the plain form comes first";
        dynamic_cast<CPopup*>(form.GetPane(Item::M_FORM))->SetValue(3);  // the plain form, a separator, the layout
        form.ItemHit(Item::M_FORM);
        EXPECT_TRUE(page->HasPicture());
      },
      VK_ESCAPE, [&] { return RunPrintTransactionForms(options, *highlighted, nullptr); }));
}

TEST_F(PrintInvoicesWindowTest, APlainFormPrintsTheTransactionsThroughTheReportWriterAndMarksThem) {
  const std::string plain = PlainForm();
  ASSERT_FALSE(plain.empty());

  Owned<CSelection> highlighted = Transactions("OurRef = `INV1001` or OurRef = `INV1002`");
  // INV1002 is the second of the two transactions, so its count shows that marking goes on past
  // the first.
  const double before = PrintedCount("INV1002");
  TransactionFormOptions options;
  options.plain = {plain};
  options.layouts = {folder + "/Mine.invc"};
  options.output = folder + "/out.pdf";
  ASSERT_TRUE(RunAnswering<CPrintInvoices>(
      [&](CPrintInvoices& form) {
        auto* forms = dynamic_cast<CPopup*>(form.GetPane(Item::M_FORM));
        EXPECT_EQ(forms->ValueText(), "Simple");
        EXPECT_TRUE(form.GetPane(Item::C_ADVICE)->IsVisible());
        EXPECT_TRUE(form.IsSet(Item::C_ADVICE)) << "a new document's choice";
        // Clearing the box has to last beyond this window. The document keeps it under a name of
        // opposite sense, invoiceRemitAdviceOff, so a cleared box is stored as 1 and the next
        // window must open with the box clear.
        form.SetChecked(Item::C_ADVICE, false);
        // Goes to the layout and back to the plain form to show that the advice box follows the
        // form chosen. It ends on the plain form, since that is what Return then prints.
        forms->SetValue(3);  // the plain form, a separator, the layout
        form.ItemHit(Item::M_FORM);
        EXPECT_FALSE(form.GetPane(Item::C_ADVICE)->IsVisible());
        forms->SetValue(1);
        form.ItemHit(Item::M_FORM);
        EXPECT_TRUE(form.GetPane(Item::C_ADVICE)->IsVisible());
        dynamic_cast<CPopup*>(form.GetPane(Item::M_WHERE))->SetValue(kTransactionFormsToPDF);
        form.SetTextString(Item::E_MESSAGE, "Thank you");
      },
      VK_RETURN, [&] { return RunPrintTransactionForms(options, *highlighted, nullptr); }));
  EXPECT_EQ(options.chosen, plain);
  const std::string text = Text();
  for (const char* wanted : {"Plain INV1001", "Plain INV1002", "Thank you"})
    EXPECT_NE(text.find(wanted), std::string::npos) << wanted << "\n" << text;
  EXPECT_EQ(text.find("INV1003"), std::string::npos) << "only the transactions given\n" << text;
  EXPECT_EQ(PrintedCount("INV1002"), before + 1);
  Owned<CRecord> marked = posting_books::FindByText(kTransactionTable, TransactionFields::OurRef, "INV1002");
  EXPECT_TRUE(RawValue<std::uint32_t>(*marked, TransactionFields::Flags) & 0x20);
  // The remittance-advice choice for invoices is the document's.
  EXPECT_EQ(RememberedChoice("invoiceRemitAdviceOff"), 1);
  TransactionFormOptions again;
  // Only the plain form is offered this time, so the window opens on it without a choice being
  // made, and the box shows what the document kept.
  again.plain = options.plain;
  EXPECT_FALSE(RunAnswering<CPrintInvoices>([](CPrintInvoices& form) { EXPECT_FALSE(form.IsSet(Item::C_ADVICE)); },
                                            VK_ESCAPE, [&] { return RunPrintTransactionForms(again, *highlighted, nullptr); }));
  ExpectHealthy();
}

// "Email" with a plain form sends each transaction in a message of its own, named after it,
// to its name's address, and counts it printed twice and e-mailed once.
TEST_F(PrintInvoicesWindowTest, APlainFormEmailsEachTransactionToItsNamesAddress) {
  if (!HaveTool("python3")) GTEST_SKIP() << "python3 is not installed";
  const std::string plain = PlainForm();
  ASSERT_FALSE(plain.empty());
  const std::pair<const char*, const char*> addresses[] = {{"ALPINE", "alpine@customer.example"},
                                                          {"BAYSIDE", "bayside@customer.example"}};
  for (const auto& [code, address] : addresses) {
    Owned<CRecord> name = posting_books::FindByText(kNameTable, NameFields::Code, code);
    // The record is loaded under a lock before it is changed, and the lock is given back by hand
    // once the write has succeeded.
    ASSERT_TRUE(name->LoadWithLock());
    record_test::SetText(*name, NameFields::eMail, address);
    ASSERT_EQ(name->Write(), noErr);
    name->Selection()->UnlockCurrentRecord();
  }
  mail_test::MailServer mail;
  mail.Start();
  ASSERT_NE(mail.server, nullptr);
  Owned<CSelection> two = Transactions("OurRef = `INV1001` or OurRef = `INV1002`");
  ASSERT_EQ(two->Count(), 2);
  Owned<CRecord> first = posting_books::FindByText(kTransactionTable, TransactionFields::OurRef, "INV1001");
  // Both counts are read as numbers now, before mailing. The check at the end finds the record
  // again to see what was stored.
  const double printed = RawValue<std::int16_t>(*first, TransactionFields::Printed);
  const double emailed = RawValue<std::int16_t>(*first, TransactionFields::Emailed);
  TransactionFormOptions options;
  // No window runs here, so the type, the form and the destination that a user would choose in it
  // are set by hand.
  options.type = "DI";
  options.plain = {plain};
  options.chosen = plain;
  options.destination = kTransactionFormsToEmail;
  std::string error;
  EXPECT_TRUE(PrintTransactionForms(options, *two, error)) << error;
  ASSERT_EQ(mail.server->Messages().size(), 2u);
  const char* expected[][2] = {{"alpine@customer.example", "Invoice INV1001.pdf"},
                               {"bayside@customer.example", "Invoice INV1002.pdf"}};
  // The server numbers its messages from 1 and the array counts from 0, hence n - 1. Message 1
  // must be the one for INV1001, so the order of sending is checked too.
  for (int n = 1; n <= 2; ++n) {
    const std::string description = smtp_test::DescribeMessage(mail.server->MessagePath(n));
    EXPECT_NE(description.find(std::string("To: ") + expected[n - 1][0] + "\n"), std::string::npos) << description;
    EXPECT_NE(description.find(std::string("Attachment: ") + expected[n - 1][1] + " application/pdf"),
              std::string::npos)
        << description;
  }
  // A layout is not mailed: it would reach nobody.
  options.chosen = folder + "/Mine.invc";
  EXPECT_FALSE(PrintTransactionForms(options, *two, error));
  // Still the two messages from before: the refused call must not have sent anything.
  EXPECT_EQ(mail.server->Messages().size(), 2u);
  mail.Stop();
  Owned<CRecord> marked = posting_books::FindByText(kTransactionTable, TransactionFields::OurRef, "INV1001");
  // A plain form that is mailed raises Printed by 2 and Emailed by 1: from 0 and 0 they would go
  // to 2 and 1. A mailed layout raises Printed by 1, as the test of separate e-mails shows.
  EXPECT_EQ(RawValue<std::int16_t>(*marked, TransactionFields::Printed), printed + 2);
  EXPECT_EQ(RawValue<std::int16_t>(*marked, TransactionFields::Emailed), emailed + 1);
  EXPECT_TRUE(RawValue<std::uint32_t>(*marked, TransactionFields::Flags) & 0x20);
  ExpectHealthy();
}

// In a document with users a plain form runs only when it is signed for the user (or the
// user may use unsigned forms): otherwise nothing prints and nothing is marked.
TEST_F(PrintInvoicesWindowTest, APlainFormRunsOnlySignedForTheUser) {
  const std::string plain = PlainForm();
  ASSERT_FALSE(plain.empty());
  // This switch and the privileges set next are global and would carry over into later tests, so
  // both are put back at the end.
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
  SetCurrentPrivileges(std::string(64, '0'));
  Owned<CSelection> one = Transactions("OurRef = `INV1001`");
  // The unsigned pass has to come first: the signature is added to the form at the same path, so a
  // later pass would find it signed.
  for (const bool signedForEveryone : {false, true}) {
    if (signedForEveryone) {
      SetCurrentPrivileges(PrivilegeTextFromCharacters("&"));  // signed by one who may sign
      ASSERT_TRUE(AddSignature(plain, "@"));
      // Back to the user without privileges. Otherwise the second pass could succeed through the
      // signer's rights and say nothing about the signature.
      SetCurrentPrivileges(std::string(64, '0'));
    }
    // Takes away the PDF of an earlier pass, so that the exists check speaks for this one.
    // Removing a file that isn't there is no error.
    std::filesystem::remove(folder + "/out.pdf");
    // Forgets alerts already shown, because the check below takes any alert as a sign of refusal.
    TheHeadlessUIPort().Reset();
    const double before = PrintedCount("INV1001");
    TransactionFormOptions options;
    options.plain = {plain};
    options.chosen = plain;
    options.destination = kTransactionFormsToPDF;
    options.output = folder + "/out.pdf";
    std::string error;
    EXPECT_EQ(PrintTransactionForms(options, *one, error), signedForEveryone) << error;
    EXPECT_EQ(std::filesystem::exists(options.output), signedForEveryone);
    EXPECT_EQ(PrintedCount("INV1001"), before + (signedForEveryone ? 1 : 0));
    EXPECT_EQ(TheHeadlessUIPort().Alerts().empty(), signedForEveryone) << "the user is told";
  }
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, false);
  ResetPrivilegeState();
}

TEST_F(PrintInvoicesWindowTest, UnpostedInvoicesAreLeftOutForAUserWhoMayNotPrintThem) {
  // Written straight to the table and never posted, which is what sets UNP1 apart from the
  // sample's INV1001.
  OwnedRecord unposted = NewRecordOnSelection(kTransactionTable);
  unposted->Clear();
  record_test::SetText(*unposted, TransactionFields::OurRef, "UNP1");
  record_test::SetText(*unposted, TransactionFields::Type, "DI");
  record_test::SetText(*unposted, TransactionFields::NameCode, "ALPINE");
  ASSERT_EQ(unposted->Write(), noErr);
  // Refuses privilege 120 and grants all others, so that nothing else can stop the print. TearDown
  // puts the usual check back.
  SetCheckPrivilegeHook([](std::int16_t privilege, bool) { return privilege != 120; });

  struct Case {
    const char* search;
    // Serves twice: as the result expected from Run, and as whether INV1001 must be in the text.
    // In the mixed case it is printed without UNP1; with UNP1 alone nothing is.
    bool printed;
    const char* alert;
  } cases[] = {
      {"OurRef = `INV1001` or OurRef = `UNP1`", true,
       "Some of the selected transactions have not been posted. Only the posted ones will be printed."},
      {"OurRef = `UNP1`", false, "The selected transactions have not been posted. Please post them before printing."},
  };
  for (const Case& c : cases) {
    TheHeadlessUIPort().Reset();
    // The first case leaves a PDF with INV1001 in it. Kept, it would be read again in the second
    // case, which prints nothing.
    std::filesystem::remove(folder + "/out.pdf");
    Owned<CSelection> highlighted = Transactions(c.search);
    TransactionFormOptions options;
    EXPECT_EQ(Run(options, *highlighted, nullptr, [&](CPrintInvoices& form) { Choose(form, 2); }), c.printed) << c.search;
    EXPECT_TRUE(AlertShown(c.alert)) << c.search;
    const std::string text = Text();
    EXPECT_EQ(text.find("UNP1"), std::string::npos) << text;
    EXPECT_EQ(text.find("INV1001") != std::string::npos, c.printed) << text;
  }
}

}  // namespace

// E-mailed forms go through SMTP on loopback: a batch is one message with every form in
// its PDF; separate e-mails give each transaction's name a message of its own, at its
// first contact's address, with the subject expanded for that transaction.
class PrintInvoicesByMailTest : public PrintInvoicesWindowTest, public mail_test::MailServerFixture {
 protected:
  void SetUp() override {
    PrintInvoicesWindowTest::SetUp();
    // The base SetUp may have failed or skipped, and either returns from the base function alone.
    // Without this check the mail server would be started for a test that will not run.
    if (HasFatalFailure() || IsSkipped()) return;
    BeginMail();
    StartServer("");
  }
  void TearDown() override {
    // Mail is ended first, while the books that the base TearDown deals with are still there: the
    // reverse of the order in SetUp.
    EndMail();
    PrintInvoicesWindowTest::TearDown();
  }
};

TEST_F(PrintInvoicesByMailTest, SeparateEmailsReachEachNameAndABatchReachesItsRecipients) {
  struct Case {
    const char* layout;
    bool separate;
    const char* recipients;
    const char* subject;
    // One inner list for each message expected, with the texts that message must contain. An empty
    // outer list means that nothing may be sent.
    std::vector<std::vector<std::string>> messages;  // what each message holds, in order
    const char* error;                               // "": sent
  } cases[] = {
      {"/Mine.invc", true, "null", "Invoice <<OurRef>>",
       {{"meera@alpinehardware.example", "Subject: Invoice INV1001"},
        {"tom@baysidebuilders.example", "Subject: Invoice INV1002"}}, ""},
      {"/Mine.invc", false, "ann@example.com", "Invoice", {{"ann@example.com", "Subject: Invoice"}}, ""},
      // What cannot be addressed is refused, not reported sent.
      {"/Sales by Detail Line.invc", true, "null", "x", {},
       "separate e-mails go with transaction layouts only; choose Send Batch"},
      {"/Mine.invc", false, "null", "x", {}, "no recipients were given"},
  };
  for (const Case& c : cases) {
    // Each case gets a new server in place of the last one, so the number of messages counts that
    // case alone.
    server = nullptr;
    StartServer("");
    Owned<CSelection> highlighted = Transactions("OurRef = `INV1001` or OurRef = `INV1002`");
    TransactionFormOptions options;
    options.chosen = folder + c.layout;
    options.type = "DI";
    options.destination = kTransactionFormsToEmail;
    options.mail.separate = c.separate;
    // The text "null" stands for no recipients. Separate e-mails accept it, as they take the
    // address from each transaction's name; a batch has nowhere else to look and is refused.
    options.mail.recipients = c.recipients;
    options.mail.subject = c.subject;
    std::string error;
    const double before = PrintedCount("INV1002");
    EXPECT_EQ(PrintTransactionForms(options, *highlighted, error), !*c.error) << c.layout;
    EXPECT_EQ(error, c.error);
    const std::vector<std::string> messages = server->Messages();
    // Must be an ASSERT: the loop below uses the same index for the messages received and those
    // expected, so the two counts have to agree first.
    ASSERT_EQ(messages.size(), c.messages.size()) << c.layout << " " << c.separate;
    for (std::size_t m = 0; m < messages.size(); ++m) {
      for (const std::string& wanted : c.messages[m])
        EXPECT_NE(messages[m].find(wanted), std::string::npos) << wanted << "\n" << messages[m];
      EXPECT_NE(messages[m].find("application/pdf"), std::string::npos) << "the form goes as a PDF";
    }
    // Sent forms count as printed once, whether separately or in a batch. A refused case must
    // leave the count alone, since nothing went out.
    EXPECT_EQ(PrintedCount("INV1002"), before + (*c.error ? 0 : 1));
  }
  ExpectHealthy();
}

// A remittance layout addresses each payment to its payee: one message for each.
TEST_F(PrintInvoicesByMailTest, SeparateEmailsSendEachRemittanceToItsPayee) {
  FormLayout remittance = form_test::Layout("REMT");
  remittance.sections[0].push_back(form_test::Text("Advice <<Cheque.OurRef>>", 10));
  form_test::WriteLayoutFile(folder + "/Advice.remt", remittance);
  // Both payments go to one payee at one address, so two messages show that sending goes by
  // payment and doesn't join those with the same address.
  Owned<CSelection> payments = Transactions("OurRef = `RENT01` or OurRef = `RENT02`");
  TransactionFormOptions options;
  options.chosen = folder + "/Advice.remt";
  options.type = "CP";
  options.destination = kTransactionFormsToEmail;
  options.mail.separate = true;
  options.mail.recipients = "null";
  options.mail.subject = "Remittance";
  std::string error;
  EXPECT_TRUE(PrintTransactionForms(options, *payments, error)) << error;
  const std::vector<std::string> messages = server->Messages();
  ASSERT_EQ(messages.size(), 2u);
  for (const std::string& message : messages) {
    EXPECT_NE(message.find("grace@harbourprops.example"), std::string::npos) << message;
    EXPECT_NE(message.find("application/pdf"), std::string::npos) << message;
  }
  ExpectHealthy();
}

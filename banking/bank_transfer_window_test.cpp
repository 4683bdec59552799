// The Electronic Payments window on the headless host over the sample's payments to its two
// suppliers: what it shows for a New Zealand document, Continue writing the chosen format's
// file and marking the payments, the refusals that keep it open (a payee's bad account
// number, a cancelled file dialog), the payment run's form of it, and the transaction
// list's command opening it. The books still balance and diagnose clean afterwards.
#include "banking/bank_transfer_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "accounting/record_rewrite.h"
#include "banking/cheque_run.h"
#include "banking/payment_run.h"
#include "banking/payment_run_preview.h"
#include "export/electronic_payments.h"
#include "dialogs/sample_books_test_util.h"
#include "dialogs/sample_window_test_fixture.h"
#include "documents/global.h"
#include "foundation/spelling.h"
#include "dialogs/bank_payment_file.h"
#include "platform/ui_port.h"
#include "records/record_test_util.h"
#include "storage/file_test_util.h"
#include "storage/text_file_prompts.h"
#include "ui/framework/pane.h"

namespace {

// The window's own item numbers sit in an unnamed namespace of its source file, so those used here
// are repeated and must be kept in step with it.
enum : std::int16_t { T_COMMENT = 1, M_FORMAT = 2, E_OURREF = 3, E_ACCT = 5, E_DATE = 7, E_BATCH = 13,
                      B_OK = 16, X_SEP = 18, E_ABAUID = 21 };

using Books = banking_test::SampleBooksTest;

// The path the save dialog answers ("" cancels) and the default name it was offered.
std::string sAnswer, sOffered;

// Prepares valid bank account numbers for two suppliers and one bank, a selection of their
// payments, and a scripted save dialog, so that a test changes only the part it is about.
class BankTransferWindowTest : public list_test::SampleWindowTest {
 protected:
  void SetUp() override {
    SampleWindowTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so the failure has to
    // be tested before going on.
    if (HasFatalFailure()) return;
    // The table is static because its address is handed over and must stay valid after SetUp
    // returns.
    static const TextFileDialogs kDialogs = {
        [](CFileSpec& spec, ConstStr255Param, ConstStr255Param name, const FourCharCode*, int) {
          // The offered name is noted before the answer is decided, so a test can check it even
          // when the dialog is cancelled.
          sOffered = PStrToString(name);
          return !sAnswer.empty() && spec.SetPath(sAnswer.c_str());
        },
        nullptr};
    SetTextFileDialogs(&kDialogs);
    folder = MakeScratchFolder();
    sAnswer = folder + "/transfer.txt";
    TheHeadlessUIPort().Reset();
    ASSERT_EQ(CountryType, 0) << "the sample is a New Zealand company";
    // The two payees differ in suffix length, 00 against 000, so the tests cover both forms a
    // stored number may take.
    SetAccount(kNameTable, NameFields::Code, NameFields::BankAccountNumber, "KIWIMET", "12-3456-0123456-00");
    SetAccount(kNameTable, NameFields::Code, NameFields::BankAccountNumber, "POWERCO", "01-0902-0068389-000");
    SetAccount(kAccountTable, AccountFields::Code, AccountFields::BankAccountNumber, "BANK1", "02-0500-0987654-001");
    payments.reset(NewSelection(kTransactionTable));
    // The first search starts the selection and the second adds to it; the count of 2 confirms
    // that both references were found.
    SearchText(*payments, kSearchNew, TransactionFields::OurRef, "P0001");
    SearchText(*payments, kSearchAdd, TransactionFields::OurRef, "P0002");
    ASSERT_EQ(payments->Count(), 2);
  }
  void TearDown() override {
    // The selection is released before the base class takes the sample down, and the dialogs are
    // put back so that later tests do not meet this scripted one.
    payments.reset();
    SetTextFileDialogs(nullptr);
    SampleWindowTest::TearDown();
  }

  // Writes one field of the first record whose code matches. Its assertions end this helper and
  // not the calling test, which carries on with the failure recorded.
  static void SetAccount(std::int16_t table, std::int16_t codeField, std::int16_t field, const char* code,
                         const char* number) {
    OwnedRecord record(NewRecordForTable(table));
    CSelection* all = NewSelection(table);
    SearchText(*all, kSearchNew, codeField, code);
    record->AttachSelection(all);
    record->ownsSelection = 1;
    ASSERT_TRUE(record->LoadAt(0)) << code;
    record_test::SetText(*record, field, number);
    ASSERT_EQ(record->Write(), noErr);
  }

  std::string Field(const char* ref, std::int16_t field) {
    return Books::Text(kTransactionTable, Books::TransactionByRef(ref), field);
  }

  // The callback works on the open form. The tests pass Escape as the key, which cancels a window
  // the callback left open; after a successful Continue the result is still true.
  bool Run(BankTransferRequest& request, const std::function<void(CBankTransfer&)>& act, int key) {
    return RunAnswering<CBankTransfer>(act, key, [&] { return RunBankTransferWindow(request); });
  }

  // Continue (Return moves between the window's fields).
  static void Continue(CBankTransfer& form) { form.DoCommand(std::int32_t(B_OK | kItemHitBit)); }

  // The request borrows the fixture's selection, so it must not be used after TearDown. The batch
  // is left unset for the tests to type.
  BankTransferRequest Request() {
    BankTransferRequest request;
    request.payments = payments.get();
    request.bankCode = "BANK1";
    request.date = MakeDate(31, 1, 2025);
    return request;
  }

  static std::string Read(const std::string& path) {
    // Binary mode keeps the carriage returns, which the trailer comparisons include. A file that
    // cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }

  Owned<CSelection> payments;
  std::string folder;
};

// The payments are 5980.00 and 207.00, so the window must show 6187.00 and the file's trailer
// 618700 cents.
TEST_F(BankTransferWindowTest, ContinueWritesTheChosenFormatAndMarksThePayments) {
  BankTransferRequest request = Request();
  EXPECT_TRUE(Run(
      request,
      [&](CBankTransfer& form) {
        EXPECT_EQ(form.GetTextString(T_COMMENT),
                  "2 payment transactions have been selected for export with a total value of 6187.00.");
        ASSERT_EQ(form.Formats().size(), 7u) << "the New Zealand formats";
        EXPECT_EQ(form.GetPopupItem(M_FORMAT), 1);
        EXPECT_EQ(form.GetTextString(E_ACCT), "02-0500-0987654-001");
        EXPECT_EQ(form.GetTextString(E_OURREF), gGlobal->Text("name"));
        EXPECT_EQ(form.GetDate(E_DATE), MakeDate(31, 1, 2025));
        // No user ID in New Zealand: the window ends above it.
        EXPECT_FALSE(form.GetPane(E_ABAUID)->IsVisible());
        // The inner height must lie between the separator and the user ID field, which shows that
        // the window was really shortened and not just emptied of items.
        Rect inside;
        form.window->GetInterior(inside);
        EXPECT_GE(inside.Height(), form.GetPane(X_SEP)->vEncl);
        EXPECT_LE(inside.Height(), form.GetPane(E_ABAUID)->vEncl);
        // The popup counts from 1, so 7 is the last of the seven formats asserted above.
        form.SetPopupItem(M_FORMAT, 7);  // Kiwibank
        form.SetTextString(E_BATCH, "JAN25");
        form.SetTextString(E_OURREF, "Duvi");
        Continue(form);
      },
      VK_ESCAPE));
  EXPECT_EQ(request.writtenPath, sAnswer);
  // The 24 characters compared at the end are the whole trailer with its line end. Its hash is
  // 34560123456 + 9020068389 = 43580191845.
  const std::string file = Read(sAnswer);
  // The BNZ form's header, one record per payment, the trailer: the payees' numbers and
  // the amounts in cents.
  EXPECT_EQ(file.substr(0, 2), "1,");
  // The payee's number is written without hyphens and its two-digit suffix is widened to three:
  // 12-3456-0123456-00 becomes 1234560123456000.
  EXPECT_NE(file.find("2,1234560123456000,50,598000,"), std::string::npos) << file;
  EXPECT_NE(file.find("2,0109020068389000,50,20700,"), std::string::npos) << file;
  // The hash total: branch and account of each payee, 3456 0123456 and 0902 0068389.
  EXPECT_EQ(file.substr(file.size() - 24), "3,618700,2,43580191845\r\n") << file;
  // The batch typed in the window ends up in the Analysis of both payments.
  EXPECT_EQ(Field("P0001", TransactionFields::Analysis), "JAN25");
  EXPECT_EQ(Field("P0002", TransactionFields::Analysis), "JAN25");
  EXPECT_EQ(gGlobal->Text("bankXferOurName"), "Duvi");

  // The next opening offers the format chosen last.
  EXPECT_FALSE(Run(request, [&](CBankTransfer& form) { EXPECT_EQ(form.GetPopupItem(M_FORMAT), 7); }, VK_ESCAPE));
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  Books::ExpectDiagnosticsClean();
}

// Two refusals are met in one opening: first the payee check, then the cancelled dialog. Escape
// finally closes the window, so the run answers false.
TEST_F(BankTransferWindowTest, ABadPayeeNumberOrACancelledDialogKeepsTheWindowOpen) {
  SetAccount(kNameTable, NameFields::Code, NameFields::BankAccountNumber, "POWERCO", "01-0902");
  BankTransferRequest request = Request();
  EXPECT_FALSE(Run(
      request,
      [&](CBankTransfer& form) {
        Continue(form);
        ASSERT_FALSE(TheHeadlessUIPort().Alerts().empty()) << "the window is still open";
        EXPECT_EQ(TheHeadlessUIPort().Alerts().back().message,
                  "The supplier POWERCO has an invalid bank account number (01-0902).\r\rBank accounts must be "
                  "formatted in the Name record in the form NN-NNNN-nNNNNNN-nNN.");
        // The number is corrected while the window is open, and the second Continue gets as far as
        // the file dialog, so the payees are checked afresh on each attempt.
        SetAccount(kNameTable, NameFields::Code, NameFields::BankAccountNumber, "POWERCO", "01-0902-0068389-000");
        // An empty answer makes the scripted dialog report a cancel.
        sAnswer.clear();
        form.SetPopupItem(M_FORMAT, 7);
        Continue(form);
        EXPECT_EQ(sOffered, "PAYMENTS.KBB") << "the name the format suggests";
      },
      VK_ESCAPE));
  // Neither refusal may leave a trace: no path for the caller and no batch on the payment.
  EXPECT_TRUE(request.writtenPath.empty());
  EXPECT_EQ(Field("P0001", TransactionFields::Analysis), "") << "nothing marked";
}

TEST_F(BankTransferWindowTest, ThePaymentRunsExportFixesTheDateAndCancelTellsWhatStays) {
  PaymentRunSettings settings;
  // The settings own their selection, so a second one is filled from the fixture's instead of
  // sharing its pointer.
  settings.createdPayments.reset(NewSelection(kTransactionTable));
  settings.createdPayments->UseSelection(payments.get(), false);
  settings.bankAccount = "BANK1";
  settings.analysis = "618700";
  settings.date = MakeDate(31, 1, 2025);
  EXPECT_FALSE(RunAnswering<CBankTransfer>(
      [&](CBankTransfer& form) {
        // Before disables the date for a payment run, which shows here as an inactive pane.
        EXPECT_FALSE(form.GetPane(E_DATE)->active);
        EXPECT_EQ(form.GetTextString(T_COMMENT), "Export payments to online banking");
        EXPECT_EQ(form.GetTextString(E_BATCH), "618700");
      },
      VK_ESCAPE, [&] { return RunPaymentRunExport(settings); }));
  ASSERT_FALSE(TheHeadlessUIPort().Alerts().empty());
  // Escape reaches CancelAndClose, whose message is compared over its first 55 characters, ending
  // inside the word "now".
  EXPECT_EQ(TheHeadlessUIPort().Alerts().back().message.substr(0, 55),
            "OK, no electronic transfer file will be created right n");
}

// An electronic payment run of the sample's two creditors, written in every New Zealand
// format from its export step: the run's batch stays out of the payments' Analysis, their
// bank lines get the payees' numbers, and the family formats' trailer holds the total in
// cents, the count and the hash of the payees' branch and account numbers.
TEST_F(BankTransferWindowTest, APaymentRunsPaymentsAreWrittenInEveryFormat) {
  CPaymentRun run;
  run.settings.electronic = true;
  // Each stage of the run is enclosed in BeginStep and EndStep, and the stages must follow in this
  // order for the run to arrive at the export step.
  run.BeginStep();
  {
    // The inner block destroys the marking list before the step is ended.
    CMarkForPayment marking(run.settings);
    marking.LoadInvoices(1, "");
    std::vector<std::int32_t> rows;
    // All open invoices are marked by pushing every row index; the zero returned below means the
    // amounts were accepted.
    for (std::int32_t i = 0; i < marking.Invoices().Count(); ++i) rows.push_back(i);
    ASSERT_EQ(marking.SetPayAmounts(rows, true), 0);
  }
  run.EndStep(true);
  run.BeginStep();
  CProcessPay chequeRun(run.settings);
  ASSERT_EQ(chequeRun.Before(), CProcessPay::Opening::kOpen);
  // The bank is looked up by code, so the test does not depend on its place in the list.
  for (std::size_t i = 0; i < chequeRun.Banks().size(); ++i)
    if (chequeRun.Banks()[i].code == "BANK1") chequeRun.BankChosen(i);
  ASSERT_TRUE(chequeRun.After());
  run.EndStep(true);
  run.BeginStep();
  CChqPreview preview(run.settings);
  // The printing is noted before Finish is called, as the step's outcome depends on the preview
  // being finished.
  preview.NotePrinted();
  ASSERT_TRUE(preview.Finish());
  run.EndStep(true);
  ASSERT_EQ(run.Current(), PaymentRunStep::kExport);

  // From here the window is bypassed: the driver is called directly with a path, so no dialog is
  // needed and each format gets a file named after itself.
  const BankTransferRequest step = PaymentRunExportRequest(run.settings);
  ASSERT_NE(step.payments, nullptr);
  ASSERT_EQ(step.payments->Count(), 2);
  EXPECT_EQ(step.batch, run.settings.analysis);
  EXPECT_TRUE(step.fromPaymentRun);
  // The same payments are exported once per format, so the checks after the loop see what is left
  // after repeated exports.
  for (const std::string& format : BankFormatNames()) {
    ElectronicPaymentRequest request;
    request.payments = step.payments;
    request.format = format;
    request.bankCode = step.bankCode;
    request.batch = "TYPED";  // what the user typed over the run's batch
    request.date = step.date;
    request.fromPaymentRun = step.fromPaymentRun;
    ElectronicPaymentResult result;
    std::string error;
    ASSERT_TRUE(ExportElectronicPayments(request, folder + "/" + format, result, error)) << format << ": " << error;
    // The text returned to the caller must equal the bytes on disk.
    EXPECT_EQ(Read(folder + "/" + format), result.text) << format;
    // The total is 6400.90, or 640090 cents. The hash is the same as in the first test because it
    // depends on the payees' numbers and not on the amounts.
    if (format == "ANZ Direct" || format == "BNZ Cash Management" || format == "Kiwibank")
      EXPECT_EQ(result.text.substr(result.text.size() - 24), "3,640090,2,43580191845\r\n") << format;
  }
  OwnedRecord payment(NewRecordForTable(kTransactionTable));
  payment->AttachSelection(step.payments);
  for (std::int32_t i = 0; i < 2; ++i) {
    // Loading a row also moves the shared selection, and the line search below relies on this when
    // it asks for the current sequence number.
    ASSERT_TRUE(payment->LoadAt(i));
    EXPECT_EQ(payment->GetFieldString(TransactionFields::Analysis), run.settings.analysis) << "the run's own";
    // Its line on the bank account holds the payee's number.
    Owned<CSelection> lines(NewSelection(kDetailTable));
    lines->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual,
                  std::intptr_t(step.payments->CurrentSequenceNumber()));
    // The payment's lines are narrowed to those on the bank account, of which there must be
    // exactly one.
    SearchText(*lines, kSearchNarrow, DetailFields::Account, "BANK1-");
    ASSERT_EQ(lines->Count(), 1);
    OwnedRecord line(NewRecordForTable(kDetailTable));
    line->AttachSelection(lines.get());
    ASSERT_TRUE(line->LoadAt(0));
    const std::string payee = payment->GetFieldString(TransactionFields::NameCode);
    EXPECT_EQ(line->GetFieldString(DetailFields::Description),
              payee == "KIWIMET" ? "12-3456-0123456-00" : "01-0902-0068389-000");
  }
  // Export is the last stage, so ending it must bring the run to its end.
  run.EndStep(true);
  EXPECT_EQ(run.Current(), PaymentRunStep::kEnded);
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  Books::ExpectDiagnosticsClean();
}

TEST_F(BankTransferWindowTest, TheTransactionListsCommandOpensTheWindow) {
  // The window type has to be registered first, since the list's command finds the form through
  // that registration.
  InstallBankTransferWindow();
  std::string written;
  RunAnswering<CBankTransfer>(
      [&](CBankTransfer& form) {
        form.SetTextString(E_BATCH, "B2");
        Continue(form);
      },
      VK_ESCAPE,
      [&] {
        // The path is taken from the command's own return value, so this covers the way from the
        // transaction list through the window and back.
        written = WriteBankPaymentFile(*payments);
        return true;
      });
  EXPECT_EQ(written, sAnswer);
  EXPECT_EQ(Field("P0002", TransactionFields::Analysis), "B2");
}

}  // namespace

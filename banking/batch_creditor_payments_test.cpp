// Batch Creditor Payments through its windows on the headless host, over the sample's two
// home-currency creditors: Pay Creditors marks the highlighted invoices in full and asks for
// the export step, the Creditor Cheque Run pays from BANK1, Back from the preview returns to
// the cheque run with the same first number offered, Next posts the payments and the
// Electronic Payments window writes the Kiwibank file of them. The preview prints the payment
// summary and the remittance advices to files; cancelling it then creates nothing. The
// currency popup lists one currency's invoices at a time. The books balance and diagnose clean afterwards.
#include "banking/batch_creditor_payments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "banking/bank_transfer_window.h"
#include "controls/popup.h"
#include "banking/cheque_run_window.h"
#include "banking/pay_creditors_window.h"
#include "banking/payment_run_preview_window.h"
#include "dialogs/sample_books_test_util.h"
#include "dialogs/list_pane.h"
#include "dialogs/printing_window_hooks.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "dialogs/sample_window_test_fixture.h"
#include "platform/ui_port.h"
#include "records/owned_record.h"
#include "records/record_test_util.h"
#include "storage/file_test_util.h"
#include "storage/testing/save_prompt_answer.h"
#include "storage/text_file_prompts.h"
#include "ui/framework/desktop.h"

namespace {

using Books = banking_test::SampleBooksTest;

enum : std::int16_t {
  B_NEXT = 5, B_FULL = 7, B_DONTPAY = 8, T_TOTAL = 11, C_BANKXFER = 15,                // Pay Creditors
  B_OK = 1, M_BANK = 3, E_CHQ1 = 8, B_BACK = 18,                        // Creditor Cheque Run
  M_CURRENCY = 16,                                                      // Pay Creditors
  M_OUTPUT = 7, B_PRINTONE = 10, B_ACCEPT = 11, M_FORM = 19, B_PREVIEW_BACK = 23,  // preview
  M_FORMAT = 2, B_CONTINUE = 16                                         // Electronic Payments
};

std::string& sAnswer = save_prompt_test::Answer();

class BatchCreditorPaymentsTest : public list_test::SampleWindowTest {
 protected:
  void SetUp() override {
    SampleWindowTest::SetUp();
    if (HasFatalFailure()) return;
    save_prompt_test::AnswerSavePrompts();
    sAnswer = MakeScratchFolder() + "/run.kbb";
    TheHeadlessUIPort().Reset();
    SetBankNumber("KIWIMET", "12-3456-0123456-00");
    SetBankNumber("POWERCO", "01-0902-0068389-000");
  }
  void TearDown() override {
    SetTextFileDialogs(nullptr);
    SampleWindowTest::TearDown();
  }

  static void SetBankNumber(const char* code, const char* number) {
    Owned<CRecord> name = FindRecordByText(kNameTable, NameFields::Code, code);
    ASSERT_TRUE(name) << code;
    record_test::SetText(*name, NameFields::BankAccountNumber, number);
    ASSERT_EQ(name->Write(), noErr);
  }

  // The front form of that type, or null.
  template <typename Form>
  static Form* Front() {
    for (CBureaucrat* b = gGopher; b; b = b->supervisor)
      if (auto* form = dynamic_cast<Form*>(b)) return form;
    return nullptr;
  }
  static void Hit(CForm& form, std::int16_t item) { form.DoCommand(std::int32_t(item | kItemHitBit)); }

  // Runs the payment run; each step waits for its window at the front and acts on it.
  bool RunSteps(std::vector<std::function<bool()>> steps) {
    std::size_t next = 0;
    ws.SetTimer(frame, 4, 20, [&](CWindowSystem& w, Hwnd, std::uintptr_t, std::uint32_t) {
      if (next < steps.size() && steps[next]()) ++next;
      if (next == steps.size()) w.KillTimer(frame, 4);
    });
    const bool created = RunBatchCreditorPayments();
    EXPECT_EQ(next, steps.size()) << "the run ended before its windows were all seen";
    return created;
  }
  // A step that waits for the window of that type at the front and quits the program there.
  template <typename Form>
  std::function<bool()> QuitIn() {
    return [this] {
      if (!Front<Form>()) return false;
      ws.PostQuitMessage(0);
      return true;
    };
  }
  // Pay Creditors: every invoice listed highlighted and paid in full, the export step asked.
  static bool MarkAll() {
    auto* form = Front<CMarkForPaymentForm>();
    if (!form) return false;
    EXPECT_EQ(form->HighlightedRows().size(), 0u);
    EXPECT_EQ(form->GetPane(B_FULL)->active, false) << "Full needs highlighted rows";
    form->ListPane()->selection.SelectAll();
    Hit(*form, 1);
    EXPECT_EQ(form->HighlightedRows().size(), 2u) << "KM012 and CP012; the dollar invoice is not listed";
    Hit(*form, B_FULL);
    EXPECT_NEAR(form->Marking()->Total(), 6152.50 + 248.40, 0.005);
    EXPECT_EQ(form->GetTextString(T_TOTAL), "6,400.90");
    form->SetChecked(C_BANKXFER, true);
    Hit(*form, C_BANKXFER);
    Hit(*form, B_NEXT);
    return true;
  }
  // The cheque run: BANK1, the first number typed (when given) and noted, then the button.
  bool ChequeRun(std::int16_t button, std::string* firstNumber, const char* typed = nullptr) {
    auto* form = Front<CProcessPayForm>();
    if (!form) return false;
    const auto& banks = form->ChequeRun()->Banks();
    for (std::size_t i = 0; i < banks.size(); ++i)
      if (banks[i].code == "BANK1") form->SetPopupItem(M_BANK, std::int16_t(i + 1));
    Hit(*form, M_BANK);
    EXPECT_EQ(form->ChequeRun()->PayeeCount(), 2);
    if (typed) {
      // An emptied first number holds Next back; the number typed is the run's.
      form->SetTextString(E_CHQ1, "");
      EXPECT_TRUE(form->ValidateField(E_CHQ1));
      form->AdjustControls();
      EXPECT_FALSE(form->GetPane(B_OK)->active) << "no first number, no Next";
      form->SetTextString(E_CHQ1, typed);
      EXPECT_TRUE(form->ValidateField(E_CHQ1));
      form->AdjustControls();
    }
    EXPECT_TRUE(form->GetPane(B_OK)->active);
    if (firstNumber) *firstNumber = form->GetTextString(E_CHQ1);
    Hit(*form, button);
    return true;
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
};

TEST_F(BatchCreditorPaymentsTest, TheRunsWindowsPostThePaymentsAndWriteTheirBankFile) {
  std::string offered, offeredAgain;
  const bool created = RunSteps({
      MarkAll,
      [&] { return ChequeRun(B_OK, &offered, "000101"); },
      [&] {
        // Back hands the numbers back: the cheque run offers the same first number.
        auto* form = Front<CChqPreviewForm>();
        if (!form) return false;
        Hit(*form, B_PREVIEW_BACK);
        return true;
      },
      [&] { return ChequeRun(B_OK, &offeredAgain); },
      [&] {
        auto* form = Front<CChqPreviewForm>();
        if (!form) return false;
        EXPECT_EQ(form->GetTextString(B_ACCEPT), "Next") << "an electronic run goes on to the export";
        EXPECT_EQ(form->List()->Rows(), 2);
        EXPECT_EQ(form->List()->GetText(0, 1), "KIWIMET");
        EXPECT_EQ(form->List()->GetText(0, 0), offered);
        TheHeadlessUIPort().QueueAnswer(1);  // "Post"
        Hit(*form, B_ACCEPT);
        return true;
      },
      [&] {
        auto* form = Front<CBankTransfer>();
        if (!form) return false;
        form->SetPopupItem(M_FORMAT, 7);  // Kiwibank
        Hit(*form, B_CONTINUE);
        return true;
      },
  });
  EXPECT_TRUE(created);
  EXPECT_EQ(offered, "000101");
  EXPECT_EQ(offeredAgain, offered) << "Back handed the numbers back";
  EXPECT_NE(Books::TransactionByRef("000102"), 0) << "the second payee's payment follows";
  const std::string file = Read(sAnswer);
  // One record per payee, amounts in cents; the trailer: total, count and the hash of each
  // payee's branch and account (3456 0123456 + 0902 0068389).
  EXPECT_NE(file.find("2,1234560123456000,50,615250,"), std::string::npos) << file;
  EXPECT_NE(file.find("2,0109020068389000,50,24840,"), std::string::npos) << file;
  ASSERT_GE(file.size(), 24u);
  EXPECT_EQ(file.substr(file.size() - 24), "3,640090,2,43580191845\r\n") << file;
  const std::int32_t payment = Books::TransactionByRef(offered);
  ASSERT_NE(payment, 0);
  EXPECT_EQ(Books::Text(kTransactionTable, payment, TransactionFields::Status), "P") << "posted";
  EXPECT_EQ(Books::Text(kTransactionTable, payment, TransactionFields::Contra), "BANK1");
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  Books::ExpectDiagnosticsClean();
}

TEST_F(BatchCreditorPaymentsTest, CancelInThePreviewCreatesNothingAfterPrintingTheRun) {
  std::string offered, summary, remittances;
  const std::string folder = MakeScratchFolder();
  const bool created = RunSteps({
      MarkAll,
      [&] { return ChequeRun(B_OK, &offered); },
      [&] {
        auto* form = Front<CChqPreviewForm>();
        if (!form) return false;
        // Print One to a text file: the summary, then the plain remittance advices.
        form->SetPopupItem(M_OUTPUT, 5);
        form->SetPopupItem(M_FORM, 2);
        sAnswer = folder + "/summary.txt";
        Hit(*form, B_PRINTONE);
        summary = Read(sAnswer);
        form->SetPopupItem(M_FORM, 1);
        sAnswer = folder + "/remittances.txt";
        Hit(*form, B_PRINTONE);
        remittances = Read(sAnswer);
        EXPECT_TRUE(form->Preview()->Printed());
        sAnswer = folder + "/run.kbb";
        TheHeadlessUIPort().QueueAnswer(1);  // "Discard"
        form->CancelAndClose();
        return true;
      },
  });
  EXPECT_FALSE(created);
  EXPECT_EQ(Books::TransactionByRef(offered), 0);
  EXPECT_TRUE(Read(sAnswer).empty()) << "no bank file";
  // One summary line per payment with its number, the payee and its address, and the amount;
  // then the total.
  EXPECT_NE(summary.find(offered + "\tKiwi Metalworks Ltd, 301 Industrial Avenue, Christchurch\t6,152.50"),
            std::string::npos)
      << offered << "\n" << summary;
  EXPECT_NE(summary.find("Total:\t6,400.90"), std::string::npos) << summary;
  // An advice per payee, each naming its creditor code.
  std::size_t advices = 0;
  for (std::size_t at = remittances.find("Remittance Advice"); at != std::string::npos;
       at = remittances.find("Remittance Advice", at + 1))
    ++advices;
  EXPECT_EQ(advices, 2u) << remittances;
  EXPECT_NE(remittances.find("KIWIMET"), std::string::npos) << remittances;
  EXPECT_NE(remittances.find("This is to advise that your invoice(s) listed below have been paid"), std::string::npos);
  Books::ExpectDiagnosticsClean();
}

// While the Payment Run window runs, scripts see the suppliers the run pays and try mail
// templates on the first of them; both follow the run as the user changes it (a payment
// moved to the top, payments dropped after a cheque print); the cheque run lends nothing.
TEST_F(BatchCreditorPaymentsTest, WhileThePreviewRunsScriptsSeeThePayeesOfTheRun) {
  // The codes of the names the window would print for, and the name its mail goes to first.
  const auto lent = [](std::vector<std::string>& codes, std::string& mailed) {
    codes.clear();
    mailed.clear();
    const PrintingWindowHooks* hooks = CurrentPrintingWindowHooks();
    if (!hooks || !hooks->selectNames || !hooks->mailRecords) return;
    OwnedRecord name = NewRecordOnSelection(kNameTable);
    name->Selection()->SelectAll();
    hooks->selectNames(*name->Selection());
    for (std::int32_t i = 0; i < name->Selection()->Count(); ++i)
      if (name->LoadAt(i)) codes.push_back(name->GetFieldString(NameFields::Code));
    std::sort(codes.begin(), codes.end());
    std::uint32_t transaction = 7;
    hooks->mailRecords(transaction, mailed);
    EXPECT_EQ(transaction, 7u) << "the payments are not written yet";
  };
  std::vector<std::string> inChequeRun, atFirst, afterPrint;
  std::string mailedAtFirst, mailedAfterMove, mailedAfterPrint, ignored;
  RunSteps({
      MarkAll,
      [&] {
        if (!Front<CProcessPayForm>()) return false;
        lent(inChequeRun, ignored);
        return ChequeRun(B_OK, nullptr);
      },
      [&] {
        auto* form = Front<CChqPreviewForm>();
        if (!form) return false;
        lent(atFirst, mailedAtFirst);
        form->Preview()->MovePayment(1, 0);
        std::vector<std::string> moved;
        lent(moved, mailedAfterMove);
        // The cheques printed up to the first number: the second payment leaves the run.
        ChequePrintResult printed;
        printed.firstNumber = form->Preview()->Payment(0).reference;
        printed.lastNumber = printed.firstNumber;
        printed.result = 3;
        form->Preview()->ChequesPrinted(printed);
        lent(afterPrint, mailedAfterPrint);
        TheHeadlessUIPort().QueueAnswer(1);  // "Discard"
        form->CancelAndClose();
        return true;
      },
  });
  EXPECT_TRUE(inChequeRun.empty()) << "the cheque run is no printing window";
  EXPECT_EQ(atFirst, (std::vector<std::string>{"KIWIMET", "POWERCO"}));
  EXPECT_EQ(mailedAtFirst, "KIWIMET");
  EXPECT_EQ(mailedAfterMove, "POWERCO") << "the run's first payment now";
  EXPECT_EQ(afterPrint, (std::vector<std::string>{"POWERCO"}));
  EXPECT_EQ(mailedAfterPrint, "POWERCO");
  EXPECT_EQ(CurrentPrintingWindowHooks(), nullptr) << "the window has gone";
  Books::ExpectDiagnosticsClean();
}

TEST_F(BatchCreditorPaymentsTest, TheCurrencyPopupListsOneCurrencyAndSumAddsTheHighlightedInvoices) {
  RunSteps({[&] {
    auto* form = Front<CMarkForPaymentForm>();
    if (!form) return false;
    EXPECT_TRUE(form->GetPane(M_CURRENCY)->IsVisible()) << "the sample uses several currencies";
    EXPECT_EQ(form->ListPane()->Rows(), 2);
    auto* currencies = dynamic_cast<CPopup*>(form->GetPane(M_CURRENCY));
    EXPECT_NE(currencies, nullptr);
    if (!currencies) return true;
    EXPECT_EQ(currencies->FindItem("USD"), 3) << "the home currency and a separator first";
    form->SetPopupItem(M_CURRENCY, std::int16_t(currencies->FindItem("USD")));
    Hit(*form, M_CURRENCY);
    EXPECT_EQ(form->ListPane()->Rows(), 1) << "only the dollar invoice";
    form->ListPane()->selection.SelectAll();
    Hit(*form, 1);
    Hit(*form, B_FULL);
    const PaymentRunSums sums = form->Marking()->Sums({0});
    EXPECT_GT(sums.gross, 0);
    EXPECT_NEAR(sums.pay, sums.outstanding, 0.005);
    const std::size_t alerts = TheHeadlessUIPort().Alerts().size();
    form->DoCommand(3023);  // Sum, from the toolbar
    EXPECT_EQ(TheHeadlessUIPort().Alerts().size(), alerts + 1);
    if (TheHeadlessUIPort().Alerts().size() > alerts)
      EXPECT_EQ(TheHeadlessUIPort().Alerts().back().message.rfind("Number of selected invoices: 1", 0), 0u);
    Hit(*form, B_DONTPAY);
    form->SetPopupItem(M_CURRENCY, 1);
    Hit(*form, M_CURRENCY);
    EXPECT_EQ(form->ListPane()->Rows(), 2) << "the home currency again";
    form->CancelAndClose();
    return true;
  }});
  Books::ExpectDiagnosticsClean();
}

// The program quitting ends a step's modal loop unanswered: the step's window, which holds
// the run's settings, goes with the run (Pay Creditors stayed open and wrote the settings
// after they had gone, as it was disposed at teardown). Quit in each window in turn.
TEST_F(BatchCreditorPaymentsTest, AWindowLeftUnansweredWhenTheProgramQuitsGoesWithTheRun) {
  const std::vector<std::function<bool()>> quits = {QuitIn<CMarkForPaymentForm>(), QuitIn<CProcessPayForm>(),
                                                    QuitIn<CChqPreviewForm>()};
  std::string offered;
  const std::vector<std::function<bool()>> before = {MarkAll, [&] { return ChequeRun(B_OK, &offered); }};
  const std::int32_t windows = gDesktop->normalWindows.Count() + gDesktop->floatingWindows.Count();
  for (std::size_t step = 0; step < quits.size(); ++step) {
    SCOPED_TRACE(step);
    std::vector<std::function<bool()>> steps(before.begin(), before.begin() + std::ptrdiff_t(step));
    steps.push_back(quits[step]);
    EXPECT_FALSE(RunSteps(steps));
    EXPECT_EQ(Front<CMarkForPaymentForm>(), nullptr);
    EXPECT_EQ(Front<CProcessPayForm>(), nullptr);
    EXPECT_EQ(Front<CChqPreviewForm>(), nullptr);
    EXPECT_EQ(gDesktop->normalWindows.Count() + gDesktop->floatingWindows.Count(), windows);
  }
  ASSERT_FALSE(offered.empty());
  EXPECT_EQ(Books::TransactionByRef(offered), 0) << "no payment was posted";
  Books::ExpectDiagnosticsClean();
}

}  // namespace

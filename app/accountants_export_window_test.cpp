// The Accountant's Export window over the sample: the backup format hides the period, bank and
// codes choices; a "from" period after the "to" period moves the other popup; Continue with a
// package format writes the same file as the program's export operation given the window's
// choices; a cancelled file dialog keeps the window open and writes nothing.
#include "app/accountants_export_window.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "accounting/periods.h"
#include "documents/global.h"
#include "documents/window_choices.h"
#include "export/api_export.h"
#include "foundation/pstring.h"
#include "dialogs/mail_attachment_window.h"
#include "dialogs/recwin_test_books.h"
#include "storage/file_test_util.h"
#include "storage/testing/save_prompt_answer.h"
#include "storage/text_file_prompts.h"
#include "ui/framework/pane.h"

namespace {

enum : std::int16_t { M_FORMAT = 1, M_FROM = 3, M_TO = 4, T_BV = 9, C_MAPCODE = 10, M_BANK = 11, C_EMAIL = 12 };

std::string& sAnswer = save_prompt_test::Answer();

class AccountantExportWindowTest : public recwin_test::RecordWindowTest {
 protected:
  void SetUp() override {
    RecordWindowTest::SetUp();
    if (HasFatalFailure()) return;
    save_prompt_test::AnswerSavePrompts();
    folder = MakeScratchFolder();
  }
  void TearDown() override {
    SetTextFileDialogs(nullptr);
    RecordWindowTest::TearDown();
  }
  // key follows the act (Escape cancels a window the act left open; an act that closes the
  // window passes a key that does nothing, which would otherwise reach the next window).
  std::string Run(const std::function<void(CAccountantExport&)>& act, int key = VK_ESCAPE) {
    std::string written;
    RunAnswering<CAccountantExport>(act, key, [&] {
      written = RunAccountantExportWindow();
      return true;
    });
    return written;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  std::string folder;
};

TEST_F(AccountantExportWindowTest, APackageFormatWritesWhatTheExportOperationWrites) {
  sAnswer = folder + "/aps.txt";
  const std::string written = Run([&](CAccountantExport& form) {
    // The backup comes first: its explanation shows instead of the choices.
    EXPECT_EQ(form.GetPopupItem(M_FORMAT), 1);
    EXPECT_TRUE(form.GetPane(T_BV)->IsVisible());
    EXPECT_FALSE(form.GetPane(M_FROM)->IsVisible());
    ASSERT_FALSE(form.Formats().empty());
    EXPECT_EQ(form.Formats()[0], "APS");
    form.SetPopupItem(M_FORMAT, 3);
    Hit(form, M_FORMAT);
    EXPECT_FALSE(form.GetPane(T_BV)->IsVisible());
    EXPECT_TRUE(form.GetPane(M_FROM)->IsVisible());
    EXPECT_TRUE(form.GetPane(M_BANK)->IsVisible());
    // A "from" after the "to" moves the "to" along, and the other way round.
    const std::int16_t to = form.GetPopupItem(M_TO);
    form.SetPopupItem(M_FROM, to);
    Hit(form, M_FROM);
    EXPECT_EQ(form.GetPopupItem(M_TO), to);
    form.SetPopupItem(M_TO, 1);
    Hit(form, M_TO);
    EXPECT_EQ(form.GetPopupItem(M_FROM), 1);
    form.SetPopupItem(M_TO, to);
    Hit(form, M_TO);
    EXPECT_FALSE(form.GetPane(C_MAPCODE)->active) << "the sample's accounts have no accountant's codes";
    form.HitDefaultButton();
  });
  EXPECT_EQ(written, sAnswer);
  const std::string file = Read(sAnswer);
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file.rfind("A, \"\",\"\", \"\"\r\n", 0), 0u) << file;
  EXPECT_NE(file.find("\r\nB,\""), std::string::npos) << "a record per transaction line: " << file;
  EXPECT_NE(file.find("Z, End of file\r\n"), std::string::npos) << file;

  // The export operation itself over every period of the popups gives the same bytes.
  const CPeriods* periods = CPeriods::Installed();
  ASSERT_NE(periods, nullptr);
  ExportRequest request;
  request.table = "Transaction";
  request.format = AccountantExportFormatText("APS", periods->FirstPeriodWithData(), periods->Current(), "", false);
  request.output = folder + "/oracle.txt";
  std::string error;
  APIExport(request, error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(Read(request.output), file);
  ExpectHealthy();
}

TEST_F(AccountantExportWindowTest, ACancelledFileDialogKeepsTheWindowOpen) {
  sAnswer.clear();
  int afterCancel = -1;  // 1: the window is still the front one
  const std::string written = Run([&](CAccountantExport& form) {
    form.SetPopupItem(M_FORMAT, 3);
    Hit(form, M_FORMAT);
    form.HitDefaultButton();
    afterCancel = 0;
    for (CBureaucrat* b = gGopher; b; b = b->supervisor)
      if (dynamic_cast<CAccountantExport*>(b)) afterCancel = 1;
  });
  EXPECT_EQ(written, "");
  EXPECT_EQ(afterCancel, 1) << "the window stayed open";
}

TEST_F(AccountantExportWindowTest, SendAsEmailAddressesTheFileAndTheChoiceIsRememberedInTheDocument) {
  sAnswer = folder + "/solution6.txt";
  std::string subject;
  const std::string written = Run([&](CAccountantExport& form) {
    form.SetPopupItem(M_FORMAT, 4);
    Hit(form, M_FORMAT);
    form.SetChecked(C_EMAIL, true);
    // The mail window opens once the file is written: read what it offers, then cancel it.
    ws.SetTimer(frame, 4, 20, [&](CWindowSystem& w, Hwnd, std::uintptr_t, std::uint32_t) {
      w.KillTimer(frame, 4);
      for (CBureaucrat* b = gGopher; b; b = b->supervisor)
        if (auto* mail = dynamic_cast<CMailForm*>(b)) {
          subject = mail->GetTextString(CMailForm::kSubject);
        }
      host.Key(VK_ESCAPE, VK_ESCAPE, 0);
    });
    form.HitDefaultButton();
  }, VK_SHIFT);
  EXPECT_EQ(written, sAnswer) << "a mail left unsent does not undo the export";
  EXPECT_FALSE(Read(sAnswer).empty());
  const CPeriods* periods = CPeriods::Installed();
  ASSERT_NE(periods, nullptr);
  Str255 from = {0}, to = {0};
  periods->GetPeriodName(periods->StartOfRelativeYear(0), from);
  periods->GetPeriodName(periods->Current(), to);
  EXPECT_EQ(subject, "Accounts for " + gGlobal->Text("name") + ", " + PStrToString(from) + " - " + PStrToString(to) +
                         " in Solution 6 format");
  EXPECT_EQ(AccountantExportSubject("Duvi", "Brantovale", "", ""), "Accounts for Duvi in Brantovale format");

  // The next opening offers the format chosen last.
  EXPECT_EQ(RememberedChoice("accountantFormat"), 4);
  sAnswer.clear();
  std::int16_t offered = 0;
  Run([&](CAccountantExport& form) { offered = form.GetPopupItem(M_FORMAT); });
  EXPECT_EQ(offered, 4);
  ExpectHealthy();
}

}  // namespace

// Test support for the Statement Coding window (statement_coding_window.h) on the headless
// host over the sample: statement files written to a scratch folder, the Open dialog
// answered with the file named in answer, Command > Load Bank Statement... with Load
// Statement..., and the window discarded at the end.
#pragma once

#include <fstream>
#include <string>

#include "app/command_dispatch.h"
#include "banking/statement_coding_window.h"
#include "platform/ui_port.h"
#include "dialogs/recwin_test_books.h"
#include "storage/file_test_util.h"
#include "storage/text_file_prompts.h"

namespace banking_test {

// Three January lines on the sample's bank: a receipt, a power bill and a supplies bill.
inline constexpr char kJanuaryStatement[] =
    "!Type:Bank\r\n"
    "D2025-01-20\r\nT1,150.00\r\nNST-101\r\nPAlpine Hardware\r\nMDeposit\r\n^\r\n"
    "D2025-01-22\r\nT-230.00\r\nNST-102\r\nPPowerco\r\nMElectricity\r\n^\r\n"
    "D2025-01-24\r\nT-100.00\r\nNST-103\r\nPOffice World\r\nMSupplies\r\n^\r\n";

class StatementWindowTest : public recwin_test::RecordWindowTest {
 protected:
  static constexpr std::int16_t kLoadButton = 5;

  void SetUp() override {
    RecordWindowTest::SetUp();
    if (HasFatalFailure()) return;
    static const TextFileDialogs kDialogs = {
        nullptr, [](CFileSpec& spec, ConstStr255Param, const FourCharCode*, int) {
          return !Answer().empty() && spec.SetPath(Answer().c_str());
        }};
    SetTextFileDialogs(&kDialogs);
    folder = MakeScratchFolder();
  }
  void TearDown() override {
    CloseWindow();
    SetTextFileDialogs(nullptr);
    Answer().clear();
    RecordWindowTest::TearDown();
  }

  // The file the Open dialog answers with ("": it is cancelled).
  static std::string& Answer() {
    static std::string answer;
    return answer;
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Command > Load Bank Statement..., then Load Statement... answered with the file.
  CQIFForm& OpenAndLoad(const std::string& path) {
    EXPECT_TRUE(DispatchAppCommand(kLoadBankStatementCommand).ran);
    ws.RunUntilIdle();
    CQIFForm* form = LastStatementCodingWindow();
    EXPECT_NE(form, nullptr);
    Answer() = path;
    Hit(*form, kLoadButton);
    ws.RunUntilIdle();
    return *form;
  }
  static void CloseWindow() {
    if (CQIFForm* form = LastStatementCodingWindow()) {
      TheHeadlessUIPort().QueueAnswer(1);  // Discard
      form->CancelAndClose();
    }
  }

  std::string folder;
};

}  // namespace banking_test

// Test support for the import windows and the import chore: the sample's window fixture with
// the open dialog answering the file a test chooses, files written beside the books, the last
// alert, an import window run to its default button, and the books' soundness after an import.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "admin/document_diagnostics.h"
#include "dialogs/import_progress_window.h"
#include "dialogs/list_print.h"
#include "output/print_options.h"
#include "reports/report_device.h"
#include "server/document_files.h"
#include "dialogs/sample_window_test_fixture.h"
#include "platform/ui_port.h"
#include "storage/text_file_prompts.h"

namespace import_test {

// The whole bytes of a file ("" when it cannot be read).
inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The file the open dialog answers; empty cancels it.
inline std::string& ChosenFile() {
  static std::string chosen;
  return chosen;
}

inline bool AnswerOpen(CFileSpec& spec, ConstStr255Param, const FourCharCode*, int) {
  return !ChosenFile().empty() && spec.SetPath(ChosenFile().c_str());
}

class ImportWindowTest : public list_test::SampleWindowTest {
 protected:
  void SetUp() override {
    SampleWindowTest::SetUp();
    if (HasFatalFailure()) return;
    TheHeadlessUIPort().Reset();
    TextFileDialogs dialogs;
    dialogs.askOpen = AnswerOpen;
    SetTextFileDialogs(&dialogs);
    ChosenFile().clear();
  }
  void TearDown() override {
    SetTextFileDialogs(nullptr);
    TheHeadlessUIPort().Reset();
    SampleWindowTest::TearDown();
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = books.folder + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Runs an import window that open shows modally: act looks at and changes it, then Return
  // hits its default button (Continue...). open's answer. (A key sent after act closed the
  // window itself would stay queued and answer the next window instead.)
  template <typename Form>
  bool RunImportWindow(const std::function<void(Form&)>& act, const std::function<bool()>& open) {
    bool answer = false;
    RunAnswering<Form>(
        act, VK_RETURN, [&] {
          answer = open();
          return true;
        });
    return answer;
  }
  // Answers the import progress windows the code under test opens: each time one is in front
  // it gets the next of items hit (CImportProgress::B_IMPORT, B_DONE, B_BACK), and what it
  // showed just before, "prompt | messages", is noted in progressSeen. With returnAfterGoBack
  // Return follows Go Back, accepting again the window it went back to.
  void AnswerProgress(std::vector<std::int16_t> items, bool returnAfterGoBack = false) {
    progressAnswers = std::move(items);
    progressSeen.clear();
    ws.SetTimer(frame, kProgressTimer, 20, [this, returnAfterGoBack](CWindowSystem& w, Hwnd, std::uintptr_t, std::uint32_t) {
      CImportProgress* form = nullptr;
      for (CBureaucrat* b = gGopher; b && !form; b = b->supervisor) form = dynamic_cast<CImportProgress*>(b);
      if (form && !progressAnswers.empty()) {
        const std::int16_t item = progressAnswers.front();
        progressAnswers.erase(progressAnswers.begin());
        progressSeen.push_back(form->GetTextString(CImportProgress::T_PROMPT, 1000) + " | " +
                               form->GetTextString(CImportProgress::L_ERRS, 20000));
        form->ItemHit(item);
        if (item == CImportProgress::B_BACK && returnAfterGoBack) host.Key(VK_RETURN, VK_RETURN, 0);
      }
      if (progressAnswers.empty()) w.KillTimer(frame, kProgressTimer);
    });
  }
  // Makes the document's print options of optionsId print to a PDF, which a print titled
  // title writes in the Documents folder: its path, no file there yet.
  static std::string PrintsToPDF(std::int16_t optionsId, const std::string& title) {
    std::filesystem::create_directories(std::string(std::getenv("HOME")) + "/Documents");
    CPrintOptions options;
    options.destination = kReportPDF;
    options.Save(GetDocumentResourceFile(), optionsId);
    const std::string printed = DefaultListPrintPath(title);
    std::filesystem::remove(printed);
    return printed;
  }
  // The last alert's message and detail.
  static std::string LastAlert() {
    const auto& alerts = TheHeadlessUIPort().Alerts();
    return alerts.empty() ? std::string() : alerts.back().message + " | " + alerts.back().detail;
  }
  static void ExpectSoundBooks() {
    EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
    const std::string diagnosis = RunDocumentDiagnostics(true);
    std::istringstream lines(diagnosis);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      EXPECT_NE(line.find("OK"), std::string::npos) << diagnosis;
    }
  }

  static constexpr std::uintptr_t kProgressTimer = 7;
  std::vector<std::int16_t> progressAnswers;
  std::vector<std::string> progressSeen;
};

}  // namespace import_test

// The report chain window on the headless host over the sample: File > New > Report Chain
// opens an untitled chain; reports copied in, reordered, one link's settings changed through
// its window and saved in the custom Reports folder; File > Open shows the same chain again;
// Print runs the links in chain order; closing a modified chain asks to save it.
#include "reportwin/chain_window.h"
#include "reportwin/report_designer.h"
#include "reportwin/report_document_windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/command_dispatch.h"
#include "app/document_commands.h"
#include "output/preview_shower.h"
#include "platform/ui_port.h"
#include "reports/report_file.h"
#include "reportwin/chain_link_settings.h"
#include "reportwin/report_preferences_window.h"
#include "reportwin/report_settings_dialog.h"
#include "ui/framework/window.h"
#include "storage/plugin_folders.h"
#include "ui/framework/pane.h"
#include "dialogs/report_folder_test_fixture.h"

namespace {

// Passed to RunAnswering as the key that ends the window once its panes have been set.
constexpr int kReturnKey = 0x0D;
constexpr std::int32_t kCloseWindow = 4;  // File > Close Window

// Each test starts with two reports that differ in their breakdown, kind 1 with code ZZ against
// kind 0 with no codes, so a link's settings show which report they were copied from.
class ChainWindowTest : public ReportFolderTest {
 protected:
  // A failed ASSERT inside the base SetUp only returns from that function, so HasFatalFailure is
  // checked before files are written into a folder that may not have been set up.
  void SetUp() override {
    ReportFolderTest::SetUp();
    if (HasFatalFailure()) return;
    // Alpha carries saved settings of its own: a department breakdown.
    ASSERT_NO_FATAL_FAILURE(SaveReport("Alpha Report", 1, {"ZZ"}));
    ASSERT_NO_FATAL_FAILURE(SaveReport("Beta Report", 0, {}));
  }
  void TearDown() override {
    ReportFolderTest::TearDown();
  }
  // The heading text is made from the report's name, which lets the print test find each report in
  // the spooled output. ASSERT_EQ needs a void function, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE to stop on a failure.
  void SaveReport(const std::string& name, std::int32_t kind, const std::vector<std::string>& codes) {
    CReportDocument report;
    CRGPart heading;
    heading.SetSpecText(name + " heading");
    report.parts = {heading};
    report.params.breakdownKind = kind;
    report.params.breakdownCodes = codes;
    ASSERT_EQ(SaveReportFile(report, reports + "/" + name + ".crep"), noErr);
  }
  // The chain window the last command opened.
  static CChainForm* FrontChain() {
    // Climbs from the current gopher through its supervisors, so the chain is found even when a
    // pane inside it is the target. Null means that no chain is on that path, which the tests take
    // as the sign that the window has closed.
    for (CBureaucrat* b = gGopher; b; b = b->supervisor)
      if (auto* chain = dynamic_cast<CChainForm*>(b)) return chain;
    return nullptr;
  }
  // Gives the zero-based row of the first exact match, or -1 when the text is not listed.
  static std::int32_t RowOf(const CTextRowsPane& pane, const std::string& text) {
    for (std::size_t i = 0; i < pane.rows.size(); ++i)
      if (pane.rows[i] == text) return std::int32_t(i);
    return -1;
  }
  // Reads the names from the chain itself and compares them with the rows on screen, so each call
  // also checks that the list was refreshed. A mismatch is reported but the names are still
  // returned.
  static std::vector<std::string> LinkNames(CChainForm& chain) {
    std::vector<std::string> names;
    for (const CRepLink& link : chain.Chain().links) names.push_back(link.name);
    EXPECT_EQ(names, chain.Links()->rows) << "the chain list shows the links";
    return names;
  }
  // Looks the report up by name, because its row depends on what else the folder offers.
  // Highlighting comes first since that is what activates the copy button, and the button is then
  // hit by its item number combined with kItemHitBit.
  void Copy(CChainForm& chain, const std::string& report) {
    const std::int32_t row = RowOf(*chain.Reports(), report);
    ASSERT_GE(row, 0) << report << " is offered";
    chain.HighlightRow(CChainForm::L_REPS, row);
    EXPECT_TRUE(chain.GetPane(CChainForm::B_COPY)->active);
    chain.DoCommand(std::int32_t(kItemHitBit | CChainForm::B_COPY));
  }
};

TEST_F(ChainWindowTest, ANewChainIsBuiltSavedReopenedAndPrintedInItsOrder) {
  // 12603 is the command of File > New > Report Chain.
  ASSERT_TRUE(DispatchAppCommand(12603).ran);
  CChainForm* chain = FrontChain();
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(CWindow::GetTitle(chain->window), "Untitled Report Chain");
  EXPECT_FALSE(chain->GetPane(CChainForm::B_COPY)->active) << "nothing highlighted yet";
  EXPECT_FALSE(chain->GetPane(CChainForm::B_SETTINGS)->active);

  ASSERT_NO_FATAL_FAILURE(Copy(*chain, "Alpha Report"));
  ASSERT_NO_FATAL_FAILURE(Copy(*chain, "Beta Report"));
  EXPECT_EQ(LinkNames(*chain), (std::vector<std::string>{"Alpha Report", "Beta Report"}));
  EXPECT_EQ(chain->Links()->selection.First(), 1) << "the new link is highlighted";
  EXPECT_TRUE(chain->GetPane(CChainForm::B_SETTINGS)->active);
  EXPECT_TRUE(chain->modified);
  // This refers to an element of the chain's own links, so it is read before MoveLink reorders
  // them; afterwards the first element is Beta.
  const CRepLink& alpha = chain->Chain().links[0];
  EXPECT_EQ(alpha.params.breakdownKind, 1) << "a copied link carries its report's own settings";
  EXPECT_EQ(alpha.params.breakdownCodes, std::vector<std::string>{"ZZ"});

  // Beta dragged to the top.
  chain->MoveLink(2, 1);
  // MoveLink counts links from 1, so (2, 1) takes the second link to the top, while rows and the
  // selection count from 0.
  EXPECT_EQ(LinkNames(*chain), (std::vector<std::string>{"Beta Report", "Alpha Report"}));
  EXPECT_EQ(chain->Links()->selection.First(), 0) << "the moved link stays highlighted";

  // Beta's settings: Settings… opens its window, which "Accountant's Code" and Omit Zero
  // Balances change before OK.
  chain->HighlightRow(CChainForm::L_CHAIN, 0);
  // Kept so that the closure below can tell an accepted window from a cancelled one: the flags
  // differ only if the new settings reached the link.
  const std::uint32_t flagsBefore = chain->Chain().links[0].params.flags;
  // The first function works on the open window, the key ends it, and the last function opens it
  // and reports whether the answer was taken.
  const bool accepted = RunAnswering<CRGLinkSetup>(
      [](CRGLinkSetup& settings) {
        EXPECT_EQ(settings.GetTextString(10), "Settings for Beta Report…");
        settings.SetChecked(CRGLinkSetup::C_NOZERO, true);
        // The hit follows the check mark so that the window's own handling of the item runs as
        // well.
        settings.DoCommand(std::int32_t(kItemHitBit | CRGLinkSetup::C_NOZERO));
        settings.SetPopupItem(CRGLinkSetup::M_SORT, 3);
      },
      kReturnKey,
      [&] {
        chain->DoCommand(std::int32_t(kItemHitBit | CChainForm::B_SETTINGS));
        return chain->Chain().links[0].params.flags != flagsBefore;  // the accepted settings taken
      });
  EXPECT_TRUE(accepted);
  const std::uint32_t betaFlags = chain->Chain().links[0].params.flags;
  // Both bits, 0x400 and 0x001, must be set: 0x400 alone would give 0x400 and fail. Other flags
  // are masked out and may have any value.
  EXPECT_EQ(betaFlags & 0x401, 0x401u) << "omit zero balances, sorted by accountant's code";

  // Pending window work has to finish before the picture is taken and compared.
  ws.RunUntilIdle();
  ImageSurface* picture = ws.GetWindowImage(frame);
  ASSERT_NE(picture, nullptr);
  ExpectGolden(*picture, "chain_window", "reportwin");

  const std::string path = reports + "/Month End.rchn";
  ASSERT_TRUE(chain->SaveTo(path));
  EXPECT_FALSE(chain->modified);
  EXPECT_EQ(CWindow::GetTitle(chain->window), "Month End.rchn");
  // The old pointer is not used after this command; the check that follows searches for the window
  // afresh.
  chain->DoCommand(kCloseWindow);
  EXPECT_EQ(FrontChain(), nullptr) << "a saved chain closes without a question";

  // File > Open: the same chain.
  ASSERT_TRUE(OpenDocumentCommand(path));
  CChainForm* again = FrontChain();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Path(), path);
  EXPECT_EQ(LinkNames(*again), (std::vector<std::string>{"Beta Report", "Alpha Report"}));
  EXPECT_EQ(again->Chain().links[0].params.flags, betaFlags);
  EXPECT_EQ(again->Chain().links[1].params.breakdownCodes, std::vector<std::string>{"ZZ"});
  EXPECT_FALSE(again->modified);

  // Print: Beta's lines, then Alpha's, in one preview.
  static std::string sSpool;
  // The string is static so that the captureless function below can write to it. It outlives the
  // test body, so it is emptied in case the test runs again in the same process.
  sSpool.clear();
  InstallSpoolPreviewShower([](const std::string& spool, const std::string&, float, const std::string&) {
    std::ifstream in(spool, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    sSpool = bytes.str();
    // The spool file is deleted once its bytes are in sSpool, which is all the later checks need.
    std::filesystem::remove(spool);
    return true;
  });
  // Print asks for the chain's settings first (its range and output, no account options).
  bool asked = false;
  RunAnswering<CRGRepSetup>(
      [&](CRGRepSetup& settings) {
        asked = true;
        EXPECT_EQ(CWindow::GetTitle(settings.window), "Settings for \"" + std::filesystem::path(path).stem().string() + "\"");
      },
      VK_RETURN, [&] {
        // Command 9 is Print. The settings window opens while this call runs, so the call has to
        // be made inside RunAnswering.
        again->DoCommand(9);
        return true;
      });
  EXPECT_TRUE(asked) << "Print ran the chain without its settings window";
  // Uninstalled before the assertions below, since a failing ASSERT would leave the test with the
  // shower still in place for the next one.
  InstallSpoolPreviewShower(nullptr);
  const std::size_t betaAt = sSpool.find("Beta Report heading"), alphaAt = sSpool.find("Alpha Report heading");
  // Both positions are checked before they are compared, because npos is the largest size_t and a
  // missing Alpha heading would otherwise pass as printed after Beta.
  ASSERT_NE(betaAt, std::string::npos) << "the chain went to the preview";
  ASSERT_NE(alphaAt, std::string::npos);
  EXPECT_LT(betaAt, alphaAt) << "the links print in chain order";
  EXPECT_FALSE(again->modified) << "printing does not change the chain";
}

TEST_F(ChainWindowTest, OpeningALinksReportRemovingAndClosingAModifiedChainAsksToSaveIt) {
  // An empty path opens an untitled chain, the same start as the menu command.
  CChainForm* chain = OpenReportChainWindow("");
  ASSERT_NE(chain, nullptr);
  ASSERT_NO_FATAL_FAILURE(Copy(*chain, "Alpha Report"));
  ASSERT_NO_FATAL_FAILURE(Copy(*chain, "Beta Report"));
  // A link's report opens in the report designer.
  chain->HighlightRow(CChainForm::L_CHAIN, 1);
  // Counted beforehand so that the check holds whatever number of designers is open already.
  const std::size_t designers = OpenReportWindows().size();
  chain->DoCommand(std::int32_t(kItemHitBit | CChainForm::B_OPENCR));
  ASSERT_EQ(OpenReportWindows().size(), designers + 1);
  CRGForm* designer = OpenReportWindows().back();
  // rfind with position 0 tests only the start of the title, which may go on after the report's
  // name.
  EXPECT_EQ(CWindow::GetTitle(designer->window).rfind("Beta Report", 0), 0u);
  // With closeDecided set, the designer is expected to close although no answer has been queued
  // for it.
  designer->closeDecided = true;
  ASSERT_TRUE(designer->Close(false));
  chain->HighlightRow(CChainForm::L_CHAIN, 0);
  chain->DoCommand(std::int32_t(kItemHitBit | CChainForm::B_CLEAR));
  EXPECT_EQ(LinkNames(*chain), std::vector<std::string>{"Beta Report"});
  EXPECT_EQ(chain->Links()->selection.First(), 0);

  // Cancel keeps the window; Don't Save closes it and writes nothing.
  TheHeadlessUIPort().QueueAnswer(2);
  // The answer is queued before the command because the question is asked while DoCommand runs.
  // Answer 2 is Cancel, so the same window must still be there.
  chain->DoCommand(kCloseWindow);
  ASSERT_EQ(FrontChain(), chain);
  TheHeadlessUIPort().QueueAnswer(3);
  chain->DoCommand(kCloseWindow);
  EXPECT_EQ(FrontChain(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(reports + "/Untitled Report Chain.rchn"));
}

TEST_F(ChainWindowTest, SettingsChooseTheTimeIntervalAndSeparateReportsKeptBySaving) {
  CChainForm* chain = OpenReportChainWindow("");
  ASSERT_NE(chain, nullptr);
  EXPECT_TRUE(RunAnswering<CRepExpertPrefs>(
      [](CRepExpertPrefs& prefs) {
        EXPECT_TRUE(prefs.IsSet(CRepExpertPrefs::R_PER2)) << "a new chain asks for from and to";
        prefs.SelectRadio(CRepExpertPrefs::R_PER1);
        prefs.SetChecked(CRepExpertPrefs::C_PAGEBRK, true);
        prefs.SetChecked(CRepExpertPrefs::C_RUNONSERVER, true);
      },
      kReturnKey,
      [&] {
        // 30704 opens the chain's settings window. No report has been copied in this test, so the
        // modified flag can only come from the accepted settings.
        chain->DoCommand(30704);
        return chain->modified;  // what the window does with an accepted answer
      }));
  EXPECT_TRUE(chain->modified);
  const std::string path = reports + "/Separate.rchn";
  ASSERT_TRUE(chain->SaveTo(path));
  chain->DoCommand(kCloseWindow);
  // Read into a fresh object, so the checks see what the file holds and not what the window had in
  // memory.
  CReportChain saved;
  ASSERT_EQ(saved.Read(path), noErr);
  // Of the three low bits only 0x02 may be set; a value such as 0x03 would fail.
  EXPECT_EQ(saved.reportFlags & 0x07, 0x02) << "one period only";
  EXPECT_EQ(saved.reportFlags & 0x2000, 0x2000) << "run on server if possible";
  EXPECT_TRUE(saved.Separate());
}

TEST_F(ChainWindowTest, AFileThatIsNoChainDoesNotOpen) {
  const std::string path = reports + "/Broken.rchn";
  // The temporary stream is destroyed at the end of the statement, so the text is on disk before
  // the chain is opened.
  std::ofstream(path) << "not a resource list";
  // Without resources the chain opens empty after the obsolete-format message; a newer
  // chain does not open.
  CChainForm* empty = OpenReportChainWindow(path);
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->Chain().links.empty());
  empty->DoCommand(kCloseWindow);
  // A missing file yields no window at all, unlike the unreadable one above, which yields an empty
  // chain.
  EXPECT_EQ(OpenReportChainWindow(reports + "/Missing.rchn"), nullptr);
}

}  // namespace

// Journeys of File > Diagnostics...: the document's integrity checks run from their window,
// and a damaged document repaired from it by support staff.
//
// journey: command 1006 "&Diagnostics..."
#include <fstream>

#include "admin/tech_support_lock.h"
#include "documents/global_preferences.h"
#include "foundation/digest.h"
#include "journeys/journey.h"
#include "platform/credential_store.h"

class DiagnosticsJourney : public CJourney {
 protected:
  // The report field's text as it stands (it is one drawn text of several lines).
  std::string Report() { return Joined("Diagnostics"); }
  // Where the report names a finding, npos when it does not.
  std::size_t At(const std::string& text) { return Report().find(text); }
};

// Start runs the checks (all four ticked as the window opens) on the open document and
// lists each as it runs, its heading before its finding, in the order they run; the window
// stays open until Close.
TEST_F(DiagnosticsJourney, StartListsEachCheckAsItRunsAndEndsTransactionsOK) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"File", "Diagnostics..."});
  ASSERT_TRUE(WaitForWindow("Diagnostics"));
  Click("Start", "Diagnostics");
  ASSERT_TRUE(Shows("Diagnostics")) << "Start closed the window; on screen:\n" << Screen();
  std::size_t last = 0;
  for (const char* line : {"Diagnostic run started", "File system integrity...", "Blocks OK", "Index integrity...",
                           "Indexes OK", "Ledger integrity...", "Ledgers OK", "Transaction integrity...",
                           "Transactions OK"}) {
    const std::size_t at = At(line);
    ASSERT_NE(at, std::string::npos) << line << ": " << Report();
    EXPECT_GT(at, last) << line << " out of order: " << Report();
    last = at;
  }
  // The run over, Start is offered again and the boxes are cleared.
  EXPECT_TRUE(ShowsText("Start", "Diagnostics"));
  EXPECT_FALSE(ShowsText("Stop", "Diagnostics"));
  Click("Close", "Diagnostics");
  ASSERT_TRUE(WaitUntilGone("Diagnostics"));
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// A copy whose ledger balance a script changed: Transaction Integrity finds the ledger out
// of step with its transactions; without the support lock nothing is offered; with it
// (a support machine: the marker file and its digest in the credential store) the window
// asks to repost, and the repost mends the ledger, so diagnose finds the books clean.
TEST_F(DiagnosticsJourney, RepostFromTheWindowRepairsADamagedLedger) {
  // Support staff's machine.
  const std::string marker = "support machine";
  std::ofstream(Home() + "/" + kDeveloperMarkerName) << marker;
  ASSERT_EQ(CCredentialStore(CredentialsFilePath()).StoreCredential(kTechSupportDigestTarget, MD5Hex(marker)), 0);
  // A script of the support shell (-D there) moves a bank ledger's balance in the sample's
  // copy (-W makes it), which the program then opens as it is.
  const std::vector<std::string> damage = ShellCommands(
      {"=ReplaceField(\"Ledger.Balance\", \"AccountCode = `BANK1`\", \"Balance + 123.45\")", "diagnose"}, {"-D", "-W"});
  ASSERT_EQ(damage.size(), 2u);
  ASSERT_EQ(damage[0], "1") << "the script did not change the ledger";
  ASSERT_EQ(damage[1].find("Transactions OK"), std::string::npos) << damage[1];

  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"File", "Diagnostics..."});
  ASSERT_TRUE(WaitForWindow("Diagnostics"));
  Click("Start", "Diagnostics");
  ASSERT_NE(At("Problems found in transactions"), std::string::npos) << Report();
  ASSERT_FALSE(ShowsText("Fix account balances?", "", true)) << "asked without the support lock";

  Click("·", "Diagnostics");
  ASSERT_NE(At("Authenticated: Repair options available"), std::string::npos) << Screen();
  Click("Transaction Integrity", "Diagnostics");
  Click("Start", "Diagnostics");
  ASSERT_TRUE(ShowsText("Fix account balances?")) << Screen();
  Answer("Yes");
  // Checked again, the ledgers agree with their transactions: the report, which follows its
  // last line, ends with the new run's finding.
  Click("Transaction Integrity", "Diagnostics");
  Click("Start", "Diagnostics");
  const std::string report = Report();
  const std::size_t lastRun = report.rfind("Transaction integrity...");
  ASSERT_NE(lastRun, std::string::npos) << report;
  EXPECT_EQ(report.find("Bad balance", lastRun), std::string::npos) << report;
  EXPECT_NE(report.find("Transactions OK", lastRun), std::string::npos) << report;
  Click("Close", "Diagnostics");
  ASSERT_TRUE(WaitUntilGone("Diagnostics"));
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

// Page Setup (Ctrl+Shift+P) in front of Diagnostics, with Shift held, opens nothing but turns
// the switch that makes printing ignore stored printers on, and at the next press off again;
// the program keeps it in its preferences.
TEST_F(DiagnosticsJourney, PageSetupWithShiftTogglesTheDefaultPrinterSwitch) {
  for (const char* after : {"1", "0"}) {
    ASSERT_NO_FATAL_FAILURE(StartOnSample());
    Choose({"File", "Diagnostics..."});
    ASSERT_TRUE(WaitForWindow("Diagnostics"));
    Keys("ctrl+shift+p");
    EXPECT_EQ(FrontTitle(), "Diagnostics") << Screen();
    Click("Close", "Diagnostics");
    ASSERT_TRUE(WaitUntilGone("Diagnostics"));
    ASSERT_NO_FATAL_FAILURE(Exit());
    EXPECT_EQ(Shell({"=GetAppPreference(\"useDefaultPrinter\")"}), (std::vector<std::string>{after}));
  }
}

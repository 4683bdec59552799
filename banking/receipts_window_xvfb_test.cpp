// The built program on an X display: Command > Batch Debtor Receipts... opens the Debtor
// Receipts window; ALPINE typed as the debtor, the amount of its two oldest open invoices
// typed and Distribute spreads it over them; Enter adds the receipt to the batch, Accept...
// asks for the bank account and period, and OK creates the receipt. The document then holds
// one posted "CRD" from ALPINE of that amount, both invoices paid, and its books check clean
// with the command-line shell's diagnose. A receipt beyond a debtor's invoices is credited to
// its account; the next Batch Debtor Receipts offers it in Prev Overpayment, and Use Previous
// Surplus applies it to the debtor's invoices; so does a new receipt in the transaction window
// naming the debtor, through the Apply Overpayment window, where a write-off asks for its
// account in "Confirm additional information".
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

class ReceiptsOnDisplayTest : public ProgramOnDisplayTest {
 protected:
  // ALPINE's open invoices (the sample has two) and what each still owes, from the shell.
  struct Invoice {
    std::string key, ref;
    double owed = 0;
  };
  std::vector<Invoice> OpenInvoices(const std::string& path) {
    const std::string text =
        Shell({"-e", "open file=\"" + path + "\"", "-e",
               "export table=\"Transaction\" format=\"[SequenceNumber] [OurRef] [Gross] [AmtPaid] [Type];\" "
               "search=\"NameCode = `ALPINE` & Type = `DII`\""});
    std::vector<Invoice> invoices;
    exported = text;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line, ';');) {
      std::istringstream fields(line);
      Invoice invoice;
      double gross = 0, paid = 0;
      std::string type;
      if (!(fields >> invoice.key >> invoice.ref >> gross >> paid >> type) || type != "DII") continue;
      invoice.owed = gross - paid;
      if (invoice.owed > 0.005) invoices.push_back(invoice);
    }
    return invoices;
  }
  // What EDGE's invoices have been paid, from the shell.
  double PaidByEdge(const std::string& path) {
    const std::string text = Shell({"-e", "open file=\"" + path + "\"", "-e",
                                    "export table=\"Transaction\" format=\"[AmtPaid];\" "
                                    "search=\"NameCode = `EDGE` & Type = `DI@`\""});
    double sum = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line, ';');) sum += std::atof(line.c_str());
    return sum;
  }

  // Batch Debtor Receipts: 100.00 from EDGE allocated to nothing is credited to its account.
  void EdgeIsCreditedFromTheMenus() {
    Keys({"alt+c", "r"});
    const Window window = WaitForWindow("Debtor Receipts");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(XdoTool({"type", "--delay", "50", "EDGE"}));
    Keys({"Tab", "ctrl+a"});
    ASSERT_TRUE(XdoTool({"type", "--delay", "50", "100.00"}));
    Keys({"Tab"});
    ClickIn(window, 834, 83);  // Enter
    ASSERT_NO_FATAL_FAILURE(AnswerAlert());  // "Credit Account"
    ClickIn(window, 834, 567);  // Accept...
    const Window confirm = WaitForWindow("Create Receipts");
    ASSERT_NE(confirm, 0u);
    ClickIn(confirm, 434, 247);  // OK
    ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Debtor Receipts") == 0; }));
  }

  // On the sample, EDGE is credited 100.00 from the menus, then apply (in the same run)
  // applies that surplus to its invoices: they are paid 100.00 more, the books clean.
  void ApplyEdgesSurplus(const std::function<void()>& apply) {
    const std::string path = data + "/Duvi Widgets Zint.brantovale";
    CRunningProgram first;
    const Window opened = StartOnSample(first);
    ASSERT_NE(opened, 0u);
    ASSERT_NO_FATAL_FAILURE(ExitFromMenus(first, opened));
    const double before = PaidByEdge(path);

    CRunningProgram program;
    const Window frame = StartOnSample(program);
    ASSERT_NE(frame, 0u);
    ASSERT_NO_FATAL_FAILURE(EdgeIsCreditedFromTheMenus());
    apply();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
    ExpectCleanDiagnose(path);
    EXPECT_NEAR(PaidByEdge(path), before + 100, 0.005) << "the surplus paid EDGE's invoices";
  }

  std::string exported;
  std::string TypeOf(const std::string& path, const std::string& ref) {
    return Shell({"-e", "open file=\"" + path + "\"", "-e",
                  "export table=\"Transaction\" format=\"[Type]\" search=\"OurRef = `" + ref + "`\""});
  }
};

TEST_F(ReceiptsOnDisplayTest, AReceiptAgainstTwoInvoicesIsEnteredFromTheMenus) {
  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  CRunningProgram first;
  const Window opened = StartOnSample(first);
  ASSERT_NE(opened, 0u);
  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(first, opened));
  const std::vector<Invoice> invoices = OpenInvoices(path);
  ASSERT_GE(invoices.size(), 2u) << "ALPINE's open invoices: " << exported;
  char amount[32];
  std::snprintf(amount, sizeof amount, "%.2f", invoices[0].owed + invoices[1].owed);

  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  Keys({"alt+c", "r"});
  const Window window = WaitForWindow("Debtor Receipts");
  ASSERT_NE(window, 0u) << "the Debtor Receipts window did not show";
  // The debtor's code holds the focus; Tab loads its invoices and goes on to the amount.
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", "ALPINE"}));
  Keys({"Tab", "ctrl+a"});
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", amount}));
  ClickIn(window, 726, 83);  // Distribute 
  ClickIn(window, 834, 83);  // Enter
  ClickIn(window, 834, 567);  // Accept...
  const Window confirm = WaitForWindow("Create Receipts");
  ASSERT_NE(confirm, 0u) << "the confirmation did not show";
  ClickIn(confirm, 434, 247);  // OK
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Debtor Receipts") == 0; }))
      << "the window did not close";

  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
  ExpectCleanDiagnose(path);
  const std::string made =
      Shell({"-e", "open file=\"" + path + "\"", "-e",
             "export table=\"Transaction\" format=\"[Type] [NameCode] [Gross] [Status]\" search=\"Type = `CRD` & "
             "NameCode = `ALPINE` & Gross = " + std::string(amount) + "\""});
  EXPECT_NE(made.find("CRD ALPINE"), std::string::npos) << made;
  EXPECT_NE(made.find(" P"), std::string::npos) << "posted: " << made;
  for (const Invoice& invoice : {invoices[0], invoices[1]})
    EXPECT_NE(TypeOf(path, invoice.ref).find("DIC"), std::string::npos) << invoice.ref << " paid in full";
  const std::string balance = Shell({"-e", "open file=\"" + path + "\"", "-e", "diagnose"});
  EXPECT_EQ(balance.find("Problems"), std::string::npos) << balance;
}

TEST_F(ReceiptsOnDisplayTest, AnEarlierOverpaymentIsChosenAndAppliedFromTheMenus) {
  ApplyEdgesSurplus([&] {
    // Again: EDGE's surplus is offered and used.
    Keys({"alt+c", "r"});
    const Window window = WaitForWindow("Debtor Receipts");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(XdoTool({"type", "--delay", "50", "EDGE"}));
    Keys({"Tab"});
    ASSERT_NE(WaitForWindow("Previous Overpayment for Debtor"), 0u) << "Prev Overpayment did not show";
    Keys({"Return"});  // Use Previous Surplus
    ASSERT_TRUE(Within(std::chrono::seconds(30),
                       [&] { return FindByTitle(display, "Previous Overpayment for Debtor") == 0; }));
    ClickIn(window, 726, 83);  // Distribute
    ClickIn(window, 834, 83);  // Enter
    ClickIn(window, 834, 567);  // Accept...
    const Window confirm = WaitForWindow("Create Receipts");
    ASSERT_NE(confirm, 0u);
    ClickIn(confirm, 434, 247);  // OK
    EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Debtor Receipts") == 0; }));
  });
}

// The transaction window: a new receipt (Shift+Alt+2) naming EDGE offers its surplus in Prev
// Overpayment; Use Previous Surplus opens Apply Overpayment, where Distribute and Apply spread
// it over EDGE's oldest invoice at once, the receipt itself left unsaved.
TEST_F(ReceiptsOnDisplayTest, ANewReceiptAppliesTheDebtorsEarlierSurplusFromTheMenus) {
  ApplyEdgesSurplus([&] {
    Keys({"shift+alt+2"});
    ASSERT_TRUE(XdoTool({"sleep", "1"}));
    ASSERT_TRUE(XdoTool({"type", "--delay", "50", "EDGE"}));
    Keys({"Tab"});
    ASSERT_NE(WaitForWindow("Previous Overpayment for Debtor"), 0u) << "Prev Overpayment did not show";
    Keys({"Return"});  // Use Previous Surplus
    const Window apply = WaitForWindow("Apply Overpayment");
    ASSERT_NE(apply, 0u) << "Apply Overpayment did not show";
    ClickIn(apply, 834, 75);  // Distribute
    ClickIn(apply, 834, 381);  // Apply
    EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Apply Overpayment") == 0; }))
        << "Apply Overpayment did not close";
    Keys({"Escape"});  // the receipt itself is not saved
  });
}

// As above, but part of the oldest invoice is written off in Apply Overpayment: Apply asks
// for the write-off account in "Confirm additional information", which shows only that
// group (closed up over the discount and clearing groups); the account typed and OK post
// the allocation and the write-off: INV1015 is paid and written off, the books balance.
TEST_F(ReceiptsOnDisplayTest, AWriteOffInApplyOverpaymentAsksOnlyItsAccount) {
  ApplyEdgesSurplus([&] {
    Keys({"shift+alt+2"});
    ASSERT_TRUE(XdoTool({"sleep", "1"}));
    ASSERT_TRUE(XdoTool({"type", "--delay", "50", "EDGE"}));
    Keys({"Tab"});
    ASSERT_NE(WaitForWindow("Previous Overpayment for Debtor"), 0u) << "Prev Overpayment did not show";
    Keys({"Return"});  // Use Previous Surplus
    const Window apply = WaitForWindow("Apply Overpayment");
    ASSERT_NE(apply, 0u) << "Apply Overpayment did not show";
    ClickIn(apply, 832, 122);  // INV1015's Pay
    ASSERT_TRUE(XdoTool({"type", "--delay", "50", "100"}));
    Keys({"Tab"});
    ClickIn(apply, 868, 122);  // its W/O: the rest is written off
    XdoTool({"sleep", "1"});
    KeepScreenshot("BV_RECEIPT_SHOTS", apply, "apply");
    ClickIn(apply, 834, 380);  // Apply
    const Window confirm = WaitForWindow("Confirm additional information");
    ASSERT_NE(confirm, 0u) << "the write-off account was not asked";
    XdoTool({"sleep", "1"});
    KeepScreenshot("BV_RECEIPT_SHOTS", confirm, "confirm");
    // 312 high as laid out, less the band of the discount and clearing groups with their
    // margins (84 to 272).
    const std::unique_ptr<ImageSurface> shot = Grab(confirm);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->Height(), 124) << "the groups not asked for were not closed up";
    ASSERT_TRUE(XdoTool({"type", "--delay", "50", "6400"}));
    Keys({"Tab"});
    ClickIn(confirm, 434, 100);  // OK
    EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Apply Overpayment") == 0; }))
        << "Apply Overpayment did not close";
    Keys({"Escape"});  // the receipt itself is not saved
  });
  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  EXPECT_NE(TypeOf(path, "INV1015").find("DIC"), std::string::npos) << "paid and written off";
  InstallProgramServices();
  OpenDocumentOptions open;
  ASSERT_TRUE(OpenDocument(path.c_str(), open).opened);
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}

}  // namespace

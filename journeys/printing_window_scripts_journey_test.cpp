// Journeys of a plug-in's scripts in a printing window that chooses names: a signed package
// in the custom Scripts folder, chosen from the Command menu, opens the printing window by
// its Navigator link; while the window runs (its menus are off, as under any modal window),
// the package's handler of a choice the user makes in it lists the names the window prints
// for ("*Select_Names") and tries a mail template on the name its e-mail would go to first.
// The Payment Run window of a creditor payment run stands for the suppliers the run pays;
// Print Statements for the debtors it prints statements for. A list the handler opens beside
// the Payment Run window closes without taking the window with it.
#include <string>

#include "journeys/journey.h"
#include "journeys/signed_package.h"
#include "scriptide/windows/window_definition.h"

namespace {

constexpr char kRun[] = "Payment Run";
// The run's payments among the books' transactions.
constexpr char kPaymentsPosted[] =
    "=Find(\"Transaction.OurRef\", \"OurRef = `000201` Or OurRef = `000202`\", 5, \",\")";

// A list window over the names, with a Close button.
constexpr char kPrintedNamesDefinition[] =
    R"({"ID":"PrintedNames","title":"Printed Names","bounds":{"left":0,"top":0,"right":420,"bottom":260},"kind":8,"flags":5,"positioning":3,"numitems":2,"items":[
{"kind":"List","itemID":"L_NAMES","flags":"ENABLED|VISIBLE","bounds":{"left":0,"top":0,"right":420,"bottom":220}},
{"kind":"OKButton","itemID":"B_OK","title":"Close","flags":"ENABLED|VISIBLE","bounds":{"left":320,"top":230,"right":410,"bottom":252}}
]})";

// The handler's list of the printed names: a modal one, or one that runs beside the window.
constexpr char kModalList[] =
    "  ModalListWindow(\"PrintedNames\", \"Name\", \"\", \"Code|90\\tName|260*\", \"Code\\tName\")\n";
constexpr char kModelessList[] =
    "  CreateListWindow(\"PrintedNames\", \"\", \"Name\", \"\", \"Code|90\\tName|260*\", \"Code\\tName\")\n";

// A package whose Load follows the link and whose handler of the window's item shows the
// printed names in a list, which, before it shows, greets the first name that would be
// mailed.
std::string PlugIn(const std::string& link, const std::string& item, const std::string& list) {
  return "on Load\n"
         "  Navigator(\"" + link + "\")\n"
         "end\n"
         "on ItemHit:" + item + "(w, item)\n" + list +
         "end\n"
         "on Before:PrintedNames(w)\n"
         "  let n = FindRecordsInListWindow(w, \"*Select_Names\")\n"
         "  Alert(\"Printing for \" + n + \"; \" + TestMailRender(\"Dear <<Name.Name>>\"))\n"
         "end\n";
}

class PrintingWindowScriptsJourney : public CJourney {
 protected:
  void WritePlugIn(const std::string& name, const std::string& link, const std::string& item,
                   const std::string& list = kModalList) {
    PackageContents contents;
    contents.forms.push_back(PackageForm{"PrintedNames", WindowDefinitionFromText(kPrintedNamesDefinition)});
    contents.scripts.push_back(PackageScript{"Printing", 1, PlugIn(link, item, list)});
    WriteSignedPackage(DataFolder() + "/Brantovale Custom Plug-Ins/Scripts/" + name, contents);
  }
  // The plug-in's list (list) of the payees of the Payment Run of two cheques from 000201,
  // opened by choosing the Summary form, and its template's greeting to the first payee.
  void ListThePayees(const std::string& list) {
    ASSERT_NO_FATAL_FAILURE(WritePlugIn("Payees.bvblob", "cpay", "F_CHQPREVIEW:M_FORM", list));
    ASSERT_NO_FATAL_FAILURE(StartOnSample());
    Choose({"Command", "Payees.bvblob"});
    ASSERT_NO_FATAL_FAILURE(PayTwoInvoicesUpToThePaymentRun("000201"));
    Click("Plain Remittance", kRun);
    Click("Summary");
    const std::string shown = Alerted();
    EXPECT_NE(shown.find("Printing for 2; Dear Kiwi Metalworks Ltd"), std::string::npos) << shown;
    ASSERT_TRUE(WaitForWindow("Printed Names")) << Screen();
    EXPECT_TRUE(ShowsText("KIWIMET", "Printed Names")) << Joined("Printed Names");
    EXPECT_TRUE(ShowsText("POWERCO", "Printed Names")) << Joined("Printed Names");
  }
  // The Payment Run's Cancel, asking to discard the payments, answered; the program left
  // with none of them posted.
  void DiscardTheRunAndLeave() {
    Click("Cancel", kRun);
    ASSERT_TRUE(ShowsText("Discard payments?")) << Screen();
    Answer("Discard");
    ASSERT_TRUE(WaitUntilGone(kRun)) << Screen();
    ASSERT_NO_FATAL_FAILURE(Exit());
    EXPECT_EQ(Answer1(kPaymentsPosted), "") << "no payment was posted";
  }
  // The alert the handler shows, answered; its text.
  std::string Alerted() {
    if (!WaitForWindow("Brantovale")) return Screen();
    const std::string shown = Joined("Brantovale");
    Answer("OK");
    return shown;
  }
};

}  // namespace

// The run pays Kiwi Metalworks and City Power: choosing the Summary form, the plug-in's
// list shows those two and its template greets the first payee. The run is then discarded;
// nothing is posted.
TEST_F(PrintingWindowScriptsJourney, InThePaymentRunAPlugInFindsThePayeesAndGreetsTheFirst) {
  ASSERT_NO_FATAL_FAILURE(ListThePayees(kModalList));
  EXPECT_FALSE(ShowsText("BAYSIDE", "Printed Names")) << "a customer the run does not pay";
  Click("Close", "Printed Names");
  ASSERT_TRUE(WaitUntilGone("Printed Names")) << Screen();
  ASSERT_NO_FATAL_FAILURE(DiscardTheRunAndLeave());
  ExpectSoundBooks();
}

// The plug-in's list runs beside the Payment Run window: closing it leaves the window
// running (once the window went with it, unasked, its cheque numbers kept). Its Cancel then
// asks to discard the payments and hands the numbers back: a new run numbers from 000201 again.
TEST_F(PrintingWindowScriptsJourney, APlugInsListClosedBesideThePaymentRunLeavesTheRunToItsUser) {
  ASSERT_NO_FATAL_FAILURE(ListThePayees(kModelessList));
  Click("Close", "Printed Names");
  ASSERT_TRUE(WaitUntilGone("Printed Names")) << Screen();
  Wait(200);
  ASSERT_TRUE(Shows(kRun)) << Screen();
  EXPECT_TRUE(ShowsText("Summary", kRun)) << Joined(kRun);
  Click("Cancel", kRun);
  ASSERT_TRUE(ShowsText("Discard payments?")) << Screen();
  Answer("Discard");
  ASSERT_TRUE(WaitUntilGone(kRun)) << Screen();
  // A new run's two cheques stop at 000202 again: the numbers were handed back.
  Keys("ctrl+y");
  ASSERT_NO_FATAL_FAILURE(PayTwoInvoicesUpToTheChequeRun());
  EXPECT_TRUE(ShowsText("000202", "Creditor Cheque Run")) << Joined("Creditor Cheque Run");
  Click("Cancel", "Creditor Cheque Run");
  ASSERT_TRUE(WaitUntilGone("Creditor Cheque Run")) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
  EXPECT_EQ(Answer1(kPaymentsPosted), "") << "no payment was posted";
  ExpectSoundBooks();
}

// Print Statements from the Command menu prints for every debtor: ticking Omit Zero
// Balances, the plug-in's list shows the five debtors and its template greets the first.
TEST_F(PrintingWindowScriptsJourney, InPrintStatementsAPlugInFindsTheDebtors) {
  ASSERT_NO_FATAL_FAILURE(WritePlugIn("Debtors.bvblob", "stat", "F_STATEMENT:C_NOZERO"));
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Command", "Debtors.bvblob"});
  ASSERT_TRUE(WaitForWindow("Print Statements")) << Screen();
  Click("Omit Zero Balances", "Print Statements");
  const std::string shown = Alerted();
  EXPECT_NE(shown.find("Printing for 5; Dear Alpine Hardware Ltd"), std::string::npos) << shown;
  ASSERT_TRUE(WaitForWindow("Printed Names")) << Screen();
  for (const char* debtor : {"ALPINE", "BAYSIDE", "CORNER", "DELTA", "EDGE"})
    EXPECT_TRUE(ShowsText(debtor, "Printed Names")) << debtor << ": " << Joined("Printed Names");
  EXPECT_FALSE(ShowsText("KIWIMET", "Printed Names")) << "a supplier gets no statement";
  Click("Close", "Printed Names");
  ASSERT_TRUE(WaitUntilGone("Printed Names")) << Screen();
  Click("Cancel", "Print Statements");
  ASSERT_TRUE(WaitUntilGone("Print Statements")) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// Journeys of the correction commands of Command > Adjustments through to the books on the
// sample: Contra Invoices' two Select steps (the credit note, then the invoice of the same
// customer it is set against), and Write Off through the Write Off Invoices window, whose
// write-off account the document remembers for the next write-off.
#include <string>
#include <vector>

#include "journeys/journey.h"

namespace {

constexpr char kContra[] = "Contra Invoices...";
constexpr char kWriteOff[] = "Write Off Invoices";

class CorrectionCommandsJourney : public CJourney {
 protected:
  // Edgewater Marine's posted credit note EDCR1 of 115.00 (100.00 and its tax).
  void GiveEdgewaterACreditNote() {
    const std::string file = WriteTransactionImport(
        Home() + "/credit note.txt",
        {{{"OurRef", "EDCR1"}, {"TransDate", "2025-01-22"}, {"Type", "DI"}, {"NameCode", "EDGE"},
          {"Description", "Returned blanks"}, {"Gross", "-115.00"}, {"Contra", "ACCREC"}, {"Detail.Account", "4000"},
          {"Detail.Description", "Returned blanks"}, {"Detail.TaxCode", "G"}, {"Detail.Debit", "-100.00"},
          {"Detail.Tax", "-15.00"}, {"Detail.Gross", "-115.00"}}});
    const std::vector<std::string> made = ShellOnSample({"import filename=\"Transaction\" file=\"" + file + "\" post=\"true\""});
    ASSERT_EQ(made.size(), 1u);
    ASSERT_NE(made[0].find("created: 1"), std::string::npos) << made[0];
  }
  static std::string Find(const std::string& field, const std::string& ourRef) {
    return "=Find(\"Transaction." + field + "\", \"OurRef = \\\"" + ourRef + "\\\"\", 5, \",\")";
  }
  // Write Off... from the menu, the invoice chosen in the Select step: its window.
  void WriteOffWindowFor(const std::string& invoice) {
    Choose({"Command", "Adjustments", "Write Off..."});
    Click(invoice);
    Click("Continue…");
    ASSERT_TRUE(WaitForWindow(kWriteOff)) << Screen();
    Keys("Escape");  // the date's calendar
    ASSERT_TRUE(Shows(kWriteOff)) << Screen();
  }
};

// journey: command 13303 "Contra &Invoices..."
// The first step lists the credit note; the second the invoices of Edgewater Marine, of
// which the user picks INV1035; the contra settles 115.00 of it and completes the note.
TEST_F(CorrectionCommandsJourney, AContraSetsTheCreditNoteAgainstTheInvoiceChosenInTheSecondStep) {
  ASSERT_NO_FATAL_FAILURE(GiveEdgewaterACreditNote());
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Command", "Adjustments", "Contra Invoices..."});
  ASSERT_TRUE(WaitForWindow(kContra)) << Screen();
  EXPECT_FALSE(ShowsText("INV1035", kContra)) << "the first step lists credit notes only: " << Joined(kContra);
  Click("EDCR1", kContra);
  Click("Continue…", kContra);
  ASSERT_TRUE(WaitForWindow(kContra)) << Screen();
  EXPECT_TRUE(ShowsText("Please select the invoice or debit note that you wish to contra against the credit note",
                        kContra, true))
      << Joined(kContra);
  EXPECT_TRUE(ShowsText("INV1015", kContra)) << Joined(kContra);
  EXPECT_FALSE(ShowsText("INV1031", kContra)) << "another customer's invoice: " << Joined(kContra);
  Click("INV1035", kContra);
  Click("Continue…", kContra);
  ASSERT_TRUE(ShowsText("Are you sure you want to contra these invoices?", "", true)) << Screen();
  Answer("Contra");
  EXPECT_TRUE(WaitUntilGone(kContra)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  ExpectSoundBooks();
  EXPECT_EQ(Shell({Find("AmtPaid", "INV1035"), Find("AmtPaid", "INV1015"), Find("Type", "EDCR1")}),
            (std::vector<std::string>{"115", "0", "DIC"}));
}

// journey: command 13304 "&Write Off..."
// The account typed in the window writes INV1031 off to 6500; the document remembers it:
// the next write-off, after the program started again, offers 6500.
TEST_F(CorrectionCommandsJourney, AWriteOffsAccountIsOfferedAgainForTheNextWriteOff) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(WriteOffWindowFor("INV1031"));
  ClickField(kWriteOff, 3);  // after Date, Analysis and Description
  Keys("ctrl+a");
  Type("6500");
  Keys("Tab");
  Click("WriteOff", kWriteOff);
  ASSERT_TRUE(WaitUntilGone(kWriteOff)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  ExpectSoundBooks();
  EXPECT_EQ(Shell({Find("Type", "INV1031"), Find("AmtWrittenOff", "INV1031"), Find("Gross", "INV1031-"),
                   Find("Status", "INV1031-")}),
            (std::vector<std::string>{"DIC", "3593.75", "-3593.75", "P"}));

  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(WriteOffWindowFor("INV1032"));
  EXPECT_TRUE(ShowsText("6500", kWriteOff)) << Joined(kWriteOff);
  Click("Cancel", kWriteOff);
  ASSERT_TRUE(WaitUntilGone(kWriteOff)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
  EXPECT_EQ(Answer1(Find("Type", "INV1032")), "DII");
}

}  // namespace

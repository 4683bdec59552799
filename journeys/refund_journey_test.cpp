// Journeys of the refund commands of Command > Adjustments: a supplier's posted credit note
// refunded through the Reimbursement window into a bank account the user chose, and a
// customer's through the Return Cheque window from one.
//
// journey: command 13301 "Send Refund to &Debtor..."
// journey: command 13302 "&Receive Refund from Creditor..."
#include <string>

#include "journeys/journey.h"

class RefundJourney : public CJourney {
 protected:
  // A posted credit note of 115.00 (100.00 and its tax) of the name on its control account,
  // in the import file's columns.
  std::string CreditNoteFile(const std::string& type, const std::string& name, const std::string& control,
                             const std::string& account) {
    const std::string path = Home() + "/" + name + " credit note.txt";
    return WriteTransactionImport(
        path, {{{"OurRef", name.substr(0, 2) + "CR1"}, {"TransDate", "2025-01-22"}, {"Type", type}, {"NameCode", name},
                {"Description", "Returned blanks"}, {"Gross", "-115.00"}, {"Contra", control},
                {"Detail.Account", account}, {"Detail.Description", "Returned blanks"}, {"Detail.TaxCode", "G"},
                {"Detail.Debit", "-100.00"}, {"Detail.Tax", "-15.00"}, {"Detail.Gross", "-115.00"}}});
  }
  // Chooses BANK2 in the window's bank popup and accepts; the program leaves, the books
  // saved, and they are sound: the refund of that type is of 115.00 into or out of BANK2,
  // posted, and the credit note it settled has the settled type.
  void RefundFromBank2(const std::string& window, const std::string& type, const std::string& creditNote,
                       const std::string& settledType) {
    Click("BANK1: Main Bank Acct", window);
    Click("BANK2: Other Bank Acct");
    Click("OK", window);
    EXPECT_TRUE(WaitUntilGone(window));
    ASSERT_NO_FATAL_FAILURE(Exit("Save"));
    ExpectSoundBooks();
    const auto find = [](const std::string& field, const std::string& where) {
      return "=Find(\"Transaction." + field + "\", \"" + where + "\", 5, \",\")";
    };
    const std::string refund = "Type = \\\"" + type + "\\\"";
    EXPECT_EQ(Shell({find("Contra", refund), find("Gross", refund), find("Status", refund),
                     find("Type", "OurRef = \\\"" + creditNote + "\\\"")}),
              (std::vector<std::string>{"BANK2", "115", "P", settledType}));
  }
};

// The Select step chooses Kiwimet; the window lists its credit note, which a click marks
// (OK was disabled while nothing was marked); BANK2 is chosen in the bank popup; OK posts a
// refund receipt of 115.00 into BANK2 and settles the credit note.
TEST_F(RefundJourney, ACreditIsRefundedIntoTheChosenBank) {
  ShellOnSample({"import filename=\"Transaction\" file=\"" + CreditNoteFile("CI", "KIWIMET", "ACCPAY", "5000") +
                 "\" post=\"true\""});
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Command", "Adjustments", "Receive Refund from Creditor..."});
  Click("KIWIMET");
  Click("Continue…");
  ASSERT_TRUE(WaitForWindow("Reimbursement"));
  Keys("Escape");  // the date's calendar
  ASSERT_TRUE(ShowsText("Receive Refund from Creditor “KIWIMET”…", "Reimbursement"));
  Click("OK", "Reimbursement");  // nothing marked: OK is disabled
  ASSERT_TRUE(Shows("Reimbursement"));
  Click("Credit Note", "Reimbursement");
  EXPECT_EQ(Joined("Reimbursement").find("Amount Received: | 115.00") != std::string::npos, true) << Joined("Reimbursement");
  RefundFromBank2("Reimbursement", "CRC", "KICR1", "CIC");
}

// Corner Tool Shop's credit note refunded by cheque from BANK2: the window shows the
// customer's balance; OK posts a refund payment of 115.00 from BANK2 and settles the credit
// note.
TEST_F(RefundJourney, ACustomersCreditIsRefundedByChequeFromTheChosenBank) {
  ShellOnSample({"import filename=\"Transaction\" file=\"" + CreditNoteFile("DI", "CORNER", "ACCREC", "4000") +
                 "\" post=\"true\""});
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Command", "Adjustments", "Send Refund to Debtor..."});
  Click("CORNER");
  Click("Continue…");
  ASSERT_TRUE(WaitForWindow("Return Cheque"));
  ASSERT_TRUE(ShowsText("Refund Debtor “CORNER”…", "Return Cheque"));
  EXPECT_TRUE(ShowsText("Balance: 5,577.50", "Return Cheque")) << Joined("Return Cheque");
  Click("Credit Note", "Return Cheque");
  EXPECT_NE(Joined("Return Cheque").find("Amount of Cheque: | 115.00"), std::string::npos) << Joined("Return Cheque");
  RefundFromBank2("Return Cheque", "CPD", "COCR1", "DIC");
}

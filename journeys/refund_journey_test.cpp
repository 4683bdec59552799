// Journeys of the refund commands of Command > Adjustments: a supplier's posted credit note
// refunded through the Reimbursement window, into a bank account the user chose.
//
// journey: command 13302 "&Receive Refund from Creditor..."
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "journeys/journey.h"

class RefundJourney : public CJourney {
 protected:
  // A posted credit note of 115.00 from Kiwimet, in the import file's columns.
  std::string CreditNoteFile() {
    static const char* kColumns[] = {"OurRef", "TransDate", "DueDate", "Type", "TheirRef", "NameCode", "Flag", "Description", "Gross", "Analysis", "Contra", "ToFrom", "Hold", "Salesperson", "PaymentMethod", "User1", "User2", "User3", "ProdPriceCode", "MailingAddress", "DeliveryAddress", "FreightCode", "FreightAmount", "FreightDetails", "Colour", "PromptPaymentDate", "PromptPaymentAmt", "SpecialBank", "SpecialBranch", "SpecialAccount", "Currency", "ExchangeRate", "UserNum", "UserText", "User4", "User5", "User6", "User7", "User8", "Detail.Account", "Detail.Description", "Detail.TaxCode", "Phone", "Fax", "Detail.Debit", "Detail.Tax", "Detail.Gross"};
    const std::map<std::string, std::string> values{{"OurRef", "KMCR1"}, {"TransDate", "2025-01-22"}, {"Type", "CI"}, {"NameCode", "KIWIMET"}, {"Description", "Returned blanks"}, {"Gross", "-115.00"}, {"Contra", "ACCPAY"}, {"Detail.Account", "5000"}, {"Detail.Description", "Returned blanks"}, {"Detail.TaxCode", "G"}, {"Detail.Debit", "-100.00"}, {"Detail.Tax", "-15.00"}, {"Detail.Gross", "-115.00"}};
    std::ostringstream heading, row;
    for (const char* column : kColumns) {
      const char* tab = column == kColumns[0] ? "" : "\t";
      heading << tab << column;
      row << tab << (values.count(column) ? values.at(column) : "");
    }
    const std::string path = Home() + "/credit note.txt";
    std::ofstream(path, std::ios::binary) << heading.str() << "\n" << row.str() << "\n";
    return path;
  }
};

// The Select step chooses Kiwimet; the window lists its credit note, which a click marks
// (OK was disabled while nothing was marked); BANK2 is chosen in the bank popup; OK posts a
// refund receipt of 115.00 into BANK2 and settles the credit note.
TEST_F(RefundJourney, ACreditIsRefundedIntoTheChosenBank) {
  ShellOnSample({"import filename=\"Transaction\" file=\"" + CreditNoteFile() + "\" post=\"true\""});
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
  Click("BANK1: Main Bank Acct", "Reimbursement");
  Click("BANK2: Other Bank Acct");
  Click("OK", "Reimbursement");
  EXPECT_TRUE(WaitUntilGone("Reimbursement"));
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  ExpectSoundBooks();
  const std::vector<std::string> refund = Shell({"=Find(\"Transaction.Contra\", \"Type = \\\"CRC\\\"\", 5, \",\")",
                                                 "=Find(\"Transaction.Gross\", \"Type = \\\"CRC\\\"\", 5, \",\")",
                                                 "=Find(\"Transaction.Status\", \"Type = \\\"CRC\\\"\", 5, \",\")",
                                                 "=Find(\"Transaction.Type\", \"OurRef = \\\"KMCR1\\\"\", 5, \",\")"});
  EXPECT_EQ(refund, (std::vector<std::string>{"BANK2", "115", "P", "CIC"}));
}

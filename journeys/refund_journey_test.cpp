// Journeys of the refund commands of Command > Adjustments: a supplier's posted credit note
// refunded through the Reimbursement window into a bank account the user chose, a
// customer's through the Return Cheque window from one, a customer's overpayment returned
// by cheque, and a dollar supplier's credit reimbursed in dollars with its exchange
// difference. And a customer's overpayments offered at its next receipt in the Prev
// Overpayment window, one of them chosen to pay its invoices: in Debtor Receipts, and from a
// new receipt of the transaction window through the Apply Overpayment window.
//
// journey: command 13301 "Send Refund to &Debtor..."
// journey: command 13302 "&Receive Refund from Creditor..."
#include <string>
#include <vector>

#include "journeys/journey.h"

class RefundJourney : public CJourney {
 protected:
  static constexpr char kChooser[] = "Previous Overpayment for Debtor";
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
  // The program started on the sample, Receive Refund from Creditor chosen for the supplier:
  // the Reimbursement window open, its date's calendar closed.
  void OpenReimbursement(const std::string& supplier) {
    ASSERT_NO_FATAL_FAILURE(StartOnSample());
    Choose({"Command", "Adjustments", "Receive Refund from Creditor..."});
    Click(supplier);
    Click("Continue…");
    ASSERT_TRUE(WaitForWindow("Reimbursement"));
    Keys("Escape");  // the date's calendar
  }
  // Batch Debtor Receipts takes amount from Edge, which no invoice takes: credited to its
  // account as an overpayment, the receipt created (new money, when Edge has overpaid
  // before).
  void EdgeOverpays(const std::string& amount) {
    Choose({"Command", "Batch Debtor Receipts..."});
    ASSERT_TRUE(WaitForWindow("Debtor Receipts")) << Screen();
    Type("EDGE");
    Keys("Tab");
    if (Shows(kChooser)) {
      Click("Enter New Receipt", kChooser);
      ASSERT_TRUE(WaitUntilGone(kChooser)) << Screen();
    }
    Type(amount);
    Keys("Tab");
    Click("Enter", "Debtor Receipts");
    ASSERT_TRUE(ShowsText("Credit customer's account with unallocated amount?")) << Screen();
    Answer("Credit Account");
    Click("Accept…", "Debtor Receipts");
    ASSERT_TRUE(WaitForWindow("Create Receipts")) << Screen();
    Click("OK", "Create Receipts");
    ASSERT_TRUE(WaitUntilGone("Debtor Receipts")) << Screen();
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
  ASSERT_NO_FATAL_FAILURE(OpenReimbursement("KIWIMET"));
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

// Widget Corp USA's credit of USD 100.00, booked at 0.5 (NZD 200.00), is reimbursed in
// dollars at the period's 0.6 (NZD 166.67): the window offers only the dollar account; the
// receipt is in dollars on 1020, and the NZD 33.33 lost on the credit is realised on 6820
// against the unrealised differences of 6810. The books stay sound.
TEST_F(RefundJourney, ADollarSuppliersCreditIsReimbursedInDollarsWithItsExchangeDifference) {
  const std::string path = Home() + "/dollar credit note.txt";
  WriteTransactionImport(
      path, {{{"OurRef", "WUSCR1"}, {"TransDate", "2025-01-22"}, {"Type", "CI"}, {"NameCode", "WIDGETUS"},
              {"Description", "Returned widgets"}, {"Gross", "-100.00"}, {"Contra", "2150"}, {"Currency", "USD"},
              {"ExchangeRate", "0.5"}, {"Detail.Account", "5000"}, {"Detail.Description", "Returned widgets"},
              {"Detail.TaxCode", "Z"}, {"Detail.Debit", "-100.00"}, {"Detail.Tax", "0.00"}, {"Detail.Gross", "-100.00"}}});
  const std::vector<std::string> before = ShellOnSample({"import filename=\"Transaction\" file=\"" + path + "\" post=\"true\"",
                                                         "=GetBalance(\"AccountCode = \\\"6820\\\"\", CurrentPeriod())",
                                                         "=GetBalance(\"AccountCode = \\\"6810\\\"\", CurrentPeriod())"});
  ASSERT_EQ(before.size(), 3u);
  ASSERT_NO_FATAL_FAILURE(OpenReimbursement("WIDGETUS"));
  EXPECT_TRUE(ShowsText("1020: US Dollar Account", "Reimbursement", true)) << Joined("Reimbursement");
  EXPECT_FALSE(ShowsText("BANK1", "Reimbursement", true));
  Click("Credit Note", "Reimbursement");
  EXPECT_NE(Joined("Reimbursement").find("Amount Received: | 100.00"), std::string::npos) << Joined("Reimbursement");
  Click("OK", "Reimbursement");
  EXPECT_TRUE(WaitUntilGone("Reimbursement"));
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  ExpectSoundBooks();
  const std::string refund = "Type = \\\"CRC\\\" and NameCode = \\\"WIDGETUS\\\"";
  const std::vector<std::string> books = Shell({
      "=Find(\"Transaction.Contra\", \"" + refund + "\", 5, \",\")",
      "=Find(\"Transaction.Currency\", \"" + refund + "\", 5, \",\")",
      "=Find(\"Transaction.Gross\", \"" + refund + "\", 5, \",\")",
      "=Find(\"Transaction.Type\", \"OurRef = \\\"WUSCR1\\\"\", 1)",
      "=GetBalance(\"AccountCode = \\\"6820\\\"\", CurrentPeriod()) - (" + before[1] + ")",
      "=GetBalance(\"AccountCode = \\\"6810\\\"\", CurrentPeriod()) - (" + before[2] + ")",
  });
  ASSERT_EQ(books.size(), 6u);
  EXPECT_EQ(books[0], "1020");
  EXPECT_EQ(books[1], "USD");
  EXPECT_EQ(books[2], "100");
  EXPECT_EQ(books[3], "CIC") << "the credit note is not settled";
  EXPECT_EQ(books[4], "33.33") << "the realised difference on 6820";
  EXPECT_EQ(books[5], "-33.33") << "the unrealised difference on 6810";
}

// Edge pays 50.00 that no invoice takes, credited to its account as an overpayment; the
// Return Cheque window lists it and OK pays it back. The receipt keeps its record of the
// 50.00 (now used: InvoiceID 0) and the cheque holds one record of the 50.00 it returned;
// the books stay sound.
TEST_F(RefundJourney, ACustomersOverpaymentIsReturnedByCheque) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(EdgeOverpays("50"));
  Choose({"Command", "Adjustments", "Send Refund to Debtor..."});
  Click("EDGE");
  Click("Continue…");
  ASSERT_TRUE(WaitForWindow("Return Cheque"));
  Click("Overpayment", "Return Cheque");
  EXPECT_NE(Joined("Return Cheque").find("Amount of Cheque: | 50.00"), std::string::npos) << Joined("Return Cheque");
  Click("OK", "Return Cheque");
  EXPECT_TRUE(WaitUntilGone("Return Cheque"));
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  ExpectSoundBooks();
  const std::string cheque = "Type = \\\"CPD\\\" and NameCode = \\\"EDGE\\\"";
  const std::string receipt = "Type = \\\"CRD\\\" and NameCode = \\\"EDGE\\\" and Gross = 50";
  const std::vector<std::string> books = Shell({
      "=Find(\"Transaction.Gross\", \"" + cheque + "\", 5, \",\")",
      "=Find(\"Payments.Amount\", \"InvoiceID = 0 and CashTrans = \" + Find(\"Transaction.SequenceNumber\", \"" +
          cheque + "\", 1), 5, \",\")",
      "=Find(\"Payments.InvoiceID\", \"CashTrans = \" + Find(\"Transaction.SequenceNumber\", \"" + receipt +
          "\", 1), 5, \",\")",
  });
  ASSERT_EQ(books.size(), 3u) << ::testing::PrintToString(books);
  EXPECT_EQ(books[0], "50");
  EXPECT_EQ(books[1], "50") << "the cheque's record of what it returned";
  EXPECT_EQ(books[2], "0") << "the receipt's overpayment, used";
}

class OverpaymentJourney : public RefundJourney {
 protected:
  // The sample's figures before the journey: what Edge's invoices have had paid, and the
  // surpluses held for anyone; then the program started on it, and Edge overpays 50.00.
  void StartWhereEdgeOverpays() {
    before = ShellOnSample(kFigures);
    ASSERT_EQ(before.size(), 2u);
    ASSERT_NO_FATAL_FAILURE(StartOnSample());
    ASSERT_NO_FATAL_FAILURE(EdgeOverpays("50"));
  }
  // After the program saved and left: the books are sound and both figures moved by these.
  void ExpectEdgePaidAndHeld(const std::string& paid, const std::string& held) {
    ExpectSoundBooks();
    const std::vector<std::string> after =
        Shell({kFigures[0] + " - (" + before[0] + ")", kFigures[1] + " - (" + before[1] + ")"});
    ASSERT_EQ(after.size(), 2u) << ::testing::PrintToString(after);
    EXPECT_EQ(after[0], paid) << "what the surplus paid of Edge's invoices";
    EXPECT_EQ(after[1], held) << "the surpluses still held";
  }

  const std::vector<std::string> kFigures = {
      "=SumSelection(\"Transaction.AmtPaid\", \"NameCode = \\\"EDGE\\\" and Type = \\\"DI@\\\"\")",
      "=SumSelection(\"Payments.Amount\", \"InvoiceID < 0\")"};
  std::vector<std::string> before;
};

// Edge overpays 50.00 and then 30.00; its next receipt opens Prev Overpayment over both
// surpluses with their total, the first highlighted. A click on the 30.00 and Use Previous
// Surplus make it the receipt (its amount fixed), which Distribute spreads over Edge's oldest
// invoice; Accept creates it. The 30.00 surplus is used up and that invoice 30.00 more paid,
// the 50.00 still held; the books stay sound.
TEST_F(OverpaymentJourney, AnEarlierSurplusChosenAtTheNextReceiptPaysTheInvoices) {
  ASSERT_NO_FATAL_FAILURE(StartWhereEdgeOverpays());
  ASSERT_NO_FATAL_FAILURE(EdgeOverpays("30"));
  Choose({"Command", "Batch Debtor Receipts..."});
  ASSERT_TRUE(WaitForWindow("Debtor Receipts")) << Screen();
  Type("EDGE");
  Keys("Tab");
  ASSERT_TRUE(WaitForWindow(kChooser)) << Screen();
  EXPECT_TRUE(ShowsText("There is a total of 80.00 to be allocated", kChooser, true)) << Joined(kChooser);
  for (const char* heading : {"Reference", "Date", "Description", "Total", "To Allocate"})
    EXPECT_TRUE(ShowsText(heading, kChooser)) << heading << "\n" << Joined(kChooser);
  EXPECT_TRUE(ShowsText("50.00", kChooser)) << Joined(kChooser);
  Click("30.00", kChooser);
  Click("Use Previous Surplus", kChooser);
  ASSERT_TRUE(WaitUntilGone(kChooser)) << Screen();
  EXPECT_TRUE(ShowsText("30.00", "Debtor Receipts")) << Joined("Debtor Receipts");
  Click("Distribute", "Debtor Receipts");
  Click("Enter", "Debtor Receipts");
  Click("Accept…", "Debtor Receipts");
  ASSERT_TRUE(WaitForWindow("Create Receipts")) << Screen();
  Click("OK", "Create Receipts");
  ASSERT_TRUE(WaitUntilGone("Debtor Receipts")) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  ExpectEdgePaidAndHeld("30", "50");  // the 50.00 not chosen still held
}

// Edge overpays 50.00; a new receipt in the transaction window naming Edge offers it in Prev
// Overpayment, and Use Previous Surplus opens Apply Overpayment over Edge's open invoices,
// where Distribute and Apply spread it at once; the receipt itself is left unsaved. Edge's
// invoices are 50.00 more paid, no surplus is held and the books stay sound.
TEST_F(OverpaymentJourney, ANewReceiptAppliesTheSurplusChosenThroughApplyOverpayment) {
  ASSERT_NO_FATAL_FAILURE(StartWhereEdgeOverpays());
  constexpr char kReceipt[] = "New Receipt", kApply[] = "Apply Overpayment";
  Keys("shift+alt+2");
  ASSERT_TRUE(WaitForWindow(kReceipt)) << Screen();
  Click("Customer:", kReceipt);
  ClickBeside("Customer:", 30, kReceipt);
  Type("EDGE");
  Keys("Tab");
  ASSERT_TRUE(WaitForWindow(kChooser)) << Screen();
  EXPECT_TRUE(ShowsText("There is a total of 50.00 to be allocated", kChooser, true)) << Joined(kChooser);
  Click("Use Previous Surplus", kChooser);
  ASSERT_TRUE(WaitForWindow(kApply)) << Screen();
  EXPECT_TRUE(ShowsText("50.00", kApply)) << Joined(kApply);
  Click("Distribute", kApply);
  Click("Apply", kApply);
  ASSERT_TRUE(WaitUntilGone(kApply)) << Screen();
  Click("Cancel", kReceipt);
  if (ShowsText("Save changes", "", true)) Answer("Don\u2019t Save");
  ASSERT_TRUE(WaitUntilGone(kReceipt)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  ExpectEdgePaidAndHeld("50", "0");
}

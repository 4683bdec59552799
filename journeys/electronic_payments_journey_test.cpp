// Journeys of Command > Electronic Payments... on the Transactions list: the highlighted
// supplier payment becomes a bank transfer file where the save dialog says, in the format
// the window offers, and the payment carries the batch number typed; a payee without a
// bank account number stops the file with an alert that names the payee.
//
// journey: command 1002 "&Electronic Payments..."
#include <fstream>
#include <sstream>
#include <string>

#include "journeys/journey.h"

namespace {

constexpr char kList[] = "Transactions for Duvi Widgets Zint";
constexpr char kWindow[] = "Electronic Payments";

class ElectronicPaymentsJourney : public CJourney {
 protected:
  // Ctrl+T, the Payments view, RENT01 (2,070.00 to LANDLORD from BANK1) highlighted and
  // Command > Electronic Payments...: its window says what was chosen.
  void OpenOnRent01() {
    Keys("ctrl+t");
    ASSERT_TRUE(WaitForWindow(kList)) << Screen();
    Click("Payments", kList);
    Click("RENT01", kList);
    ASSERT_TRUE(MenuItemEnabled({"Command", "Electronic Payments..."})) << Screen();
    Choose({"Command", "Electronic Payments..."});
    ASSERT_TRUE(WaitForWindow(kWindow)) << Screen();
    EXPECT_TRUE(ShowsText("1 payment transaction has been selected for export with a total value of 2070.00.", kWindow))
        << Joined(kWindow);
  }
  static std::string Read(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
  }
};

TEST_F(ElectronicPaymentsJourney, AHighlightedPaymentBecomesATransferFile) {
  ShellOnSample({"=ReplaceField(\"Name.BankAccountNumber\", \"Code = `LANDLORD`\", \"`12-3456-0123456-000`\")"});
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(OpenOnRent01());
  ClickField(kWindow, 3);  // Batch Nº/Analysis, after the reference, account and date
  Type("B77");
  Click("Continue", kWindow);
  ASSERT_TRUE(WaitForWindow("Please name the transfer file")) << Screen();
  const std::string file = Home() + "/rent transfer.txt";
  AnswerFileDialog("Please name the transfer file", file);
  ASSERT_TRUE(WaitUntilGone(kWindow)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  const std::string text = Read(file);
  // The batch and date, the amount in cents, the payee's account and the payment's reference.
  for (const char* shown : {"B77,2025/01/31,", ",0000207000,", ",12-3456-0123456-000,", ",LANDLORD,RENT01,"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << " in\n" << text;
  EXPECT_EQ(Answer1("=Find(\"Transaction.Analysis\", \"OurRef = `RENT01`\")"), "B77");
  ExpectSoundBooks();
}

TEST_F(ElectronicPaymentsJourney, APayeeWithoutABankAccountStopsTheFile) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(OpenOnRent01());
  Click("Continue", kWindow);
  ASSERT_TRUE(WaitForWindow("Brantovale")) << Screen();
  EXPECT_TRUE(ShowsText("The supplier LANDLORD has an invalid bank account number", "Brantovale", true)) << Screen();
  Answer("OK");
  // The window stays with what was typed; Cancel leaves it without a file.
  ASSERT_TRUE(Shows(kWindow)) << Screen();
  Click("Cancel", kWindow);
  ASSERT_TRUE(WaitUntilGone(kWindow)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
  EXPECT_EQ(Answer1("=Find(\"Transaction.Analysis\", \"OurRef = `RENT01`\")"), "");
  ExpectSoundBooks();
}

}  // namespace

// Journeys of transaction entry: a purchase invoice keeps its typed numbers where its labels
// say and prints to the PDF the save dialog names, which the program says it wrote.
#include "journeys/journey.h"

#include <filesystem>
#include <string>

#include "platform/testing/run_tool.h"

namespace fs = std::filesystem;

class TransactionJourney : public CJourney {
 protected:
  // Clicks in the field beside a label of the front window (the field starts past the label).
  void ClickBeside(const std::string& label) {
    for (const DrawnText& t : DrawnTexts()) {
      if (t.text != label) continue;
      ClickAt(Point{std::int16_t(t.rect.right + 30), std::int16_t((t.rect.top + t.rect.bottom) / 2)});
      return;
    }
    ADD_FAILURE() << "no label " << label << "\n" << Screen();
  }
};

TEST_F(TransactionJourney, APurchaseInvoiceKeepsItsNumbersAndPrintsToThePdfNamed) {
  fs::create_directories(Home() + "/Documents");
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Keys("shift+alt+3");  // Purchase Invoice (new transaction)
  ASSERT_TRUE(ShowsText("New Purchase Invoice")) << Screen();
  Type("KIWIMET");
  Keys("Tab");
  ASSERT_TRUE(ShowsText("Kiwi Metalworks Ltd")) << Screen();
  ClickBeside("Invoice #:");
  Type("KM777");
  ClickBeside("Order #:");
  Type("PO-55");
  ClickBeside("Description:");
  Type("Steel for the journey");
  Click("Add Line");
  Type("5000");
  Keys("Tab");
  Type("Steel");
  Keys("Tab");
  Type("100");
  Keys("Tab");
  ASSERT_TRUE(ShowsText("115.00")) << Screen();
  Click("Print");
  Click("OK");
  // The print asks where, offering the invoice's name in the Documents folder, and says where
  // it wrote.
  ASSERT_TRUE(WaitForWindow("Please name the PDF file")) << Screen();
  EXPECT_TRUE(ShowsText(Home() + "/Documents", "Please name the PDF file")) << Screen();
  EXPECT_TRUE(ShowsText("Invoice KM777.pdf", "Please name the PDF file")) << Screen();
  const std::string pdf = Home() + "/Documents/KM777.pdf";
  AnswerFileDialog("Please name the PDF file", pdf);
  EXPECT_TRUE(ShowsText("The PDF has been saved.")) << Screen();
  EXPECT_TRUE(ShowsText("It is at " + pdf + ".")) << Screen();
  Answer("OK");
  ASSERT_NO_FATAL_FAILURE(Exit());
  ASSERT_TRUE(fs::exists(pdf));
  const std::string text = RunOracle({"pdftotext", "-layout", pdf, "-"}).value_or("");
  EXPECT_NE(text.find("Invoice KM777"), std::string::npos) << text;
  // The typed "Invoice #" is the invoice's reference, the "Order #" its other party's.
  const std::vector<std::string> refs =
      Shell({"=Find(\"Transaction.OurRef\", \"Description = `Steel for the journey`\")",
             "=Find(\"Transaction.TheirRef\", \"Description = `Steel for the journey`\")"});
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[0], "KM777");
  EXPECT_EQ(refs[1], "PO-55");
  ExpectSoundBooks();
}

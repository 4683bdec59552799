// Journeys of alerts: an alert's text breaks at blanks and the box grows to hold it, so no
// word of it is cut at the box's edge; the About box's credits fit their field likewise.
//
// journey: command 2009 "Po&st Transactions..."
#include <algorithm>
#include <string>
#include <vector>

#include "journeys/journey.h"

class AlertsJourney : public CJourney {
 protected:
  // Every text drawn in the window shows whole: none is cut at the edge of the box or field
  // it is written in.
  void ExpectNothingCut(const std::string& window) const {
    for (const DrawnText& text : DrawnTexts(window)) EXPECT_FALSE(text.cut) << "\"" << text.text << "\" is cut\n" << Screen();
  }
  // The alert in front shows whole, its text as these lines from top to bottom.
  void ExpectAlertLines(const std::vector<std::string>& lines) const {
    ASSERT_EQ(FrontTitle(), "Brantovale") << Screen();
    ExpectNothingCut("Brantovale");
    int below = 0;
    for (const std::string& line : lines) {
      const auto drawn = DrawnTexts("Brantovale");
      const auto found = std::find_if(drawn.begin(), drawn.end(), [&](const DrawnText& d) { return d.text == line; });
      ASSERT_NE(found, drawn.end()) << "no line \"" << line << "\": " << Joined("Brantovale");
      EXPECT_GE(found->rect.top, below) << line;
      below = found->rect.bottom;
    }
  }
};

TEST_F(AlertsJourney, ThePostingQuestionBreaksItsTextAndShowsItWhole) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Transactions"});
  Click("Unposted");
  Click("MTF0125");
  Choose({"Command", "Post Transactions"});
  ASSERT_EQ(FrontTitle(), "Brantovale") << Screen();
  ExpectNothingCut("Brantovale");
  const std::string shown = Joined();
  EXPECT_NE(shown.find("Are you sure you want to post the highlighted transactions?"), std::string::npos) << shown;
  EXPECT_NE(shown.find("1 transaction(s) selected for posting."), std::string::npos) << shown;
  Answer("Cancel");
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

TEST_F(AlertsJourney, TheAboutBoxCreditsFitTheirField) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Help", "About Brantovale..."});
  ExpectNothingCut("Brantovale");
  EXPECT_TRUE(ShowsText("GoogleTest (BSD 3-clause).", "", true)) << Screen();
  Answer("Close");
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// The questions of a new invoice's window show whole too: the credit-limit question that OK
// asks for a debtor it takes past its limit. (Add Note before the invoice is saved asks
// nothing: its editor opens, the note to be stored with the invoice.)
TEST_F(AlertsJourney, TheInvoiceWindowsQuestionsShowWhole) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  const std::string invoice = "New Sales Invoice";
  ASSERT_NO_FATAL_FAILURE(NewTransaction("Sales Invoices", invoice));
  Type("ALPINE");
  Keys("Tab");
  Click("Add Note", invoice);
  ASSERT_EQ(FrontTitle(), "Sticky Note") << Screen();
  Click("Cancel", "Sticky Note");
  ASSERT_TRUE(WaitUntilGone("Sticky Note")) << Screen();
  Click("Add Line", invoice);
  Type("4000");
  Keys("Tab Tab");
  Type("9000");
  Keys("Tab");
  Click("OK", invoice);
  ASSERT_TRUE(ShowsText("Put invoice on hold?", "Brantovale")) << Screen();
  ExpectNothingCut("Brantovale");
  EXPECT_NE(Joined("Brantovale").find("Credit limit is 8,000.00, balance will be"), std::string::npos)
      << Joined("Brantovale");
  Answer("Cancel");
  Click("Cancel", invoice);
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
  ExpectSoundBooks();
}

// An item line whose sales account is kept by department asks for one: the question shows
// whole, with no placeholder left unfilled.
TEST_F(AlertsJourney, TheDepartmentQuestionOfAnItemLineShowsWhole) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  const std::string invoice = "New Sales Invoice";
  ASSERT_NO_FATAL_FAILURE(NewTransaction("Sales Invoices", invoice));
  Type("CORNER");
  Keys("Tab");
  Click("By Item", invoice);
  Click("Add Line", invoice);
  Type("W100");
  Keys("Tab");
  ASSERT_EQ(FrontTitle(), "Brantovale") << Screen();
  ExpectNothingCut("Brantovale");
  const std::string question = Joined("Brantovale");
  EXPECT_NE(question.find("needs a department"), std::string::npos) << question;
  EXPECT_EQ(question.find('^'), std::string::npos) << question;
  Answer("Try Again");
  Keys("Escape");  // the line's cell, then the window's Cancel
  ASSERT_TRUE(WaitUntilGone(invoice)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
}

// Replace... on a highlighted name asks before it changes the field: the question shows
// whole, and Don't Replace leaves the name as it was.
TEST_F(AlertsJourney, TheReplaceQuestionShowsWhole) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Names"});
  Click("ALPINE", "Names");
  Choose({"Select", "Replace..."});
  ASSERT_TRUE(WaitForWindow("Replace")) << Screen();
  Keys("Return");
  ExpectAlertLines({"Are you really sure you want to replace the AccountName field for the 1 selected records?"});
  Answer("Don't Replace");
  Click("Cancel", "Replace");
  ASSERT_TRUE(WaitUntilGone("Replace")) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
  EXPECT_EQ(Answer1("=Find(\"Name.AccountName\", \"Code = `ALPINE`\", 1, \",\")"), "");
  ExpectSoundBooks();
}

// A new document has no finalised GST returns: the GST Return's Old... says so, whole.
TEST_F(AlertsJourney, TheNoOldGSTReturnsAlertShowsWhole) {
  ASSERT_NO_FATAL_FAILURE(StartOnNewDocument("Alerts"));
  Choose({"Reports", "GST Return"});
  ASSERT_TRUE(WaitForWindow("Settings for \xE2\x80\x9CGST Return\xE2\x80\x9D"));
  Click("Old\xE2\x80\xA6");
  ASSERT_EQ(FrontTitle(), "Brantovale") << Screen();
  ExpectNothingCut("Brantovale");
  EXPECT_NE(Joined("Brantovale").find("Could not find any old gst reports."), std::string::npos) << Screen();
  Answer("OK");
  Keys("Escape");
  ASSERT_TRUE(WaitUntilGone("Settings for \xE2\x80\x9CGST Return\xE2\x80\x9D")) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// Electronic Payments on a payment without a supplier refuses: its two paragraphs each
// start on a line of their own.
TEST_F(AlertsJourney, TheElectronicPaymentsRefusalShowsItsParagraphs) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Transactions"});
  Click("Payments");
  Click("WAGE01");
  Choose({"Command", "Electronic Payments..."});
  ExpectAlertLines({"The payment(s) must be posted and have a supplier code.",
                    "The supplier code is used to find the bank account information for each payment."});
  Answer("OK");
  ASSERT_NO_FATAL_FAILURE(Exit());
}

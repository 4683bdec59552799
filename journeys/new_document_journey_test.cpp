// File > New sets the new document up through its assistant: the company's name and tax
// number, and the financial year, proposed as the one that holds today and changed by the
// user to start in April. The document keeps them: Company Details show them and the
// periods are named after the year chosen.
// journey: command 2 "&Brantovale Document..."
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "journeys/journey.h"

namespace {

constexpr char kSetup[] = "Set Up New Document";

class NewDocumentJourney : public CJourney {
 protected:
  // Without a document, File > New names the document at path; the assistant comes up.
  void StartTheAssistant(const std::string& path) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Choose({"File", "New", "Brantovale Document..."});
    ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Please name your new document", path));
    ASSERT_TRUE(WaitForWindow(kSetup)) << Screen();
  }
};

struct Today {
  int year, month;
};
Today LocalToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1};
}

std::string TwoYearLabel(int year) {
  char label[16];
  std::snprintf(label, sizeof label, "%d/%02d", year, (year + 1) % 100);
  return label;
}

TEST_F(NewDocumentJourney, TheAssistantTakesTheCompanyAndTheYearChosen) {
  const Today today = LocalToday();
  const std::string path = NewDocumentPath("Harbour Joinery");
  ASSERT_NO_FATAL_FAILURE(StartTheAssistant(path));
  Click("Accept", kSetup);
  EXPECT_EQ(FrontTitle(), kSetup) << "Accept was offered before the financial year was set";

  Click("Company…", kSetup);
  ASSERT_TRUE(WaitForWindow("Company Details")) << Screen();
  ClickField("Company Details", 0);  // Company Name
  Keys("ctrl+a");
  Type("Harbour Joinery Ltd");
  ClickField("Company Details", 14);  // the tax number, beside Phone
  Type("98-765-432");
  Click("OK", "Company Details");
  ASSERT_TRUE(WaitUntilGone("Company Details")) << Screen();

  // The year proposed holds today; the user turns it to April to March and picks the one
  // of those that holds today.
  Click("Periods…", kSetup);
  ASSERT_TRUE(WaitForWindow("Financial Year")) << Screen();
  EXPECT_TRUE(ShowsText("Jan-Dec", "Financial Year")) << Joined("Financial Year");
  EXPECT_TRUE(ShowsText(std::to_string(today.year), "Financial Year")) << Joined("Financial Year");
  Click("Jan-Dec", "Financial Year");
  Click("Apr-Mar");
  const std::string kept = TwoYearLabel(today.year);
  ASSERT_TRUE(ShowsText(kept, "Financial Year")) << Joined("Financial Year");
  const int start = today.month >= 4 ? today.year : today.year - 1;
  Click(kept, "Financial Year");
  Click(TwoYearLabel(start));
  Click("OK", "Financial Year");
  ASSERT_TRUE(WaitUntilGone("Financial Year")) << Screen();
  Click("Accept", kSetup);
  ASSERT_TRUE(WaitUntilGone(kSetup)) << Screen();
  ASSERT_TRUE(WaitForWindow("Harbour Joinery.brantovale - Brantovale Zint")) << Screen();

  Choose({"Show", "Company Details..."});
  ASSERT_TRUE(WaitForWindow("Company Details")) << Screen();
  EXPECT_TRUE(ShowsText("Harbour Joinery Ltd", "Company Details")) << Joined("Company Details");
  EXPECT_TRUE(ShowsText("98-765-432", "Company Details")) << Joined("Company Details");
  Click("Cancel", "Company Details");
  ASSERT_TRUE(WaitUntilGone("Company Details"));
  ASSERT_NO_FATAL_FAILURE(Exit());

  ExpectSoundBooks(path);
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  EXPECT_EQ(Shell({"=Company_Name", "=Company_GstNum", "=PeriodName(201)", "=PeriodName(CurrentPeriod())"}, path),
            (std::vector<std::string>{"Harbour Joinery Ltd", "98-765-432", "Apr:" + TwoYearLabel(start),
                                      std::string(kMonths[today.month - 1]) + ":" + TwoYearLabel(start)}));
}

// Cancel leaves nothing of the document behind and the Welcome window again.
TEST_F(NewDocumentJourney, CancelAbandonsTheNewDocument) {
  const std::string path = NewDocumentPath("Abandoned");
  ASSERT_NO_FATAL_FAILURE(StartTheAssistant(path));
  Click("Cancel", kSetup);
  ASSERT_TRUE(WaitUntilGone(kSetup)) << Screen();
  EXPECT_EQ(FrontTitle(), "Welcome") << Screen();
  EXPECT_FALSE(std::ifstream(path).good()) << "the abandoned document was kept";
  ASSERT_NO_FATAL_FAILURE(Exit());
}

}  // namespace

// Journeys of the File menu.
//
// journey: command 1 "E&xit"
// journey: command 5 "&Save Document"
#include "journeys/journey.h"

namespace {

constexpr char kFrame[] = "Duvi Widgets Zint.brantovale - Brantovale Zint";
const std::vector<std::string> kSave = {"File", "Save \"Duvi Widgets Zint.brantovale\""};
const std::vector<std::string> kRollback = {"File", "Rollback \"Duvi Widgets Zint.brantovale\""};

}  // namespace

class FileJourney : public CJourney {
 protected:
  // Show > Names, the name ALPINE opened and its phone number typed over; OK stores it.
  void ChangeAlpinesPhone(const std::string& phone) {
    Keys("ctrl+2");
    ASSERT_TRUE(WaitForWindow("Names"));
    DoubleClick("ALPINE", "Names");
    ASSERT_TRUE(WaitForWindow("Name"));
    Click("03 441 2200", "Name");
    Keys("ctrl+a");
    Type(phone);
    Click("OK", "Name");
    ASSERT_TRUE(WaitUntilGone("Name"));
  }
  std::string AlpinesPhone() {
    const std::vector<std::string> answers = Shell({"=Find(\"Name.Phone\", \"Code = \\\"ALPINE\\\"\", 1, \",\")"});
    return answers.empty() ? "(no answer)" : answers[0];
  }
};

// The program starts on its sample and leaves by File > Exit; the document it leaves is sound.
TEST_F(FileJourney, ExitLeavesTheSampleSound) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  EXPECT_EQ(FrontTitle(), kFrame);
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

// A record changed in its window makes the document modified: Save and Rollback come on,
// Save stores the change and turns them off again; the saved document holds the change.
TEST_F(FileJourney, SaveFollowsAnEditOfARecordInItsWindow) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  EXPECT_FALSE(MenuItemEnabled(kSave)) << "nothing has changed yet";
  ASSERT_NO_FATAL_FAILURE(ChangeAlpinesPhone("03 441 9999"));
  EXPECT_TRUE(MenuItemEnabled(kSave)) << "an edited record leaves Save off";
  EXPECT_TRUE(MenuItemEnabled(kRollback)) << "an edited record leaves Rollback off";
  Choose(kSave);
  EXPECT_FALSE(MenuItemEnabled(kSave)) << "Save stays on after saving";
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
  EXPECT_EQ(AlpinesPhone(), "03 441 9999");
}

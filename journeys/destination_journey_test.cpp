// Journeys of a window's save at a path the user names, which keeps to the rule of every
// file the program writes there: the file is written whole in the place of an older one,
// and a symbolic link (or a device, a FIFO) chosen instead is refused with an alert that
// names it, left as it was with what it points to.
//
// journey: command 6 "Sa&ve a Copy As..."
#include "journeys/journey.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr char kFrame[] = "Duvi Widgets Zint.brantovale - Brantovale Zint";

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

class DestinationJourney : public CJourney {
 protected:
  // File > Save a Copy As..., the plain copy, named path in the save dialog; an existing
  // file there is replaced when the dialog asks.
  void SaveACopyAs(const std::string& path) {
    Choose({"File", "Save a Copy As..."});
    ASSERT_TRUE(WaitForWindow("Save a Copy As..."));
    Click("Save a Copy", "Save a Copy As...");
    Click("Continue\xE2\x80\xA6", "Save a Copy As...");
    ASSERT_NO_FATAL_FAILURE(AnswerFileDialog(FrontTitle(), path));
    if (ShowsText("Replace existing file?")) Answer("Replace");
  }
};

// A copy saved over an older file of the name replaces it whole; a link chosen instead is
// refused by name, and the link and its target stay as they were.
TEST_F(DestinationJourney, ACopyReplacesAnOlderFileWholeAndALinkIsRefused) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  const std::string copy = Home() + "/Books copy.brantovale";
  const std::string target = Home() + "/kept.txt";
  const std::string link = Home() + "/Link copy.brantovale";
  std::ofstream(copy, std::ios::binary) << "an older file of that name";
  std::ofstream(target, std::ios::binary) << "kept";
  fs::create_symlink(target, link);

  ASSERT_NO_FATAL_FAILURE(SaveACopyAs(link));
  EXPECT_TRUE(ShowsText("The copy was not saved.")) << Screen();
  EXPECT_TRUE(ShowsText("is a symbolic link", "", true)) << Screen();
  Answer("OK");
  ASSERT_TRUE(WaitForWindow(kFrame));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Read(target), "kept");

  ASSERT_NO_FATAL_FAILURE(SaveACopyAs(copy));
  ASSERT_TRUE(WaitForWindow(kFrame));
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
  ExpectSoundBooks(copy);
  // The copy holds the books as they were: the company and the bank's balance.
  const std::vector<std::string> reading = {"=Company_Name", "=GetBalance(\"AccountCode = `BANK1`\", CurrentPeriod())"};
  EXPECT_EQ(Shell(reading, copy), Shell(reading));
  for (const auto& entry : fs::directory_iterator(Home())) EXPECT_NE(entry.path().extension(), ".new") << entry.path();
}

#include "app/software_update.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "app/software_update_windows.h"
#include "app/update_file_list_pane.h"
#include "documents/global.h"
#include "documents/global_preferences.h"

namespace {

TEST(SoftwareUpdate, ComparesVersionsByNumbersThenStageThenBuild) {
  const struct {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"9.2.3", "9.2.3", 0}, {"9.2.3", "9.3.0", -1}, {"9.10.0", "9.9.9", 1}, {"9.2", "9.2.0", 0},
      {"9.3.0b2", "9.3.0", -1}, {"9.3.0b2", "9.3.0b10", -1}, {"9.3.0a5", "9.3.0b1", -1}, {"0", "9.2.3", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareVersions(c.a, c.b), c.order) << c.a << " " << c.b;
    EXPECT_EQ(CompareVersions(c.b, c.a), -c.order) << c.b << " " << c.a;
  }
}

bool OnlyOne(const std::string& condition) { return condition == "1"; }

// An update's local path is compared with the program users run, the command-line program,
// also from the windowed program beside it (a test program of app's folder stands in for it).
TEST(SoftwareUpdate, TheProgramIsTheCommandLineProgramBesideTheRunningImage) {
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(ProgramPath(), (self.parent_path() / "brantovale").string());
  EXPECT_NE(ProgramPath(), self.string());
  EXPECT_EQ(::access(ProgramPath().c_str(), X_OK), 0) << "the build makes the program beside app's tests";
}

TEST(SoftwareUpdate, ReadsFilesAndAlertsAndSkipsFalseRegionsWithAllInside) {
  UpdateReply reply;
  ASSERT_TRUE(ReadUpdateReply(
      "<?xml version=\"1.0\"?><software_update>"
      "<if condition=\"0\"><newfile name=\"a\"/><if condition=\"1\"><newfile name=\"b\"/></if><alert reason=\"c\"/></if>"
      "<newfile name=\"d\" download=\"optional\"/><if condition=\"1\"><newfile name=\"e\" download=\"false\"/></if>"
      "<alert reason=\"f\" phase=\"pre\"/><motd message=\"g\"/></software_update>",
      reply, &OnlyOne));
  ASSERT_EQ(reply.files.size(), 2u);
  EXPECT_EQ(reply.files[0].Attribute("name"), "d");
  EXPECT_TRUE(reply.files[0].optional && !reply.files[0].selected);
  EXPECT_EQ(reply.files[1].Attribute("name"), "e");
  EXPECT_FALSE(reply.files[1].optional || reply.files[1].selected);
  ASSERT_EQ(reply.alerts.size(), 1u);
  EXPECT_EQ(reply.alerts[0].attributes.Lookup("reason"), "f");
  ASSERT_EQ(reply.others.size(), 1u);
  EXPECT_EQ(reply.others[0].name, "motd");
  UpdateReply broken;
  EXPECT_FALSE(ReadUpdateReply("<?xml version=\"1.0\"?><software_update><newfile>", broken, &OnlyOne));
}

// The platform word follows the 64-bit installer flag; the beta request, only in an
// interactive check, comes last; a silent check says so before the build.
TEST(SoftwareUpdate, TheRequestsWordsFollowTheRunState) {
  const std::string feed = "https://host/services/get_update_info.php";
  const struct {
    bool sixtyFour;
    bool beta;
    bool silent;
    const char* query;
  } cases[] = {
      {true, false, false, "?vers=9.2.3&plat=linux&proc=x86_64&os_ver=debian&release=0&build=202511.07.1526"},
      {false, false, false, "?vers=9.2.3&plat=linux32&proc=x86_64&os_ver=debian&release=0&build=202511.07.1526"},
      {true, true, false,
       "?vers=9.2.3&plat=linux&proc=x86_64&os_ver=debian&release=0&build=202511.07.1526&request_beta=1"},
      {false, true, true,
       "?vers=9.2.3&plat=linux32&proc=x86_64&os_ver=debian&release=0&silent=true&build=202511.07.1526"},
  };
  for (const auto& c : cases) {
    SetRequest64BitInstaller(c.sixtyFour);
    gRequestBetaUpdates = c.beta;
    EXPECT_EQ(UpdateRequestURL(feed, c.silent), feed + c.query);
  }
  EXPECT_EQ(UpdateRequestURL(feed + "?key=1").substr(0, feed.size() + 12), feed + "?key=1&vers=");
  SetRequest64BitInstaller(true);
  gRequestBetaUpdates = false;
}

TEST(SoftwareUpdate, ReleaseNotesCarryThisVersionOnlyWhenTheLinkAsksForIt) {
  UpdateFile file;
  file.attributes.Add("changelog", "https://host/notes?for_vers=9.3.0");
  EXPECT_EQ(ReleaseNotesAddress(file), "https://host/notes?for_vers=9.3.0&from_vers=9.2.3");
  UpdateFile plain;
  plain.attributes.Add("changelog", "https://host/notes.html");
  EXPECT_EQ(ReleaseNotesAddress(plain), "https://host/notes.html");
}

TEST(SoftwareUpdate, SizesAreKibibytesUpToOneMebibyte) {
  EXPECT_EQ(UpdateFileSizeText(1048576), "1024.0 KiB");
  EXPECT_EQ(UpdateFileSizeText(1048577), "1.0 MiB");
  EXPECT_EQ(UpdateFileSizeText(0), "0.0 KiB");
}

TEST(SoftwareUpdate, ADescriptionsLinkIsItsFirstPlainHttpOneBeforeAnyHttpsOne) {
  EXPECT_EQ(ExtractFirstLink("See https://a.example/s and http://b.example/p now"), "http://b.example/p");
  EXPECT_EQ(ExtractFirstLink("Notes at https://a.example/s"), "https://a.example/s");
  EXPECT_EQ(ExtractFirstLink("No link here"), "");
}

// The message of the day leaves the reply for the preferences; one a week old or more is
// emptied, its date kept; a reply without one empties the last one.
TEST(SoftwareUpdate, TheMessageOfTheDayIsKeptUntilItIsAWeekOld) {
  std::vector<unsigned char> bytes(kPreferencesBlockSize);
  std::string strings[4];
  PreferencesBlock prefs(bytes.data(), {&strings[0], &strings[1], &strings[2], &strings[3]});
  const Date1904 first = MakeDate(20, 12, 2026);
  const struct {
    Date1904 now;
    const char* message;
  } cases[] = {{first, "Year end"}, {first + 6 * 86400 + 86399, "Year end"}, {first + 7 * 86400, ""}, {first + 8 * 86400, ""}};
  for (const auto& c : cases) {
    std::vector<ReplyElement> others = {{"news", {}}, {"motd", {}}};
    others[1].attributes.Add("date", "20/12/2026");
    others[1].attributes.Add("message", "Year end");
    others[1].attributes.Add("link", "https://host/ye");
    TakeMessageOfTheDay(others, prefs, c.now);
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others[0].name, "news");
    EXPECT_EQ(static_cast<Date1904>(static_cast<std::uint32_t>(prefs.Long(kPrefMotdDateOffset))), first);
    EXPECT_EQ(prefs.Text(kPrefMotdMessageOffset, kMotdTextSize), c.message) << c.now - first;
    EXPECT_EQ(prefs.Text(kPrefMotdLinkOffset, kMotdTextSize), *c.message ? "https://host/ye" : "");
  }
  std::vector<ReplyElement> none;
  prefs.SetText(kPrefMotdMessageOffset, kMotdTextSize, "old");
  TakeMessageOfTheDay(none, prefs, first);
  EXPECT_EQ(prefs.Text(kPrefMotdMessageOffset, kMotdTextSize), "");
}

}  // namespace

// The Navigator's company background picture in its folder: installing one replaces the
// company's earlier picture of any kind, finding it asks for the document's type, and the
// background rule picks the panel's own picture unless the company's stands in for it.
#include "enquiry/analysiswin/navigator_background.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr FourCharCode kJPEG = MakeFourCharCode("JPEG"), kPNG = MakeFourCharCode("PNG ");

// Gives each test a fresh Extras folder to install into and a Chosen folder to pick from, both
// under the test's temporary directory.
class NavigatorBackgroundTest : public testing::Test {
 protected:
  void SetUp() override {
    root = fs::path(testing::TempDir()) / "navigator_background_test";
    // Leftovers of a run that ended before TearDown would otherwise count as installed pictures.
    fs::remove_all(root);
    fs::create_directories(root / "Extras");
    fs::create_directories(root / "Chosen");
  }
  void TearDown() override { fs::remove_all(root); }
  // The temporary stream closes at the end of its statement, so the bytes are on disk before the
  // path is returned. The folder in name must exist already, since a stream creates none.
  std::string File(const std::string& name, const std::string& bytes = "picture") {
    std::ofstream((root / name).string(), std::ios::binary) << bytes;
    return (root / name).string();
  }
  fs::path root;
};

TEST_F(NavigatorBackgroundTest, InstallingReplacesTheCompanysEarlierPictureOfAnyKind) {
  const std::string extras = (root / "Extras").string();
  // The safe form of "Duvi/Widgets: Ltd": the slash and the colon each become "-" and the inner
  // blank stays.
  File("Extras/Duvi-Widgets- Ltd.jpg", "old");
  File("Extras/Other Company.png", "other");
  std::string error;
  // The upper-case ".PNG" shows that the copy's extension is lowered, as the expected path ends in
  // ".png".
  const std::string copy =
      InstallCompanyBackground(File("Chosen/Beach.PNG", "new"), extras, "Duvi/Widgets: Ltd", error);
  ASSERT_EQ(copy, (root / "Extras/Duvi-Widgets- Ltd.png").string()) << error;
  EXPECT_FALSE(fs::exists(root / "Extras/Duvi-Widgets- Ltd.jpg"));
  EXPECT_TRUE(fs::exists(root / "Extras/Other Company.png")) << "another company's picture stays";
  std::ifstream in(copy);
  std::string bytes;
  in >> bytes;
  EXPECT_EQ(bytes, "new");
  EXPECT_EQ(FindCompanyBackground(extras, "Duvi/Widgets: Ltd", kPNG), copy);
  EXPECT_EQ(FindCompanyBackground(extras, "DUVI/WIDGETS: LTD", kPNG), copy) << "names compare ignoring case";
  EXPECT_EQ(FindCompanyBackground(extras, "Duvi/Widgets: Ltd", kJPEG), "") << "the document's type decides";
  EXPECT_EQ(FindCompanyBackground(extras, "Duvi/Widgets: Ltd", 0), "");

  // The successful install left error empty, so the text expected next can come only from this
  // refusal.
  EXPECT_EQ(InstallCompanyBackground(File("Chosen/Anim.gif"), extras, "Duvi", error), "");
  EXPECT_FALSE(error.empty());
  // A ".jpg" passes the extension check, so this failure has to come from copying a file that does
  // not exist.
  EXPECT_EQ(InstallCompanyBackground((root / "Chosen/gone.jpg").string(), extras, "Duvi", error), "");
}

// The rule only works on path texts, so none of the files named here need to exist.
TEST_F(NavigatorBackgroundTest, TheRuleTakesThePanelsPictureUnlessTheCompanysStandsIn) {
  // The rows pair each reason for a plain ground with a company picture that would otherwise win:
  // preference 0, a negative preference, and a remote session even at preference 1.
  const struct {
    const char* company;
    std::int16_t preference;
    bool remote;
    const char* picture;
  } cases[] = {
      {"", 1, false, "/plugins/Navigator/Setup/background.jpg"},
      {"/extras/Duvi.png", 1, false, "/extras/Duvi.png"},
      {"/extras/Duvi.png", 0, false, ""},
      {"/extras/Duvi.png", -1, false, ""},
      {"/extras/Duvi.png", 1, true, ""},
      {"", 1, true, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NavigatorBackgroundFor("/plugins/Navigator/Setup/Setup Company.crep", c.company, c.preference, c.remote),
              c.picture)
        << c.company << " " << c.preference << " " << c.remote;
  EXPECT_EQ(NavigatorPictureType("a.JPEG"), kJPEG);
  EXPECT_EQ(NavigatorPictureType("a.jpg"), kJPEG);
  EXPECT_EQ(NavigatorPictureType("a.png"), kPNG);
  EXPECT_EQ(NavigatorPictureType("a.gif"), 0u);
}

}  // namespace

/*
 * Checks the icon lookup against small theme trees written to a temporary folder, and against the
 * installed Adwaita where there is one. The fixture builds the tree anew for each test and removes
 * it afterwards. The table test asks for names and sizes through a helper that gives paths
 * relative to the tree; the others call the lookup directly and compare full paths.
 */
#include "platform/window/icon_theme_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Two themes and hicolor under one base folder: "Mine" inherits "Parent" (and "Parent"
// inherits "Mine" back, a loop the lookup must end); the files are empty, only their
// places count.
class IconThemeFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "icon-theme-XXXXXX").string();
    // mkdtemp writes the name it made over the X characters, so it needs a string it may change.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    base = pattern;
    Write("Mine/index.theme",
          "[Icon Theme]\nName=Mine\nInherits=Parent\nDirectories=16x16/actions,32x32/actions,scalable/actions,"
          "48x48/threshold\n\n"
          "[16x16/actions]\nSize=16\nType=Fixed\n\n[32x32/actions]\nSize=32\nType=Fixed\n\n"
          "[scalable/actions]\nSize=16\nMinSize=8\nMaxSize=512\nType=Scalable\n\n"
          "[48x48/threshold]\nSize=48\nThreshold=4\n");
    for (const char* file : {"16x16/actions/both.png", "32x32/actions/both.png", "32x32/actions/big-only.png",
                             "scalable/actions/svg-only.svg", "16x16/actions/tool-symbolic.symbolic.png",
                             "48x48/threshold/near.png"})
      Write(std::string("Mine/") + file, "");
    Write("Parent/index.theme", "[Icon Theme]\nInherits=Mine\nDirectories=24x24/apps\n\n[24x24/apps]\nSize=24\nType=Fixed\n");
    Write("Parent/24x24/apps/from-parent.png", "");
    Write("hicolor/index.theme", "[Icon Theme]\nDirectories=16x16/apps\n\n[16x16/apps]\nSize=16\nType=Fixed\n");
    Write("hicolor/16x16/apps/from-hicolor.png", "");
  }
  void TearDown() override { fs::remove_all(base); }

  void Write(const std::string& relative, const std::string& text) {
    const fs::path path = base / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  std::string Found(const char* name, int size) {
    // A new object for each lookup, so no theme loaded for one case serves the next.
    CIconThemeFiles theme("Mine", {base.string()});
    const std::string path = theme.Find(name, size);
    // An empty answer is kept apart, so that "not found" is not turned into a relative path.
    return path.empty() ? "" : fs::relative(path, base).string();
  }

  fs::path base;
};

// At 20 the scalable folder of "Mine" (8 to 512) matches, but it holds no "both.png", so the
// choice falls to the nearest fixed folder. The last case names a file that exists and is refused
// for its slash alone.
TEST_F(IconThemeFilesTest, ChoosesTheFolderOfTheSizeThenTheNearestThenTheParents) {
  struct Case {
    const char* name;
    int size;
    const char* expected;
  } cases[] = {
      {"both", 16, "Mine/16x16/actions/both.png"},
      {"both", 32, "Mine/32x32/actions/both.png"},
      {"both", 20, "Mine/16x16/actions/both.png"},       // 4 from 16, 12 from 32
      {"both", 28, "Mine/32x32/actions/both.png"},
      {"big-only", 16, "Mine/32x32/actions/big-only.png"},  // no folder of the size has it
      {"near", 45, "Mine/48x48/threshold/near.png"},     // inside the threshold
      {"tool-symbolic", 16, "Mine/16x16/actions/tool-symbolic.symbolic.png"},
      {"from-parent", 16, "Parent/24x24/apps/from-parent.png"},
      {"from-hicolor", 48, "hicolor/16x16/apps/from-hicolor.png"},
      {"svg-only", 16, ""},  // an SVG the headless host cannot draw
      {"missing", 16, ""},
      {"../Parent/24x24/apps/from-parent", 24, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Found(c.name, c.size), c.expected) << c.name << " at " << c.size;
}

// "Empty" holds the very file asked for, but without an index no folder of it is searched. The
// second lookup shows that hicolor is still tried after a theme that could not be loaded.
TEST_F(IconThemeFilesTest, AThemeWithoutAnIndexOrFoldersHasNoIcons) {
  Write("Empty/24x24/apps/from-parent.png", "");
  CIconThemeFiles empty("Empty", {base.string()});
  EXPECT_EQ(empty.Find("from-parent", 24), "");
  EXPECT_EQ(empty.Find("from-hicolor", 16), (base / "hicolor/16x16/apps/from-hicolor.png").string());
}

// The machine's own Adwaita (the program's dependency) read as the desktop reads it.
TEST(IconThemeFiles, FindsAdwaitasIconsOfTheSize) {
  // The paths below are those of the installed package, so without it the test is skipped, not
  // failed.
  if (!fs::exists("/usr/share/icons/Adwaita/index.theme")) GTEST_SKIP() << "adwaita-icon-theme is not installed";
  CIconThemeFiles adwaita("Adwaita", {"/usr/share/icons"});
  EXPECT_EQ(adwaita.Find("document-new", 24), "/usr/share/icons/Adwaita/24x24/legacy/document-new.png");
  EXPECT_EQ(adwaita.Find("edit-find-symbolic", 16), "/usr/share/icons/Adwaita/16x16/actions/edit-find-symbolic.symbolic.png");
  EXPECT_EQ(adwaita.Find("no-such-icon-anywhere", 16), "");
}

}  // namespace

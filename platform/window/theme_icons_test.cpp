#include "platform/window/theme_icons.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/drawing/graphics.h"
#include "platform/window/headless_host.h"
#include "platform/window/icon_theme_files.h"
#include "platform/window/resources.h"
#include "platform/window/window_system.h"

namespace {

bool HasAdwaita() { return std::filesystem::exists("/usr/share/icons/Adwaita/index.theme"); }

TEST(ThemeIconNameChain, FallsBackByDashPartsThenToTheSymbolicForm) {
  EXPECT_EQ(ThemeIconNameChain("mail-send"),
            (std::vector<std::string>{"mail-send", "mail", "mail-send-symbolic", "mail-symbolic"}));
  EXPECT_EQ(ThemeIconNameChain("folder-symbolic"), (std::vector<std::string>{"folder", "folder-symbolic"}));
  EXPECT_TRUE(ThemeIconNameChain("").empty());
}

// Every icon number a toolbar tool shows (controls/data/tool_sets.tsv) has a name, unless
// the program draws it itself or it is the separator (5050); and every name of the tables is one the dependency theme
// draws, so that no tool shows blank on a desktop with Adwaita.
TEST(IconNames, EveryToolHasANameAdwaitaDraws) {
  RegisterWindowResources();
  std::ifstream tools(std::string(BV_SOURCE_DIR) + "/controls/data/tool_sets.tsv");
  ASSERT_TRUE(tools);
  std::set<int> unnamed;
  for (std::string line; std::getline(tools, line);) {
    if (line.empty() || line[0] == '#' || line.rfind("set\t", 0) == 0) continue;
    std::istringstream row(line);
    std::string set, command, icon;
    std::getline(row, set, '\t');
    std::getline(row, command, '\t');
    std::getline(row, icon, '\t');
    const int number = std::stoi(icon);
    if (number != 5050 && !IconThemeName(number) && WindowResource("ICON", number).empty()) unnamed.insert(number);
  }
  EXPECT_TRUE(unnamed.empty()) << "toolbar icons without a name or a drawing, the first " << *unnamed.begin();

  if (!HasAdwaita()) GTEST_SKIP() << "adwaita-icon-theme is not installed";
  CIconThemeFiles adwaita("Adwaita", {"/usr/share/icons"});
  auto drawn = [&](const std::string& name, int size) {
    for (const std::string& candidate : ThemeIconNameChain(name))
      if (!adwaita.Find(candidate, size).empty()) return true;
    return false;
  };
  for (int icon = 0; icon < 20000; ++icon) {
    if (const std::optional<ThemeIconName> named = IconThemeName(icon)) {
      EXPECT_TRUE(drawn(named->name, named->size)) << icon << " " << named->name;
    }
  }
  for (const char* destination : {"Preview", "Printer", "Email", "HTML File", "Text File", "Excel", "Word", "Clipboard", "PDF File"}) {
    const std::string name = DestinationIconName(destination);
    EXPECT_FALSE(name.empty()) << destination;
    EXPECT_TRUE(drawn(name, 16)) << destination << " " << name;
  }
  EXPECT_EQ(DestinationIconName("Nowhere"), "");
}

// LoadIconImage: the theme's icon at the table's size when the host has a theme that
// draws it, else the program's drawing, else nothing.
TEST(LoadIconImage, TheThemesIconThenTheProgramsDrawing) {
  RegisterWindowResources();
  CHeadlessHost host;
  CWindowSystem windows(host);
  ASSERT_EQ(ThemeIconHost(), &host);
  EXPECT_EQ(LoadIconImage(5000), nullptr) << "no theme and no drawing: the tool shows its title alone";
  const std::unique_ptr<ImageSurface> drawnFlag = LoadIconImage(145);
  ASSERT_NE(drawnFlag, nullptr);
  EXPECT_EQ(drawnFlag->Width(), 16);

  if (!HasAdwaita()) GTEST_SKIP() << "adwaita-icon-theme is not installed";
  host.SetIconTheme("Adwaita", {"/usr/share/icons"});
  const std::unique_ptr<ImageSurface> themed = LoadIconImage(5000);
  ASSERT_NE(themed, nullptr);
  EXPECT_EQ(themed->Width(), 24);
  EXPECT_EQ(themed->Height(), 24);
  int opaque = 0;
  for (std::uint32_t pixel : themed->Pixels()) opaque += (pixel >> 24) > 0x80;
  EXPECT_GT(opaque, 50) << "the theme's picture, not an empty square";
  // A theme of other base folders that lacks the names: the drawing again.
  host.SetIconTheme("Adwaita", {"/nonexistent"});
  EXPECT_EQ(LoadIconImage(5000), nullptr);
  const std::unique_ptr<ImageSurface> fallback = LoadIconImage(145);
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(fallback->Pixels(), drawnFlag->Pixels());
}

TEST(LoadIconImage, NoWindowSystemNoThemedIcon) {
  {
    CHeadlessHost host;
    CWindowSystem windows(host);
  }
  EXPECT_EQ(ThemeIconHost(), nullptr);
  EXPECT_EQ(LoadThemeIcon("document-new", 24), nullptr);
}

}  // namespace

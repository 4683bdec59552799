// The Navigator's panel folders without windows: headings and rows from a folder tree, the
// remembered collapsed headings, the file behind a row path with its extension order, and
// the names and texts that panels are known by.
#include "enquiry/analysiswin/navigator_panels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Each test gets its own tree of eleven one-byte files under the test temp folder; clearing the
// root before building as well as after keeps what an aborted run left from adding rows.
class NavigatorPanelsTest : public testing::Test {
 protected:
  void SetUp() override {
    root = fs::path(testing::TempDir()) / "navigator_panels_test";
    fs::remove_all(root);
    // The names carry the cases: Notes.txt has no panel extension, Setup/Company exists with two
    // extensions, and B, C, D, E and Extra sort before Home, which makes Home the sixth heading.
    for (const char* file : {"Top.html", "Home/Start.crep", "Home/Notes.txt", "Home/Deep/Inner.rept", "Setup/Company.invc",
                             "Setup/Company.crep", "Extra/A.html", "B/x.html", "C/x.html", "D/x.html", "E/x.html"}) {
      fs::create_directories((root / file).parent_path());
      std::ofstream(root / file) << "x";
    }
  }
  void TearDown() override { fs::remove_all(root); }

  // Folds level and text into one string so that a single comparison checks order, nesting and
  // wording: a row "x" at level 2 becomes ">>x". Nodes are numbered from 1.
  static std::vector<std::string> Texts(NavigatorPanelList& panels) {
    std::vector<std::string> texts;
    for (std::int32_t n = 1; n <= panels.list.Count(); ++n)
      texts.push_back(std::string(panels.list.Node(n).level, '>') + panels.list.Node(n).text);
    return texts;
  }

  fs::path root;
};

TEST_F(NavigatorPanelsTest, FoldersAreHeadingsAndPanelFilesRowsWithTheirPaths) {
  NavigatorPanelList panels;
  AddNavigatorPanels(root.string(), 0, panels);
  // Files come before folders on each level, so Top precedes B and Start precedes Deep. The two
  // Company files give two rows with the same text, one per file.
  EXPECT_EQ(Texts(panels), (std::vector<std::string>{">Top", ">B", ">>x", ">C", ">>x", ">D", ">>x", ">E", ">>x", ">Extra",
                                                     ">>A", ">Home", ">>Start", ">>Deep", ">>>Inner", ">Setup",
                                                     ">>Company", ">>Company"}))
      << "no row for Notes.txt";
  // The paths run parallel to the nodes but count from 0: node n has its file in paths[n - 1], and
  // headings hold an empty entry to keep the two in step.
  ASSERT_EQ(panels.paths.size(), std::size_t(panels.list.Count()));
  EXPECT_EQ(panels.paths[0], (root / "Top.html").string());
  EXPECT_TRUE(panels.paths[1].empty()) << "a heading has no file";
  EXPECT_FALSE(panels.list.Node(2).selectable);
  EXPECT_TRUE(panels.list.Node(3).selectable);
}

// Five headings remember their state; the sixth always opens expanded.
TEST_F(NavigatorPanelsTest, TheFirstFiveHeadingsKeepTheirCollapsedState) {
  NavigatorPanelList panels;
  // The bits follow the headings in list order from 0x100 for B: C is 0x200, D 0x400, E 0x800 and
  // Extra 0x1000. 0x2000 would be Home's, beyond the fifth.
  AddNavigatorPanels(root.string(), 0x100 | 0x400 | 0x1000 | 0x2000, panels);
  EXPECT_FALSE(panels.list.Node(2).expanded) << "B, bit 0x100";
  EXPECT_TRUE(panels.list.Node(4).expanded) << "C";
  EXPECT_FALSE(panels.list.Node(6).expanded) << "D, bit 0x400";
  // Reading the state back yields the bits passed in except 0x2000, which no heading took up.
  EXPECT_EQ(NavigatorCollapsedBits(panels), 0x100u | 0x400u | 0x1000u);
  const std::int32_t home = 12;
  ASSERT_EQ(panels.list.Node(home).text, "Home");
  EXPECT_TRUE(panels.list.Node(home).expanded) << "the sixth heading";
}

TEST_F(NavigatorPanelsTest, ARowPathFindsItsFileByTheExtensionOrder) {
  const std::string folder = root.string();
  EXPECT_EQ(FindNavigatorPanelFile(folder, "Home/Start"), (root / "Home/Start.crep").string());
  EXPECT_EQ(FindNavigatorPanelFile(folder, "Setup/Company"), (root / "Setup/Company.invc").string()) << "invc first";
  EXPECT_EQ(FindNavigatorPanelFile(folder, "Top.html"), (root / "Top.html").string()) << "the bare path first";
  EXPECT_EQ(FindNavigatorPanelFile(folder, "Home/Missing"), "");
  EXPECT_EQ(FindNavigatorPanelFile(folder, ""), "");
  EXPECT_EQ(FindNavigatorPanelFile((root / "Home").string(), "../Top"), "") << "never outside the folder";
}

TEST(NavigatorNamesTest, IdentifiersSafeNamesAndPanelTexts) {
  struct Case {
    std::string in, identifier;
  };
  // Leading digits, spaces and "@" are dropped, and each other byte that does not fit becomes "_":
  // " & " gives three, and the two UTF-8 bytes of "Ü" give two. The result ends at 31 characters.
  for (const Case& c : {Case{"Setup Company", "Setup_Company"}, Case{"12 @Sales & Costs", "Sales___Costs"},
                        Case{"Über", "__ber"}, Case{std::string(40, 'a'), std::string(31, 'a')}, Case{"  ", ""}})
    EXPECT_EQ(NavigatorPanelIdentifier(c.in), c.identifier) << c.in;

  EXPECT_EQ(NavigatorSafeCompanyName("Duvi/Widgets: Zint  "), "Duvi-Widgets- Zint");
  EXPECT_EQ(NavigatorSafeCompanyName("A<b>|[c]'*$\"\\\tZ"), "A-b---c-------Z");
  EXPECT_EQ(NavigatorSafeCompanyName("Café"), "Caf--") << "each byte of 0x80 and above";

  EXPECT_EQ(ClassifyNavigatorHTML("<html></html>"), NavigatorHTMLKind::kPage);
  EXPECT_EQ(ClassifyNavigatorHTML("https://example.com"), NavigatorHTMLKind::kAddress);
  EXPECT_EQ(ClassifyNavigatorHTML("file:///tmp/a.html"), NavigatorHTMLKind::kAddress);
  EXPECT_EQ(ClassifyNavigatorHTML("`<b>` + Company_Name"), NavigatorHTMLKind::kExpression);

  const std::vector<std::string> folders = {"/plugins/Navigator"};
  EXPECT_TRUE(NavigatorAddressAllowed("HTTPS://example.com/a", folders));
  EXPECT_TRUE(NavigatorAddressAllowed("file:///plugins/Navigator/Home/a.html", folders));
  // The text begins with the allowed folder, so a plain prefix comparison would accept it; the
  // ".." part has to count.
  EXPECT_FALSE(NavigatorAddressAllowed("file:///plugins/Navigator/../secret", folders));
  EXPECT_FALSE(NavigatorAddressAllowed("file:///etc/passwd", folders));
  EXPECT_FALSE(NavigatorAddressAllowed("javascript:alert(1)", folders));
  EXPECT_FALSE(NavigatorAddressAllowed("file://", folders)) << "no path is inside nothing";
  // Forms the web view reads as another place than the path checked: a host, escapes,
  // backslashes, dropped bytes, parts the normal form removes.
  for (const char* other : {"file:////plugins/Navigator/x", "file:///plugins/Navigator/%2e%2e/%2e%2e/etc/passwd",
                            "file:///plugins/Navigator/..\\..\\etc", "file:///plugins/Navigator/.\t./x",
                            "file:///plugins/Navigator/.. ", "file:///plugins/./Navigator/x",
                            "file:///plugins/Navigator//x"})
    EXPECT_FALSE(NavigatorAddressAllowed(other, folders)) << other;
  // A space within a folder name is fine, although the trailing one after ".." above is refused.
  EXPECT_TRUE(NavigatorAddressAllowed("file:///plugins/Navigator/My Panels/a.html", folders));
}

}  // namespace

// The Navigator over the sample on the headless host, with a Navigator folder of report
// panels: Window > Navigator opens one window whose list holds the folder's headings and
// panels, shows the panel the document remembers and draws it as a page; a click on a
// row shows that panel and remembers it; a click on a panel's link button runs its link
// command (the Accounts list opens); a form layout panel is printed once as its page; HTML
// panels put their page or address in the web view and never run their text as a script;
// the status strip's grip moves the divider between the panel list and the panel area; a
// document dropped onto the window is opened.
#include "enquiry/analysiswin/navigator_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/command_dispatch.h"
#include "app/link_commands.h"
#include "app/sample_app_test_fixture.h"
#include "controls/web_view.h"
#include "dialogs/preview_pane.h"
#include "documents/global.h"
#include "enquiry/analysiswin/navigator_background.h"
#include "enquiry/analysiswin/navigator_panels.h"
#include "enquiry/analysiswin/navigator_test_util.h"
#include "forms/form_print_test_util.h"
#include "dialogs/hier_list_pane.h"
#include "dialogs/sidebar_status.h"
#include "dialogs/tabbed_file_list.h"
#include "platform/drawing/graphics.h"
#include "platform/testing/scoped_local_session.h"
#include "platform/window/drag_drop.h"
#include "storage/plugin_folders.h"
#include "ui/framework/drop_target.h"
#include "ui/framework/file_dialogs.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int32_t kNavigatorCommand = 13600, kAccountsList = 12503;

class NavigatorWindowTest : public SampleAppTest {
 protected:
  void SetUp() override {
    SampleAppTest::SetUp();
    if (HasFatalFailure()) return;
    folder = fs::path(testing::TempDir()) / "navigator_window_test";
    fs::remove_all(folder);
    ASSERT_TRUE(navigator_test::WriteTestPanels(folder));
    CFileSpec& custom = PlugInFolderSpec(PlugInFolder::CustomNavigator);
    custom.SetPath(folder.c_str());
    custom.valid = true;
  }
  void TearDown() override {
    ResetPlugInFolders();
    SampleAppTest::TearDown();
    fs::remove_all(folder);
  }

  CNavigator6* Open() {
    EXPECT_TRUE(DispatchAppCommand(kNavigatorCommand).ran);
    ws.RunUntilIdle();
    return NavigatorWindow();
  }

  // Clicks the row of a panel in the list, as the user does.
  void ClickRow(CNavigator6& navigator, const std::string& text) {
    CHierNavListPane& list = *navigator.PanelList();
    const std::int32_t row = list.nodes.FindRow(text, true);
    ASSERT_GE(row, 0) << text;
    host.Click(list.LocalToScreen({list.frame.left + 40, list.frame.top + row * list.rowHeight + 4}));
    RunScriptedInput();
  }

  fs::path folder;
};

TEST_F(NavigatorWindowTest, OpensOnTheRememberedPanelAndDrawsItsPage) {
  CNavigator6* navigator = Open();
  ASSERT_NE(navigator, nullptr);
  CHierList& nodes = navigator->PanelList()->nodes;
  ASSERT_EQ(nodes.Count(), 4);
  EXPECT_EQ(nodes.Node(1).text, "Home");
  EXPECT_FALSE(nodes.IsRowSelectable(0)) << "headings are not panels";
  EXPECT_EQ(nodes.Node(4).text, "Setup Company");
  // A new document remembers "Set@": the first panel beginning with "Set".
  EXPECT_EQ(navigator->CurrentPanelName(), "Setup Company");
  EXPECT_EQ(navigator->PageCount(), 1);
  EXPECT_EQ(CWindow::GetTitle(navigator->window), NavigatorTitle(gGlobal->Text(FindGlobalTextSlot("Company_Name")->name)));
  ImageSurface* picture = ws.GetWindowImage(frame);
  ASSERT_NE(picture, nullptr);
  ExpectGolden(*picture, "navigator", "enquiry/analysiswin");

  // The command again brings the same window forward.
  EXPECT_EQ(Open(), navigator);
}

TEST_F(NavigatorWindowTest, ARowShowsItsPanelAndALinkButtonRunsItsCommand) {
  CNavigator6* navigator = Open();
  ASSERT_NE(navigator, nullptr);
  ASSERT_NO_FATAL_FAILURE(ClickRow(*navigator, "Start"));
  EXPECT_EQ(navigator->CurrentPanelName(), "Start");
  EXPECT_EQ(gGlobal->Text("prefNavigatorTab"), "Start") << "remembered in the document";

  ws.RunUntilIdle();
  const auto& links = navigator->Pane()->Links();
  ASSERT_EQ(links.size(), 2u) << "Accounts and Names";
  ASSERT_EQ(OpenedListWindow(kAccountsList), nullptr);
  const Rect r = links[0].onScreen;
  // Pressed and released on the button, as the page view takes a click.
  CPreviewPane& pane = *navigator->Pane();
  const Point inside{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  CMachineEvent event;
  event.kind = CMachineEvent::kMouse;
  event.where = {inside.x - pane.originH, inside.y - pane.originV};
  event.message = WM_LBUTTONDOWN;
  pane.DoClick(inside, event);
  event.message = WM_LBUTTONUP;
  pane.DoMouseUp(event);
  ws.RunUntilIdle();
  EXPECT_NE(OpenedListWindow(kAccountsList), nullptr) << "the link liac opens the Accounts list";

  // Links ask for a panel by the first letters of its name, or for the page again.
  RunLinkText("page:Set", ELinkOrigin::kDocument);
  EXPECT_EQ(navigator->CurrentPanelName(), "Setup Company");
  RunLinkText("page:Sta", ELinkOrigin::kDocument);
  EXPECT_EQ(navigator->CurrentPanelName(), "Start");
  RunLinkText("refr", ELinkOrigin::kDocument);
  std::uint32_t wanted = kIdleWantsNothing;
  navigator->Dawdle(wanted);
  EXPECT_EQ(navigator->CurrentPanelName(), "Start") << "reloaded in place";
  EXPECT_EQ(navigator->PageCount(), 1);
}

// The grip at the right end of the status strip drags the divider: the list widens and the
// panel area moves and narrows with it, as long as the area keeps more than 100 units and
// the list more than 30.
TEST_F(NavigatorWindowTest, TheStatusStripsGripMovesTheDivider) {
  CNavigator6* navigator = Open();
  ASSERT_NE(navigator, nullptr);
  ASSERT_NE(navigator->StatusStrip(), nullptr);
  CSidebarStatus& strip = *navigator->StatusStrip();
  CPane& area = *navigator->PanelArea();
  const std::int32_t list = strip.width, areaWidth = area.width, areaLeft = area.hEncl;
  const auto at = [&](std::int32_t x) { return strip.LocalToScreen({strip.frame.left + x, strip.frame.top + 5}); };
  const std::int32_t grip = strip.width - 5;
  ASSERT_EQ(strip.PartAt({strip.frame.left + grip, strip.frame.top + 5}), CSidebarStatus::Part::kGrip);
  host.MouseDown(at(grip));
  host.MouseMove(at(grip + 40));
  host.MouseUp(at(grip + 40));
  ws.RunUntilIdle();
  EXPECT_EQ(strip.width, list + 40);
  EXPECT_EQ(area.width, areaWidth - 40);
  EXPECT_EQ(area.hEncl, areaLeft + 40);

  EXPECT_FALSE(navigator->MoveDivider(area.width - 100)) << "the area would keep only 100 units";
  EXPECT_TRUE(navigator->MoveDivider(area.width - 101));
  EXPECT_EQ(area.width, 101);
  EXPECT_FALSE(navigator->MoveDivider(-(strip.width - 30))) << "the list would keep only 30 units";
}

std::vector<std::string> sQueued;

TEST_F(NavigatorWindowTest, ADocumentDroppedOntoTheWindowIsOpened) {
  CDragDrop drops{ws};
  InstallDropTargets(&drops);
  SetOpenFileQueue([](const FileToOpen& file) { sQueued.push_back(file.path); });
  sQueued.clear();
  const std::string backup = (folder / "Books.bvgz").string();
  std::ofstream(backup) << "a backup";
  CNavigator6* navigator = Open();
  ASSERT_NE(navigator, nullptr);
  const Point over = ws.ClientToScreen(navigator->window->hwnd, {400, 300});
  DropData data;
  data.files = {backup};
  EXPECT_NE(drops.DragEnter(data, over, 0), DROPEFFECT_NONE);
  drops.Drop(over, 0);
  ws.RunUntilIdle();
  EXPECT_EQ(sQueued, std::vector<std::string>{backup});
  SetOpenFileQueue(nullptr);
  InstallDropTargets(nullptr);
}

// A form layout panel ('REPT' or 'INVC') is printed once, without records, as the page.
TEST_F(NavigatorWindowTest, AFormLayoutPanelIsPrintedAsItsPage) {
  fs::create_directories(folder / "Letters");
  for (const char* type : {"REPT", "INVC"}) {
    FormLayout layout = form_test::Layout(type[0] == 'R' ? "REPT" : "INVC", 400, 300);
    layout.sections[0].push_back(form_test::Text(std::string("Welcome ") + type));
    ASSERT_NO_FATAL_FAILURE(form_test::WriteLayoutFile(
        (folder / "Letters" / (std::string("Letter ") + type + (type[0] == 'R' ? ".rept" : ".invc"))).string(), layout));
  }
  CNavigator6* navigator = Open();
  ASSERT_NE(navigator, nullptr);
  for (const char* type : {"REPT", "INVC"}) {
    const std::string row = std::string("Letter ") + type;
    ASSERT_NO_FATAL_FAILURE(ClickRow(*navigator, row));
    ws.RunUntilIdle();
    EXPECT_EQ(navigator->CurrentPanelName(), row);
    EXPECT_EQ(navigator->PageCount(), 1) << row;
    EXPECT_NE(navigator->PageXML(1).find(std::string("Welcome ") + type), std::string::npos) << navigator->PageXML(1);
  }
  // A report panel after them shows its own page again.
  ASSERT_NO_FATAL_FAILURE(ClickRow(*navigator, "Start"));
  EXPECT_EQ(navigator->Pane()->Links().size(), 2u);
}

TEST_F(NavigatorWindowTest, HTMLPanelsShowTheirPageOrAddressButNeverRunTheirText) {
  struct Case {
    std::string name, text, address;
  };
  const std::string page = (folder / "Web" / "Page.html").string();
  const std::vector<Case> cases = {
      {"Page", "<html><body>Hello</body></html>\n", "file://" + page},
      {"Site", "https://example.com/news  \n", "https://example.com/news"},
      {"Local", "file:///etc/passwd", ""},
      {"Script", "`<b>` + Company_Name", ""},
  };
  for (const Case& c : cases) {
    fs::create_directories(folder / "Web");
    std::ofstream(folder / "Web" / (c.name + ".html")) << c.text;
  }
  CNavigator6* navigator = Open();
  ASSERT_NE(navigator, nullptr);
  for (const Case& c : cases) {
    navigator->ShowNavigatorPanel(c.name);
    CWebView* view = navigator->CurrentWebView();
    ASSERT_NE(view, nullptr) << c.name;
    EXPECT_TRUE(view->shown) << c.name;
    EXPECT_EQ(view->address, c.address) << c.name;
    EXPECT_FALSE(navigator->GetPane(CNavigator6::L_PANE)->shown) << "the page area gives way to the web view";
  }
  navigator->ShowNavigatorPanel("Start");
  EXPECT_EQ(navigator->CurrentWebView(), nullptr);
  EXPECT_TRUE(navigator->GetPane(CNavigator6::L_PANE)->shown);
}

}  // namespace

namespace {

// The company's picture in "Navigator Extras" of the document's type is drawn behind the
// report panels at the preference's opacity; removing it deletes the file and the type, and
// the plain ground comes back.
TEST_F(NavigatorWindowTest, TheCompanyBackgroundIsDrawnUntilRemovedAndNeverInARemoteSession) {
  const ScopedLocalSession local;
  // The custom plug-ins beside the Navigator folder of the test's panels.
  const fs::path custom = fs::path(testing::TempDir()) / "navigator_window_test_custom";
  fs::remove_all(custom);
  fs::create_directories(custom);
  CFileSpec& root = PlugInFolderSpec(PlugInFolder::CustomRoot);
  root.SetPath(custom.c_str());
  root.valid = true;
  ASSERT_TRUE(SetUpNavigatorExtrasFolder());
  // Making the custom folder placed its Navigator folder there: the test's panels again.
  PlugInFolderSpec(PlugInFolder::CustomNavigator).SetPath(folder.c_str());
  PlugInFolderSpec(PlugInFolder::CustomNavigator).valid = true;
  ImageSurface red(8, 8);
  red.SetPixels(std::vector<std::uint32_t>(64, 0xFFFF0000));
  const std::string company = gGlobal->Text(FindGlobalTextSlot("Company_Name")->name);
  const fs::path picture = fs::path(NavigatorExtrasFolder().GetPathString()) / (NavigatorSafeCompanyName(company) + ".png");
  std::ofstream(picture, std::ios::binary) << red.EncodePNG();
  SetNavigatorBackgroundType(MakeFourCharCode("PNG "));
  SetNavigatorBackgroundPreference(1);

  CNavigator6* navigator = Open();
  ASSERT_NE(navigator, nullptr);
  EXPECT_EQ(navigator->CompanyBackground(), picture.string());
  EXPECT_EQ(navigator->CurrentBackground(), picture.string());
  ASSERT_NE(navigator->Pane()->GroundPicture(), nullptr);
  {
    const ScopedVariable remote("SSH_CONNECTION", "10.0.0.5 52144 10.0.0.9 22");
    ASSERT_NO_FATAL_FAILURE(ClickRow(*navigator, "Start"));
    EXPECT_EQ(navigator->Pane()->GroundPicture(), nullptr) << "a remote session shows the plain ground";
  }
  ASSERT_NO_FATAL_FAILURE(ClickRow(*navigator, "Start"));
  ASSERT_NE(navigator->Pane()->GroundPicture(), nullptr);

  navigator->RemoveNavigatorBackground();
  EXPECT_FALSE(fs::exists(picture));
  EXPECT_EQ(NavigatorBackgroundType(), 0u);
  EXPECT_EQ(navigator->CompanyBackground(), "");
  EXPECT_TRUE(navigator->Pane()->HasNavigatorGround());
  EXPECT_EQ(navigator->Pane()->GroundPicture(), nullptr) << "the panel's folder has no background.jpg";
  fs::remove_all(custom);
}

}  // namespace

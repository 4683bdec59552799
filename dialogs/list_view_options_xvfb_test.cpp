// The built program on an X display: Show > Accounts (Ctrl+1), a right click on the list
// and "Customise List View..." from its menu open the List View Options window; "Reset to
// Defaults" and OK store the list's layout. After File > Exit the document holds the
// account list's 'COLS' layout with the declaration's columns, and the shell's diagnose is
// clean. "Copy List View Settings" from the same menu puts the layout on the CLIPBOARD
// selection, where another X client (standing for a second copy of the program) reads it
// as the blob clip type. "Save" there asks the collection's name in the Ask dialog, which
// looks as the headless twin draws it; the name typed is the collection the document keeps.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/composition_root.h"
#include "documents/document_open.h"
#include "dialogs/blob_clipboard.h"
#include "dialogs/column_declarations.h"
#include "dialogs/custom_ask.h"
#include "dialogs/list_layout.h"
#include "dialogs/list_view_options.h"
#include "records/schema_tables.h"
#include "platform/window/gtk_host.h"
#include "platform/window/x11_test_display.h"
#include "scriptide/windows/resource_list_bytes.h"
// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/program_on_display_test_fixture.h"
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

using ListViewOptionsOnDisplayTest = ProgramOnDisplayTest;

TEST_F(ListViewOptionsOnDisplayTest, CustomisingTheAccountListFromItsMenuStoresItsLayout) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  const Rect desktop{20, 60, 980, 640};
  EXPECT_TRUE(ChangesAfter(frame, [] { return XdoTool({"key", "--clearmodifiers", "ctrl+1"}); }, desktop, 50000))
      << "the Accounts list did not open";
  ClickIn(frame, 392, 169);
  ASSERT_TRUE(XdoTool({"click", "3"}));
  Keys({"w"});
  const Window options = WaitForWindow("List View Options");
  ASSERT_NE(options, 0u) << "the List View Options window did not show";
  // "Reset to Defaults", then OK.
  ClickIn(options, 412, 301);
  Keys({"Return"});
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "List View Options") == 0; }));

  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, data + "/Duvi Widgets Zint.brantovale"));
  std::string stored;
  ASSERT_TRUE(LoadStoredColumns(998, stored)) << "the account list's layout was not stored";
  std::size_t position = 0;
  ColumnTable columns;
  ASSERT_TRUE(ReadColumnsResource(stored, position, 1.0, columns));
  const ColumnTable declared = LoadColumnWidths(998, 1.0);
  ASSERT_EQ(columns.columns.size(), declared.columns.size());
  for (std::size_t c = 0; c < columns.columns.size(); ++c) EXPECT_EQ(columns.columns[c].field, declared.columns[c].field);
  CloseDocument(false);
}

TEST_F(ListViewOptionsOnDisplayTest, CopiedColumnSettingsReachAnotherProgramOnTheClipboard) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  const Rect desktop{20, 60, 980, 640};
  EXPECT_TRUE(ChangesAfter(frame, [] { return XdoTool({"key", "--clearmodifiers", "ctrl+1"}); }, desktop, 50000))
      << "the Accounts list did not open";
  ClickIn(frame, 392, 169);
  ASSERT_TRUE(XdoTool({"click", "3"}));
  // The menu ends with Copy List View Settings and Customise List View...
  Keys({"Up", "Up", "Return"});

  std::unique_ptr<CGtkHost> other = CGtkHost::Open();
  ASSERT_NE(other, nullptr);
  OwnedBlobList clip;
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return GetBlobListFromClipboard(other.get(), clip.list); }))
      << "no column settings on the clipboard";
  std::string layout;
  ASSERT_TRUE(ColumnLayoutOfClip(clip.list, 0, layout));
  std::size_t position = 0;
  ColumnTable columns;
  ASSERT_TRUE(ReadColumnsResource(layout, position, 1.0, columns));
  EXPECT_EQ(columns.columns.size(), LoadColumnWidths(998, 1.0).columns.size());
  other.reset();
  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
}

TEST_F(ListViewOptionsOnDisplayTest, SaveAsksTheCollectionsNameAsTheHeadlessHostShowsIt) {
  if (!HaveTool("import")) GTEST_SKIP() << "import is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  std::unique_ptr<ImageSurface> twin = TwinModalPicture<CCustomAsk>(both, [] {
    const std::optional<AskAnswers> answers = AskValuesDialog(CollectionNameQuestion());
    EXPECT_TRUE(answers && !answers->accepted);
  });
  ASSERT_TRUE(twin) << "the twin's question was not drawn";

  // Show > Accounts (Ctrl+1), the list's context menu > Customise List View..., then Save.
  const std::string frame = std::to_string(both.frame);
  Window options = 0;
  for (int attempt = 0; attempt < 3 && !options; ++attempt) {
    ASSERT_TRUE(XdoTool({"mousemove", "--window", frame, "900", "850"}));
    ASSERT_TRUE(XdoTool({"key", "--clearmodifiers", "ctrl+1"}));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(XdoTool({"mousemove", "--sync", "--window", frame, "400", "200", "click", "1"}));
    ASSERT_TRUE(XdoTool({"click", "3"}));
    ASSERT_TRUE(XdoTool({"key", "w"}));
    Within(std::chrono::seconds(10), [&] { return (options = FindByTitle(both.display, "List View Options")) != 0; });
  }
  ASSERT_NE(options, 0u) << "the List View Options window did not show";
  // Save, once the window has drawn (a loaded server may take the first click before).
  WaitUntilDrawn(options);
  Window ask = 0;
  for (int attempt = 0; attempt < 3 && !ask; ++attempt) {
    ASSERT_TRUE(ClickInForm(options, 570, 141));
    Within(std::chrono::seconds(10), [&] { return (ask = FindByTitle(both.display, "Script")) != 0; });
  }
  ASSERT_NE(ask, 0u) << "Save did not ask the collection's name";
  EXPECT_EQ(SettlesTo(ask, *twin, Rect{0, 0, twin->Width(), twin->Height()}), 0)
      << "the question differs from the headless picture";
  KeepScreenshot("BV_KEEP_SCREENSHOTS", ask, "collection-name-display");

  // The name typed over "Unnamed", OK, then OK in List View Options.
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", "Mine"}));
  ASSERT_TRUE(XdoTool({"key", "Return"}));
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, "Script") == 0; }));
  ASSERT_TRUE(XdoTool({"key", "Return"}));
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, "List View Options") == 0; }));

  ASSERT_TRUE(XdoTool({"mousemove", "--window", frame, "900", "850"}));
  ExitSampleAndTwin(both);
  const std::string path = both.home + "/.local/share/Brantovale/Duvi Widgets Zint.brantovale";
  ExpectCleanDiagnose(path);
  OpenDocumentOptions open;
  ASSERT_TRUE(OpenDocument(path.c_str(), open).opened) << path;
  OwnedBlobList library;
  LoadColumnLibrary(kAccountTable, library.list);
  EXPECT_EQ(ColumnSetNames(library.list), std::vector<std::string>{"Mine"});
  CloseDocument(false);
}

}  // namespace

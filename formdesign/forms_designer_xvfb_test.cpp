// The forms designer of the built program on an X display, driven from its menus as a user
// would: File > New > Custom Form..., Invoice chosen with Return, the rectangle tool
// clicked, a rectangle dragged on the form and made Always Invisible in Edit > Forms
// Design > Visibility..., Ctrl+S naming the layout in the Save dialog.
// A text made with the text tool is typed in place: Return starts its second line and the
// item grows to hold it, Enter ends the editing.
// The file in the custom Forms folder reads back with the rectangle where it was drawn. A
// list's column editor, opened by a double click, adds columns with Ctrl+N. The places to
// click are taken from the headless twin's designer, laid out the same way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "formdesign/fm_doc.h"
#include "formdesign/fm_pane.h"
#include "forms/form_layout_file.h"
#include "forms/list_item.h"
#include "forms/text_item.h"
#include "storage/x_data_file.h"

#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

// Where a point of a pane (its own coordinates) lies in the twin's frame window.
Point InFrame(SampleOnDisplayAndTwin& both, CFMDoc& doc, const CPane& pane, Point own) {
  CWindowSystem& ws = both.layer->Windows();
  const Rect outer = ws.GetWindowRect(both.twin->Frame());
  const Point screen = ws.ClientToScreen(doc.window->hwnd, {own.x - pane.originH, own.y - pane.originV});
  return {screen.x - outer.left, screen.y - outer.top};
}

// The path of the file of that name below the folder; "" when there is none.
std::string FileBelow(const std::string& folder, const std::string& name) {
  std::error_code failed;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, failed);
       !failed && it != std::filesystem::recursive_directory_iterator(); it.increment(failed))
    if (it->path().filename() == name) return it->path().string();
  return {};
}

std::vector<std::string> At(Window window, Point p) {
  return {"mousemove", "--sync", "--window", std::to_string(window), std::to_string(p.x), std::to_string(p.y)};
}

// The places in the frame of the twin's new invoice designer: the centre of the tool button
// (the form's item number) first, then each layout point, then the centres of the other
// tools asked for.
void PlacesInTwin(SampleOnDisplayAndTwin& both, std::int16_t toolItem, const std::vector<Point>& layout,
                  std::vector<Point>& places, const std::vector<std::int16_t>& otherTools = {}) {
  CFMDoc* twin = NewFormDocument(MakeFourCharCode("INVC"));
  ASSERT_NE(twin, nullptr);
  both.layer->Windows().RunUntilIdle();
  CPane* tool = twin->GetPane(toolItem);
  ASSERT_NE(tool, nullptr);
  places.push_back(InFrame(both, *twin, *tool, {(tool->frame.left + tool->frame.right) / 2,
                                                (tool->frame.top + tool->frame.bottom) / 2}));
  const float zoom = twin->pane->zoom;
  for (const Point& p : layout)
    places.push_back(InFrame(both, *twin, *twin->pane, {std::int32_t(p.x * zoom), std::int32_t(p.y * zoom)}));
  for (const std::int16_t item : otherTools) {
    CPane* other = twin->GetPane(item);
    ASSERT_NE(other, nullptr);
    places.push_back(InFrame(both, *twin, *other, {(other->frame.left + other->frame.right) / 2,
                                                    (other->frame.top + other->frame.bottom) / 2}));
  }
  twin->closeDecided = true;
  twin->Close(false);
}

// File > New > Custom Form..., Invoice chosen with Return.
void NewInvoiceFromMenus(SampleOnDisplayAndTwin& both) {
  ASSERT_TRUE(ParkPointer(both));
  for (const char* key : {"alt+f", "n", "f"}) ASSERT_TRUE(XdoTool({"key", key}));
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, "New Custom Form") != 0; }))
      << "the New Custom Form window did not open";
  ASSERT_TRUE(XdoTool({"key", "Return"}));
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, "New Custom Form") == 0; }));
  ASSERT_TRUE(XdoTool({"sleep", "1"}));
}

// Presses at one point, moves half way and releases at the other.
void DragOnDisplay(Window window, Point from, Point to) {
  std::vector<std::string> drag = At(window, from);
  drag.insert(drag.end(), {"mousedown", "1"});
  ASSERT_TRUE(XdoTool(drag));
  ASSERT_TRUE(XdoTool(At(window, {(from.x + to.x) / 2, (from.y + to.y) / 2})));
  std::vector<std::string> release = At(window, to);
  release.insert(release.end(), {"mouseup", "1"});
  ASSERT_TRUE(XdoTool(release));
}

// Ctrl+S names the layout in the Save dialog; the layout read back from the file.
void SaveAndReadBack(SampleOnDisplayAndTwin& both, const std::string& name, FormLayout& read) {
  ASSERT_TRUE(XdoTool({"key", "ctrl+s"}));
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, "Save Form As:") != 0; }))
      << "the Save dialog did not show";
  ASSERT_TRUE(XdoTool({"key", "ctrl+a"}));
  ASSERT_TRUE(XdoTool({"type", "--delay", "20", name}));
  ASSERT_TRUE(XdoTool({"key", "Return"}));
  std::string saved;
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] {
    saved = FileBelow(both.home, name);
    return !saved.empty();
  })) << "the layout was not written";
  EXPECT_EQ(std::filesystem::path(saved).parent_path().filename(), "Forms");
  std::string error;
  bool readable = false;
  // The file is renamed into place whole: read it once it is there.
  Within(std::chrono::seconds(10), [&] {
    Owned<CXDataFile> file(new CXDataFile(saved.c_str()));
    readable = ReadFormLayout(*file, read, false, error);
    return readable;
  });
  ASSERT_TRUE(readable) << error;
}

TEST(FormsDesignerOnDisplayTest, ARectangleDrawnInANewInvoiceIsSavedInItsLayoutFile) {
  BV_REQUIRE_X_DISPLAY();
  if (!HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));

  // The twin's designer gives the places: the rectangle tool, two points of the form, a
  // point below them for a text and the text tool (item 8).
  std::vector<Point> places;
  ASSERT_NO_FATAL_FAILURE(PlacesInTwin(both, 4, {{40, 30}, {160, 90}, {40, 150}}, places, {8}));
  const Point toolAt = places[0], from = places[1], to = places[2];
  const std::vector<Point> textPlaces{places[4], places[3]};

  ASSERT_NO_FATAL_FAILURE(NewInvoiceFromMenus(both));
  std::vector<std::string> click = At(both.frame, toolAt);
  click.insert(click.end(), {"click", "1"});
  ASSERT_TRUE(XdoTool(click));
  ASSERT_NO_FATAL_FAILURE(DragOnDisplay(both.frame, from, to));

  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS"))
    if (std::unique_ptr<ImageSurface> shot = Grab(both.frame))
      std::ofstream(std::string(keep) + "/forms-designer-display.png", std::ios::binary) << shot->EncodePNG();
  // Edit > Forms Design > Visibility...: Always Invisible for the new rectangle.
  for (const char* key : {"alt+e", "f", "v"}) ASSERT_TRUE(XdoTool({"key", key}));
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, "Object Visibility") != 0; }))
      << "the Object Visibility window did not open";
  // Down moves to "Always Invisible", Space chooses it, Return is OK.
  for (const char* key : {"Down", "space", "Return"}) ASSERT_TRUE(XdoTool({"key", "--delay", "50", key}));
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, "Object Visibility") == 0; }));

  // A text typed in place over two lines, ended with Enter (the keypad's).
  for (const Point& p : textPlaces) {
    click = At(both.frame, p);
    click.insert(click.end(), {"click", "1"});
    ASSERT_TRUE(XdoTool(click));
  }
  ASSERT_TRUE(XdoTool({"sleep", "0.5"}));
  ASSERT_TRUE(XdoTool({"type", "--delay", "40", "Tax"}));
  ASSERT_TRUE(XdoTool({"key", "--delay", "80", "Return"}));
  ASSERT_TRUE(XdoTool({"type", "--delay", "40", "Invoice"}));
  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS"))
    if (std::unique_ptr<ImageSurface> shot = Grab(both.frame))
      std::ofstream(std::string(keep) + "/forms-designer-text-display.png", std::ios::binary) << shot->EncodePNG();
  ASSERT_TRUE(XdoTool({"key", "--delay", "80", "KP_Enter"}));

  FormLayout read;
  ASSERT_NO_FATAL_FAILURE(SaveAndReadBack(both, "Display Form.invc", read));
  EXPECT_EQ(read.fileType, MakeFourCharCode("INVC"));
  ASSERT_EQ(read.sections.size(), 1u);
  ASSERT_EQ(read.sections[0].size(), 2u);
  const auto* text = dynamic_cast<const CTextItem*>(read.sections[0][1].get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "Tax\rInvoice");
  EXPECT_EQ(text->rect.top, 150);
  EXPECT_GE(text->rect.bottom - text->rect.top, 2 * 12) << "two lines of a 12-point text";
  const CFormItem& rectangle = *read.sections[0][0];
  EXPECT_EQ(rectangle.kind, kFormRectItem);
  EXPECT_NEAR(rectangle.rect.left, 40, 1);
  EXPECT_NEAR(rectangle.rect.top, 30, 1);
  EXPECT_NEAR(rectangle.rect.right, 160, 1);
  EXPECT_NEAR(rectangle.rect.bottom, 90, 1);
  EXPECT_EQ(rectangle.invisible, 1) << "made invisible in the Object Visibility window";

  ASSERT_TRUE(XdoTool({"key", "ctrl+w"}));
  ExitSampleAndTwin(both);
}

// A list drawn with the list tool, double-clicked to edit its columns, given two new
// columns with Ctrl+N (Edit > New, the column editor's New) and closed by a click outside:
// the saved list has three columns that fill it.
TEST(FormsDesignerOnDisplayTest, ColumnsAddedInTheListEditorAreSaved) {
  BV_REQUIRE_X_DISPLAY();
  if (!HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));

  // The list tool (item 11), the list's corners, a point inside it and one outside.
  std::vector<Point> places;
  ASSERT_NO_FATAL_FAILURE(PlacesInTwin(both, 11, {{40, 30}, {300, 130}, {120, 90}, {200, 400}}, places));
  const Point toolAt = places[0], from = places[1], to = places[2], inside = places[3], outside = places[4];

  ASSERT_NO_FATAL_FAILURE(NewInvoiceFromMenus(both));
  std::vector<std::string> click = At(both.frame, toolAt);
  click.insert(click.end(), {"click", "1"});
  ASSERT_TRUE(XdoTool(click));
  ASSERT_NO_FATAL_FAILURE(DragOnDisplay(both.frame, from, to));
  std::vector<std::string> twice = At(both.frame, inside);
  twice.insert(twice.end(), {"click", "--repeat", "2", "--delay", "80", "1"});
  ASSERT_TRUE(XdoTool(twice));
  ASSERT_TRUE(XdoTool({"sleep", "0.5"}));
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(XdoTool({"key", "--delay", "100", "ctrl+n"}));
  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS"))
    if (std::unique_ptr<ImageSurface> shot = Grab(both.frame))
      std::ofstream(std::string(keep) + "/list-editor-display.png", std::ios::binary) << shot->EncodePNG();
  click = At(both.frame, outside);
  click.insert(click.end(), {"click", "1"});
  ASSERT_TRUE(XdoTool(click));

  FormLayout read;
  ASSERT_NO_FATAL_FAILURE(SaveAndReadBack(both, "Display List.invc", read));
  ASSERT_EQ(read.sections.size(), 1u);
  ASSERT_EQ(read.sections[0].size(), 1u);
  const auto* list = dynamic_cast<const CListItem*>(read.sections[0][0].get());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->columns.size(), 3u);
  EXPECT_EQ(list->columns[2].name, "Column3");
  std::int32_t total = 0;
  for (const CListColumn& column : list->columns) total += column.width;
  EXPECT_NEAR(list->rect.right - list->rect.left, 260, 1);
  EXPECT_EQ(total, list->rect.right - list->rect.left) << "closing the editor fits the list to its columns";

  ASSERT_TRUE(XdoTool({"key", "ctrl+w"}));
  ExitSampleAndTwin(both);
}

}  // namespace

// The window layout designer on the headless host: a window of the program's own resources
// opened in the designer, an item moved and duplicated, the layout saved; the saved file
// reads back as edited and the program builds the window from it.
#include "ui/designer/forms_doc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/toolkit_books_port.h"
#include "controls/edit_text.h"
#include "controls/form_items.h"
#include "controls/static_text.h"
#include "controls/x_button.h"
#include "platform/testing/scoped_data_home.h"
#include "platform/ui_port.h"
#include "ui/designer/forms_pane.h"
#include "ui/designer/item_properties.h"
#include "ui/designer/palette.h"
#include "ui/designer/program_layouts.h"
#include "ui/framework/bartender.h"
#include "ui/framework/context_menu.h"
#include "ui/framework/find_text.h"
#include "ui/framework/form_resource.h"
#include "ui/framework/framework_test_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int16_t kGoToPage = 3002;  // "Go": B_OK, B_CANCEL, S_PAGE, E_PAGE

// Gives each test a data home of its own, so a layout exported or saved by one test is not found
// by the next. The tests hold items by index and look them up with IndexOf, because clearing or
// duplicating items can move the elements of the vector.
class FormsDocTest : public FrameworkTest {
 protected:
  // The base fixture is set up first, because the item kinds and toolkit books are installed into
  // the framework it starts. The folder in data is known only once home has been built.
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
    InstallProgramToolkitBooks();  // layouts are written by the program's rule for named files
    home.emplace("forms_doc");
    data = home->folder;
  }
  void TearDown() override {
    // The folder goes last, after the framework that may still have documents open on files in it.
    // The built-in layouts have to be registered again because a save puts the edited layout into
    // use for the whole program, where a later test would otherwise meet it.
    FrameworkTest::TearDown();
    RegisterWindowResources();  // the built-in layouts again
    home.reset();
  }

  // Binary mode keeps tabs and line ends as they were written, since the tests compare exact
  // bytes. A file that cannot be opened reads as an empty string, so the failure shows up in the
  // comparison.
  static std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Gives the first item with the identifier, or -1 when there is none. The callers cast the
  // result to an unsigned index, so the -1 must be checked wherever the item may be absent.
  static int IndexOf(const DesignerLayout& layout, const std::string& id) {
    for (std::size_t i = 0; i < layout.items.size(); ++i)
      if (layout.items[i].item.itemID == id) return int(i);
    return -1;
  }

  // Optional so that SetUp and TearDown decide when the folder comes and goes, rather than the
  // constructor and destructor of the fixture.
  std::optional<ScopedDataHome> home;
  fs::path data;
};

TEST_F(FormsDocTest, AnEditedWindowOfTheProgramIsSavedAndTheProgramShowsIt) {
  const std::string path = ExportProgramLayout(kGoToPage);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(fs::path(path).filename(), "F_GOTOPAGE.form");
  CFormsDoc* doc = OpenFormsDocument(path);
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(doc->pane, nullptr);
  ws.RunUntilIdle();
  // A reference to the pane's own layout, so the expectations below see every later edit without
  // fetching it again.
  DesignerLayout& layout = doc->pane->layout;
  ASSERT_EQ(layout.items.size(), 4u);
  EXPECT_EQ(layout.CountSelected(), 0);
  EXPECT_EQ(OpenFormsDocument(path), doc) << "a second open brings the same designer forward";

  // Drag the OK button 30 pixels left and 40 down; duplicate it.
  const int ok = IndexOf(layout, "B_OK");
  // A copy, since the frame in the layout changes with the drag.
  const Rect before = layout.items[std::size_t(ok)].frame;
  // Near the top left of the button, well away from the grow handle in its bottom right corner, so
  // that the press starts a move and not a resize.
  const Point grab{before.left + 10, before.top + 5};
  doc->pane->Press(grab, false);
  // The drag comes in two steps of (-15, 20). Each step moves the item by the difference from the
  // last point, and Release makes the second one itself, which gives (-30, 40) in all.
  doc->pane->Drag({grab.x - 15, grab.y + 20});
  doc->pane->Release({grab.x - 30, grab.y + 40});
  EXPECT_EQ(layout.items[std::size_t(ok)].frame, before.Offset(-30, 40));
  EXPECT_TRUE(doc->modified);
  doc->pane->DoCommand(kDesignDuplicate);
  ASSERT_EQ(layout.items.size(), 5u);
  // The copy goes to the end of the list, so the indexes of the other items still hold, and it
  // takes the original's identifier with a number added to keep the two apart.
  EXPECT_EQ(layout.items[4].item.itemID, "B_OK1");
  ws.RunUntilIdle();
  ImageSurface* image = ws.GetWindowImage(frame);
  ASSERT_NE(image, nullptr);
  ExpectGolden(*image, "designer_go_to_page", "ui/designer");

  doc->DoCommand(5);  // Save
  EXPECT_FALSE(doc->modified);
  FormFile saved;
  std::string error;
  std::ifstream in(path, std::ios::binary);
  // The file is read back with the program's own reader, so the test covers the written form as
  // well as the items in memory.
  ASSERT_TRUE(ReadFormFile(std::string(std::istreambuf_iterator<char>(in), {}), saved, error)) << error;
  EXPECT_EQ(saved.items, layout.Templates());
  EXPECT_EQ(saved.header.form.numitems, 5);
  // The script beside the layout ties the file to window 3002, which is how the program finds the
  // edited layout when it asks for that window.
  EXPECT_EQ(Read(fs::path(path).parent_path() / "layouts.rc"), "3002\tform\t\"F_GOTOPAGE.form\"\n")
      << "the window keeps its own id";
  EXPECT_TRUE(fs::exists(fs::path(path).parent_path() / "QD Resource Files" / "Headers" / "F_GOTOPAGE.h"));

  // The program now builds the window from the edited layout.
  FormHeader header;
  std::vector<CTemplate> items;
  // No restart or reload stands between the save and this call: saving alone has to put the new
  // layout into use.
  ASSERT_EQ(LoadFormResource(kGoToPage, header, items), noErr);
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[std::size_t(ok)].bounds.left, saved.items[std::size_t(ok)].bounds.left);
  EXPECT_EQ(items[4].itemID, "B_OK1");
  doc->Close(false);
}

TEST_F(FormsDocTest, AStaticTextMadeAnEditTextInItsPropertiesTakesTheFieldsFrame) {
  CFormsDoc* doc = OpenFormsDocument(ExportProgramLayout(kGoToPage));
  ASSERT_NE(doc, nullptr);
  DesignerLayout& layout = doc->pane->layout;
  const int label = IndexOf(layout, "S_PAGE");
  // Item Properties works on a single selected item, so the label is selected alone first.
  layout.ClickItem(label, false);
  const Rect before = layout.items[std::size_t(label)].frame;
  // The last function opens the properties window and the first one answers it, so the edit runs
  // from opening to closing within this one call.
  const bool changed = RunAnswering<CEditTemplate>(
      [](CEditTemplate& w) {
        w.SetPopupItem(CEditTemplate::kKind, 8);
        // Setting the popup only changes its value. The hit is what tells the window that a choice
        // was made, as a user's click would.
        w.ItemHit(CEditTemplate::kKind);
        w.HitDefaultButton();
      },
      VK_RETURN, [&] { return doc->EditSelectedItem(); });
  ASSERT_TRUE(changed);
  // An edit text reaches 2 layout units further than a static text on each side. At a scale of 1.5
  // the edge is 3 pixels, so a label from 100 to 200 becomes a field from 97 to 203.
  const std::int32_t edge = std::int32_t(std::lround(2 * layout.scale));
  EXPECT_EQ(layout.items[std::size_t(label)].item.kind, 8);
  EXPECT_EQ(layout.items[std::size_t(label)].frame,
            (Rect{before.left - edge, before.top - edge, before.right + edge, before.bottom + edge}));
  EXPECT_TRUE(doc->modified);
  // The edit is not meant to be kept. With the mark cleared, the document closes as one without
  // changes.
  doc->modified = false;
  doc->Close(false);
}

TEST_F(FormsDocTest, ThePaletteEditsTheWindowSettingsAndSendsTheDesignersCommands) {
  CFormsDoc* doc = OpenFormsDocument(ExportProgramLayout(kGoToPage));
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(doc->palette, nullptr);
  CEditWindow& palette = *doc->palette;
  DesignerLayout& layout = doc->pane->layout;
  EXPECT_EQ(palette.GetTextString(CEditWindow::kName), "F_GOTOPAGE");
  EXPECT_EQ(palette.GetPopupItem(CEditWindow::kWindowType), 2) << "kind 5 is a modal dialog";

  palette.SetTextString(CEditWindow::kTitle, "Go to a page");
  // Here too the value is set first and the hit follows, since the palette passes a setting on to
  // the document when its item is hit.
  palette.ItemHit(CEditWindow::kTitle);
  palette.SetChecked(CEditWindow::kGrowable, true);
  palette.ItemHit(CEditWindow::kGrowable);
  EXPECT_TRUE(doc->modified);
  EXPECT_EQ(doc->file.header.form.title, "Go to a page");
  EXPECT_EQ(doc->file.header.form.flags, 0x08 | 0x04) << "the boxes rebuild the flags";

  palette.ItemHit(24);  // Add Control
  ASSERT_EQ(layout.items.size(), 5u);
  EXPECT_EQ(layout.items[4].item.title, "Title");
  // The settings that follow apply to the selection, so S_PAGE is selected in place of whatever
  // was selected before.
  layout.ClickItem(IndexOf(layout, "S_PAGE"), false);
  palette.SetChecked(CEditWindow::kBold, true);
  palette.ItemHit(CEditWindow::kBold);
  EXPECT_EQ(layout.items[std::size_t(IndexOf(layout, "S_PAGE"))].item.fontstyle, 1);
  // The layer menu below its button: its fifth entry is layer 4.
  for (int i = 0; i < 5; ++i) host.Key(VK_DOWN, 0, 10);
  // The keys are queued before the hit, because the menu opens and waits for its answer inside
  // ItemHit. The entries start at layer 0, so five presses of Down reach layer 4.
  host.Key(VK_RETURN, '\r', 10);
  palette.ItemHit(CEditWindow::kSetLayer);
  EXPECT_EQ(layout.items[std::size_t(IndexOf(layout, "S_PAGE"))].item.layer, 4);
  host.Key(VK_DOWN, 0, 10);  // Fixed Top, then Fixed Bottom
  host.Key(VK_DOWN, 0, 10);
  host.Key(VK_RETURN, '\r', 10);
  palette.ItemHit(CEditWindow::kSetVSizing);
  // The stored value is not the position in the menu: the second entry stores 3.
  EXPECT_EQ(layout.items[std::size_t(IndexOf(layout, "S_PAGE"))].item.vSizing, 3);
  host.Key(VK_ESCAPE, 27, 10);
  palette.ItemHit(CEditWindow::kSetHSizing);
  EXPECT_EQ(layout.items[std::size_t(IndexOf(layout, "S_PAGE"))].item.hSizing, 0) << "Escape chooses nothing";
  // The button n places after kAllLayers shows layers 0 and n. With 5 the label on layer 4
  // disappears, and with 4 it comes back.
  palette.SelectRadio(CEditWindow::kAllLayers + 5);
  palette.ItemHit(CEditWindow::kAllLayers + 5);
  EXPECT_FALSE(layout.Shown(layout.items[std::size_t(IndexOf(layout, "S_PAGE"))])) << "layer 4 hidden";
  palette.SelectRadio(CEditWindow::kAllLayers + 4);
  palette.ItemHit(CEditWindow::kAllLayers + 4);
  EXPECT_TRUE(layout.Shown(layout.items[std::size_t(IndexOf(layout, "S_PAGE"))])) << "layers 0 and 4 shown";

  ASSERT_TRUE(doc->SaveDocument());
  FormFile saved;
  std::string error;
  ASSERT_TRUE(ReadFormFile(Read(doc->path), saved, error));
  EXPECT_EQ(saved.header.form.title, "Go to a page");
  EXPECT_EQ(saved.items.size(), 5u);
  doc->Close(false);
  // The settings belong to the program and not to the document, so closing the designer does not
  // reset them. Later tests count on the defaults.
  TheDesignerSettings() = DesignerSettings();
}

// Each item shows as the real control its window makes of it, kept hidden so that it takes
// nothing: a click on the OK button's place selects the item and presses no button (the
// designer stays open), and a changed title rebuilds the control.
TEST_F(FormsDocTest, ItemsShowTheirRealControlsWhichTakeNoInput) {
  const std::string path = ExportProgramLayout(kGoToPage);
  CFormsDoc* doc = OpenFormsDocument(path);
  ASSERT_NE(doc, nullptr);
  ws.RunUntilIdle();
  CFormsPane& pane = *doc->pane;
  DesignerLayout& layout = pane.layout;
  // Pairs each item with a check of the control it should show as. Only B_OK may be the default
  // button.
  const struct {
    const char* id;
    bool (*isItsControl)(CPane*);
  } kCases[] = {
      {"B_OK", [](CPane* c) { auto* b = dynamic_cast<CXOButton*>(c); return b && b->isDefault && b->command == kItemHitBit; }},
      {"B_CANCEL", [](CPane* c) { auto* b = dynamic_cast<CXOButton*>(c); return b && !b->isDefault; }},
      {"S_PAGE", [](CPane* c) { return dynamic_cast<CXStaticText*>(c) != nullptr; }},
      {"E_PAGE", [](CPane* c) { return dynamic_cast<CXEditText*>(c) != nullptr; }},
  };
  for (const auto& c : kCases) {
    const int index = IndexOf(layout, c.id);
    ASSERT_GE(index, 0) << c.id;
    // The control is made on demand, so this does not depend on the item having been drawn.
    CPane* control = pane.ItemControl(std::size_t(index));
    ASSERT_NE(control, nullptr) << c.id;
    EXPECT_TRUE(c.isItsControl(control)) << c.id;
    EXPECT_FALSE(control->IsVisible()) << c.id << " takes no input of its own";
    const Rect place = layout.items[std::size_t(index)].frame;
    EXPECT_EQ(control->frame.Offset(-control->originH, -control->originV).Width(), place.Width()) << c.id;
  }

  const int ok = IndexOf(layout, "B_OK");
  const Rect before = layout.items[std::size_t(ok)].frame;
  // Item frames are in layout coordinates. Taking the origin off gives the place in the pane, the
  // reverse of what DoClick does with a click.
  const Rect f = before.Offset(-pane.originH, -pane.originV);
  // The click goes through the host and the window instead of straight to Press, because the test
  // is about who receives it: the pane or the button lying at that place.
  host.Click(ws.ClientToScreen(doc->window->hwnd, {f.left + 10, (f.top + f.bottom) / 2}), 1, 10);
  RunScriptedInput();
  EXPECT_TRUE(layout.items[std::size_t(ok)].Selected());
  EXPECT_EQ(layout.items[std::size_t(ok)].frame, before) << "a click without a move moves nothing";
  // A press and release at one point only reports a selection. No change is posted, so nothing
  // marks the document.
  EXPECT_FALSE(doc->modified);
  EXPECT_EQ(layout.CountSelected(), 1);
  EXPECT_EQ(FindFormsDocument(path), doc) << "the OK button closed nothing";

  // The title is set behind the pane's back, without any notice. ItemControl finds the difference
  // itself by comparing the item with the copy it kept.
  layout.items[std::size_t(ok)].item.title = "Show";
  auto* rebuilt = dynamic_cast<CXOButton*>(pane.ItemControl(std::size_t(ok)));
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(rebuilt->GetTitle(), "Show");
  doc->Close(false);
}

TEST_F(FormsDocTest, ShowZOrderAndShowIdentLabelTheItems) {
  // Set before the designer opens, so that the first drawing already carries the labels.
  TheDesignerSettings().showZOrder = TheDesignerSettings().showIdent = true;
  CFormsDoc* doc = OpenFormsDocument(ExportProgramLayout(kGoToPage));
  ASSERT_NE(doc, nullptr);
  ws.RunUntilIdle();
  ImageSurface* image = ws.GetWindowImage(frame);
  ASSERT_NE(image, nullptr);
  ExpectGolden(*image, "designer_numbers_and_ids", "ui/designer");
  doc->Close(false);
  TheDesignerSettings() = DesignerSettings();
}

TEST_F(FormsDocTest, UndoPutsTheLastChangeBackAndRedoMakesItAgain) {
  CFormsDoc* doc = OpenFormsDocument(ExportProgramLayout(kGoToPage));
  ASSERT_NE(doc, nullptr);
  DesignerLayout& layout = doc->pane->layout;
  const int ok = IndexOf(layout, "B_OK");
  const Rect before = layout.items[std::size_t(ok)].frame;
  const Point grab{before.left + 10, before.top + 5};
  // The press also selects the button, which is what the Clear below removes.
  doc->pane->Press(grab, false, true);  // Ctrl held: no snapping
  doc->pane->Release({grab.x + 7, grab.y + 3});
  doc->pane->DoCommand(kDesignClear);
  EXPECT_EQ(layout.items.size(), 3u);
  EXPECT_EQ(UndoItemText(doc->undo.LastTask(), doc->undo.Undone()), "Undo Clear");

  // The undo puts the whole list back, so B_OK is at its old index again, with the frame it had
  // after the move.
  doc->DoCommand(kUndoCommand);
  ASSERT_EQ(layout.items.size(), 4u);
  EXPECT_EQ(layout.items[std::size_t(ok)].frame, before.Offset(7, 3)) << "only the last change is undone";
  // Only one change is kept. A second Undo therefore makes the Clear again instead of going back
  // to the move.
  doc->DoCommand(kUndoCommand);
  EXPECT_EQ(layout.items.size(), 3u) << "redone";
  doc->modified = false;
  doc->Close(false);
}

TEST_F(FormsDocTest, AFileThatIsNoLayoutOpensNoDesigner) {
  const fs::path path = data / "broken.form";
  std::ofstream(path, std::ios::binary) << "not a layout";
  EXPECT_EQ(OpenFormsDocument(path.string()), nullptr);
  // The failed open must leave no half-made document behind that a later search could find.
  EXPECT_EQ(FindFormsDocument(path.string()), nullptr);
  // A layout the script lists but which cannot be read is not used.
  const std::string folder = ProgramLayoutsFolder();
  // The script names the window the other tests edit, so the file is really looked at and turned
  // down for its content.
  std::ofstream(folder + "layouts.rc", std::ios::binary) << "3002\tform\t\"broken.form\"\n";
  fs::copy_file(path, folder + "broken.form");
  // The result counts the layouts taken into use. The only one listed cannot be read, so it is 0.
  EXPECT_EQ(InstallProgramLayouts(), 0);
}

// A layout saved at a path holding a symbolic link is refused: the link and the file it
// points to stay as they were, the document keeps its own file and the alert says why.
TEST_F(FormsDocTest, ASaveOverASymbolicLinkIsRefusedAndChangesNothing) {
  CFormsDoc* doc = OpenFormsDocument(ExportProgramLayout(kGoToPage));
  ASSERT_NE(doc, nullptr);
  const std::string own = doc->path;
  const fs::path target = data / "elsewhere.txt", link = data / "linked.form";
  std::ofstream(target) << "kept";
  fs::create_symlink(target, link);
  // Counted beforehand, so that the check below sees only the alert of this save.
  const std::size_t alerts = TheHeadlessUIPort().Alerts().size();
  EXPECT_FALSE(doc->SaveDocumentTo(link.string()));
  EXPECT_EQ(doc->path, own);
  EXPECT_EQ(Read(target), "kept");
  EXPECT_TRUE(fs::is_symlink(link));
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), alerts + 1);
  EXPECT_NE(TheHeadlessUIPort().Alerts().back().detail, "The file could not be written.")
      << "the refusal names what stands at the path";
  doc->Close(false);
}

// Save As moves the document to the new file; Revert reads its file again; Find types a
// text into the Find window and Find Again goes on with it.
TEST_F(FormsDocTest, SaveAsRevertAndFindWorkOnTheDocumentsFile) {
  CFormsDoc* doc = OpenFormsDocument(ExportProgramLayout(kGoToPage));
  ASSERT_NE(doc, nullptr);
  DesignerLayout& layout = doc->pane->layout;
  // The copy gets one item fewer than the exported layout, so the counts below show which of the
  // two files was read.
  layout.ClickItem(IndexOf(layout, "B_CANCEL"), false);
  doc->pane->DoCommand(kDesignClear);
  const std::string copy = (data / "copy.form").string();
  ASSERT_TRUE(doc->SaveDocumentTo(copy));
  EXPECT_EQ(doc->path, copy);
  EXPECT_EQ(FindFormsDocument(copy), doc);
  FormFile saved;
  std::string error;
  ASSERT_TRUE(ReadFormFile(Read(copy), saved, error)) << error;
  EXPECT_EQ(saved.items.size(), 3u);

  doc->pane->DoCommand(kDesignSelectAll);
  doc->pane->DoCommand(kDesignClear);
  EXPECT_TRUE(doc->modified);
  // The answer is queued first, since the command asks its question and waits for it before
  // returning.
  TheHeadlessUIPort().QueueAnswer(2);  // No
  doc->DoCommand(7);
  EXPECT_TRUE(layout.items.empty());
  TheHeadlessUIPort().QueueAnswer(1);  // Yes
  doc->DoCommand(7);
  // Three items and not four: after Save As the document reverts to its new file, not to the one
  // it was opened from.
  EXPECT_EQ(layout.items.size(), 3u) << "the saved copy read again";
  EXPECT_FALSE(doc->modified);

  const bool found = RunAnswering<CFindText>(
      [](CFindText& w) {
        w.SetTextString(1, "page");
        w.HitDefaultButton();
      },
      VK_RETURN, [&] {
        doc->DoCommand(3007);
        return layout.CountSelected() == 1;
      });
  ASSERT_TRUE(found);
  EXPECT_EQ(SharedFindText(), "page");
  EXPECT_EQ(layout.items[std::size_t(layout.FirstSelected())].item.itemID, "S_PAGE");
  // The search goes on after the selected item, so it reaches E_PAGE and does not stop at S_PAGE
  // again. It uses the remembered text and opens no window.
  doc->DoCommand(3028);  // Find Again
  EXPECT_EQ(layout.items[std::size_t(layout.FirstSelected())].item.itemID, "E_PAGE");

  // The item header as the layout stands, beside the file.
  const std::string header = doc->WriteItemHeader();
  // The header takes its name from the form, not from copy.form, but its folder from the layout
  // file.
  EXPECT_EQ(header, (data / "F_GOTOPAGE.h").string());
  EXPECT_NE(Read(header).find("#define\tF_GOTOPAGE\t29293\n"), std::string::npos);
  EXPECT_NE(Read(header).find("#define\tE_PAGE\t3\t"), std::string::npos) << "B_CANCEL cleared: E_PAGE is item 3";
  doc->Close(false);
}

TEST_F(FormsDocTest, TheRightClickMenuAndTheDefinitionButtonsActOnTheSelection) {
  CFormsDoc* doc = OpenFormsDocument(ExportProgramLayout(kGoToPage));
  ASSERT_NE(doc, nullptr);
  DesignerLayout& layout = doc->pane->layout;
  layout.ClickItem(IndexOf(layout, "E_PAGE"), false);
  // The menu leaves out commands that are not enabled, so their state has to be brought up to date
  // first, as ShowContextMenu does.
  gBartender->UpdateMenus();
  auto* menu = new CContextMenu;
  doc->pane->AddContextMenuItems(*menu);
  EXPECT_EQ(menu->Describe(), "Cu&t;&Copy;-;Select &All;-;Duplicate Control") << "Paste: the clipboard is empty";
  menu->Dispose();

  doc->palette->ItemHit(45);  // Copy Selection Defs
  // The identifiers of the selection, closed by a 0 that marks the end of the array.
  EXPECT_EQ(gControls->Clipboard().GetText(), "static short sublayerE_PAGE[] = { E_PAGE, 0 };\n");
  doc->pane->DoCommand(2062);  // layer 2
  doc->palette->ItemHit(46);  // Copy Layer Defs
  EXPECT_EQ(gControls->Clipboard().GetText(), "static short layer2[] = { E_PAGE, 0 };\n");
  doc->modified = false;
  doc->Close(false);
}

// A drag that brings the Cancel button's left edge within 2 pixels of the OK button's snaps
// it back onto that edge, with a guide while the button is held; with Ctrl it moves freely.
TEST_F(FormsDocTest, DraggingSnapsToTheEdgeOfAnotherItemUnlessCtrlIsHeld) {
  CFormsDoc* doc = OpenFormsDocument(ExportProgramLayout(kGoToPage));
  ASSERT_NE(doc, nullptr);
  DesignerLayout& layout = doc->pane->layout;
  const int cancel = IndexOf(layout, "B_CANCEL");
  const Rect before = layout.items[std::size_t(cancel)].frame;
  // Snapping goes by the alignment rectangle, which need not be the same as the item's frame.
  const std::int32_t okLeft = layout.AlignRect(layout.items[std::size_t(IndexOf(layout, "B_OK"))]).left;
  ASSERT_EQ(layout.AlignRect(layout.items[std::size_t(cancel)]).left, okLeft) << "the two buttons line up";
  const Point grab{before.left + 10, before.top + 5};
  doc->pane->Press(grab, false);
  // The pointer is 2 pixels off, yet the button stays where it was, since the snapped point is the
  // one it was pressed at.
  doc->pane->Drag({grab.x + 2, grab.y});
  EXPECT_EQ(layout.items[std::size_t(cancel)].frame, before);
  EXPECT_EQ(layout.guides.v1, okLeft);
  doc->pane->Release({grab.x + 2, grab.y});
  EXPECT_EQ(layout.guides, DesignerGuides{}) << "no guide once the button is up";
  // The same gesture again from the same frame, as the first one moved nothing. Ctrl is read at
  // the press and holds until the release.
  doc->pane->Press(grab, false, true);
  doc->pane->Release({grab.x + 2, grab.y});
  EXPECT_EQ(layout.items[std::size_t(cancel)].frame, before.Offset(2, 0));
  doc->modified = false;
  doc->Close(false);
}

}  // namespace

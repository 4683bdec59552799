// The report preferences window and the Custom Control window over the sample on the
// headless host: Settings of the designer edits a report's flags and custom controls, Save
// keeps them in the file, and a run of the file asks for them on its settings dialog and
// hands the chosen value to the report; the flags map to the window's items both ways;
// controls are added, defined, removed and dragged into order on a working copy that
// Cancel discards; the definition window lays itself out by kind and refuses definitions
// the settings dialog could not use; dropping the transaction format and the Reports-menu
// listing reach the report and its file; Set Help Text keeps the description; the analysis
// form adds privilege controls and keeps only the run-on-server bit.
#include "reportwin/report_preferences_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "controls/edit_text.h"
#include "controls/goto_page.h"
#include "dialogs/list_drag_test_util.h"
#include "output/preview_shower.h"
#include "platform/ui_port.h"
#include "records/privileges.h"
#include "reports/interp/report_run_test_util.h"
#include "reports/report_file.h"
#include "reports/run/report_run.h"
#include "reportwin/chain_window.h"
#include "reportwin/custom_control_form.h"
#include "reportwin/custom_control_panel.h"
#include "reportwin/report_designer.h"
#include "reportwin/report_document_windows.h"
#include "dialogs/report_folder_test_fixture.h"
#include "reportwin/report_settings_dialog.h"
#include "script/compiler/native_script.h"
#include "script/parser.h"
#include "script/parser_test_util.h"
#include "storage/plugin_folders.h"
#include "ui/framework/bartender.h"

namespace {

namespace fs = std::filesystem;
using P = CRepExpertPrefs;
using C = CCustomControlForm;
using interp_test::MakeColumn;
using interp_test::MakePart;

// Holds the bytes of the last spool file shown. The preview hook captures nothing and can reach
// the test only through a variable like this one.
std::string gPreviewed;

// A report whose heading prints its ShowZero variable.
CReportDocument ShowZeroReport() {
  CReportDocument report;
  report.reportFlags = kNewReportFlags;
  report.columns = {MakeColumn(0, "Code", "", 120)};
  // The heading joins a fixed text with the variable, so the printed output reveals the value that
  // the run gave to ShowZero.
  report.parts = {MakePart(kPartHeading, "=`ShowZero is ` + ShowZero")};
  return report;
}

// Fixture that catches report output in memory and drives modal windows from code. A window is
// opened by a call that does not return until it closes, so the helpers take the steps to perform
// inside it as a function, followed by the key that ends it.
class ReportPreferencesTest : public ReportFolderTest {
 protected:
  StTestParser parser;  // the program's parser, made afresh for each test
  void SetUp() override {
    ReportFolderTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be checked
    // here before going on.
    if (HasFatalFailure()) return;
    gPreviewed.clear();
    // Stands in for the preview window: it keeps the spool's bytes, deletes the file and reports
    // success, so a run finishes without anything to close.
    InstallSpoolPreviewShower([](const std::string& spool, const std::string&, float, const std::string&) {
      std::ifstream in(spool, std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      gPreviewed = bytes.str();
      fs::remove(spool);
      return true;
    });
  }
  void TearDown() override {
    // The hook outlives the fixture unless it is removed, and a later test would then write into
    // gPreviewed.
    InstallSpoolPreviewShower(nullptr);
    ReportFolderTest::TearDown();
  }
  // Sends the command that a click on the item produces. It does not change a check box, so tests
  // call SetChecked first and Hit afterwards to run the ItemHit logic.
  static void Hit(CForm& form, std::int16_t item) { form.DoCommand(std::int32_t(kItemHitBit | std::uint32_t(item))); }
  // The report window's preferences, answered by key after act; whether OK closed them.
  bool Prefs(ReportPrefsRequest& prefs, const std::function<void(P&)>& act, int key = VK_RETURN) {
    // The result is true when OK closed the window; passing VK_ESCAPE as the key cancels it
    // instead.
    return RunAnswering<P>(act, key, [&] { return EditReportPreferences(prefs); });
  }
  // The definition window on control, answered by key after act.
  bool Define(CCustomControl& control, const std::function<void(C&)>& act, int key = VK_RETURN) {
    return RunAnswering<C>(act, key, [&] { return EditCustomControl(control); });
  }
  void ExpectPicture(CForm& form, const std::string& name) {
    // Pending painting has to finish first, or the picture could show the window before its last
    // change.
    ws.RunUntilIdle();
    ImageSurface* picture = ws.GetWindowImage(form.window->hwnd);
    // Returns from this helper only; the calling test carries on and is marked as failed.
    ASSERT_NE(picture, nullptr);
    ExpectGolden(*picture, name, "reportwin");
  }
};

TEST_F(ReportPreferencesTest, SettingsOfTheDesignerReachTheFileAndTheRunAsksForTheNewControl) {
  const std::string path = reports + "/Zeroes.crep";
  // The designer opens a report by path, so the sample has to exist as a file first.
  ASSERT_EQ(SaveReportFile(ShowZeroReport(), path), noErr);
  CRGForm* designer = OpenReportDocumentWindow(path);
  ASSERT_NE(designer, nullptr);
  // Menu commands get their enabled state in UpdateMenus, so it runs before the state is checked.
  designer->UpdateMenus();
  EXPECT_TRUE(IsMenuCommandEnabled(kDesignerSettings));

  EXPECT_TRUE(RunAnswering<P>(
      [&](P& prefs) {
        EXPECT_EQ(CWindow::GetTitle(prefs.window), "Report Prefs");
        EXPECT_TRUE(prefs.IsSet(P::R_PER2));
        EXPECT_TRUE(prefs.IsSet(P::C_MENU)) << "a .crep file is listed in the Reports menu";
        prefs.SelectRadio(P::R_PER1);
        prefs.SetChecked(P::C_CUSTOM, true);
        // Ticking the box in code does not enable the list; the hit runs the case that enables
        // B_INS1 and L_LIST.
        Hit(prefs, P::C_CUSTOM);
        Hit(prefs, P::B_INS1);
        ASSERT_EQ(prefs.WorkingControls().size(), 1u);
        EXPECT_EQ(prefs.WorkingControls()[0].label, "My Control");
        // A second modal window runs inside the first: B_EDIT opens the definition window for the
        // row that B_INS1 selected, and the outer form waits until it is answered.
        EXPECT_TRUE(RunAnswering<C>(
            [&](C& define) {
              EXPECT_EQ(CWindow::GetTitle(define.window), "Custom Control");
              EXPECT_EQ(define.ChosenKind(), kCustomCheckBox);
              define.SetTextString(C::E_NAME, "ShowZero");
              ExpectPicture(define, "custom_control");
            },
            VK_RETURN,
            [&] {
              prefs.modified = false;  // marked again only when the definition is accepted
              Hit(prefs, P::B_EDIT);
              return prefs.modified;
            }));
        // EditSelected refills the list after an accepted definition, so the row shows the new
        // label at once.
        EXPECT_EQ(prefs.ControlList()->GetText(0, 0), "ShowZero");
        ExpectPicture(prefs, "report_preferences");
      },
      VK_RETURN,
      [&] {
        designer->DoCommand(kDesignerSettings);
        return designer->modified;  // what the designer does with an accepted answer
      }));
  EXPECT_TRUE(designer->modified);
  // The accepted settings are only in the designer's document until Save writes them, and the file
  // is what the rest of the test reads.
  ASSERT_TRUE(designer->Save());
  designer->DoCommand(4);  // Close

  CReportDocument saved;
  ASSERT_EQ(LoadReportFile(path, saved), noErr);
  // The mask 0x0007 keeps the three interval bits. R_PER1 stores 0x0002 and clears the other two,
  // so the remainder must equal kReportOnePeriod exactly.
  EXPECT_EQ(saved.reportFlags & 0x0007, kReportOnePeriod);
  EXPECT_TRUE(saved.reportFlags & kReportCustomSettings);
  ASSERT_EQ(saved.customControls.size(), 1u);
  // Only the label was typed, so the kind is still the check box that B_INS1 creates and the other
  // fields stay empty.
  EXPECT_EQ(saved.customControls[0], (CCustomControl{kCustomCheckBox, "ShowZero", "", "", ""}));

  // The run asks for one period and shows the control; its tick reaches the report.
  bool asked = false;
  RunAnswering<CRGRepSetup>(
      [&](CRGRepSetup& dialog) {
        // Set inside the callback to prove that the settings dialog opened; otherwise the checks
        // in here could be passed over unnoticed.
        asked = true;
        EXPECT_TRUE(dialog.GetPane(CRGRepSetup::M_PER)->shown) << "one period only";
        EXPECT_FALSE(dialog.GetPane(CRGRepSetup::M_FROM)->shown);
        // Item numbers of custom controls are given out by the dialog, so the test asks for the
        // one belonging to the first control, index 0.
        const std::int16_t box = dialog.CustomControls().ItemOf(0);
        ASSERT_GT(box, 0);
        dialog.SetChecked(box, true);
      },
      VK_RETURN, [&] { return RunReportFile(path, nullptr, nullptr); });
  EXPECT_TRUE(asked);
  // A ticked box reaches the report as 1. On failure only the first 2000 characters of the output
  // are printed.
  EXPECT_NE(gPreviewed.find("ShowZero is 1"), std::string::npos) << gPreviewed.substr(0, 2000);
}

// Takes each set of flags through Before and After with no change in between, so a bit read by one
// and not written by the other shows up as a difference.
TEST_F(ReportPreferencesTest, TheFlagsOpenAsTheirItemsSayAndOKGivesThemBack) {
  struct Case {
    std::uint32_t flags;
    std::vector<std::int16_t> on, off;
    // Differs from flags only in the first case: 0x0000 selects R_PER2, and After writes that
    // choice as 0x0001.
    std::uint32_t stored;
  };
  // The third case has 0x0080 and 0x0100 set with the standard settings on, so it fails if the two
  // boxes are not restored after ItemHit ticks them. The fourth keeps 0x1000 only because 0x0020
  // and 0x0040 turn off both boxes that would clear C_NODIALOG.
  const Case cases[] = {
      {0x0000, {P::R_PER2, P::R_ZERO, P::C_TIMEINTERVAL, P::C_STDSETTINGS, P::C_ALLOWBRK, P::C_ALLOWSUB},
       {P::C_STDFONT, P::C_NODIALOG, P::C_RUNONSERVER, P::C_CUSTOM}, 0x0001},
      {0x2000 | 0x0010 | 0x0008 | 0x0002, {P::R_PER1, P::R_BUD, P::C_STDFONT, P::C_RUNONSERVER}, {P::R_ZERO},
       0x2000 | 0x0010 | 0x0008 | 0x0002},
      {0x0400 | 0x0100 | 0x0080 | 0x0004, {P::R_YEAR, P::R_BUDB, P::C_STDSETTINGS}, {P::C_ALLOWBRK, P::C_ALLOWSUB},
       0x0400 | 0x0100 | 0x0080 | 0x0004},
      {0x1000 | 0x0040 | 0x0020 | 0x0001, {P::C_NODIALOG}, {P::C_TIMEINTERVAL, P::C_STDSETTINGS},
       0x1000 | 0x0040 | 0x0020 | 0x0001},
      {0x0200 | 0x0001, {P::C_CUSTOM}, {}, 0x0200 | 0x0001},
  };
  for (const Case& c : cases) {
    // Made afresh for each case, because OK writes into the controls and the format through the
    // request's pointers.
    std::vector<CCustomControl> controls;
    std::optional<std::string> format;
    ReportPrefsRequest prefs{c.flags, false, false, &controls, &format};
    EXPECT_TRUE(Prefs(prefs, [&](P& window) {
      for (std::int16_t item : c.on) EXPECT_TRUE(window.IsSet(item)) << std::hex << c.flags << " item " << item;
      for (std::int16_t item : c.off) EXPECT_FALSE(window.IsSet(item)) << std::hex << c.flags << " item " << item;
    }));
    EXPECT_EQ(prefs.flags, c.stored) << std::hex << c.flags;
  }
}

// Turns the two boxes off one after the other and one back on, checking C_NODIALOG after each
// step.
TEST_F(ReportPreferencesTest, NoOutputOptionsIsOfferedOnlyWithoutTimeIntervalAndStandardSettings) {
  std::vector<CCustomControl> controls;
  std::optional<std::string> format;
  ReportPrefsRequest prefs{0x0001, false, false, &controls, &format};
  EXPECT_TRUE(Prefs(prefs, [&](P& window) {
    const auto active = [&](std::int16_t item) { return window.GetPane(item)->active; };
    // Flags 0x0001 open with the time interval and the standard settings both on.
    EXPECT_FALSE(active(P::C_NODIALOG));
    window.SetChecked(P::C_TIMEINTERVAL, false);
    Hit(window, P::C_TIMEINTERVAL);
    EXPECT_FALSE(active(P::R_PER1)) << "no time interval: its choices are off";
    // One of the two boxes is still on, which is enough to keep the item off.
    EXPECT_FALSE(active(P::C_NODIALOG));
    window.SetChecked(P::C_STDSETTINGS, false);
    Hit(window, P::C_STDSETTINGS);
    // The hit on C_STDSETTINGS clears the two boxes that belong to it, besides disabling them.
    EXPECT_FALSE(window.IsSet(P::C_ALLOWBRK));
    EXPECT_FALSE(active(P::C_ALLOWSUB));
    EXPECT_TRUE(active(P::C_NODIALOG));
    window.SetChecked(P::C_NODIALOG, true);
    // This hit has no case of its own but still ends in EnableNoDialog, which must leave the tick
    // alone while both other boxes are off.
    Hit(window, P::C_NODIALOG);
    window.SetChecked(P::C_TIMEINTERVAL, true);
    Hit(window, P::C_TIMEINTERVAL);
    EXPECT_FALSE(window.IsSet(P::C_NODIALOG)) << "turning either back on clears it";
    EXPECT_FALSE(active(P::C_NODIALOG));
  }));
  // The standard settings are off (0x0040) and took both allow boxes with them (0x0080, 0x0100),
  // which makes 0x01C1. The time interval is back on, so 0x0020 is absent, and 0x1000 went when
  // C_NODIALOG was cleared. Opening with 0x0040 alone and pressing OK would not add the last two
  // bits, as Before restores those boxes.
  EXPECT_EQ(prefs.flags, 0x0001u | 0x0040 | 0x0080 | 0x0100);
}

TEST_F(ReportPreferencesTest, ControlsAreEditedOnACopyThatOKKeepsInTheShownOrderAndCancelDrops) {
  const std::vector<CCustomControl> original = {
      {kCustomCheckBox, "A", "", "1", ""}, {kCustomPopup, "B", "x;y", "", ""}, {kCustomText, "C", "", "", ""}};
  // The request points at this copy, so original stays available for comparison.
  std::vector<CCustomControl> controls = original;
  std::optional<std::string> format;
  ReportPrefsRequest prefs{0x0001, false, false, &controls, &format};

  // Without Custom Settings the list and its buttons are off.
  EXPECT_FALSE(Prefs(
      prefs,
      [&](P& window) {
        EXPECT_FALSE(window.GetPane(P::B_INS1)->active);
        EXPECT_FALSE(window.GetPane(P::B_DEL1)->active);
        // The flags lack 0x0200, so the form opens with C_CUSTOM clear and has to be switched on
        // by hand.
        window.SetChecked(P::C_CUSTOM, true);
        Hit(window, P::C_CUSTOM);
        Hit(window, P::B_INS1);
        // Three original controls and the added one, counted in the working copy; the vector
        // behind the request still has three.
        EXPECT_EQ(window.WorkingControls().size(), 4u);
        EXPECT_TRUE(window.GetPane(P::B_DEL1)->active) << "the new row is selected";
      },
      VK_ESCAPE));
  EXPECT_EQ(controls, original) << "Cancel leaves the report's controls";

  // With 0x0200 set, C_CUSTOM opens ticked and the list can be used without a further hit.
  prefs.flags = 0x0201;
  EXPECT_TRUE(Prefs(prefs, [&](P& window) {
    // Row 1 is B. Deleting it leaves A, C, and inserting appends the new control as row 2, giving
    // A, C, My Control.
    window.ControlList()->selection.SelectRow(1, false, true);
    Hit(window, P::L_LIST);
    Hit(window, P::B_DEL1);
    Hit(window, P::B_INS1);
    // The new control, selected, dragged to the top.
    DragListRow(*window.ControlList(), 2, 0);
    EXPECT_TRUE(window.modified);
    std::vector<std::string> shown;
    for (std::int32_t row = 0; row < window.ControlList()->Rows(); ++row)
      shown.push_back(window.ControlList()->GetText(row, 0));
    // The drag swaps the new control first with C and then with A, so those two keep their order.
    EXPECT_EQ(shown, (std::vector<std::string>{"My Control", "A", "C"}));
  }));
  ASSERT_EQ(controls.size(), 3u);
  EXPECT_EQ(controls[0].label, "My Control");
  // Comparing whole controls shows that the other fields moved along with the label.
  EXPECT_EQ(controls[1], original[0]);
  EXPECT_EQ(controls[2], original[2]);
}

// The same edit is ended once with Escape and once with Return, so only the way of closing can
// explain a different result.
TEST_F(ReportPreferencesTest, ClearingCustomTransFormatDropsTheFormatOnOKOnly) {
  for (int key : {VK_ESCAPE, VK_RETURN}) {
    std::vector<CCustomControl> controls;
    // The text need not be a real report: the form looks only at whether there is a value.
    std::optional<std::string> format = std::string("a report of its own");
    ReportPrefsRequest prefs{0x0001, false, false, &controls, &format};
    Prefs(
        prefs,
        [&](P& window) {
          EXPECT_TRUE(window.IsSet(P::C_CUSTTRANS));
          window.SetChecked(P::C_CUSTTRANS, false);
          // Clearing the box and hitting it only turns B_EDITCT off; the value itself is reset in
          // After.
          Hit(window, P::C_CUSTTRANS);
        },
        key);
    // The format survives the Escape pass and is gone after the Return pass.
    EXPECT_EQ(format.has_value(), key == VK_ESCAPE);
  }
}

// Opens the definition window once for each listed kind and compares the visible items, the
// caption and the client size.
TEST_F(ReportPreferencesTest, TheDefinitionWindowLaysItselfOutForEachKind) {
  struct Case {
    std::int16_t kind;
    // The complete list of visible items among the six examined below; one that is missing here
    // must be hidden.
    std::vector<std::int16_t> shown;
    std::string caption;
    std::int32_t width, height;
  };
  const Case cases[] = {
      {kCustomCheckBox, {C::E_NAME, C::T_NAME}, "", 400, 140},
      {kCustomPopup, {C::E_NAME, C::T_ITEMS, C::T_NAME, C::E_ITEMS}, "Items:", 510, 200},
      {kCustomInvisible, {C::E_NAME, C::T_ITEMS, C::T_NAME, C::E_ITEMS}, "Value:", 510, 200},
      {kCustomScript, {C::E_NAME, C::T_ITEMS, C::T_NAME, C::E_EDITOR}, "Script:", 640, 480},
      {kCustomCheckPrivilege, {C::M_PRIV}, "", 510, 140},
      {kCustomButton, {C::E_NAME, C::T_NAME}, "", 400, 140},
  };
  for (const Case& c : cases) {
    // The window lays itself out for the kind it opens with, so the kind is set in the control and
    // not chosen in the popup.
    CCustomControl control{c.kind, "Label", "", "", ""};
    Define(
        control,
        [&](C& define) {
          for (std::int16_t item : {C::E_NAME, C::T_ITEMS, C::T_NAME, C::E_EDITOR, C::E_ITEMS, C::M_PRIV}) {
            const bool expected = std::find(c.shown.begin(), c.shown.end(), item) != c.shown.end();
            EXPECT_EQ(define.GetPane(item)->shown, expected) << "kind " << c.kind << " item " << item;
          }
          // Kinds without an items field have no caption to compare, which the empty string in the
          // table marks.
          if (!c.caption.empty()) {
            EXPECT_EQ(define.GetTextString(C::T_ITEMS), c.caption);
          }
          const Rect client = ws.GetClientRect(define.window->hwnd);
          // The sizes in the table are for scale 1. They grow with the window's scale, but a scale
          // below 1 is taken as 1, so 400 is the smallest width expected for a check box.
          EXPECT_EQ(client.Width(), ScaleRound(c.width, std::max(define.scale, 1.0))) << c.kind;
          EXPECT_EQ(client.Height(), ScaleRound(c.height, std::max(define.scale, 1.0))) << c.kind;
        },
        VK_ESCAPE);
  }
}

// Changes a control in the definition window, accepts it and compares all its fields, which shows
// what each kind keeps or drops.
TEST_F(ReportPreferencesTest, OKWritesWhatTheChosenKindUses) {
  // Popup rows count from 1, so the row is the table index plus 1, and 0 means that the privilege
  // was not found. The assertion below stops the test then, since 0 could not be chosen.
  const std::int16_t enquiryRow = [] {
    for (std::size_t row = 0; row < PrivilegeCount(); ++row)
      if (PrivilegeNumberAt(row) == kAccountEnquiryPrivilege) return std::int16_t(row + 1);
    return std::int16_t(0);
  }();
  ASSERT_GT(enquiryRow, 0);
  struct Case {
    const char* what;
    CCustomControl start;
    // Runs inside the open window. The kind constants serve directly as item numbers of the M_WHAT
    // popup.
    std::function<void(C&)> act;
    CCustomControl expected;
  };
  const Case cases[] = {
      {"a popup turned check box keeps its items", {kCustomPopup, "Region", "N;S", "S", ""},
       [](C& d) { d.SetPopupItem(C::M_WHAT, kCustomCheckBox); },
       {kCustomCheckBox, "Region", "N;S", "S", ""}},
      {"a script turned text loses its script", {kCustomScript, "Prep", "", "", "on SetupReport\nend\n"},
       [](C& d) { d.SetPopupItem(C::M_WHAT, kCustomText); },
       {kCustomText, "Prep", "", "", ""}},
      {"a new script control starts with the stub", {kCustomScript, "Prep", "", "", ""}, [](C& d) {
         // The editor may return other line ends than the stub uses, so they are converted before
         // comparing.
         EXPECT_EQ(ConvertLineEnds(d.GetTextString(C::E_EDITOR, 1000)), kCustomScriptStub);
       },
       {kCustomScript, "Prep", "", "", kCustomScriptStub}},
      {"a privilege control stores the number and names it", {kCustomCheckBox, "x", "", "", ""},
       [&](C& d) {
         // The window opened on a check box, so the privilege popup shows its default row until
         // the kind is changed.
         EXPECT_EQ(d.GetPopupItem(C::M_PRIV), [] {
           for (std::size_t row = 0; row < PrivilegeCount(); ++row)
             if (PrivilegeNumberAt(row) == kDefaultControlPrivilege) return std::int16_t(row + 1);
           return std::int16_t(0);
         }()) << "other kinds offer privilege 38";
         d.SetPopupItem(C::M_WHAT, kCustomCheckPrivilege);
         d.SetPopupItem(C::M_PRIV, enquiryRow);
       },
       {kCustomCheckPrivilege, PrivilegeControlLabel(kAccountEnquiryPrivilege, 62), "81", "", ""}},
  };
  for (const Case& c : cases) {
    // Works on a copy, since the table is constant and OK writes into the control.
    CCustomControl control = c.start;
    // The focus may be in the script editor, where Return types a line end.
    EXPECT_TRUE(Define(
        control,
        [&](C& define) {
          c.act(define);
          // Choosing a popup row in code does not tell the window, so the hit makes it react to
          // the new kind. A case that changed nothing must stand the extra hit too.
          Hit(define, C::M_WHAT);
          // Presses OK directly. The Shift key passed below types nothing and only satisfies the
          // helper.
          define.HitDefaultButton();
        },
        VK_SHIFT))
        << c.what;
    EXPECT_EQ(control, c.expected) << c.what;
  }
  // A result of 0 from rfind with start 0 means that the label begins with this prefix.
  EXPECT_EQ(PrivilegeControlLabel(kAccountEnquiryPrivilege, 62).rfind("Priv: ", 0), 0u);

  // A privilege control opens on its privilege.
  CCustomControl privilege{kCustomCheckPrivilege, "Priv: x", "81", "", ""};
  // The stored text "81" is turned back into the popup row of that privilege; the label plays no
  // part, as "Priv: x" shows.
  Define(privilege, [&](C& define) { EXPECT_EQ(define.GetPopupItem(C::M_PRIV), enquiryRow); }, VK_ESCAPE);
}

TEST_F(ReportPreferencesTest, ANewLineInTheScriptStartsIndentedAsTheLineBefore) {
  CCustomControl control{kCustomScript, "Prep", "", "", "on SetupReport\n\t\tbeep"};
  std::string typed, deleted;
  Define(
      control,
      [&](C& define) {
        auto* editor = dynamic_cast<CXEditText*>(define.GetPane(C::E_EDITOR));
        // The cast gives null if the pane is of another type, and the assertion leaves the lambda
        // before the pointer is used.
        ASSERT_NE(editor, nullptr);
        // Selecting the whole text and reading the selection back yields its end, where the caret
        // is then placed. This avoids counting characters, which would depend on how the editor
        // stores line ends.
        editor->SetSelection(0, -1);
        std::int32_t start = 0, end = 0;
        editor->GetSelection(start, end);
        editor->SetSelection(end, end);
        editor->KeyDown(13, VK_RETURN);  // Enter after the line indented with two tabs
        typed = editor->GetText();
        // One Backspace for each of the two tabs; neither may bring the indent back.
        for (int i = 0; i < 2; ++i) editor->KeyDown(8, VK_BACK);  // the indent deleted stays deleted
        deleted = editor->GetText();
      },
      VK_ESCAPE);
  EXPECT_EQ(typed, "on SetupReport\n\t\tbeep\n\t\t");
  // The line end itself stays, so only the automatic indent was removed.
  EXPECT_EQ(deleted, "on SetupReport\n\t\tbeep\n");
}

// Tries to accept an unusable definition and expects one alert, an open window and an unchanged
// control; Escape then closes the window.
TEST_F(ReportPreferencesTest, DefinitionsTheSettingsDialogCouldNotUseAreRefusedWithTheReason) {
  struct Case {
    CCustomControl control;
    const char* reason;
  };
  // A label of two spaces counts as empty. The script's keyword stands in a comment and in mixed
  // case, so the search must ignore case and must not pass over comments.
  const Case cases[] = {
      {{kCustomCheckBox, "  ", "", "", ""}, "Type the label for the control."},
      {{kCustomScript, "Prep", "", "", "on SetupReport\n  -- ElEvAtEd\nend"}, "script must not contain 'elevated' keyword"},
  };
  for (const Case& c : cases) {
    // Alerts add up in the headless port, so they are cleared to let the count of 1 below refer to
    // this case alone.
    TheHeadlessUIPort().Reset();
    CCustomControl control = c.control;
    EXPECT_FALSE(Define(
        control,
        [&](C& define) {
          define.HitDefaultButton();
          ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u) << c.reason;
          EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].message, c.reason);
          EXPECT_EQ(define.window != nullptr, true) << "the window stays open";
        },
        VK_ESCAPE));
    EXPECT_EQ(control, c.control) << "nothing written";
  }
  // Calls the check directly with -1, a number that no privilege has, because the popup offers
  // only rows from the table.
  EXPECT_EQ(CustomControlFault({kCustomCheckPrivilege, "Priv: ?", "-1", "", ""}),
            "Choose the privilege the report requires.")
      << "a privilege not in the table fails closed";
}

TEST_F(ReportPreferencesTest, ARemovedListingMovesTheReportToANonMenuFile) {
  const std::string path = reports + "/Listed.crep";
  ASSERT_EQ(SaveReportFile(ShowZeroReport(), path), noErr);
  CRGForm* designer = OpenReportDocumentWindow(path);
  ASSERT_NE(designer, nullptr);
  // No hit is needed after the change: After reads C_MENU directly and no other item depends on
  // it.
  RunAnswering<P>([](P& prefs) { prefs.SetChecked(P::C_MENU, false); }, VK_RETURN, [&] {
    designer->DoCommand(kDesignerSettings);
    return designer->modified;
  });
  EXPECT_FALSE(designer->isCustomReport);
  ASSERT_TRUE(designer->Save());
  // The same change of extension that ReportPathForListing makes; the name and the folder stay.
  EXPECT_EQ(designer->path, reports + "/Listed.srep");
  EXPECT_TRUE(fs::exists(reports + "/Listed.srep"));
  // Both files existing would leave the report listed, so the old one has to go when the new one
  // is written.
  EXPECT_FALSE(fs::exists(path)) << "no listed copy stays behind";
  designer->DoCommand(4);
}

TEST_F(ReportPreferencesTest, SetHelpTextOfTheDesignerKeepsTheDescriptionAndVersionInTheFile) {
  const std::string path = reports + "/Described.crep";
  ASSERT_EQ(SaveReportFile(ShowZeroReport(), path), noErr);
  CRGForm* designer = OpenReportDocumentWindow(path);
  ASSERT_NE(designer, nullptr);
  RunAnswering<CHelpTextWindow>(
      [](CHelpTextWindow& help) {
        // Item 1 takes the description and item 5 the version label.
        help.SetTextString(1, "Ledgers at month end");
        help.SetTextString(5, "2.1");
        help.HitDefaultButton();  // Return would type a line end in the text
      },
      VK_SHIFT, [&] {
        designer->DoCommand(kDesignerHelpText);
        return true;
      });
  // The opening call returns true whatever happens, so this flag is what shows that the designer
  // took the new text.
  EXPECT_TRUE(designer->modified);
  ASSERT_TRUE(designer->Save());
  designer->DoCommand(4);
  CReportDocument saved;
  ASSERT_EQ(LoadReportFile(path, saved), noErr);
  // The description is optional; an absent one reads as empty here and fails the comparison
  // instead of being dereferenced.
  EXPECT_EQ(saved.description.value_or(""), "Ledgers at month end");
  EXPECT_EQ(saved.versionText, "2.1");
}

TEST_F(ReportPreferencesTest, TheAnalysisFormAddsPrivilegeControlsAndKeepsOnlyRunOnServer) {
  // Adds up to 0x2012: the run-on-server bit plus two bits that this form has no items for, which
  // must disappear on OK.
  std::int16_t flags = 0x2000 | 0x0002 | 0x0010;
  std::vector<CCustomControl> controls;
  // Here the format is a plain string, so an empty one stands for having none.
  std::string format = "a report of its own";
  EXPECT_TRUE(RunAnswering<CRepExpertPrefsA>(
      [&](CRepExpertPrefsA& prefs) {
        EXPECT_TRUE(prefs.IsSet(P::C_RUNONSERVER));
        EXPECT_TRUE(prefs.IsSet(P::C_CUSTTRANS));
        EXPECT_FALSE(prefs.GetPane(P::B_EDIT)->active) << "no row selected";
        // The new control is selected when it is added, which is why B_EDIT becomes active below
        // without a hit on the list.
        Hit(prefs, P::B_INS1);
        ASSERT_EQ(prefs.WorkingControls().size(), 1u);
        EXPECT_EQ(prefs.WorkingControls()[0].label, PrivilegeControlLabel(kAccountEnquiryPrivilege, 31));
        // Checks the limit separately, because the comparison above would also pass if
        // PrivilegeControlLabel ignored its length argument.
        EXPECT_LE(prefs.WorkingControls()[0].label.size(), 31u);
        EXPECT_TRUE(prefs.GetPane(P::B_EDIT)->active);
        // The definition window keeps the control's kind.
        EXPECT_TRUE(RunAnswering<C>(
            [](C& define) { EXPECT_FALSE(define.GetPane(C::M_WHAT)->shown); }, VK_RETURN,
            [&] {
              prefs.modified = false;  // marked again only when the definition is accepted
              Hit(prefs, P::B_EDIT);
              return prefs.modified;
            }));
        EXPECT_FALSE(gCustomControlKindFixed) << "the switch is off again";
        prefs.SetChecked(P::C_CUSTTRANS, false);
        Hit(prefs, P::C_CUSTTRANS);
        ExpectPicture(prefs, "analysis_preferences");
      },
      VK_RETURN, [&] { return EditAnalysisPreferences(flags, controls, format); }));
  // After replaces the flags instead of masking single bits, so 0x2012 comes back as 0x2000.
  EXPECT_EQ(flags, 0x2000) << "only the run-on-server bit is kept";
  ASSERT_EQ(controls.size(), 1u);
  EXPECT_EQ(controls[0].controlKind, kCustomCheckPrivilege);
  // The privilege is kept as its number in text form, the same form in which the definition window
  // stores it.
  EXPECT_EQ(controls[0].items, "81");
  EXPECT_EQ(format, "") << "the transaction format is dropped";
}

}  // namespace

// The Part Settings window over the parts of a report read from a report file: each kind
// shows its own fields and options; OK writes what the window shows into the part (checked by
// writing the report and reading it back), Cancel leaves the report byte for byte as it was;
// account types that cannot float, the exclusive running headers, the standard-font question,
// the mixed placeholder, an accumulator operation too long to store, and the sub-summary
// reached through "Define…". The window's look is kept for three kinds.
#include "reportwin/part_settings_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include "controls/edit_text.h"
#include "controls/popup.h"
#include "dialogs/font_style_window.h"
#include "dialogs/calculation_dialog.h"
#include "dialogs/list_view_options.h"
#include "platform/ui_port.h"
#include "reportwin/part_settings_window_test_fixture.h"
#include "reportwin/report_part_bar.h"
#include "reportwin/sub_summary_window.h"
#include "ui/framework/pane.h"

namespace {

using F = CRGPartForm;

// Run opens the window modally on report.parts[n] and calls act with the open form, so
// expectations inside act see the live window and those after Run see what was stored. A failed
// ASSERT inside act leaves only that lambda; Run then still answers the window.
class PartSettingsWindowTest : public ReportWindowTest {
 protected:
  void SetUp() override {
    ReportWindowTest::SetUp();
    // The port is reached through a global accessor, so alerts and queued answers are cleared here
    // to keep one test's dialogs from counting in the next.
    TheHeadlessUIPort().Reset();
  }
  // Runs the window on part n; act, then OK (VK_RETURN) or the key answers it. True when OK
  // changed the part. (Return in the focused kind popup moves to the next field.)
  static bool AlertShown(const std::string& text) {
    // Message and detail are joined with a space, so the text may be looked for in either of them.
    // Every alert the port still holds is searched, not just the latest.
    for (const AlertRequest& alert : TheHeadlessUIPort().Alerts())
      if ((alert.message + " " + alert.detail).find(text) != std::string::npos) return true;
    return false;
  }
  // False covers both a cancelled window and an OK that changed nothing, so a test that expects
  // false has to know which key it sent. A null defaultPart is passed on as it is, and "Make
  // Default" is then not offered.
  bool Run(std::size_t n, const std::function<void(F&)>& act, int key = VK_RETURN, CRGPart* defaultPart = nullptr) {
    const auto answer = [&](F& form) {
      act(form);
      // When act has already pressed OK and been refused, this is the second press: act corrects
      // the field and this call closes the window.
      if (key == VK_RETURN) form.HitDefaultButton();
    };
    // RunAnswering takes a key in either case. For OK the lambda has already pressed the default
    // button, so VK_SHIFT goes in place of Return, which the focused kind popup would take for
    // itself.
    return RunAnswering<F>(answer, key == VK_RETURN ? VK_SHIFT : key,
                           [&] { return EditPartSettings(report, n, defaultPart); });
  }
  // Part n made a fresh part of the kind.
  CRGPart& Make(std::size_t n, std::int32_t kind) {
    // The whole part is replaced, so no text, flags or sub-summary of the report file's part carry
    // over. The returned reference points into report.parts and holds only while that vector is
    // not resized.
    report.parts[n] = CRGPart();
    report.parts[n].partKind = kind;
    return report.parts[n];
  }
  // Setting the popup only changes the line shown; the ItemHit call is what makes the window
  // react, for example by laying itself out for a new kind. Lines count from 1, separators
  // included.
  static void Choose(F& form, std::int16_t popup, std::int16_t line) {
    form.SetPopupItem(popup, line);
    form.ItemHit(popup);
  }
  // As with Choose, the box is set first and ItemHit follows, because the handler works from the
  // state the box already has.
  static void Tick(F& form, std::int16_t box, bool on) {
    form.SetChecked(box, on);
    form.ItemHit(box);
  }
  // The pane is used without a null check, so item must exist in the form; a hidden item still has
  // its pane.
  static bool Shown(F& form, std::int16_t item) { return form.GetPane(item)->IsVisible(); }
  static bool Enabled(F& form, std::int16_t item) { return form.GetPane(item)->active; }
  void Picture(F& form, const char* name) {
    // Pending window work is finished first, so the image shows the final layout and not a
    // half-drawn one.
    ws.RunUntilIdle();
    ImageSurface* picture = ws.GetWindowImage(form.window->hwnd);
    // ASSERT_NE returns from Picture only; the calling test goes on after a missing image.
    ASSERT_NE(picture, nullptr);
    ExpectGolden(*picture, name, "reportwin");
  }
};

// One row per kind gives the fields that must be visible and four switches: options stands for the
// column-heading and sub-summary boxes, running for the temporary running header, format for the
// font button and shade box, align for the alignment popup. A new kind needs a row here.
TEST_F(PartSettingsWindowTest, EachKindShowsItsFields) {
  struct Case {
    std::int32_t kind;
    const char* label;  // "" : no label
    std::initializer_list<std::int16_t> fields;
    bool options, running, format, align;
  } cases[] = {
      {kPartHeading, "Heading:", {F::E_HEADING, F::B_EDIT}, false, true, true, true},
      {kPartAccountCode, "Account:", {F::E_CODE_CAT}, true, false, true, false},
      {kPartAccountsOfType, "", {F::M_TYPE, F::C_FLOATING}, true, false, true, false},
      {kPartAccountsOfCategory, "Category", {F::E_CODE_CAT}, true, false, true, false},
      {kPartAccountRange, "", {F::T_CODE1, F::E_CODE1, F::T_TO, F::E_CODE2}, true, false, true, false},
      {kPartFindAccounts, "Find:", {F::E_FIND, F::B_EDIT}, true, false, true, false},
      {kPartFindLedgers, "Find:", {F::E_FIND, F::B_EDIT}, true, false, true, false},
      {kPartIf, "Condition:", {F::E_FIND, F::B_EDIT}, false, false, false, false},
      {kPartElseIf, "Condition:", {F::E_FIND, F::B_EDIT}, false, false, false, false},
      {kPartForEach, "Identifier:", {F::E_CODE_CAT, F::M_FOREACH, F::T_EQ, F::E_CALC, F::B_EDIT2}, false, false, false, false},
      {kPartAccumulatorOp, "", {F::M_ACCUM, F::E_CODE1}, false, true, false, false},
      {kPartRemark, "Remark:", {F::E_HEADING}, false, true, false, false},
      {kPartChart, "Table Text:", {F::E_HEADING, F::M_CHARTTYPE}, false, false, false, false},
      {kPartLogo, "", {}, false, true, true, true},
      {kPartColumnHeadings, "", {}, false, true, true, true},
      {kPartBlank, "", {}, false, true, false, false},
      {kPartPageBreak, "", {}, false, false, false, false},
      {kPartEndIf, "", {}, false, false, false, false},
      {kPartContinue, "", {}, false, false, false, false},
      {kPartLine, "", {F::E_LINEWID, F::E_LINEC}, false, false, false, false},
  };
  // Only items in this list are compared. One that a row does not name must be hidden, so the test
  // also catches a field left over from another kind.
  const std::int16_t every[] = {F::M_TYPE,  F::E_CODE_CAT, F::E_CODE1, F::E_CODE2,     F::E_HEADING, F::E_FIND,
                                F::M_FOREACH, F::T_CODE1, F::T_TO,    F::E_CALC,      F::B_EDIT,    F::B_EDIT2,
                                F::M_ACCUM, F::M_CHARTTYPE, F::C_FLOATING, F::E_LINEWID, F::E_LINEC};
  for (const Case& c : cases) {
    // All rows share the same expectations, so the kind is added to each failure message to tell
    // which row failed.
    SCOPED_TRACE(c.kind);
    // Each kind opens with the same flag bits on an otherwise fresh part, so differences between
    // rows come from the kind alone.
    Make(0, c.kind).partFlags = 0x1 | 0x2 | 0x4 | 0x100;
    Run(
        0,
        [&](F& form) {
          for (std::int16_t item : every) {
            const bool wanted = std::find(c.fields.begin(), c.fields.end(), item) != c.fields.end();
            EXPECT_EQ(Shown(form, item), wanted) << "item " << item;
          }
          EXPECT_EQ(Shown(form, F::T_HEADING), *c.label != 0);
          if (*c.label) {
            EXPECT_EQ(form.GetTextString(F::T_HEADING), c.label);
          }
          EXPECT_EQ(Shown(form, F::C_COLHEADS), c.options);
          EXPECT_EQ(Shown(form, F::C_SUBSUMMARY), c.options);
          // The running value of the kPartLine row is not compared.
          if (c.kind != kPartLine) {
            EXPECT_EQ(Shown(form, F::C_TEMPRUNNING), c.running);
          }
          EXPECT_EQ(Enabled(form, F::B_FONT), c.format);
          EXPECT_EQ(Enabled(form, F::C_SHADE), c.format);
          EXPECT_EQ(Enabled(form, F::M_ALIGN), c.align);
        },
        VK_ESCAPE);
  }
}

TEST_F(PartSettingsWindowTest, OkWritesTheHeadingAndItsLookIntoTheReportFile) {
  EXPECT_TRUE(Run(0, [&](F& form) {
    EXPECT_EQ(form.GetTextString(F::E_HEADING), "=`Trial balance for ` + PeriodName");
    EXPECT_TRUE(form.IsSet(F::C_PAGEHEADS));
    EXPECT_TRUE(form.IsSet(F::C_FOOTER));
    EXPECT_FALSE(form.IsSet(F::C_COLHEADS)) << "a heading has no column-heading option";
    Picture(form, "part_heading");
    form.SetTextString(F::E_HEADING, "Balances");
    // Setting the text does not by itself update the Edit button; the hit on the field does. Text
    // without a leading equals sign then turns the button off.
    form.ItemHit(F::E_HEADING);
    EXPECT_FALSE(Enabled(form, F::B_EDIT)) << "plain text needs no expression editor";
    Choose(form, F::M_ALIGN, 3);
    Tick(form, F::C_BOLD, false);
    Tick(form, F::C_ITALIC, true);
    Tick(form, F::C_BOX, false);
    Tick(form, F::C_DOSCORE, true);
    // Turning the box off drops the definition itself: the optional is empty once the report is
    // read back, not merely hidden.
    Tick(form, F::C_SUBSUMMARY, false);
  }));
  // The part is checked after a round trip through the report file, so a value that reached memory
  // but not the file would fail here.
  const CRGPart part = Reread().parts[0];
  EXPECT_EQ(part.SpecText(), "Balances");
  EXPECT_EQ(part.alignment, 'R');
  EXPECT_EQ(part.fontStyle, 2);
  // The bits add up to 0xE4. Two boxes were changed, the plain box off and the double overscore
  // on; the other bits must come through OK as they were.
  EXPECT_EQ(part.adornment, 0x4 | 0x20 | 0x40 | 0x80);
  EXPECT_EQ(part.partFlags, 0x0200u | 0x0400u | 0x2000u) << "the column-heading option cleared, 0x400 untouched";
  EXPECT_FALSE(part.subSummary.has_value());
}

TEST_F(PartSettingsWindowTest, CancelLeavesTheReportByteForByte) {
  const std::string before = Bytes(report);
  // Going through every part tries Cancel from each kind the report holds. The bytes are compared
  // after each window, so a leak is pinned to the part that caused it.
  for (std::size_t n = 0; n < report.parts.size(); ++n) {
    EXPECT_FALSE(Run(
        n,
        [&](F& form) {
          Choose(form, F::M_PARTTTYPE, 3);
          form.SetTextString(F::E_CODE_CAT, "1-0000");
          Tick(form, F::C_SHADE, true);
          Choose(form, F::M_ALIGN, 2);
        },
        VK_ESCAPE));
    EXPECT_EQ(Bytes(report), before) << "part " << n;
  }
  // OK is pressed here, yet Run returns false: the result tells whether the part differs, not
  // which button closed the window.
  EXPECT_FALSE(Run(1, [](F&) {})) << "OK without a change changes nothing";
  EXPECT_EQ(Bytes(report), before);
}

TEST_F(PartSettingsWindowTest, SwitchingKindsKeepsTheHeadingTextAndClearsTheOptions) {
  ASSERT_TRUE(Run(0, [&](F& form) {
    // Heading text and account code have buffers of their own, so each survives while the other
    // kind is on screen. The option boxes have no such memory and must be clear once the kind is
    // Heading again.
    Choose(form, F::M_PARTTTYPE, 3);  // Account Code
    for (std::int16_t box : {F::C_COLHEADS, F::C_COLTOTS, F::C_SUMMARY, F::C_INVISIBLE}) Tick(form, box, true);
    form.SetTextString(F::E_CODE_CAT, "1-1000");
    Choose(form, F::M_PARTTTYPE, 1);  // Heading again
    EXPECT_EQ(form.GetTextString(F::E_HEADING), "=`Trial balance for ` + PeriodName");
    for (std::int16_t box : {F::C_COLHEADS, F::C_COLTOTS, F::C_SUMMARY, F::C_INVISIBLE}) EXPECT_FALSE(form.IsSet(box));
    Choose(form, F::M_PARTTTYPE, 3);
    EXPECT_EQ(form.GetTextString(F::E_CODE_CAT), "1-1000") << "the code buffer kept what was typed";
    Choose(form, F::M_PARTTTYPE, 2);  // a separator: the kind stays
    EXPECT_EQ(form.GetPopupItem(F::M_PARTTTYPE), 3);
  }));
  // Only the buffer of the final kind reaches the part: the spec holds the code, and the heading
  // text that was still in its buffer is not written.
  const CRGPart part = Reread().parts[0];
  EXPECT_EQ(part.partKind, kPartAccountCode);
  EXPECT_EQ(part.SpecText(), "1-1000");
}

TEST_F(PartSettingsWindowTest, AccountRangesTypesAndCategoriesAreStoredAsTheReaderExpects) {
  // Range: the start code's string immediately followed by the end's; an empty end leaves a
  // zero length byte right after the start.
  ASSERT_TRUE(Run(1, [&](F& form) {
    EXPECT_EQ(form.GetTextString(F::E_CODE1), "1000");
    EXPECT_EQ(form.GetTextString(F::E_CODE2), "1999");
    form.SetTextString(F::E_CODE1, "2000");
    form.SetTextString(F::E_CODE2, "");
  }));
  const CRGPart range = Reread().parts[1];
  // Length byte 4 at spec[0] and the digits at spec[1] to spec[4] put the end code's length at
  // spec[5]. The old end 1999 had a 4 there, so a writer that stopped after the start code would
  // leave the old end in force.
  EXPECT_EQ(range.spec[0], 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&range.spec[1]), 4), "2000");
  EXPECT_EQ(range.spec[5], 0);

  // Type: Bank cannot float; Expense can. A code not in the list shows Sales and Income.
  CRGPart& type = Make(1, kPartAccountsOfType);
  type.SetSpecText("QQ");
  type.partFlags = 0x400;
  ASSERT_TRUE(Run(1, [&](F& form) {
    EXPECT_EQ(form.GetPopupItem(F::M_TYPE), 5);
    EXPECT_TRUE(form.IsSet(F::C_FLOATING));
    Choose(form, F::M_TYPE, 19);  // Bank
    EXPECT_FALSE(form.IsSet(F::C_FLOATING));
    EXPECT_FALSE(Enabled(form, F::C_FLOATING));
    Choose(form, F::M_TYPE, 4);  // Expense
    EXPECT_TRUE(Enabled(form, F::C_FLOATING));
    // Bank cleared the box, and a type that can float only enables it again, so it is ticked here
    // to get the flag back.
    Tick(form, F::C_FLOATING, true);
  }));
  CRGPart stored = Reread().parts[1];
  // The code is a text, as the part bar and the interpreter read it.
  EXPECT_EQ(stored.SpecText(), "E_");
  // The stored code and the displayed one can differ: Expense is E_ in the spec but EX in the
  // description, while Sales is SA in both.
  EXPECT_EQ(PartDescription(stored), "Accounts of Type EX");
  EXPECT_TRUE(stored.partFlags & 0x400);
  // A stored type shows again when the settings reopen: Sales, item 1.
  ASSERT_TRUE(Run(1, [&](F& form) {
    EXPECT_EQ(form.GetPopupItem(F::M_TYPE), 4);
    Choose(form, F::M_TYPE, 1);
  }));
  stored = Reread().parts[1];
  EXPECT_EQ(stored.SpecText(), "SA");
  EXPECT_EQ(PartDescription(stored), "Accounts of Type SA");

  Make(1, kPartAccountsOfCategory);
  // A category code is typed into the same item as an account code; the kind decides how the
  // stored text is read.
  ASSERT_TRUE(Run(1, [&](F& form) { form.SetTextString(F::E_CODE_CAT, "CA"); }));
  stored = Reread().parts[1];
  EXPECT_EQ(stored.SpecText(), "CA");
}

TEST_F(PartSettingsWindowTest, AccumulatorOperationsStoreTheOperationAndBothNames) {
  // The second operand moves between items: Calculate takes an expression from E_CALC, Add takes a
  // name from E_CODE2. Both are read back through AccumulatorOperand.
  ASSERT_TRUE(Run(4, [&](F& form) {
    EXPECT_EQ(form.GetPopupItem(F::M_ACCUM), 10);  // Calculate
    EXPECT_EQ(form.GetTextString(F::E_CODE1), "Net");
    EXPECT_EQ(form.GetTextString(F::E_CALC), "Sales - Costs");
    EXPECT_TRUE(Shown(form, F::E_CALC));
    EXPECT_FALSE(Shown(form, F::E_CODE2));
    Picture(form, "part_accumulator");
    Choose(form, F::M_ACCUM, 6);  // Add
    EXPECT_EQ(form.GetTextString(F::T_TO), "to");
    EXPECT_TRUE(Shown(form, F::E_CODE2));
    EXPECT_FALSE(Shown(form, F::E_CALC));
    form.SetTextString(F::E_CODE1, "A");
    form.SetTextString(F::E_CODE2, "B");
  }));
  const CRGPart op = Reread().parts[4];
  // The first byte of the spec is the operation's character, so it is checked on its own, apart
  // from the two names.
  EXPECT_EQ(op.spec[0], '+');
  EXPECT_EQ(op.AccumulatorName(), "A");
  EXPECT_EQ(op.AccumulatorOperand(), "B");

  // Names longer than the operation's record holds are refused at OK, not cut on saving.
  ASSERT_TRUE(Run(4, [&](F& form) {
    // The limit is on the record as a whole, not on each name: 25 and 25 characters are refused,
    // while 25 and 1 are accepted further down with the first name uncut.
    form.SetTextString(F::E_CODE1, std::string(25, 'N'));
    form.SetTextString(F::E_CODE2, std::string(25, 'M'));
    form.HitDefaultButton();
    EXPECT_FALSE(TheHeadlessUIPort().Alerts().empty());
    // After a refused OK the form's valid flag is false; the tests read that as the sign that the
    // window has not closed.
    EXPECT_FALSE(form.valid) << "the window stays open";
    form.SetTextString(F::E_CODE2, "M");
  }));
  EXPECT_EQ(Reread().parts[4].AccumulatorName(), std::string(25, 'N'));
}

TEST_F(PartSettingsWindowTest, ASearchNamesOnlyTheFieldsOfWhatItSearches) {
  Make(1, kPartFindAccounts);
  ASSERT_TRUE(Run(1, [&](F& form) {
    form.SetTextString(F::E_FIND, "Department = `A`");  // a Ledger field, not an Account field
    form.HitDefaultButton();
    EXPECT_FALSE(form.valid) << "the window stays open";
    EXPECT_TRUE(AlertShown("Department"));
    // Category and Code belong to the searched Account table and COL1 is a report column, so this
    // shows that columns may stand beside the table's own fields.
    form.SetTextString(F::E_FIND, "Category = `CA` & Code > COL1");
  }));
  EXPECT_EQ(Reread().parts[1].SpecText(), "Category = `CA` & Code > COL1");
}

TEST_F(PartSettingsWindowTest, ForEachOverDetailSortsByATransactionField) {
  CRGPart& loop = Make(2, kPartForEach);
  loop.loopSource = 8;  // Detail
  loop.loopName = "D";
  // Both are kept outside the lambda so that the reopened window can be compared with the choice
  // made in the first one.
  std::int16_t line = 0;
  std::string name;
  ASSERT_TRUE(Run(2, [&](F& form) {
    EXPECT_EQ(form.GetTextString(F::T_EQ), "where:");
    EXPECT_TRUE(Shown(form, F::M_SORT));
    EXPECT_FALSE(Enabled(form, F::M_SORT)) << "not sorted yet";
    Picture(form, "part_for_each");
    Tick(form, F::C_SORT, true);
    auto* popup = dynamic_cast<CPopup*>(form.GetPane(F::M_SORT));
    // LineCount is also the number of the last line, since lines count from 1.
    line = popup->LineCount();  // the Transaction table's fields follow Detail's
    name = popup->GetItemText(line);
    form.SetPopupItem(F::M_SORT, line);
    // One hit on the order button turns the first sort from ascending to descending, which is
    // stored as sortDescending1 = 1.
    form.ItemHit(F::B_ORDER);
    form.SetTextString(F::E_CALC, "Amount > 0");
    EXPECT_FALSE(form.ValidateField(F::E_CALC)) << "a name the loop's table does not have keeps the focus";
    EXPECT_TRUE(AlertShown("The following identifiers were not recognised:"));
    form.SetTextString(F::E_CALC, "Detail.Gross > 0 & ColPer = 1");
    EXPECT_TRUE(form.ValidateField(F::E_CALC));
  }));
  const CRGPart stored = Reread().parts[2];
  // A field from the Transaction table is stored as a negative number, so code that reads
  // sortField1 must allow for the sign. No second sort was chosen, and sortField2 stays 0.
  EXPECT_LT(stored.sortField1, 0);
  EXPECT_EQ(stored.sortDescending1, 1);
  EXPECT_EQ(stored.sortField2, 0);
  EXPECT_EQ(stored.SpecText(), "Detail.Gross > 0 & ColPer = 1");
  EXPECT_EQ(stored.loopName, "D");
  // Reopening tests the way back, from the stored number to the popup line. Line and text are both
  // compared, so a neighbouring field would not pass.
  EXPECT_FALSE(Run(
      2,
      [&](F& form) {
        EXPECT_TRUE(form.IsSet(F::C_SORT));
        EXPECT_EQ(form.GetPopupItem(F::M_SORT), line);
        EXPECT_EQ(form.GetPopupText(F::M_SORT), name);
      },
      VK_ESCAPE));

  // A loop over a list: no sort, the range-parsing box instead, its flag stored inverted.
  ASSERT_TRUE(Run(2, [&](F& form) {
    Choose(form, F::M_FOREACH, 1);
    EXPECT_EQ(form.GetTextString(F::T_EQ), "list:");
    EXPECT_FALSE(Shown(form, F::M_SORT));
    EXPECT_TRUE(Shown(form, F::C_PARSEELLIPSIS));
    Tick(form, F::C_PARSEELLIPSIS, false);
  }));
  EXPECT_EQ(Reread().parts[2].loopSource, 0);
  // Box off gives bit 0x4000 on, so a part without the bit parses ranges.
  EXPECT_TRUE(Reread().parts[2].partFlags & 0x4000);
}

TEST_F(PartSettingsWindowTest, LinesChartsAndRunningHeaders) {
  ASSERT_TRUE(Run(3, [&](F& form) {
    EXPECT_EQ(form.GetTextString(F::E_LINEC), "#112233");
    form.SetTextString(F::E_LINEWID, "2.5");
    form.SetTextString(F::E_LINEC, "#A0B0C0");
  }));
  EXPECT_FLOAT_EQ(Reread().parts[3].lineWidth, 2.5f);
  // The text after the number sign is read as hexadecimal with red in the highest byte: #A0B0C0
  // becomes 0xA0B0C0.
  EXPECT_EQ(Reread().parts[3].lineColour, 0xA0B0C0u);
  // OK is pressed with text that is no colour. The stored 0xA0B0C0 stays and nothing else was
  // touched, so Run returns false.
  ASSERT_FALSE(Run(3, [&](F& form) { form.SetTextString(F::E_LINEC, "blue"); })) << "a colour not in #RRGGBB form is kept";

  ASSERT_TRUE(Run(6, [&](F& form) {
    EXPECT_EQ(form.GetPopupItem(F::M_CHARTTYPE), 4);
    Choose(form, F::M_CHARTTYPE, 3);
  }));
  EXPECT_EQ(Reread().parts[6].chartType, 'S');

  ASSERT_TRUE(Run(0, [&](F& form) {
    Tick(form, F::C_TEMPRUNNING, true);
    Tick(form, F::C_REALPAGEHEADS, true);
    EXPECT_FALSE(form.IsSet(F::C_TEMPRUNNING));
    Tick(form, F::C_TEMPRUNNING, true);
    EXPECT_FALSE(form.IsSet(F::C_REALPAGEHEADS));
  }));
  // The mask 0x1800 picks out the two running-header bits. The temporary header was ticked last,
  // so its bit 0x1000 is set and 0x800, the other one's, must be clear.
  EXPECT_EQ(Reread().parts[0].partFlags & 0x1800u, 0x1000u);
}

TEST_F(PartSettingsWindowTest, TheStandardFontIsOverriddenOnlyWhenTheUserSaysSo) {
  report.reportFlags |= kReportStandardFont;
  Run(
      0,
      [&](F& form) {
        // The answer is queued before the button is hit because the question is asked, and must be
        // answered, inside ItemHit.
        TheHeadlessUIPort().QueueAnswer(2);  // Keep std font
        form.ItemHit(F::B_FONT);
      },
      VK_ESCAPE);
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].message, "Override standard font");
  EXPECT_TRUE(report.reportFlags & kReportStandardFont);

  bool fontWindow = false;
  // The handler has to be in place before Run, since the hit on the font button does not return
  // until the font window has closed.
  WhenFormOpens(kFontStyleForm, 7, [&](CForm& font) {
    fontWindow = true;
    // An item hit reaches DoCommand as the item number combined with kItemHitBit; item 8 is this
    // window's Cancel.
    font.DoCommand(std::int32_t(kItemHitBit | 8u));  // Cancel
  });
  Run(0, [&](F& form) {
    TheHeadlessUIPort().QueueAnswer(1);  // Override
    form.ItemHit(F::B_FONT);
  });
  EXPECT_TRUE(fontWindow);
  // The flag belongs to the report, not to the part, and stays off although the font window was
  // cancelled: the answer to the question is what clears it.
  EXPECT_FALSE(report.reportFlags & kReportStandardFont);
}

TEST_F(PartSettingsWindowTest, MixedPartsAndTheDefaultPart) {
  Make(5, kMixedPartKind);
  EXPECT_FALSE(Run(
      5,
      [&](F& form) {
        EXPECT_EQ(form.GetPopupText(F::M_PARTTTYPE), "Mixed");
        EXPECT_FALSE(Enabled(form, F::M_PARTTTYPE));
        EXPECT_FALSE(Enabled(form, F::C_DEFAULT));
        EXPECT_TRUE(Enabled(form, F::B_FONT));
        EXPECT_FALSE(Enabled(form, F::M_ALIGN));
      },
      VK_ESCAPE));

  CRGPart defaultPart;
  ASSERT_TRUE(Run(
      0,
      [&](F& form) {
        EXPECT_TRUE(Enabled(form, F::C_DEFAULT));
        Tick(form, F::C_SHADE, false);
        Tick(form, F::C_DEFAULT, true);
      },
      VK_RETURN, &defaultPart));
  // Whole parts are compared, so the default must receive the edited part, with the shade already
  // off, and not the part as it was before OK.
  EXPECT_EQ(defaultPart, report.parts[0]);

  report.parts[0].partKind = 40;
  const std::string before = Bytes(report);
  // EditPartSettings is called directly because Run would wait for a form to answer, and kind 40
  // lies outside -1 to 21.
  EXPECT_FALSE(EditPartSettings(report, 0)) << "a kind the window does not know";
  EXPECT_EQ(Bytes(report), before);
  // Parts count from 0, so an index equal to the size is the first one past the end and must be
  // turned down.
  EXPECT_FALSE(EditPartSettings(report, report.parts.size()));
}

TEST_F(PartSettingsWindowTest, DefineEditsThePartsSubSummary) {
  WhenFormOpens(kSubSummaryForm, 7, [&](CForm& form) {
    form.SetPopupItem(CSummaryForm::M_LEVEL1 + 1, 6);  // Department
    form.ItemHit(CSummaryForm::M_LEVEL1 + 1);
    form.DoCommand(std::int32_t(kItemHitBit | 1u));  // OK
  });
  CRGPart& part = Make(1, kPartAccountRange);
  part.SetRange("1", "9");
  ASSERT_TRUE(Run(1, [&](F& form) {
    EXPECT_FALSE(Enabled(form, F::B_SUBSUMMARY));
    // The Subsummary Setup window opens and is answered within this call, so the definition exists
    // by the time the button is checked.
    Tick(form, F::C_SUBSUMMARY, true);  // turning it on defines it
    EXPECT_TRUE(Enabled(form, F::B_SUBSUMMARY));
  }));
  const CRGPart stored = Reread().parts[1];
  ASSERT_TRUE(stored.subSummary.has_value());
  EXPECT_EQ(stored.subSummary->levelCount, 2);
  EXPECT_EQ(stored.subSummary->levels[1].table, 1);
  EXPECT_EQ(stored.subSummary->levels[1].field, 5);
}

TEST_F(PartSettingsWindowTest, EditOpensTheCalculationWindowOverThePartsExpression) {
  // OK in the Calculation window after a button and a double-clicked field at the caret.
  WhenFormOpens(kCalculationForm, 7, [&](CForm& form) {
    EXPECT_EQ(form.GetTextString(CFieldDialog::E_CALCULATION), "Sales - Costs");
    form.SetTextString(CFieldDialog::E_CALCULATION, "COL1 - COL2");
    auto& field = *dynamic_cast<CXEditText*>(form.GetPane(CFieldDialog::E_CALCULATION));
    // COL1 - COL2 is 11 characters long, so the caret goes to its end. The plus button and the
    // double-clicked name insert at the caret and must supply their own spacing.
    field.SetSelection(11, 11);
    form.ItemHit(CFieldDialog::B_PLUS);
    auto* names = dynamic_cast<CTextRowsPane*>(form.GetPane(CFieldDialog::L_FIELDS, -1));
    // The row is looked up by its text, because its position depends on which other names the list
    // holds.
    const auto row = std::find(names->rows.begin(), names->rows.end(), "COL3");
    ASSERT_NE(row, names->rows.end());
    names->selection.SelectRow(std::int32_t(row - names->rows.begin()), false, true);
    names->DoubleClick(std::int32_t(row - names->rows.begin()));
    form.DoCommand(std::int32_t(kItemHitBit | CFieldDialog::B_OK));
  });
  ASSERT_TRUE(Run(4, [&](F& form) {
    // The call returns only after the Calculation window has closed, so the next line already sees
    // the text it handed back.
    form.ItemHit(F::B_EDIT2);
    EXPECT_EQ(form.GetTextString(F::E_CALC), "COL1 - COL2 + COL3");
  }));
  EXPECT_EQ(Reread().parts[4].AccumulatorOperand(), "COL1 - COL2 + COL3");

  // A bad expression is refused with the compiler's message; Cancel then changes nothing.
  const std::string before = Bytes(report);
  WhenFormOpens(kCalculationForm, 7, [&](CForm& form) {
    // The plus sign has no right-hand operand, so OK is refused and the handler must cancel to let
    // the window close.
    form.SetTextString(CFieldDialog::E_CALCULATION, "COL1 +");
    form.DoCommand(std::int32_t(kItemHitBit | CFieldDialog::B_OK));
    EXPECT_FALSE(form.valid) << "the window stays open";
    EXPECT_TRUE(AlertShown("Syntax error"));
    form.DoCommand(std::int32_t(kItemHitBit | CFieldDialog::B_CANCEL));
  });
  Run(4, [&](F& form) {
    form.ItemHit(F::B_EDIT2);
    EXPECT_EQ(form.GetTextString(F::E_CALC), "COL1 - COL2 + COL3");
  }, VK_ESCAPE);
  EXPECT_EQ(Bytes(report), before);
}

TEST_F(PartSettingsWindowTest, EditOnAHeadingEditsTheCalculationAfterItsEqualsSign) {
  WhenFormOpens(kCalculationForm, 7, [&](CForm& form) {
    // The equals sign marks a heading as a calculation but is not part of the expression: it is
    // taken off before the Calculation window opens and put back when its result returns.
    EXPECT_EQ(form.GetTextString(CFieldDialog::E_CALCULATION), "COL1");
    form.SetTextString(CFieldDialog::E_CALCULATION, "COL1 + COL2");
    form.DoCommand(std::int32_t(kItemHitBit | CFieldDialog::B_OK));
  });
  Make(1, kPartHeading);
  ASSERT_TRUE(Run(1, [&](F& form) {
    form.SetTextString(F::E_HEADING, "=COL1");
    form.ItemHit(F::E_HEADING);
    ASSERT_TRUE(Enabled(form, F::B_EDIT));
    form.ItemHit(F::B_EDIT);
    EXPECT_EQ(form.GetTextString(F::E_HEADING), "=COL1 + COL2");
  }));
  EXPECT_EQ(Reread().parts[1].SpecText(), "=COL1 + COL2");
}

}  // namespace

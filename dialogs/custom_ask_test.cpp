// The script dialogs on the headless host: the Ask dialog lays out a row per control with
// the fields aligned, preselects popups and dates, groups consecutive radio buttons, reads
// the answers back on OK and keeps every initial value on Cancel, refuses an invalid date
// and answers to its "ident"; on the sample a period popup answers period numbers. The
// ChooseFromList dialog answers the chosen rows, every row with "all", nothing on Cancel,
// and a drag list answers its rows in the order the user dragged them into.
#include "dialogs/custom_ask.h"

#include <gtest/gtest.h>

#include <optional>

#include "accounting/periods.h"
#include "controls/form_items.h"
#include "controls/popup.h"
#include "foundation/dates.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "dialogs/custom_choose_list.h"
#include "dialogs/list_drag_test_util.h"
#include "dialogs/list_test_books.h"
#include "ui/framework/framework_test_fixture.h"
#include "ui/framework/pane.h"

namespace {

// The parser decides the control's kind from the word alone. A word that comes back with a prompt
// already set, as "Check these values" does below, is a static line and keeps that prompt; any
// other gets its name, value and, when one is given, its definition from the arguments.
AskControl Control(const char* word, const char* name = "", const char* value = "", const char* definition = nullptr) {
  AskControl control = ParseAskControlType(word);
  if (control.prompt.empty()) {
    control.prompt = name;
    control.value = value;
    if (definition) control.definition = definition;
  }
  return control;
}

// Goes through the program's own default date format, so the comparison doesn't depend on how that
// format writes a date.
std::string Today() {
  Str255 text;
  FormatDateDefault(DateToday(), text);
  return PStrToString(text);
}

class ScriptDialogTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
  }
  // Calls run, which opens the dialog modally, and hands the open form to act. The callbacks in
  // these tests finish with HitDefaultButton or CancelAndClose, and the result tells which way the
  // dialog was left.
  template <typename Form>
  bool Run(const std::function<void(Form&)>& act, const std::function<bool()>& run) {
    // Shows that the callback really ran. Without it a test expecting false from Cancel would pass
    // even if the dialog never opened and none of the checks in act were made.
    bool acted = false;
    const bool accepted = RunAnswering<Form>(
        [&](Form& form) {
          acted = true;
          act(form);
        },
        VK_SHIFT, run);
    EXPECT_TRUE(acted) << "the dialog was not found open";
    return accepted;
  }
  bool RunAsk(AskRequest& request, const std::function<void(CCustomAsk&)>& act) {
    return Run<CCustomAsk>(act, [&] { return RunAskDialog(request); });
  }
  bool RunChoose(ChooseListRequest& request, const std::function<void(CCustomChooseList&)>& act) {
    return Run<CCustomChooseList>(act, [&] { return RunChooseListDialog(request); });
  }
};

TEST_F(ScriptDialogTest, AskLaysOutTheRowsAndReadsTheAnswersOnOK) {
  AskRequest request;
  request.title = "Export";
  // The position in this list is the n of ControlItem and LabelItem and the index of the answers:
  // 0 text, 1 check box, 2 popup, 3 number, 4 date, 5 static line, 6 invisible value.
  request.controls = {Control("text", "File name", "out.txt"),   Control("checkbox", "Open afterwards", "1"),
                      Control("popup", "Colour", "Green", "Red;Green;Blue"), Control("number", "Copies", "2"),
                      Control("date", "Due date"),                   Control("Check these values"),
                      Control("invis", "ident", "MyAsk")};
  EXPECT_TRUE(RunAsk(request, [](CCustomAsk& form) {
    EXPECT_EQ(CWindow::GetTitle(form.window), "Export");
    EXPECT_EQ(form.GetFormNameString(), "MyAsk") << "script handlers answer to the ident";
    EXPECT_EQ(form.GetTextString(form.ControlItem(0)), "out.txt");
    EXPECT_TRUE(form.IsSet(form.ControlItem(1)));
    EXPECT_EQ(form.GetPopupText(form.ControlItem(2)), "Green");
    EXPECT_EQ(form.GetTextString(form.ControlItem(4)), Today()) << "an empty date shows today";
    EXPECT_EQ(form.ControlItem(6), 0) << "an invisible value has no pane";
    // A control's script name is its prompt with the space turned into an underscore, and the
    // lookup ignores case: "open_AFTERWARDS" finds "Open afterwards".
    EXPECT_EQ(form.GetItemName(form.ControlItem(0)), "File_name");
    EXPECT_EQ(form.FindItemIndex("open_AFTERWARDS"), form.ControlItem(1));
    // Rows 32 points apart; the three fields begin at one x whatever their labels.
    CPane* first = form.GetPane(form.ControlItem(0));
    CPane* label = form.GetPane(form.LabelItem(0));
    CPane* second = form.GetPane(form.ControlItem(1));
    // Pane positions are in pixels and the row distance in points, hence the factor: at a scale of
    // 1.5 the rows lie 48 pixels apart. The first row is measured by its label, the second by the
    // check box, which has no label item.
    EXPECT_EQ(second->vEncl - label->vEncl, 32 * form.scale);
    for (std::size_t n : {3u, 4u}) EXPECT_EQ(form.GetPane(form.ControlItem(n))->hEncl, first->hEncl) << n;
    // Aligned fields need equal label widths, so the short "Copies" gets the same width as "File
    // name".
    EXPECT_EQ(form.GetPane(form.LabelItem(3))->width, form.GetPane(form.LabelItem(0))->width);
    form.SetTextString(form.ControlItem(0), "in.txt");
    form.SetChecked(form.ControlItem(1), false);
    // Popup items count from 1, so 3 is the last of "Red;Green;Blue". The answer checked below is
    // the item's text, "Blue", and not its number.
    form.SetPopupItem(form.ControlItem(2), 3);
    form.SetTextString(form.ControlItem(4), "12/25/24");
    form.HitDefaultButton();
  }));
  EXPECT_EQ(request.controls[0].value, "in.txt");
  EXPECT_EQ(request.controls[1].value, "0");
  EXPECT_EQ(request.controls[2].value, "Blue");
  // Nobody touched this field, so OK must hand back the initial value and not an empty one.
  EXPECT_EQ(request.controls[3].value, "2");
  EXPECT_EQ(request.controls[4].value, "12/25/24");
}

TEST_F(ScriptDialogTest, CancelKeepsEveryInitialValueAndABadDateIsRefused) {
  AskRequest request;
  // "Mauve" is deliberately missing from the items. The popup has to show something else, yet
  // Cancel must still answer "Mauve", which proves that the answer isn't read from the pane after
  // a cancel.
  request.controls = {Control("text", "Name", "Ann"), Control("popup", "Colour", "Mauve", "Red;Green"),
                      Control("date", "When", "1/2/25")};
  EXPECT_FALSE(RunAsk(request, [](CCustomAsk& form) {
    EXPECT_EQ(form.GetPopupText(form.ControlItem(1)), "Red") << "a value that is no item selects the first";
    form.SetTextString(form.ControlItem(2), "not a date");
    // The check is called directly, with a bad text and then a good one in the same field, so a
    // refusal must not stick once the text is corrected.
    EXPECT_FALSE(form.ValidateField(form.ControlItem(2)));
    form.SetTextString(form.ControlItem(2), "3/4/25");
    EXPECT_TRUE(form.ValidateField(form.ControlItem(2)));
    form.SetTextString(form.ControlItem(0), "typed");
    form.CancelAndClose();
  }));
  EXPECT_EQ(request.controls[0].value, "Ann");
  EXPECT_EQ(request.controls[1].value, "Mauve");
  EXPECT_EQ(request.controls[2].value, "1/2/25");
}

TEST_F(ScriptDialogTest, ConsecutiveRadioButtonsFormOneGroupAndAFieldSplitsThem) {
  AskRequest request;
  // Controls 0 to 2 form the first group, the text field at 3 closes it, and 4 and 5 form the
  // second.
  request.controls = {Control("radio", "Small", "1"), Control("radio", "Medium"), Control("radio", "Large"),
                      Control("text", "Note"),        Control("radio", "Post"),   Control("radio", "Collect", "1")};
  EXPECT_TRUE(RunAsk(request, [](CCustomAsk& form) {
    form.ClickItem(form.ControlItem(2), false);
    EXPECT_FALSE(form.IsSet(form.ControlItem(0))) << "one group: choosing Large clears Small";
    EXPECT_TRUE(form.IsSet(form.ControlItem(5))) << "the second group keeps its own choice";
    form.HitDefaultButton();
  }));
  // Choosing Large turns the first group from 1, 0, 0 into 0, 0, 1, while the second stays 0, 1.
  // The text field between them, given no value, answers an empty string.
  const char* expected[] = {"0", "0", "1", "", "0", "1"};
  for (std::size_t n = 0; n < 6; ++n) EXPECT_EQ(request.controls[n].value, expected[n]) << n;
}

TEST_F(ScriptDialogTest, ChooseFromListAnswersTheChosenRowsOrEveryRow) {
  struct Case {
    const char* mode;
    std::vector<std::int32_t> chosen;
    std::vector<std::string> answered;
  };
  // Each row comes out with its own line end, even the last one, whose text here has none; the
  // expected answers therefore all end in a newline.
  const std::vector<std::string> rows = ChooseListRows("A1\tone\nB2\ttwo\nC3\tthree");
  // With no mode one row is answered, with "multiple" the two chosen ones in list order. "multiple
  // all" returns all three rows although only row 1 is highlighted.
  const Case cases[] = {
      {"", {1}, {"B2\ttwo\n"}},
      {"multiple", {0, 2}, {"A1\tone\n", "C3\tthree\n"}},
      {"multiple all", {1}, rows},
  };
  for (const Case& c : cases) {
    ChooseListRequest request;
    request.prompt = "Pick";
    request.meta = "by Ann";
    request.modeText = c.mode;
    request.rows = rows;
    EXPECT_TRUE(RunChoose(request, [&](CCustomChooseList& form) {
      EXPECT_EQ(form.GetTextString(CCustomChooseList::kPrompt), "Pick");
      EXPECT_EQ(form.GetTextString(CCustomChooseList::kMeta), "by Ann");
      ASSERT_NE(form.List(), nullptr);
      EXPECT_EQ(form.List()->columns.columns.size(), 2u);
      // Rows and columns count from 0: row 2, column 1 is the text after the tab in the third
      // line.
      EXPECT_EQ(form.List()->GetText(2, 1), "three");
      for (std::int32_t row : c.chosen) form.List()->selection.SelectRow(row, true, false);
      form.HitDefaultButton();
    })) << c.mode;
    // The request's rows are both question and answer: the dialog cuts the same vector down to
    // what was chosen.
    EXPECT_EQ(request.rows, c.answered) << c.mode;
  }
  ChooseListRequest cancelled;
  cancelled.rows = rows;
  EXPECT_FALSE(RunChoose(cancelled, [](CCustomChooseList& form) { form.CancelAndClose(); }));
}

// The program's own questions: the definition texts read as Ask's arguments, the layout's
// title kept, the answers by element name (static lines none), the initial values after
// Cancel, and no answers when a type word lacks its value or no dialog can run.
TEST_F(ScriptDialogTest, AskValuesDialogAnswersTheDefinitionsTextsByElementName) {
  InstallAskDialog(&RunAskDialog);
  // The first text is no type word and becomes a static line, control 0. After it come groups of
  // type word, name and value, giving the text field as control 1 and the check box as control 2.
  const std::vector<std::string> definitions = {"Name for this custom column set:", "text", "Name", "Unnamed",
                                                "checkbox", "Shared", "0"};
  std::optional<AskAnswers> answers;
  // Run needs a plain bool, but the test must tell two failures apart: an empty optional means
  // that no dialog ran, while a value with accepted false means that the user cancelled.
  const auto ask = [&] {
    answers = AskValuesDialog(definitions);
    return answers && answers->accepted;
  };
  EXPECT_TRUE(Run<CCustomAsk>(
      [](CCustomAsk& form) {
        EXPECT_EQ(CWindow::GetTitle(form.window), "Script");
        EXPECT_EQ(form.GetTextString(form.ControlItem(0)), "Name for this custom column set:");
        EXPECT_EQ(form.GetTextString(form.ControlItem(1)), "Unnamed");
        form.SetTextString(form.ControlItem(1), "Mine");
        form.SetChecked(form.ControlItem(2), true);
        form.HitDefaultButton();
      },
      ask));
  ASSERT_TRUE(answers);
  // The pairs follow the order of the definitions, and the static line adds none. Text finds a
  // name whatever its case and gives an empty string for an unknown one.
  EXPECT_EQ(answers->values, (std::vector<std::pair<std::string, std::string>>{{"Name", "Mine"}, {"Shared", "1"}}));
  EXPECT_EQ(answers->Text("name"), "Mine");
  EXPECT_EQ(answers->Text("Missing"), "");

  EXPECT_FALSE(Run<CCustomAsk>(
      [](CCustomAsk& form) {
        form.SetTextString(form.ControlItem(1), "Typed");
        form.CancelAndClose();
      },
      ask));
  ASSERT_TRUE(answers);
  EXPECT_EQ(answers->Text("Name"), "Unnamed");

  EXPECT_FALSE(AskValuesDialog({"text", "Name"})) << "a type word without its value";
  // The definition below is complete, so only the absent runner can make the call fail.
  InstallAskDialog(nullptr);
  EXPECT_FALSE(AskValuesDialog({"text", "Name", ""})) << "no dialog to run";
  // The runner is set outside the fixture and would stay null after this test, so it is put back.
  InstallAskDialog(&RunAskDialog);
}

// A press on a row and a move with the button down to another row: a drag list carries the
// row there; in any other list the rows stay where they were.
TEST_F(ScriptDialogTest, ADragListAnswersItsRowsInTheOrderTheUserLeftThem) {
  struct Case {
    const char* mode;
    std::vector<std::string> answered;
  };
  // Dragging row 0 to row 2 turns A, B, C into B, C, A, with A still highlighted. Selecting row 0
  // then adds B, so "multiple drag" answers B and A, and "drag all" answers all three in the new
  // order. Without "drag" the order stays and A and C are answered.
  const Case cases[] = {
      {"multiple drag", {"B2\ttwo\n", "A1\tone\n"}},
      {"drag all", {"B2\ttwo\n", "C3\tthree\n", "A1\tone\n"}},
      {"multiple", {"A1\tone\n", "C3\tthree\n"}},  // no row moved: the drag only highlighted
  };
  for (const Case& c : cases) {
    ChooseListRequest request;
    request.modeText = c.mode;
    request.rows = ChooseListRows("A1\tone\nB2\ttwo\nC3\tthree\n");
    EXPECT_TRUE(RunChoose(request, [&](CCustomChooseList& form) {
      CChooseListPane* list = form.List();
      ASSERT_NE(list, nullptr);
      DragListRow(*list, 0, 2);
      list->selection.SelectRow(0, true, false);  // and the first row as it now stands
      form.HitDefaultButton();
    })) << c.mode;
    EXPECT_EQ(request.rows, c.answered) << c.mode;
  }
}

TEST(ChooseListRowMoves, TheCarriedRowKeepsItsHighlightAndTheRowsBetweenShift) {
  struct Case {
    std::int32_t from, to;
    std::vector<std::string> order;
    std::vector<bool> highlighted;
  };
  // Rows a b c d, b and d highlighted.
  const Case cases[] = {
      {1, 3, {"a", "c", "d", "b"}, {false, false, true, true}},
      {3, 0, {"d", "a", "b", "c"}, {true, false, true, false}},
      {2, 2, {"a", "b", "c", "d"}, {false, true, false, true}},
      {0, 4, {"a", "b", "c", "d"}, {false, true, false, true}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> rows = {"a", "b", "c", "d"};
    CListSelection selection(4);
    selection.flags = kListSelectable;
    selection.SelectRow(1, true, false);
    selection.SelectRow(3, true, false);
    MoveChooseListRow(rows, selection, c.from, c.to);
    EXPECT_EQ(rows, c.order) << c.from << " to " << c.to;
    for (std::int32_t row = 0; row < 4; ++row)
      EXPECT_EQ(selection.IsSelected(row), c.highlighted[static_cast<std::size_t>(row)]) << c.from << " to " << c.to << " row " << row;
  }
}

}  // namespace

namespace {

// On the sample: a "#PER" popup lists the history periods, preselects the current one and
// answers a period number.
class AskPeriodTest : public ScriptDialogTest {
 protected:
  void SetUp() override {
    books.SetUp();
    // A fatal assertion inside books.SetUp leaves only that function, so it has to be asked for
    // here before going on without books.
    if (HasFatalFailure()) return;
    ScriptDialogTest::SetUp();
  }
  // Takes things down in the reverse order of SetUp, so the books are still there while the
  // framework closes.
  void TearDown() override {
    ScriptDialogTest::TearDown();
    books.TearDown();
  }
  list_test::SampleBooks books;
};

TEST_F(AskPeriodTest, APeriodPopupPreselectsTheCurrentPeriodAndAnswersAPeriodNumber) {
  CPeriods* periods = CPeriods::Installed();
  ASSERT_NE(periods, nullptr);
  AskRequest request;
  request.controls = {Control("popup", "Period", "", "#PER"), Control("popup", "Earlier", "", "#PER")};
  std::int16_t firstPeriod = 0;
  EXPECT_TRUE(RunAsk(request, [&](CCustomAsk& form) {
    auto* popup = dynamic_cast<CPopup*>(form.GetPane(form.ControlItem(0)));
    ASSERT_NE(popup, nullptr);
    EXPECT_GT(popup->LineCount(), 12);
    // The control's value is empty, and that is what makes the popup start at the current period.
    EXPECT_EQ(form.GetPopupItem(form.ControlItem(0)), periods->HistoryItemForPeriod(periods->Current(), false));
    form.SetPopupItem(form.ControlItem(1), 1);
    firstPeriod = periods->PeriodForHistoryItem(1, false);
    form.HitDefaultButton();
  }));
  EXPECT_EQ(request.controls[0].value, std::to_string(periods->Current()));
  EXPECT_EQ(request.controls[1].value, std::to_string(firstPeriod));
  // Guards the check above: if the first history item were the current period, the second popup
  // would give the right answer even without the choice having had an effect.
  EXPECT_NE(firstPeriod, periods->Current());
}

}  // namespace

// Edit texts in a window on the headless host, driven by keys as a user types: the length
// limit, CR line ends, read-only fields, the paste filter, the range check, formulas,
// rounding, dates moved by Ctrl+arrows, deferred change notices and leaving a field.
#include "controls/edit_text.h"

#include <gtest/gtest.h>

#include "app/toolkit_books_port.h"
#include "controls/form_items.h"
#include "documents/document_test_util.h"
#include "documents/privileges.h"
#include "foundation/dialog_utils.h"
#include "foundation/num_formatter.h"
#include "platform/embedded_resources.h"
#include "scriptide/windows/window_definition.h"
#include "ui/framework/auto_complete.h"
#include "ui/framework/date_picker.h"
#include "ui/framework/bureaucrat.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

// RegisterFieldsForm stores the definition under this id and SetUp opens it by the same one.
constexpr std::int16_t kFieldsForm = 30210;
// Item numbers are places in the definition's item list, counted from 1, so a field put in the
// middle shifts those after it; kTimed is 10, equal to the form's numitems.
enum : std::int16_t { kOK = 1, kCancel, kAmount, kCount, kDate, kNote, kFixed, kCode, kMemo, kTimed };

// A field; number fields show three decimals (number format 8).
std::string Field(const char* id, const char* type, const char* text, int top, int height = 20) {
  // Every other type gets format 1, in which the integer field shows "0" without decimals.
  const std::string format = std::string(type) == "FLOAT" ? "8" : "1";
  // The parts go into the JSON unescaped, so a text with a quote or a backslash would break the
  // definition.
  return std::string(R"({"kind":"EditText","itemID":")") + id + R"(","type":")" + type + R"(","format":)" + format + R"(,"text":")" + text +
         R"(","flags":"ENABLED|VISIBLE","fontsize":12,"bounds":{ "left": 20, "top": )" + std::to_string(top) +
         R"(, "right": 220, "bottom": )" + std::to_string(top + height) + "}}";
}

void RegisterFieldsForm() {
  // Static, so the string is built once and the bytes handed to the registration stay in place
  // while each test's SetUp registers them again.
  static const std::string kDefinition = WindowDefinitionFromText(
      R"({"ID":"F_FIELDS","title":"Fields","bounds":{ "left": 100, "top": 100, "right": 460, "bottom": 420},"kind":5,"flags":9,"positioning":2,"numitems":10,"items":[
{"kind":"OKButton","itemID":"B_OK","title":"OK","flags":"ENABLED|VISIBLE","bounds":{ "left": 260, "top": 20, "right": 340, "bottom": 42}},
{"kind":"CancelButton","itemID":"B_CANCEL","title":"Cancel","flags":"ENABLED|VISIBLE","bounds":{ "left": 260, "top": 50, "right": 340, "bottom": 72}},
)" + Field("E_AMOUNT", "FLOAT", "", 20) + ",\n" + Field("E_COUNT", "INT", "", 50) + ",\n" + Field("E_DATE", "DATE", "", 80) +
      ",\n" + Field("E_NOTE", "TEXT", "", 110) + ",\n" + Field("E_FIXED", "TEXT", "<READ>Fixed", 140) + ",\n" +
      Field("E_CODE", "TEXT", "<CODE>", 170) + ",\n" + Field("E_MEMO", "TEXT", "<ARTN>", 200, 50) + ",\n" +
      Field("E_TIMED", "TEXT", "<TIME>", 260) + "]}");
  RegisterEmbeddedResource("FORM", kFieldsForm, kDefinition.data(), kDefinition.size());
}

// A form that keeps the notices its fields send.
class CNoticeForm : public CForm {
 public:
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override {
    // Only notices carry a bit of 0x70000000: a hit on the note (item 6) is 0x40000006 and leaving
    // it 0x50000006, while plain small commands are not kept. The notice is stored before the base
    // class acts on it, so the list shows the order of sending.
    if (command > 0 && (static_cast<std::uint32_t>(command) & 0x70000000u)) notices.push_back(static_cast<std::uint32_t>(command));
    CForm::DoCommand(command, a, b);
  }
  // The note's text "bad" is refused on leaving.
  bool ValidateField(std::int16_t item) override {
    // The note's "bad" is refused without asking the base class; any other item or text gets the
    // base class's answer.
    return !(item == kNote && GetTextString(kNote) == "bad") && CForm::ValidateField(item);
  }
  std::vector<std::uint32_t> notices;
};

// Outside the fixture because the beep hook is a lambda without captures; SetUp sets it back to
// zero.
int gBeeps = 0;

}  // namespace

class EditTextTest : public FrameworkTest {
 protected:
  // The item kinds, the form's resource and the beep hook are in place before InitForm builds the
  // form, and the queue is then emptied so that messages from opening the window don't reach into
  // a test.
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
    RegisterFieldsForm();
    gBeeps = 0;
    SetBeepHook([] { ++gBeeps; });
    TheHeadlessUIPort().Reset();
    form = new CNoticeForm;
    ASSERT_TRUE(form->InitForm(kFieldsForm, nullptr, nullptr));
    ws.RunUntilIdle();
  }
  void TearDown() override {
    // The hook is process-wide and would otherwise stay set after the test.
    SetBeepHook(nullptr);
    FrameworkTest::TearDown();
  }
  // Null when the item is not an edit text, such as the OK button.
  CXEditText* FieldAt(std::int16_t item) { return dynamic_cast<CXEditText*>(form->GetPane(item)); }
  // Enters the field and selects its text, as a click with select-all on entry does.
  CXEditText* Enter(std::int16_t item) {
    CXEditText* field = FieldAt(item);
    field->BecomeTarget();
    // With everything selected, the next Type replaces the old text: "42" typed into an amount
    // showing "0.000" gives "42", not a mixture.
    field->SelectAll();
    ws.RunUntilIdle();
    return field;
  }
  void Type(const std::string& text) {
    for (const char c : text) {
      // A key code for a letter is its capital, so 'a' (97) goes as 65; digits and capitals are
      // their own codes. Other characters go with key code 0 and are known by the character alone.
      const int vk = c >= 'a' && c <= 'z' ? c - 32 : (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : 0;
      // The cast keeps a byte above 127 from turning negative. Each byte is sent as a key of its
      // own, so texts here are plain ASCII.
      host.Key(vk, static_cast<unsigned char>(c));
    }
    ws.RunUntilIdle();
  }
  // Character is what the key types: 9 for Tab, 27 for Escape, 22 for Ctrl+V, and 0 for keys such
  // as the arrows. Ctrl is held around the key, since the field looks for it while handling the
  // key.
  void Press(int vk, std::uint32_t character = 0, bool control = false) {
    if (control) host.KeyDown(VK_CONTROL);
    host.Key(vk, character);
    if (control) host.KeyUp(VK_CONTROL);
    ws.RunUntilIdle();
  }
  std::vector<std::string> AlertTexts() {
    std::vector<std::string> texts;
    // A detail follows its message after " / "; the list holds the alerts since the port's last
    // Reset.
    for (const AlertRequest& a : TheHeadlessUIPort().Alerts()) texts.push_back(a.message + (a.detail.empty() ? "" : " / " + a.detail));
    return texts;
  }
  // Set to null by a test whose Escape cancels the form, as the pointer must not be used after
  // that.
  CNoticeForm* form = nullptr;
};

TEST_F(EditTextTest, TextIsCutAtTheLimitWithoutSplittingACharacter) {
  CXEditText* note = FieldAt(kNote);
  EXPECT_EQ(note->maxLength, 255);
  note->SetText(std::string(300, 'x'));
  EXPECT_EQ(note->GetText().size(), 255u);
  // The two bytes of the character are the 255th and 256th, so the limit of 255 falls between them
  // and the whole character is dropped, leaving 254.
  note->SetText(std::string(254, 'x') + "\xC3\xA9" + std::string(44, 'y'));  // é across the limit
  EXPECT_EQ(note->GetText(), std::string(254, 'x'));
  EXPECT_EQ(FieldAt(kAmount)->maxLength, 64);
  // CR line ends show as lines in a field that takes them and read back as CR.
  CXEditText* memo = FieldAt(kMemo);
  memo->SetText("one\rtwo");
  EXPECT_EQ(ws.SendMessage(memo->hwnd, EM_GETLINECOUNT, 0, 0), 2);
  EXPECT_EQ(memo->GetText(), "one\rtwo");
  // An empty number field starts at 0 in its format.
  EXPECT_EQ(FieldAt(kAmount)->GetText(), "0.000");
  EXPECT_EQ(FieldAt(kCount)->GetText(), "0");
}

TEST_F(EditTextTest, ReadOnlyFieldsLetTheCaretMoveAndAlertFromTheFourthKey) {
  // The refusal count starts again when a field is made, and SetUp has just made these, so the
  // fourth refused key below is the fourth of the count.
  CXEditText* fixed = Enter(kFixed);
  ASSERT_EQ(CXEditText::ActiveText(), fixed);
  Press(VK_END);
  // End puts the caret after the five characters of "Fixed" and Left moves it to 4. Neither key
  // beeps, as the count of three after "abc" shows.
  Press(VK_LEFT);
  std::int32_t start = 0, end = 0;
  fixed->GetSelection(start, end);
  EXPECT_EQ(start, 4);  // the caret moved
  Type("abc");
  EXPECT_EQ(gBeeps, 3);
  EXPECT_TRUE(TheHeadlessUIPort().Alerts().empty());
  Type("d");
  EXPECT_EQ(gBeeps, 4);
  EXPECT_EQ(AlertTexts(), (std::vector<std::string>{"This field is read-only."}));
  EXPECT_EQ(fixed->GetText(), "Fixed");
}

TEST_F(EditTextTest, TypedCharactersFollowTheFieldsRules) {
  CXEditText* code = Enter(kCode);
  Type("ab c-@1");
  EXPECT_EQ(code->GetText(), "AB_C-1");  // upper case, space as "_", "@" refused
  EXPECT_EQ(gBeeps, 1);
  Press(VK_HOME);
  // The same space became "_" inside the text; at the start it is refused with a beep instead.
  Type(" ");  // no leading space
  EXPECT_EQ(code->GetText(), "AB_C-1");
  EXPECT_EQ(gBeeps, 2);
  CXEditText* note = Enter(kNote);
  note->SetText(std::string(255, 'n'));
  // SetText keeps an active field fully selected, so without End the "x" would replace the 255
  // characters rather than meet the limit.
  Press(VK_END);
  Type("x");
  EXPECT_EQ(note->GetText().size(), 255u);  // full: the key beeps
  EXPECT_EQ(gBeeps, 3);
}

TEST_F(EditTextTest, PastedTextPassesTheFilterFirst) {
  // Pasting is stricter than typing: the code field turns typed "a" into "A" and a space into "_",
  // but refuses a paste holding either. The memo takes CR LF as one line end and refuses a lone
  // LF.
  const struct {
    std::int16_t item;
    const char* clip;
    const char* after;  // the field's text afterwards
    bool refused;
  } cases[] = {
      {kMemo, "one\ntwo", "", true},
      {kMemo, "one\r\ntwo", "one\rtwo", false},
      {kCode, "ab1", "", true},
      {kCode, "AB 1", "", true},
      {kCode, "AB1", "AB1", false},
  };
  for (const auto& c : cases) {
    TheHeadlessUIPort().Reset();
    CXEditText* field = Enter(c.item);
    // Emptied so that an unchanged field reads "" after a refusal, whatever the case before it
    // pasted.
    field->SetText("");
    clipboard.SetText(c.clip);
    Press('V', 22, true);
    EXPECT_EQ(field->GetText(), c.after) << c.clip;
    EXPECT_EQ(AlertTexts(), c.refused ? std::vector<std::string>{"Cannot paste / Clipboard text contains invalid characters for this field"}
                                      : std::vector<std::string>{})
        << c.clip;
  }
}

TEST_F(EditTextTest, LeavingNormalisesAndRangeChecksTheValue) {
  // Half rounds up, not away from zero, so 2.5 gives 3 and -2.5 gives -2. With a maximum of 100,
  // 100.00005 passes because it is 100.000 at the three decimals shown, while 100.001 is refused
  // and the field is reset to 0.000 or, with a minimum of 10, to 10.000.
  const struct {
    std::int16_t item;
    double minimum;
    const char* typed;
    const char* shown;
    bool stays;  // the user is kept in the field
  } cases[] = {
      {kCount, -1e9, "2.5", "3", false},
      {kCount, -1e9, "-2.5", "-2", false},
      {kAmount, 0, "100.00005", "100.000", false},
      {kAmount, 0, "100.001", "0.000", true},
      {kAmount, 10, "100.001", "10.000", true},
      {kAmount, 0, "42", "42.000", false},
  };
  for (const auto& c : cases) {
    TheHeadlessUIPort().Reset();
    CXEditText* field = Enter(c.item);
    // The limits are set on the live field before typing, as they are only looked at when Tab
    // leaves it.
    field->minimum = c.minimum;
    field->maximum = 100;
    Type(c.typed);
    // Typing has sent its own change notices; clearing them leaves those that come from Tab.
    form->notices.clear();
    Press(VK_TAB, 9);
    EXPECT_EQ(field->GetText(), c.shown) << c.typed;
    EXPECT_EQ(CXEditText::ActiveText() == field, c.stays) << c.typed;
    if (c.stays) {
      const std::string low = c.minimum == 0 ? "0.000" : "10.000";
      EXPECT_EQ(AlertTexts(), (std::vector<std::string>{"The value for this field must lie between " + low + " and 100.000"}));
    } else {
      EXPECT_TRUE(TheHeadlessUIPort().Alerts().empty()) << c.typed;
      // Searched for rather than compared with a full list, because leaving may send other notices
      // as well.
      EXPECT_NE(std::find(form->notices.begin(), form->notices.end(), kLeaveFieldBits | static_cast<std::uint32_t>(c.item)),
                form->notices.end())
          << c.typed;
    }
    if (c.stays) {
      // The refused field is still active and would be asked to finish when the next case enters
      // its own field. A minimum of 0 lets the emptied field pass, so it can be left here.
      field->minimum = 0;
      field->SetText("");
      ASSERT_TRUE(field->FinishEditing());
    }
  }
}

TEST_F(EditTextTest, CtrlArrowsMoveADateByADay) {
  CXEditText* date = Enter(kDate);
  date->SetDate(MakeDate(31, 1, 2025));
  form->notices.clear();
  Press(VK_RIGHT, 0, true);
  EXPECT_EQ(date->GetDate(), MakeDate(1, 2, 2025));
  // Checked before the two Left presses, which send notices of their own; one key sends exactly
  // one.
  EXPECT_EQ(form->notices, (std::vector<std::uint32_t>{kItemHitBit | kDate}));
  Press(VK_LEFT, 0, true);
  // Two days back from 1 February cross the month's end again, to 30 January.
  Press(VK_LEFT, 0, true);
  EXPECT_EQ(date->GetDate(), MakeDate(30, 1, 2025));
}

TEST_F(EditTextTest, ADeferredFieldSendsOneNoticeWhenTypingPauses) {
  Enter(kTimed);
  form->notices.clear();
  Type("abc");
  // Type has already run the queue to idle, so the notice is held back by the clock, not by
  // waiting messages.
  EXPECT_TRUE(form->notices.empty());
  // 28 ticks at 17 each make 476, and the further 200 puts the clock at 676, well past the pause.
  host.AdvanceClock(28 * 17 + 200);
  ws.RunUntilIdle();
  EXPECT_EQ(form->notices, (std::vector<std::uint32_t>{kItemHitBit | kTimed}));
}

TEST_F(EditTextTest, AFieldThatKeepsTheUserStopsTheButtons) {
  CXEditText* amount = Enter(kAmount);
  amount->maximum = 100;
  Type("500");
  // The handles are taken now because the last click closes the form; after that only the window
  // handle is asked about, not the form.
  const Hwnd window = form->window->hwnd;
  const Hwnd ok = form->GetPane(kOK)->hwnd;
  const Rect r = ws.GetClientRect(ok);
  host.Click(ws.ClientToScreen(ok, {r.Width() / 2, r.Height() / 2}));  // OK while the field is out of range
  ws.RunUntilIdle();
  ASSERT_TRUE(ws.IsWindow(window)) << "the form closed";
  EXPECT_EQ(CXEditText::ActiveText(), amount);
  EXPECT_EQ(amount->GetText(), "0.000");
  EXPECT_EQ(ws.GetFocus(), amount->hwnd);
  amount->SetText("7");
  host.Click(ws.ClientToScreen(ok, {r.Width() / 2, r.Height() / 2}));
  ws.RunUntilIdle();
  EXPECT_FALSE(ws.IsWindow(window)) << "a valid field lets OK close the form";
}

// The form's answer to a field leaving decides: a value it refuses keeps the field with
// the keys, one it takes lets the field go.
TEST_F(EditTextTest, AValueItsFormRefusesKeepsTheFieldAndOneItTakesLetsItGo) {
  CXEditText* note = Enter(kNote);
  note->SetText("bad");
  // The text itself breaks no rule of the field; it is CNoticeForm::ValidateField that says no.
  EXPECT_FALSE(note->FinishEditing());
  EXPECT_EQ(CXEditText::ActiveText(), note);
  // The active text and the window's target are separate globals, so both are checked on staying
  // and on leaving.
  EXPECT_EQ(gGopher, note);
  note->SetText("good");
  EXPECT_TRUE(note->FinishEditing());
  EXPECT_NE(CXEditText::ActiveText(), note);
  EXPECT_NE(gGopher, note);
}

// The date field and its calendar, as the "datePickerMode" preference says: 1 opens it on
// entering, 2 on a click; Up and Down move the date a week, typing moves the calendar and
// leaving closes it.
class EditTextCompleterTest : public EditTextTest {
 protected:
  void SetUp() override {
    EditTextTest::SetUp();
    InstallProgramToolkitBooks();  // the picker's mode is a preference of the document
  }
  void SetPickerMode(std::int16_t mode) {
    const PrefKeyInfo* key = FindPrefKey(MakeFourCharCode("dPik"));
    // A failed ASSERT returns from this helper only, so the calling test would run on with the old
    // mode.
    ASSERT_NE(key, nullptr);
    PreferencesOf(*gGlobal).SetShort(key->offset, mode);
  }
  void TearDown() override {
    // The preference is kept in gGlobal and not in the fixture, so it is put back to 0. The
    // completer points at a field and is disposed before the base class takes the form down.
    SetPickerMode(0);
    DisposeAutoComplete();
    EditTextTest::TearDown();
  }
  CDatePickerPane* Picker(CXEditText* field) {
    // Null too when the completer serves another field, or serves this one with a list instead of
    // a calendar.
    return gAutoComplete && gAutoComplete->field == field ? gAutoComplete->datePicker : nullptr;
  }
  void ClickInto(std::int16_t item) {
    const Hwnd field = form->GetPane(item)->hwnd;
    // A real click, in screen coordinates just inside the field's corner; Enter makes the field
    // the target without one, which is the difference that mode 2 depends on.
    host.Click(ws.ClientToScreen(field, {5, 5}));
    ws.RunUntilIdle();
  }
};

TEST_F(EditTextCompleterTest, TheCalendarOpensOnADateFieldAndMovesWithItsKeysAndTyping) {
  SetPickerMode(1);
  FieldAt(kDate)->SetDate(MakeDate(28, 1, 2025));
  CXEditText* date = Enter(kDate);
  ASSERT_NE(Picker(date), nullptr) << "entering opens the calendar";
  EXPECT_EQ(Picker(date)->date, MakeDate(28, 1, 2025));
  form->notices.clear();
  // 28 January plus seven days is 4 February; the two Up presses below go back to 28 and then 21
  // January.
  Press(VK_DOWN);
  EXPECT_EQ(date->GetDate(), MakeDate(4, 2, 2025)) << "a week on, across the month's end";
  EXPECT_EQ(Picker(date)->date, MakeDate(4, 2, 2025));
  EXPECT_EQ(form->notices, (std::vector<std::uint32_t>{kItemHitBit | kDate}));
  Press(VK_UP);
  Press(VK_UP);
  EXPECT_EQ(date->GetDate(), MakeDate(21, 1, 2025));
  // The date is still fully selected after the arrow keys, so this replaces it. 3/3 is the same
  // date read day first or month first.
  Type("3/3/25");
  EXPECT_EQ(Picker(date)->date, MakeDate(3, 3, 2025)) << "the calendar follows the typing";
  Press(VK_TAB, 9);
  EXPECT_EQ(gAutoComplete, nullptr) << "leaving the field closes it";
  EXPECT_EQ(date->GetDate(), MakeDate(3, 3, 2025));

  Enter(kNote);
  EXPECT_EQ(gAutoComplete, nullptr) << "only date fields";
  FieldAt(kDate)->SetText("");
  date = Enter(kDate);
  ASSERT_NE(Picker(date), nullptr);
  EXPECT_EQ(Picker(date)->date, DateToday()) << "an empty field opens on today";
  Press(VK_ESCAPE, 27);
  form = nullptr;  // Escape cancelled the form
  EXPECT_EQ(gAutoComplete, nullptr) << "the calendar goes with its field";
}

TEST_F(EditTextCompleterTest, InClickModeOnlyAClickOpensTheCalendar) {
  SetPickerMode(2);
  FieldAt(kDate)->SetDate(MakeDate(1, 1, 2025));
  Enter(kDate);
  EXPECT_EQ(gAutoComplete, nullptr);
  // Moves away first, so that the click below enters the date field afresh.
  Enter(kNote);
  ClickInto(kDate);
  CXEditText* date = FieldAt(kDate);
  EXPECT_EQ(CXEditText::ActiveText(), date);
  ASSERT_NE(Picker(date), nullptr);
  Press(VK_DOWN);
  EXPECT_EQ(date->GetDate(), MakeDate(8, 1, 2025));
  // The calendar is still open at this point; moving to the note closes it, and the click after
  // that must not open another.
  SetPickerMode(0);
  Enter(kNote);
  ClickInto(kDate);
  EXPECT_EQ(gAutoComplete, nullptr) << "the preference off";
}

// A code field's completion list: Up and Down move its highlight, leaving takes the
// highlighted code as typed, a hyphen in an account field takes the account and the
// hyphen, and "@" or a disposed field closes it.
TEST_F(EditTextCompleterTest, LeavingTakesTheHighlightedCode) {
  const std::string kCodes = " ABC\tFirst\n ABD\tSecond\n XYZ\tabcde words";
  CXEditText* note = Enter(kNote);
  Type("ab");
  StartAutoComplete(note, 5, "", kCodes);
  // The completer was started after "ab" was typed, so the filter is given the text by hand.
  gAutoComplete->Filter("ab");
  ASSERT_TRUE(gAutoComplete->PopupShown());
  EXPECT_EQ(gAutoComplete->listPane->highlighted, 0);
  // Rows count from 0: ABC is highlighted first, and Down moves to ABD.
  Press(VK_DOWN);
  EXPECT_EQ(gAutoComplete->listPane->highlighted, 1);
  form->notices.clear();
  Press(VK_TAB, 9);
  EXPECT_EQ(note->GetText(), "ABD");
  EXPECT_EQ(gAutoComplete, nullptr);
  // Guards the two index reads below, which would run past the end of a shorter list.
  ASSERT_GE(form->notices.size(), 2u);
  EXPECT_EQ(form->notices[0], kItemHitBit | kNote) << "the window hears the change before the leave";
  EXPECT_EQ(form->notices[1], kLeaveFieldBits | kNote);

  note = Enter(kNote);
  Type("ab");
  StartAutoComplete(note, 5, "", kCodes);
  gAutoComplete->Filter("ab");
  // Up from row 0 goes to -1, meaning no row, instead of staying or wrapping round.
  Press(VK_UP);
  EXPECT_EQ(gAutoComplete->listPane->highlighted, -1);
  Press(VK_TAB, 9);
  EXPECT_EQ(note->GetText(), "ab") << "no row highlighted: nothing taken";

  note = Enter(kNote);
  Type("ab");
  StartAutoComplete(note, 5, "", kCodes);
  gAutoComplete->Filter("ab");
  // Marks the list as one of accounts, for which the hyphen takes row 0, ABC, and is then added
  // after it; "ab" becomes "ABC-".
  gAutoComplete->accountFlag = true;
  Type("-");
  EXPECT_EQ(note->GetText(), "ABC-");
  EXPECT_EQ(gAutoComplete, nullptr);

  Enter(kNote);
  // The memo is not the active field, so leaving the note has no reason to close this completer;
  // it has to go when the memo itself is disposed.
  StartAutoComplete(FieldAt(kMemo), 5, "", kCodes);  // serving a field not being edited
  Press(VK_ESCAPE, 27);
  form = nullptr;  // Escape cancelled the form
  EXPECT_EQ(gAutoComplete, nullptr) << "a completer never outlives its field";
}

// "=2*3" is worked out by a user with the expression privilege; without it the privilege
// alert shows and the text stays; "=2*" keeps the user in the field.
class EditTextFormulaTest : public EditTextTest {
 protected:
  void SetUp() override {
    // The base class opens the form first; the script language, selection engine and schema are
    // installed before the new document is made.
    EditTextTest::SetUp();
    InstallProgramToolkitBooks();  // the program works formulas out in the script language
    InstallSelectionEngine();
    InstallCurrentSchema();
    gGlobal->SetDefaults();
    path = MakeScratchFolder() + "/Formula.brantovale";
    ASSERT_TRUE(NewDocument(path.c_str(), OpenDocumentOptions()).opened);
    gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
  }
  void TearDown() override {
    // The privileges and the document are global state, cleared before the base class takes the
    // framework down.
    ResetPrivilegeState();
    CloseDocument(false);
    EditTextTest::TearDown();
  }
  std::string path;
};

TEST_F(EditTextFormulaTest, FormulasNeedTheExpressionPrivilege) {
  // The table holds references to these strings, so they are declared before it and must outlive
  // it.
  const std::string kAll(64, 'f'), kNothing(64, '0');
  // With the privilege, 6 is shown in the field's three decimals. Without it the alert shows, but
  // the field is left with its formula as typed. A broken formula gives no alert: one beep, and
  // the user stays.
  const struct {
    const std::string& privileges;
    const char* typed;
    const char* shown;
    bool alert, stays;
  } cases[] = {
      {kAll, "=2*3", "6.000", false, false},
      {kNothing, "=2*3", "=2*3", true, false},
      {kAll, "=2*", "=2*", false, true},
  };
  for (const auto& c : cases) {
    SetCurrentPrivileges(c.privileges);
    TheHeadlessUIPort().Reset();
    gBeeps = 0;
    CXEditText* amount = Enter(kAmount);
    Type(c.typed);
    Press(VK_TAB, 9);
    EXPECT_EQ(amount->GetText(), c.shown) << c.typed;
    EXPECT_EQ(TheHeadlessUIPort().Alerts().size(), c.alert ? 1u : 0u) << c.typed;
    EXPECT_EQ(CXEditText::ActiveText() == amount, c.stays) << c.typed;
    EXPECT_EQ(gBeeps, c.stays ? 1 : 0) << c.typed;
    // SetText returns nothing, so the comma makes the assertion test FinishEditing alone. Emptying
    // the field lets it be left before the form is taken down.
    if (c.stays) ASSERT_TRUE((amount->SetText(""), amount->FinishEditing()));
  }
}

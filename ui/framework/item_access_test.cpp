// Items by number: the typed accessors and their failures, enabling and choosing, values
// as text, and the script operations' answers 0 (done), 515 (not now) and 516 (refused).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/edit_text.h"
#include "controls/form_items.h"
#include "controls/popup.h"
#include "controls/x_button.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

// The number is positive, so the script operations treat the form as a built-in one.
constexpr std::int16_t kItemsForm = 30101;
// Items are numbered by their position in this list. The last check box lacks the ENABLED flag,
// which the script cases rely on, and both radio buttons carry 3 as their group.
const char kItems[] =
    R"({"ID":"F_ITEMS","title":"Items","bounds":{ "left": 100, "top": 100, "right": 520, "bottom": 330},"kind":5,"flags":9,"positioning":1,"numitems":12,"items":[
{"kind":"OKButton","itemID":"B_OK","title":"OK","flags":"ENABLED|VISIBLE","bounds":{ "left": 330, "top": 190, "right": 410, "bottom": 212}},
{"kind":"CancelButton","itemID":"B_CANCEL","title":"Cancel","flags":"ENABLED|VISIBLE","bounds":{ "left": 240, "top": 190, "right": 320, "bottom": 212}},
{"kind":"Button","itemID":"B_SAVE","title":"Save","flags":"ENABLED|VISIBLE","bounds":{ "left": 150, "top": 190, "right": 230, "bottom": 212}},
{"kind":"Checkbox","itemID":"C_POSTED","title":"Posted","flags":"ENABLED|VISIBLE","bounds":{ "left": 20, "top": 10, "right": 160, "bottom": 28}},
{"kind":"RadioButton","itemID":"R_CASH","title":"Cash","res_id":3,"flags":"ENABLED|VISIBLE","bounds":{ "left": 20, "top": 34, "right": 160, "bottom": 52}},
{"kind":"RadioButton","itemID":"R_CARD","title":"Card","res_id":3,"flags":"ENABLED|VISIBLE","bounds":{ "left": 20, "top": 56, "right": 160, "bottom": 74}},
{"kind":"Popup","itemID":"P_METHOD","title":"Method:","text":"Cash;Cheque;(-;(Card","flags":"ENABLED|VISIBLE","fontsize":12,"bounds":{ "left": 180, "top": 10, "right": 360, "bottom": 30}},
{"kind":"StatText","itemID":"S_LABEL","text":"Amount:","flags":"ENABLED|VISIBLE","fontsize":12,"bounds":{ "left": 180, "top": 40, "right": 260, "bottom": 56}},
{"kind":"EditText","itemID":"E_AMOUNT","text":"12.50","flags":"ENABLED|VISIBLE","fontsize":12,"bounds":{ "left": 270, "top": 38, "right": 360, "bottom": 58},"just":"R","type":"FLOAT","format":2},
{"kind":"EditText","itemID":"E_NAME","text":"","flags":"ENABLED|VISIBLE","fontsize":12,"bounds":{ "left": 180, "top": 70, "right": 360, "bottom": 90}},
{"kind":"Box","itemID":"G_GROUP","title":"","flags":"VISIBLE","bounds":{ "left": 10, "top": 100, "right": 400, "bottom": 180}},
{"kind":"Checkbox","itemID":"C_LOCKED","title":"Locked","flags":"VISIBLE","bounds":{ "left": 20, "top": 110, "right": 160, "bottom": 128}}
]})";

// Must follow the order of the items above, starting at 1; an item inserted in one place only
// would shift every number after it.
enum : std::int16_t { kOK = 1, kCancel, kSave, kPosted, kCash, kCard, kMethod, kLabel, kAmount, kName, kGroup, kLocked };

// A form whose field validation refuses the text "bad" and which records its item hits.
class CItemsForm : public CForm {
 public:
  bool ValidateField(std::int16_t item) override {
    // Only the name field can be refused, so the other fields reach their normal answers.
    return !(item == kName && GetTextString(kName) == "bad");
  }
  void ItemHit(std::int16_t item) override {
    // The hit is recorded before the base class handles it, so it is counted whatever the base
    // does next.
    hits.push_back(item);
    CForm::ItemHit(item);
  }
  std::vector<std::int16_t> hits;
};

class ItemAccessTest : public FrameworkTest {
 protected:
  // The item maker and the form's template must be in place before InitForm builds the items. The
  // exit hook turns a broken invariant into a FatalExit exception, which the tests can expect
  // instead of ending the program.
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
    RegisterTestForm(kItemsForm, kItems);
    SetFatalExitHook(&ThrowFatalExit);
    form = new CItemsForm;
    ASSERT_TRUE(form->InitForm(kItemsForm, nullptr, nullptr));
  }
  void TearDown() override {
    // The form is disposed while the hook and the fixture are still there, since its teardown may
    // need both; a test that never got a form skips this.
    if (form) form->Dispose();
    SetFatalExitHook(nullptr);
    FrameworkTest::TearDown();
  }
  CItemsForm* form = nullptr;
};

}  // namespace

TEST_F(ItemAccessTest, LookupAnswersNoneOrFailsOnABadNumberOrKind) {
  EXPECT_EQ(form->GetPane(0, -1), nullptr);
  // 13 is one past the last item, and 0 above is one before the first: the two edges of the valid
  // range.
  EXPECT_EQ(form->GetPane(13, -1), nullptr);
  EXPECT_NE(form->GetPane(kMethod, 6), nullptr);
  EXPECT_THROW(form->GetPane(0, 0), FatalExit);
  EXPECT_NE(GetLastMessage().find("bad item #"), std::string::npos);
  // The popup is a valid item of kind 6, so asking for kind 8 gets past the number check and fails
  // on the kind.
  EXPECT_THROW(form->GetPane(kMethod, 8), FatalExit);
  EXPECT_NE(GetLastMessage().find("bad kind"), std::string::npos);
  // Text on a popup is a broken invariant, logged with the item and its kind first.
  EXPECT_THROW(form->SetTextString(kMethod, "x"), FatalExit);
}

TEST_F(ItemAccessTest, TypedAccessorsReadAndWriteTextsNumbersAndChoices) {
  const struct {
    const char* shown;
    std::int32_t asLong;
  } rounding[] = {{"2.5", 3}, {"-2.5", -2}, {"7", 7}, {"", 0}};
  // Each text goes through GetFloat and then floor(x + 0.5), so -2.5 gives -2 while 2.5 gives 3,
  // and an empty field gives 0.
  for (const auto& r : rounding) {
    form->SetTextString(kAmount, r.shown);
    EXPECT_EQ(form->GetLong(kAmount), r.asLong) << r.shown;
  }
  // Must come before the name field gets its text below, as it checks the answer for an empty one.
  EXPECT_EQ(form->GetDate(kName), 0);  // an empty field
  form->SetTextF(kName, "%s-%d", "row", 7);
  EXPECT_EQ(form->GetTextString(kName), "row-7");
  EXPECT_EQ(form->TextLength(kName), 5);
  // The limit of 3 cuts what is returned; the field itself still holds "row-7".
  EXPECT_EQ(form->GetTextString(kName, 3), "row");
  form->SetTextString(kSave, "Keep");
  EXPECT_EQ(form->GetTextString(kSave), "Keep");

  // No radio button has been set yet, so this expects the form to open with the first of group 3
  // chosen.
  EXPECT_EQ(form->GetStation(3), kCash);
  form->SetChecked(kCash, false);  // off does nothing to a radio group
  EXPECT_EQ(form->GetStation(3), kCash);
  form->SetChecked(kCard, true);
  EXPECT_EQ(form->GetStation(3), kCard);
  // Choosing Card must also have switched Cash off, though only Card was set.
  EXPECT_FALSE(form->IsSet(kCash));
  form->SetChecked(kPosted, true);
  EXPECT_TRUE(form->IsSet(kPosted));

  // The text differs from the line in case only, and GetPopupText answers it as the popup spells
  // it.
  form->SetPopupText(kMethod, "cheque");
  EXPECT_EQ(form->GetPopupItem(kMethod), 2);
  EXPECT_EQ(form->GetPopupText(kMethod), "Cheque");
  form->SetPopupText(kMethod, "Nowhere");
  EXPECT_EQ(form->GetPopupItem(kMethod), 1);
  form->SetPopupItem(kMethod, 0);
  EXPECT_EQ(form->GetPopupItem(kMethod), 1);

  EXPECT_EQ(form->GetItemValueString(kPosted), "1");
  EXPECT_EQ(form->GetItemValueString(kMethod), "Cash");
  EXPECT_EQ(form->GetItemValueString(kLabel), "Amount:");
  EXPECT_EQ(form->GetItemValueString(kGroup), "");
  // Reading the value of a missing item is empty, not a FatalExit as it would be with the typed
  // accessors.
  EXPECT_EQ(form->GetItemValueString(99), "");
  // The check box is on from above; "0.0" is compared as a number, so it clears it.
  form->SetItemValueString(kPosted, "0.0");
  EXPECT_FALSE(form->IsSet(kPosted));
  EXPECT_EQ(form->FindItemIndex("e_name"), kName);
  EXPECT_EQ(form->FindItemIndex("E_NONE"), -1);
  EXPECT_EQ(form->GetItemName(4001), "CancelSearchItem");
}

TEST_F(ItemAccessTest, DisablingTheTypingFieldPassesTheFocusOn) {
  // The field has to be the one being typed in, or DisableItem would take the path that leaves the
  // focus alone.
  form->SelectItem(kName);
  ASSERT_EQ(CXEditText::ActiveText(), form->GetPane(kName));
  form->DisableItem(kName);
  EXPECT_FALSE(form->GetPane(kName)->active);
  // Another field may or may not have taken over the typing; the test requires only that the
  // disabled one has let it go.
  EXPECT_NE(CXEditText::ActiveText(), form->GetPane(kName));
  form->EnableItem(kName);
  EXPECT_TRUE(form->GetPane(kName)->active);
  // Save is not being typed in, so this covers plain hiding and showing.
  form->HideItem(kSave);
  EXPECT_FALSE(form->GetPane(kSave)->shown);
  form->ShowItem(kSave);
  EXPECT_TRUE(form->GetPane(kSave)->shown);
}

TEST_F(ItemAccessTest, ScriptsSetItemsAndHearWhetherItWasDoneRefusedOrNotAllowedNow) {
  const struct {
    std::int16_t item;
    const char* text;
    std::int16_t code;
    const char* after;  // the item's value afterwards; null: not checked
  } cases[] = {
      {99, "1", 516, nullptr},             // no such item
      {kLabel, "Total:", 0, "Total:"},     // static texts always take text
      {kPosted, "1", 0, "1"},
      {kLocked, "1", 515, "0"},            // a built-in check box that is not active
      {kName, "Acme", 0, "Acme"},
      {kName, "bad", 516, "Acme"},         // validation refuses: the old text is back
      {kMethod, "Cheque", 0, "Cheque"},
      {kMethod, "Nowhere", 516, "Cash"},   // not a line: the first is chosen, and refused
      {kGroup, "x", 515, nullptr},         // boxes are not set by scripts
      {kSave, "0", 0, nullptr},
  };
  // The rows share one form and run in order. "bad" falls back to "Acme" because the row before it
  // stored that, and "Nowhere" starts from the "Cheque" chosen one row earlier.
  for (const auto& c : cases) {
    EXPECT_EQ(form->ScriptSetItem(c.item, c.text, false), c.code) << c.item << " " << c.text;
    if (c.after) EXPECT_EQ(form->ScriptGetItem(c.item), c.after) << c.item << " " << c.text;
  }
  // The number -1 asks for the window's title.
  EXPECT_EQ(form->ScriptGetItem(-1), "Items");

  // A button "1" clicks the button once the current event is done.
  form->hits.clear();
  EXPECT_EQ(form->ScriptSetItem(kSave, "1", false), 0);
  // The click is only queued at this point. An immediate hit would have been recorded already, and
  // RunChores is what delivers it.
  EXPECT_TRUE(form->hits.empty());
  application.RunChores();
  EXPECT_EQ(form->hits, std::vector<std::int16_t>{kSave});
  // Calls the form directly, because ScriptEnableItem would refuse a built-in item.
  form->DisableItem(kSave);
  EXPECT_EQ(form->ScriptSetItem(kSave, "1", false), 515);

  // A read-only form refuses its built-in fields.
  form->readOnly = true;
  // The form is still open and the field active, so read-only alone causes the 515; the value read
  // back shows that the field was not touched.
  EXPECT_EQ(form->ScriptSetItem(kName, "Other", false), 515);
  EXPECT_EQ(form->ScriptGetItem(kName), "Acme");
}

TEST_F(ItemAccessTest, ScriptsMayNotEnableOrShowTheBuiltInItemsOfBuiltInWindows) {
  // Besides the code, the test checks that the item is unchanged and that the reason was logged.
  EXPECT_EQ(form->ScriptEnableItem(kSave, false), 516);
  EXPECT_EQ(GetLastMessage(), "cannot set enabling for system controls");
  EXPECT_TRUE(form->GetPane(kSave)->active);
  EXPECT_EQ(form->ScriptShowItem(kSave, false), 516);
  EXPECT_EQ(GetLastMessage(), "cannot set enabling for system controls");
  EXPECT_EQ(form->ScriptEnableItem(99, true), 516);  // a bad number is refused, not fatal
  // The same item and the same call now succeed, so the overlay mark alone decides between refusal
  // and success.
  form->GetPane(kSave)->overlayItem = true;  // an item a script overlay added
  EXPECT_EQ(form->ScriptEnableItem(kSave, false), 0);
  EXPECT_FALSE(form->GetPane(kSave)->active);
}

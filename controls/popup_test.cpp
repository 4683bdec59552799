// The popup control: its lines with the item-list conventions (the fourth line of
// "Cash;Cheque;(-;(Card" drawn grey), a disabled line chosen with the keys moving on to
// the next enabled one away from the previous value (or staying), and the open list
// showing at most 15 lines, and the arrow keys choosing in the closed box.
#include "controls/popup.h"

#include <gtest/gtest.h>

#include <tuple>

#include "controls/field_options.h"
#include "controls/form_items.h"
#include "dialogs/popup_builders.h"
#include "platform/embedded_resources.h"
#include "records/name.h"
#include "scriptide/windows/window_definition.h"
#include "ui/framework/framework_test_fixture.h"
#include "ui/framework/window.h"

namespace {

// A dialog with one popup of the given lines (item 1) and an OK button.
std::int16_t RegisterPopupForm(const std::string& lines) {
  static std::vector<std::string> kept;
  static std::int16_t next = 30100;
  kept.push_back(WindowDefinitionFromText(
      R"({"ID":"F_POPUP","title":"Popup","bounds":{ "left": 100, "top": 100, "right": 400, "bottom": 200},"kind":5,"flags":9,"positioning":2,"numitems":2,"items":[
{"kind":"Popup","itemID":"P_METHOD","title":"Method:","text":")" + lines + R"(","flags":"ENABLED|VISIBLE","fontsize":12,"bounds":{ "left": 20, "top": 20, "right": 220, "bottom": 40}},
{"kind":"OKButton","itemID":"B_OK","title":"OK","flags":"ENABLED|VISIBLE","bounds":{ "left": 200, "top": 60, "right": 280, "bottom": 82}}]})"));
  RegisterEmbeddedResource("FORM", next, kept.back().data(), kept.back().size());
  return next++;
}

}  // namespace

class PopupTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
  }
  CPopup* Open(const std::string& lines, CForm* made = nullptr) {
    form = made ? made : new CForm;
    EXPECT_TRUE(form->InitForm(RegisterPopupForm(lines), nullptr, nullptr));
    ws.RunUntilIdle();
    auto* popup = dynamic_cast<CPopup*>(form->GetPane(1));
    ws.SetFocus(popup->hwnd);
    return popup;
  }
  // Opens the popup's list with F4 and runs what while it is open, then Escape.
  void WhileOpen(const std::function<void(Hwnd list)>& what) {
    ws.SetTimer(frame, 9, 40, [&](CWindowSystem& w, Hwnd, std::uintptr_t, std::uint32_t) {
      w.KillTimer(frame, 9);
      what(w.FindWindow("ComboLBox", ""));
      host.Key(VK_ESCAPE, 27, 0);
    });
    host.Key(VK_F4);
    ws.RunUntilIdle();
  }
  CForm* form = nullptr;
};

TEST_F(PopupTest, TheLinesKeepTheItemListConventions) {
  CPopup* popup = Open("Cash;Cheque;(-;(Card");
  EXPECT_EQ(popup->LineCount(), 4);
  EXPECT_EQ(popup->GetItemText(3), "-");
  EXPECT_EQ(popup->GetItemText(4), "Card");
  EXPECT_EQ(popup->FindItem("card"), 4);
  EXPECT_EQ(popup->FindItem("Ch@"), 2);
  popup->EnableItem(4);
  std::string line;
  ws.SendMessage(popup->hwnd, CB_GETLBTEXT, 3, reinterpret_cast<LParam>(&line));
  EXPECT_EQ(line, "Card");
  popup->DisableItem(2);
  popup->SetValue(0);
  EXPECT_EQ(popup->GetValue(), 1);
  popup->SetValue(99);
  EXPECT_EQ(popup->GetValue(), 1);
  EXPECT_EQ(popup->ValueText(), "Cash");
  form->Dispose();
}

TEST_F(PopupTest, TheOpenListDrawsTheDisabledLineGrey) {
  Open("Cash;Cheque;(-;(Card");
  std::unique_ptr<ImageSurface> shot;
  WhileOpen([&](Hwnd list) {
    ASSERT_NE(list, 0u);
    ImageSurface* image = ws.GetWindowImage(list);
    ASSERT_NE(image, nullptr);
    shot = DecodeImage(image->EncodePNG());
  });
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->Height(), 4 * 16 + 2);  // four lines
  ExpectGolden(*shot, "popup_open_list", "controls");
  form->Dispose();
}

TEST_F(PopupTest, ADisabledChoiceMovesOnAwayFromThePreviousValue) {
  const struct {
    const char* lines;
    std::int16_t before;
    int downs;
    std::int16_t after;
  } cases[] = {
      {"Cash;(Cheque;Card", 1, 1, 3},            // skipped to the next enabled line
      {"Cash;Cheque;(-;(Card", 2, 1, 2},         // nothing enabled beyond: the value stays
      {"Cash;(Cheque;(-;Card;Credit", 5, 3, 1},  // below the previous value: upwards
  };
  for (const auto& c : cases) {
    CPopup* popup = Open(c.lines);
    popup->SetValue(c.before);
    host.Key(VK_F4);
    for (int i = 0; i < c.downs; ++i) host.Key(c.before == 5 ? VK_UP : VK_DOWN);
    host.Key(VK_RETURN, '\r');
    ws.RunUntilIdle();
    EXPECT_EQ(popup->GetValue(), c.after) << c.lines;
    form->Dispose();
  }
}

// Up and Down in the closed box choose as a choice in the open list does: the value moves
// (past a disabled line) and the form hears of it once per key.
TEST_F(PopupTest, ArrowKeysInTheClosedBoxChooseAndTellTheForm) {
  struct HitForm : CForm {
    std::vector<std::int16_t> hits;
    void ItemHit(std::int16_t item) override {
      hits.push_back(item);
      CForm::ItemHit(item);
    }
  };
  auto* made = new HitForm;
  CPopup* popup = Open("Cash;(Cheque;Card;Credit", made);
  host.Key(VK_DOWN);
  ws.RunUntilIdle();
  EXPECT_EQ(popup->GetValue(), 3);
  host.Key(VK_DOWN);
  host.Key(VK_UP);
  ws.RunUntilIdle();
  EXPECT_EQ(popup->GetValue(), 3);
  EXPECT_EQ(made->hits, (std::vector<std::int16_t>{1, 1, 1}));
  form->Dispose();
}

TEST_F(PopupTest, TheOpenListShowsAtMostFifteenLines) {
  for (const int count : {3, 20}) {
    std::string lines;
    for (int i = 1; i <= count; ++i) lines += (i > 1 ? ";Line " : "Line ") + std::to_string(i);
    Open(lines);
    int shown = 0;
    WhileOpen([&](Hwnd list) { shown = ws.GetClientRect(list).Height() / 16; });
    EXPECT_EQ(shown, std::min(count, 15)) << count;
    form->Dispose();
  }
}

// The output destinations' popup has taller lines for its icons; any other popup keeps the
// usual height, one made after a destinations popup too.
TEST_F(PopupTest, OnlyTheDestinationsPopupHasTallerLines) {
  const struct {
    const char* lines;
    std::int32_t height;
  } cases[] = {{"Cash;Cheque", 16}, {"Preview;Printer;Disk", 20}, {"Cash;Cheque", 16}};
  for (const auto& c : cases) {
    CPopup* popup = Open(c.lines);
    EXPECT_EQ(ws.SendMessage(popup->hwnd, CB_GETITEMHEIGHT, 0, 0), ScaledUp(c.height)) << c.lines;
    EXPECT_EQ(popup->icons, c.height == 20) << c.lines;
    form->Dispose();
  }
}

// Entries added as they are: a ";" does not split one.
TEST_F(PopupTest, LiteralEntriesAndTheRolePopup) {
  CPopup* popup = Open("");
  popup->DeleteAllItems();
  struct Roles : MNameServices {
    std::string RoleList() override { return "Buyer;Payer;Boss;"; }
  } roles;
  SetNameServices(&roles);
  SetRolesPopup(*popup, 0);
  EXPECT_EQ(popup->LineCount(), 5);
  EXPECT_EQ(popup->GetItemText(1), "None Specified");
  EXPECT_EQ(popup->GetItemText(3), "Buyer");
  SetRolesPopup(*popup, 0x5);  // Buyer and Boss
  const std::string tick = "\u2714\uFE0E";
  EXPECT_EQ(popup->GetItemText(1), "Buyer, Boss");
  EXPECT_EQ(popup->GetItemText(3), tick + "Buyer");
  EXPECT_EQ(popup->GetItemText(4), "Payer");
  EXPECT_EQ(popup->GetItemText(5), tick + "Boss");
  SetRolesPopup(*popup, 0x2);
  EXPECT_EQ(popup->GetItemText(3), "Buyer") << "the old tick goes";
  EXPECT_EQ(popup->GetItemText(4), tick + "Payer");
  SetNameServices(nullptr);

  popup->AppendLiteralItem("A;B");
  EXPECT_EQ(popup->LineCount(), 6);
  EXPECT_EQ(popup->GetItemText(6), "A;B");
  form->Dispose();
}

// A window that keeps options for its popup offers them on a right click, as for a text
// field; the choice goes back to the window.
TEST_F(PopupTest, ARightClickShowsTheOptionsItsWindowKeepsForThePopup) {
  struct OptionsForm : CForm, MFieldOptions {
    std::vector<std::tuple<std::int16_t, std::int16_t, bool>> chosen;
    FieldEntryOptions GetFieldEntryOptions(std::int16_t item) override {
      if (item != 1) return {};
      return {"Tab Into;Don't Tab Into;Remember Value;Clear Each Time", {true, false}};
    }
    void SetFieldEntryOption(std::int16_t item, std::int16_t pair, bool choice) override {
      chosen.emplace_back(item, pair, choice);
    }
  };
  auto* options = new OptionsForm;
  CPopup* popup = Open("Cash;Cheque", options);
  const Rect place = ws.GetWindowRect(popup->hwnd);
  host.Click({place.left + 5, place.top + 5}, VK_RBUTTON);
  for (const int key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}) host.Key(key);
  RunScriptedInput();
  ASSERT_EQ(options->chosen.size(), 1u);
  EXPECT_EQ(options->chosen[0], std::make_tuple(std::int16_t(1), std::int16_t(1), true));  // Remember Value
  EXPECT_EQ(popup->GetValue(), 1);  // the right click chose no line
  form->CancelAndClose();
}

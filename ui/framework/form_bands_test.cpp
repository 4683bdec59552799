// Windows reshaping themselves: a standard toolbar opens a 55-pixel band at the top (items
// below move down, FIXEDBOTTOM ones stay, ELASTIC ones keep their bottom, one straddling the
// band grows), a collapsed band of hidden items closes up and shrinks the window by the band
// and its margins, items line up in two columns, a pane or a scroll pane takes an item's
// place, and the toolbar's script buttons (eight at most) run their handler with the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/border.h"
#include "controls/form_items.h"
#include "controls/scroll_pane.h"
#include "controls/toolbar.h"
#include "foundation/failure.h"
#include "foundation/helper_script.h"
#include "dialogs/form_script_windows.h"
#include "ui/framework/form.h"
#include "ui/framework/form_toolbar.h"
#include "ui/framework/framework_test_fixture.h"
#include "ui/framework/toolkit_books.h"

namespace {

constexpr std::int16_t kBandsForm = 30011;
const char kBands[] =
    R"({"ID":"F_BANDS","title":"Bands","bounds":{"left":100,"top":100,"right":500,"bottom":400},"kind":5,"flags":9,"positioning":1,"numitems":6,"items":[
{"kind":"StatText","itemID":"S_TOP","text":"Name:","flags":"ENABLED|VISIBLE","bounds":{"left":10,"top":10,"right":90,"bottom":26}},
{"kind":"EditText","itemID":"E_NAME","text":"","flags":"ENABLED|VISIBLE","bounds":{"left":100,"top":40,"right":300,"bottom":60}},
{"kind":"EditText","itemID":"E_MORE","text":"","flags":"ENABLED|VISIBLE","bounds":{"left":100,"top":80,"right":300,"bottom":100}},
{"kind":"List","itemID":"L_LINES","res_id":0,"flags":"ENABLED|VISIBLE","vSizing":"ELASTIC","bounds":{"left":10,"top":120,"right":390,"bottom":240}},
{"kind":"OKButton","itemID":"B_OK","title":"OK","flags":"ENABLED|VISIBLE","vSizing":"FIXEDBOTTOM","bounds":{"left":300,"top":260,"right":380,"bottom":282}},
{"kind":"Box","itemID":"G_FRAME","title":"","flags":"VISIBLE","bounds":{"left":5,"top":30,"right":395,"bottom":110}}
]})";

enum : std::int16_t { S_TOP = 1, E_NAME, E_MORE, L_LINES, B_OK, G_FRAME };

struct Place {
  std::int32_t top, height;
  bool operator==(const Place&) const = default;
};

// Records the handler keys of script buttons and the window they came with.
class CButtonHost : public MHelperScript {
 public:
  void RunWindowHandler(CForm& window, const std::string& key) override {
    keys.push_back(key);
    form = &window;
  }
  std::vector<std::string> keys;
  CForm* form = nullptr;
};

class FormBandsTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
    RegisterTestForm(kBandsForm, kBands);
    form = new CForm;
    ASSERT_TRUE(form->InitForm(kBandsForm, nullptr, nullptr));
    form->scale = 1.0;
  }
  void TearDown() override {
    gHelperScript = nullptr;
    if (form) form->Dispose();
    FrameworkTest::TearDown();
  }
  Place PlaceOf(std::int16_t item) const {
    const CPane* pane = form->GetPane(item);
    return {pane->frame.top - pane->originV, pane->height};
  }
  std::vector<Place> Places() const {
    std::vector<Place> places;
    for (std::int16_t item = 1; item <= form->ItemCount(); ++item) places.push_back(PlaceOf(item));
    return places;
  }
  std::int32_t ClientHeight() const {
    Rect r;
    form->window->GetFrame(r);
    return r.Height();
  }
  CForm* form = nullptr;
};

TEST_F(FormBandsTest, AStandardToolbarMovesTheItemsBelowItsBand) {
  const std::vector<Place> before = Places();
  ASSERT_TRUE(form->InsertStandardToolbar());
  const std::vector<Place> after = Places();
  for (std::int16_t item : {S_TOP, E_NAME, E_MORE, G_FRAME})
    EXPECT_EQ(after[item - 1], (Place{before[item - 1].top + 55, before[item - 1].height})) << item;
  EXPECT_EQ(after[L_LINES - 1], (Place{before[L_LINES - 1].top + 55, before[L_LINES - 1].height - 55}))
      << "an ELASTIC item keeps its bottom edge";
  EXPECT_EQ(after[B_OK - 1], before[B_OK - 1]) << "a FIXEDBOTTOM item stays";
  auto* toolbar = dynamic_cast<CToolbar*>(form->formToolbar);
  ASSERT_NE(toolbar, nullptr);
  EXPECT_EQ(toolbar->frame.top - toolbar->originV, 0);
  EXPECT_EQ(toolbar->height, 54);
  EXPECT_FALSE(form->InsertToolbar(0, 55)) << "one toolbar a form";
}

TEST_F(FormBandsTest, BandsOpenAndCloseAroundAStraddlingItem) {
  const std::vector<Place> before = Places();
  form->ShiftItemsDown({0, 70, 0, 90});
  EXPECT_EQ(PlaceOf(G_FRAME), (Place{30, 100})) << "straddling the band's top: grows";
  EXPECT_EQ(PlaceOf(E_NAME), before[E_NAME - 1]) << "above the band";
  EXPECT_EQ(PlaceOf(E_MORE), (Place{100, 20}));
  form->ShiftItemsUp({0, 70, 0, 90});
  EXPECT_EQ(Places(), before);

  CPane* more = form->GetPane(E_MORE);
  more->noShift = true;
  form->ShiftItemsDown({0, 70, 0, 90});
  EXPECT_EQ(PlaceOf(E_MORE), before[E_MORE - 1]) << "no-shift panes stay";
}

TEST_F(FormBandsTest, CollapsingABandShrinksTheWindowByTheBandAndItsMargins) {
  const std::int32_t height = ClientHeight();
  const Place list = PlaceOf(L_LINES), ok = PlaceOf(B_OK);
  // E_NAME and E_MORE span 40 to 100: a band 60 high, 68 with a margin of 4.
  form->HideItem(E_NAME);
  form->HideItem(E_MORE);
  const std::int16_t band[] = {E_NAME, E_MORE, 0};
  form->CollapseItemBand(band, 4);
  EXPECT_EQ(ClientHeight(), height - 68);
  EXPECT_EQ(PlaceOf(L_LINES).top, list.top - 68);
  EXPECT_EQ(PlaceOf(L_LINES).height, list.height) << "grown by the band, shrunk with the window";
  EXPECT_EQ(PlaceOf(B_OK).top, ok.top - 68) << "follows the window's bottom";

  const std::int16_t bad[] = {E_NAME, 99, 0};
  form->CollapseItemBand(bad, 4);
  EXPECT_EQ(ClientHeight(), height - 68) << "a bad item number changes nothing";
}

TEST_F(FormBandsTest, ArrangedItemsFillTwoColumnsAndReplacedPanesTakeTheItemsPlace) {
  ArrangeItems(*form, 2, 120, 30, {E_NAME, E_MORE, S_TOP});
  const auto left = [this](std::int16_t item) {
    const CPane* pane = form->GetPane(item);
    return pane->frame.left - pane->originH;
  };
  EXPECT_EQ(PlaceOf(E_NAME), (Place{40, 30}));
  EXPECT_EQ(left(E_MORE), left(E_NAME) + 119);
  EXPECT_EQ(PlaceOf(E_MORE).top, 40);
  EXPECT_EQ(left(S_TOP), left(E_NAME)) << "the third item starts the second row";
  EXPECT_EQ(PlaceOf(S_TOP), (Place{40 + 29, 30}));
  EXPECT_EQ(form->GetPane(S_TOP)->width, 120);

  const Place list = PlaceOf(L_LINES);
  const std::uint8_t vSizing = form->GetPane(L_LINES)->vSizing;
  auto* pane = new CPane;
  pane->InitPane(form->window, form, 10, 10, 0, 0, FIXEDLEFT, FIXEDTOP);
  form->ReplacePane(L_LINES, pane);
  EXPECT_EQ(form->GetPane(L_LINES), pane);
  EXPECT_EQ(form->ItemKind(L_LINES), 11);
  EXPECT_EQ(PlaceOf(L_LINES), list);
  EXPECT_EQ(pane->vSizing, vSizing);
  EXPECT_TRUE(OverlapsPane(*pane, *form->GetPane(G_FRAME)) == false);
  EXPECT_TRUE(OverlapsPane(*form->GetPane(E_NAME), *form->GetPane(G_FRAME)));
}

TEST_F(FormBandsTest, ScriptButtonsRunTheirHandlerWithTheWindowAndStopAtEight) {
  EXPECT_FALSE(form->AddToolbarButton(1024, "Tools", "Tidy")) << "no toolbar";
  ASSERT_TRUE(form->InsertStandardToolbar());
  CButtonHost host;
  gHelperScript = &host;
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(form->AddToolbarButton(1024, "Tools", "Run" + std::to_string(i)));
  EXPECT_TRUE(form->AddToolbarButton(1024, "Tools", "Ninth")) << "a ninth answers true";
  EXPECT_EQ(form->scriptButtons.size(), 8u);
  auto* toolbar = dynamic_cast<CToolbar*>(form->formToolbar);
  EXPECT_EQ(toolbar->FindToolByCommand(kFirstScriptButtonCommand + 8), nullptr) << "and adds nothing";

  form->DoCommand(kFirstScriptButtonCommand + 2);
  ASSERT_EQ(host.keys, std::vector<std::string>{"Tools:Run2"});
  EXPECT_EQ(host.form, form);

  // The tool's click reaches the form through the toolbar.
  CToolIcon* tool = toolbar->FindToolByCommand(kFirstScriptButtonCommand + 7);
  ASSERT_NE(tool, nullptr);
  toolbar->DoCommand(static_cast<std::int32_t>(tool->command));
  EXPECT_EQ(host.keys.back(), "Tools:Run7");

  gHelperScript = nullptr;
  form->DoCommand(kFirstScriptButtonCommand);
  EXPECT_EQ(host.keys.size(), 2u) << "without a script host nothing runs";
}

// A list item's scroll pane: a framed border in the item's place around a scroll pane with
// a vertical bar only; the item keeps no pane, and the form has edit items from then on.
TEST_F(FormBandsTest, AScrollPaneTakesAnItemsPlace) {
  const Place was = PlaceOf(L_LINES);
  form->hasNoEditItems = true;
  auto* scroller = dynamic_cast<CScrollPane*>(form->InstallScrollPane(L_LINES));
  ASSERT_NE(scroller, nullptr);
  EXPECT_EQ(form->GetPane(L_LINES, 0), nullptr);
  EXPECT_FALSE(form->hasNoEditItems);
  auto* border = dynamic_cast<CBorder*>(scroller->enclosure);
  ASSERT_NE(border, nullptr);
  EXPECT_EQ((Place{border->frame.top - border->originV, border->height}), was);
  EXPECT_EQ(border->vSizing, ELASTIC) << "the item's sizing";
  EXPECT_EQ(scroller->height, was.height - 2) << "inside the border's one-pixel frame";
  EXPECT_NE(scroller->verticalBar, nullptr);
  EXPECT_EQ(scroller->horizontalBar, nullptr);

  SetFatalExitHook(&ThrowFatalExit);
  EXPECT_THROW(form->InstallScrollPane(0), FatalExit) << "bad item #";
  EXPECT_THROW(form->InstallScrollPane(G_FRAME + 1), FatalExit) << "bad item #";
  SetFatalExitHook(nullptr);
}

// The list pane a form asks for: built-in windows get a plain list unless the bits say a
// script's; script windows (form ids below 0) an editable or a column list.
TEST(ListPaneKindTest, TheFormAndTheBitsChooseTheList) {
  struct Case {
    std::int16_t formID;
    std::int32_t bits;
    ListPaneKind kind;
  };
  for (const Case& c : {Case{3006, 0, ListPaneKind::kPlainList}, Case{0, kScriptEditListBit, ListPaneKind::kPlainList},
                        Case{3006, kScriptListBit, ListPaneKind::kColumnList},
                        Case{3006, kScriptListBit | kScriptEditListBit, ListPaneKind::kScriptEditList},
                        Case{-2, 0, ListPaneKind::kColumnList}, Case{-1, kScriptEditListBit, ListPaneKind::kScriptEditList}})
    EXPECT_EQ(ListPaneKindFor(c.formID, c.bits), c.kind) << c.formID << " " << c.bits;
}

// Scripts hold windows by a number from the table of live windows: it reads the title and
// adds a script button whose click runs the handler; once the window closes, and for a
// number never handed out, it names no window.
TEST_F(FormBandsTest, ScriptReferencesNameLiveWindowsOnly) {
  static CFormScriptWindows framework;
  SetScriptWindows(&framework);
  InstallToolkitBooks(nullptr);  // no program port: the disposed form itself has the table forget it
  MScriptWindows& windows = ScriptWindows();
  const ScriptHandle reference = windows.HandleForWindow(*form);
  ASSERT_NE(reference, 0u);
  EXPECT_LE(reference, 0xFFFFFFFFu);
  EXPECT_EQ(windows.HandleForWindow(*form), reference) << "one window, one reference";
  EXPECT_EQ(windows.FindWindowForHandle(reference), form);
  std::string title;
  ASSERT_EQ(windows.GetItemText(*form, -1, title), noErr);
  EXPECT_EQ(title, "Bands");
  EXPECT_EQ(windows.FindItemIndex(*form, "E_MORE"), E_MORE);

  ASSERT_TRUE(form->InsertStandardToolbar());
  CButtonHost host;
  gHelperScript = &host;
  EXPECT_EQ(windows.AddToolbarButton(*windows.FindWindowForHandle(reference), 1024, "Tools", "Tidy"), 1);
  auto* toolbar = dynamic_cast<CToolbar*>(form->formToolbar);
  CToolIcon* tool = toolbar->FindToolByCommand(kFirstScriptButtonCommand);
  ASSERT_NE(tool, nullptr);
  toolbar->DoCommand(static_cast<std::int32_t>(tool->command));
  EXPECT_EQ(host.keys, std::vector<std::string>{"Tools:Tidy"});
  EXPECT_EQ(host.form, form);

  for (const ScriptHandle forged :
       {reference + 1, ScriptHandle(reinterpret_cast<std::uintptr_t>(form)), reference | (ScriptHandle(1) << 32)})
    EXPECT_EQ(windows.FindWindowForHandle(forged), nullptr);
  form->Dispose();
  form = nullptr;
  EXPECT_EQ(windows.FindWindowForHandle(reference), nullptr) << "a closed window's reference is stale";
}

}  // namespace

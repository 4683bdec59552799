// Item help and tips: the parts of a help text and what the status line shows of them,
// the hover delay on the virtual clock (50 ticks, then 25, 12 and 6 for tips that follow
// quickly, 50 again after a pause), Ctrl keeping tips away, and queued coach tips of which
// only the last shows, with its sound unless the user's sound effects are off.
#include "ui/framework/item_help.h"

#include <gtest/gtest.h>

#include "app/toolkit_books_port.h"
#include "controls/form_items.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "documents/sounds.h"
#include "foundation/builtin_strings.h"
#include "foundation/pstring.h"
#include "platform/testing/recording_sound_player.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

constexpr std::int16_t kHelpForm = 30103;
const char kHelp[] =
    R"({"ID":"F_HELP","title":"Help","bounds":{ "left": 100, "top": 100, "right": 520, "bottom": 330},"kind":5,"flags":9,"positioning":1,"numitems":5,"items":[
{"kind":"Button","itemID":"B_ONE","title":"One","flags":"ENABLED|VISIBLE","bounds":{ "left": 20, "top": 20, "right": 100, "bottom": 42}},
{"kind":"Button","itemID":"B_TWO","title":"Two","flags":"ENABLED|VISIBLE","bounds":{ "left": 120, "top": 20, "right": 200, "bottom": 42}},
{"kind":"Button","itemID":"B_THREE","title":"Three","flags":"ENABLED|VISIBLE","bounds":{ "left": 220, "top": 20, "right": 300, "bottom": 42}},
{"kind":"Button","itemID":"B_FOUR","title":"Four","flags":"ENABLED|VISIBLE","bounds":{ "left": 20, "top": 60, "right": 100, "bottom": 82}},
{"kind":"Button","itemID":"B_FIVE","title":"Five","flags":"ENABLED|VISIBLE","bounds":{ "left": 120, "top": 60, "right": 200, "bottom": 82}}
]})";

std::string TipText(CDirector* tip) {
  if (!tip || !tip->window || !tip->window->subviews) return {};
  auto* pane = dynamic_cast<CToolTipPane*>(static_cast<CView*>(tip->window->subviews->ItemAt(1)));
  return pane ? pane->text : std::string();
}

class ItemHelpTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
    InstallProgramToolkitBooks();  // tips and their sounds follow the document's preferences
    RegisterTestForm(kHelpForm, kHelp);
    PreferencesOf(*gGlobal).SetBoolean(30, true);  // tool tips on
    form = new CForm;
    ASSERT_TRUE(form->InitForm(kHelpForm, nullptr, nullptr));
    for (std::int16_t n = 1; n <= 5; ++n) form->GetPane(n)->helpText = "Tip " + std::to_string(n) + "!Button " + std::to_string(n);
    ws.RunUntilIdle();
    Ticks(100);  // the clock away from 0, which means "no hover"
  }
  void TearDown() override {
    DisposeToolTip();
    DisposeCoachTip();
    if (form) form->Dispose();
    FrameworkTest::TearDown();
  }
  // Moves the virtual clock on by whole ticks.
  void Ticks(std::uint32_t n) {
    const std::uint32_t target = ws.TickCount() + n;
    while (ws.TickCount() < target) host.AdvanceClock(1);
  }
  // Rests on the item for the ticks, telling the form every tick as the resting pointer
  // does; the tick on which its tip appeared (0: none).
  std::uint32_t RestOn(std::int16_t item, std::uint32_t ticks) {
    for (std::uint32_t t = 0; t <= ticks; ++t) {
      form->ShowItemHelp(item);
      if (TipText(CurrentToolTip()) == "Tip " + std::to_string(item)) return t;
      Ticks(1);
    }
    return 0;
  }
  CForm* form = nullptr;
};

}  // namespace

TEST(ItemHelpTextTest, TheStatusLineShowsTheDescriptionCutOrJoinedByTheItemsState) {
  const struct {
    const char* help;
    bool enabled;
    const char* tip;
    const char* status;
  } cases[] = {
      {"Sort Box!Click to reverse.", true, "Sort Box", "Click to reverse."},
      {"Find!Click to find.;Type something first.", true, "Find", "Click to find."},
      {"Find!Click to find.;Type something first.", false, "Find", "Click to find. Type something first."},
      {"Line one\rline two", true, "", "Line one line two"},  // no "!": no tip
  };
  for (const auto& c : cases) {
    const ItemHelpParts parts = SplitItemHelp(c.help);
    EXPECT_EQ(parts.tip, c.tip) << c.help;
    EXPECT_EQ(parts.hasTip, *c.tip != 0) << c.help;
    EXPECT_EQ(StatusLineText(parts.status, c.enabled), c.status) << c.help;
  }
  // The list windows' parts that are not items take their help from string list 2999.
  Str255 entry;
  GetIndString(entry, 2999, 1);
  EXPECT_EQ(SplitItemHelp(PStrToString(entry)).tip, "Sort Box");
}

TEST_F(ItemHelpTest, TipsFollowingQuicklyAppearAfter50Then25Then12Then6Ticks) {
  EXPECT_EQ(RestOn(1, 60), 50u);
  EXPECT_EQ(RestOn(2, 60), 25u);
  EXPECT_EQ(RestOn(3, 60), 12u);
  EXPECT_EQ(RestOn(4, 60), 6u);
  EXPECT_EQ(RestOn(5, 60), 6u);
  // After 40 ticks without a tip the delay is 50 again.
  form->ShowItemHelp(0);
  EXPECT_EQ(CurrentToolTip(), nullptr);
  Ticks(41);
  EXPECT_EQ(RestOn(1, 60), 50u);
  EXPECT_EQ(ToolTipDelay(), 25u);
}

TEST_F(ItemHelpTest, HoldingCtrlShowsNoTip) {
  host.KeyDown(VK_CONTROL);
  ws.RunUntilIdle();
  EXPECT_EQ(RestOn(1, 60), 0u);
  host.KeyUp(VK_CONTROL);
  ws.RunUntilIdle();
}

TEST_F(ItemHelpTest, OnlyTheLastCoachTipQueuedBeforeTheLoopRunsShows) {
  ShowCoachTip("First hint", 0);
  ShowCoachTip("Second hint", 0);
  application.RunChores();
  EXPECT_EQ(TipText(CurrentCoachTip()), "Second hint");
  // A text ending "#" shows on any front window, without its "#".
  ShowCoachTip("Anywhere#", 0);
  application.RunChores();
  EXPECT_EQ(TipText(CurrentCoachTip()), "Anywhere");
}

// A tip and a form left open when the desktop goes (a test's end, the program's) go with it.
TEST_F(ItemHelpTest, ATipLeftOpenGoesWithTheDesktop) {
  ShowCoachTip("Left open#", 0);
  application.RunChores();
  ASSERT_NE(CurrentCoachTip(), nullptr);
  gDesktop->Dispose();
  gDesktop = nullptr;
  form = nullptr;  // disposed with its window
  EXPECT_EQ(CurrentCoachTip(), nullptr);
  EXPECT_EQ(application.directors.Count(), 0);
}

// A coach tip's kind is the sound it plays as it shows; "All Sound Effects" off keeps it quiet.
TEST_F(ItemHelpTest, ACoachTipPlaysItsSoundWhileSoundEffectsAreOn) {
  RecordingSoundPlayerScope sounds;
  const std::size_t silent = std::size_t(FindPrefKey(MakeFourCharCode("sile"))->offset);
  const bool wasSilent = PreferencesOf(*gGlobal).Boolean(silent);
  PreferencesOf(*gGlobal).SetBoolean(silent, false);
  ShowCoachTip("Connection re-established#", kReconnectedSound);
  application.RunChores();
  ShowCoachTip("Quiet hint#", 0);
  application.RunChores();
  PreferencesOf(*gGlobal).SetBoolean(silent, true);
  ShowCoachTip("Silenced#", kTipSound);
  application.RunChores();
  EXPECT_EQ(TipText(CurrentCoachTip()), "Silenced");
  EXPECT_EQ(sounds.player.played, std::vector<std::int32_t>{kReconnectedSound});
  PreferencesOf(*gGlobal).SetBoolean(silent, wasSilent);
}

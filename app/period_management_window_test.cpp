// The Period Management window over the sample: the map's boxes follow the period block,
// a click chooses a period, and Lock, Unlock, Close (asked first, Cancel changes nothing)
// and Purge act on the chosen period and are written at once; the books stay sound. A
// window that may not change things only shows.
#include "app/period_management_window.h"

#include <gtest/gtest.h>

#include "accounting/period_maintenance.h"
#include "accounting/periods.h"
#include "foundation/app_flags.h"
#include "dialogs/tabbed_file_list.h"
#include "dialogs/recwin_test_books.h"

namespace {

enum : std::int16_t {
  B_CLOSE = 2, B_NEW = 3, T_PERIOD = 6, T_TRANSACTIONS = 7, B_PURGE = 13, B_LOCK = 18, T_CANTCLOSE = 29,
  B_SHOWUNPOSTED = 31
};

class PeriodManagementWindowTest : public recwin_test::RecordWindowTest {
 protected:
  bool Run(const std::function<void(CPeriodMaintForm&)>& act) {
    return RunAnswering<CPeriodMaintForm>(act, VK_RETURN, [] { return RunPeriodManagement(); });
  }
  static CPeriods& Periods() { return *CPeriods::Installed(); }
  static bool Active(CPeriodMaintForm& form, std::int16_t item) { return form.GetPane(item)->active; }
  // A click on the map's box of a period.
  static void ClickOn(CPeriodMaintForm& form, std::int16_t period) {
    const Rect box = form.Map()->BoxOf(Periods().WindowIndex(period));
    form.Map()->DoClick({box.left + 4, box.top + 4}, CMachineEvent{});
  }
};

TEST_F(PeriodManagementWindowTest, TheMapFollowsThePeriodBlock) {
  const CPeriods& periods = Periods();
  const std::int16_t current = periods.Current();
  EXPECT_EQ(PeriodAtWindowIndex(periods, kPeriodWindow - 1), current);
  EXPECT_EQ(PeriodAtWindowIndex(periods, kPeriodWindow - 2), periods.AddPeriods(current, -1));
  EXPECT_EQ(PeriodAtWindowIndex(periods, kPeriodWindow), 0);
  EXPECT_EQ(PeriodBoxOf(periods, current), EPeriodBox::kOpen);
  EXPECT_EQ(PeriodBoxOf(periods, periods.AddPeriods(current, 1)), EPeriodBox::kNone) << "not opened yet";
  EXPECT_EQ(PeriodBoxOf(periods, 0), EPeriodBox::kNone);
}

TEST_F(PeriodManagementWindowTest, LockCloseAndPurgeTheOldestOpenPeriod) {
  CPeriods& periods = Periods();
  const std::int16_t oldest = periods.FirstOpenPeriod();
  ASSERT_LT(oldest, periods.Current()) << "the sample has more than one open period";
  const std::uint8_t closedBefore = periods.Block().ClosedCount;
  ASSERT_TRUE(Run([&](CPeriodMaintForm& form) {
    // It opens on the current period, which can be neither closed nor locked.
    EXPECT_EQ(form.Selected(), periods.Current());
    EXPECT_FALSE(form.ViewOnly());
    EXPECT_FALSE(Active(form, B_CLOSE));
    EXPECT_FALSE(Active(form, B_LOCK));
    EXPECT_TRUE(Active(form, B_NEW));

    ClickOn(form, oldest);
    ASSERT_EQ(form.Selected(), oldest);
    Str255 name = {0};
    EXPECT_EQ(form.GetTextString(T_PERIOD), PStrToString(periods.GetPeriodAndYearName(oldest, name)));
    EXPECT_EQ(form.GetTextString(T_TRANSACTIONS), PeriodTransactionsText(CountPeriodTransactions(oldest)));

    // Lock, then Unlock.
    ASSERT_TRUE(Active(form, B_LOCK));
    Hit(form, B_LOCK);
    EXPECT_TRUE(IsPeriodLockedInBlock(periods, oldest));
    EXPECT_EQ(PeriodBoxOf(periods, oldest), EPeriodBox::kLocked);
    EXPECT_EQ(form.GetTextString(B_LOCK), "Unlock");
    Hit(form, B_LOCK);
    EXPECT_FALSE(IsPeriodLockedInBlock(periods, oldest));
    EXPECT_EQ(form.GetTextString(B_LOCK), "Lock");

    const PeriodTransactionCounts counts = CountPeriodTransactions(oldest);
    if (counts.unpostedUpTo > 0) {
      // Unposted transactions keep it open.
      EXPECT_FALSE(Active(form, B_CLOSE));
      EXPECT_FALSE(form.GetTextString(T_CANTCLOSE).empty());
      return;
    }
    ASSERT_TRUE(Active(form, B_CLOSE));
    EXPECT_TRUE(form.GetTextString(T_CANTCLOSE).empty());
    // Cancel closes nothing; Close Period closes it.
    TheHeadlessUIPort().QueueAnswer(2);
    Hit(form, B_CLOSE);
    EXPECT_TRUE(periods.IsOpenPeriod(oldest));
    TheHeadlessUIPort().QueueAnswer(1);
    Hit(form, B_CLOSE);
    EXPECT_TRUE(AlertShown("Are you sure you want to close the selected period."));
    EXPECT_FALSE(periods.IsOpenPeriod(oldest));
    EXPECT_EQ(PeriodBoxOf(periods, oldest), EPeriodBox::kClosed);
    EXPECT_EQ(periods.Block().ClosedCount, closedBefore + 1);
    EXPECT_FALSE(Active(form, B_CLOSE));
    EXPECT_FALSE(Active(form, B_LOCK));

    // Purge up to it: asked first, then its transactions go and the period is purged.
    ASSERT_TRUE(Active(form, B_PURGE));
    TheHeadlessUIPort().QueueAnswer(1);
    Hit(form, B_PURGE);
    EXPECT_TRUE(AlertShown("Are you sure you want to purge transactions up to and including"));
    EXPECT_TRUE(periods.IsPurgedPeriod(oldest));
    EXPECT_EQ(PeriodBoxOf(periods, oldest), EPeriodBox::kPurged);
  }));
  ExpectHealthy();
}

// In debug mode Ctrl and a click on a box forgets the dates of the periods up to it once
// the user agrees; without Ctrl the click only chooses.
TEST_F(PeriodManagementWindowTest, CtrlClickInDebugModeObliteratesHistoryToThatPeriod) {
  const FourCharCode debugBefore = DebugMode;
  DebugMode = kDebugModeOn;
  const std::int16_t before = Periods().AddPeriods(Periods().Current(), -1);
  const int index = Periods().WindowIndex(before);
  ASSERT_NE(Periods().Block().OpenedDates[index], 0u);
  ASSERT_TRUE(Run([&](CPeriodMaintForm& form) {
    TheHeadlessUIPort().SetKeyDown(kKeyControl, true);
    TheHeadlessUIPort().QueueAnswer(2);  // No
    ClickOn(form, before);
    EXPECT_NE(Periods().Block().OpenedDates[index], 0u);
    TheHeadlessUIPort().QueueAnswer(1);  // Yes
    ClickOn(form, before);
    TheHeadlessUIPort().SetKeyDown(kKeyControl, false);
  }));
  DebugMode = debugBefore;
  EXPECT_TRUE(AlertShown("Obliterate history to this period?"));
  const PeriodBlock& block = Periods().Block();
  for (int i = 0; i <= index; ++i) EXPECT_EQ(block.OpenedDates[i] | block.EndDates[i], 0u) << i;
  EXPECT_NE(block.OpenedDates[kPeriodWindow - 1], 0u) << "the current period keeps its dates";
}

// Show unposted transactions closes the window and lists the unposted transactions of the
// periods up to the chosen one.
TEST_F(PeriodManagementWindowTest, ShowUnpostedListsTheUnpostedTransactionsUpToThePeriod) {
  const std::int16_t before = Periods().AddPeriods(Periods().Current(), -1);
  const std::int32_t unposted = CountPeriodTransactions(before).unpostedUpTo;
  ASSERT_GT(unposted, 0) << "the sample has unposted transactions before its current period";
  ASSERT_LT(unposted, CountPeriodTransactions(Periods().Current()).unpostedUpTo) << "and in it";
  // The list the chore opens comes to the front and takes the Return: the window's answer
  // is its own, not the list's opening.
  Run([&](CPeriodMaintForm& form) {
    ClickOn(form, before);
    ASSERT_TRUE(form.GetPane(B_SHOWUNPOSTED)->shown);
    Hit(form, B_SHOWUNPOSTED);
  });
  app.RunChores();
  CTabbedFileList* list = OpenedListWindow(2007);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Tab(), 5) << "the Unposted tab";
  EXPECT_EQ(list->Selection()->Count(), unposted);
}

// The mouse on the host: a click on the box of the period before the current one chooses
// it, and a click on Lock locks it (and every open period before it).
TEST_F(PeriodManagementWindowTest, AClickOnTheMapAndOnLockLocksThatPeriod) {
  CPeriods& periods = Periods();
  const std::int16_t before = periods.AddPeriods(periods.Current(), -1);
  ASSERT_TRUE(periods.IsOpenPeriod(before));
  ASSERT_TRUE(Run([&](CPeriodMaintForm& form) {
    const Hwnd hwnd = form.window->hwnd;
    const Rect box = form.Map()->BoxOf(kPeriodWindow - 2).Offset(-form.Map()->originH, -form.Map()->originV);
    const Point at = ws.ClientToScreen(hwnd, {box.left + 4, box.top + 4});
    host.Click(at);
    CPane* lock = form.GetPane(B_LOCK);
    const Hwnd button = lock->ownsWindow ? lock->hwnd : hwnd;
    const Rect r = lock->ownsWindow ? ws.GetClientRect(button) : lock->frame.Offset(-lock->originH, -lock->originV);
    host.Click(ws.ClientToScreen(button, {(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
  }));
  EXPECT_TRUE(IsPeriodLockedInBlock(periods, before));
  EXPECT_FALSE(IsPeriodLockedInBlock(periods, periods.Current()));
  ExpectHealthy();
}

TEST_F(PeriodManagementWindowTest, ClicksOutsideThePeriodsChooseNothing) {
  ASSERT_TRUE(Run([&](CPeriodMaintForm& form) {
    const std::int16_t current = Periods().Current();
    const Rect last = form.Map()->BoxOf(kPeriodWindow - 1);
    form.Map()->DoClick({last.right + 20, last.top + 4}, CMachineEvent{});  // after the current period
    EXPECT_EQ(form.Selected(), current);
    const Rect first = form.Map()->BoxOf(0);
    form.Map()->DoClick({first.left + 4, first.top + 4}, CMachineEvent{});  // the oldest index
    EXPECT_EQ(form.Selected(), current);
  }));
}

}  // namespace

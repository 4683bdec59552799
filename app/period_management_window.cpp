/*
 * Draws a scrolling map of accounting periods and runs the commands that open, close, lock, purge
 * and reopen them. The installed CPeriods object is the shared state: the map and the form both
 * read it anew at each draw or refresh, so neither keeps a copy of the periods. A click goes from
 * the pane to ChoosePeriod, a button to ItemHit, and both end in ShowPeriod, which fills the
 * fields and enables what applies. Before must run first, because it claims single-user access and
 * sets the flags ShowPeriod depends on; After stores what is still pending, and Dispose gives the
 * access back.
 */
#include "app/period_management_window.h"

#include <algorithm>

#include "accounting/period_maintenance.h"
#include "accounting/periods.h"
#include "accounting/reference_numbers.h"
#include "accounting/shared_locks.h"
#include "accounting/tax_table.h"
#include "documents/document_services.h"
#include "documents/document_hooks.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "documents/transaction_attachments.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "dialogs/tabbed_file_list.h"
#include "lists/transaction_list.h"
#include "platform/ui_port.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "records/data/tables/privilege_numbers.h"
#include "ui/framework/framework_layer.h"
#include "records/change_notices.h"
#include "records/schema_tables.h"
#include "ui/framework/application.h"
#include "ui/framework/item_help.h"
#include "ui/framework/modal_forms.h"

namespace {

// Item numbers of the form, used both to recognise hits and to address panes. They must agree with
// the form's definition, and the window's test repeats some of them, so a renumbering has to be
// made in each place.
enum : std::int16_t {
  B_CLOSE = 2, B_NEW = 3, B_DONE = 4, L_PERIODS = 5, T_PERIOD = 6, T_TRANSACTIONS = 7, T_OPENED = 8, T_CLOSED = 9,
  T_PURGED = 10, E_LASTDAY = 12, B_PURGE = 13, L_LEGEND = 17, B_LOCK = 18, C_KEEPSAMELOCK = 26, B_REOPEN = 27,
  T_CANTCLOSE = 29, B_ENABLEDATE = 30, B_SHOWUNPOSTED = 31, C_ALLOWLOCKED = 32
};

constexpr std::int16_t kPeriodBlockArea = 2;
constexpr std::int32_t kTransactionsListCommand = 2007;
constexpr std::int32_t kCoachTipChore = 1;
// Coach-tip delays in ticks (1/60 second): the first, the repeats while the window may
// not change things, and the pause after the exemption's own tip.
constexpr std::uint32_t kFirstTipDelay = 60, kRepeatTipDelay = 120, kExemptionTipDelay = 2400;
// The current period sits at the last index: with a window of 92 periods that is 91, and older
// periods have lower indexes.
constexpr int kCurrentIndex = kPeriodWindow - 1;
constexpr std::int32_t kBox = 16, kBoxHeight = 12;
// Distance from the frame's bottom to the top of the boxes, 36. With the bottom at 100 a box spans
// 64 to 76, its year bracket lies at 79 and the year's name takes 80 to 96, so the labels still
// fit in the frame.
constexpr std::int32_t kRowAboveBottom = 16 + 12 + 8;
constexpr COLORREF kOpenColour = RGBColour(0, 128, 0);
constexpr COLORREF kClosedColour = RGBColour(255, 0, 0);
constexpr COLORREF kNoPeriodColour = RGBColour(127, 127, 127);
constexpr COLORREF kBlack = RGBColour(0, 0, 0);
// The share of a box the state's colour covers (the stipple of the map: every other pixel
// of an open period, one in four of a closed one).
constexpr float kOpenCover = 0.5f, kClosedCover = 0.25f;

// Dereferences without a test; RunPeriodManagement checks Installed() before it creates the form.
CPeriods& Periods() { return *CPeriods::Installed(); }

std::string PeriodAndYearName(std::int16_t period) {
  Str255 name = {0};
  return PStrToString(Periods().GetPeriodAndYearName(period, name));
}

std::string DateOrNever(Date1904 date) {
  // Zero means that no date is recorded, so it must not reach the formatter as if it were a day.
  if (date == 0) return "Never";
  Str255 text = {0};
  return PStrToString(StartNumFormatter().FormatDate(kDateStyleLong, date, text));
}

// Needed after edits made here directly in the block or to an end date. The maintenance operations
// (close, lock, purge and so on) are called without it.
void WritePeriodBlock() { ReferenceServices().WriteGlobalArea(kPeriodBlockArea); }

// A box of the map in its state's colours: open and closed filled, a position without a
// period framed in grey, a locked period crossed in green.
void DrawPeriodBox(MDrawingCanvas& canvas, const Rect& box, EPeriodBox state) {
  if (state == EPeriodBox::kOpen || state == EPeriodBox::kClosed) {
    canvas.SetForeColour(state == EPeriodBox::kOpen ? kOpenColour : kClosedColour,
                         state == EPeriodBox::kOpen ? kOpenCover : kClosedCover);
    canvas.FillRect(box);
  }
  canvas.SetForeColour(state == EPeriodBox::kNone ? kNoPeriodColour : kBlack, 1.0f);
  canvas.FrameRect(box);
  if (state != EPeriodBox::kLocked) return;
  canvas.SetForeColour(kOpenColour, 1.0f);
  canvas.SetPenWidth(2.0f);
  canvas.MoveTo(box.left + 3, box.top + 1);
  canvas.LineTo(box.right - 4, box.bottom - 2);
  canvas.MoveTo(box.left + 3, box.bottom - 2);
  canvas.LineTo(box.right - 4, box.top + 1);
  // The canvas is shared with the rest of the drawing, so the pen goes back to the width the next
  // box's frame expects.
  canvas.SetPenWidth(1.0f);
}

// The unposted transactions of periods up to a period, shown in a transactions list's
// Unposted tab once the window has closed.
class CShowUnpostedChore : public CChore {
 public:
  // Takes the period by value, because the chore runs after the window that posted it has closed.
  explicit CShowUnpostedChore(std::int16_t period) : mPeriod(period) {}
  // A transactions list of its own (beside one already open) keeps to periods up to the
  // one chosen, on its Unposted tab.
  void Perform() override {
    // Dropping the list already open from the register makes OpenListWindow give a second one, so
    // the search limit below does not narrow the list the user had.
    if (OpenedListWindow(kTransactionsListCommand)) ForgetListWindow(kTransactionsListCommand);
    if (!OpenListWindow(kTransactionsListCommand)) return;
    CTabbedFileList* list = OpenedListWindow(kTransactionsListCommand);
    if (!list) return;
    // For period 2402 this gives "Period <= 2402".
    list->fixedSearch = "Period <= " + std::to_string(mPeriod);
    list->SelectTab(kUnpostedView);
  }

 private:
  std::int16_t mPeriod;
};

}  // namespace

// Walks back from the current period one step at a time, since period numbers are not contiguous:
// they hold the year times 100 plus the period within it. With 12 periods a year and 2403 current,
// index 91 is 2403, 89 is 2401 and 88 is 2312. An index outside the window, or one before the
// first period, gives 0.
std::int16_t PeriodAtWindowIndex(const CPeriods& periods, int index) {
  if (index < 0 || index > kCurrentIndex) return 0;
  std::int16_t period = periods.Current();
  for (int i = kCurrentIndex; i > index; --i) {
    if (period < 2) return 0;
    period = periods.AddPeriods(period, -1);
  }
  return period > 100 && periods.IsValidPeriod(period) ? period : 0;
}

// The order of the tests decides the state. Purged comes before the open test, or a purged period
// that is not open would show as closed; locked comes last, so only an open period can show as
// locked.
EPeriodBox PeriodBoxOf(const CPeriods& periods, std::int16_t period) {
  if (period <= 0 || period > periods.Current() || !periods.IsPeriodInUse(period)) return EPeriodBox::kNone;
  if (periods.IsPurgedPeriod(period)) return EPeriodBox::kPurged;
  if (!periods.IsOpenPeriod(period)) return EPeriodBox::kClosed;
  if (IsPeriodLockedInBlock(periods, period)) return EPeriodBox::kLocked;
  return EPeriodBox::kOpen;
}

// ---- The map ----

Rect CPeriodPane::BoxOf(int index) const {
  // One box width stays free on the left, hence index + 1. Indexes above the current one are valid
  // here too: Draw uses them to extend the bracket of the current year.
  const std::int32_t left = frame.left + kBox * (index + 1) - mScroll;
  const std::int32_t top = frame.bottom - kRowAboveBottom;
  return {left, top, left + kBox, top + kBoxHeight};
}

// The inverse of BoxOf, horizontally only: a point on a period's name or on a year bracket counts
// as its column.
int CPeriodPane::IndexAt(Point point) const {
  const std::int32_t x = point.x - frame.left + mScroll;
  // Tested before the division, which truncates towards zero: x = 10 would give (10 - 16) / 16 = 0
  // and so pick the oldest period from the margin.
  if (x < kBox) return -1;
  const int index = (x - kBox) / kBox;
  return index > kCurrentIndex ? -1 : index;
}

void CPeriodPane::ScrollToEnd() {
  // The boxes plus one free box width at each end: 16 * 94 = 1504 points. In a frame 500 wide the
  // scroll becomes 1004, and the current period's box lies 468 to 484 from the left edge.
  const std::int32_t content = kBox * (kPeriodWindow + 2);
  mScroll = std::max<std::int32_t>(0, content - frame.Width());
}

bool CPeriodPane::ScrollWheel(bool, std::int32_t amount) {
  const std::int32_t content = kBox * (kPeriodWindow + 2);
  const std::int32_t most = std::max<std::int32_t>(0, content - frame.Width());
  // A positive amount moves towards older periods, one box per unit. The clamp keeps the content
  // from leaving the frame, and gives 0 when the frame is wider than the content.
  mScroll = std::clamp<std::int32_t>(mScroll - amount * kBox, 0, most);
  Refresh();
  return true;
}

void CPeriodPane::Draw(const Rect&) {
  const CPeriods& periods = Periods();
  const COLORREF window = gWindowSystem->GetSysColor(COLOR_WINDOW);
  SetForeColour(window, 1.0f);
  FillRect(frame);
  SetPenWidth(1.0f);
  CreateFont("Arial", 10, 0);
  for (int index = kCurrentIndex; index >= 0; --index) {
    const std::int16_t period = PeriodAtWindowIndex(periods, index);
    const Rect box = BoxOf(index);
    if (box.right < frame.left || box.left > frame.right) continue;
    const EPeriodBox state = PeriodBoxOf(periods, period);
    DrawPeriodBox(*this, box, state);
    // The period's name (its number while Shift is held) above its box.
    if (state != EPeriodBox::kNone) {
      Str255 name = {0};
      std::string text = showNumbers ? std::to_string(period % 100) : PStrToString(periods.GetPeriodName(period, name));
      if (!text.empty()) text = text.substr(0, 1);
      SetForeColour(kBlack, 1.0f);
      DrawText(text.c_str(), std::int16_t(text.size()), {box.left, box.top - 16, box.right, box.top - 2}, 'C');
    }
  }
  // One bracket per financial year below the row, labelled with the year's name.
  SetForeColour(kBlack, 1.0f);
  const std::int16_t perYear = periods.PeriodsPerYear();
  const std::int16_t current = periods.Current();
  // Index of the current year's first period. With 2403 current it is 91 - 2 = 89, and with 12
  // periods a year the bracket runs to 100, past the last box, so the year is shown at full
  // length.
  int firstOfYear = kCurrentIndex - (current % 100 - 1);
  // Goes back a year at a time until a year ends before index 0. From 89 the starts are 77, 65 and
  // so on to 5, then -7; that last year still covers indexes 0 to 4, so its bracket is cut to
  // start at 0.
  for (int year = current / 100; firstOfYear + perYear > 0 && year >= 0; --year, firstOfYear -= perYear) {
    const Rect first = BoxOf(std::max(firstOfYear, 0));
    const Rect last = BoxOf(std::min(firstOfYear + perYear - 1, kCurrentIndex + perYear));
    const std::int32_t y = first.bottom + 3;
    MoveTo(first.left + 1, y - 2);
    LineTo(first.left + 1, y);
    LineTo(last.right - 1, y);
    LineTo(last.right - 1, y - 2);
    Str255 name = {0};
    const std::string text = showNumbers ? std::to_string(year) : PStrToString(periods.GetYearName(year, name));
    DrawText(text.c_str(), std::int16_t(text.size()), {first.left, y + 1, last.right, y + 17}, 'C');
  }
  // The selection.
  for (int index = 0; index <= kCurrentIndex && selected > 0; ++index) {
    // Positions without a period yield 0, which is why the loop runs only for a selection above 0.
    if (PeriodAtWindowIndex(periods, index) != selected) continue;
    Rect around = BoxOf(index);
    around = {around.left - 3, around.top - 3, around.right + 3, around.bottom + 3};
    SetPenWidth(2.0f);
    FrameRect(around);
    SetPenWidth(1.0f);
    break;
  }
}

bool CPeriodPane::DoClick(Point point, const CMachineEvent&) {
  const int index = IndexAt(point);
  // Covers both -1, a point outside the boxes, and 0, the oldest index, which cannot be chosen.
  if (index < 1) return true;
  const std::int16_t period = PeriodAtWindowIndex(Periods(), index);
  if (period <= 0 || period > Periods().Current()) return true;
  // Ctrl does not replace the choice: after the question has been answered either way, the click
  // still selects the period below.
  if (form && form->DebugMode() && !HeadlessFlag && CurrentUIPort().KeyIsDown(kKeyControl))
    form->ObliterateHistory(index);
  if (period != selected && form) form->ChoosePeriod(period);
  return true;
}

void CPeriodLegendPane::Draw(const Rect&) {
  SetForeColour(gWindowSystem->GetSysColor(COLOR_BTNFACE), 1.0f);
  FillRect(frame);
  const EPeriodBox states[] = {EPeriodBox::kOpen, EPeriodBox::kLocked, EPeriodBox::kClosed, EPeriodBox::kPurged};
  for (int row = 0; row < 4; ++row) {
    const Rect box = {frame.left + 4, frame.top + 3 + 26 * row, frame.left + 4 + kBox, frame.top + 3 + 26 * row + kBoxHeight};
    // DrawPeriodBox covers an open or closed box only partly and a locked or purged one not at
    // all, so the map's background colour goes under it for the key to look like the map.
    SetForeColour(gWindowSystem->GetSysColor(COLOR_WINDOW), 1.0f);
    FillRect(box);
    DrawPeriodBox(*this, box, states[row]);
  }
}

// ---- The window ----

CPane* CPeriodMaintForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  CPane* pane = nullptr;
  if (item == L_PERIODS) {
    mMap = new CPeriodPane;
    mMap->form = this;
    pane = mMap;
  } else if (item == L_LEGEND) {
    pane = new CPeriodLegendPane;
  } else {
    return CForm::InstallListPane(spec, item);
  }
  pane->InitPane(window, this, std::int16_t(spec.bounds.Width()), std::int16_t(spec.bounds.Height()), spec.bounds.left,
                 spec.bounds.top, spec.hSizing, spec.vSizing);
  pane->wantsClicks = pane == mMap;  // after InitPane, which clears it
  return pane;
}

// Both conditions matter: single-user access can be held on a document that is itself read-only.
bool CPeriodMaintForm::MayChange() const { return !mViewOnly && !DocumentHooks().IsReadOnly(); }

bool CPeriodMaintForm::Before(void* parameter) {
  CPeriods& periods = Periods();
  SetChecked(C_KEEPSAMELOCK, periods.Block().KeepUnlockedCount != 0);
  if (periods.Block().LockedCount > 0 && DocumentHooks().IsServerClient()) {
    mOfferExemption = true;
    ShowItem(C_ALLOWLOCKED);
    SetChecked(C_ALLOWLOCKED, periods.LockExempt());
    // The exemption is off while the window is open. The check box has just taken over its value,
    // and After sets it again from there, so the box must be filled before this line.
    periods.SetLockExempt(false);
  } else {
    HideItem(C_ALLOWLOCKED);
  }
  mDebug = IsDebugMode();
  if (mDebug) ShowItem(B_REOPEN);
  else HideItem(B_REOPEN);
  // Has to come before ShowPeriod, which asks MayChange when it enables the buttons. A refusal
  // does not stop the window from opening; it turns it into a view.
  mSingleUser = BeginSingleUserOperation(false, false);
  mViewOnly = !mSingleUser;
  mTipDelay = kFirstTipDelay;
  mLastTip = Ticks();
  if (mViewOnly) DisableItem(C_KEEPSAMELOCK);
  if (mMap) {
    mMap->ScrollToEnd();
    mMap->selected = periods.Current();
  }
  ShowPeriod(periods.Current());
  return CForm::Before(parameter);
}

// Reloads the fields and button states from the period block and from fresh transaction counts. It
// overwrites the last day and ends its editing, so a caller that wants to keep an edited date must
// store it first, as ChoosePeriod does.
void CPeriodMaintForm::ShowPeriod(std::int16_t period) {
  CPeriods& periods = Periods();
  for (std::int16_t item : {T_PERIOD, T_OPENED, T_CLOSED, T_PURGED}) {
    if (period != 0) ShowItem(item);
    else HideItem(item);
  }
  const int index = periods.WindowIndex(period);
  const PeriodBlock& block = periods.Block();
  // A period outside the window has no slot in the date arrays; it reads as 0 and so shows
  // "Never".
  const auto at = [&](const auto& dates) { return index >= 0 && index < kPeriodWindow ? Date1904(dates[index]) : 0u; };
  SetTextString(T_PERIOD, period != 0 ? PeriodAndYearName(period) : std::string());
  SetTextString(T_OPENED, DateOrNever(at(block.OpenedDates)));
  SetTextString(T_CLOSED, DateOrNever(at(block.ClosedDates)));
  SetTextString(T_PURGED, DateOrNever(at(block.PurgedDates)));
  SetDate(E_LASTDAY, period != 0 ? periods.EndDate(period) : 0);
  DisableItem(E_LASTDAY);
  mDateEditable = false;
  if (periods.IsPeriodInUse(period) && MayChange()) EnableItem(B_ENABLEDATE);
  else DisableItem(B_ENABLEDATE);

  const PeriodTransactionCounts counts = CountPeriodTransactions(period);
  SetTextString(T_TRANSACTIONS, PeriodTransactionsText(counts));
  const bool may = MayChange();
  if (mDebug && may && CanReopenPeriod(periods, period)) EnableItem(B_REOPEN);
  else DisableItem(B_REOPEN);
  if (may && CanClosePeriods(periods, period, counts)) EnableItem(B_CLOSE);
  else DisableItem(B_CLOSE);
  // Does not depend on MayChange: listing transactions alters nothing, so a view-only window
  // offers it too.
  if (period >= periods.FirstOpenPeriod() && counts.unpostedUpTo >= 1) {
    ShowItem(B_SHOWUNPOSTED);
    EnableItem(B_SHOWUNPOSTED);
  } else {
    HideItem(B_SHOWUNPOSTED);
  }
  SetTextString(T_CANTCLOSE, CantCloseText(periods, period, counts));
  if (may && CanPurgePeriods(periods, period)) EnableItem(B_PURGE);
  else DisableItem(B_PURGE);
  if (may && CanLockPeriod(periods, period)) EnableItem(B_LOCK);
  else DisableItem(B_LOCK);
  ForceButtonName(B_LOCK, IsPeriodLockedInBlock(periods, period) ? "Unlock" : "Lock");
  if (may) EnableItem(B_NEW);
  else DisableItem(B_NEW);
}

// Stores the edited last day under the period being left before the selection moves. An empty date
// keeps the old selection, so the user can correct it; an unchanged date causes no write.
bool CPeriodMaintForm::ChoosePeriod(std::int16_t period) {
  const std::int16_t old = Selected();
  if (old > 100 && mDateEditable) {
    const Date1904 date = GetDate(E_LASTDAY);
    if (date == 0) {
      if (!HeadlessFlag) SysBeep();
      return false;
    }
    if (MayChange() && date != Periods().EndDate(old)) {
      Periods().WEndDate(old, date);
      WritePeriodBlock();
    }
  }
  if (mMap) {
    mMap->selected = period;
    mMap->Refresh();
  }
  ShowPeriod(period);
  return true;
}

void CPeriodMaintForm::ObliterateHistory(int index) {
  if (!MayChange() || !CheckPrivilege(kPeriodManagementPrivilege, false)) return;
  if (!AskYesNo("Obliterate history to this period?", "", nullptr, "Yes", "No", 0, 0)) return;
  PeriodBlock& block = Periods().Block();
  // Includes the clicked index itself. Only the four date arrays are cleared; the block's counts
  // stay as they are.
  for (int i = 0; i <= index && i < kPeriodWindow; ++i)
    block.OpenedDates[i] = block.ClosedDates[i] = block.PurgedDates[i] = block.EndDates[i] = 0;
  WritePeriodBlock();
  LogMessage("[INFO] the period history up to window index %d was obliterated", index);
  if (mMap) mMap->Refresh();
}

// Run after a refused or cancelled command as well, so the details and buttons match the block
// whatever the outcome.
void CPeriodMaintForm::AfterChange() {
  ShowPeriod(Selected());
  if (mMap) mMap->Refresh();
}

void CPeriodMaintForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  const bool changes = item == B_CLOSE || item == B_NEW || item == B_PURGE || item == B_LOCK || item == B_REOPEN ||
                       item == C_KEEPSAMELOCK;
  // The buttons are already disabled in a view-only window, but a hit is checked again here,
  // together with the privilege, before anything is altered.
  if (changes && (!MayChange() || !CheckPrivilege(kPeriodManagementPrivilege, false))) {
    AfterChange();
    return;
  }
  switch (item) {
    case B_CLOSE: Close(); break;
    case B_NEW: New(); break;
    case B_PURGE: Purge(); break;
    case B_LOCK: Lock(); break;
    case B_REOPEN: Reopen(); break;
    case C_KEEPSAMELOCK:
      Periods().Block().KeepUnlockedCount = IsSet(C_KEEPSAMELOCK) ? 1 : 0;
      WritePeriodBlock();
      break;
    case B_ENABLEDATE:
      if (MayChange()) {
        EnableItem(E_LASTDAY);
        mDateEditable = true;
      }
      break;
    case B_SHOWUNPOSTED: ShowUnposted(); break;
    case C_ALLOWLOCKED:
      // Ticking the box only explains the effect; the exemption itself is set in After, from the
      // box's final state.
      if (IsSet(C_ALLOWLOCKED)) {
        if (gApplication) gApplication->CancelChores(kCoachTipChore);
        ShowCoachTip("You will be able to post into locked periods for this login session. Setting will reset "
                     "automatically when you log out.",
                     0);
        mLastTip = Ticks();
        // Gives this tip 2400 / 60 = 40 seconds before Dawdle, in a view-only window, may show its
        // own tip and return to its 2-second repeat.
        mTipDelay = kExemptionTipDelay;
      }
      break;
    default: break;
  }
}

void CPeriodMaintForm::Close() {
  CPeriods& periods = Periods();
  const std::int16_t period = Selected();
  // Closing takes in the open periods up to the selection, so the count decides the wording of the
  // question and of the button.
  const int count = PeriodsToClose(periods, period);
  const int answer = DoAlert(CloseQuestion(count).c_str(),
                             "Closed periods cannot have any more transactions posted into them.", 0, nullptr,
                             count == 1 ? "Close Period" : "Close Periods", "Cancel", nullptr, 0);
  if (answer == 1) ClosePeriods(periods, period);
  AfterChange();
}

void CPeriodMaintForm::New() {
  if (!CanOpenAnotherPeriod()) {
    DoAlert("Please close oldest periods first",
            "You have the maximum of 90 open periods. You need to close the oldest periods before you can open a new "
            "period",
            0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return;
  }
  CPeriods& periods = Periods();
  // The recurring transactions the new period makes due are created with it.
  if (!OpenNextPeriodOfDocument(periods, 0)) return;
  // Set before AfterChange, which shows the selected period. The map is anchored at the current
  // period, so the former one moves from index 91 to 90.
  if (mMap) mMap->selected = periods.Current();
  AfterChange();
  // Opening a period can create transactions, so other views of these tables have to be told.
  NotifyTablesChanged({kTransactionTable, kAccountTable, kLedgerTable});
}

void CPeriodMaintForm::Purge() {
  CPeriods& periods = Periods();
  const std::int16_t period = Selected();
  PurgeOptions options;
  options.taxReported = !gGlobal->Boolean(kBooleanGSTProcessingSuppressed);
  options.deleteAttachments = [](std::int32_t sequence) { DeleteTransactionImages(sequence); };
  const std::string detail =
      PurgeQuestionDetail(CountPurgeHolds(period), options.taxReported, TaxDocumentSettings().TaxName());
  const std::string question =
      "Are you sure you want to purge transactions up to and including " + PeriodAndYearName(period) + "?";
  // Answer 1 is the first button, Purge; any other answer leaves before anything is deleted.
  if (DoAlert(question.c_str(), detail.c_str(), 0, nullptr, "Purge", "Cancel", nullptr, 0) != 1) return;
  if (!PurgePeriods(periods, period, options)) LogMessage("[ERROR] the purge up to period %d was refused", int(period));
  AfterChange();
  NotifyTablesChanged({kTransactionTable, kAccountTable, kLedgerTable});
}

void CPeriodMaintForm::Lock() {
  // The same call locks and unlocks, depending on the period's present state. It needs no
  // question, because a second press takes it back.
  ToggleLockPeriod(Periods(), Selected());
  AfterChange();
}

void CPeriodMaintForm::Reopen() {
  if (!mDebug) return;
  // Acts on the newest closed period; the selection only decides, through CanReopenPeriod, whether
  // the button is enabled.
  ReopenNewestClosedPeriod(Periods());
  AfterChange();
}

void CPeriodMaintForm::ShowUnposted() {
  // The list cannot be opened from inside this modal window, so the work is queued and the window
  // is told to finish.
  if (gApplication) gApplication->PostChore(new CShowUnpostedChore(Selected()));
  SendDoneCommand();
}

void CPeriodMaintForm::After() {
  CPeriods& periods = Periods();
  const std::int16_t period = Selected();
  // Leaving the window does not pass through ChoosePeriod, so a last day still being edited is
  // stored here. An empty date is dropped without a beep and the old one stays.
  if (period > 100 && MayChange() && mDateEditable) {
    const Date1904 date = GetDate(E_LASTDAY);
    if (date != 0 && date != periods.EndDate(period)) {
      periods.WEndDate(period, date);
      WritePeriodBlock();
    }
  }
  if (mOfferExemption) {
    periods.SetLockExempt(IsSet(C_ALLOWLOCKED));
    if (periods.LockExempt()) LogMessage("[INFO] the log-in is exempt from locked periods for this session");
  }
  CForm::After();
}

void CPeriodMaintForm::Dawdle(std::uint32_t& wantedTicks) {
  CForm::Dawdle(wantedTicks);
  if (HeadlessFlag || !mMap) return;
  // Without the document to itself the window says why, again and again.
  if (mViewOnly && TicksElapsed(mLastTip, mTipDelay)) {
    ShowCoachTip("You must be the only logged-in user to open or close periods.", 0);
    mLastTip = Ticks();
    mTipDelay = kRepeatTipDelay;
  }
  // Asks for idle time again when the next tip falls due, counted from the last one.
  if (mViewOnly) WantIdleAfter(wantedTicks, Ticks(), mLastTip, mTipDelay);
  const bool numbers = CurrentUIPort().KeyIsDown(kKeyShift) && !CurrentUIPort().KeyIsDown(kKeyControl);
  // Idle calls come repeatedly, so the map is redrawn only when the state of the keys has changed.
  if (numbers != mMap->showNumbers) {
    mMap->showNumbers = numbers;
    mMap->Refresh();
  }
}

void CPeriodMaintForm::Dispose() {
  // Ends the operation only if Before obtained it, and clears the flag so that it cannot be ended
  // twice. The members are used before the base class disposes of the form.
  if (mSingleUser) EndSingleUserOperation();
  mSingleUser = false;
  CForm::Dispose();
}

bool RunPeriodManagement() {
  if (HeadlessFlag || !gWindowSystem || !CPeriods::Installed()) return false;
  return RunModalForm(new CPeriodMaintForm, kPeriodManagementForm, nullptr, nullptr);
}

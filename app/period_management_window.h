// CPeriodMaintForm: the Period Management window (FORM 6340 "F_PERMAN"), opened by Accounts
// > Open/Close Period (12501). A map of the 92 periods of the window (CPeriodPane: open
// periods green, closed red, locked crossed, purged blank; financial years bracketed
// below) chooses a period; the window shows its dates and transaction counts and moves
// periods on through the headless operations of accounting/period_maintenance.h: New opens
// the next period, Close closes the open periods up to the selection, Lock / Unlock, Purge
// removes the transactions of closed periods up to the selection (balances stay), ReOpen
// (debug mode) reopens the newest closed period, Ctrl and a click on a box (debug mode)
// forgets the dates of the periods up to it, and the last day of a period in use can be
// changed. The window needs the document to itself (a single-user operation while it is
// open); without it, or on a read-only document, it only shows. Each change needs the
// Period Management privilege, is asked first where it cannot be undone, and is written
// at once. Modal, main thread.
#pragma once

#include <cstdint>
#include <string>

#include "ui/framework/form.h"
#include "ui/framework/pane.h"

class CPeriods;

constexpr std::int16_t kPeriodManagementForm = 6340;

// What a box of the period map shows.
enum class EPeriodBox { kNone, kOpen, kLocked, kClosed, kPurged };

// The period at window index i (0..91, 91 the current period); 0 when there is none.
std::int16_t PeriodAtWindowIndex(const CPeriods& periods, int index);
EPeriodBox PeriodBoxOf(const CPeriods& periods, std::int16_t period);

class CPeriodMaintForm;

// The period map: one 16-point box per window index, the newest at the right end, which is
// in view when the window opens; the mouse wheel scrolls it. A click on a box selects that
// period (not the oldest index, nor a period after the current one).
class CPeriodPane : public CPane {
 public:
  void Draw(const Rect& r) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  bool ScrollWheel(bool byLines, std::int32_t amount) override;

  // The window index under a point of the pane, -1 for none.
  int IndexAt(Point point) const;
  // The box of a window index in pane coordinates.
  Rect BoxOf(int index) const;
  // Brings the right end (the current period) into view.
  void ScrollToEnd();

  CPeriodMaintForm* form = nullptr;
  std::int16_t selected = 0;
  bool showNumbers = false;

 private:
  std::int32_t mScroll = 0;  // points of the content left of the frame
};

// The colour key of the map: one box per state beside the legend's texts.
class CPeriodLegendPane : public CPane {
 public:
  void Draw(const Rect& r) override;
};

class CPeriodMaintForm : public CForm {
 public:
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;
  void Dawdle(std::uint32_t& wantedTicks) override;
  void Dispose() override;

  // Shows period p's details and enables the commands that apply to it.
  void ShowPeriod(std::int16_t period);
  // A click on the map chose p; false (a beep) when the last day being edited is no date.
  bool ChoosePeriod(std::int16_t period);

  // Debug mode, Ctrl held on a box: asked first, the dates of the periods up to that
  // window index are forgotten.
  void ObliterateHistory(int index);
  bool DebugMode() const { return mDebug; }

  std::int16_t Selected() const { return mMap ? mMap->selected : 0; }
  bool ViewOnly() const { return mViewOnly; }
  CPeriodPane* Map() const { return mMap; }

 private:
  bool MayChange() const;
  void AfterChange();
  void Close();
  void New();
  void Purge();
  void Lock();
  void Reopen();
  void ShowUnposted();

  CPeriodPane* mMap = nullptr;
  bool mViewOnly = true;
  bool mSingleUser = false;
  bool mDebug = false;
  bool mDateEditable = false;   // the last day of the selection may be changed
  bool mOfferExemption = false; // the lock exemption check box shows
  std::uint32_t mLastTip = 0;    // Ticks of the last coach tip
  std::uint32_t mTipDelay = 0;   // ticks to the next one
};

// Runs the window modally; false without windows or a document.
bool RunPeriodManagement();

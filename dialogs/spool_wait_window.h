// CSpoolWaitForm: the "Spooling" window (FORM 3107 "F_SPOOLING") that shows while a report
// makes its pages: the report's title, what it is doing ("Spooling Report for Preview"),
// the pages finished so far and "Press Esc to cancel."; its Cancel (or Escape) only sets
// the window's cancel flag, which the running job reads through UserWantsAbort and stops
// at; the job closes the window. While it shows the other windows are blocked as behind
// a modal window, and the job lets the user's clicks through at every repaint (PumpPaint).
// At most one exists. Headless runs and a script's own progress window open none. Main
// thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "output/spool_wait.h"
#include "ui/framework/form.h"

constexpr std::int16_t kSpoolWaitForm = 3107;

class CSpoolWaitForm : public CForm {
 public:
  enum Item : std::int16_t { B_ICON = 1, B_CANCEL, T_MESSAGE, T_UNPOSTEDMSG, T_PROGRESS, T_MESSAGE2 };

  // Enters a modal level, then builds the form.
  bool InitForm(std::int16_t id, void* parameter, CBureaucrat* formOwner) override;
  // The form goes, then its modal level; the menus come back unless a level remains.
  void Dispose() override;
  // Cancel and Escape only set the cancel flag: the window stays until its job closes it.
  void CancelAndClose() override;

  bool cancelled = false;
  std::uint32_t startTicks = 0;
  std::int16_t lastProgress = -1;

 private:
  bool mInModalLevel = false;
};

// The wait window, null when none is open.
CSpoolWaitForm* SpoolWaitForm();
// Opens the wait window with the message (its "^0") and the title (empty: "Spooling"):
// nothing in a headless run, while a script shows its progress window, or when one is open.
void OpenSpoolWaitWindow(const std::string& message, const std::string& title);
// true: the windows waiting for an update and the wait window are repainted; false: the
// wait window closes.
void ShowSpoolWaitWindow(bool show);
void CloseSpoolWaitWindow();
// Shows "n page" or "n pages" (n 0: the text stays), then, at least 2 ticks after the last
// repaint, repaints the window and lets waiting input through (PumpPaint).
void ShowSpoolProgress(std::int16_t pages);
// With a wait window: waiting input is handled (a click on Cancel reaches the window
// here); with none waiting, the windows with an update pending are repainted.
void PumpPaint();
// The "n page(s)" text of the progress item.
std::string SpoolPagesText(std::int16_t pages);

// The wait window as output and the reports reach it (output/spool_wait.h).
MSpoolWaitWindow& TheSpoolWaitWindow();

// Test seam: called after every progress report while the window is open, where a busy
// job lets the user act; the journeys' driver takes its turn here.
void SetSpoolWaitPumpHook(std::function<void()> hook);

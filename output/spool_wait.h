// The spool wait window as output below the window layer reaches it: a report opens it
// while it makes its pages ("Spooling Report for Preview" under the report's title), shows
// each finished page in it and closes it when done; its Cancel makes the user's stop
// request (UIPort::StopRequested) true until it closes. The window layer installs the
// window at start-up; until then (the shell, runs without windows) nothing opens. Main
// thread.
#pragma once

#include <cstdint>
#include <string>

class MSpoolWaitWindow {
 public:
  virtual ~MSpoolWaitWindow() = default;
  // Opens the window (title empty: its own, "Spooling"); false when none opened (a run
  // without windows, a script's progress window showing, one open already, or, with
  // foregroundOnly, the program in the background).
  virtual bool Open(const std::string& message, const std::string& title, bool foregroundOnly) = 0;
  virtual bool IsOpen() = 0;
  // Repaints the open window and the windows behind it; false closes it.
  virtual void Show(bool show) = 0;
  virtual void Close() = 0;
  // pages finished so far ("3 pages"; 0 changes no text), repainted at most every 2 ticks.
  virtual void ShowProgress(std::int16_t pages) = 0;
  // Shows the notice "Including unposted transactions in report."
  virtual void ShowUnpostedNotice() = 0;
  // Puts the text in place of the progress text ("Exporting Report as HTML").
  virtual void SetProgressText(const std::string& text) = 0;
};

// Installs the window (null: none).
void InstallSpoolWaitWindow(MSpoolWaitWindow* window);
// The installed window, null without one.
MSpoolWaitWindow* SpoolWaitWindow();

// CQuomsApp: the application object of the windowed program, the end of every command
// chain. It runs the main loop (events, then the chores any thread posted; every 33 ms the
// idle work), answers Open Recent and the Window menu's window list and hands every other
// command to the command table's dispatch (app/command_dispatch.h), works out the menu
// state of the application's commands (app/menu_state.h), keeps the frame's title with the
// open document, takes
// the documents a second instance hands over, recovers autosave files of ended processes
// once, and ends the session cleanly on SIGTERM or SIGHUP. Main thread.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "ui/framework/application.h"

class CInstanceChannel;

class CQuomsApp : public CApplication {
 public:
  CQuomsApp();
  ~CQuomsApp() override;

  void DoCommand(std::int32_t command, std::int32_t, std::int32_t) override;
  void UpdateMenus() override;
  void DisableMenusForModal(bool disable) override;

  // Runs until Quit succeeds (or the frame is gone); the exit status.
  int Run();
  // The idle pass: the target chain's dawdling, then hand-overs, the end of the session,
  // speech, transfers and autosave recovery. Answers the ticks until it next wants to run.
  std::uint32_t Idle() override;
  // Asks every window to close, then closes the document; false when one refused (the
  // program goes on). Ends the loop, keeps the frame's placement and destroys it otherwise.
  bool Quit();
  // Keeps where the frame is and how it is shown in the global preferences (record id 1),
  // saved at once, for the next start to open it there.
  void SaveMainWindowPlacement();
  // Asks every window's director to close, front first; false when one refuses.
  bool ConfirmCloseAllWindows(bool quitting);
  // The frame's title follows the open document.
  void UpdateMainWindowTitle();

  // Listens for hand-overs of later instances on this channel (owned from now on).
  void TakeInstanceChannel(std::unique_ptr<CInstanceChannel> channel);
  // The folder whose autosave files the first idle pass recovers (empty: none).
  std::string autosaveFolder;
  // Whether the loop runs; Quit clears it.
  bool running = true;

 private:
  std::unique_ptr<CInstanceChannel> mChannel;
  bool mRecoveryDone = false;
};

// What ends the program when an exception escapes a round of the main loop: the failure
// is logged and shown in its alert ("Server has closed the connection", "Unexpected Fatal
// Error", "Network error" for a network failure without a code, "Unrecoverable Error",
// "Unexpected Exception").
void ShowFatalFailure(std::exception_ptr failure);

// The timer that drives the idle work: timer 1 of the frame, every 33 ms.

// SIGTERM and SIGHUP end the session as a logout does: windows close, the document is
// saved and closed, and the program ends. Installed by the windowed start.
void InstallEndOfSessionSignals();
// Whether such a signal arrived (cleared by the application when it acts on it).
bool EndOfSessionRequested();

// File menu commands.
constexpr std::int32_t kNewDocumentCommand = 2;
constexpr std::int32_t kOpenDocumentCommand = 3;
constexpr std::int32_t kSaveDocumentCommand = 5;
constexpr std::int32_t kRevertDocumentCommand = 7;
constexpr std::int32_t kCloseDocumentCommand = 1003;
constexpr std::int32_t kStopSpeakingCommand = 3018;
constexpr std::int32_t kPauseSpeechCommand = 3019;

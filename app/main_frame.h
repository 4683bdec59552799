// The windowed start of the program: the frame window "Brantovale Zint" on the window
// framework, with the desktop (the MDI client of document windows), the menu bar of menu
// resource 1 kept by the bartender, its accelerators, the status line that shows each
// menu item's help, the busy cursor fed by the progress of long work, and the global
// preferences with the recent-documents list. Menu commands go to the current target and
// up its command chain to the application object (app/quoms_app.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/window/window_types.h"

class CQuomsApp;
class CWindowLayer;

// The frame and what the windowed program installs around it, for as long as it lives:
// made and shown by the constructor, taken down (frame closed, framework uninstalled) by
// the destructor. One at a time; main thread.
class CMainFrame {
 public:
  explicit CMainFrame(CWindowLayer& layer);
  ~CMainFrame();
  CMainFrame(const CMainFrame&) = delete;
  CMainFrame& operator=(const CMainFrame&) = delete;

  // The frame window; 0 when it could not be made.
  Hwnd Frame() const;
  // Runs the event loop until the frame closes; the exit status (1 without a frame).
  int Run();
  // The application object: the end of every command chain.
  CQuomsApp& Application();

  struct Parts;

 private:
  std::unique_ptr<Parts> mParts;
};

// The program's preferences (the presets, the document globals' defaults, then what the
// settings file holds) with the recent-documents list they keep.
void LoadProgramPreferences();

// What the start opens: the command line's documents and links or, when it names none, the
// server link a software update left in the preference "last". Every start clears it.
std::vector<std::string> StartupArguments(std::vector<std::string> arguments);

// Shows the frame and runs until it closes; the exit status.
int RunMainFrame(CWindowLayer& layer);

// Resource ids of the frame.
constexpr int kMenuBarId = 1;
constexpr int kAcceleratorsId = 1;
constexpr const char kFrameTitle[] = "Brantovale Zint";
constexpr int kStatusLineHeight = 20;

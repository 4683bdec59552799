// The windowed start of the program: the frame window "Brantovale Zint" on the window
// framework, with the desktop (the MDI client of document windows), the menu bar of menu
// resource 1 kept by the bartender, its accelerators, the status line that shows each
// menu item's help, and the busy cursor. Menu commands go to the current target and up
// its command chain to the application object, which here handles Exit and the Window
// menu; the application shell's own commands and documents arrive with it.
#pragma once

class CWindowLayer;

// Shows the frame and runs until it closes; the exit status.
int RunMainFrame(CWindowLayer& layer);

// Resource ids of the frame.
constexpr int kMenuBarId = 1;
constexpr int kAcceleratorsId = 1;
constexpr const char kFrameTitle[] = "Brantovale Zint";
constexpr int kStatusLineHeight = 20;

// The windowed start of the program: the main frame on the window layer, with the menu
// bar and accelerators of the program's resources, and its message loop until the frame
// closes. The application shell's own windows arrive with the window framework; until
// then the frame carries the bar, and File > Exit or the close box ends the run.
#pragma once

class CWindowLayer;

// Shows the frame titled title and runs until it closes; the exit status.
int RunMainFrame(CWindowLayer& layer, const char* title);

// Resource ids and commands of the frame.
constexpr int kMainMenuId = 128;
constexpr int kMainAcceleratorsId = 128;
constexpr int kExitCommand = 104;

// The windowed program's run: what the program's entry starts when a display is there, and
// what a journey starts on the headless host. Its documents go to a running instance of the
// same user when there is one; otherwise the frame opens (on the sample with -W, with the
// documents of the command line opening on the first rounds of the loop) and runs until
// the user leaves, the open document closed (saved) after.
#pragma once

#include "app/shell_run.h"
#include "shell/launch_options.h"

class CWindowLayer;

// Runs the windowed program on the layer until it ends: the exit status (0 when the
// documents were handed to a running instance).
int RunWindowedProgram(CWindowLayer& layer, const LaunchOptions& options);

// The composition root: every process-wide service of the program is installed here, once,
// at start-up, before the command line is read. The services of an open document are the
// document layer's, installed as it opens and removed as it closes. The command-line program
// installs the services of every run alone (shell_services.h); the windowed program, the
// tests and the journeys install the whole program's, the window services over those.
#pragma once

#include "app/shell_services.h"
#include "platform/window/window_layer_handle.h"

void InstallProgramServices();

// The window layer of a run: on the X display when the program runs windowed and one
// can be opened (the system beep then rings the display's bell), headless otherwise.
WindowLayerHandle OpenWindowLayer(bool windowed);

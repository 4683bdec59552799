// The selection engine's start-up: installs the local engine as the factory behind
// NewSelection (storage/selection.h). The program calls it once at start-up; any program
// that links the selection library also has it installed before main.
#pragma once

// Installs the local selection engine; calling it again changes nothing.
void InstallSelectionEngine();

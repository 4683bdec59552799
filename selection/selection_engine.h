// The selection engine's start-up: installs the local engine as the factory behind
// NewSelection (records/selection.h). Every program that links the selection library has
// it installed before main.
#pragma once

// Installs the local selection engine; calling it again changes nothing.
void InstallSelectionEngine();

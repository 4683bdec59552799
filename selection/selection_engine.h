// The selection engine's start-up: installs the local engine as the factory behind
// NewSelection (records/selection.h) and the reader of record fields for loops over
// selections. The program installs it at start-up, tests that open
// selections in their fixtures.
#pragma once

// Installs the local selection engine; calling it again changes nothing.
void InstallSelectionEngine();

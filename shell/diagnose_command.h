// The integrity checks the shell's "diagnose" command runs: the administration layer installs
// them at start-up. Without them the command checks nothing and answers an empty text.
#pragma once

#include <string>

// The checks of the open document, their lines as one text; localDocument as
// RunDocumentDiagnostics takes it.
using DiagnosticsRoutine = std::string (*)(bool localDocument);
void SetDiagnosticsRoutine(DiagnosticsRoutine routine);  // null: none

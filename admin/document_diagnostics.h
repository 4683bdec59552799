// The integrity checks of the open document as the shell's "diagnose" command runs them,
// their lines collected into one text (CR LF after each). Main thread.
#pragma once

#include <functional>
#include <string>

class MDiagnosticFeedback;

// localDocument: the document is open from disk (the structure checks need its file);
// a server document gets only the ledger and transaction checks.
std::string RunDocumentDiagnostics(bool localDocument);

// Runs one check. Damage it meets in the file (a block that does not read, a structure
// that contradicts itself) ends that check with a finding naming it, not the process; the
// next check runs.
void RunDiagnosticCheck(MDiagnosticFeedback& feedback, const char* name, const std::function<void()>& check);

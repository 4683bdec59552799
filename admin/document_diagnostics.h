// The integrity checks of the open document as the shell's "diagnose" command runs them,
// their lines collected into one text (CR LF after each). Main thread.
#pragma once

#include <string>

// localDocument: the document is open from disk (the structure checks need its file);
// a server document gets only the ledger and transaction checks.
std::string RunDocumentDiagnostics(bool localDocument);

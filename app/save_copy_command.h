// File > Save a Copy As...: the Save a Copy window chooses the kind of copy, the Save dialog
// its name ("Please name the new copy", proposed as the document's name followed by
// " copy"; for an empty clone "Please name the new document" and " clone"), and the
// document lifecycle writes it (documents/save_copy.h). The copy never
// replaces the open document's own file. Main thread.
#pragma once

// True when a copy was written.
bool SaveACopyCommand();

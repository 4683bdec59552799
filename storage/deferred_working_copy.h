// The working copy made at the first write. A writing open reads and checks every block of
// the document, as a read-only open does, and then works on the document itself: held open
// for writing (no other process may write it, nor open it), read through a descriptor open
// for reading alone, with the block file's writes deferred. The first write of any kind
// makes the working copy first (the kernel copies the document into it), and every write
// goes there; a session that writes nothing never makes one. The document is never
// written either way, so a crash at any point leaves it as it was saved.
#pragma once

#include "foundation/path_switches.h"
#include "foundation/types.h"

class CXDataFile;

// On unless the environment says BV_DEFERRED_WORKING_COPY=0 when the process starts or its
// state is reset; off, the open copies the document whole into the working copy first.

// Sets the switch for the scope and puts the earlier setting back on the way out.
using StDeferredWorkingCopy = StPathSwitch<&SPathSettings::deferredWorkingCopy>;

// engineFile: naming the document, closed or open for reading (the file the open checked).
// Holds the document open
// for reading and writing in *held (the caller's; CopyTempToOrigAndDelete puts the copy
// back over it) and opens engineFile for writing with its writes deferred to a working copy
// in that folder, named and made readable as BackupDataFile's, the folder cleaned of copies
// left behind (KillTemps) as the copy is made: an open that writes nothing lists it never.
// A file open for reading
// keeps its descriptor and mapping (CFile::KeepsReadingDescriptor; its read lock dropped
// before the document is held) unless the path names another file by then, when it is
// opened again by its path. 0 or the error (nothing held, engineFile closed).
OSErr OpenWithDeferredWorkingCopy(CXDataFile* engineFile, CXDataFile** held);

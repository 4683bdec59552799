// The document's scripts as the script editor keeps them: the document's own entries of
// the head script host (not those from files or packages) written into the document's
// resource file as 'scpt' resources 0, 1, 2 ... (script/compiler/stored_script.h) and
// window definitions as 'form' resources 0, 1, 2 ..., in host order; resources left over
// from a longer list are removed, so reading stops after the last one written. The
// resources go to disk when the document is saved. Main thread.
#pragma once

class NativeHelperScript;

// Writes host's own entries into the open document's resource file; false without one,
// or when a resource could not be stored (those before it stay written).
bool WriteScriptsToDocument(NativeHelperScript& host);

// The document's scripts loaded into the head host, once per open document: nothing when
// no document is open or the head host already holds entries.
void EnsureDocumentScriptsLoaded();

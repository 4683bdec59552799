// The release thread: freeing that no caller waits for, made beside the caller's next
// steps. Removing a file's name is quick; the file system frees the file at its last close:
// its cached pages (about a millisecond for a document's 14 MB working copy) and its blocks,
// which on a device mounted with online discard means waiting for the device. CFile::Delete
// keeps a descriptor of the file across the unlink and hands it here. The block cache's
// chunk pool gives the memory of a closed cache back to the kernel here too.
#pragma once

#include <functional>

// Closes fd (a descriptor of a file whose name is gone) on the release thread.
void ReleaseDeletedFile(int fd);

// Runs task on the release thread, after everything handed over before it. The thread is
// started at the first call; where it cannot run (it could not be started, or this is a
// child process forked after it was) the work is done at once, by the caller. Any thread
// may call.
void ReleaseLater(std::function<void()> task);

// Returns once everything handed over so far is done.
void WaitForReleases();

// From now on the process only ends (the program's shell loop is over): memory handed back
// after this (the block cache's chunks) is left to the exit, which frees the whole address
// space at once, and a release is made by its caller where the release thread has not been
// started (the exit would wait for it all the same). A reset of the process state clears it.
void NoteProcessEnding();
bool ProcessEnding();

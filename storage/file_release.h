// The last close of files this process deleted, made on a thread of its own. Removing a
// file's name is quick; the file system frees the file at its last close: its cached pages
// (about a millisecond for a document's 14 MB working copy) and its blocks, which on a
// device mounted with online discard means waiting for the device. CFile::Delete keeps a
// descriptor of the file across the unlink and hands it here, so that this freeing runs
// beside the deleting thread's next steps instead of in its way.
#pragma once

// Closes fd (a descriptor of a file whose name is gone) on the release thread, started at
// the first call; closes it at once where that thread cannot run (it could not be started,
// or this is a child process forked after it was). Any thread may call.
void ReleaseDeletedFile(int fd);

// Returns once every descriptor handed over so far is closed.
void WaitForReleasedFiles();

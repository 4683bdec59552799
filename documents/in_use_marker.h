// The in-use marker of a document kept in a Dropbox folder: such a document can be opened
// on two computers at once, each working on its own copy, and the later save overwrites the
// earlier. The windowed open writes a small marker beside the document ("<file name> is in
// use.bvdropbox", one line of JSON naming this computer's Dropbox host number and "<user>
// on <computer>"), the close deletes it, and an open that finds another computer's marker
// is refused with the name of whoever holds it. Documents outside the Dropbox folder, and
// computers without Dropbox (no "~/.dropbox/info.json"), are not affected. Main thread.
#pragma once

#include <string>

// This computer's Dropbox information, read from "info.json" in the Dropbox settings
// folder: the "business" object when there is one, else "personal"; host 0 and an empty
// path when anything is missing or unreadable.
struct DropboxInfo {
  double host = 0;
  std::string path;
  // Reads the file at infoPath (empty: "$HOME/.dropbox/info.json").
  static DropboxInfo Read(const std::string& infoPath = {});
};

// The marker's path for a document.
std::string InUseMarkerPath(const std::string& documentPath);

// True when the document may be opened (a marker of this computer is then in place, or
// none is needed); false when another computer's marker is there (or it is unreadable),
// with holder set to its name ("Unknown" when it has none).
bool CheckDocumentInUse(const DropboxInfo& dropbox, const std::string& documentPath, std::string& holder);
// Deletes the document's marker, whoever wrote it, when the host number is known.
void RemoveInUseMarker(const DropboxInfo& dropbox, const std::string& documentPath);

// The windowed open's check: the alert "Someone else appears to be using the document" when
// refused. The marker it writes goes at the close of that document (DocumentMarkerClosed).
bool DocumentFreeOfOtherUsers(const std::string& documentPath);
void DocumentMarkerClosed();

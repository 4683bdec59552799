// The open, new and close sequences of a local document, as both the windowed and the
// command-line application drive them: the session and table objects (document_session.h),
// the local start-up (local_startup.h), upgrades, log-in, periods and tax table, in one
// order. A failed open is unwound completely; it never deletes or changes the document
// file itself, only a working copy it made.
#pragma once

#include <cstdint>
#include <string>

// Which application drives the sequence: they differ only in alerts (logged or shown),
// questions (fixed answers) and a few steps.
enum class DocumentFrontEnd : std::uint8_t { kWindowed, kCommandLine };

// The answers of the application that asks for an open.
struct OpenDocumentOptions {
  DocumentFrontEnd frontEnd = DocumentFrontEnd::kCommandLine;
  // -o: the first attempt opens read-only (command line).
  bool readOnly = false;
  // False: the page cache is not sized by the file (OpenDocumentSession(0)).
  bool sizeCacheByFile = true;
  // The command line was told not to log in; the windowed application reopening for a
  // roll-back keeps its user.
  bool skipLogin = false;
  // The open of the roll-back command: the start-up replays the prepared roll-back.
  bool rollBack = false;
};

// What an open or new document came to. opened false: nothing is open, gGlobal is at its
// defaults, and the document file is as it was. code and message are the exception's
// (code 0 with an empty message: already told to the user, or the open was abandoned).
struct DocumentOpenOutcome {
  bool opened = false;
  std::int32_t code = 0;
  std::string message;
};

// Opens the local document at path (closing another open document first; the document
// already open: nothing happens, opened). "[ERROR] previous document did not close" when
// the old one stays open. A failure of any later step logs "[ERROR] %d, %s" (command
// line) or reports through the UI port (windowed) and unwinds. Main thread.
DocumentOpenOutcome OpenDocument(const char* path, const OpenDocumentOptions& options);

// Creates a new document file at path (type 'BVD8'; an existing file is refused, never
// replaced) and leaves it open as the open sequence leaves a document: working copy,
// session journal, table objects, default periods and tax table, state 'OPEN' stored.
// On failure the new file (and any working copy) is deleted and nothing is open.
DocumentOpenOutcome NewDocument(const char* path, const OpenDocumentOptions& options);

// Closes the open document. With save (and a writable document) the close of the document
// sequence runs: recurring reminders, year names and tax table, flush, close time, state
// 'CLSD', general data; then the objects are released and the working copy is put back
// over the document. Without save the working copy is discarded and the document stays as
// it was last saved. False when a flush error stopped the close (alert 45; the document
// stays open) or the copy could not be put back (the working copy is then kept as the
// storage engine recovers it). True when nothing was open.
bool CloseDocument(bool save = true);

// A local document is open (gFileSys exists).
bool LocalDocumentIsOpen();

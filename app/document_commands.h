// The File menu's document commands of the windowed program: New, Open (by the file's
// type), Open Recent, Close Document, Save Document and Revert Document, on the one open
// local document. Each drives the document lifecycle's own operations (documents/) in the
// windowed manner: alerts through the UI port, names through the file dialogs, and the
// frame's title and recent-documents list kept in step. Main thread.
#pragma once

#include <cstdint>
#include <string>

// The dialogs and the set-up assistant the commands ask; the program installs those of its
// window layer, tests their scripted answers. Null members: nothing chosen, cancelled.
struct DocumentCommandPrompts {
  // The path of a new file to create (prompt, proposed name); empty when cancelled.
  std::string (*askNewPath)(const std::string& prompt, const std::string& proposedName) = nullptr;
  // The path of a file to open; empty when cancelled.
  std::string (*askOpenPath)(const std::string& prompt) = nullptr;
  // The set-up assistant on the new document (open, named ^0): true when accepted.
  bool (*runSetupAssistant)() = nullptr;
};
void SetDocumentCommandPrompts(const DocumentCommandPrompts* prompts);
// The path of a new file through the installed Save dialog; empty when cancelled or when
// none is installed.
std::string AskNewFilePath(const std::string& prompt, const std::string& proposedName);

// Called after every change of the open document (opened, closed, saved): the frame's
// title and menus follow it. Null: none.
void SetDocumentChangedHook(void (*hook)());

// "%s - Brantovale Zint": the open document's file name (without its folder), a server
// document's name and server ("Books @ host"), or "Brantovale Zint" with nothing open.
std::string MainWindowTitle();

// File > New: asks for the name ("Please name your new document") unless path is given,
// creates the document and runs the set-up assistant. Cancelled: the new file is closed
// and deleted. Accepted: the document is saved and stays open. True when one is open.
bool NewDocumentCommand(const std::string& path = {});

// File > Open and every other way a file arrives (forwarded, Open Recent, start-up): a
// document ('BVD8') opens in place of the open one (the same document: nothing happens);
// a bank statement (qif, ofx, qfx, qbo) opens in the Statement Coding window of the open
// document; any other file is refused with alert 26. Empty path: asks with the Open dialog.
// A form layout opens in its designer with objectToSelect (its number, 0: none) selected.
bool OpenDocumentCommand(const std::string& path = {}, std::int16_t objectToSelect = 0);
// The last steps of every windowed open: the document's scripts are loaded and asked
// whether the user who logged in may stay (a refusal closes the document again: false); a
// server document's ended period opens by itself; the Navigator comes to the front and
// Today's Messages opens when reminders are due.
bool FinishDocumentOpen();

// File > Open Recent entry n (1-based); a missing file gives alert -43's text and leaves
// the list.
bool OpenRecentCommand(std::size_t n);

// File > Connect... and every server link (Open, Open Recent, forwarded): closes the open
// document, then logs in to the server and opens its document - by the link, or with an
// empty link through the connect, server document and clone windows. A failure has been
// told by the log-in's own alerts; nothing stays half-open. True when one is open.
bool OpenServerDocumentCommand(const std::string& link);

// File > Close Document: saves and closes the open document. False when it stays open.
bool CloseDocumentCommand();

// File > Save Document: the working copy is moved back over the document file and a fresh
// working copy is made; a read-only document is only read through; a server document is
// committed on the server (server_document_save.h). False on failure (already reported).
bool SaveDocumentCommand();

// File > Revert Document: a document never saved: nothing. With a session journal that
// rolls back, the user chooses how far (the Rollback Changes window); otherwise, once
// confirmed, the working copy is thrown away and the document opens again as last saved.
// A server document (File > Rollback Document): privilege 39 and single-user mode, then the
// server rolls back as far as the user chooses.
bool RevertDocumentCommand();

// Whether a file system (statfs's type) lies on a file server: NFS, SMB/CIFS, FUSE
// mounts and the like. Documents there are opened with a warning in the log and an alert
// that performance and safety suffer.
bool IsNetworkFileSystem(long type);

// Whether the commands apply now (menu state): a document open; saved at least once
// (Revert).
bool DocumentIsOpen();
bool DocumentCanRevert();
// Whether the open document has changed since it was opened or last saved: records written
// or document settings changed.
bool DocumentIsModified();

// CShellApp: the application object of windowless runs. It opens the documents and URLs
// named on the command line, then reads one command line at a time from the -e queue or
// from its input stream, parses it (command_stream.h), runs the command's handler and
// answers in the reply form chosen on the command line (command_replies.h). At most one
// document is open at a time; the open and close sequences are the document lifecycle's.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>

#include "foundation/associative_list.h"
#include "foundation/types.h"
#include "shell/launch_options.h"
#include "shell/command_replies.h"

// The automation error "Not implemented": a command whose operation is not installed.
constexpr std::int16_t kNotImplementedError = 513;

struct ShellCommand;

// One per run, made by the program entry (or a test) and used on the main thread only:
// IApplication, Startup, Run and Shutdown in that order. The streams are standard input,
// output and error in a run; tests pass pipes or files.
class CShellApp {
 public:
  CShellApp(const LaunchOptions& options, std::FILE* in, std::FILE* out, std::FILE* err);
  ~CShellApp();
  CShellApp(const CShellApp&) = delete;
  CShellApp& operator=(const CShellApp&) = delete;

  // ---- The run ----

  // Windowless process set-up: HeadlessFlag, the number formatter, the parser, the
  // document globals at their defaults with the program's preferences loaded from the
  // settings file (global_preferences.h), the default font name from the report font
  // preference, the banner (unless quiet or a command is queued); lastURL is emptied.
  void IApplication();
  // Opens what the command line names: the first document or URL, or scripts. With -z the
  // plug-in folders are set up first.
  void Startup();
  // The command loop, until "quit", end of input, Quit, a failed open with exit_on_fail,
  // or Ctrl+C (which lets the running command finish). However it ends, the open document
  // is closed and the preferences are saved.
  void Run();
  // Closes the XML root element and the log file.
  void Shutdown();
  // Ends the loop before its next command.
  void Quit() { mRunning = false; }
  // The process's exit status after the run: 0, 1 when an open with exit_on_fail ended
  // it, 130 after Ctrl+C.
  int ExitStatus() const { return mExitStatus; }
  // The process ends when the loop does (the program's own shell run): the last close
  // leaves what the exit frees anyway to the exit.
  void EndProcessWithLoop() { mEndsProcess = true; }

  // Parses and runs one command line, as one pass of the loop does. False when the loop
  // must end ("quit", or an open with exit_on_fail that left no document open).
  bool DoCommandLine(std::string line);

  // ---- Documents ----

  // Opens one file by its type: a document (closing another first), a backup (refused:
  // the restore command restores), or a script. No result: success shows as a document
  // being open.
  void OpenDocument(const std::string& path);
  // An older document: converted into a current one beside it, the old file backed up into
  // an archive beside it and deleted, the new one opened. A failed conversion sets
  // openFailure.
  void ConvertAndOpen(const std::string& oldPath, FourCharCode type);
  // The open command's reply: "Open succeeded", or openFailure (else "Open failed").
  void ReplyOpened();
  // Closes the open document, if any, and empties the server and document log-in texts.
  // False when the close failed (see ::CloseDocument); true when nothing was open.
  bool CloseDocument(bool quitting);
  // A new document at path, made as the program's New makes one (the country's built-in
  // chart of accounts, standard tax rates, a financial year of periods up to today) and
  // closed again; the caller opens it. Nothing when path is empty; a failure is logged.
  void NewDocument(const std::string& path);
  // Opens a server document from a "brantovale://" URL (server/server_document.h): 0,
  // -128 when the open document would not close, else the failure's code (-1 when its low
  // 16 bits are 0); the message goes to lastConnectError ("Connection failed" when the
  // failure has none).
  std::int16_t OpenURL(const std::string& url);
  // Document types 'BVD7', 'BVD6', 'BVA5' and the backup type 'BVgz'.
  static bool CanOpenFileType(FourCharCode type);
  // A local document or a server connection is open.
  bool DocumentIsOpen() const;

  // ---- Replies (in the form of the command line) for the command being handled ----

  void Reply(bool success, const std::string& error, const std::string& result);
  void ReplyWithFile(const std::string& path);
  // A success without an answer text: "text" when verbose, an empty result in the XML and
  // header forms, nothing in the plain form.
  void ReplySucceeded(const std::string& text);

  // ---- Command handlers (command_table.h binds them to their words) ----
  // Each returns false when the command loop must end.

  // "open": a document file or a server URL; ends the loop with exit status 1 when
  // exit_on_fail is "true" and no document is open afterwards.
  bool CommandOpen(const AssociativeList& parameters);
  // "close", "reconnect", "quit" (no reply; ends the loop), "version", "quiet", "help",
  // "lock" (document_commands.cpp).
  bool CommandClose(const AssociativeList& parameters);
  bool CommandReconnect(const AssociativeList& parameters);
  bool CommandQuit(const AssociativeList& parameters);
  bool CommandVersion(const AssociativeList& parameters);
  bool CommandQuiet(const AssociativeList& parameters);
  bool CommandHelp(const AssociativeList& parameters);
  bool CommandLock(const AssociativeList& parameters);
  // "evaluate" (and a line beginning "="): one expression, with or without a document.
  bool CommandEvaluate(const AssociativeList& parameters);
  // "post": the transaction of the sequence number seqnum, posted interactively (a
  // headless run answers the confirmation itself) (post_command.cpp).
  bool CommandPost(const AssociativeList& parameters);
  // "backup" (a backup archive of the open local document), "restore" (one archive, or
  // the newest of each series in a folder of archives), "archiveconf" and
  // "archiveplugins" (no reply) (backup_commands.cpp).
  bool CommandBackup(const AssociativeList& parameters);
  bool CommandRestore(const AssociativeList& parameters);
  // "diagnose": the integrity checks of the open document; "dumpsession": a session
  // journal written out as text and XML (diagnose_command.cpp).
  bool CommandDiagnose(const AssociativeList& parameters);
  bool CommandDumpSession(const AssociativeList& parameters);
  bool CommandArchiveConf(const AssociativeList& parameters);
  bool CommandArchivePlugins(const AssociativeList& parameters);
  // "import": records from the data text or the file through the map, by the import
  // subsystem's APIImport (import_command.cpp).
  bool CommandImport(const AssociativeList& parameters);
  // "convertpkg": a script package rewritten as a signed package folder (package_commands.cpp).
  bool CommandConvertPkg(const AssociativeList& parameters);
  // "export": records of one table, or the whole document, through the export
  // subsystem's APIExport (export_command.h).
  bool CommandExport(const AssociativeList& parameters);
  // "list": the report or form plug-ins as an XML file, with the settings forms of the
  // reports a name filter picks (list_command.h).
  bool CommandList(const AssociativeList& parameters);
  // "measure": the size of a text in a font (measure_command.cpp).
  bool CommandMeasure(const AssociativeList& parameters);
  // "doform": a form layout printed for the records of a search (form_command.h).
  bool CommandDoForm(const AssociativeList& parameters);
  // "doreport": a report file run through the report writer with the output
  // settings of its parameters, into a file (a temporary one for file formats without an
  // output) or as text (report_command.cpp). Runs without a document to apply the
  // settings, then answers "no document open".
  bool CommandDoReport(const AssociativeList& parameters);
  // "getimage", "putimage" and "putplugins": a product's, a key's or a transaction's
  // picture answered as a temporary file, or stored from a JPEG, PNG or PDF file; the
  // custom plug-ins uploaded to a server (image_commands.cpp).
  bool CommandGetImage(const AssociativeList& parameters);
  bool CommandPutImage(const AssociativeList& parameters);
  bool CommandPutPlugins(const AssociativeList& parameters);
  // "optimg": the JPEG and PDF files of a folder shrunk in place (no reply), or without a
  // folder where the two programs are looked for (image_commands.cpp).
  bool CommandOptimiseImages(const AssociativeList& parameters);
  // "period": show, close, lock, unlock, reopen or purge a period; "agedebtors": roll the
  // debtor aging one cycle, optionally keeping invoices after enddate current
  // (period_commands.cpp).
  bool CommandPeriod(const AssociativeList& parameters);
  bool CommandAgeDebtors(const AssociativeList& parameters);
  bool CommandEnquiry(const AssociativeList& parameters);

  // ---- State the command handlers read and change ----

  LaunchOptions options;   // VerboseLevel, CommandQueue, FileArguments, LoginText, ...
  std::string CurrentCommand;   // the line being handled; after parsing, its command word
  std::string ServerUserName;   // log-in texts of the next open; emptied by CloseDocument
  std::string ServerPassword;
  std::string DocumentUserName;
  std::string DocumentPassword;
  std::string lastConnectError;  // the message of the last failed OpenURL
  std::string openFailure;       // why the last local open failed, when it says more than "Open failed"
  bool skipLogIn = false;        // the next local open leaves out the log-in
  bool skipCacheSizing = false;  // the next local open does not size the page cache

  CommandReplies& Replies() { return *mReplies; }
  // The stream commands are read from (the key that ends "lock" is read from it too).
  std::FILE* Input() const { return mIn; }

 private:
  // Runs the command word's handler as the command table says; false ends the loop.
  bool Dispatch(const AssociativeList& parameters);
  // Runs the command's handler: one that only reads fails with damage's error reply
  // (RunFailingOnDamage) instead of ending the process. The handler's answer.
  bool RunCommand(const ShellCommand& command, const AssociativeList& parameters);
  // Takes the arguments of a script off FileArguments (up to the next ".rororudu").
  std::deque<std::string> TakeScriptArguments();
  // After the loop: closes the open document and saves the preferences.
  void EndOfLoop();
  // Input already read into the stream's buffer (glibc's FILE fields).
  bool InputBuffered() const;
  // Waits for the next command line, running the server keep-alive timer meanwhile.
  void WaitForInput();

  std::FILE* mIn;
  std::unique_ptr<CommandReplies> mReplies;
  bool mRunning = true;
  int mExitStatus = 0;
  bool mEndsProcess = false;
};

// The run in progress (set while a CShellApp exists), for handlers reached from elsewhere.
extern CShellApp* gShellApp;

// Set by the Ctrl+C handler that Run installs; the loop ends after the current command.
bool ShellInterrupted();

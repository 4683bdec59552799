// What the document lifecycle asks of subsystems that come later (scripts, reminders and
// recurring items, the application shell, windows, plug-ins, the server client): one
// installable object whose defaults are neutral, as for a local document opened by a
// windowless run with no scripts loaded. Each subsystem installs its own at start-up by
// deriving from MDocumentHooks and overriding what it provides.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "foundation/dates.h"

// Every member has a neutral default. Main thread. (The scripts' UserLoggedIn handler and
// privileges are the log-in's: documents/document_login.h.)
class MDocumentHooks {
 public:
  virtual ~MDocumentHooks() = default;

  // ---- Scripts ----
  // The scripts' UserLoggingOut handlers, before a document closes.
  virtual void UserLoggingOut() {}

  // ---- Accounting chores of the start-up and the close ----
  // Moves the reminder messages due on date on to their next dates (onlyFlagged at open:
  // only those that showed at the previous pass). The default does it in the document.
  virtual void ProcessRecurringMessages(Date1904 date, bool onlyFlagged);
  // Creates the due recurring transactions; their count, or -(created * 1024 + not
  // created) when some wait for their period. The default does it in a local document.
  virtual std::int32_t CreateRecurringTrans();
  // Tells how many recurring transactions were created. The default posts the notice as a
  // reminder message of kind 5 (and logs it).
  virtual void ReportRecurringCreated(std::int32_t count);
  // Overdue invoices, expiring discounts and call-backs as reminder messages. The default
  // posts them from the document (documents/startup_notices.h).
  virtual void PostStartupReminders();
  // Adds a reminder message of kind dated today (kind 5 replaces the existing one); nothing
  // in a read-only document.
  virtual void PostReminderMessage(const std::string& text, std::int16_t kind);
  // Brings the reference sequences up to date after a restore, from the Transactions whose
  // sequence number is at least firstSequence (those added since the open).
  virtual void ResyncSequencesAfterRestore(std::uint32_t firstSequence);

  // ---- Application shell, windows and localisation ----
  // Applies the document's localisation (its country letter).
  virtual void ApplyLocalisation() {}
  // Sets the texts of the category menu commands (-1: all).
  virtual void UpdateCategoryMenuItems(std::int16_t which) { (void)which; }
  // Rebuilds the menu of importers from the plug-in folders (windowed open).
  virtual void BuildExternalsMenu() {}
  // Queues an alert to show once the current operation has finished: through the
  // routine the windowed program installs (SetAlertChoreRoutine), else logged.
  virtual void PostAlertChore(const std::string& message, const std::string& detail);
  // The post-log-in steps of a command-line open (scripts, automatic periods).
  virtual void FinishHeadlessLogin() {}
  // Drops the cached filter-menu texts of the lists (table objects released).
  virtual void InvalidateFilterMenuText() {}
  // Puts the document at the top of the recent-documents list (windowed open). The default
  // does it when the program keeps the list.
  virtual void NoteRecentDocument(const std::string& path);
  // False when the document is in use elsewhere (synchronised shared folder marker): the
  // in-use marker's check, which tells the user who holds it.
  virtual bool DocumentFreeToOpen(const std::string& path);
  // Restores the file as a backup (the user agreed that a file that would not open as a
  // document looks like a backup).
  virtual void RestoreAsBackup(const std::string& path) { (void)path; }
  // Resets the server traffic counters (windowed open).
  virtual void ResetTrafficStats() {}

  // ---- The server ----
  // The document may not be changed by this user. The default: the open local document's
  // file system is read-only, or the server document's session is.
  virtual bool IsReadOnly();
  // The program works as a client of a server document (foundation's ServerClientMode,
  // which the server client sets).
  virtual bool IsServerClient();
};

// The installed hooks (never null); SetDocumentHooks(nullptr) restores the neutral ones.
MDocumentHooks& DocumentHooks();
void SetDocumentHooks(MDocumentHooks* hooks);

// One request of a server document by op code, with its parameters by name (sent in name
// order) and its reply's values by name; false when it could not be sent
// (foundation/server_hooks.h's SendServerRequest).
bool DocumentServerRequest(std::int32_t op, const std::map<std::string, std::string>& params,
                           std::map<std::string, std::string>* reply);

// Where alert chores go: the windowed program's event loop shows them; null (the
// command-line program, tests) logs them. Main thread, start-up.
using AlertChoreRoutine = void (*)(const std::string& message, const std::string& detail);
void SetAlertChoreRoutine(AlertChoreRoutine routine);
// Queues a menu command to run once the current operation has finished: through the
// routine the windowed program installs, else only logged (a run without windows has no
// menus).
using CommandChoreRoutine = void (*)(std::int32_t command);
void SetCommandChoreRoutine(CommandChoreRoutine routine);
void PostCommandChore(std::int32_t command);

// The three File menu commands that work differently on a local document and on one opened
// from a server: Save a Backup As (66), Users and Security (1005) and Switch User (110).
// Main thread.
#pragma once

#include <functional>
#include <string>

class ServerOperation;
struct LoginWindowResult;

// Save a Backup As: allowed on a local document (or a server document for a user with
// Remote Save), then guard (the Backup privilege). A local document with changes is saved
// first once the user agrees; then the Save dialog names the backup's file ("Backup of …
// [yymmdd].bvgz" proposed) and the document is backed up into it. A server document is
// backed up by the server, once the user agrees to commit what is unsaved, and downloaded
// into the file named. True when a backup was written; its path then goes into written
// when given.
bool BackupCommand(const std::function<bool()>& guard, std::string* written = nullptr);

enum class EUsersOutcome {
  kNothing,             // cancelled, refused, or no log-in record of the user
  kUsersWindowShown,    // an administrator: the Users and Security window was shown
  kPasswordChanged,     // the user's own password was changed
};
// Users and Security: an administrator gets the Users and Security window (where switching
// protection on with nobody logged in asks for a log-in at once); any other user changes their
// own password: the logged-in user's log-in record, after the current password is given,
// gets the digest of the new one.
EUsersOutcome UsersAndSecurityCommand();

// Switch User: the scripts' UserLoggingOut handlers, the windows closed, then a new log-in.
// On a local document the open's own log-in; when it fails the previous user stays (or,
// when there was none, the document closes). On a server document the user's settings are
// stored, the log-in window names the new user, the server logs them in and their
// privileges and settings are loaded; Cancel or the server's refusal ("User switch
// denied") keeps the previous user. True when another user is logged in.
bool SwitchUserCommand();

// The fields of the server's log-in request (72) for the user of the log-in window: the
// password (when one is given) as its MD5 digest in hexadecimal.
void FillSwitchUserRequest(ServerOperation& request, const LoginWindowResult& login, bool readOnly);

// The document's name as the Users window shows it (^0): a name longer than 36 characters
// becomes its first 23, "-" and its last 12.
std::string ShortenedDisplayName(const std::string& name);

// Log-in to an open document: decides who the user is from the Login table's log-in
// records (whose privileges it loads into documents/privileges.h) or the older single
// document password (which it converts to named users). Credentials come from the command
// line (SetLoginCredentials), a document link, the credential store or the log-in windows;
// the open sequence calls LoginToDocument once the table objects exist. Also holds the
// logged-in user's name and initials.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/types.h"

class CRecord;

// ---- The logged-in user (main thread; cleared by the close) ----

// The current user's name and initials, length-prefixed.
extern Str255 gUserName;
extern Str255 gUserInitials;
// The "Connect in Read-Only Mode" and "Add Password to Keychain" choices of the windows.
extern bool gLoginReadOnly;
extern bool gSaveCredential;

// Clears the user name, initials, password, choices and privileges (the close, and tests).
void ResetLoginState();
// The current user's password as typed at the log-in, or as the user set it since (the
// user window), kept in memory for the run (wiped by ResetLoginState): the cloud service
// registers it as the user's log-in to an uploaded document. Empty when none was typed.
void KeepCurrentUserPassword(const std::string& password);
const std::string& CurrentUserPassword();
// The users list's "Logged In" text for the log-in record named name on a local document:
// "You are logged in as this user" for the current user, else "" (records/login.h's
// login status routine while a document is open).
std::string LocalLoginStatus(const std::string& name);

// ---- Credentials handed over before the open (main thread) ----

// The user name and password of the command line's -u "name:password" or the open
// command's login= and pass=; used once, by the next LoginToDocument, then wiped.
void SetLoginCredentials(const std::string& userName, const std::string& password);
// The single document password of the open command's docpass=, likewise used once.
void SetDocumentPasswordCredential(const std::string& password);
// A user name and password handed over with a document link (the link's user part).
void SetDocumentLinkCredentials(const std::string& userName, const std::string& password);
// Wipes every handed-over credential.
void ClearLoginCredentials();

// ---- The log-in ----

// Decides the user of the open document. Returns the security level (0x7FFF when the
// document has no protection) when the user is accepted; raises Exception(0) (the user
// has been told) when the open must end: Cancel, a refused log-in, a wrong password, or a
// headless run without credentials. There is no way in without a password.
std::int16_t LoginToDocument();
// The user the log-in accepts becomes the current one: its name, initials, privileges (the
// set's text) and security level. The users window makes the edited record's user current
// the same way.
void MakeCurrentUser(const std::string& name, const std::string& initials, const std::string& privileges,
                     std::int16_t securityLevel);

// ---- Windows and handlers the log-in uses (installed by the windowed application and
// the script host; the defaults are the headless ones) ----

// The log-in window (FORM 18291 "Log In"): userName may hold a known name (second mode).
// Fills name, password and the two choices; false for Cancel.
struct LoginWindowResult {
  std::string userName;
  std::string password;
  bool readOnly = false;
  bool saveCredential = false;
};
using LoginWindowRoutine = bool (*)(const std::string& documentName, LoginWindowResult& result);
// The password window (FORM 6943 "Password Required"); false for Cancel.
using PasswordWindowRoutine = bool (*)(const std::string& documentName, LoginWindowResult& result);
// The scripts' UserLoggedIn handlers; false refuses the log-in.
using UserLoggedInRoutine = bool (*)();
// Null restores the default: no window, which answers as Cancel; no script host, which
// accepts.
void SetLoginWindowRoutine(LoginWindowRoutine routine);
// Runs the installed log-in window; false for Cancel, and in headless runs or without one.
bool RunLoginWindow(const std::string& documentName, LoginWindowResult& result);
void SetPasswordWindowRoutine(PasswordWindowRoutine routine);
void SetUserLoggedInRoutine(UserLoggedInRoutine routine);

// The master user "Admin" ("adm", every privilege) written into the log-in record of an
// empty Login table with that password (none when empty); it becomes the current user.
// A refused write raises Exception.
void MakeAdminUserRecord(CRecord& login, const std::string& password);

// ---- Password forms (a log-in record's: foundation/password_utils.h) ----

// The stored form of the single document password (the texts area's password_hash): the
// password upper-cased, then its one-way digest.
std::string DocumentPasswordDigest(const std::string& password);

/*
 * Turns error codes into texts, alerts, exceptions or the end of the process. Texts come from one
 * table searched by absolute value, and a code without a row gets a general wording or just its
 * number. The storage engine's exits also look at a per-thread depth counter: while a guard object
 * keeps it above zero, they throw to the caller instead of ending the process. The translation of
 * errno values stands apart and logs only the values it doesn't know.
 */
#include "foundation/os_error.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "foundation/app_flags.h"
#include "foundation/exceptions.h"
#include "foundation/failure.h"
#include "foundation/format.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "platform/ui_port.h"

namespace {

// Operating-system error texts by the absolute value of the code; ^4 is the product name.
constexpr OSErrorRow OSErrorTable[] = {
    {1, "Unexpected operating system error"},
    {5, "The file is encrypted but the supplied password for decryption is incorrect"},
    {6, "Encryption password required to open encrypted file"},
    {7, "The file format does not conform to what was expected.\n\nPerhaps the file extension has been changed?"},
    {8, "Cyclic Redundancy Check (CRC) Error.\nThe data in this file has been corrupted, possibly due to network or "
        "disk faults. You should restore your latest backup."},
    {34, "The disk is full."},
    {36, "I/O error - the disk is faulty."},
    {43, "The file could not be found."},
    {45, "The file is locked."},
    {49, "The file is already open from another application."},
    {54, "Permissions error. Either the file is already open in another copy of Brantovale, or you do not have "
         "privileges to open this file."},
    {61, "You do not have write permission for the file."},
    {108, "Insufficient memory"},
    {119, "Couldn't get a temp directory on the volume."},
    {123, "The disk volume does not support Macintosh safe saving. Brantovale cannot use it."},
    {124, "The file is in an obsolete format that is not supported on this architecture."},
    {192, "Tried to get a nonexistent resource"},
    {996, "The Cyclic Redundancy Check indicates that the backup file was damaged."},
    {997, "Object too large."},
    {998, "The number of objects is out of range."},
    {1001, "Cannot open file created by newer version of ^4"},
    {1003, "This file has been damaged since Brantovale last opened it (length has changed or contents scrambled). "
           "It is no longer readable by Brantovale. Please revert to a good backup."},
    {4101, "The printer could not be found."},
    {5098, "MAPI is not installed."},
    {5099, "MAPI library is bad. Try reinstaling or updating Outlook Express."},
    {8887, "Could not open default scripting component."},
    {8888, "Could not get path of attachment."},
    {8889, "Could not load attachment script source."},
    {8890, "Recipient not specified"},
};

// errno values of file operations and their classic codes.
struct ErrnoRow {
  int error;
  OSErr code;
};
constexpr ErrnoRow kErrnoMap[] = {
    {ENOENT, fnfErr},     {ENOTDIR, fnfErr},  {EACCES, permErr},    {EPERM, permErr},  {EBUSY, opWrErr},
    {ETXTBSY, opWrErr},   {EAGAIN, opWrErr},  {ENOSPC, dskFulErr},  {EDQUOT, dskFulErr},
    {EEXIST, dupFNErr},   {EROFS, wrPermErr}, {EIO, ioErr},         {ENOMEM, memFullErr},
};

std::string ErrorCodeDetail(OSErr code) { return "Error code = " + std::to_string(code); }

// Cuts the text to a Str255 by the cutting rule, localises it and returns it.
std::string Localised(const char* text) {
  // The text passes through a Str255, so at most 255 bytes of it survive; callers check the length
  // first if they need it whole.
  Str255 local;
  CToPStr(text, local);
  LocaliseSpelling(local);
  return std::string(reinterpret_cast<const char*>(local + 1), local[0]);
}

}  // namespace

void (*ApplicationShutdown)() = nullptr;

namespace {
// Per thread: only the thread that opens reads the document's stored bytes; a check that
// fails on another thread meanwhile (a server worker) is still a broken invariant.
thread_local int sDamageFailsOpenDepth = 0;
// The counter is thread-local, so a run of this reset clears it only for the thread that runs it.
const ProcessStateReset kResetDamageFailsOpen([] { sDamageFailsOpenDepth = 0; });
}  // namespace

// A count rather than a flag lets guards nest: with two alive it is 2, and the end of the inner
// one leaves 1, so the outer still holds.
StDamageFailsOpen::StDamageFailsOpen() { ++sDamageFailsOpenDepth; }
StDamageFailsOpen::~StDamageFailsOpen() { --sDamageFailsOpenDepth; }
bool DamageFailsOpen() { return sDamageFailsOpenDepth > 0; }

// Both -43 and 43 find the row 43. No row has the key 0, so 0 gives null.
const char* OSErrorTableText(std::int32_t code) {
  std::int32_t key = std::abs(code);
  for (const OSErrorRow& row : OSErrorTable) {
    if (row.code == key) return row.text;
  }
  return nullptr;
}

// The number is printed with the sign it came with, though the lookup ignores it. The table text
// goes in as it stands, so a ^4 in it is not replaced here.
void OSErrorText(OSErr code, StringPtr result) {
  if (const char* text = OSErrorTableText(code)) {
    psprintf(result, "%d, %s", int(code), text);
  } else {
    psprintf(result, "%d", int(code));
  }
}

bool ReportOSError(OSErr code) {
  if (code == 0) return true;
  const char* text = OSErrorTableText(code);
  std::string message = text ? text : "Operating system error";
  std::string detail = ErrorCodeDetail(code);
  // Localised cuts at 255 bytes, so a longer text is shown whole and unlocalised instead. The two
  // are treated alike: if either is too long, neither is localised.
  if (message.size() <= 255 && detail.size() <= 255) {
    message = Localised(message.c_str());
    detail = Localised(detail.c_str());
  }
  RunAlertDialog(message.c_str(), detail.c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  return false;
}

void FatalOSError(OSErr code) {
  const char* text = OSErrorTableText(code);
  std::string detail = ErrorCodeDetail(code);
  DoAlert(text ? text : "Unrecoverable OS Error", detail.c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  LogMessage("[ERROR] Unrecoverable OS Error %d", int(code));
  // Runs after the alert and the log line, so neither depends on resources the hook releases. It
  // is null when the failure comes before the application has installed it.
  if (ApplicationShutdown) ApplicationShutdown();
  EndProcess(text ? text : "Unrecoverable OS Error", EXIT_FAILURE);
}

int FileSystemFailure(const char* message) {
  // Logged ahead of the branches, so the message is recorded whether the call throws, returns or
  // ends the process. A null message becomes an empty string because %s needs a valid pointer.
  LogMessage("[ERROR] %s", message ? message : "");
  // Comes before the alert, so a failed open shows no dialog from here.
  if (DamageFailsOpen()) throw Exception(kDamagedFileErr, message);
  int result = DoAlert("Unrecoverable file system error", message, 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  // The one way this function returns: callers get the alert's answer and carry on in debug mode
  // only.
  if (IsDebugMode()) return result;
  EndProcess("Unrecoverable file system error", EXIT_FAILURE);
}

void Abort(OSErr code) {
  if (code == -10064) {
    BV_FAIL("Windows network error: 'The specified network name is no longer available' (Could be faulty "
            "cable/NIC/DHCP server, or other IP binding problem)");
  }
  char message[1000];
  my_snprintf(message, 999, "Sorry. Unrecoverable error %d", int(code));
  // Thrown here and not left to BV_FAIL, which is given only the message: this way the exception
  // carries the code, so a failed read with -36 reaches the catcher as -36.
  if (DamageFailsOpen()) {
    LogMessage("[ERROR] %s", message);
    throw Exception(code, message);
  }
  BV_FAIL(message);
}

// Meant for a call that has failed: 0 has no row either, so it would be logged as untranslated and
// returned as 0. The path serves only the log line.
OSErr TranslateWindowsFsError(int error, const char* path) {
  for (const ErrnoRow& row : kErrnoMap) {
    if (row.error == error) return row.code;
  }
  if (path) {
    LogMessage("[ERROR] Windows untranslated fs error %d, offending path: %s", error, path);
  } else {
    LogMessage("[ERROR] Windows untranslated fs error %d", error);
  }
  // The mapped codes are negative, so a positive result tells the caller that this is a raw errno
  // value.
  return OSErr(error);
}

// Operating-system error codes: their texts (OSErrorTable), the alerts that report them,
// the translation of Linux errno values into the classic OSErr codes, and the storage
// engine's last-resort exits (Abort, FileSystemFailure).
#pragma once

#include <cstdint>

#include "foundation/types.h"

// One row of OSErrorTable: an error code (absolute value) and its text. In the texts, ^4
// stands for the product name when shown through LocaliseSpelling.
struct OSErrorRow {
  std::int32_t code;
  const char* text;
};

// The text of the absolute value of code in OSErrorTable, or null when it has none.
const char* OSErrorTableText(std::int32_t code);

// "%d, %s" with the code and its table text, or "%d" when the table has no text.
void OSErrorText(OSErr code, StringPtr result);

// True for 0; else shows the table text (or "Operating system error") and the detail
// "Error code = %d" in an alert and returns false.
bool ReportOSError(OSErr code);

// Shows the table text (or "Unrecoverable OS Error") with "Error code = %d" in an alert,
// runs ApplicationShutdown and ends the process with a non-zero status.
[[noreturn]] void FatalOSError(OSErr code);

// The application object's Shutdown (release its system resources), installed by the
// application once it exists; null until then.
extern void (*ApplicationShutdown)();

// The code of a document whose stored bytes are damaged (the block check's text).
constexpr OSErr kDamagedFileErr = -8;

// While one of these lives, the storage engine's exits below and a failed check (BV_FAIL)
// do not end the process: they log and throw Exception(code, message) (kDamagedFileErr for
// damage found in the file), so that the open of a damaged document fails with an error
// and the program goes on. The open holds one around its steps, and diagnose around each
// of its checks (damage there is a finding); they nest. It holds for the thread that made
// it only.
class StDamageFailsOpen {
 public:
  StDamageFailsOpen();
  ~StDamageFailsOpen();
  StDamageFailsOpen(const StDamageFailsOpen&) = delete;
  StDamageFailsOpen& operator=(const StDamageFailsOpen&) = delete;
};
// True while a StDamageFailsOpen of the calling thread lives.
bool DamageFailsOpen();

// The storage engine's exit for an unusable database file: logs "[ERROR] message", shows
// "Unrecoverable file system error" and ends the process, unless debug mode is on, in
// which case the alert's result is returned. Throws instead under StDamageFailsOpen.
int FileSystemFailure(const char* message);

// The storage engine's exit for a failed block read or write: a failure report naming
// Abort, then the end of the process. Throws instead under StDamageFailsOpen.
[[noreturn]] void Abort(OSErr code);

// Translates a Linux errno value from a file operation into the classic code (ENOENT and
// ENOTDIR -43, EACCES and EPERM -54, EBUSY, ETXTBSY and EAGAIN (a lock conflict) -49,
// ENOSPC and EDQUOT -34, EEXIST -48, EROFS -61, EIO -36, ENOMEM -108). Any other value is
// logged as "[ERROR] Windows untranslated fs error %d, offending path: %s" (without the
// path part when path is null) and returned unchanged (positive).
OSErr TranslateWindowsFsError(int error, const char* path);

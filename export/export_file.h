// The file side of the record exports: the target file (the caller's, created afresh, or a
// new temporary one), writes that keep the first error, the clean-up after a failure, and
// the clamping of a start and limit to a selection.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/types.h"

class CTextFile;

// The records start .. start + count - 1 of a selection of `found` records: start below 0
// counts as 0, a negative limit as 0, and the range is cut at the end of the selection.
struct ExportRange {
  std::int32_t start = 0;
  std::int32_t count = 0;
};
ExportRange ClampExportRange(std::int32_t found, std::int32_t start, std::int32_t limit);

// One export's target file. Given a file, Open creates it afresh (creator 'D*iz', the
// kind as file type) and opens it for reading and writing, or, when it is already open,
// uses it as it stands; given none, Open makes a temporary file of the kind. Owned by the
// export for the call; a temporary file passes to the caller through Finish.
class CExportTarget {
 public:
  CExportTarget(CTextFile* given, FourCharCode kind, bool alreadyOpen = false);
  ~CExportTarget();
  CExportTarget(const CExportTarget&) = delete;
  CExportTarget& operator=(const CExportTarget&) = delete;

  // False, with "[ERROR] could not open temp file" logged, when the file cannot be had.
  bool Open();
  CTextFile* File() const { return mFile; }
  bool MadeHere() const { return mMadeHere; }
  // Writes the text and empties it; false once any write failed (the first error kept).
  bool Write(std::string& text);
  OSErr Error() const { return mError; }
  // After a failure: logs "[ERROR] error writing to file %d", closes and deletes the file
  // (disposing of a temporary one) and returns null.
  CTextFile* Fail(OSErr error);
  // Writes what waits and closes the file (unless it was open on entry); a temporary file
  // is reopened read-only. The file, or Fail's null when the last write or the close failed.
  CTextFile* Finish();

 private:
  CTextFile* mFile = nullptr;
  FourCharCode mKind;
  bool mAlreadyOpen;
  bool mMadeHere = false;
  OSErr mError = noErr;
};

// Replaces the content of an export file by convert(content): reads it (opening it for
// reading when closed), writes the result from the start and cuts the length, closes it
// and reopens a temporary one (madeHere) read-only. The file, or null after an error (a
// temporary file is then deleted and disposed of).
CTextFile* RewriteExportFile(CTextFile& file, bool madeHere,
                             const std::function<std::string(const std::string&)>& convert);

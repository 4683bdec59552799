// CDestinationTextFile: a text file for a path the user chose, written by the rule of
// destination_file.h. The text goes to a new file beside the path; Commit puts it in the
// path's place once written whole, and a file disposed of without a Commit leaves the path
// as it was (an old file whole, a link or device untouched). The save prompts of
// text_file_prompts.h make them; the exports and the About box's Save write through them.
#pragma once

#include <string>

#include "storage/destination_file.h"
#include "storage/text_file.h"

class CDestinationTextFile : public CTextFile {
 public:
  // A file for path, not yet begun (mode narrowed by the umask).
  explicit CDestinationTextFile(const std::string& path, mode_t mode = 0666);

  // Refuses what may not be replaced at the path (kDestinationRefusedErr, Refusal() says
  // what stands there), else binds this file to the new file beside it, left closed and
  // empty. 0 or the error.
  OSErr Begin();
  // Writes what waits, closes the file and puts it in the path's place; the file is then
  // bound to the path. 0 or the error (the path then as it was).
  OSErr Commit();
  const std::string& Destination() const { return mDestination.Path(); }
  const std::string& Refusal() const { return mDestination.Refusal(); }

 private:
  CDestinationFile mDestination;
};

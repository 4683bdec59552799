// CDestinationFile: the one rule for every file the program writes at a path a user or a
// script names (reports, forms, PDFs, exports, dumps, diagnostics, saved documents). What
// stands at the path decides what happens there:
//
//   what is at the path            what the writer does
//   nothing                        writes a new file beside it and renames it into place
//   a regular file                 the same: the old file stays whole until the new one is
//                                  complete and synced, and stays as it was after a failure
//   a symbolic link (to a file,    refused: neither the link nor what it points to changes
//   to nothing, to anything)       (a link at an output path would send figures elsewhere)
//   a folder, device, FIFO, socket refused and left as it is; it is never opened
//
// "Beside it" is a hidden name in the same folder (".<name>.<random>.new"), made exclusively
// and never through a link. The kind is looked at before anything is written and again just
// before the rename, so a link or device put there meanwhile is not replaced either.
// ReplaceFileAtomically (data_file.h) is this rule with a write callback.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "foundation/types.h"

// The code of a refused destination (what stands there is no regular file): the code the
// atomic replacement has always answered.
constexpr OSErr kDestinationRefusedErr = dupFNErr;

// The refusal's text for what stands at path: "" when a file may be written there (nothing,
// or a regular file), else "<path> is a device, not a file: it is left as it is" (a symbolic
// link, a folder, a device, a FIFO, a socket).
std::string DestinationRefusal(const char* path);

// A new file for one destination path, written beside it and put in its place by Commit.
// Owns the new file until then: whatever ends without a Commit removes it and leaves the
// path as it was. One thread.
class CDestinationFile {
 public:
  // mode: the new file's permission bits, narrowed by the umask unless exactMode.
  explicit CDestinationFile(std::string path, mode_t mode = 0666, bool exactMode = false);
  ~CDestinationFile();
  CDestinationFile(const CDestinationFile&) = delete;
  CDestinationFile& operator=(const CDestinationFile&) = delete;

  // Refuses what may not be replaced (kDestinationRefusedErr, its text logged and kept in
  // Refusal()), else makes the new file beside the path, open for reading and writing.
  // 0, or the error (the translated errno of the folder: -43 missing, -54 no permission...).
  OSErr Begin();
  // The new file while begun: its descriptor (the writer may dup it or write through it)
  // and its path (the writer may open it again by name; it is never a link).
  int Descriptor() const { return mFd; }
  const std::string& NewPath() const { return mNewPath; }
  const std::string& Path() const { return mPath; }
  const std::string& Refusal() const { return mRefusal; }
  bool Begun() const { return mFd >= 0; }

  // Syncs the new file and renames it over the path, then syncs the folder: 0, or the
  // error (the refusal of a link or device put at the path meanwhile, a failed sync or
  // rename), after which the new file is gone and the path as it was. Without Begin: ioErr.
  OSErr Commit();
  // Removes the new file; the path stays as it was.
  void Discard();

 private:
  OSErr Refuse();

  std::string mPath;
  mode_t mMode;
  bool mExactMode;
  std::string mNewPath;
  std::string mRefusal;
  int mFd = -1;
};

// A trial of the destination before a long run: Begin, then Discard. 0 when a file can be
// made there, else Begin's error, with the refusal's text in *refusal when it was refused.
OSErr TryDestination(const std::string& path, std::string* refusal);

// bytes as the whole new file at path, by the rule above (mode narrowed by the umask): 0, or
// the error, with the path as it was.
OSErr WriteWholeDestination(const std::string& path, std::string_view bytes, mode_t mode = 0666);

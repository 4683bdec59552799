// CDataFile: the concrete data file of the family CFile <- CDataFile <- CBlockEncryptedFile
// <- CXDataFile. The byte-level layer (open, positions, lengths, counted reads and writes)
// is CFile's; a data file adds nothing to it and is the class other files derive from.
// Also the atomic replacement of a file's content that settings and map writers use.
#pragma once

#include <functional>
#include <sys/types.h>

#include "storage/file.h"

// A plain data file bound to a path. Creators make it with new (zero-filled, closed, no
// path) and bind it with SetPath. One thread at a time.
class CDataFile : public CFile {
 public:
  CDataFile() = default;
  explicit CDataFile(const char* at) { SetPath(at); }

 protected:
  CDataFile(const CDataFile&) = default;
  CDataFile& operator=(const CDataFile&) = default;
};

// A data file over a descriptor that its creator owns: closing it only forgets the
// descriptor. It reads a file this process already holds (open-file-description locks
// conflict even within one process) and writes through ReplaceFileAtomically's descriptor.
// The descriptor's offset is the file's mark.
class CDescriptorDataFile : public CDataFile {
 public:
  CDescriptorDataFile(const char* at, int fd) {
    SetPath(at);
    handle = fd;
  }
  ~CDescriptorDataFile() override { handle = INVALID_HANDLE_VALUE; }
  OSErr Close() override {
    handle = INVALID_HANDLE_VALUE;
    return noErr;
  }
};

// Replaces the file at path whole, so that a crash leaves either the old or the new
// content, by the rule of destination_file.h: a new file is made beside it (same folder, a
// hidden random name, exclusive, never through a link, with exactly mode), write fills it
// through its descriptor, it is synced and renamed over path, and the folder is synced. 0,
// or the first error (write's own or the translated errno); on failure the new file is
// removed and path is left as it was. Only a regular file (or nothing) at path is replaced:
// a link, folder, device, FIFO or socket there is refused with dupFNErr
// (kDestinationRefusedErr), before anything is written and again just before the rename.
OSErr ReplaceFileAtomically(const char* path, mode_t mode, const std::function<OSErr(int fd)>& write);

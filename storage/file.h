// CFile: the root of the data-file family (CDataFile, CBlockEncryptedFile, CXDataFile and
// the files built on them). A file is named by a path, opened with an access mode,
// positioned with a mark and read and written in counted runs; every failure is an OSErr.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/uio.h>

#include "foundation/object.h"
#include "foundation/types.h"
#include "storage/file_spec.h"

// Access masks of Open: GENERIC_READ alone, or GENERIC_READ | GENERIC_WRITE.
constexpr std::uint32_t GENERIC_READ = 0x80000000u;
constexpr std::uint32_t GENERIC_WRITE = 0x40000000u;

// The handle of a closed file.
constexpr int INVALID_HANDLE_VALUE = -1;

// Size of the path buffer of a file object (a path of at most 263 bytes and its zero).
constexpr int kFilePathSize = 264;

// A path or name that cannot name a file: too long for the path buffer, or a new name
// holding '/' or being "", "." or "..".
constexpr OSErr kBadFileNameErr = -37;

// Moves of SetMark.
constexpr std::int16_t kMarkFromStart = 0;
constexpr std::int16_t kMarkFromCurrent = 1;
constexpr std::int16_t kMarkFromEnd = 2;

// Attempts of Open against a lock held elsewhere, extra attempts of Delete, and the wait
// after each failed attempt.
constexpr int kSharingAttempts = 7;
constexpr int kSharingRetryMilliseconds = 250;

// What a file opened with its writes deferred (CFile::deferredWrites) runs before its first
// write: it makes the file the writes go to, holding the bytes the file read so far holds.
class CDeferredWrites {
 public:
  virtual ~CDeferredWrites() = default;
  // reading: the descriptor the file has read through. Returns the descriptor of the new
  // file, open for reading and writing and locked for writing, with *path its path; or -1
  // with *error set (nothing is left behind).
  virtual int MakeWriteFile(int reading, std::string* path, OSErr* error) = 0;
};

// A file bound to a path and, while open, to a POSIX descriptor. Windows share modes
// become open-file-description locks on the whole file: a reader (GENERIC_READ) takes a
// read lock, a writer a write lock, so readers share and a writer is alone; a lock held
// elsewhere makes Open answer -49 after kSharingAttempts logged attempts.
//
// The whole byte-level layer lives here: CDataFile is the concrete class of the family and
// needs to override nothing; CBlockEncryptedFile replaces ReadSome and WriteSome. The
// virtual operations keep this order in every subclass. Positions and lengths are 32-bit
// except in the two 64-bit operations. A file object belongs to one thread.
class CFile : public CObject {
 public:
  // Close, then the object is released.
  void Dispose() override;
  // A copy whose handle is a duplicate descriptor of the same open file (so the lock is
  // shared and closing either copy leaves the other usable). Subclasses owning memory or
  // library types override Clone.
  CObject* Clone() override;
  ~CFile() override;

  // A new CFileSpec holding path; the caller owns it.
  virtual CFileSpec* NewSpec();
  // Opens the existing file at path with GENERIC_READ, or GENERIC_READ | GENERIC_WRITE.
  // With deferredWrites set, an open for writing opens the file for reading alone and takes
  // no lock (its holder has it locked): see deferredWrites. A file open for reading keeps
  // its descriptor then, its read lock dropped (KeepsReadingDescriptor).
  // 0; -43 missing; -54 no permission or a folder; -49 locked by another holder after
  // kSharingAttempts attempts (each failure logged, 250 ms apart); else translated.
  virtual OSErr Open(std::uint32_t access);
  // Closes the descriptor (releasing the lock) if open; always 0.
  virtual OSErr Close();
  // The name the file manager would show: the file name.
  virtual void GetDisplayName(StringPtr name);
  // The extension of path (PathExtensionOffset) without its dot; empty when none.
  virtual std::string GetExtension();
  // Creates a new empty file at path with the permission bits createMode (narrowed by the
  // umask; its folder flushed, so the name is durable, unless durableName is off) and leaves
  // it closed; -48 when one exists. creator and fileType are accepted and not
  // stored; hidden has no meaning for the Linux file system (a hidden file is one whose
  // name starts with '.').
  virtual OSErr Create(FourCharCode creator, FourCharCode fileType, bool hidden);
  // Create; when a file exists, Delete it and Create once more.
  virtual OSErr CreateReplacing(FourCharCode creator, FourCharCode fileType, bool hidden);
  // Empties path and marks the file closed; every creator calls it after construction.
  virtual void Init();
  // Sets the length; the mark is left at the new end.
  virtual OSErr SetLength(std::uint32_t length);
  // Lengthens the file from its length `from` to length (greater) with zero bytes, the mark
  // left where it was: by fallocate(2), which changes the size without the truncation's
  // walk of every mapping beyond the old end and reserves the disk's blocks at once (so no
  // later write of them finds the disk full); where the file system refuses it, by
  // ftruncate(2). A failure leaves the file at `from`: -34 when the disk is full, else
  // translated.
  OSErr Lengthen(std::uint32_t from, std::uint32_t length);
  // Reserves the disk's blocks for the bytes from `from` to length beyond the end without
  // changing the size (fallocate(2) with FALLOC_FL_KEEP_SIZE), so that a Lengthen over them
  // later allocates nothing; a SetLength to the length frees what is left of them. False
  // where the file system refuses it or the disk cannot hold it all (part may be reserved).
  bool Reserve(std::uint32_t from, std::uint32_t length);
  // Does nothing; kept so that the slots after it keep their places.
  virtual OSErr Reserved();
  // The length, from the open descriptor or, when closed, from the path's metadata.
  virtual OSErr GetLength64(std::uint64_t* length);
  // As GetLength64; a file of 4 GiB or more answers length 0 and EFBIG (27).
  virtual OSErr GetEOF(std::uint32_t* length);
  // Moves the mark by offset from the start (mode 0), the mark (1) or the end (2).
  virtual OSErr SetMark(std::int64_t offset, std::int16_t mode);
  virtual OSErr GetMark64(std::uint64_t* position);
  // As GetMark64; a mark at 4 GiB or beyond answers EOVERFLOW (75).
  virtual OSErr GetMark(std::uint32_t* position);
  // The whole file as text, up to its first zero byte; -108 when memory is short.
  virtual OSErr ReadAllToString(std::string& text);
  // The whole file into *data (resized, or a new handle when *data is null); -108 when
  // memory is short. Reads through ReadSome.
  virtual OSErr ReadAll(Handle* data);
  // Replaces the whole content: SetMark 0, WriteSome of everything, SetLength. The first
  // failure is returned.
  virtual OSErr WriteAllFromString(const std::string& text);
  virtual OSErr WriteAll(Handle data);
  // Reads count bytes at the mark: 0 when all arrived, -39 when the file ended first (the
  // bytes that arrived are in the buffer), else the translated error (-36 for EIO).
  virtual OSErr ReadSome(void* buffer, std::uint32_t count);
  // Reads count bytes at offset as ReadSome does at the mark, in one call that leaves the
  // mark where it was and bypasses the subclasses' ReadSome (no decryption).
  OSErr ReadSomeAt(std::uint64_t offset, void* buffer, std::uint32_t count);
  // Writes count bytes at the mark, all of them or an error: a write that stops short is
  // never success (-34 for a full disk, else the translated error).
  virtual OSErr WriteSome(const void* bytes, std::uint32_t count);
  // Writes count bytes at offset as WriteSome does at the mark, leaving the mark where it
  // was and bypassing the subclasses' WriteSome (no encryption).
  OSErr WriteSomeAt(std::uint64_t offset, const void* bytes, std::uint32_t count);
  // Writes the count parts one after another at offset as WriteSomeAt writes one run, in a
  // call for as many of them as the kernel takes at once.
  OSErr WritePartsAt(std::uint64_t offset, const struct iovec* parts, int count);
  // Writes count bytes at the mark, as WriteSome does, where bytes are also source's bytes
  // at offset: the kernel copies them from file to file while the kernel copy is on
  // (kernel_copy.h) and it can; else, and from wherever it declined (another file system,
  // no support, the source ended short), bytes are written. A file that writes other bytes
  // than it is given writes them as given.
  virtual OSErr WriteCopyOf(const CFile& source, std::uint64_t offset, const void* bytes, std::uint32_t count);

  // Close, then removes the file at path (with writes still deferred: ends the deferral,
  // removes nothing and leaves the object bound to no path). While another holder has the file open for
  // writing (a write lock) the removal is refused as busy and retried kSharingAttempts
  // more times, 250 ms apart, each failure logged. 0 or the translated error.
  OSErr Delete();
  // Renames the file within its folder to name (one path component; else -37). An
  // existing file of that name is not replaced (-48). On success path becomes the new
  // path and the folder is flushed so the new name is durable.
  OSErr Rename(ConstStr255Param name);
  // The text after the last '/' of path; a path without '/' after its first byte logs
  // "[ERROR] bad path: %s" and gives the whole path. Cut to 255 bytes by the UTF-8 rule.
  void GetFileName(StringPtr name);
  // GetFileName cut before its last dot when its first dot has at most 10 bytes after it.
  void GetFileNameWithoutExtension(StringPtr name);
  // Writes the file's data and metadata to the device (the durability point of a save or
  // a journal). 0 or the translated error.
  OSErr Flush();

  // The path (empty when the file is not bound to one).
  const char* GetPath() const { return path; }
  // Binds the file to a path; kBadFileNameErr (path left empty) when it does not fit.
  OSErr SetPath(const char* newPath);
  bool IsOpen() const { return handle != INVALID_HANDLE_VALUE; }
  int GetHandle() const { return handle; }
  // Open with write access (GENERIC_WRITE, or the log file's own open).
  bool IsWritable() const { return IsOpen() && writable; }
  // Open for reading alone under the read lock Open placed: until it closes, no holder
  // here changes the file's bytes, since every write to a file's bytes in place goes
  // through a descriptor open for writing, which Open opens only under the write lock
  // (fopen_with_retry's writing modes refuse a file any holder has locked). False where
  // the file system placed no lock.
  bool HoldsReadLock() const { return IsOpen() && !writable && readLocked; }

  friend OSErr OpenLogTextFile(CFile* logFile, bool shared);

  // Permission bits of Create. A copy of a document (working copy, session journal) takes
  // the document's own (PermissionsOfFile), so that it is never readable more widely.
  std::uint32_t createMode = 0666;
  // Create makes the new name durable. Off for a file whose name needs no durability of its
  // own: a working copy is garbage after a crash, and the rename that puts it back syncs the
  // document's folder.
  bool durableName = true;
  // Writes deferred (owned; set before Open): the file at path is only read until the first
  // write of any kind (WriteSome, WriteSomeAt, WriteCopyOf, SetLength to another length),
  // before which deferredWrites makes the file the writes go to; the descriptor then names
  // that file, path its path, and deferredWrites is gone. Until then Flush syncs nothing,
  // Delete removes nothing, and a write that reached the descriptor would fail, as it is
  // open for reading alone: the file read is never changed. A clone defers nothing.
  CDeferredWrites* deferredWrites = nullptr;
  bool WritesDeferred() const { return deferredWrites != nullptr; }
  // Ends the deferral without a write: the file at path is the one to use from now on.
  void DropDeferredWrites();
  // Whether an open for writing with deferredWrites set keeps the descriptor the file is
  // open for reading through (the file a writing open checked, read on by the engine
  // without a second open), where Open would close it and open the path again: while it
  // is open for reading alone and gFastPaths.openKeepsCheckedFile is on.
  bool KeepsReadingDescriptor() const;

 protected:
  // Before any write: runs the deferred step when there is one. 0 or its error.
  OSErr ReadyToWrite();

  CFile();
  CFile(const CFile&) = default;
  CFile& operator=(const CFile&) = default;

  char path[kFilePathSize];
  int handle;
  bool writable = false;
  bool readLocked = false;  // see HoldsReadLock
};

// The position of the dot of path's extension, or -1 when it has none. The path is scanned
// backwards from its end, stopping at '/' and never looking at its first byte; the
// extension follows the last dot of the name when at most 10 bytes follow that dot and no
// blank follows it. A dot ending the name gives an empty extension.
int PathExtensionOffset(const char* path);

// True when another holder has the file at path open through this layer (for reading or
// writing), answered at once without retries: temporary clean-up skips such files.
bool IsFileHeldElsewhere(const char* path);

// fopen that retries a file locked by another holder: when the open fails with EACCES, or
// when a writing mode meets a lock held elsewhere, logs "[ERROR] fopen permissions error -
// the file %s appears to be locked by another program or you don't have file access
// rights." and tries again after 250 ms, at most 7 attempts. Null on failure.
std::FILE* fopen_with_retry(const char* path, const char* mode);

// Opens the existing log file bound to logFile for reading and writing with write-through.
// shared: no lock (the log may be appended to by others); else a write lock. 0, -43 when
// the file does not exist (the log creates it first), -49 when locked, else translated.
OSErr OpenLogTextFile(CFile* logFile, bool shared);

// Process-wide faults for tests; all off by default. ResetFileFaults turns them off.
struct FileFaults {
  std::uint32_t maxWriteChunk = 0;  // each write call passes at most this many bytes
  int writeErrno = 0;               // write calls fail with it once
  int writeCallsBeforeError = 0;    // this many calls have passed
  int readErrno = 0;                // likewise for read calls
  int readCallsBeforeError = 0;
  int copyErrno = 0;                // every kernel copy fails with it (EXDEV: declined)
  int allocateErrno = 0;            // every fallocate fails with it (EOPNOTSUPP: refused)
  int lockConflicts = 0;            // this many lock attempts are refused...
  int lockErrno = EAGAIN;           // ...with this error (EAGAIN: held elsewhere)
  void (*retryWait)(int milliseconds) = nullptr;  // replaces the real wait when set
};
extern FileFaults gFileFaults;
void ResetFileFaults();

// The permission bits of the file at path (links followed), or 0600 when it cannot be read.
std::uint32_t PermissionsOfFile(const char* path);

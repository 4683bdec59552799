// The R8 archive: the one container of backups, pictures archives and settings archives.
// An archive is members back to back until the end of the file, with no header, index or
// trailer of its own. Backup (document_backup.h) writes members; restore (backup_restore.h)
// extracts them. Deflate, inflate and CRC-32 are zlib's (raw deflate, 15-bit window).
//
// One member (multi-byte numbers little-endian):
//
//   offset  size  written                         accepted on reading
//   0       1     0x52 'R'                        0x52, or 0x1F
//   1       1     '8' ('D' for types BVD7, BVD6)  after 'R' '8' or 'D'; after 0x1F 0x8B
//   2       1     8 (deflate)                     8
//   3       1     8 (a name follows)              exactly 8
//   4       4     modification time, local        0: no time
//                 seconds since 1904
//   8       1     0 (extra flags)                 ignored
//   9       1     0 (operating system)            ignored
//   10      n+1   member name and a 0 byte        at most 510 bytes, runs of ':' counted once
//   ..      ..    raw deflate stream
//   end-8   4     CRC-32 of every inflated byte, padding included
//   end-4   4     low 32 bits of the true length
//
// Member names are Mac relative paths: ':' separates folders, a name without ':' is a
// plain file name, names of a walked folder tree begin with ':'. The bytes after the last
// whole 65,536-byte chunk of a plain source are deflated in pieces of 128 bytes, the last
// padded with zeros, so the inflated stream may end up to 127 bytes past the true length;
// a reader cuts it off. A gzip file with only its name flag set reads as one member.
//
// Reading is all or nothing: members bound for folders are written to hidden files beside
// their places and renamed into place only after the whole archive has been read and every
// CRC checked; on any error those files and the folders the extraction made are removed.
// Member names are confined to the destination: a name with a "." or ".." component, an
// empty file name, or a folder that is a link or resolves outside the destination is
// refused. The caller deletes a destination file it made when the extraction fails.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/types.h"

class CFile;
class CFileSpec;
class CXDataFile;

// Errors of the reader besides the file layer's and zlib's: a damaged header, name or
// length field, or a member name that would leave the destination (kArchiveFormatErr);
// a CRC that does not match the inflated bytes (kArchiveCRCErr).
constexpr OSErr kArchiveFormatErr = 1;
constexpr OSErr kArchiveCRCErr = 996;
// Peek mode found the first member's file type.
constexpr OSErr kArchivePeekDone = -128;

// The longest member name read (bytes before the 0 byte, runs of ':' counted once).
constexpr std::size_t kMaxArchiveNameBytes = 510;

// Writes one member at archive's mark (its end): source (open for reading) is read from
// its start; name is the member name, or null for the source's file name; counter, when
// not null, grows by the source bytes read. Sources of type JPEG, PDF and PNG are stored,
// the rest deflated at the default level. encrypted: the source is read through block
// decryption or written through encryption, so its remainder is not padded. 0 or the first
// error (logged "[ERROR] gzip error %d"); the caller decides whether the archive survives.
OSErr AddFileToGzipArchive(CFile* source, CFile* archive, const char* name, std::uint64_t* counter,
                           bool encrypted = false);

// The member type and creator the reader found last (a restore reads them after a peek).
struct ArchiveMemberKind {
  FourCharCode type = 0;
  FourCharCode creator = 0;
};
extern ArchiveMemberKind gLastArchiveMember;

// How an extraction may grow: the most bytes one member may inflate to (0: no limit).
// Fuzzing bounds it; the program leaves it at 0.
struct ArchiveLimits {
  std::uint64_t maxMemberBytes = 0;
};

// Extracts every member of archive (open for reading) from its start. destination names
// an existing folder (every member goes below it; destination is not written) or a file
// open for reading and writing, which receives the members without a folder part (except
// ":folder.conf") while the others go below its folder. replaceMode 0 replaces existing
// files; 1 to 3 are a programming error; larger values also replace. peek: only the first
// member's header and name are read, gLastArchiveMember is set, nothing is written, and
// the result is kArchivePeekDone when its type is known, else 0. renameFirst: the
// destination file takes the first member's stored name (a base name; a name of that
// file already present leaves it under its given name). 0 or the error that ended the
// extraction, after which nothing the call made stays below the destination folder; an
// archive without a member is refused with -39.
OSErr ExtractGzipArchive(CFile* archive, CXDataFile* destination, int replaceMode, bool peek, bool renameFirst,
                         const ArchiveLimits& limits = {});

// The folder below base for a colon path (its folder part; a leading ':' is skipped),
// creating each missing folder; the components are mapped as member names are. False when
// a component is ".", ".." or empty inside the path, when an existing one is not a real
// folder (a file or a link), or when a folder cannot be made. made, when not null, has
// the path of each folder created appended, outermost first, each ended by a newline.
bool MakeArchiveFolderPath(const CFileSpec& base, std::string_view colonPath, CFileSpec* folder,
                           std::string* made = nullptr);

// The member name of file below base: base's path (less its last component when
// fromParent) must be a proper prefix of file's path at a separator; the rest, '/' made
// ':', starting with ':'. Empty when file does not lie below base.
std::string ArchiveRelativePath(const CFileSpec& base, const CFileSpec& file, bool fromParent);

// One member name component as a file name: each of < > \ / | * ? " and every byte below
// 0x20 or of 0x80 and above becomes '-', a leading blank '_', cut to 255 bytes. Empty for
// a component that is empty, "." or "..".
std::string ArchiveComponentFileName(std::string_view component);

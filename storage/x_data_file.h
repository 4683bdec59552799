// CXDataFile: the data file that the system passes around (documents, working copies,
// reports, forms, import maps, settings, temporary files). An encryptable data file that
// carries a resource map, knows its file type from its extension, changes type by renaming
// and copies or moves itself whole.
//
// Resource-map file format: the whole file is one serialised resource list ("MooM" blob,
// big-endian) whose version word (bytes 4-7) holds the file's four-character type; "InnI"
// is read as well. A file of 16 bytes or fewer holds no map. The document's block file
// keeps its map in a chain of blocks instead, by replacing ReadResourceMap and
// WriteResourceMap.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/blob_list.h"
#include "foundation/resource.h"
#include "foundation/types.h"
#include "storage/block_encryption.h"
#include "storage/file_spec.h"

class CCopyWriter;

// The creator code of the files the system makes.
constexpr FourCharCode kCreatorCode = MakeFourCharCode("QDRX");
// Results of CXDataFile besides the file layer's: a map of another file type or a file too
// short to hold one; the copy was stopped by the user.
constexpr OSErr kWrongFileTypeErr = -7;
constexpr OSErr kCopyStopped = 1;
// The progress message of a reopening copy: shown without a Stop button.
constexpr std::int16_t kReopeningProgressMessage = 31;

// Owns resourceMap and its resources. One thread at a time.
class CXDataFile : public CBlockEncryptedFile {
 public:
  CXDataFile() = default;
  explicit CXDataFile(const char* at) { SetPath(at); }

  // Disposes the map with its resources, closes the file and releases the object.
  void Dispose() override;
  // A copy of the object (sharing the open file) without a map; this file keeps its map.
  CObject* Clone() override;
  ~CXDataFile() override;
  OSErr Open(std::uint32_t access) override;
  void Init() override;

  // ---- Operations added by the data file, in this order ----

  // Judges a run of bytes just read during CopyTo: a data file accepts everything; the
  // block file checks the check values of its blocks.
  virtual bool CheckBlockCRC(std::uint32_t offset, const void* bytes, std::uint32_t count);
  // One run of CopyTo: reads count bytes at offset into the writer's Buffer, judges them
  // when check is set (CheckBlockCRC; -8 when they fail, unless debug mode is on) and hands
  // them to writer, which may write them later from where they lie. 0 or the first error of
  // the read and the check (-108 without a buffer).
  virtual OSErr CopyRun(CCopyWriter& writer, std::uint32_t offset, std::uint32_t count, bool check);
  // Fills resourceMap from the file: 0; -7 for a file of 16 bytes or fewer or whose
  // version word is not fileType; a file of another magic gives 0 and an empty map; the
  // blob reader's 997-999 (999 also reports the wrong version); or the file's error.
  virtual OSErr ReadResourceMap(FourCharCode fileType);
  // Stores resourceMap as the whole file, with fileType as its version word, through a
  // new file beside it that is renamed over the old one (a crash leaves either the old or
  // the new map). No map: 0. A file that cannot be written is logged ("[ERROR] failed to
  // update report document. error code = %d"); the map stays in memory.
  virtual OSErr WriteResourceMap(FourCharCode fileType);
  // The typed settings interface (numbers big-endian). PutByte, PutPString, GetPString and
  // PutString use the map as it is; the others first read it when not loaded.
  virtual void PutByteResource(FourCharCode type, std::int16_t id, std::uint8_t value);
  virtual void PutShortResource(FourCharCode type, std::int16_t id, std::int16_t value);
  virtual void PutLongResource(FourCharCode type, std::int16_t id, std::int32_t value);
  virtual void PutPStringResource(FourCharCode type, std::int16_t id, ConstStr255Param value);
  // First byte; 0 when absent or empty.
  virtual std::uint8_t GetByteResource(FourCharCode type, std::int16_t id);
  // First two bytes; defaultValue when absent, 0 when shorter than 2 bytes.
  virtual std::int16_t GetShortResource(FourCharCode type, std::int16_t id, std::int16_t defaultValue);
  // First four bytes; defaultValue when absent, 0 when shorter than 4 bytes.
  virtual std::int32_t GetLongResource(FourCharCode type, std::int16_t id, std::int32_t defaultValue);
  // The stored string (length byte and bytes, cut to what the data holds); empty when absent.
  virtual void GetPStringResource(FourCharCode type, std::int16_t id, Str255 value);
  // The string's bytes, no terminator.
  virtual void PutStringResource(FourCharCode type, std::int16_t id, const std::string& value);
  // All the data as a string; empty when absent.
  virtual std::string GetStringResource(FourCharCode type, std::int16_t id);

  // ---- Resource map ----

  // Makes an empty map, or disposes every resource of the present one; either way the map
  // then counts as loaded (lazy loading does not read it again).
  void ResetResourceMap();
  // True when a map is present; false once the file was found not to start with "MooM"
  // or "InnI" (asked again, the file is not read again); else reads the first 4 bytes
  // (the open file at offset 0, its mark restored; a closed file is opened read-only and
  // closed again).
  bool IsOpenWithResources();
  // The resource's data (owned by the map), or null.
  Handle GetResourceData(FourCharCode type, std::int16_t id);
  // The resource with its cursor at 0 (owned by the map), or null.
  CResource* GetResource(FourCharCode type, std::int16_t id);
  // A new empty resource replacing one of the same type and id (owned by the map), or
  // null when the map cannot be read.
  CResource* NewResource(FourCharCode type, std::int16_t id);
  // Stores data (the map takes it) as the resource's data. With a map present: changed in
  // memory, 0. Without one: read, change, WriteResourceMap, dispose; the write's result.
  OSErr AddResource(FourCharCode type, std::int16_t id, Handle data);
  // Removes and disposes the resource; true when there was one. With a map present the
  // map is marked modified in any case; without one the map is read, changed and written
  // back (even when nothing was removed) and disposed.
  bool RemoveResource(FourCharCode type, std::int16_t id);
  // The legacy content checksum of the map (CBlobList::ContentChecksum); 0 when the map
  // cannot be read. Kept only to verify signatures made with it.
  std::uint32_t ResourceChecksum();
  // Logs "[ERROR] Wrong file version number" and shows alert 62 naming this file.
  void ReportWrongVersion();

  // ---- File type and naming ----

  // The file type of path's extension (0 when the table has none). A path without an
  // extension takes the extension of a file found on disk as path + ".<ext>" (path is
  // changed to name that file).
  FourCharCode GetFileType();
  // When change is set and the type is not 'TEXT' and has a row in the file-type table:
  // gives path the type's extension and renames the file on disk (replacing a file of the
  // new name; a case-only change renames alone). The rename is atomic; when it fails it
  // is logged ("[ERROR] MoveFile failed to change extension, err = %d") and path keeps
  // the old name. A missing file (nothing to rename) just takes the new path.
  void SetFileType(FourCharCode type, bool change);
  // path = the file spec's path.
  void SetSpec(const CFileSpec& spec);

  // ---- Whole-file operations ----

  // Copies the whole file to destination (none: only reads and checks it) in chunks of
  // 64 KiB (131,072 bytes above 500,000 bytes), the destination's length set first. When
  // message is not 0 a progress window shows it (stoppable unless message is 31). When
  // check is set each chunk must pass CheckBlockCRC (-8 otherwise, unless debug mode is
  // on). 0, 1 when stopped, or the first error. The window is closed in every case. A copy
  // of two chunks or more writes each chunk on a thread of its own while the next is read
  // (CCopyWriter); the result is the same, a write's error coming before any error met in
  // the chunks after it, and every write is done when CopyTo returns.
  OSErr CopyTo(CFile* destination, std::int16_t message, bool check);
  // Moves the file to spec: a rename when the file is closed and the rename succeeds (the
  // object keeps its old path); else a copy into a new file at spec, then this file is
  // deleted, only when every step succeeded. A destination that is this file: 0.
  OSErr MoveTo(const CFileSpec& spec);
  // The legacy checksum stored in ".hash" files: SignedAdler32 from 0 over the first
  // (length mod 65,536) bytes; 0 when the file cannot be read. Kept only to read old
  // values.
  std::uint32_t Checksum();

  // Makes the working copy of the open document and returns it closed (made by the
  // working-copy unit).
  CXDataFile* BackupDataFile(OSErr* error, bool reopening);

  CBlobList* resourceMap = nullptr;
  bool notResourceFile = false;

 protected:
  CXDataFile(const CXDataFile&) = default;
  CXDataFile& operator=(const CXDataFile&) = default;

 private:
  // The map for lazy users: read with the file's own type when none is loaded; null when
  // that read failed.
  CBlobList* LoadedMap();
  // Runs change on a map read for the purpose and written back, when no map is present.
  template <class Change>
  auto OneShotMapUpdate(Change change);
};

// True when something named path exists and is not a folder.
bool FindFirstMatchingFile(CXDataFile* file);
// The length of the file a file spec names; 0 when it cannot be had.
std::uint32_t FileLengthOfSpec(const CFileSpec& spec);

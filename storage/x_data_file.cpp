// CXDataFile: resource map, typed settings, file type and whole-file operations.
#include "storage/x_data_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/app_flags.h"
#include "foundation/byte_order.h"
#include "foundation/checksum.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/param_text.h"
#include "platform/progress.h"
#include "platform/ui_port.h"
#include "storage/copy_writer.h"
#include "storage/file_types.h"

namespace {

constexpr FourCharCode kMapMagic = MakeFourCharCode("MooM");
constexpr FourCharCode kOldMapMagic = MakeFourCharCode("InnI");
constexpr FourCharCode kTextType = MakeFourCharCode("TEXT");
constexpr std::uint32_t kMapHeaderBytes = 16;
constexpr std::uint32_t kSmallFileLimit = 500000;
constexpr std::uint32_t kSmallChunk = 65536;
constexpr std::uint32_t kLargeChunk = 131072;
// The most runs a copy reads ahead of its writes (1 MiB of large chunks).
constexpr std::uint32_t kRunsAhead = 8;
constexpr int kWrongVersionAlert = 62;

bool IsMapMagic(FourCharCode magic) { return magic == kMapMagic || magic == kOldMapMagic; }

// Keeps the progress window of one copy: opened for a message, stepped, closed.
class StCopyProgress {
 public:
  explicit StCopyProgress(std::int16_t message, std::int32_t maximum) : mShown(message != 0) {
    if (!mShown) return;
    StartProgress(message, maximum, 1);
    mWasStoppable = gProgress->mStoppable;
    if (message != kReopeningProgressMessage) gProgress->mStoppable = true;
  }
  ~StCopyProgress() {
    if (!mShown || !gProgress) return;
    gProgress->mStoppable = mWasStoppable;
    EndProgress();
  }
  // One step; the bar moves only when this window is not nested inside another.
  void Step() {
    if (mShown && gProgress && gProgress->mNesting == 1) gProgress->SetValue(gProgress->mValue + 1);
  }
  bool Stopped() const { return mShown && gProgress && gProgress->mStoppable && gProgress->mStop; }

 private:
  bool mShown;
  bool mWasStoppable = false;
};

}  // namespace

// ---- Object ----

CXDataFile::~CXDataFile() {
  if (resourceMap) {
    resourceMap->DisposeItems();
    resourceMap->Dispose();
  }
}

void CXDataFile::Dispose() { CBlockEncryptedFile::Dispose(); }

CObject* CXDataFile::Clone() {
  auto* copy = static_cast<CXDataFile*>(CBlockEncryptedFile::Clone());
  copy->resourceMap = nullptr;
  return copy;
}

OSErr CXDataFile::Open(std::uint32_t access) { return CBlockEncryptedFile::Open(access); }

void CXDataFile::Init() { CBlockEncryptedFile::Init(); }

bool CXDataFile::CheckBlockCRC(std::uint32_t, const void*, std::uint32_t) { return true; }

OSErr CXDataFile::CopyRun(CCopyWriter& writer, std::uint32_t offset, std::uint32_t count, bool check) {
  char* buffer = writer.Buffer();
  if (!buffer) return memFullErr;
  OSErr result = SetMark(offset, kMarkFromStart);
  if (result == noErr) result = ReadSome(buffer, count);
  if (result != noErr || count == 0) return result;
  if (check && !CheckBlockCRC(offset, buffer, count) && !IsDebugMode()) return kCorruptBlockErr;
  // Bytes neither judged (which may convert them) nor decrypted are the file's own: the
  // kernel may copy them.
  writer.Write(buffer, count, check || decryptOnRead ? -1 : std::int64_t(offset));
  return noErr;
}

// ---- Reading the file whole ----

// Runs read on the file from offset 0: an open file keeps its mark, a closed one is
// opened read-only and closed again. The open's error, or read's result.
template <class Read>
static OSErr ReadFromStart(CXDataFile* file, Read read) {
  if (!file->IsOpen()) {
    OSErr result = file->Open(GENERIC_READ);
    if (result != noErr) return result;
    result = read();
    file->Close();
    return result;
  }
  std::uint64_t mark = 0;
  OSErr result = file->GetMark64(&mark);
  if (result == noErr) result = file->SetMark(0, kMarkFromStart);
  if (result == noErr) result = read();
  file->SetMark(std::int64_t(mark), kMarkFromStart);
  return result;
}

// ---- Resource map ----

OSErr CXDataFile::ReadResourceMap(FourCharCode fileType) {
  ResetResourceMap();
  Handle data = nullptr;
  OSErr result = ReadFromStart(this, [&] { return ReadAll(&data); });
  if (result == noErr) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(*data);
    std::uint64_t size = GetHandleSize(data);
    if (size <= kMapHeaderBytes || ReadBig32(bytes + 4) != fileType) {
      result = kWrongFileTypeErr;
    } else if (IsMapMagic(ReadBig32(bytes))) {
      result = resourceMap->ReadFrom(data);
      if (result == kBlobBadHeader) ReportWrongVersion();
    }
  }
  DisposeHandle(data);
  return result;
}

OSErr CXDataFile::WriteResourceMap(FourCharCode fileType) {
  if (!resourceMap) return noErr;
  Handle blob = resourceMap->WriteTo(fileType);
  if (!blob) {
    SysBeep();
    return resourceMap->lastError;
  }
  // Opening the file for writing takes its write lock and proves it may be written; the
  // new content then goes to a new file renamed over it.
  OSErr result = Open(GENERIC_READ | GENERIC_WRITE);
  if (result != noErr) {
    LogMessage("[ERROR] failed to update report document. error code = %d", int(result));
    SysBeep();
  } else {
    struct stat info {};
    mode_t mode = fstat(handle, &info) == 0 ? mode_t(info.st_mode & 07777) : mode_t(0600);
    int held = handle;
    result = ReplaceFileAtomically(path, mode, [&](int fd) {
      handle = fd;  // WriteAll goes through this file's own WriteSome
      OSErr written = WriteAll(blob);
      handle = held;
      return written;
    });
    Close();
  }
  DisposeHandle(blob);
  return result;
}

void CXDataFile::ResetResourceMap() {
  if (!resourceMap) {
    resourceMap = new CBlobList;
    resourceMap->Init();
  } else {
    resourceMap->DisposeItems();
  }
  resourceMap->loaded = true;
}

bool CXDataFile::IsOpenWithResources() {
  if (resourceMap) return true;
  if (notResourceFile) return false;
  unsigned char magic[4] = {};
  OSErr result = ReadFromStart(this, [&] { return CDataFile::ReadSome(magic, sizeof magic); });
  if (result != noErr && result != eofErr) return false;  // not readable now: ask again later
  if (result == noErr && IsMapMagic(ReadBig32(magic))) return true;
  notResourceFile = true;
  return false;
}

CBlobList* CXDataFile::LoadedMap() {
  if (resourceMap && resourceMap->loaded) return resourceMap;
  return ReadResourceMap(GetFileType()) == noErr ? resourceMap : nullptr;
}

Handle CXDataFile::GetResourceData(FourCharCode type, std::int16_t id) {
  CResource* resource = GetResource(type, id);
  return resource ? resource->data : nullptr;
}

CResource* CXDataFile::GetResource(FourCharCode type, std::int16_t id) {
  CBlobList* map = LoadedMap();
  return map ? map->FindResource(type, id) : nullptr;
}

CResource* CXDataFile::NewResource(FourCharCode type, std::int16_t id) {
  CBlobList* map = LoadedMap();
  return map ? ::NewResource(map, type, id) : nullptr;
}

// Without a map object: reads the map, applies change to it, writes it back and disposes
// it. A map that cannot be read (another file type, a damaged or newer blob, a file
// error) is not overwritten: its error is returned with change not applied. A file
// holding no map yet (16 bytes or fewer) gets one.
template <class Change>
auto CXDataFile::OneShotMapUpdate(Change change) {
  struct Outcome {
    OSErr error;
    decltype(change(resourceMap)) changed;
  };
  FourCharCode fileType = GetFileType();
  OSErr result = ReadResourceMap(fileType);
  std::uint32_t length = 0;
  if (result == kWrongFileTypeErr && GetEOF(&length) == noErr && length <= kMapHeaderBytes) result = noErr;
  Outcome outcome{result, {}};
  if (result == noErr) {
    outcome.changed = change(resourceMap);
    outcome.error = WriteResourceMap(fileType);
  }
  resourceMap->DisposeItems();
  resourceMap->Dispose();
  resourceMap = nullptr;
  return outcome;
}

OSErr CXDataFile::AddResource(FourCharCode type, std::int16_t id, Handle data) {
  if (resourceMap) {
    PutResource(resourceMap, type, id, data);
    return noErr;
  }
  auto outcome = OneShotMapUpdate([&](CBlobList* map) { return PutResource(map, type, id, data) != nullptr; });
  if (outcome.error != noErr && !outcome.changed) DisposeHandle(data);  // the map never took it
  return outcome.error;
}

bool CXDataFile::RemoveResource(FourCharCode type, std::int16_t id) {
  auto remove = [&](CBlobList* map) {
    bool found = map->FindResource(type, id) != nullptr;
    map->DisposeResource(type, id);
    map->modified = true;
    return found;
  };
  if (resourceMap) return remove(resourceMap);
  return OneShotMapUpdate(remove).changed;
}

std::uint32_t CXDataFile::ResourceChecksum() {
  CBlobList* map = LoadedMap();
  return map ? map->ContentChecksum() : 0;
}

void CXDataFile::ReportWrongVersion() {
  LogMessage("[ERROR] Wrong file version number");
  Str255 title;
  GetDisplayName(title);
  ParamText(title, nullptr, nullptr, nullptr);
  ErrorAlert(2, kWrongVersionAlert);
}

// ---- Typed settings ----

void CXDataFile::PutByteResource(FourCharCode type, std::int16_t id, std::uint8_t value) {
  if (resourceMap) SetResourceByte(resourceMap, type, id, value);
}

void CXDataFile::PutShortResource(FourCharCode type, std::int16_t id, std::int16_t value) {
  if (CResource* resource = NewResource(type, id)) resource->PutShort(value);
}

void CXDataFile::PutLongResource(FourCharCode type, std::int16_t id, std::int32_t value) {
  if (CResource* resource = NewResource(type, id)) resource->PutLong(value);
}

void CXDataFile::PutPStringResource(FourCharCode type, std::int16_t id, ConstStr255Param value) {
  if (resourceMap) AddResourceBytes(resourceMap, value, value[0] + 1, type, id);
}

std::uint8_t CXDataFile::GetByteResource(FourCharCode type, std::int16_t id) {
  CResource* resource = GetResource(type, id);
  return resource ? resource->GetByte() : 0;
}

std::int16_t CXDataFile::GetShortResource(FourCharCode type, std::int16_t id, std::int16_t defaultValue) {
  CResource* resource = GetResource(type, id);
  return resource ? resource->GetShort() : defaultValue;
}

std::int32_t CXDataFile::GetLongResource(FourCharCode type, std::int16_t id, std::int32_t defaultValue) {
  CResource* resource = GetResource(type, id);
  return resource ? resource->GetLong() : defaultValue;
}

void CXDataFile::GetPStringResource(FourCharCode type, std::int16_t id, Str255 value) {
  value[0] = 0;
  CResource* resource = resourceMap ? resourceMap->FindResource(type, id) : nullptr;
  std::uint64_t size = resource ? GetHandleSize(resource->data) : 0;
  if (size == 0) return;
  std::size_t copied = std::size_t(size < 256 ? size : 256);
  std::memcpy(value, *resource->data, copied);
  if (value[0] > copied - 1) value[0] = std::uint8_t(copied - 1);  // never past the data
}

void CXDataFile::PutStringResource(FourCharCode type, std::int16_t id, const std::string& value) {
  if (resourceMap) AddResourceBytes(resourceMap, value.data(), std::int32_t(value.size()), type, id);
}

std::string CXDataFile::GetStringResource(FourCharCode type, std::int16_t id) {
  Handle data = GetResourceData(type, id);
  std::uint64_t size = GetHandleSize(data);
  return size ? std::string(*data, std::size_t(size)) : std::string();
}

// ---- File type and naming ----

FourCharCode CXDataFile::GetFileType() {
  int dot = PathExtensionOffset(path);
  if (dot >= 0) return FileTypeFromExtension(path + dot + 1);
  CFileSpec spec;
  if (!spec.SetPath(path) || !spec.Exists(kAnyFileKind) || spec.extensionOffset == 0) return 0;
  if (SetPath(spec.path) != noErr) return 0;
  dot = PathExtensionOffset(path);
  return dot >= 0 ? FileTypeFromExtension(path + dot + 1) : 0;
}

void CXDataFile::SetFileType(FourCharCode type, bool change) {
  if (!change || type == kTextType) return;
  std::string extension = FileTypeExtension(type);
  if (extension.empty()) return;
  std::string oldPath(path);
  int dot = PathExtensionOffset(path);
  std::string newPath = (dot >= 0 ? oldPath.substr(0, std::size_t(dot)) : oldPath) + "." + extension;
  if (newPath == oldPath) return;
  if (newPath.size() >= std::size_t(kFilePathSize)) {
    LogMessage("[ERROR] MoveFile failed to change extension, err = %d", ENAMETOOLONG);
    return;
  }
  // rename(2) replaces a file of the new name in one step, so no window exists in which
  // neither file is there; a change of letter case alone never replaces another file.
  bool caseOnly = EqualNoCase(newPath.c_str(), oldPath.c_str());
  int result = caseOnly ? renameat2(AT_FDCWD, oldPath.c_str(), AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE)
                        : rename(oldPath.c_str(), newPath.c_str());
  if (result != 0 && errno != ENOENT) {
    LogMessage("[ERROR] MoveFile failed to change extension, err = %d", errno);
    return;
  }
  SetPath(newPath.c_str());  // renamed, or nothing on disk yet to rename
}

void CXDataFile::SetSpec(const CFileSpec& spec) { SetPath(spec.path); }

bool FindFirstMatchingFile(CXDataFile* file) {
  struct stat info {};
  return stat(file->GetPath(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::uint32_t FileLengthOfSpec(const CFileSpec& spec) {
  auto* file = new CXDataFile(spec.path);
  std::uint32_t length = 0;
  if (file->GetEOF(&length) != noErr) length = 0;
  file->Dispose();
  return length;
}

// ---- Whole-file operations ----

OSErr CXDataFile::CopyTo(CFile* destination, std::int16_t message, bool check) {
  std::uint32_t length = 0;
  OSErr result = GetEOF(&length);
  if (result != noErr) return result;
  if (destination && (result = destination->SetLength(length)) != noErr) return result;
  std::uint32_t chunk = length <= kSmallFileLimit ? kSmallChunk : kLargeChunk;
  std::uint32_t fullChunks = length / chunk;
  std::uint32_t remainder = length % chunk;
  // The runs are read and checked while the runs before them are written, at most
  // kRunsAhead of them waiting.
  CCopyWriter writer(destination, destination && fullChunks >= 2, chunk, this);
  // A check alone, read where the blocks lie, may never need the buffer: each run asks for
  // it as it needs it, and fails alike without it.
  if (destination && !writer.Buffer()) return memFullErr;

  if (destination) result = destination->SetMark(0, kMarkFromStart);
  StCopyProgress progress(result == noErr ? message : 0, std::int32_t(2 * fullChunks + 1));
  progress.Step();
  std::uint32_t runs = 0;
  auto copyRun = [&](std::uint32_t count) {
    OSErr run = writer.Wait(kRunsAhead);
    if (run == noErr) run = CopyRun(writer, runs * chunk, count, check);
    writer.EndRun();
    ++runs;
    return run;
  };
  // A run that fails its check gives -8, unless debug mode lets the copy go on. Stop is
  // answered between runs. The runs before a failure were all written, or the first write
  // that failed is the copy's error: a failure of a later run, damage found in it included,
  // does not count then.
  try {
    for (std::uint32_t i = 0; result == noErr && i < fullChunks; ++i) {
      result = copyRun(chunk);
      progress.Step();
      progress.Step();
      if (result == noErr && progress.Stopped()) result = kCopyStopped;
    }
    if (result == noErr) {
      result = copyRun(remainder);
      progress.Step();
    }
  } catch (...) {
    result = writer.Wait();  // a failure raised by a write goes on in place of this one
    if (result == noErr) throw;
    return result;
  }
  const OSErr written = writer.Wait();
  return written != noErr ? written : result;
}

OSErr CXDataFile::MoveTo(const CFileSpec& spec) {
  bool openedHere = false;
  if (!IsOpen()) {
    if (rename(path, spec.path) == 0) return noErr;
    OSErr result = Open(GENERIC_READ);
    if (result != noErr) return result;
    openedHere = true;
  }
  CFileSpec own;
  own.SetPath(path);
  CFileSpec target(spec);
  if (target.Exists(0) && target.SamePath(own)) return noErr;

  auto* copy = new CXDataFile(spec.path);
  OSErr result = copy->CreateReplacing(kCreatorCode, GetFileType(), false);
  if (result == noErr) result = copy->Open(GENERIC_READ | GENERIC_WRITE);
  if (result == noErr) result = CopyTo(copy, 0, false);
  copy->Close();
  copy->Dispose();
  if (result == noErr) return Delete();
  if (openedHere) Close();  // the source is left as it was found
  return result;
}

std::uint32_t CXDataFile::Checksum() {
  Handle data = nullptr;
  OSErr result = ReadFromStart(this, [&] { return ReadAll(&data); });
  std::uint32_t sum = 0;
  if (result == noErr) sum = SignedAdler32(0, *data, std::uint32_t(GetHandleSize(data) & 0xFFFF));
  DisposeHandle(data);
  return sum;
}

/*
 * Moves a server document's files in both directions through ServerOperation requests.
 * FetchFileFromServer asks for one chunk after another, has DecodeFileChunk turn each reply into
 * bytes and writes them to a file; the resource file and the custom plug-ins are fetched through
 * it and used only when its complete flag is true. The resource file is then kept in gServerClient
 * for later calls. Uploads send their content as hexadecimal in a single request. A plug-ins sync
 * compares checksums first, extracts the archive aside, swaps or merges it in, and records the new
 * checksum last.
 */
#include "server/document_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "documents/document_backup.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "documents/gzip_archive.h"
#include "documents/record_pictures.h"
#include "foundation/app_flags.h"
#include "foundation/base64.h"
#include "foundation/compression.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "platform/progress.h"
#include "platform/ui_port.h"
#include "server/server_client_state.h"
#include "server/server_op_code.h"
#include "server/server_operation.h"
#include "storage/file_spec.h"
#include "storage/plugin_folders.h"
#include "storage/scratch_file.h"
#include "storage/special_folders.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"

namespace {

constexpr std::int64_t kProgressThreshold = 4194304;
// Above this many bytes progress is counted in tens so that its values fit 32 bits: 3000000000
// would not, but 300000000 does.
constexpr std::int64_t kLargeTransfer = 2000000000;
constexpr std::int64_t kMinimumChunk = 1048576;
constexpr std::int64_t kMinimumOutputChunk = 2097152;
constexpr FourCharCode kAnyFileType = MakeFourCharCode("????");
constexpr FourCharCode kResourceFileType = MakeFourCharCode("BVD8");

// A new data file at path, replacing one that is there, open for reading and writing;
// null when it cannot be made.
CXDataFile* MakeDestination(const char* path) {
  auto* file = new CXDataFile(path);
  OSErr error = file->Create(kCreatorCode, file->GetFileType(), false);
  if (error == dupFNErr) {
    file->Delete();
    error = file->Create(kCreatorCode, file->GetFileType(), false);
  }
  if (error == noErr) {
    error = file->Open(GENERIC_READ | GENERIC_WRITE);
    // A file that was created but cannot be opened is deleted again, so that a failed attempt
    // leaves no empty file behind.
    if (error != noErr) file->Delete();
  }
  if (error == noErr) return file;
  LogMessage("[ERROR] could not make %s for the download (%d)", path, int(error));
  file->Dispose();
  return nullptr;
}

// Ends the progress window when the transfer opened it, however the transfer ends.
struct ProgressScope {
  // Stays false when this transfer opened no window, so that the destructor does not end one that
  // another operation has open.
  bool open = false;
  ~ProgressScope() {
    if (open) EndProgress();
  }
};

}  // namespace

bool DecodeFileChunk(const std::string& text, std::int32_t op, std::int64_t count, std::string& bytes) {
  bytes.clear();
  if (count < 0) return false;
  if (op == kServerOpDownloadSpooledFile) {
    // Spooled output travels compressed; its inflated size is what the chunk holds.
    try {
      bytes = decompress_string(Base64DecodeString(text.data(), text.size()), std::size_t(count));
    } catch (const Exception&) {
      bytes.clear();
      return false;
    }
    return std::int64_t(bytes.size()) == count;
  }
  // Two digits make a byte, so a chunk of 1048576 bytes must come as 2097152 characters. The
  // length is checked before decoding because HexDecodeBytes is told only how many bytes to
  // produce.
  if (std::int64_t(text.size()) != 2 * count) return false;
  bytes.resize(std::size_t(count));
  HexDecodeBytes(text.c_str(), bytes.size(), bytes.data());
  return true;
}

CFile* FetchFileFromServer(const char* serverPath, std::int64_t length, std::int32_t op, const char* filePath,
                           bool cancelButton, std::int16_t progressMessage, CFile* existing, bool* complete) {
  if (complete) *complete = false;
  CFile* file = existing;
  if (existing) {
    // The caller's op is overridden before anything depends on it: op also decides the chunk size,
    // the form of the offset and the decoding.
    op = kServerOpDownloadSpooledFile;
  } else if (filePath) {
    file = MakeDestination(filePath);
  } else {
    file = MakeTempDataFile("File from server", kAnyFileType);
  }
  if (!file) return nullptr;

  const std::int64_t divisor = length > kLargeTransfer ? 10 : 1;
  ProgressScope progress;
  if (serverPath || length > kProgressThreshold) {
    StartProgress(progressMessage, std::int32_t(length / divisor), 0);
    progress.open = true;
    if (cancelButton && gProgress) gProgress->mStoppable = true;
  }
  const bool output = op == kServerOpDownloadSpooledFile;
  // For example, 100000000 bytes by an op other than 84: a two-hundredth is 500000, below the
  // minimum, so chunks are 1048576 bytes and 96 requests are needed. At 1000000000 bytes the
  // two-hundredth, 5000000, applies and there are 200 requests.
  const std::int64_t chunk = std::max(length / (output ? 100 : 200), output ? kMinimumOutputChunk : kMinimumChunk);
  std::uint64_t writeAt = 0;
  // Data is appended to an existing file, so the write position runs ahead of the download offset
  // by the old length. With 500 bytes already there, the first chunk is requested at offset 0 and
  // written at 500.
  if (existing) existing->GetLength64(&writeAt);
  std::int64_t offset = 0;
  bool whole = true;
  std::string bytes;
  bytes.reserve(std::size_t(std::min(chunk, length)));
  // Sends one request and hands back the operation itself, since the reply's fields are read from
  // it.
  const auto ask = [&](std::int64_t at, std::int64_t count) {
    auto request = std::make_unique<ServerOperation>(op);
    if (op == kServerOpDownloadSpooledFile) {
      request->AddParamInt("offset", std::int32_t(at));
    } else {
      request->AddParamInt64("offset", at);
    }
    request->AddParamInt("bytes", std::int32_t(count));
    if (serverPath) request->AddParamString("#path", serverPath);
    request->DoRequest();
    return request;
  };
  try {
    // A length of 0 sends no request and counts as complete. The last chunk is cut to what
    // remains, so offset ends exactly at length.
    while (offset < length) {
      const std::int64_t count = std::min(length - offset, chunk);
      const auto reply = ask(offset, count);
      const std::int32_t error = reply->GetResponseLong("err");
      if (error != 0) {
        LogMessage("[ERROR] server responded with error %d", int(error));
        whole = false;
        break;
      }
      std::string text;
      reply->GetResponse("file_data", text);
      // A chunk of another size would shift everything written after it, so it ends the transfer.
      if (!DecodeFileChunk(text, op, count, bytes)) {
        LogMessage("[ERROR] the server sent a chunk of the wrong size at %lld", static_cast<long long>(offset));
        whole = false;
        break;
      }
      const OSErr written = file->WriteSomeAt(writeAt, bytes.data(), std::uint32_t(bytes.size()));
      if (written != noErr) {
        LogMessage("[ERROR] could not write the download to %s (%d)", file->GetPath(), int(written));
        whole = false;
        break;
      }
      writeAt += bytes.size();
      offset += count;
      if (gProgress && progress.open) gProgress->SetValue(std::int32_t(offset / divisor));
      // A stop that comes with the last chunk is ignored, because the file is already whole by
      // then.
      if (offset < length && gProgress && progress.open && gProgress->mStop) {
        // Tells the server that the transfer has ended.
        ask(length - 1, 1);
        LogMessage("[ERROR] download stopped at %lld of %lld bytes", static_cast<long long>(offset),
                   static_cast<long long>(length));
        whole = false;
        break;
      }
    }
  } catch (...) {
    // The caller has not yet received a new file, so it must be removed here. An existing one
    // belongs to the caller and keeps the chunks already appended.
    if (!existing) {
      file->Close();
      file->Delete();
      file->Dispose();
    }
    throw;
  }
  if (!existing) file->Close();
  if (complete) *complete = whole;
  return file;
}

CXDataFile* FetchServerResourceFile() {
  if (gServerClient.resourceFile) return gServerClient.resourceFile;
  if (!IsServerClient() || gServerClient.resourceListSize <= 0 || gServerClient.resourceFetched) return nullptr;
  // Set before the download, so that an attempt that fails or throws is not repeated by the next
  // call.
  gServerClient.resourceFetched = true;
  bool complete = false;
  // The cast holds because neither an existing file nor a path is passed, so the file comes from
  // MakeTempDataFile.
  auto* file = static_cast<CXDataFile*>(FetchFileFromServer(nullptr, gServerClient.resourceListSize,
                                                            kServerOpDownloadResourceFile, nullptr, false,
                                                            kFetchingSettingsMessage, nullptr, &complete));
  if (!file) return nullptr;
  // A partial file is not parsed; it takes the same way out as one whose map cannot be read.
  const OSErr error = complete ? file->ReadResourceMap(kResourceFileType) : OSErr(eofErr);
  // The map stays in memory; the downloaded bytes are not kept on disk.
  file->Close();
  file->Delete();
  if (error != noErr) {
    LogMessage("[ERROR] the document's settings from the server could not be read (%d)", int(error));
    file->Dispose();
    return nullptr;
  }
  gServerClient.resourceFile = file;
  return file;
}

// The first call on a server document can start a download and so can throw; later calls return
// the file kept from it.
CXDataFile* GetDocumentResourceFile() {
  if (CXDataFile* fetched = FetchServerResourceFile()) return fetched;
  return CurrentDocumentFile;
}

bool UploadPluginsToServer(const char* relativePath) {
  CFileSpec folder = PlugInFolderSpec(PlugInFolder::CustomRoot);
  if (folder.GetPathString().empty() || !folder.Exists(kFolderKind)) return false;
  const bool whole = !relativePath || !*relativePath;
  // The scratch file only supplies a path: it is closed and its object disposed of before
  // BackupFolder writes the archive there.
  CXDataFile* scratch = MakeTempDataFile("Plugins upload", kAnyFileType);
  std::string archivePath;
  if (scratch) {
    archivePath = scratch->GetPath();
    scratch->Close();
    scratch->Dispose();
  }
  BackupContents contents;
  contents.withDocument = false;
  contents.withPlugins = true;
  contents.namePrefix = ":";
  if (!whole) contents.subFolder = relativePath;
  CFileSpec destination;
  if (archivePath.empty() || !destination.SetPath(archivePath.c_str()) || !BackupFolder(&destination, folder, contents)) {
    LogMessage("[ERROR] gzip archive creation failed");
    DoAlert("An error occurred while archiving the files", "", 0, nullptr, nullptr, nullptr, nullptr, 0);
    return false;
  }
  std::string archive;
  {
    std::ifstream in(archivePath, std::ios::binary);
    archive.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The archive is in memory now, so the disk file can go before the checks below, whatever their
  // outcome.
  std::error_code ignored;
  std::filesystem::remove(archivePath, ignored);
  // A path that names nothing in the folder archives nothing: that is no upload.
  if (archive.empty()) {
    LogMessage("[ERROR] gzip archive creation failed: nothing at %s", whole ? "the plug-ins folder" : relativePath);
    DoAlert("An error occurred while archiving the files", "", 0, nullptr, nullptr, nullptr, nullptr, 0);
    return false;
  }
  // The limit also keeps the sizes below within 32 bits: at most 14999000 bytes, sent as 29998000
  // hexadecimal characters.
  if (std::int64_t(archive.size()) > kPluginsUploadMaximum) {
    DoAlert("Could not upload plugins", "The plugins folder is too big to upload. Try uploading individually", 0,
            nullptr, nullptr, nullptr, nullptr, 0);
    return false;
  }
  ServerOperation upload(kServerOpUploadPlugins);
  upload.AddParamInt64("offset", 0);
  upload.AddParamInt("bytes", std::int32_t(archive.size()));
  upload.AddParamInt("total", std::int32_t(archive.size()));
  upload.AddParamString("file_data", HexEncodeBytes(archive.data(), archive.size()));
  // Left out for a single path, because such an upload must not replace the rest of the server's
  // folder.
  if (whole) upload.AddParamInt("#clobber", 1);
  upload.DoRequest();
  const std::int32_t error = upload.GetResponseLong("err");
  if (error == 0) return true;
  DoAlert("Could not upload plugins",
          error == 1 ? "There is no plugins folder on the server. Please notify system administrator" : "Unexpected error",
          0, nullptr, nullptr, nullptr, nullptr, 0);
  return false;
}

void UploadLogoToServer() {
  // The logo the Company Logo window keeps: a metafile goes as ".EMF", any other picture as "GRAF".
  std::string picture;
  FourCharCode kind = kLogoImageKind;
  const bool found = GetLogoPicture(picture, &kind);
  ServerOperation upload(kServerOpUploadLogo);
  upload.AddParamString("type", found && kind == kLogoMetafileKind ? ".EMF" : "GRAF");
  upload.AddParamString("data", found ? HexEncodeBytes(picture.data(), picture.size()) : std::string());
  upload.DoRequest();
}

namespace {

// The checksum lies inside the plug-ins folder itself, so it moves aside with the folder during a
// replacement and returns with it when the replacement is undone.
std::string PluginsChecksumPath() {
  return (std::filesystem::path(ProgramDataFolderSpec().GetPathString()) / kCustomPlugInsName / kPluginsChecksumFileName)
      .string();
}

// A folder of the program's data folder made empty for this use; empty when it cannot be.
std::string FreshDataFolder(const char* name) {
  const std::filesystem::path folder = std::filesystem::path(ProgramDataFolderSpec().GetPathString()) / name;
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  // create_directories returns false for a folder that already exists, so leftovers that could not
  // be removed also give the empty result.
  if (!std::filesystem::create_directories(folder, error)) return std::string();
  return folder.string();
}

}  // namespace

bool PluginsChecksumDiffers(std::uint32_t checksum) {
  unsigned char bytes[4] = {0, 0, 0, 0};
  // Starts as a value that cannot match, so a missing or short file reads as different. For
  // 0xFFFFFFFF the sum wraps to 0, which still differs.
  std::uint32_t stored = checksum + 1;
  std::ifstream in(PluginsChecksumPath(), std::ios::binary);
  if (in && in.read(reinterpret_cast<char*>(bytes), 4)) {
    // The bytes 78 56 34 12 (hexadecimal) give 0x12345678, whatever the byte order of the machine.
    stored = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
             std::uint32_t(bytes[3]) << 24;
  }
  return stored != checksum;
}

bool StorePluginsChecksum(std::uint32_t checksum) {
  const unsigned char bytes[4] = {std::uint8_t(checksum), std::uint8_t(checksum >> 8), std::uint8_t(checksum >> 16),
                                  std::uint8_t(checksum >> 24)};
  std::ofstream out(PluginsChecksumPath(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes), 4);
  // Flushing before the test lets a failed write show in the result; a stream that could not be
  // opened gives false as well.
  return bool(out.flush());
}

bool SyncCustomPluginsFromServer(std::int64_t length, std::uint32_t checksum) {
  namespace fs = std::filesystem;
  SetUpPlugInFolders();
  if (length <= 0 || !PluginsChecksumDiffers(checksum)) return false;
  bool complete = false;
  CFile* archive = FetchFileFromServer(nullptr, length, kServerOpDownloadFile, nullptr, false, kFetchingPluginsMessage,
                                       nullptr, &complete);
  if (!archive) return false;
  const std::string archivePath = archive->GetPath();
  // Extracted aside: a broken or partial archive leaves the installed plug-ins alone.
  const std::string staging = FreshDataFolder("Custom Plug-Ins from server");
  // Each step below runs only while error is noErr, so an incomplete archive is not opened. The
  // downloaded file is deleted whether or not the steps worked.
  OSErr error = complete ? noErr : OSErr(eofErr);
  if (error == noErr && staging.empty()) error = OSErr(ioErr);
  if (error == noErr) error = archive->Open(GENERIC_READ);
  if (error == noErr) {
    CXDataFile destination(staging.c_str());
    error = ExtractGzipArchive(archive, &destination, 0, false, false);
    archive->Close();
  }
  archive->Delete();
  archive->Dispose();
  const fs::path data(ProgramDataFolderSpec().GetPathString());
  const fs::path extracted = fs::path(staging) / kCustomPlugInsName;
  std::error_code fsError;
  // An archive that extracts but lacks the expected folder is refused too, before the installed
  // folder is touched.
  if (error == noErr && !fs::is_directory(extracted, fsError)) error = OSErr(fnfErr);
  if (error != noErr) {
    LogMessage("[ERROR] the custom plug-ins from the server could not be installed (%d)", int(error));
    if (!staging.empty()) fs::remove_all(staging, fsError);
    return false;
  }
  const fs::path installed = data / kCustomPlugInsName;
  const bool replace = HeadlessFlag || BooleanPreference("clob");
  if (replace || !fs::exists(installed, fsError)) {
    // The old folder steps aside first and comes back when the new one cannot take its
    // place; the windowed program keeps the last one replaced beside it, the command-line
    // program drops it.
    const fs::path old = HeadlessFlag ? fs::path(staging) / "replaced" : data / (std::string(kCustomPlugInsName) + " (replaced)");
    // What an earlier replacement left here has to go first, since a rename cannot take the place
    // of a folder that has content.
    fs::remove_all(old, fsError);
    if (fs::exists(installed, fsError)) fs::rename(installed, old, fsError);
    if (!fsError) fs::rename(extracted, installed, fsError);
    if (fsError) {
      std::error_code ignored;
      if (fs::exists(old, ignored)) fs::rename(old, installed, ignored);
    }
  } else {
    // Files of the same name are overwritten, and files that only this computer has stay.
    fs::copy(extracted, installed, fs::copy_options::recursive | fs::copy_options::overwrite_existing, fsError);
  }
  // Taken before staging is removed, because that call reuses fsError and would overwrite the
  // outcome.
  const bool done = !fsError;
  if (!done) LogMessage("[ERROR] the custom plug-ins from the server could not be put in place: %s", fsError.message().c_str());
  fs::remove_all(staging, fsError);
  SetUpPlugInFolders();
  // Stored only after success, so that a failed installation does not pass for an up-to-date one
  // at the next sync.
  return done && StorePluginsChecksum(checksum);
}

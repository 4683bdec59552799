#include "server/document_files.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/base64.h"
#include "foundation/compression.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "platform/progress.h"
#include "server/server_client_state.h"
#include "server/server_op_code.h"
#include "server/server_operation.h"
#include "storage/scratch_file.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"

namespace {

constexpr std::int64_t kProgressThreshold = 4194304;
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
    if (error != noErr) file->Delete();
  }
  if (error == noErr) return file;
  LogMessage("[ERROR] could not make %s for the download (%d)", path, int(error));
  file->Dispose();
  return nullptr;
}

// Ends the progress window when the transfer opened it, however the transfer ends.
struct ProgressScope {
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
  const std::int64_t chunk = std::max(length / (output ? 100 : 200), output ? kMinimumOutputChunk : kMinimumChunk);
  std::uint64_t writeAt = 0;
  if (existing) existing->GetLength64(&writeAt);
  std::int64_t offset = 0;
  bool whole = true;
  std::string bytes;
  bytes.reserve(std::size_t(std::min(chunk, length)));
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
  gServerClient.resourceFetched = true;
  bool complete = false;
  auto* file = static_cast<CXDataFile*>(FetchFileFromServer(nullptr, gServerClient.resourceListSize,
                                                            kServerOpDownloadResourceFile, nullptr, false,
                                                            kFetchingSettingsMessage, nullptr, &complete));
  if (!file) return nullptr;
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

CXDataFile* GetDocumentResourceFile() {
  if (CXDataFile* fetched = FetchServerResourceFile()) return fetched;
  return CurrentDocumentFile;
}

/*
 * Reads an archive piece by piece and sends each piece as one request, waiting for the reply
 * before going on. The first reply supplies the session that the later requests carry, and the
 * offset moves only after a chunk is accepted. A refusal, a stop or a read failure returns at
 * once, and the progress window closes on each of these paths.
 */
#include "server/document_upload.h"

#include <algorithm>
#include <fstream>
#include <memory>

#include "foundation/base64.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "platform/progress.h"
#include "platform/ui_port.h"
#include "server/server_op_code.h"
#include "server/server_operation.h"

namespace {

constexpr std::size_t kSessionMax = 255;
constexpr std::size_t kReasonMax = 255;
// Archives of more bytes count in tens, so that their range fits the bar's.
constexpr std::int64_t kLargeUpload = std::int64_t(1) << 30;

// The progress window of the upload, stoppable, closed however the upload ends.
struct ProgressScope {
  explicit ProgressScope(std::int32_t maximum) {
    StartProgress(kUploadingMessage, maximum, 0);
    if (gProgress) gProgress->mStoppable = true;
  }
  ~ProgressScope() { EndProgress(); }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;
};

// Offset 0 alone decides that this is the first chunk, which carries the log-in, name and total;
// later ones carry only the session. The caller reads the reply from the returned request.
std::unique_ptr<ServerOperation> SendChunk(const DocumentUpload& upload, const std::string& session, bool replace,
                                           std::int64_t total, std::int64_t offset, const std::string& bytes) {
  auto request = std::make_unique<ServerOperation>(kServerOpUploadDocument);
  if (offset == 0) {
    request->AddParamHexText("user", upload.serverUser);
    request->AddParamHexText("password", upload.passwordDigest);
    request->AddParamHexText("name", upload.name);
    request->AddParamInt64("total", total);
    request->AddParamInt("replace", replace ? 1 : 0);
  } else {
    request->AddParamHexText("session", session);
  }
  request->AddParamInt64("offset", offset);
  request->AddParamInt("bytes", std::int32_t(bytes.size()));
  request->AddParamString("file_data", Base64EncodeString(bytes));
  request->DoRequest();
  return request;
}

}  // namespace

EUploadOutcome SendDocumentToServer(const DocumentUpload& upload) {
  // Opened at its end, so that tellg gives the size. A file that cannot be opened counts as 0
  // bytes and is turned away with the empty ones.
  std::ifstream archive(upload.archivePath, std::ios::binary | std::ios::ate);
  const std::int64_t total = archive ? std::int64_t(archive.tellg()) : 0;
  if (total <= 0) {
    LogMessage("[ERROR] could not read %s for the upload", upload.archivePath.c_str());
    return EUploadOutcome::kCancelled;
  }
  // An archive of 3,000,000,000 bytes would overflow the bar's 32 bits; in tens its maximum is
  // 300,000,000. SetValue below must use the same divisor.
  const std::int64_t divisor = total > kLargeUpload ? 10 : 1;
  ProgressScope progress(std::int32_t(total / divisor));
  std::string session;
  std::string bytes;
  bool replace = false;
  for (std::int64_t offset = 0; offset < total;) {
    bytes.resize(std::size_t(std::min(kUploadChunkBytes, total - offset)));
    // Needed when the first chunk is sent again: the read has already moved past it, and offset is
    // still 0.
    archive.seekg(offset);
    if (!archive.read(bytes.data(), std::streamsize(bytes.size()))) {
      LogMessage("[ERROR] could not read %s for the upload", upload.archivePath.c_str());
      return EUploadOutcome::kCancelled;
    }
    const auto reply = SendChunk(upload, session, replace, total, offset, bytes);
    if (reply->GetResponseLong("ok") != 1) {
      const std::int32_t error = reply->GetResponseLong("err");
      // The question comes once. If the server gives the same error with replace already set, it
      // is treated as a refusal.
      if (error == kUploadNameExists && offset == 0 && !replace) {
        if (DoAlert("Replace existing file?", "A document with the same name already exists. Do you want to overwrite it?",
                    0, nullptr, "Yes", "No", nullptr, 0) != 1)
          return EUploadOutcome::kDeclined;
        replace = true;
        continue;
      }
      std::string reason;
      reply->GetResponseString("reason", reason);
      LogMessage("[ERROR] upload failed. Error code = %d", int(error));
      DoAlert("Could not upload file", CutUTF8(reason, kReasonMax).c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
      return EUploadOutcome::kRefused;
    }
    if (offset == 0) session = CutUTF8(reply->GetResponseHexString("session"), kSessionMax);
    offset += std::int64_t(bytes.size());
    if (gProgress) gProgress->SetValue(std::int32_t(offset / divisor));
    // A stop pressed during the last chunk is ignored, because the server has the whole document
    // by then.
    if (offset < total && gProgress && gProgress->mStop) {
      LogMessage("[ERROR] upload stopped at %lld of %lld bytes", static_cast<long long>(offset),
                 static_cast<long long>(total));
      return EUploadOutcome::kCancelled;
    }
  }
  return EUploadOutcome::kUploaded;
}

#include "server/standin/standin_uploads.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "documents/gzip_archive.h"
#include "foundation/base64.h"
#include "foundation/password_utils.h"
#include "server/server_document_peer_test_util.h"
#include "storage/file.h"
#include "storage/x_data_file.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int32_t kNameExists = -48;
constexpr std::int32_t kBadChunk = -50;
constexpr std::int32_t kNotAllowed = -5000;
constexpr std::int32_t kDiskFull = -34;
constexpr std::int32_t kBadArchive = -39;
// The most a chunk holds, and a document the stand-in takes.
constexpr std::int64_t kChunkMax = 131072;
constexpr std::int64_t kTotalMax = std::int64_t(1) << 31;

// A name that stays a file of the folder: no separator, no control byte, not hidden, not
// "." or "..".
bool PlainFileName(const std::string& name) {
  if (name.empty() || name.size() > 255 || name[0] == '.') return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == '/' || c == '\\' || c == ':') return false;
  return true;
}

std::int64_t Number(const wire_test::PeerRequest& r, const char* name) {
  const std::string text = r.Get(name);
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  return text.empty() || *end != 0 ? -1 : value;
}

}  // namespace

struct CStandInUploads::SSession {
  std::string id, name, staging;
  std::int64_t total = 0, received = 0;
  bool replace = false;
};

CStandInUploads::CStandInUploads(std::string folder, std::string user, const std::string& password)
    : mFolder(std::move(folder)), mUser(std::move(user)), mDigest(HashPasswordMD5Hex(password)) {
  std::error_code ignored;
  fs::create_directories(PluginsFolder(), ignored);
}

CStandInUploads::~CStandInUploads() { Abandon(); }

std::string CStandInUploads::Refuse(std::int32_t error, const std::string& reason) {
  Abandon();
  return wire_test::Line("ok", "0") + wire_test::Line("err", std::to_string(error)) + wire_test::Line("reason", reason);
}

void CStandInUploads::Abandon() {
  if (!mSession) return;
  std::error_code ignored;
  fs::remove(mSession->staging, ignored);
  fs::remove_all(mSession->staging + ".d", ignored);
  mSession.reset();
}

std::string CStandInUploads::Answer(const wire_test::PeerRequest& r) {
  return r.Get("session") == "<missing>" ? First(r) : Later(r);
}

std::string CStandInUploads::First(const wire_test::PeerRequest& r) {
  Abandon();
  if (HexToString(r.Get("user").c_str()) != mUser || HexToString(r.Get("password").c_str()) != mDigest)
    return Refuse(kNotAllowed, "Incorrect user name or password");
  const std::string name = HexToString(r.Get("name").c_str());
  if (!PlainFileName(name)) return Refuse(kNotAllowed, "The document's name is not allowed");
  const std::int64_t total = Number(r, "total");
  if (total <= 0 || total > kTotalMax) return Refuse(kBadChunk, "The document's size is not allowed");
  const bool replace = r.Get("replace") == "1";
  if (fs::exists(mFolder + "/" + name) && !replace) return Refuse(kNameExists, "A document of that name exists");
  mSession = std::make_unique<SSession>();
  mSession->id = "upload-" + std::to_string(++mSessions);
  mSession->name = name;
  mSession->staging = mFolder + "/." + mSession->id;
  mSession->total = total;
  mSession->replace = replace;
  return Take(r);
}

std::string CStandInUploads::Later(const wire_test::PeerRequest& r) {
  if (!mSession || HexToString(r.Get("session").c_str()) != mSession->id) return Refuse(kBadChunk, "No such upload");
  return Take(r);
}

std::string CStandInUploads::Take(const wire_test::PeerRequest& r) {
  SSession& session = *mSession;
  const std::int64_t offset = Number(r, "offset"), count = Number(r, "bytes");
  if (offset != session.received || count <= 0 || count > kChunkMax || offset + count > session.total)
    return Refuse(kBadChunk, "The chunk does not follow the last one");
  const std::string text = r.Get("file_data");
  const std::string bytes = Base64DecodeString(text.data(), text.size());
  if (std::int64_t(bytes.size()) != count) return Refuse(kBadChunk, "The chunk's data is not its size");
  if (refuseBeyond >= 0 && offset + count > refuseBeyond) return Refuse(kDiskFull, "The server's disk is full");
  {
    std::ofstream out(session.staging, std::ios::binary | (offset == 0 ? std::ios::trunc : std::ios::app));
    if (!out.write(bytes.data(), std::streamsize(bytes.size()))) return Refuse(kDiskFull, "The server's disk is full");
  }
  session.received += count;
  std::string reply = wire_test::Line("ok", "1");
  if (offset == 0) reply += wire_test::Line("session", wire_test::Hex(session.id));
  if (session.received < session.total) return reply;
  // Whole: the archive's document, the one file at its top, goes into the folder.
  const std::string unpacked = session.staging + ".d";
  fs::create_directories(unpacked);
  OSErr extracted = kBadArchive;
  {
    CDataFile archive(session.staging.c_str());
    CXDataFile target(unpacked.c_str());
    if (archive.Open(GENERIC_READ) == noErr) extracted = ExtractGzipArchive(&archive, &target, 0, false, false);
  }
  std::string document;
  if (extracted == noErr) {
    for (const fs::directory_entry& entry : fs::directory_iterator(unpacked)) {
      if (!entry.is_regular_file()) continue;
      if (!document.empty()) return Refuse(kBadArchive, "The upload holds more than one document");
      document = entry.path().string();
    }
  }
  if (document.empty()) return Refuse(kBadArchive, "The upload holds no document");
  std::error_code failed;
  fs::rename(document, mFolder + "/" + session.name, failed);
  if (failed) return Refuse(kDiskFull, "The document could not be kept");
  Abandon();
  return reply;
}

std::string CStandInUploads::Plugins(const wire_test::PeerRequest& r) {
  constexpr int kNoPluginsFolder = 1, kNotAnArchive = 2;
  const std::string kept = PluginsFolder();
  if (!fs::is_directory(kept)) return wire_test::Line("err", std::to_string(kNoPluginsFolder));
  const std::string bytes = HexToString(r.Get("file_data").c_str());
  const std::int64_t count = Number(r, "bytes");
  if (Number(r, "offset") != 0 || count <= 0 || count != Number(r, "total") || std::int64_t(bytes.size()) != count)
    return wire_test::Line("err", std::to_string(kNotAnArchive));
  // The whole folder is unpacked apart and takes the kept one's place only when complete.
  const bool whole = r.Get("#clobber") == "1";
  const std::string archivePath = mFolder + "/.plugins-upload", target = whole ? kept + ".new" : kept;
  std::error_code ignored;
  if (whole) fs::remove_all(target, ignored);
  fs::create_directories(target, ignored);
  std::ofstream(archivePath, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
  OSErr extracted = kBadArchive;
  {
    CDataFile archive(archivePath.c_str());
    CXDataFile destination(target.c_str());
    if (archive.Open(GENERIC_READ) == noErr) extracted = ExtractGzipArchive(&archive, &destination, 0, false, false);
  }
  fs::remove(archivePath, ignored);
  if (extracted != noErr) {
    if (whole) fs::remove_all(target, ignored);
    return wire_test::Line("err", std::to_string(kNotAnArchive));
  }
  if (whole) {
    fs::remove_all(kept, ignored);
    fs::rename(target, kept, ignored);
  }
  return wire_test::Line("err", "0");
}

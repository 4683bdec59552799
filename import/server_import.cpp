/*
 * Has the server run an import and brings back its result. ImportTextWithMap packs the source and
 * the map into one request, then polls until the server reports that it is done and reads the
 * outcome from the last poll. Rejected lines are cut out of the error text and go through
 * AppendRejectedRecord into a file, which is opened at the first such line; its path can be had
 * once CloseRejectedRecords has run. The open file and the last path are shared by the whole
 * process, so each import removes the rejected lines of the one before.
 */
#include "import/server_import.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "documents/document_hooks.h"
#include "documents/global.h"
#include "foundation/app_flags.h"
#include "foundation/base64.h"
#include "foundation/compression.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "platform/progress.h"
#include "platform/ui_port.h"
#include "records/sub_file.h"
#include "script/builtins/script_sandbox.h"
#include "server/client_connection.h"
#include "server/server_client_state.h"
#include "server/server_operation.h"
#include "server/traffic_stats.h"
#include "storage/file_spec.h"
#include "storage/file_spec_io.h"
#include "storage/special_folders.h"

namespace {

constexpr char kImportMapFileType[] = "IMPO";
// The data, Base64 of the deflated source, must stay below this many characters.
constexpr std::size_t kMaximumUpload = 29999001;
constexpr int kPollEvery = 5;
constexpr int kPollSleepMs = 70;

// The rejected-records file of the running import (one per process).
struct RejectedFile {
  std::string path;
  std::FILE* file = nullptr;
};
// Null while no file is open. An entry is put here only after fopen succeeded, so code that finds
// one can use its file without a check.
std::unique_ptr<RejectedFile>& Rejected() {
  static std::unique_ptr<RejectedFile> rejected;
  return rejected;
}
// The file the last import wrote, deleted when the next one starts.
std::string& LastRejectedPath() {
  static std::string path;
  return path;
}

// The map's bytes when the map text names a file (a path, else a name in the Import Maps
// folder); "" when neither holds anything.
std::string MapFileBytes(const std::string& mapText) {
  std::string bytes = ReadFileToStringAtPath(mapText);
  // An empty file counts as not found, and the name is then tried in the folder.
  if (!bytes.empty()) return bytes;
  Str255 name;
  StringToPStr(mapText, name);
  CFileSpec inFolder;
  if (inFolder.SpecifyInMagicFolder(kMagicImportMaps, name, kMagicMustExist) &&
      inFolder.Exists(MakeFourCharCode(kImportMapFileType)))
    bytes = ReadFileToString(inFolder);
  return bytes;
}

// True for map texts that go to the server as they stand; others are loaded here and sent as
// bytes. ":Sales" is sent as it is, while "Sales" is looked for as a file.
bool SentByName(const std::string& mapText) {
  return mapText.empty() || mapText == "xml" || mapText[0] == ':' || mapText[0] == '<';
}

}  // namespace

bool ShouldImportOnServer() {
  if (!DocumentHooks().IsServerClient() || !gServerConnection) return false;
  // The version check is a hook that may not be set; without it the server counts as too old.
  if (!gServerVersionAtLeast || !gServerVersionAtLeast("7.1.8b3")) return false;
  if (gNoRemoteMode) return false;
  // 1 forces the upload and 2 forbids it; with other values the measured round trip decides.
  // Neither setting overrides the conditions above.
  if (gServerImportUpload == 1) return true;
  if (gServerImportUpload == 2) return false;
  return gTrafficStats.active && gTrafficStats.AverageRoundTrip() > 6;
}

void AppendRejectedRecord(const std::string& line) {
  std::unique_ptr<RejectedFile>& rejected = Rejected();
  if (!rejected) {
    Str255 name;
    StringToPStr(kRejectedRecordsFileName, name);
    CFileSpec spec;
    spec.SpecifyInMagicFolder(kMagicDocuments, name, kMagicMayBeNew);
    auto made = std::make_unique<RejectedFile>();
    made->path = spec.GetPathString();
    std::remove(made->path.c_str());
    made->file = std::fopen(made->path.c_str(), "w+b");
    // Nothing is stored when the file cannot be opened, so this line is dropped and the next
    // rejected one tries again.
    if (!made->file) {
      std::remove(made->path.c_str());
      return;
    }
    rejected = std::move(made);
  }
  std::fwrite(line.data(), 1, line.size(), rejected->file);
  std::fputc('\r', rejected->file);
}

std::string LastRejectedRecordsPath() { return LastRejectedPath(); }

// Without an open file this changes nothing, so it can be called at the start and at the end of an
// import.
void CloseRejectedRecords() {
  std::unique_ptr<RejectedFile>& rejected = Rejected();
  if (!rejected) return;
  std::fclose(rejected->file);
  LastRejectedPath() = rejected->path;
  rejected.reset();
}

void SplitRejectedLines(std::string& text, bool keep) {
  static constexpr char kTag[] = "[REJECTED]";
  std::string kept;
  std::size_t start = 0;
  while (start < text.size()) {
    // A CR ends lines when the rest holds one, else an LF; an LF after the CR goes with it.
    std::size_t end = text.find('\r', start);
    if (end == std::string::npos) end = text.find('\n', start);
    if (end == std::string::npos) {
      kept += text.substr(start);
      break;
    }
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    // The tag is ten characters long, which is what substr(10) takes off: "[REJECTED]A,1" is
    // written as "A,1". With keep false the line is just dropped.
    if (line.size() >= 10 && line.find(kTag) != std::string::npos) {
      if (keep) AppendRejectedRecord(line.substr(10));
      continue;
    }
    kept += line + "\r\n";
  }
  text = std::move(kept);
}

bool ImportTextWithMap(const std::string& sourcePath, const std::string& mapText, std::string& out,
                       const ServerImportOptions& options) {
  // The rejected lines of an earlier import go.
  CloseRejectedRecords();
  // The close comes first because it moves the path of a file still open into LastRejectedPath, so
  // that this removes that file too.
  if (!LastRejectedPath().empty()) std::remove(LastRejectedPath().c_str());
  LastRejectedPath().clear();
  ServerOperation request(102);
  const std::string data = ReadFileToStringAtPath(sourcePath);
  if (data.empty()) {
    LogMessage("[ERROR] could not read text for upload");
    return false;
  }
  std::string encoded = Base64EncodeString(compress_bytes_to_string(data.data(), data.size()));
  // The limit is on the encoded text. Base64 makes 4 characters of 3 bytes, so about 22.5 million
  // deflated bytes fit, whatever the size of the source file.
  if (encoded.size() >= kMaximumUpload) {
    DoAlert("File too large to import over high latency network", "Try breaking the file into smaller chunks", 0,
            nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return false;
  }
  request.AddParamString("data", encoded);
  encoded.clear();
  if (SentByName(mapText)) {
    request.AddParamString("#mapname", mapText);
  } else {
    const std::string map = MapFileBytes(mapText);
    if (map.empty()) {
      out = "Import map could not be loaded";
      return false;
    }
    request.AddParamString("#mapfile", HexEncodeBytes(map.data(), map.size()));
  }
  if (options.update) request.AddParamInt("#update", 1);
  if (options.returnSequence) request.AddParamInt("#return_seq", 1);
  if (options.post) request.AddParamInt("#post", 1);
  if (options.discard) request.AddParamInt("#discard", 1);
  if (options.sequenceNumber != 0) request.AddParamInt64("#seqnum", options.sequenceNumber);
  // The date order and separator of this machine go along, since those of the server may differ.
  request.AddParamString("#dateorder", std::string(1, LocaleDateOrder()));
  if (!DateSeparator) FindDateSeparator();
  request.AddParamInt("#datesep", DateSeparator);

  StartIndeterminateProgress(0);
  // Its destructor ends the progress display on every way out of the function from here on.
  struct EndsProgress {
    ~EndsProgress() { EndProgress(); }
  } ending;
  request.DoRequest();
  std::unique_ptr<ServerOperation> last;
  for (int pass = 1;; ++pass) {
    // Polls on passes 2, 7, 12 and so on, about 350 ms of sleep apart. The passes between them
    // keep the progress moving and notice Stop within one sleep.
    if (pass % kPollEvery == 2) {
      auto poll = std::make_unique<ServerOperation>(103);
      poll->AddParamInt("wait", 1);
      poll->DoRequest();
      const bool done = poll->GetResponseLong("done") != 0;
      // Kept beyond the loop because the outcome is read from the poll that reported done.
      last = std::move(poll);
      if (done) break;
    }
    // Stop ends the wait (the server's run is not waited for).
    if (gProgress && gProgress->mStop) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollSleepMs));
    StepProgress();
  }
  // A Stop noticed here wins even when the last poll reported done; the result is then not taken.
  if ((gProgress && gProgress->mStop) || !last) {
    out = "Import stopped by user";
    return false;
  }
  const bool ok = last->GetResponseLong("ok") != 0;
  std::string errors = ok ? std::string() : last->GetResponseHexString("error");
  out = ok ? last->GetResponseHexString("result") : errors;
  // After a failure errors and out hold the same text. This call alone writes the rejected lines
  // to the file; the next one only drops them from out, so none is written twice.
  SplitRejectedLines(errors, true);
  SplitRejectedLines(out, false);
  CloseRejectedRecords();
  // The log is written after a success as well, then with an empty text.
  if (options.errorLog && !HeadlessFlag) {
    Str255 name;
    StringToPStr("Scripted Import Error Log.txt", name);
    CFileSpec log;
    if (log.SpecifyInMagicFolder(kMagicCustomScripts, name, kMagicMayBeNew)) WriteStringToFile(errors, log);
  }
  return ok;
}

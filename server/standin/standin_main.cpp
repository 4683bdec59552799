// The loopback stand-in of a server that holds one document, as a program of its own, so
// that the server's copy of the books lives apart from the client's: it opens its copy of
// a document, listens on 127.0.0.1 (over TLS when given a certificate), logs one user in,
// and answers the client's requests as the server does, the document's work done by the
// program's own operations on its copy (standin_document.h).
//
// With the test that starts it (server/standin_server_test_util.h):
//   arguments  --document PATH --user NAME --password TEXT --log PATH
//              [--cert PEM --key PEM] [--version TEXT] [--document-login NAME:PASSWORD]
//              [--listed-name NAME]: the user the stand-in opens a password-protected
//              document as, and the name the server lists the document under (its file
//              name when not given; a hosting folder's "folder/name")
//   output     "ready PORT" once it listens (PORT takes the log-ins), or "failed ..." and
//              the status 2 when the document does not open
//   input      "quit" (or the end of the input) closes the document, saving it, and ends
//              the program with status 0; "mutex NAME" has another user hold the named
//              mutex, answered "held"; "shared NAME VALUE" has another user change a
//              shared value (op 68's names), answered "shared"; "lockedby NAME" has
//              user NAME hold every record and selection lock from then on ("lockedby"
//              alone: nobody), answered "lockedby"; "message HEADING<TAB>TEXT" has
//              another user broadcast a message, which the next reply carries to the
//              client as its "#sb:heading" and "#sb:message", answered "message";
//              "refuseupload N" has the disk fill up once an upload passes N bytes,
//              answered "refuseupload"; "delay N" makes every answer of the document's
//              connection wait N milliseconds (a slow link), answered "delay";
//              "long N" answers "long VALUE", the document globals' long N as the
//              stand-in's copy holds it; "settings USER" answers "settings COUNT", the
//              bytes of the settings (op 76) the stand-in keeps for that user's initials
//   uploads    a document uploaded whole (op 3 on the listening port) is kept beside the
//              served one under its name; custom plug-ins uploaded (op 78) are kept in
//              "Plugins" beside it (standin_uploads.h)
//   log        one line per request of the document's connection and per upload chunk, in order: its pairs
//              as "name=value" separated by tabs, each value cut to 256 bytes with tab,
//              line feed and backslash written \t, \n and \\
//
// The users list's "Logged In" column reads "Connected" for the user the session logged in
// as, the server's wording for who is connected.
//
// The document's resources are handed out as the server keeps them, a resource file of
// their own (op 65), so that the client has its settings resources.
//
// Every request is answered on the main thread, which holds the document; the peers'
// threads hand their requests over and wait.
#include <openssl/ssl.h>
#include <poll.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>

#include "app/composition_root.h"
#include "documents/document_login.h"
#include "documents/document_open.h"
#include "documents/global.h"
#include "foundation/app_flags.h"
#include "foundation/server_op_codes.h"
#include "records/login.h"
#include "script/compiler/script_name_tables.h"
#include "script/parser.h"
#include "server/selection_peer_test_util.h"
#include "server/server_document_peer_test_util.h"
#include "server/standin/standin_document.h"
#include "server/standin/standin_uploads.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"

namespace {

struct SArguments {
  std::string document, user, password, log, cert, key, version = "9.2.3", documentLogin, listedName;
};

bool ParseArguments(int argc, char** argv, SArguments& out) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i], value = argv[i + 1];
    if (name == "--document") out.document = value;
    else if (name == "--user") out.user = value;
    else if (name == "--password") out.password = value;
    else if (name == "--log") out.log = value;
    else if (name == "--cert") out.cert = value;
    else if (name == "--key") out.key = value;
    else if (name == "--version") out.version = value;
    else if (name == "--document-login") out.documentLogin = value;
    else if (name == "--listed-name") out.listedName = value;
    else return false;
  }
  return !out.document.empty() && !out.user.empty() && !out.log.empty();
}

// Hands work from the peers' threads to the main thread, one job at a time.
class CMainThreadJobs {
 public:
  // Runs job on the main thread and waits for its answer.
  bool Run(const std::function<bool()>& job) {
    std::unique_lock<std::mutex> lock(mMutex);
    mReady.wait(lock, [this] { return !mJob || mStopping; });
    if (mStopping) return false;
    mJob = &job;
    mDone = false;
    mReady.notify_all();
    mReady.wait(lock, [this] { return mDone || mStopping; });
    const bool answer = mDone && mAnswer;
    mJob = nullptr;
    mReady.notify_all();
    return answer;
  }
  // No more jobs: a request that waits is left to the peer's own answers.
  void Stop() {
    std::lock_guard<std::mutex> lock(mMutex);
    mStopping = true;
    mReady.notify_all();
  }
  // On the main thread: runs the waiting job, if one comes within the wait.
  void RunWaiting(int milliseconds) {
    std::unique_lock<std::mutex> lock(mMutex);
    if (!mReady.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return mJob && !mDone; })) return;
    const std::function<bool()>* job = mJob;
    lock.unlock();
    const bool answer = (*job)();
    lock.lock();
    mAnswer = answer;
    mDone = true;
    mReady.notify_all();
  }

 private:
  std::mutex mMutex;
  std::condition_variable mReady;
  const std::function<bool()>* mJob = nullptr;
  bool mDone = false;
  bool mAnswer = false;
  bool mStopping = false;
};

std::string Escaped(const std::string& value) {
  std::string out;
  for (char c : value.substr(0, 256)) {
    if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out;
}

void LogRequest(std::ofstream& log, const wire_test::PeerRequest& r) {
  std::string line;
  for (const auto& [name, value] : r.pairs) line += (line.empty() ? "" : "\t") + name + "=" + Escaped(value);
  log << line << "\n";
  log.flush();
}

// The lines of the input so far: false at its end or at the line "quit"; "mutex NAME" has
// another user hold the named mutex, answered "held"; "shared NAME VALUE" has another user
// change a shared value, answered "shared"; "stale N" makes N clients that went away,
// answered "stale"; "lockedby NAME" has another user hold every lock, answered "lockedby";
// "message HEADING<TAB>TEXT" has another user broadcast a message, answered "message";
// "refuseupload N" refuses uploads past N bytes, answered "refuseupload"; "delay N" slows
// every answer by N milliseconds, answered "delay"; "long N" and "settings USER" answer
// what the stand-in holds.
bool ReadCommands(std::string& pending, wire_test::ServerDocumentPeer& peer, CStandInDocument& work,
                  wire_test::SelectionPeer& selections, CStandInUploads& uploads) {
  pollfd input = {STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, 0) != 1) return true;
  char buffer[256];
  const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
  if (got <= 0) return false;
  pending.append(buffer, std::size_t(got));
  for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
    const std::string line = pending.substr(0, end);
    pending.erase(0, end + 1);
    if (line == "quit") return false;
    if (line.rfind("mutex ", 0) == 0) {
      peer.HoldMutex(line.substr(6));
      std::printf("held\n");
      std::fflush(stdout);
    }
    if (line.rfind("shared ", 0) == 0) {
      const std::size_t blank = line.find(' ', 7);
      work.SetSharedVariable(line.substr(7, blank - 7), blank == std::string::npos ? 0 : std::atoi(line.c_str() + blank + 1));
      std::printf("shared\n");
      std::fflush(stdout);
    }
    if (line == "lockedby" || line.rfind("lockedby ", 0) == 0) {
      selections.lockedBy = line.size() > 9 ? line.substr(9) : std::string();
      std::printf("lockedby\n");
      std::fflush(stdout);
    }
    if (line.rfind("message ", 0) == 0) {
      const std::string rest = line.substr(8);
      const std::size_t tab = rest.find('\t');
      const std::string heading = rest.substr(0, tab), text = tab == std::string::npos ? "" : rest.substr(tab + 1);
      peer.AddToNextReply(wire_test::Line("#sb:heading", wire_test::Hex(heading)) +
                          wire_test::Line("#sb:message", wire_test::Hex(text)));
      std::printf("message\n");
      std::fflush(stdout);
    }
    if (line.rfind("refuseupload ", 0) == 0) {
      uploads.refuseBeyond = std::atoll(line.c_str() + 13);
      std::printf("refuseupload\n");
      std::fflush(stdout);
    }
    if (line.rfind("delay ", 0) == 0) {
      peer.answerDelayMs = std::atoi(line.c_str() + 6);
      std::printf("delay\n");
      std::fflush(stdout);
    }
    if (line.rfind("long ", 0) == 0) {
      std::printf("long %d\n", gGlobal ? int(gGlobal->Long(std::atoi(line.c_str() + 5))) : 0);
      std::fflush(stdout);
    }
    if (line.rfind("settings ", 0) == 0) {
      std::printf("settings %zu\n", peer.UserSettingsOf(line.substr(9)).size());
      std::fflush(stdout);
    }
    if (line.rfind("stale ", 0) == 0) {
      peer.staleClients = std::atoi(line.c_str() + 6);
      std::printf("stale\n");
      std::fflush(stdout);
    }
  }
  return true;
}

// The server's wording of the users list's "Logged In" column: a server knows which of the
// document's users are connected, here the one user its session logged in as.
wire_test::ServerDocumentPeer* sServedPeer = nullptr;
std::string ConnectedUserStatus(const std::string& name) {
  return sServedPeer ? sServedPeer->LoggedInText(name) : std::string();
}

}  // namespace

// The bytes of a resource file holding the open document's resources, made beside path.
std::string DocumentResourceFileBytes(const std::string& path) {
  if (!CurrentDocumentFile || !CurrentDocumentFile->resourceMap) return "";
  const std::string at = path + ".resources";
  std::filesystem::remove(at);
  {
    CXDataFile file(at.c_str());
    if (file.Create(kCreatorCode, MakeFourCharCode("BVD8"), false) != noErr || file.Open(GENERIC_READ | GENERIC_WRITE) != noErr)
      return "";
    file.ResetResourceMap();
    Handle blob = CurrentDocumentFile->resourceMap->WriteTo(MakeFourCharCode("BVD8"));
    if (blob) {
      file.resourceMap->ReadFrom(blob);
      DisposeHandle(blob);
    }
    file.WriteResourceMap(MakeFourCharCode("BVD8"));
    file.Close();
  }
  std::ifstream in(at, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::filesystem::remove(at);
  return bytes;
}

int main(int argc, char** argv) {
  SArguments arguments;
  if (!ParseArguments(argc, argv, arguments)) {
    std::printf("failed: usage: --document PATH --user NAME --password TEXT --log PATH [--cert PEM --key PEM]\n");
    return 2;
  }
  HeadlessFlag = true;
  InstallProgramServices();
  MakeParser();
  // The built-in functions of the expressions a client sends (list columns, sums, Val), as
  // a server knows them.
  InitScriptNameTables();
  if (const std::size_t colon = arguments.documentLogin.find(':'); colon != std::string::npos)
    SetLoginCredentials(arguments.documentLogin.substr(0, colon), arguments.documentLogin.substr(colon + 1));
  const DocumentOpenOutcome opened = OpenDocument(arguments.document.c_str(), OpenDocumentOptions());
  if (!opened.opened) {
    std::printf("failed: %d %s\n", int(opened.code), opened.message.c_str());
    return 2;
  }
  SSL_CTX* tls = nullptr;
  if (!arguments.cert.empty()) {
    tls = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate_chain_file(tls, arguments.cert.c_str());
    SSL_CTX_use_PrivateKey_file(tls, arguments.key.c_str(), SSL_FILETYPE_PEM);
  }
  std::ofstream log(arguments.log, std::ios::app);
  CMainThreadJobs jobs;
  {
    wire_test::SelectionPeer selections;
    CStandInDocument work(selections);
    CStandInUploads uploads(std::filesystem::path(arguments.document).parent_path().string(), arguments.user,
                            arguments.password);
    const std::string name = arguments.listedName.empty()
                                 ? std::filesystem::path(arguments.document).filename().string()
                                 : arguments.listedName;
    wire_test::ServerDocumentPeer peer(name, arguments.user, arguments.password, tls);
    peer.serverVersion = arguments.version;
    peer.files[65] = DocumentResourceFileBytes(arguments.log);
    work.sessionInitials = [&peer] { return peer.SessionInitials(); };
    sServedPeer = &peer;
    SetLoginStatusRoutine(&ConnectedUserStatus);
    // Asked for only once the job that made it has ended, while the peer waits for it.
    work.spoolOutput = [&peer](const std::string& bytes) { peer.files[84] = bytes; };
    peer.work = [&](const wire_test::PeerRequest& r, std::string& reply) {
      LogRequest(log, r);
      if (r.Get("op_code") == std::to_string(kServerOpUploadPlugins)) {
        return jobs.Run([&] {
          reply = uploads.Plugins(r);
          return true;
        });
      }
      return jobs.Run([&] { return work.Answer(r, reply); });
    };
    peer.listeningWork = [&](const wire_test::PeerRequest& r, std::string& reply) {
      if (r.Get("op_code") != "3") return false;
      LogRequest(log, r);
      return jobs.Run([&] {
        reply = uploads.Answer(r);
        return true;
      });
    };
    std::printf("ready %d\n", int(peer.Port()));
    std::fflush(stdout);
    std::string pending;
    while (ReadCommands(pending, peer, work, selections, uploads)) jobs.RunWaiting(20);
    jobs.Stop();
    SetLoginStatusRoutine(nullptr);
    sServedPeer = nullptr;
    selections.Reset();
  }
  const bool saved = CloseDocument(true);
  if (tls) SSL_CTX_free(tls);
  return saved ? 0 : 3;
}

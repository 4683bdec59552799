// A loopback stand-in for a server that holds one document: a listening peer that logs
// users in and opens the document on a second, per-document peer, which answers the
// document's requests - the document log-in, general data, keep-alive, single-user mode,
// named mutexes, status, reconnection - as the server does. The peers record every request
// and can be told to refuse, drop the link at a request, stall, or add sideband entries.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/base64.h"
#include "foundation/password_utils.h"
#include "server/loopback_peer_test_util.h"

namespace wire_test {

inline std::string Hex(const std::string& text) { return HexEncodeBytes(text.data(), text.size()); }

inline std::string Line(const std::string& name, const std::string& value) { return name + "\t" + value + "\n"; }

// What the open of a server document asks of both peers first, in order: the log-in on
// the listening port, the open (answered "still working" once), the document log-in on the
// document's port, its general data and the selections opened in advance for all tables
// in one request. Then it reads its year names and tax codes through them (selection
// requests only, how many depends on what the pooled selections did before).
inline bool OpensAsAServerDocument(std::vector<std::string> ops) {
  const std::vector<std::string> first = {"L:0", "L:2", "L:2", "D:0", "D:59", "D:91"};
  if (ops.size() < first.size() || !std::equal(first.begin(), first.end(), ops.begin())) return false;
  bool readYearNames = false;
  for (std::size_t i = first.size(); i < ops.size(); ++i) {
    const int op = std::atoi(ops[i].c_str() + 2);
    if (ops[i].rfind("D:", 0) != 0 || op < 1 || op > 58) return false;
    readYearNames = readYearNames || op == 54;
  }
  return readYearNames;
}

class ServerDocumentPeer {
 public:
  // The document the server holds, and the one user and password it accepts.
  ServerDocumentPeer(std::string document, std::string user, std::string password, SSL_CTX* tls = nullptr)
      : mDocument(std::move(document)), mUser(std::move(user)), mDigest(HashPasswordMD5Hex(password)) {
    documentPeer = std::make_unique<LoopbackPeer>([this](const PeerRequest& r) { return Document(r); }, tls);
    listeningPeer = std::make_unique<LoopbackPeer>([this](const PeerRequest& r) { return Listening(r); }, tls);
  }

  ~ServerDocumentPeer() {
    stall = false;
    listeningPeer.reset();
    documentPeer.reset();
  }
  ServerDocumentPeer(const ServerDocumentPeer&) = delete;
  ServerDocumentPeer& operator=(const ServerDocumentPeer&) = delete;

  std::uint16_t Port() const { return listeningPeer->port; }
  // The general data items (name and hexadecimal value) op 59 answers with.
  std::vector<std::pair<std::string, std::string>> generalData;
  // Added once to the next reply of the document peer (sideband entries, advice).
  void AddToNextReply(const std::string& lines) {
    std::lock_guard<std::mutex> lock(mMutex);
    mNextExtra += lines;
  }
  // The files the server hands out in chunks, by op (65: the document's resource file, 74:
  // a download, 84: spooled output). Set before the log-in.
  std::map<int, std::string> files;
  // The shared value "guid" (op 67).
  std::string guid = "b1e2c3d4e5f60718293a4b5c6d7e8";
  // The server's failure code for every chunk from now on (0: none).
  std::atomic<int> fileError{0};
  // Further documents the server lists after its own (templates among them: a name
  // holding "[New] " is opened as a clone when asked with "#clone_target").
  std::vector<std::string> otherDocuments;
  // Why the document log-in refuses a user or password it does not accept.
  std::string refusal = "Incorrect user name or password";
  // Users' settings as the server keeps them: what ops 76 and 82 stored, by the user they
  // named (decoded), as reply lines; op 75 answers them with "ok" 1, or "ok" 0 for a user
  // with none.
  std::map<std::string, std::string> userSettings;
  // What the server keeps of the user's settings (empty: none), as op 75 would answer it.
  std::string UserSettingsOf(const std::string& user) {
    std::lock_guard<std::mutex> lock(mMutex);
    const auto found = userSettings.find(user);
    return found == userSettings.end() ? std::string() : found->second;
  }
  // The backup the server makes (ops 113/114, or 64 before 8.1.8b27): its answer "ok", and
  // "#oversize"; the backup's bytes are files[74], reported at backupPath.
  std::atomic<int> backupOk{1};
  std::atomic<bool> backupOversize{false};
  std::string backupPath = "/srv/Backups/Books [261217].bvgz";
  // The database transactions since the last commit (op 64 "rollback_trans_list"), in the
  // hexadecimal form the server sends; op 997 rolls back and answers "ok" 1.
  std::string transList = "00000000";
  // Added to the document log-in's reply (the custom plug-ins values ...).
  std::string loginExtra;
  // The server's answer "err" to a plug-ins upload (op 78).
  std::atomic<int> pluginsError{0};
  // The server's version text, sent at the document log-in.
  std::string serverVersion = "9.2.0";
  // Every answer of the document peer waits this long first (a slow link).
  std::atomic<int> answerDelayMs{0};
  // The document log-in grants read-only access.
  std::atomic<bool> readOnly{false};
  // The document peer stops answering (holds every request) from now on.
  std::atomic<bool> stall{false};
  // The clients that went away without logging out (op 64 "test_for_stale_clients");
  // "disconnect_stale" drops them.
  std::atomic<int> staleClients{0};
  // Both peers' requests in order, as "L:op" or "D:op".
  std::vector<std::string> Ops() {
    std::vector<std::string> ops;
    for (const auto& [prefix, peer] : {std::pair<const char*, LoopbackPeer*>{"L:", listeningPeer.get()},
                                      std::pair<const char*, LoopbackPeer*>{"D:", documentPeer.get()}}) {
      for (const PeerRequest& request : peer->Requests()) ops.push_back(prefix + request.Get("op_code"));
    }
    return ops;
  }

  // The initials of the user the document's session is logged in as (empty before the
  // log-in); a switch of user (op 72) changes them.
  std::string SessionInitials() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mSessionInitials;
  }
  // The name of that user (empty before the log-in).
  std::string SessionUser() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mSessionUser;
  }
  // The users list's "Logged In" text for the user named name: "Connected" for the user
  // the session logged in as (op 64 "is_user_connected" answers it as "logged_in").
  std::string LoggedInText(const std::string& name) {
    return !name.empty() && name == SessionUser() ? "Connected" : "";
  }

  // Another user holds the named mutex: the server refuses it to this client.
  void HoldMutex(const std::string& name) {
    std::lock_guard<std::mutex> lock(mMutex);
    mMutexes.insert(name);
  }

  std::unique_ptr<LoopbackPeer> documentPeer;
  std::unique_ptr<LoopbackPeer> listeningPeer;
  // Answers the requests of server selections (selection_peer_test_util.h); none: refused.
  std::function<bool(const PeerRequest&, std::string&)> selections;
  // Asked first about every request of the document peer: true with its reply answers it
  // (a server that does the document's work itself); false leaves it to the answers here.
  std::function<bool(const PeerRequest&, std::string&)> work;
  // Asked about the listening peer's requests other than the log-in and the open (a
  // document's upload, op 3): true with its reply answers it; none, or false: refused.
  std::function<bool(const PeerRequest&, std::string&)> listeningWork;

 private:
  bool Accepted(const PeerRequest& r) const {
    return HexToString(r.Get("user").c_str()) == mUser && HexToString(r.Get("password").c_str()) == mDigest;
  }

  std::string Listening(const PeerRequest& r) {
    const std::string op = r.Get("op_code");
    if (op == "0") {
      if (!Accepted(r)) return Line("connection", "0") + Line("reason", Hex("Incorrect user name or password"));
      std::string documents = mDocument + "\n";
      for (const std::string& other : otherDocuments) documents += other + "\n";
      return Line("connection", "2") + Line("#server_build", "2026.1") + Line("documents", Hex(documents)) +
             Line("#mode", "0") + Line("#mac", "0");
    }
    if (op == "2") {
      const bool cloning = r.Get("#clone_target") != "<missing>" || r.Get("#deleted") != "<missing>";
      if (HexToString(r.Get("document").c_str()) != mDocument && !cloning) {
        return Line("ok", "0") + Line("error", Hex("No such"));
      }
      if (mOpenSendings++ == 0) return Line("ok", "2") + Line("progress", "40");
      return Line("ok", "1") + Line("port", std::to_string(documentPeer->port)) + Line("TXT", Hex("inst-7")) +
             Line("#stale_minutes", "0") + Line("#server_maxusers", "5");
    }
    std::string reply;
    if (listeningWork && listeningWork(r, reply)) return reply;
    return Line("err", "1");
  }

  std::string Document(const PeerRequest& r) {
    while (stall.load()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (answerDelayMs) std::this_thread::sleep_for(std::chrono::milliseconds(answerDelayMs.load()));
    std::string extra;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      extra.swap(mNextExtra);
    }
    // Ahead of the answer: the first entry of a name is the one read.
    std::string reply;
    if (work && work(r, reply)) return extra + reply;
    return extra + Answer(r);
  }

  std::string Answer(const PeerRequest& r) {
    const int op = std::atoi(r.Get("op_code").c_str());
    switch (op) {
      case 0:
        if (!Accepted(r)) return Line("connection", "0") + Line("reason", Hex(refusal));
        SetSession(mUser, "ann");
        return Line("connection", "3") + Line("read_only", readOnly ? "1" : "0") + Line("privileges", Hex(std::string(64, 'f'))) +
               Line("securitylevel", "9") + Line("byte_swap", "0") + Line("name", Hex(mDocument)) +
               Line("user", Hex(mUser)) + Line("initials", Hex("ann")) + Line("#server_vers", serverVersion) +
               Line("clientToken", "4242") + Line("#enable_reconnections", "1") + Line("#your_ip", "127.0.0.1") +
               Line("bloblist_size", std::to_string(FileOf(65).size())) + loginExtra;
      case 59: {
        std::string lines;
        for (const auto& [name, value] : generalData) lines += Line(name, value);
        return lines;
      }
      case 70:
        return Line("ok", mSingleUser.exchange(true) ? "0" : "1");
      case 71:
        mSingleUser = false;
        return Line("was_exclusive", "1");
      case 95: {
        std::lock_guard<std::mutex> lock(mMutex);
        return Line("ok", mMutexes.insert(r.Get("name")).second ? "1" : "0");
      }
      case 96: {
        std::lock_guard<std::mutex> lock(mMutex);
        mMutexes.erase(r.Get("name"));
        return "";
      }
      case 77:
        return Line("reconnect_ok", r.Get("clientToken") == "4242" ? "1" : "0") + Line("clientToken", "4242");
      case 67:
        return r.Get("name") == "guid" ? Line("value", Hex(guid)) : "";
      case 75: {
        std::lock_guard<std::mutex> lock(mMutex);
        const auto found = userSettings.find(HexToString(r.Get("user").c_str()));
        return found == userSettings.end() ? Line("ok", "0") : Line("ok", "1") + found->second;
      }
      case 76: {
        std::string lines;
        for (const auto& [name, value] : r.pairs)
          if (name.rfind("gen_data.", 0) == 0 || name == "blob_data") lines += Line(name, value);
        std::lock_guard<std::mutex> lock(mMutex);
        userSettings[HexToString(r.Get("user").c_str())] = lines;
        return "";
      }
      case 82: {
        // The user's settings blob alone, in place of the one stored (a user with none
        // stored gets the blob alone).
        std::lock_guard<std::mutex> lock(mMutex);
        std::string& stored = userSettings[HexToString(r.Get("user").c_str())];
        std::string kept;
        for (std::size_t at = 0; at < stored.size();) {
          const std::size_t end = stored.find('\n', at);
          const std::string line = stored.substr(at, end - at + 1);
          if (line.rfind("blob_data\t", 0) != 0) kept += line;
          at = end == std::string::npos ? stored.size() : end + 1;
        }
        stored = kept + Line("blob_data", r.Get("blob_data"));
        return "";
      }
      case 72:
        // A second user the server knows: "bob" with the password "pw2", initials "bb".
        if (HexToString(r.Get("user").c_str()) != "bob" ||
            HexToString(r.Get("password").c_str()) != HashPasswordMD5Hex("pw2")) {
          return Line("connection", "0") + Line("reason", Hex("Not a user of this document"));
        }
        SetSession("bob", "bb");
        return Line("connection", "1") + Line("privileges", Hex(std::string(64, '0'))) + Line("user", Hex("bob")) +
               Line("initials", Hex("bb")) + Line("read_only", "0") + Line("securitylevel", "3");
      case 113:
        return Line("ok", "1");
      case 78:
        return Line("err", std::to_string(pluginsError.load()));
      case 73:
        return Line("ok", "1");
      case 114:
        // Still working at the first status request.
        if (mBackupPolls++ == 0) return Line("done", "0");
        return Line("done", "1") + BackupReply();
      case 64:
        if (r.Get("what") == "rollback_trans_list") return Line("trans_list", transList);
        if (r.Get("what") == "test_for_stale_clients") return Line("stale", std::to_string(staleClients.load()));
        if (r.Get("what") == "disconnect_stale") {
          staleClients = 0;
          return Line("ok", "1");
        }
        if (r.Get("what") == "broadcast") return Line("ok", "1");
        if (r.Get("what") == "is_user_connected")
          return Line("logged_in", Hex(LoggedInText(HexToString(r.Get("user").c_str()))));
        return r.Get("what") == "try_save" ? BackupReply() : Line("err", "1");
      case 997:
        return Line("ok", "1");
      case 65:
      case 74:
      case 84:
        return Chunk(op, r);
      case 996:
        return Line("status", Hex("<status num_connected_users=\"1\"/>"));
      case 999:
        return Line("#idle_advised_ticks", "0") + Line("#idle_disconnect", "0");
      default: {
        std::string reply;
        if (selections && selections(r, reply)) return reply;
        if (IsSelectionRequest(op)) return EmptyTableReply(r);
        return Line("err", "1");
      }
    }
  }

  void SetSession(const std::string& user, const std::string& initials) {
    std::lock_guard<std::mutex> lock(mMutex);
    mSessionUser = user;
    mSessionInitials = initials;
  }

  // A request of the selection proxy (subsystem 5's ops).
  static bool IsSelectionRequest(int op) { return (op >= 1 && op <= 58) || op == 91 || op == 92 || op == 101 || op == 104 || op == 110; }
  // Without selections of its own the server holds a document whose tables are empty:
  // every selection selects nothing, and none is kept open (its id is 0), so there is
  // nothing to release at the close.
  static std::string EmptyTableReply(const PeerRequest& r) {
    std::string reply = Line("num_selected", "0") + Line("sort_dir", "999") + Line("index", "-99") +
                        Line("result", "0") + Line("ok", "0") + Line("num_matches", "0") + Line("actCount", "0") +
                        Line("text", "") + Line("set", "empty") + Line("server_id", "0");
    if (r.Get("op_code") == "91") {
      for (int k = 0; k < std::atoi(r.Get("count").c_str()); ++k) reply += Line("server_id_" + std::to_string(k), "0");
    }
    return reply;
  }

  std::string BackupReply() {
    return Line("ok", std::to_string(backupOk.load())) + Line("backed_up_to", Hex(backupPath)) +
           Line("backup_size", std::to_string(FileOf(74).size())) + Line("#oversize", backupOversize ? "1" : "0");
  }

  const std::string& FileOf(int op) const {
    static const std::string none;
    const auto found = files.find(op);
    return found == files.end() ? none : found->second;
  }

  // A chunk of a file: hexadecimal, or for spooled output compressed and Base64-encoded.
  std::string Chunk(int op, const PeerRequest& r) {
    if (fileError) return Line("err", std::to_string(fileError.load()));
    const std::string& file = FileOf(op);
    const auto offset = std::size_t(std::atoll(r.Get("offset").c_str()));
    const auto count = std::size_t(std::atoll(r.Get("bytes").c_str()));
    if (offset + count > file.size()) return Line("err", "2");
    const std::string bytes = file.substr(offset, count);
    if (op != 84) return Line("err", "0") + Line("file_data", Hex(bytes));
    std::string packed(compressBound(bytes.size()), '\0');
    uLongf size = packed.size();
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
              bytes.size(), 9);
    packed.resize(size);
    return Line("err", "0") + Line("file_data", Base64EncodeString(packed));
  }

  std::string mDocument, mUser, mDigest;
  std::atomic<int> mOpenSendings{0};
  std::atomic<int> mBackupPolls{0};
  std::atomic<bool> mSingleUser{false};
  std::mutex mMutex;
  std::set<std::string> mMutexes;
  std::string mNextExtra;
  std::string mSessionInitials, mSessionUser;
};

}  // namespace wire_test

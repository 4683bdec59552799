// Test support: the loopback server stand-in (server/standin/standin_main.cpp) started as
// a program of its own on a copy of a document, over TLS with the test certificates; the
// link a client logs in with; the requests it heard, read back from its log; and its end,
// which saves its copy, so that the test can read the books the client left on the server.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "server/loopback_peer_test_util.h"

extern char** environ;

namespace server_test {

class StandInServer {
 public:
  // The stand-in on the document at path, keeping its pictures, plug-ins and settings in
  // folder, answering as a server of version; TLS with the certificates' "local" pair. A
  // password-protected document is opened as documentLogin ("name:password"); listedName,
  // when given, is the name the server lists the document under.
  StandInServer(const std::string& path, const std::string& folder, const wire_test::TestCertificates& certificates,
                const std::string& version = "9.2.3", const std::string& documentLogin = "",
                const std::string& listedName = "")
      : mDocument(listedName.empty() ? std::filesystem::path(path).filename().string() : listedName),
        mLog(folder + "/standin-requests.log") {
    std::filesystem::create_directories(folder + "/standin-data");
    std::filesystem::remove(mLog);
    const std::string program = ProgramPath();
    std::vector<std::string> arguments = {program,       "--document",       path,    "--user",  "anna",
                                          "--password",  "pw",               "--log", mLog,      "--cert",
                                          certificates.Path("local.pem"), "--key", certificates.Path("local.key"),
                                          "--version",   version};
    if (!documentLogin.empty()) arguments.insert(arguments.end(), {"--document-login", documentLogin});
    if (!listedName.empty()) arguments.insert(arguments.end(), {"--listed-name", listedName});
    // The stand-in's own folders, apart from the client's.
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) {
      const std::string text = *variable;
      if (text.rfind("XDG_DATA_HOME=", 0) != 0 && text.rfind("XDG_CONFIG_HOME=", 0) != 0) environment.push_back(text);
    }
    environment.push_back("XDG_DATA_HOME=" + folder + "/standin-data");
    environment.push_back("XDG_CONFIG_HOME=" + folder + "/standin-data");
    int input[2], output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::vector<char*> argv, envp;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int spawned = posix_spawn(&mPid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);
    mInput = input[1];
    mOutput = output[0];
    if (spawned != 0) {
      mPid = 0;
      return;
    }
    // "ready PORT" once it listens.
    mStartLine = ReadLine();
    if (mStartLine.rfind("ready ", 0) == 0) mPort = std::atoi(mStartLine.c_str() + 6);
  }
  ~StandInServer() { Quit(); }
  StandInServer(const StandInServer&) = delete;
  StandInServer& operator=(const StandInServer&) = delete;

  // The stand-in program beside the test's build folder (build/<folder>/<test> ->
  // build/server/bv_server_standin).
  static std::string ProgramPath() {
    std::error_code ignored;
    return (std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path().parent_path() / "server" /
            "bv_server_standin")
        .string();
  }

  bool Started() const { return mPort > 0; }
  // What the stand-in said when it started ("ready PORT", or why it did not).
  const std::string& StartLine() const { return mStartLine; }
  // The link that logs anna in (password pw) over TLS.
  std::string Link() const {
    return "brantovale://ssl/anna:pw@127.0.0.1:" + std::to_string(mPort) + "?doc=" + mDocument;
  }

  // The requests of the document's connection so far, in order.
  std::vector<wire_test::PeerRequest> Requests() const {
    std::vector<wire_test::PeerRequest> requests;
    std::ifstream log(mLog);
    std::string line;
    while (std::getline(log, line)) {
      wire_test::PeerRequest request;
      std::size_t at = 0;
      while (at <= line.size()) {
        const std::size_t tab = std::min(line.find('\t', at), line.size());
        const std::string pair = line.substr(at, tab - at);
        const std::size_t equals = pair.find('=');
        if (equals != std::string::npos) request.pairs.emplace_back(pair.substr(0, equals), Unescaped(pair.substr(equals + 1)));
        at = tab + 1;
      }
      requests.push_back(request);
    }
    return requests;
  }
  // The requests of an op, in order.
  std::vector<wire_test::PeerRequest> RequestsOf(int op) const {
    std::vector<wire_test::PeerRequest> found;
    for (const wire_test::PeerRequest& r : Requests())
      if (r.Get("op_code") == std::to_string(op)) found.push_back(r);
    return found;
  }

  // Another user holds the named mutex from now on.
  void HoldMutex(const std::string& name) {
    const std::string command = "mutex " + name + "\n";
    if (write(mInput, command.data(), command.size()) < 0) return;
    ReadLine();
  }

  // Another user changes the shared value name (op 68's names) on the server.
  void SetShared(const std::string& name, std::int32_t value) {
    const std::string command = "shared " + name + " " + std::to_string(value) + "\n";
    if (write(mInput, command.data(), command.size()) < 0) return;
    ReadLine();
  }

  // Another user, of that name, holds every record and selection lock from now on (an
  // empty name: nobody).
  void LockEverythingAs(const std::string& user) {
    const std::string command = user.empty() ? "lockedby\n" : "lockedby " + user + "\n";
    if (write(mInput, command.data(), command.size()) < 0) return;
    ReadLine();
  }

  // Another user broadcasts a message (the heading and text a server's broadcast carries):
  // the client's next request brings it back.
  void BroadcastFromAnotherUser(const std::string& heading, const std::string& text) {
    const std::string command = "message " + heading + "\t" + text + "\n";
    if (write(mInput, command.data(), command.size()) < 0) return;
    ReadLine();
  }

  // The server knows of count clients that went away without logging out.
  void MakeStaleClients(int count) {
    const std::string command = "stale " + std::to_string(count) + "\n";
    if (write(mInput, command.data(), command.size()) < 0) return;
    ReadLine();
  }

  // Every answer on the document's connection waits that long from now on (a slow link).
  void DelayAnswers(int milliseconds) {
    const std::string command = "delay " + std::to_string(milliseconds) + "\n";
    if (write(mInput, command.data(), command.size()) < 0) return;
    ReadLine();
  }

  // Uploads are refused, as by a full disk, once they would pass that many bytes.
  void RefuseUploadsBeyond(std::int64_t bytes) {
    const std::string command = "refuseupload " + std::to_string(bytes) + "\n";
    if (write(mInput, command.data(), command.size()) < 0) return;
    ReadLine();
  }

  // The document globals' long of that index as the stand-in's copy holds it now.
  std::int32_t GlobalLong(int index) {
    const std::string answer = Ask("long " + std::to_string(index));
    return answer.rfind("long ", 0) == 0 ? std::atoi(answer.c_str() + 5) : -1;
  }
  // The bytes of the settings (op 76) the stand-in keeps for the user's initials; 0: none.
  std::size_t UserSettingsBytes(const std::string& initials) {
    const std::string answer = Ask("settings " + initials);
    return answer.rfind("settings ", 0) == 0 ? std::size_t(std::atoll(answer.c_str() + 9)) : 0;
  }

  // Closes the stand-in's document, saving it; true when it ended well.
  bool Quit() {
    if (mPid <= 0) return mQuitStatus == 0;
    if (mInput >= 0) {
      const char quit[] = "quit\n";
      if (write(mInput, quit, sizeof quit - 1) < 0) {
      }
      close(mInput);
      mInput = -1;
    }
    int status = 0;
    waitpid(mPid, &status, 0);
    mPid = 0;
    if (mOutput >= 0) close(mOutput);
    mOutput = -1;
    mQuitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    return mQuitStatus == 0;
  }

 private:
  // The stand-in's answer to a command line.
  std::string Ask(const std::string& command) {
    const std::string line = command + "\n";
    if (write(mInput, line.data(), line.size()) < 0) return "";
    return ReadLine();
  }
  // The next line of the stand-in's output (at most a minute's wait).
  std::string ReadLine() {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd ready = {mOutput, POLLIN, 0};
      if (poll(&ready, 1, 100) != 1) continue;
      char c;
      if (read(mOutput, &c, 1) != 1) break;
      line += c;
    }
    return line;
  }

  static std::string Unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\\' || i + 1 == text.size()) {
        out += text[i];
        continue;
      }
      const char next = text[++i];
      out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
    }
    return out;
  }

  std::string mDocument;
  std::string mLog;
  std::string mStartLine;
  pid_t mPid = 0;
  int mInput = -1;
  int mOutput = -1;
  int mPort = 0;
  int mQuitStatus = -1;
};

}  // namespace server_test

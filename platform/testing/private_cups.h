// Test support: a CUPS scheduler of the test's own, on a Unix socket in a private folder,
// with one queue whose jobs land in a file (a tiny "capture" backend copies each job's
// document there). It needs cupsd and lpadmin (Debian's cups-daemon and cups-client) and
// root, which the scheduler wants; where they are missing Start answers false and the
// test skips. Nothing of the machine's own CUPS is touched.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class CPrivateCups {
 public:
  CPrivateCups() = default;
  CPrivateCups(const CPrivateCups&) = delete;
  CPrivateCups& operator=(const CPrivateCups&) = delete;
  ~CPrivateCups() { Stop(); }

  // Why Start did not start a scheduler (for the skip message).
  std::string missing;

  // Starts the scheduler and adds the queue; false (with missing set) when it cannot.
  bool Start(const std::string& queue) {
    if (access("/usr/sbin/cupsd", X_OK) != 0 || access("/usr/sbin/lpadmin", X_OK) != 0) {
      missing = "cupsd and lpadmin are not installed";
      return false;
    }
    if (geteuid() != 0) {
      missing = "the test scheduler needs root";
      return false;
    }
    char pattern[] = "/tmp/bv-cups-XXXXXX";
    if (!mkdtemp(pattern)) return Missing("no private folder");
    mFolder = pattern;
    chmod(mFolder.c_str(), 0755);
    for (const char* sub : {"spool", "state", "cache", "log", "ppd", "bin", "bin/backend", "bin/filter"})
      std::filesystem::create_directories(mFolder + "/" + sub);
    std::filesystem::create_directories(mFolder + "/tmp");
    chmod((mFolder + "/tmp").c_str(), 01777);
    std::filesystem::create_symlink("/usr/lib/cups/daemon", mFolder + "/bin/daemon");
    Write("bin/backend/capture",
          "#!/bin/sh\n"
          "[ $# -eq 0 ] && { echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; }\n"
          "out=\"${DEVICE_URI#capture:}\"\n"
          "if [ -n \"$6\" ]; then cat \"$6\" > \"$out.part\"; else cat > \"$out.part\"; fi\n"
          "mv \"$out.part\" \"$out\"\n");
    chmod((mFolder + "/bin/backend/capture").c_str(), 0700);
    socket = mFolder + "/cups.sock";
    Write("cupsd.conf", "Listen " + socket + "\nLogLevel warn\nErrorLog " + mFolder +
                            "/log/error_log\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n");
    Write("cups-files.conf", "ServerRoot " + mFolder + "\nServerBin " + mFolder + "/bin\nRequestRoot " + mFolder +
                                 "/spool\nTempDir " + mFolder + "/tmp\nStateDir " + mFolder + "/state\nCacheDir " +
                                 mFolder + "/cache\nErrorLog " + mFolder + "/log/error_log\nAccessLog " + mFolder +
                                 "/log/access_log\nPageLog " + mFolder + "/log/page_log\n");
    if (!Spawn({"/usr/sbin/cupsd", "-f", "-c", mFolder + "/cupsd.conf", "-s", mFolder + "/cups-files.conf"}, &mPid))
      return Missing("cupsd could not be started");
    for (int i = 0; i < 200 && access(socket.c_str(), F_OK) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (access(socket.c_str(), F_OK) != 0) return Missing("cupsd did not open its socket");
    output = mFolder + "/" + queue + ".out";
    return AddQueue(queue) || Missing("lpadmin could not add the queue");
  }

  // Another queue whose jobs land in <folder>/<queue>.out; with makeDefault it becomes the
  // scheduler's default queue. RemoveQueue takes a queue away again. False when lpadmin
  // refused.
  bool AddQueue(const std::string& queue, bool makeDefault = false) {
    if (!Admin({"-p", queue, "-E", "-v", "capture:" + mFolder + "/" + queue + ".out"})) return false;
    return !makeDefault || Admin({"-d", queue});
  }
  bool RemoveQueue(const std::string& queue) { return Admin({"-x", queue}); }

  // The bytes of the first job, waiting for the backend to write them; empty when none came.
  std::string Output() const {
    for (int i = 0; i < 400 && access(output.c_str(), F_OK) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(output, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  void Stop() {
    if (mPid > 0) {
      kill(mPid, SIGTERM);
      Wait(mPid);
      mPid = 0;
    }
    if (!mFolder.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(mFolder, ignored);
      mFolder.clear();
    }
  }

  std::string socket;  // the scheduler's address (cupsSetServer, CUPS_SERVER)
  std::string output;  // where the queue's jobs land

 private:
  bool Missing(const char* why) {
    missing = why;
    Stop();
    return false;
  }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(mFolder + "/" + name) << text;
  }
  bool Admin(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv{"/usr/sbin/lpadmin"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    pid_t admin = 0;
    setenv("CUPS_SERVER", socket.c_str(), 1);
    const bool done = Spawn(argv, &admin) && Wait(admin) == 0;
    unsetenv("CUPS_SERVER");
    return done;
  }
  static bool Spawn(const std::vector<std::string>& argv, pid_t* pid) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    return posix_spawn(pid, args[0], nullptr, nullptr, args.data(), environ) == 0;
  }
  static int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string mFolder;
  pid_t mPid = 0;
};

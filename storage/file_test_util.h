// Test helpers for the file layer: a scratch folder, a log recorder, a child process that
// holds a file the way another program would, running a check without root's powers, and a
// file-size limit that makes writes fail as a full disk would.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <zlib.h>

#include "foundation/log.h"
#include "storage/file.h"
#include "storage/working_copy.h"

// A file object of the family with nothing of its own, for exercising CFile.
class CTestFile : public CFile {
 public:
  CTestFile() { Init(); }
  explicit CTestFile(const std::string& at) {
    Init();
    SetPath(at.c_str());
  }
};

// A new empty folder under TMPDIR (private to the test process).
inline std::string MakeScratchFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp ? tmp : "/tmp") + "/scratch-XXXXXX";
  if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp";
  return pattern;
}

// The working copies (names beginning kWorkingCopyPrefix) in folder.
inline int WorkingCopiesCount(const std::string& folder) {
  int count = 0;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    count += entry.path().filename().string().rfind(kWorkingCopyPrefix, 0) == 0;
  }
  return count;
}

inline void WriteTextFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

inline std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes a gzip file (a document kept compressed among the test data) expands to; empty
// when it cannot be read.
inline std::string ReadGzipFile(const std::string& path) {
  std::string bytes;
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) return bytes;
  char buffer[65536];
  for (int n; (n = gzread(file, buffer, sizeof buffer)) > 0;) bytes.append(buffer, std::size_t(n));
  gzclose(file);
  return bytes;
}

// Records the log lines written while it lives ("[ERROR] " lines with their level word).
class LogRecorder {
 public:
  LogRecorder() : mPrevious(MessageCallback) {
    Lines().clear();
    MessageCallback = [](bool isError, const char* text) {
      Lines().push_back(isError ? std::string("[ERROR] ") + text : std::string(text));
    };
  }
  ~LogRecorder() { MessageCallback = mPrevious; }
  const std::vector<std::string>& lines() const { return Lines(); }
  void Clear() { Lines().clear(); }
  int Count(const std::string& line) const {
    int n = 0;
    for (const std::string& each : Lines()) n += each == line;
    return n;
  }

 private:
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  MessageCallbackProc mPrevious;
};

// A child process that opens the file through the file layer with the access and keeps it
// open until the holder is destroyed. result() is the child's Open result.
class ChildHolder {
 public:
  ChildHolder(const std::string& path, std::uint32_t access) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) std::abort();
    mPid = fork();
    if (mPid == 0) {
      close(ready[0]);
      close(release[1]);
      CTestFile file(path);
      OSErr result = file.Open(access);
      if (write(ready[1], &result, sizeof result) != sizeof result) _exit(2);
      char byte;
      while (read(release[0], &byte, 1) > 0) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    mRelease = release[1];
    if (read(ready[0], &mResult, sizeof mResult) != sizeof mResult) mResult = 1;
    close(ready[0]);
  }
  ~ChildHolder() {
    close(mRelease);
    int status = 0;
    waitpid(mPid, &status, 0);
  }
  OSErr result() const { return mResult; }

 private:
  pid_t mPid = -1;
  int mRelease = -1;
  OSErr mResult = 1;
};

// Runs check in a process without root's powers over files (as user nobody when the tests
// run as root); its result is the exit status. The files it touches must be reachable and
// owned by that user: see UnprivilegedFolder.
inline int RunUnprivileged(const std::function<int()>& check) {
  if (getuid() != 0) return check();
  pid_t pid = fork();
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
    _exit(check());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

// A folder under /tmp owned by the user RunUnprivileged runs as; removed at the end.
class UnprivilegedFolder {
 public:
  UnprivilegedFolder() {
    mPath = "/tmp/bv-files-XXXXXX";
    if (!mkdtemp(mPath.data())) std::abort();
  }
  ~UnprivilegedFolder() {
    std::error_code ignored;
    std::filesystem::permissions(mPath, std::filesystem::perms::owner_all, ignored);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(mPath, ignored)) {
      if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, ignored);
      }
    }
    std::filesystem::remove_all(mPath, ignored);
  }
  // Hands everything made inside to the unprivileged user.
  void GiveAway() const {
    if (getuid() != 0) return;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(mPath)) {
      if (lchown(entry.path().c_str(), 65534, 65534) != 0) ADD_FAILURE() << "lchown";
    }
    if (chown(mPath.c_str(), 65534, 65534) != 0) ADD_FAILURE() << "chown";
  }
  const std::string& path() const { return mPath; }

 private:
  std::string mPath;
};

// Lowers the file-size limit of this process for a scope (the signal of an over-long
// write ignored, so the write fails with an error instead of ending the process).
class StFileSizeLimit {
 public:
  explicit StFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &mSaved);
    mHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = mSaved;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~StFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &mSaved);
    std::signal(SIGXFSZ, mHandler);
  }
  StFileSizeLimit(const StFileSizeLimit&) = delete;
  StFileSizeLimit& operator=(const StFileSizeLimit&) = delete;

 private:
  rlimit mSaved{};
  void (*mHandler)(int);
};

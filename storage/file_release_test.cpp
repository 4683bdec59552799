#include "storage/file_release.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "storage/file_test_util.h"

namespace {

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

// Descriptors of deleted files, made in a scratch folder.
std::vector<int> DeletedFiles(int count) {
  const std::string folder = MakeScratchFolder();
  std::vector<int> fds;
  for (int i = 0; i < count; ++i) {
    const std::string path = folder + "/f" + std::to_string(i);
    WriteTextFile(path, "content");
    fds.push_back(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    EXPECT_GE(fds.back(), 0);
    unlink(path.c_str());
  }
  rmdir(folder.c_str());
  return fds;
}

// Every descriptor handed over is closed once the wait returns, however many came at once
// and from however many threads.
TEST(FileRelease, HandedDescriptorsAreClosedByTheWait) {
  WaitForReleasedFiles();  // nothing handed: returns at once
  std::vector<int> fds = DeletedFiles(40);
  std::vector<std::thread> handing;
  for (std::size_t half : {std::size_t(0), fds.size() / 2}) {
    handing.emplace_back([&fds, half] {
      for (std::size_t i = half; i < half + fds.size() / 2; ++i) ReleaseDeletedFile(fds[i]);
    });
  }
  for (std::thread& thread : handing) thread.join();
  WaitForReleasedFiles();
  for (const int fd : fds) EXPECT_FALSE(IsOpen(fd)) << fd;
  ReleaseDeletedFile(-1);  // no descriptor: nothing to do
  WaitForReleasedFiles();
}

// A child forked after the thread started has no such thread: the descriptor is closed at
// once, and waiting does not hang.
TEST(FileRelease, AForkedChildClosesAtOnce) {
  ReleaseDeletedFile(DeletedFiles(1)[0]);  // the thread runs in this process
  WaitForReleasedFiles();
  const int fd = DeletedFiles(1)[0];
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ReleaseDeletedFile(fd);
    const bool closed = !IsOpen(fd);
    WaitForReleasedFiles();
    _exit(closed ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(IsOpen(fd)) << "the parent's descriptor is its own";
  close(fd);
}

}  // namespace

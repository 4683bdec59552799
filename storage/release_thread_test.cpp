#include "storage/release_thread.h"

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
TEST(ReleaseThread, HandedDescriptorsAreClosedByTheWait) {
  WaitForReleases();  // nothing handed: returns at once
  std::vector<int> fds = DeletedFiles(40);
  std::vector<std::thread> handing;
  for (std::size_t half : {std::size_t(0), fds.size() / 2}) {
    handing.emplace_back([&fds, half] {
      for (std::size_t i = half; i < half + fds.size() / 2; ++i) ReleaseDeletedFile(fds[i]);
    });
  }
  for (std::thread& thread : handing) thread.join();
  WaitForReleases();
  for (const int fd : fds) EXPECT_FALSE(IsOpen(fd)) << fd;
  ReleaseDeletedFile(-1);  // no descriptor: nothing to do
  WaitForReleases();
}

// Work runs in the order it was handed over, closes and tasks alike.
TEST(ReleaseThread, WorkRunsInItsOrder) {
  std::vector<int> done;
  const int fd = DeletedFiles(1)[0];
  for (int i = 0; i < 100; ++i) {
    if (i == 50) ReleaseDeletedFile(fd);
    ReleaseLater([&done, i, fd] {
      if (i == 50) done.push_back(IsOpen(fd) ? -1 : 0);
      done.push_back(i);
    });
  }
  WaitForReleases();
  ASSERT_EQ(done.size(), 101u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(done[std::size_t(i + (i >= 50))], i);
  EXPECT_EQ(done[50], 0) << "the descriptor was closed before the task after it ran";
}

// A child forked after the thread started has no such thread: the descriptor is closed at
// once, a task run by the caller, and waiting does not hang.
TEST(ReleaseThread, AForkedChildClosesAtOnce) {
  ReleaseDeletedFile(DeletedFiles(1)[0]);  // the thread runs in this process
  WaitForReleases();
  const int fd = DeletedFiles(1)[0];
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ReleaseDeletedFile(fd);
    bool ran = false;
    ReleaseLater([&ran] { ran = true; });
    const bool closed = !IsOpen(fd);
    WaitForReleases();
    _exit(closed && ran ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(IsOpen(fd)) << "the parent's descriptor is its own";
  close(fd);
}

}  // namespace

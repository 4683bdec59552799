#include "storage/file_release.h"

#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "foundation/process_state.h"

namespace {

// The descriptors waiting to be closed and the thread that closes them, which sleeps while
// there are none. It lives as long as the process: at exit the kernel closes what waits.
class CReleaseThread {
 public:
  // False when the descriptor is not taken (no thread here): the caller closes it.
  bool Take(int fd) {
    std::unique_lock<std::mutex> lock(mMutex);
    if (!Running()) return false;
    mWaiting.push_back(fd);
    lock.unlock();
    mWake.notify_one();
    return true;
  }

  void WaitUntilIdle() {
    std::unique_lock<std::mutex> lock(mMutex);
    if (mOwner != getpid()) return;
    mIdle.wait(lock, [this] { return mWaiting.empty() && !mClosing; });
  }

 private:
  // The thread, started on first use in this process; holding the lock.
  bool Running() {
    if (mOwner == getpid()) return true;
    if (mOwner != 0) return false;  // a child forked after the start: no thread in it
    try {
      std::thread(&CReleaseThread::Run, this).detach();
    } catch (const std::system_error&) {
      return false;
    }
    mOwner = getpid();
    return true;
  }

  void Run() {
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
      mWake.wait(lock, [this] { return !mWaiting.empty(); });
      std::vector<int> closing;
      closing.swap(mWaiting);
      mClosing = true;
      lock.unlock();
      for (const int fd : closing) close(fd);
      lock.lock();
      mClosing = false;
      if (mWaiting.empty()) mIdle.notify_all();
    }
  }

  std::mutex mMutex;
  std::condition_variable mWake;  // the thread: descriptors to close
  std::condition_variable mIdle;  // WaitUntilIdle: nothing left to close
  std::vector<int> mWaiting;
  bool mClosing = false;  // the thread is closing descriptors taken from mWaiting
  pid_t mOwner = 0;       // the process that started the thread
};

CReleaseThread& ReleaseThread() {
  static auto* thread = new CReleaseThread;  // lives as long as the process
  return *thread;
}

// A test starts with every file deleted before it freed.
const ProcessStateReset kWaitForReleases(&WaitForReleasedFiles);

}  // namespace

void ReleaseDeletedFile(int fd) {
  if (fd < 0) return;
  if (!ReleaseThread().Take(fd)) close(fd);
}

void WaitForReleasedFiles() { ReleaseThread().WaitUntilIdle(); }

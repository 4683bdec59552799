#include "storage/release_thread.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include "foundation/process_state.h"
#include "storage/process_thread.h"

namespace {

// The work waiting and the thread that does it, which sleeps while there is none. It lives
// as long as the process: at exit the kernel closes and frees what waits.
class CReleaseThread {
 public:
  // False when the task is not taken (no thread here): the caller runs it.
  bool Take(std::function<void()>& task) {
    std::unique_lock<std::mutex> lock(mMutex);
    if (!mThread.Running([this] { Run(); })) return false;
    mWaiting.push_back(std::move(task));
    lock.unlock();
    mWake.notify_one();
    return true;
  }

  void Lock() { mMutex.lock(); }
  void Unlock() { mMutex.unlock(); }

  void WaitUntilIdle() {
    std::unique_lock<std::mutex> lock(mMutex);
    if (!mThread.RunsHere()) return;
    mIdle.wait(lock, [this] { return mWaiting.empty() && !mWorking; });
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
      mWake.wait(lock, [this] { return !mWaiting.empty(); });
      std::deque<std::function<void()>> working;
      working.swap(mWaiting);
      mWorking = true;
      lock.unlock();
      for (std::function<void()>& task : working) task();
      lock.lock();
      mWorking = false;
      if (mWaiting.empty()) mIdle.notify_all();
    }
  }

  std::mutex mMutex;
  std::condition_variable mWake;  // the thread: work waits
  std::condition_variable mIdle;  // WaitUntilIdle: nothing left
  std::deque<std::function<void()>> mWaiting;
  bool mWorking = false;  // the thread is doing work taken from mWaiting
  CProcessThread mThread;
};

CReleaseThread& ReleaseThread() {
  static auto* thread = [] {
    auto* made = new CReleaseThread;  // lives as long as the process
    // The lock is held across a fork, so that a child finds the work list whole.
    pthread_atfork([] { ReleaseThread().Lock(); }, [] { ReleaseThread().Unlock(); },
                   [] { ReleaseThread().Unlock(); });
    return made;
  }();
  return *thread;
}

// A test starts with everything released before it done.
const ProcessStateReset kWaitForReleases(&WaitForReleases);

}  // namespace

void ReleaseDeletedFile(int fd) {
  if (fd >= 0) ReleaseLater([fd] { close(fd); });
}

void ReleaseLater(std::function<void()> task) {
  if (!ReleaseThread().Take(task)) task();
}

void WaitForReleases() { ReleaseThread().WaitUntilIdle(); }

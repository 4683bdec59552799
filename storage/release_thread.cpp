#include "storage/release_thread.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include "foundation/path_switches.h"
#include "foundation/process_state.h"
#include "platform/thread_annotations.h"
#include "storage/process_thread.h"

namespace {

// The work waiting and the thread that does it, which sleeps while there is none. It lives
// as long as the process: at exit the kernel closes and frees what waits.
class CReleaseThread {
 public:
  // False when the task is not taken (no thread here): the caller runs it.
  bool Take(std::function<void()>& task) EXCLUDES(mMutex) {
    CMutexLock lock(mMutex);
    if (!mThread.Running([this] { Run(); })) return false;
    mWaiting.push_back(std::move(task));
    lock.Unlock();
    mWake.notify_one();
    return true;
  }

  void Lock() ACQUIRE(mMutex) { mMutex.lock(); }
  void Unlock() RELEASE(mMutex) { mMutex.unlock(); }

  bool Started() EXCLUDES(mMutex) {
    const CMutexLock lock(mMutex);
    return mThread.RunsHere();
  }

  void WaitUntilIdle() EXCLUDES(mMutex) {
    CMutexLock lock(mMutex);
    if (!mThread.RunsHere()) return;
    while (!mWaiting.empty() || mWorking) mIdle.wait(lock.Held());
  }

 private:
  void Run() EXCLUDES(mMutex) {
    CMutexLock lock(mMutex);
    for (;;) {
      while (mWaiting.empty()) mWake.wait(lock.Held());
      std::deque<std::function<void()>> working;
      working.swap(mWaiting);
      mWorking = true;
      lock.Unlock();
      for (std::function<void()>& task : working) task();
      lock.Lock();
      mWorking = false;
      if (mWaiting.empty()) mIdle.notify_all();
    }
  }

  CMutex mMutex;
  std::condition_variable mWake;  // the thread: work waits
  std::condition_variable mIdle;  // WaitUntilIdle: nothing left
  std::deque<std::function<void()>> mWaiting GUARDED_BY(mMutex);
  bool mWorking GUARDED_BY(mMutex) = false;  // the thread is doing work taken from mWaiting
  CProcessThread mThread;
};

CReleaseThread& ReleaseThread() {
  static auto* thread = [] {
    auto* made = new CReleaseThread;  // lives as long as the process
    // The lock is held across a fork, so that a child finds the work list whole (taken in
    // one handler and let go in another, which the lock analysis cannot follow).
    pthread_atfork([]() NO_THREAD_SAFETY_ANALYSIS { ReleaseThread().Lock(); },
                   []() NO_THREAD_SAFETY_ANALYSIS { ReleaseThread().Unlock(); },
                   []() NO_THREAD_SAFETY_ANALYSIS { ReleaseThread().Unlock(); });
    return made;
  }();
  return *thread;
}

// A test starts with everything released before it done.
const ProcessStateReset kWaitForReleases(&WaitForReleases);

std::atomic<bool> sProcessEnding{false};
const ProcessStateReset kProcessGoesOn([] { sProcessEnding = false; });

}  // namespace

void ReleaseDeletedFile(int fd) {
  if (fd >= 0) ReleaseLater([fd] { close(fd); });
}

void ReleaseLater(std::function<void()> task) {
  // A process that only ends starts no thread for what its exit would wait for anyway.
  if (sProcessEnding && gFastPaths.endingReleasesInline && !ReleaseThread().Started()) return task();
  if (!ReleaseThread().Take(task)) task();
}

void WaitForReleases() { ReleaseThread().WaitUntilIdle(); }

void NoteProcessEnding() { sProcessEnding = true; }

bool ProcessEnding() { return sProcessEnding; }

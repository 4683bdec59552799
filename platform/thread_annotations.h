// Clang's thread-safety annotations (-Wthread-safety): which lock guards which data, and which
// functions must be called with it held, checked at compile time; nothing under GCC. CMutex
// is std::mutex as a capability the analysis follows, CRecursiveMutex std::recursive_mutex,
// and CMutexLock holds either for a scope (and lends a std::unique_lock to a condition
// variable's wait: the analysis takes the lock as held across the wait, as the code does).
#pragma once

#include <mutex>

#if defined(__clang__)
#define BV_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define BV_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) BV_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY BV_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) BV_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) BV_THREAD_ANNOTATION(pt_guarded_by(x))
#define REQUIRES(...) BV_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) BV_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) BV_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) BV_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define RETURN_CAPABILITY(x) BV_THREAD_ANNOTATION(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS BV_THREAD_ANNOTATION(no_thread_safety_analysis)

template <typename Mutex>
class CAPABILITY("mutex") CBasicMutex {
 public:
  void lock() ACQUIRE() { mMutex.lock(); }
  void unlock() RELEASE() { mMutex.unlock(); }
  bool try_lock() BV_THREAD_ANNOTATION(try_acquire_capability(true)) { return mMutex.try_lock(); }
  // The mutex itself, for a condition variable's std::unique_lock.
  Mutex& Native() { return mMutex; }

 private:
  Mutex mMutex;
};
using CMutex = CBasicMutex<std::mutex>;
using CRecursiveMutex = CBasicMutex<std::recursive_mutex>;

template <typename Mutex>
class SCOPED_CAPABILITY CBasicMutexLock {
 public:
  explicit CBasicMutexLock(CBasicMutex<Mutex>& mutex) ACQUIRE(mutex) : mLock(mutex.Native()) {}
  ~CBasicMutexLock() RELEASE() {}
  CBasicMutexLock(const CBasicMutexLock&) = delete;
  CBasicMutexLock& operator=(const CBasicMutexLock&) = delete;
  void Unlock() RELEASE() { mLock.unlock(); }
  void Lock() ACQUIRE() { mLock.lock(); }
  // For std::condition_variable::wait, which lets go of the lock while it waits.
  std::unique_lock<Mutex>& Held() { return mLock; }

 private:
  std::unique_lock<Mutex> mLock;
};
using CMutexLock = CBasicMutexLock<std::mutex>;
using CRecursiveMutexLock = CBasicMutexLock<std::recursive_mutex>;

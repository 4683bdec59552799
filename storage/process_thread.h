// CProcessThread: a thread kept for the life of the process, started by its first user. A
// child forked after the start has none of the parent's threads: there Running answers
// false and the caller does the thread's work itself.
#pragma once

#include <unistd.h>

#include <system_error>
#include <thread>
#include <utility>

class CProcessThread {
 public:
  // Under its user's lock: true when the thread runs in this process, started with run now
  // when it was not yet; false when it cannot (it could not be started, or this process is a
  // child forked after it was).
  template <class Run>
  bool Running(Run&& run) {
    if (mOwner == getpid()) return true;
    if (mOwner != 0) return false;
    try {
      std::thread(std::forward<Run>(run)).detach();
    } catch (const std::system_error&) {
      return false;
    }
    mOwner = getpid();
    return true;
  }
  // True in the process that started the thread.
  bool RunsHere() const { return mOwner != 0 && mOwner == getpid(); }

 private:
  pid_t mOwner = 0;  // the process that started the thread
};

// CCopyWriter: the writing half of a whole-file copy (CXDataFile::CopyTo). The copy reads and
// checks a run while the run before it is written, on the writer thread: the writes keep
// their order, and the first failure ends the writing, as the copy's own loop would have
// stopped there. Without the thread each write is made at once by the caller. A caller that
// must wait for writes makes the waiting ones itself whenever the thread is not in a write
// (asleep, or not given a processor): one write at a time, in their order.
// The writer thread is started by the first threaded writer and kept for the process, so
// that a copy neither starts nor joins a thread (a join waits for the thread to be given a
// processor); it serves one writer at a time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

#include "foundation/types.h"
#include "platform/thread_annotations.h"

class CFile;

class CCopyWriter {
 public:
  // destination null: nothing is written. threaded: the writes are made on the writer
  // thread, unless it serves another writer or cannot run here (it could not be started, or
  // this is a child forked after it was). bufferBytes: the size of Buffer. source: the file
  // copied, whose bytes the kernel may copy in place of a run's (Write).
  CCopyWriter(CFile* destination, bool threaded, std::uint32_t bufferBytes, const CFile* source = nullptr);
  // Makes or waits for the writes queued (a failure raised there is dropped) and leaves the
  // thread to the next writer.
  ~CCopyWriter();
  CCopyWriter(const CCopyWriter&) = delete;
  CCopyWriter& operator=(const CCopyWriter&) = delete;

  // A buffer of bufferBytes for the run now being made that no write still reads: a
  // threaded writer has two, the one of the run before last free once that run is written
  // (waited for here). Null when memory is short.
  char* Buffer();
  // Writes count bytes at the destination's mark, after everything written before. The bytes
  // must not change, nor their memory be reused, until the run they belong to is written
  // (Wait). Nothing is written once a write has failed. sourceOffset, 0 or above: the bytes
  // are the source's at that offset, as on disk, and the kernel may copy them from there
  // (CFile::WriteCopyOf).
  void Write(const void* bytes, std::uint32_t count, std::int64_t sourceOffset = -1);
  // Ends the run the writes since the last EndRun belong to.
  void EndRun();
  // Waits until at most `left` of the runs ended are still to be written; 0 or the first
  // write's error. A failure raised by a write on the thread is raised again here, at every
  // call.
  OSErr Wait(std::uint32_t left = 0);
  bool Threaded() const { return mThreaded; }

  // The writer thread's lock: it guards the thread's state and the queue and counters of
  // the writer it serves. (A writer without the thread keeps mError alone, unlocked.)
  static CMutex sWriterLock;
  // False for a copy that writes nothing (a whole-file read that only checks).
  bool Writes() const { return mDestination != nullptr; }

 private:
  // The thread, once it sleeps, is woken when this many runs wait (one who waits for them
  // writes them itself): fewer wake-ups, each a pair of system calls and a switch.
  static constexpr std::uint64_t kRunsAWakeUp = 4;
  struct Item {
    const void* bytes = nullptr;  // null: the end of a run
    std::uint32_t count = 0;
    std::int64_t sourceOffset = -1;  // the same bytes in the source, or -1
  };
  // The writer thread's loop: the served writer's queue written while no one else writes.
  static void ServeWrites();
  // Makes this writer the one the thread serves; false when it cannot.
  bool TakeThread();
  // Waits, holding lock, until at most `left` of the runs ended are still to be written,
  // making the waiting writes itself while the thread is not in one.
  void WaitForRuns(CMutexLock& lock, std::uint64_t left) REQUIRES(sWriterLock);
  // Takes the first queued item, holding the lock (released for the write): a run's end is
  // counted, a write made unless an earlier one failed. Only while no one else writes.
  void WriteNext() REQUIRES(sWriterLock);
  // Wakes a sleeping thread once kRunsAWakeUp runs wait; holding the lock.
  bool WakeUpDue() const REQUIRES(sWriterLock);
  // One write: the error, with a failure raised kept for Wait.
  OSErr WriteNow(const Item& item);
  // One write made through the destination, copied by the kernel where the item allows.
  OSErr WriteItem(const Item& item);

  CFile* const mDestination;
  const CFile* const mSource;
  const std::uint32_t mBufferBytes;
  std::unique_ptr<char[]> mBuffers[2];
  bool mThreaded = false;
  std::condition_variable mProgress;  // the callers of Wait: a write made or a run written
  std::deque<Item> mQueue GUARDED_BY(sWriterLock);
  std::uint64_t mRunsEnded GUARDED_BY(sWriterLock) = 0;
  std::uint64_t mRunsWritten GUARDED_BY(sWriterLock) = 0;
  OSErr mError = noErr;
  std::exception_ptr mFailure GUARDED_BY(sWriterLock);
  bool mWriting GUARDED_BY(sWriterLock) = false;  // a write taken from the queue is being made, by either thread
};

#include "storage/copy_writer.h"

#include <pthread.h>

#include <new>

#include "storage/file.h"
#include "storage/process_thread.h"

namespace {

// The writer thread and what it serves; it lives as long as the process.
struct CWriterThread {
  std::condition_variable wake;  // the thread: something to write
  CCopyWriter* served GUARDED_BY(CCopyWriter::sWriterLock) = nullptr;  // the writer whose writes the thread makes
  // The thread waits for runs (a wake-up costs system calls).
  bool sleeping GUARDED_BY(CCopyWriter::sWriterLock) = false;
  CProcessThread process;
};

CWriterThread& WriterThread() {
  static auto* thread = [] {
    auto* made = new CWriterThread;  // lives as long as the process
    // The lock is held across a fork, so that a child finds the thread's state whole (taken
    // in one handler and let go in another, which the lock analysis cannot follow).
    pthread_atfork([]() NO_THREAD_SAFETY_ANALYSIS { CCopyWriter::sWriterLock.lock(); },
                   []() NO_THREAD_SAFETY_ANALYSIS { CCopyWriter::sWriterLock.unlock(); },
                   []() NO_THREAD_SAFETY_ANALYSIS { CCopyWriter::sWriterLock.unlock(); });
    return made;
  }();
  return *thread;
}

}  // namespace

CMutex CCopyWriter::sWriterLock;

CCopyWriter::CCopyWriter(CFile* to, bool threaded, std::uint32_t size, const CFile* source)
    : mDestination(to), mSource(source), mBufferBytes(size) {
  if (threaded && mDestination) mThreaded = TakeThread();
}

bool CCopyWriter::TakeThread() {
  CWriterThread& thread = WriterThread();
  const CMutexLock lock(sWriterLock);
  if (thread.served || !thread.process.Running(&CCopyWriter::ServeWrites)) return false;
  thread.served = this;
  return true;
}

CCopyWriter::~CCopyWriter() {
  if (!mThreaded) return;
  CWriterThread& thread = WriterThread();
  CMutexLock lock(sWriterLock);
  // Once nothing waits and no write is being made, the thread touches this writer no more.
  while (mWriting || !mQueue.empty()) {
    if (mWriting) {
      mProgress.wait(lock.Held());
    } else {
      WriteNext();
    }
  }
  thread.served = nullptr;
}

char* CCopyWriter::Buffer() {
  if (!mThreaded) {
    if (!mBuffers[0]) mBuffers[0].reset(new (std::nothrow) char[mBufferBytes]);
    return mBuffers[0].get();
  }
  CMutexLock lock(sWriterLock);
  std::unique_ptr<char[]>& buffer = mBuffers[mRunsEnded % 2];
  if (!buffer) {
    buffer.reset(new (std::nothrow) char[mBufferBytes]);
  } else {
    // The run before last wrote from it. (A failure raised there waits for Wait.)
    WaitForRuns(lock, 1);
  }
  return buffer.get();
}

void CCopyWriter::Write(const void* bytes, std::uint32_t count, std::int64_t sourceOffset) {
  if (!mDestination || count == 0) return;
  const Item item{bytes, count, sourceOffset};
  if (!mThreaded) {
    // Raised failures go straight to the caller.
    if (mError == noErr) mError = WriteItem(item);
    return;
  }
  const CMutexLock lock(sWriterLock);
  mQueue.push_back(item);  // the thread is woken at the run's end
}

void CCopyWriter::EndRun() {
  if (!mThreaded) return;
  bool wakeUp = false;
  {
    const CMutexLock lock(sWriterLock);
    mQueue.push_back({});
    ++mRunsEnded;
    wakeUp = WakeUpDue();
  }
  if (wakeUp) WriterThread().wake.notify_one();
}

bool CCopyWriter::WakeUpDue() const {
  return WriterThread().sleeping && mRunsEnded - mRunsWritten >= kRunsAWakeUp;
}

OSErr CCopyWriter::Wait(std::uint32_t left) {
  if (!mThreaded) return mError;
  CMutexLock lock(sWriterLock);
  WaitForRuns(lock, left);
  if (mFailure) std::rethrow_exception(mFailure);
  return mError;
}

void CCopyWriter::WaitForRuns(CMutexLock& lock, std::uint64_t left) {
  // Rather than wake the thread and wait for it to be given a processor, write what waits
  // here (writes are made one at a time anyway). The thread, once in a write, goes on to
  // its run's end and says so.
  while (mRunsEnded - mRunsWritten > left) {
    if (!mWriting && !mQueue.empty()) {
      WriteNext();
    } else {
      mProgress.wait(lock.Held());
    }
  }
}

OSErr CCopyWriter::WriteItem(const Item& item) {
  if (mSource && item.sourceOffset >= 0) {
    return mDestination->WriteCopyOf(*mSource, std::uint64_t(item.sourceOffset), item.bytes, item.count);
  }
  return mDestination->WriteSome(item.bytes, item.count);
}

OSErr CCopyWriter::WriteNow(const Item& item) {
  try {
    return WriteItem(item);
  } catch (...) {
    const CMutexLock lock(sWriterLock);
    mFailure = std::current_exception();
    return ioErr;
  }
}

void CCopyWriter::WriteNext() {
  // One write for each piece, as the copy on one thread makes them: the calls keep their
  // count and order, whichever thread makes them.
  const Item item = mQueue.front();
  mQueue.pop_front();
  if (!item.bytes) {
    ++mRunsWritten;
    mProgress.notify_all();
    return;
  }
  if (mError != noErr || mFailure) return;
  mWriting = true;
  sWriterLock.unlock();
  const OSErr result = WriteNow(item);
  sWriterLock.lock();
  mWriting = false;
  if (mError == noErr) mError = result;
  // A caller may wait for this write to end (the writer's end); the thread, asleep while a
  // caller wrote, is woken as EndRun would have woken it.
  mProgress.notify_all();
  if (WakeUpDue()) WriterThread().wake.notify_one();
}

void CCopyWriter::ServeWrites() {
  CWriterThread& thread = WriterThread();
  CMutexLock lock(sWriterLock);
  for (;;) {
    CCopyWriter* writer = thread.served;
    if (writer && !writer->mWriting && !writer->mQueue.empty()) {
      writer->WriteNext();
      continue;
    }
    thread.sleeping = true;
    thread.wake.wait(lock.Held());
    thread.sleeping = false;
  }
}

#include "storage/copy_writer.h"

#include <new>

#include "storage/file.h"

CCopyWriter::CCopyWriter(CFile* to, bool threaded, std::uint32_t size) : mDestination(to), mBufferBytes(size) {
  if (threaded && mDestination) mThread = std::thread([this] { Run(); });
}

CCopyWriter::~CCopyWriter() {
  if (!mThread.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mMutex);
    mStopping = true;
  }
  mWake.notify_one();
  mThread.join();
}

char* CCopyWriter::Buffer() {
  std::unique_ptr<char[]>& buffer = mBuffers[mThread.joinable() ? mRunsEnded % 2 : 0];
  if (!buffer) {
    buffer.reset(new (std::nothrow) char[mBufferBytes]);
  } else if (mThread.joinable()) {
    // The run before last wrote from it. (A failure raised there waits for Wait.)
    std::unique_lock<std::mutex> lock(mMutex);
    WaitForRuns(lock, 1);
  }
  return buffer.get();
}

void CCopyWriter::Write(const void* bytes, std::uint32_t count) {
  if (!mDestination || count == 0) return;
  if (!mThread.joinable()) {
    // Raised failures go straight to the caller.
    if (mError == noErr) mError = mDestination->WriteSome(bytes, count);
    return;
  }
  const std::lock_guard<std::mutex> lock(mMutex);
  mQueue.push_back({bytes, count});  // the thread is woken at the run's end
}

void CCopyWriter::EndRun() {
  if (!mThread.joinable()) return;
  bool wakeUp = false;
  {
    const std::lock_guard<std::mutex> lock(mMutex);
    mQueue.push_back({});
    ++mRunsEnded;
    wakeUp = WakeUpDue();
  }
  if (wakeUp) mWake.notify_one();
}

OSErr CCopyWriter::Wait(std::uint32_t left) {
  std::unique_lock<std::mutex> lock(mMutex);
  WaitForRuns(lock, left);
  if (mFailure) std::rethrow_exception(mFailure);
  return mError;
}

void CCopyWriter::WaitForRuns(std::unique_lock<std::mutex>& lock, std::uint64_t left) {
  // Rather than wake the thread and wait for it to be given a processor, write what waits
  // here (writes are made one at a time anyway). The thread, once in a write, goes on to
  // its run's end and says so.
  while (mRunsEnded - mRunsWritten > left) {
    if (!mWriting && !mQueue.empty()) {
      WriteNext(lock);
    } else {
      mProgress.wait(lock);
    }
  }
}

OSErr CCopyWriter::WriteNow(const void* bytes, std::uint32_t count) {
  try {
    return mDestination->WriteSome(bytes, count);
  } catch (...) {
    const std::lock_guard<std::mutex> lock(mMutex);
    mFailure = std::current_exception();
    return ioErr;
  }
}

void CCopyWriter::WriteNext(std::unique_lock<std::mutex>& lock) {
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
  lock.unlock();
  const OSErr result = WriteNow(item.bytes, item.count);
  lock.lock();
  mWriting = false;
  if (mError == noErr) mError = result;
  // The thread, asleep while a caller wrote, is woken as EndRun would have woken it.
  if (WakeUpDue()) mWake.notify_one();
}

void CCopyWriter::Run() {
  std::unique_lock<std::mutex> lock(mMutex);
  for (;;) {
    if (!mWriting && !mQueue.empty()) {
      WriteNext(lock);
      continue;
    }
    if (mStopping && mQueue.empty()) return;
    mSleeping = true;
    mWake.wait(lock);
    mSleeping = false;
  }
}

#include "storage/copy_writer.h"

#include <new>

#include "storage/file.h"

CopyWriter::CopyWriter(CFile* to, bool threaded, std::uint32_t size) : destination(to), bufferBytes(size) {
  if (threaded && destination) thread = std::thread([this] { Run(); });
}

CopyWriter::~CopyWriter() {
  if (!thread.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  wake.notify_one();
  thread.join();
}

char* CopyWriter::Buffer() {
  std::unique_ptr<char[]>& buffer = buffers[thread.joinable() ? runsEnded % 2 : 0];
  if (!buffer) {
    buffer.reset(new (std::nothrow) char[bufferBytes]);
  } else if (thread.joinable()) {
    // The run before last wrote from it. (A failure raised there waits for Wait.)
    std::unique_lock<std::mutex> lock(mutex);
    WaitForRuns(lock, 1);
  }
  return buffer.get();
}

void CopyWriter::Write(const void* bytes, std::uint32_t count) {
  if (!destination || count == 0) return;
  if (!thread.joinable()) {
    // Raised failures go straight to the caller.
    if (error == noErr) error = destination->WriteSome(bytes, count);
    return;
  }
  const std::lock_guard<std::mutex> lock(mutex);
  queue.push_back({bytes, count});  // the thread is woken at the run's end
}

void CopyWriter::EndRun() {
  if (!thread.joinable()) return;
  bool wakeUp = false;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    queue.push_back({});
    ++runsEnded;
    wakeUp = sleeping && runsEnded - runsWritten >= kRunsAWakeUp;
  }
  if (wakeUp) wake.notify_one();
}

OSErr CopyWriter::Wait(std::uint32_t left) {
  std::unique_lock<std::mutex> lock(mutex);
  WaitForRuns(lock, left);
  if (failure) std::rethrow_exception(failure);
  return error;
}

void CopyWriter::WaitForRuns(std::unique_lock<std::mutex>& lock, std::uint64_t left) {
  if (runsEnded - runsWritten <= left) return;
  if (sleeping) wake.notify_one();
  progress.wait(lock, [&] { return runsEnded - runsWritten <= left; });
}

OSErr CopyWriter::WriteNow(const void* bytes, std::uint32_t count) {
  try {
    return destination->WriteSome(bytes, count);
  } catch (...) {
    const std::lock_guard<std::mutex> lock(mutex);
    failure = std::current_exception();
    return ioErr;
  }
}

void CopyWriter::Run() {
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    if (!queue.empty()) {
      // One write for each piece, as the copy on one thread makes them: the calls keep their
      // count and order.
      const Item item = queue.front();
      queue.pop_front();
      if (!item.bytes) {
        ++runsWritten;
        progress.notify_all();
      } else if (error == noErr && !failure) {
        lock.unlock();
        const OSErr result = WriteNow(item.bytes, item.count);
        lock.lock();
        if (error == noErr) error = result;
      }
      continue;
    }
    if (stopping) return;
    sleeping = true;
    wake.wait(lock);
    sleeping = false;
  }
}

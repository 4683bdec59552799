#include "storage/copy_reader.h"

#include "foundation/os_error.h"
#include "storage/file.h"

CopyReader::CopyReader(CFile* from) : source(from), thread([this] { Run(); }) {}

CopyReader::~CopyReader() { Stop(); }

void CopyReader::Read(std::uint32_t offset, void* at, std::uint32_t count) {
  if (count == 0) return;
  const std::lock_guard<std::mutex> lock(mutex);
  queue.push_back({offset, at, count});
}

void CopyReader::EndRun() {
  {
    const std::lock_guard<std::mutex> lock(mutex);
    queue.push_back({});
  }
  wake.notify_one();
}

OSErr CopyReader::Wait() {
  std::unique_lock<std::mutex> lock(mutex);
  progress.wait(lock, [&] { return !results.empty(); });
  const Result result = results.front();
  results.pop_front();
  if (result.failure) std::rethrow_exception(result.failure);
  return result.error;
}

void CopyReader::Stop() {
  if (!thread.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  wake.notify_one();
  thread.join();
}

void CopyReader::Run() {
  std::unique_lock<std::mutex> lock(mutex);
  Result run;  // of the run being read
  for (;;) {
    wake.wait(lock, [&] { return stopping || !queue.empty(); });
    if (stopping) return;
    const Item item = queue.front();
    queue.pop_front();
    if (!item.at) {
      // A run after a failed one is not read at all.
      if (failed && run.error == noErr && !run.failure) run.error = ioErr;
      results.push_back(run);
      run = {};
      progress.notify_one();
      continue;
    }
    if (failed) continue;
    lock.unlock();
    try {
      run.error = source->ReadSomeAt(item.offset, item.at, item.count);
    } catch (...) {
      run.failure = std::current_exception();
    }
    lock.lock();
    failed = run.error != noErr || run.failure;
  }
}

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
  progress.wait(lock, [&] { return !results.empty() || failure; });
  if (failure) std::rethrow_exception(failure);
  const OSErr result = results.front();
  results.pop_front();
  return result;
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
  OSErr run = noErr;  // the run being read
  for (;;) {
    wake.wait(lock, [&] { return stopping || !queue.empty(); });
    if (stopping) return;
    const Item item = queue.front();
    queue.pop_front();
    if (!item.at) {
      results.push_back(error != noErr && run == noErr ? OSErr(ioErr) : run);
      run = noErr;
      progress.notify_one();
      continue;
    }
    if (error != noErr || failure) continue;
    lock.unlock();
    OSErr result = noErr;
    try {
      result = source->ReadSomeAt(item.offset, item.at, item.count);
    } catch (...) {
      lock.lock();
      failure = std::current_exception();
      progress.notify_one();
      continue;
    }
    lock.lock();
    if (result != noErr) run = error = result;
  }
}

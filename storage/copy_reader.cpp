/*
 * Queues file reads by run and makes them ahead on a second thread, with one mutex over all shared
 * state. Read and EndRun fill the queue, Run drains it into results, and Wait takes them from the
 * front. File reads and judges run with the mutex released, so the caller can keep queueing.
 */
#include "storage/copy_reader.h"

#include "foundation/os_error.h"
#include "storage/file.h"

// thread is the last member declared, so the mutex, queue and flags exist before Run starts using
// them.
CopyReader::CopyReader(CFile* from) : source(from), thread([this] { Run(); }) {}

CopyReader::~CopyReader() { Stop(); }

void CopyReader::Read(std::uint32_t offset, void* at, std::uint32_t count) {
  if (count == 0) return;
  const std::lock_guard<std::mutex> lock(mutex);
  // No wake-up here: EndRun gives one for the whole run. A null at would be taken for a run's end.
  queue.push_back({offset, at, count, nullptr});
}

void CopyReader::EndRun(std::function<std::uint32_t()> judge) {
  bool wakeUp = false;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    queue.push_back({0, nullptr, 0, std::move(judge)});
    // Read under the mutex, so no wake-up is lost: a thread not yet sleeping checks the queue
    // before it sleeps.
    wakeUp = sleeping;
  }
  if (wakeUp) wake.notify_one();
}

OSErr CopyReader::Wait(std::uint32_t* judged) {
  if (judged) *judged = 0;
  std::unique_lock<std::mutex> lock(mutex);
  if (results.empty() && !midRun && !failed && !queue.empty() && gFileFaults.readErrno == 0) {
    // The thread has not begun the run (it has no processor): read here, the thread going
    // on with the runs after it. (With faults planned, reads keep their order.)
    std::deque<Item> run;
    // Stops only at an end marker, so EndRun must come before Wait.
    while (queue.front().at) {
      run.push_back(queue.front());
      queue.pop_front();
    }
    queue.pop_front();
    lock.unlock();
    OSErr result = noErr;
    for (const Item& item : run) {
      if (result == noErr) result = source->ReadSomeAt(item.offset, item.at, item.count);
    }
    if (result != noErr) {
      lock.lock();
      failed = true;
    }
    return result;
  }
  waiting = true;
  progress.wait(lock, [&] { return !results.empty(); });
  waiting = false;
  const Result result = results.front();
  results.pop_front();
  if (result.failure) std::rethrow_exception(result.failure);
  if (judged) *judged = result.judged;
  return result.error;
}

void CopyReader::Stop() {
  // Lets the destructor follow an explicit Stop.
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
    sleeping = true;
    wake.wait(lock, [&] { return stopping || !queue.empty(); });
    sleeping = false;
    if (stopping) return;
    Item item = std::move(queue.front());
    queue.pop_front();
    midRun = item.at != nullptr;
    if (!item.at) {
      // A run after a failed one is not read at all.
      if (failed && run.error == noErr && !run.failure) run.error = ioErr;
      if (!failed && item.judge) {
        lock.unlock();
        run.judged = item.judge();
        lock.lock();
      }
      results.push_back(run);
      run = {};
      if (waiting) progress.notify_one();
      continue;
    }
    // Discards reads up to the end marker, which still posts a result, so Wait does not hang. If
    // run three of six meets the file's end, it gives eofErr and runs four to six ioErr.
    if (failed) continue;
    lock.unlock();
    try {
      run.error = source->ReadSomeAt(item.offset, item.at, item.count);
    } catch (...) {
      // An exception leaving the thread's function would end the program, so Wait rethrows it to
      // the caller.
      run.failure = std::current_exception();
    }
    lock.lock();
    failed = run.error != noErr || run.failure;
  }
}

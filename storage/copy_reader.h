// CopyReader: the reading half of a whole-file copy (CXDataFile::CopyTo). The runs after
// the one being checked are read ahead on a thread of the reader's own, one read call for
// each piece as the copy on one thread makes them, and judged there while their bytes are
// in that processor's cache; the first failure ends the reading, as the copy's own loop
// would have stopped there.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "foundation/types.h"

class CFile;

class CopyReader {
 public:
  // Starts the thread that reads from source.
  explicit CopyReader(CFile* source);
  // Stop, and ends the thread.
  ~CopyReader();
  CopyReader(const CopyReader&) = delete;
  CopyReader& operator=(const CopyReader&) = delete;

  // Reads count bytes at offset into at, after every read queued before. The memory must
  // stay until the run the read belongs to is waited for (Wait) or the reader stopped.
  void Read(std::uint32_t offset, void* at, std::uint32_t count);
  // Ends the run the reads since the last EndRun belong to. judge, when given, is called on
  // the thread once the run's reads are made without error (the bytes are still in that
  // processor's cache); what it gives is handed to Wait.
  void EndRun(std::function<std::uint32_t()> judge = nullptr);
  // Waits for the oldest run ended and not yet waited for: 0 or the error of its first
  // failed read (-36 for a run not read because a run before it failed). A failure raised
  // by a read is raised again here. A run the thread has not begun is read here (the
  // thread has no processor), unless faults are planned (gFileFaults), so that reads keep
  // their order. *judged (when given): what the run's judge gave, 0 when it was not called.
  OSErr Wait(std::uint32_t* judged = nullptr);
  // Waits for the read being made; the reads still queued are not made. No run may be
  // waited for after it.
  void Stop();

 private:
  struct Item {
    std::uint32_t offset = 0;
    void* at = nullptr;  // null: the end of a run
    std::uint32_t count = 0;
    std::function<std::uint32_t()> judge;  // at the end of a run
  };
  void Run();

  CFile* const source;
  std::mutex mutex;
  std::condition_variable wake;      // the thread: something to read, or the end
  std::condition_variable progress;  // Wait: a run read
  std::deque<Item> queue;
  struct Result {
    OSErr error = noErr;
    std::exception_ptr failure;  // raised by one of the run's reads
    std::uint32_t judged = 0;
  };
  std::deque<Result> results;  // of the runs read and not yet waited for
  bool failed = false;  // a read failed: the reads after it are not made
  bool stopping = false;
  bool sleeping = false;  // the thread waits for reads to make
  bool waiting = false;   // Wait sleeps
  bool midRun = false;          // the thread has begun a run and not ended it
  std::thread thread;
};

// Test support for the text scanners and the XML writer: a memory text file holding given
// bytes, the disposal of a scanner with the file it reads, and a scope without the
// standard-error echo of log lines (for loops that log at every step).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "foundation/app_flags.h"
#include "foundation/memory.h"
#include "storage/text_file_memory.h"

// A memory text file whose text is content, at position 0.
inline CMemTextFile* MemTextFileWith(const std::string& content) {
  auto* file = new CMemTextFile;
  Handle handle = nullptr;
  EXPECT_EQ(PtrToHand(content.data(), &handle, std::int32_t(content.size())), noErr);
  file->SetHandle(handle);
  return file;
}

// Disposes the scanner, then the file it reads (scanners never own their file); either
// may be null. Both are cleared.
template <class Scanner, class File>
void DisposeScannerAndFile(Scanner*& scanner, File*& file) {
  if (scanner) scanner->Dispose();
  if (file) file->Dispose();
  scanner = nullptr;
  file = nullptr;
}

// Log lines are not echoed to standard error while it lives.
class StQuietLog {
 public:
  StQuietLog() { QuietFlag = true; }
  ~StQuietLog() { QuietFlag = mSaved; }
  StQuietLog(const StQuietLog&) = delete;
  StQuietLog& operator=(const StQuietLog&) = delete;

 private:
  bool mSaved = QuietFlag;
};

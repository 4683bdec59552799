// Fuzz target of line reading: any bytes read as lines under each delimiter and length limit,
// from a file on disk through a small read buffer with its runs copied whole, the same with
// every byte taken alone, and from memory. The three must give the same lines and line-end
// kind, and every read must move on.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/memory.h"
#include "storage/text_file.h"
#include "storage/text_file_memory.h"

namespace {

struct Lines {
  std::vector<std::string> lines;
  std::int16_t lineEndKind = 0;
  bool operator==(const Lines&) const = default;
};

Lines ReadAll(CTextFile& file, std::uint8_t delimiter, std::int32_t maximum) {
  Lines read;
  std::vector<char> buffer(std::size_t(maximum) + 1);
  for (;;) {
    std::uint32_t mark = 0, length = 0, after = 0;
    file.GetMark(&mark);
    file.GetEOF(&length);
    if (mark >= length) break;
    const std::int32_t n = file.ReadLine(buffer.data(), maximum, delimiter);
    file.GetMark(&after);
    if (n < 0 || n > maximum || after <= mark) std::abort();
    read.lines.emplace_back(buffer.data(), std::size_t(n));
  }
  read.lineEndKind = file.lineEndKind;
  return read;
}

Lines ReadFromDisk(const std::string& path, std::int32_t bufferSize, bool runs, bool markup, std::uint8_t delimiter,
                   std::int32_t maximum) {
  StTextLineRuns way(runs);
  auto* file = new CTextFile;
  file->Init();
  if (file->SetPath(path.c_str()) != noErr || file->Open(GENERIC_READ) != noErr) std::abort();
  file->SetBufferSize(bufferSize);
  file->markupMode = markup;
  Lines read = ReadAll(*file, delimiter, maximum);
  file->Dispose();
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static const std::uint8_t kDelimiters[] = {kAnyLineEnd, '\r', '\n', ','};
  const std::uint8_t delimiter = kDelimiters[data[0] % 4];
  const bool markup = (data[0] & 4) != 0;
  const std::int32_t maximum = 1 + data[1] % 64;
  const std::int32_t bufferSize = (data[0] & 8) ? 4096 : 1 + (data[1] >> 6) * 5;
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp ? tmp : "/tmp") + "/lines-XXXXXX";
  const int descriptor = mkstemp(path.data());
  if (descriptor < 0) return 0;
  const bool whole = write(descriptor, text.data(), text.size()) == ssize_t(text.size());
  close(descriptor);
  if (whole) {
    const Lines runs = ReadFromDisk(path, bufferSize, true, markup, delimiter, maximum);
    const Lines bytes = ReadFromDisk(path, bufferSize, false, markup, delimiter, maximum);
    auto* memory = new CMemTextFile;
    Handle handle = nullptr;
    PtrToHand(text.data(), &handle, std::int32_t(text.size()));
    memory->SetHandle(handle);
    memory->markupMode = markup;
    const Lines inMemory = ReadAll(*memory, delimiter, maximum);
    memory->Dispose();
    if (!(runs == bytes) || !(runs == inMemory)) std::abort();
  }
  unlink(path.c_str());
  return 0;
}

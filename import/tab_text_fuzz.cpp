// Fuzz target of the tab-text reader as an import reads a source: any bytes, in each of the
// four file formats, split into lines and columns whose texts are valid UTF-8 of at most
// 255 bytes (1,020 for long texts) and whose parts stay within their column; reading ends.
// A second scanner over the same bytes splits each line at once by the general split, and
// the first (on demand when the first byte's top bit says so, else at once) gives the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/encodings.h"
#include "foundation/memory.h"
#include "foundation/types.h"
#include "storage/storage_fast_paths.h"
#include "storage/text_file_memory.h"
#include "storage/text_scanner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::int16_t mode = std::int16_t(1 + data[0] % 4);
  auto* file = new CMemTextFile;
  Handle bytes = nullptr;
  PtrToHand(data + 1, &bytes, std::int32_t(size - 1));
  file->SetHandle(bytes);
  auto* scanner = new CTextScanner;
  scanner->Init(file);
  scanner->mode = mode;
  scanner->SplitOnDemand((data[0] & 0x80) != 0);
  scanner->Rewind();
  auto* general = new CTextScanner;
  general->Init(file);
  general->mode = mode;
  {
    StStorageFastPaths off(false);
    general->Rewind();
  }
  // Every line takes at least one byte, so more lines than bytes means reading never ends.
  std::size_t lines = 0;
  while (!scanner->AtEnd()) {
    if (++lines > size + 1) std::abort();
    scanner->NextLine();
    std::vector<std::string> fields;
    {
      StStorageFastPaths off(false);
      general->NextLine();
      for (std::int32_t n = 1; n <= general->FieldCount(); ++n) fields.emplace_back(general->SplitField(n));
    }
    if (general->status != scanner->status || std::size_t(scanner->FieldCount()) != fields.size()) std::abort();
    for (std::size_t n = 1; n <= fields.size(); ++n)
      if (scanner->SplitField(std::int32_t(n)) != fields[n - 1]) std::abort();
    if (scanner->status != 0) break;
    const std::int32_t columns = scanner->FieldCount();
    for (std::int32_t n = 1; n <= columns + 1; ++n) {
      Str255 text;
      for (bool keepCR : {false, true}) {
        scanner->GetField(n, text, keepCR);
        if (!IsValidUTF8(text + 1, text[0])) std::abort();
      }
      // Parts taken in turn are the parts sought by number, whether the line's UTF-8 is known yet or not.
      const std::int16_t parts = scanner->CountSubFields(n);
      for (bool keepCR : {false, true}) {
        std::string_view rest = scanner->SplitField(n);
        for (std::int32_t k = 1; k <= parts + 1; ++k) {
          Str255 taken;
          scanner->GetSubField(n, k, text, keepCR);
          if (!IsValidUTF8(text + 1, text[0])) std::abort();
          scanner->TakeSubField(rest, taken, keepCR);
          if (std::memcmp(taken, text, std::size_t(text[0]) + 1) != 0) std::abort();
        }
        scanner->LineIsUTF8();
      }
      char longText[kLongFieldMax + 1];
      std::int32_t length = -1;
      scanner->GetLongField(n, longText, &length);
      if (length < 0 || length > kLongFieldMax || !IsValidUTF8(longText, std::size_t(length))) std::abort();
    }
  }
  scanner->Dispose();
  general->Dispose();
  file->Dispose();
  return 0;
}

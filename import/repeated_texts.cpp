/*
 * Looks a cell's text up among the few kept ones and, from its second coming on, copies its
 * stashed bytes into the record.
 */
#include "import/repeated_texts.h"

#include <cstring>

bool CRepeatedTexts::Apply(std::int16_t table, std::int16_t field, ConstStr255Param text, CRecord& record) {
  const std::size_t size = std::size_t(text[0]) + 1;
  for (SText& kept : mTexts) {
    if (!kept.met || kept.text[0] != text[0] || std::memcmp(kept.text + 1, text + 1, size - 1) != 0) continue;
    if (!kept.tried) {
      kept.bytes.Resolve(table, field, text);
      // Set even when Resolve fails, so a refused text is not worked out again.
      kept.tried = true;
    }
    if (!kept.bytes.Resolved()) return false;
    kept.bytes.Apply(record);
    return true;
  }
  SText& slot = mTexts[mNext];
  mNext = (mNext + 1) % kKept;
  std::memcpy(slot.text, text, size);
  slot.met = true;
  slot.tried = false;
  return false;
}

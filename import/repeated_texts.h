// CRepeatedTexts: the bytes of the texts a column of an import file gives again and again
// (codes, types, tax codes), worked out once on a text's second coming (CStashedBytes) and
// then copied into each record instead of converting the text again. A few texts are kept,
// the latest met replacing the oldest; a text met once is only noted, so a column whose
// texts never repeat (amounts, references) costs a comparison a cell and no working out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "foundation/types.h"
#include "import/stashed_bytes.h"

class CRecord;

class CRepeatedTexts {
 public:
  // Puts the bytes of text into the field of the record (of the table) when the text came
  // before and its stash can be copied so: true. False, the record untouched, otherwise.
  bool Apply(std::int16_t table, std::int16_t field, ConstStr255Param text, CRecord& record);

 private:
  static constexpr std::size_t kKept = 4;
  struct SText {
    Str255 text = {0};
    bool met = false;
    bool tried = false;  // bytes worked out (resolved or refused)
    CStashedBytes bytes;
  };
  std::array<SText, kKept> mTexts;
  std::size_t mNext = 0;
};

// A lower limit on the texts + and * make, for one scope: an expression that compares a few
// short texts (an auto allocation rule against a bank line) is refused with error 23 long
// before it could build hundreds of MB. The limit is never raised, and is restored after.
#pragma once

#include <cstdint>

#include "script/operators.h"

class CTextResultLimit {
 public:
  explicit CTextResultLimit(std::uint64_t bytes) : mSaved(gMaxTextResult) {
    if (bytes < gMaxTextResult) gMaxTextResult = bytes;
  }
  ~CTextResultLimit() { gMaxTextResult = mSaved; }
  CTextResultLimit(const CTextResultLimit&) = delete;
  CTextResultLimit& operator=(const CTextResultLimit&) = delete;

 private:
  std::uint64_t mSaved;
};

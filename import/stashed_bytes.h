// CStashedBytes: the bytes a text stashed into a field puts into a record's buffer, worked
// out once on a scratch record of the field's table and then copied into each record instead
// of converting the text again. Only a field whose stash is a function of the text alone is
// taken: the bytes (for a text, the text) must come out the same over a cleared field and
// over one filled with other bytes, and no other byte of the record may change. Long texts
// (and string spaces) are never taken.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/types.h"

class CRecord;

class CStashedBytes {
 public:
  // Works the bytes out for the field of the table; whether the field can take them so.
  bool Resolve(std::int16_t table, std::int16_t field, ConstStr255Param text);
  bool Resolved() const { return mResolved; }
  // Resolved, and the stash changes nothing in a cleared record.
  bool KeepsCleared() const { return mResolved && mKeepsCleared; }
  // The worked-out bytes into the record's field (a record of the table resolved).
  void Apply(CRecord& record) const;

 private:
  bool mResolved = false;
  bool mKeepsCleared = false;
  std::size_t mOffset = 0;
  std::vector<unsigned char> mBytes;
};

// CStashedBytes: the bytes a text stashed into a field puts into a record's buffer, worked
// out once on a scratch record of the field's table and then copied into each record instead
// of converting the text again. Only a field whose stash is a function of the text alone is
// taken: the bytes (for a text, the text) must come out the same over a cleared field and
// over one filled with other bytes, and no other byte of the record may change. Long texts
// (and string spaces) are never taken. CMergedBytes joins the worked-out bytes of several
// fields of one table into as few copies as their places in the record allow.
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
  // Resolved: where the bytes go in the record's data, and the bytes.
  std::size_t Offset() const { return mOffset; }
  const std::vector<unsigned char>& Bytes() const { return mBytes; }

 private:
  bool mResolved = false;
  bool mKeepsCleared = false;
  std::size_t mOffset = 0;
  std::vector<unsigned char> mBytes;
};

// The resolved bytes of several fields of one table, added in the order they would be
// applied (a later field's byte wins where two overlap), kept as one copy for each run of
// bytes that lie side by side in the record: applying it is applying each in turn.
class CMergedBytes {
 public:
  void Add(const CStashedBytes& bytes);
  std::size_t Copies() const { return mCopies.size(); }
  void Apply(CRecord& record) const;

 private:
  struct SCopy {
    std::size_t offset;  // in the record's data
    std::size_t size;
    std::size_t from;  // in mBytes
  };
  std::vector<SCopy> mCopies;  // by offset, none touching another
  std::vector<unsigned char> mBytes;
};

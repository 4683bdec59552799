// FieldProbe: a field search's comparison made on a packed record where it lies, for scans
// of a field without a key. The field's entry is found among the packed entries and
// compared in place (money as hundredths straight from its digits, a text by the field
// codec's pattern rules, "@inner@" by a caseless substring search) instead of being decoded
// into a record image first. It answers exactly as decoding the field and comparing it
// with schm_cmp would; what it cannot answer that way (other types, entries not in the
// form the packer writes) it leaves undecided for the caller's decode.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/text_search.h"

struct FieldDescriptor;
struct TableDescriptor;

// Whether a comparison's -1, 0 or 1 (the stored value against the search value) stands in
// the relation: less, greater, equal, not equal, at most or at least (256 to 261).
bool RelationHolds(std::int16_t relation, int order);

class FieldProbe {
 public:
  enum class Answer { kMatch, kNoMatch, kUndecided };

  // A search of field of table for the relation (less to at least, equal, not equal) with
  // value in the field's stored form; wildcard: '?' matches any character (a pattern
  // search). Borrows the table; copies what it needs of the value.
  // Not copied: the contains search points into the probe's own pattern.
  FieldProbe(const FieldProbe&) = delete;
  FieldProbe& operator=(const FieldProbe&) = delete;
  FieldProbe(const TableDescriptor& table, std::int16_t field, std::int16_t relation, const void* value,
             bool wildcard);

  // Whether the packed record's field stands in the relation to the value. A record whose
  // entries are damaged up to the field does not match, as its failed decode does not.
  Answer Test(const unsigned char* packed) const;

 private:
  enum class Kind { kNone, kMoney, kText, kContains };

  Answer TestText(const unsigned char* text, std::size_t length) const;

  Kind mKind = Kind::kNone;
  std::uint32_t mField = 0;
  std::int16_t mRelation = 0;
  bool mWildcard = false;
  int mTextRoom = 0;            // a text field's bytes, at most 256
  std::int64_t mCents = 0;      // the money value
  unsigned char mPattern[256];  // the text value as given (a Str255)
  TextSearchContext mInner;     // "@inner@": the inner text of mPattern, letter case ignored
};

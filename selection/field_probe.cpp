#include "selection/field_probe.h"

#include <cstring>

#include "foundation/money.h"
#include "foundation/pstring.h"
#include "records/selection.h"
#include "storage/field_codec.h"
#include "storage/packed_record.h"
#include "storage/schema.h"

FieldProbe::FieldProbe(const TableDescriptor& table, std::int16_t field, std::int16_t relation, const void* value,
                       bool wildcard)
    : mField(std::uint32_t(field)), mRelation(relation), mWildcard(wildcard) {
  mPattern[0] = 0;
  if (field < kRecordHeaderFields || field >= table.fieldCount) return;
  const FieldDescriptor& def = table.fields[field];
  // Only a field the record decode places whole inside the record data.
  if (def.offset < kRecordHeaderBytes || def.length <= 0 || def.offset + def.length > table.RecordLength()) return;
  if (relation < kRelationLess || relation > kRelationAtLeast) return;  // not between, not bits
  const auto* bytes = static_cast<const unsigned char*>(value);
  if (def.type == kMoneyField && def.length >= 6) {
    mKind = Kind::kMoney;
    mCents = MoneyToCents(LoadMoneyValue(value));
  } else if (def.type == kTextField && def.length <= 256) {
    mKind = Kind::kText;
    mTextRoom = def.length;
    std::memcpy(mPattern, bytes, std::size_t(bytes[0]) + 1);
    // The pattern form the text match checks before anything else.
    const int length = bytes[0];
    if (length > 2 && bytes[1] == '@' && bytes[length] == '@') {
      mKind = Kind::kContains;
      InitTextSearch(&mInner, mPattern + 2, length - 2, true);
    }
  }
}

bool RelationHolds(std::int16_t relation, int order) {
  switch (relation) {
    case kRelationLess: return order < 0;
    case kRelationGreater: return order > 0;
    case kRelationEqual: return order == 0;
    case kRelationNotEqual: return order != 0;
    case kRelationAtMost: return order <= 0;
    case kRelationAtLeast: return order >= 0;
    default: return false;
  }
}

FieldProbe::Answer FieldProbe::TestText(const unsigned char* text, std::size_t length) const {
  // The decode keeps the text whole when it fits the field with its length byte, else cuts
  // it (never inside a character) to the field's bytes less one.
  if (length + 1 > std::size_t(mTextRoom)) length = UTF8CutLength(text, std::size_t(mTextRoom - 1));
  int order = 0;
  if (mKind == Kind::kContains) {
    order = FindText(&mInner, text, std::int32_t(length)) >= 0 ? 0 : 1;
  } else {
    Str255 stored;
    stored[0] = static_cast<unsigned char>(length);
    if (length > 0) std::memcpy(stored + 1, text, length);
    order = mWildcard ? PStrMatchWild(stored, mPattern) : PStrMatch(stored, mPattern);
  }
  return RelationHolds(mRelation, order) ? Answer::kMatch : Answer::kNoMatch;
}

FieldProbe::Answer FieldProbe::Test(const unsigned char* packed) const {
  if (mKind == Kind::kNone) return Answer::kUndecided;
  const PackedHeader header = ReadPackedHeader(packed);
  if (!IsPackedMagic(header.flags)) return Answer::kUndecided;  // the decode's own failure
  if (header.length < std::int16_t(kPackedHeaderSize) || header.length % 4 != 0) return Answer::kNoMatch;
  // The field's first entry; the walk goes on over its further entries (which add nothing
  // to money or a text of one chunk) and stops at the next field, as the decode's does.
  const unsigned char* text = nullptr;
  std::size_t length = 0;
  bool seen = false;
  const bool sound =
      WalkPackedEntries(header.flags, packed + kPackedHeaderSize, std::size_t(header.length) - kPackedHeaderSize,
                        [&](std::uint32_t number, const unsigned char* entry, std::size_t entryLength) {
                          if (number != mField) return !seen;
                          if (!seen) {
                            text = entry;
                            length = entryLength;
                          }
                          seen = true;
                          return true;
                        });
  if (!sound) return Answer::kNoMatch;
  if (mKind == Kind::kMoney) {
    std::int64_t cents = 0;  // no entry: the field is zero
    if (seen && !PackedMoneyCents(text, length, cents)) return Answer::kUndecided;
    const int order = cents < mCents ? -1 : (cents > mCents ? 1 : 0);
    return RelationHolds(mRelation, order) ? Answer::kMatch : Answer::kNoMatch;
  }
  return TestText(text, length);
}

#include "selection/packed_predicate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/byte_order.h"
#include "foundation/money.h"
#include "foundation/pstring.h"
#include "foundation/str_case.h"
#include "records/record.h"
#include "script/operand_node.h"
#include "script/operators.h"
#include "script/token_kinds.h"
#include "script/value_conversions.h"
#include "selection/record_field_names.h"
#include "storage/field_codec.h"
#include "storage/packed_record.h"
#include "storage/schema.h"

namespace {

// Fields named per expression: the entries found are kept on the stack.
constexpr std::size_t kMaxFields = 16;

bool IsComparison(std::int32_t op) { return op >= kTokenEqual && op <= kTokenGreater; }

// The field types whose value the predicate reads as a number, as the language sees it.
bool IsNumberType(std::int16_t type) {
  switch (type) {
    case kLongField:
    case kShortField:
    case kBooleanField:
    case kByteField:
    case kMoneyField:
    case kDoubleField:
      return true;
    default:
      return false;
  }
}

bool IsDateType(std::int16_t type) { return type == kDateField || type == kDateTimeField; }

// The entry's value decoded by the field codec, as the record's decode does for it.
void ScanEntry(const FieldDescriptor& def, const unsigned char* text, std::size_t length, unsigned char (&out)[8]) {
  StInvariantDates invariant(true);
  Str255 value;
  value[0] = static_cast<unsigned char>(length);
  std::memcpy(value + 1, text, length);
  schm_scan_safe(def, value, out);
}

// An integer entry as the packer writes it: an optional '-' and up to nine digits, the
// first not 0. False for any other text, which the field codec then reads.
bool CanonicalInteger(const unsigned char* text, std::size_t length, std::int32_t& value) {
  const bool negative = length > 0 && text[0] == '-';
  const std::size_t start = negative ? 1 : 0;
  if (length <= start || length > start + 9 || text[start] == '0') return false;
  std::int32_t magnitude = 0;
  for (std::size_t i = start; i < length; ++i) {
    const unsigned digit = unsigned(text[i]) - '0';
    if (digit > 9) return false;
    magnitude = magnitude * 10 + std::int32_t(digit);
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

// The range of a field's integer as the record holds it.
bool HoldsInteger(const FieldDescriptor& def, std::int32_t value) {
  const bool isUnsigned = def.IsUnsigned();
  switch (def.type) {
    case kLongField:
      return !isUnsigned || value >= 0;
    case kShortField:
      return isUnsigned ? value >= 0 && value <= 0xFFFF : value >= -0x8000 && value <= 0x7FFF;
    case kByteField:
      return isUnsigned ? value >= 0 && value <= 0xFF : value >= -0x80 && value <= 0x7F;
    default:
      return false;
  }
}

}  // namespace

std::int16_t PackedPredicate::FieldSlot(const ScriptValue& leaf, const CRecord* record) {
  if (!IsIdentifierReference(leaf)) return -1;
  const auto* field = dynamic_cast<const CRecordFieldIdent*>(leaf.payload.identifier);
  if (!field || field->Record() != record) return -1;
  const std::int16_t number = field->FieldIndex();
  if (number < kRecordHeaderFields || number >= mTable->fieldCount) return -1;
  const FieldDescriptor& def = mTable->fields[number];
  // Only a field the decode places whole inside the record data, of at most one chunk.
  if (def.offset < kRecordHeaderBytes || def.length <= 0 || def.offset + def.length > mTable->RecordLength()) return -1;
  if (def.type == kTextField ? def.length > kLongTextChunk || def.length < 2 : def.length > 8) return -1;
  if (def.type == kMoneyField && def.length < 6) return -1;
  if (mSlotOf[std::size_t(number)] < 0) {
    if (mFields.size() >= kMaxFields) return -1;
    mSlotOf[std::size_t(number)] = std::int16_t(mFields.size());
    mFields.push_back(Field{number, &def});
  }
  return mSlotOf[std::size_t(number)];
}

// Adds the node and its operands; its index, or -1 when it is not of the predicate's form.
std::int32_t PackedPredicate::Add(const ScriptValue& value, const CRecord* record) {
  Node node;
  if (value.kind == kValueNumber) {
    node.op = Op::kNumber;
    node.number = value.payload.number;
  } else if (IsIdentifierReference(value)) {
    node.slot = FieldSlot(value, record);
    if (node.slot < 0 || !IsNumberType(mFields[std::size_t(node.slot)].def->type)) return -1;
    node.op = Op::kField;
  } else if (!IsNode(value)) {
    return -1;
  } else {
    const std::int32_t op = NodeOperator(value);
    const ScriptValue* left = NodeLeft(value);
    const ScriptValue* right = NodeRight(value);
    if (op == kTokenAnd || op == kTokenOr) {
      if (!left || !right) return -1;
      node.op = op == kTokenAnd ? Op::kAnd : Op::kOr;
      node.left = Add(*left, record);
      node.right = node.left < 0 ? -1 : Add(*right, record);
      if (node.right < 0) return -1;
    } else if (op == kTokenNot) {
      if (!left || right) return -1;
      node.op = Op::kNot;
      node.left = Add(*left, record);
      if (node.left < 0) return -1;
      // The compiled code's "and" and "or" give the right side's own number where the tree
      // walk's give 0 or 1; only a "not" tells them apart, so it takes neither over a bare
      // number.
      std::int32_t operand = node.left;
      while (mNodes[std::size_t(operand)].op == Op::kAnd || mNodes[std::size_t(operand)].op == Op::kOr)
        operand = mNodes[std::size_t(operand)].right;
      if (operand != node.left && (mNodes[std::size_t(operand)].op == Op::kField ||
                                   mNodes[std::size_t(operand)].op == Op::kNumber))
        return -1;
    } else if (IsComparison(op)) {
      if (!left || !right) return -1;
      for (const std::int16_t order : {-1, 0, 1})
        if (RelationHolds(op, order)) node.holds |= std::uint8_t(1u << (order + 1));
      node.fieldLeft = IsIdentifierReference(*left);
      const ScriptValue& fieldLeaf = node.fieldLeft ? *left : *right;
      const ScriptValue& literal = node.fieldLeft ? *right : *left;
      node.slot = FieldSlot(fieldLeaf, record);
      if (node.slot < 0) return -1;
      const std::int16_t type = mFields[std::size_t(node.slot)].def->type;
      if (type == kTextField && literal.kind == kValueText) {
        node.text = std::string(literal.Text());
        // A right side "@inner@" is a search for the inner text.
        const bool contains = node.fieldLeft && node.text.size() > 2 && node.text.front() == '@' &&
                              node.text.back() == '@';
        node.op = contains ? Op::kContains : Op::kCompareText;
        node.cut = std::min(node.text.find('@'), node.text.size());
      } else if (IsNumberType(type) && literal.kind == kValueNumber) {
        node.op = Op::kCompareNumber;
        node.number = literal.payload.number;
        // A literal of whole cents orders a money field as its cents do: below 10^9 two
        // counts of cents a cent apart are never one number once divided by 100.
        if (type == kMoneyField && std::isfinite(node.number) && std::fabs(node.number) < 1e9) {
          const auto cents = std::int64_t(std::llround(node.number * 100));
          if (double(cents) / 100.0 == node.number && MakePackedMoneyLiteral(cents, node.money))
            node.op = Op::kCompareMoney;
        }
      } else if (IsDateType(type) && literal.kind == kValueDate) {
        node.op = Op::kCompareDate;
        node.number = double(literal.payload.date);
      } else {
        return -1;
      }
    } else {
      return -1;
    }
  }
  mNodes.push_back(std::move(node));
  return std::int32_t(mNodes.size() - 1);
}

bool PackedPredicate::Compile(const ScriptValue& root, const CRecord* record) {
  mNodes.clear();
  mFields.clear();
  mSearches.clear();
  mTable = record->Table();
  if (record->stringSelection) return false;  // its texts go on in the string space
  mSlotOf.assign(std::size_t(std::max<int>(mTable->fieldCount, 0)), -1);
  std::memset(mByteSlot, 0, sizeof mByteSlot);
  if (Add(root, record) < 0) {
    mNodes.clear();
    return false;
  }
  for (std::size_t number = 0; number < mSlotOf.size() && number < 256; ++number)
    mByteSlot[number] = std::uint8_t(mSlotOf[number] + 1);
  mByteSlot[0] = kEndOfEntries;  // field 0 is the header's, never named: the padding
  // The searches point into the patterns, which stay where they are from now on.
  for (Node& node : mNodes) {
    if (node.op != Op::kContains) continue;
    node.search = mSearches.size();
    mSearches.emplace_back();
    InitTextSearch(&mSearches.back(), node.text.data() + 1, std::int32_t(node.text.size() - 2), true);
  }
  return true;
}

double PackedPredicate::FieldNumber(const Field& field, const Entry& entry) const {
  const FieldDescriptor& def = *field.def;
  if (!entry.seen) return 0;
  unsigned char at[8] = {};
  if (def.type == kMoneyField) {
    std::int64_t cents = 0;
    if (!PackedMoneyCents(entry.text, entry.length, cents)) {
      ScanEntry(def, entry.text, entry.length, at);
      cents = MoneyToCents(LoadMoneyValue(at));
    }
    return double(cents) / 100.0;
  }
  // What the packer writes is read here; any other text goes through the codec.
  std::int32_t value = 0;
  if (def.type == kBooleanField && entry.length == 1 && entry.text[0] == '1') return 1;
  if (CanonicalInteger(entry.text, entry.length, value) && HoldsInteger(def, value)) return double(value);
  ScanEntry(def, entry.text, entry.length, at);
  switch (def.type) {
    case kDoubleField: {
      double value;
      std::memcpy(&value, at, sizeof value);
      return value;
    }
    case kLongField:
      return def.IsUnsigned() ? double(ReadLittle32(at)) : double(std::int32_t(ReadLittle32(at)));
    case kShortField:
    case kBooleanField:
      return def.IsUnsigned() ? double(ReadLittle16(at)) : double(std::int16_t(ReadLittle16(at)));
    default:  // a byte (Compile takes no other type)
      return def.IsUnsigned() ? double(at[0]) : double(std::int8_t(at[0]));
  }
}

std::uint32_t PackedPredicate::FieldDate(const Field& field, const Entry& entry, std::uint16_t flags) const {
  if (!entry.seen) return 0;
  if (flags & kPackedRawDates) return entry.length >= 4 && field.def->length >= 4 ? ReadLittle32(entry.text) : 0;
  unsigned char at[8] = {};
  ScanEntry(*field.def, entry.text, entry.length, at);
  return ReadLittle32(at);
}

double PackedPredicate::Number(std::int32_t index, const Entry* entries) const {
  const Node& node = mNodes[std::size_t(index)];
  return node.op == Op::kNumber ? node.number : FieldNumber(mFields[std::size_t(node.slot)], entries[node.slot]);
}

bool PackedPredicate::Truth(std::int32_t index, const Entry* entries, std::uint16_t flags) const {
  // An "and" or "or" whose left side does not decide it is its right side's truth: the walk
  // goes on there in this call instead of one more.
  for (;;) {
    const Node& node = mNodes[std::size_t(index)];
    if (node.op == Op::kAnd || node.op == Op::kOr) {
      if (Truth(node.left, entries, flags) == (node.op == Op::kOr)) return node.op == Op::kOr;
      index = node.right;
      continue;
    }
    return LeafTruth(node, index, entries, flags);
  }
}

bool PackedPredicate::LeafTruth(const Node& node, std::int32_t index, const Entry* entries, std::uint16_t flags) const {
  switch (node.op) {
    case Op::kNumber:
    case Op::kField:
      return Number(index, entries) != 0;  // NaN is true
    case Op::kAnd:
    case Op::kOr:
      return Truth(index, entries, flags);
    case Op::kNot: {
      const Op operand = mNodes[std::size_t(node.left)].op;
      if (operand == Op::kNumber || operand == Op::kField) return SaturatingInt64(Number(node.left, entries)) == 0;
      return !Truth(node.left, entries, flags);
    }
    case Op::kCompareMoney: {
      const Entry& entry = entries[node.slot];
      std::int16_t order = 0;
      if (entry.seen && ComparePackedMoney(entry.text, entry.length, node.money, order))
        return node.Holds(node.fieldLeft ? order : std::int16_t(-order));
      [[fallthrough]];  // an absent field (zero), or a text the packer does not write
    }
    case Op::kCompareNumber: {
      const double field = FieldNumber(mFields[std::size_t(node.slot)], entries[node.slot]);
      return node.Holds(node.fieldLeft ? NumberOrder(field, node.number) : NumberOrder(node.number, field));
    }
    case Op::kCompareDate: {
      using Date = decltype(ScriptValue{}.payload.date);
      const auto field = Date(FieldDate(mFields[std::size_t(node.slot)], entries[node.slot], flags));
      const auto literal = Date(node.number);
      const Date x = node.fieldLeft ? field : literal;
      const Date y = node.fieldLeft ? literal : field;
      return node.Holds(x == y ? 0 : (x < y ? -1 : 1));
    }
    case Op::kCompareText:
    case Op::kContains: {
      const Field& field = mFields[std::size_t(node.slot)];
      const Entry& entry = entries[node.slot];
      std::size_t length = 0;
      if (entry.seen) {
        // The decode keeps the text whole when it fits the field with its length byte,
        // else cuts it (never inside a character); reading it cuts a broken last character.
        length = entry.length;
        if (length + 1 > std::size_t(field.def->length)) length = UTF8CutLength(entry.text, std::size_t(field.def->length - 1));
        length = UTF8CutLength(entry.text, length);
      }
      const std::string_view text(reinterpret_cast<const char*>(entry.text), length);
      std::int16_t order = 0;
      if (node.op == Op::kContains) {
        order = FindText(&mSearches[node.search], text.data(), std::int32_t(text.size())) >= 0 ? 0 : 1;
      } else {
        order = node.fieldLeft ? CompareWithLiteral(text, node) : CompareTexts(node.text, text);
      }
      return node.Holds(order);
    }
  }
  return false;
}

std::int16_t PackedPredicate::CompareWithLiteral(std::string_view text, const Node& node) {
  // CompareTexts cuts both sides at the first '@' of either and compares the rest with
  // ASCII letters folded. The literal's cut is known; the text's is met on the way.
  const auto* a = reinterpret_cast<const unsigned char*>(text.data());
  const auto* b = reinterpret_cast<const unsigned char*>(node.text.data());
  const std::size_t cut = node.cut;
  for (std::size_t i = 0; i < cut; ++i) {
    if (i == text.size()) return -1;
    if (a[i] == '@') return 0;
    const int x = AsciiUpper(a[i]);
    const int y = AsciiUpper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (cut < node.text.size()) return 0;  // the literal's '@' cuts the text there too
  return text.size() == cut || a[cut] == '@' ? 0 : 1;
}

PackedPredicate::Answer PackedPredicate::Test(const unsigned char* packed) const {
  if (mNodes.empty()) return Answer::kUndecided;
  const PackedHeader header = ReadPackedHeader(packed);
  if (!IsPackedMagic(header.flags)) return Answer::kUndecided;  // the decode's own failure
  Entry entries[kMaxFields];
  const std::size_t wanted = mFields.size();
  for (std::size_t k = 0; k < wanted; ++k) entries[k].seen = false;
  // An unsound length decodes no field: every one is zero. Damaged entries leave the fields
  // before the damage as the decode finds them and the others zero.
  if (header.length >= std::int16_t(kPackedHeaderSize) && header.length % 4 == 0) {
    const unsigned char* at = packed + kPackedHeaderSize;
    const std::size_t n = std::size_t(header.length) - kPackedHeaderSize;
    const std::int16_t* slotOf = mSlotOf.data();
    const std::size_t count = mSlotOf.size();
    std::size_t left = wanted;
    auto take = [&](std::uint32_t number, const unsigned char* text, std::size_t length) {
      if (number >= count) return true;
      const std::int16_t slot = slotOf[number];
      if (slot < 0 || entries[slot].seen) return true;
      entries[slot] = Entry{text, length, true};
      return --left > 0;
    };
    if ((header.flags & (kPackedDecimalFieldNumbers | kPackedWordFieldNumbers)) == 0) {
      // One-byte field numbers, what this system writes: WalkPackedEntries' walk, unrolled
      // to the bytes. An entry passed over costs one look-up of its number, which also
      // tells the padding (kEndOfEntries); one that runs past the entries ends the walk
      // at the loop's test, as one named does before it is taken.
      std::size_t pos = 0;
      while (pos + 2 <= n) {
        const std::uint8_t slot = mByteSlot[at[pos]];
        const std::size_t length = at[pos + 1];
        const std::size_t next = pos + 2 + length;
        if (slot != 0) {
          if (slot == kEndOfEntries || next > n) break;
          if (!entries[slot - 1].seen) {
            entries[slot - 1] = Entry{at + pos + 2, length, true};
            if (--left == 0) break;
          }
        }
        pos = next;
      }
    } else {
      WalkPackedEntries(header.flags, at, n, take);
    }
  }
  return Truth(std::int32_t(mNodes.size() - 1), entries, header.flags) ? Answer::kTrue : Answer::kFalse;
}

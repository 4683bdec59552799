/*
 * Turns each record's sort values into one fixed-width byte string and sorts record numbers by it.
 * SortByKeyBytes has EncodeSortKey write the levels side by side, then compares the first eight
 * bytes as a number and the rest with memcmp. SortKeyWidth must match what EncodeSortKey writes
 * for each field type, because it places the next level's bytes. Values are read little-endian and
 * written most significant byte first, the order memcmp compares in.
 */
#include "selection/sort_key_bytes.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint64_t ReadLittle(const unsigned char* p, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

void WriteBig(std::uint64_t value, int bytes, unsigned char* out) {
  for (int i = bytes - 1; i >= 0; --i) {
    out[i] = static_cast<unsigned char>(value);
    value >>= 8;
  }
}

// A whole number of the given width: unsigned as it is, signed with its sign bit flipped.
void WholeKey(const unsigned char* value, int bytes, bool isUnsigned, unsigned char* out) {
  std::uint64_t v = ReadLittle(value, bytes);
  // Puts negative values below positive ones: in 2 bytes, -1 goes from FFFF to 7FFF and 0 from
  // 0000 to 8000.
  if (!isUnsigned) v ^= std::uint64_t(1) << (8 * bytes - 1);
  WriteBig(v, bytes, out);
}

// A floating value's bits made to order as the values do (negative values inverted).
template <class Float, class Bits>
void FloatKey(const unsigned char* value, unsigned char* out) {
  Float f;
  std::memcpy(&f, value, sizeof f);
  if (f == 0) f = 0;  // -0 and 0 are equal
  Bits bits;
  std::memcpy(&bits, &f, sizeof bits);
  const Bits sign = Bits(1) << (8 * sizeof(Bits) - 1);
  // Inverting makes a negative of larger magnitude sort earlier; setting the sign bit lifts the
  // others above every negative. As floats, -1.5 (BFC00000) becomes 403FFFFF and 1.5 (3FC00000)
  // becomes BFC00000.
  bits = (bits & sign) ? Bits(~bits) : Bits(bits | sign);
  WriteBig(bits, int(sizeof(Bits)), out);
}

// The width counts the length byte, so width 6 leaves room for 5 characters; the cap of 255 lets
// the length fit one byte.
std::size_t TextRoom(const SortKeyLevel& level) {
  return std::min<std::size_t>(level.width > 0 ? level.width - 1u : 0u, 255);
}

}  // namespace

// Key and stored widths can differ: a Boolean shrinks from 2 bytes to 1, money grows from 6 to 8.
std::size_t SortKeyWidth(const SortKeyLevel& level) {
  switch (level.fieldType) {
    case sort_field::kLong:
    case sort_field::kFourCharCode:
    case sort_field::kDate:
    case sort_field::kDateTime:
    case sort_field::kFloat:
      return 4;
    case sort_field::kShort:
    case sort_field::kTwoCharCode:
      return 2;
    case sort_field::kCharacter:
    case sort_field::kByte:
    case sort_field::kBoolean:
      return 1;
    case sort_field::kMoney:
    case sort_field::kDouble:
      return 8;
    case sort_field::kText:
      return TextRoom(level) + 1;
    default:
      return level.width;
  }
}

void EncodeSortKey(const SortKeyLevel& level, std::uint32_t record, unsigned char* out) {
  const unsigned char* value = level.values + std::size_t(record) * level.width;
  const bool isUnsigned = (level.flags & kSortFieldUnsigned) != 0;
  switch (level.fieldType) {
    case sort_field::kLong:
    case sort_field::kFourCharCode:
      WholeKey(value, 4, isUnsigned, out);
      break;
    case sort_field::kDate:
    case sort_field::kDateTime:
      WholeKey(value, 4, true, out);
      break;
    case sort_field::kShort:
    case sort_field::kTwoCharCode:
      WholeKey(value, 2, isUnsigned, out);
      break;
    case sort_field::kCharacter:
    case sort_field::kByte:
      WholeKey(value, 1, isUnsigned, out);
      break;
    case sort_field::kBoolean:
      // Any non-zero value gives 1, so 1 and 256 tie.
      out[0] = ReadLittle(value, 2) != 0;
      break;
    case sort_field::kMoney: {
      const auto high = static_cast<std::int16_t>(ReadLittle(value, 2));
      // The signed high half is stored first, then the unsigned low half: high -1 with low
      // 4294967295 makes -1.
      const std::int64_t cents = std::int64_t(high) * 4294967296LL + std::int64_t(ReadLittle(value + 2, 4));
      WriteBig(std::uint64_t(cents) ^ (std::uint64_t(1) << 63), 8, out);
      break;
    }
    case sort_field::kDouble:
      FloatKey<double, std::uint64_t>(value, out);
      break;
    case sort_field::kFloat:
      FloatKey<float, std::uint32_t>(value, out);
      break;
    case sort_field::kText: {
      // Past a text's end counts as byte 0, and of two texts equal so far the shorter
      // comes first: the folded bytes padded with zeros, then the length.
      const std::size_t room = TextRoom(level);
      const std::size_t length = level.width > 0 ? std::min<std::size_t>(value[0], room) : 0;
      for (std::size_t i = 0; i < room; ++i) {
        const unsigned char c = i < length ? value[1 + i] : 0;
        out[i] = (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
      }
      out[room] = static_cast<unsigned char>(length);
      break;
    }
    default:
      std::memcpy(out, value, level.width);
      break;
  }
  // Runs after the whole level is written, so a text's padding and length are reversed too; any
  // direction but kSortAscending descends.
  if (level.direction != kSortAscending) {
    for (std::size_t i = 0, n = SortKeyWidth(level); i < n; ++i) out[i] = static_cast<unsigned char>(~out[i]);
  }
}

std::vector<std::uint32_t> SortByKeyBytes(const SortKeyContext& context) {
  std::size_t width = 0;
  for (const SortKeyLevel& level : context.levels) width += SortKeyWidth(level);
  const std::size_t n = context.recordCount;
  std::vector<unsigned char> keys(n * width);
  for (std::uint32_t r = 0; r < n; ++r) {
    unsigned char* out = keys.data() + r * width;
    for (const SortKeyLevel& level : context.levels) {
      EncodeSortKey(level, r, out);
      out += SortKeyWidth(level);
    }
  }
  // Each record's first eight key bytes as a number decide most comparisons.
  struct Entry {
    std::uint64_t prefix;
    std::uint32_t record;
  };
  std::vector<Entry> entries(n);
  const std::size_t prefixBytes = std::min<std::size_t>(width, 8);
  for (std::uint32_t r = 0; r < n; ++r) {
    std::uint64_t prefix = 0;
    // The first byte lands highest, so comparing numbers agrees with memcmp; the short key 01 02
    // 03 becomes 0102030000000000.
    for (std::size_t i = 0; i < 8; ++i) prefix = (prefix << 8) | (i < prefixBytes ? keys[r * width + i] : 0);
    entries[r] = {prefix, r};
  }
  const unsigned char* base = keys.data();
  std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    // The prefix already holds the whole key, so equal prefixes are equal records; below 8, width
    // - 8 would wrap round.
    if (width <= 8) return false;
    return std::memcmp(base + a.record * width + 8, base + b.record * width + 8, width - 8) < 0;
  });
  std::vector<std::uint32_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = entries[i].record;
  return order;
}

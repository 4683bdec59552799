#include "import/kept_readings.h"

#include <algorithm>
#include <cstring>

#include "foundation/byte_order.h"
#include "foundation/first_difference.h"

namespace {

// FirstDifference for a scan that has just passed a run: the next difference most often lies
// a few words on, so a few words are tried before the blocks (which begin again at `from`).
std::size_t NextDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t from, std::size_t n) {
  for (int word = 0; word < 4 && from + 8 <= n; ++word, from += 8) {
    const std::uint64_t difference = ReadLittle64(a + from) ^ ReadLittle64(b + from);
    if (difference != 0) return from + std::size_t(__builtin_ctzll(difference) / 8);
  }
  return FirstDifference(a, b, from, n);
}

}  // namespace

void AppendChangedRuns(const std::uint8_t* reference, const std::uint8_t* now, std::size_t n,
                       std::vector<std::uint8_t>& out) {
  for (std::size_t i = FirstDifference(reference, now, 0, n); i < n; i = NextDifference(reference, now, i, n)) {
    const std::size_t start = i;
    // A run goes on over up to four equal bytes, which cost less inside it than a new run's head.
    std::size_t end = i + 1;
    for (std::size_t same = 0; end < n && same <= 4; ++end) same = reference[end] == now[end] ? same + 1 : 0;
    while (end > start + 1 && reference[end - 1] == now[end - 1]) --end;
    std::uint8_t head[4];
    WriteLittle16(head, std::uint16_t(start));
    WriteLittle16(head + 2, std::uint16_t(end - start));
    out.insert(out.end(), head, head + 4);
    out.insert(out.end(), now + start, now + end);
    i = end;
  }
}

bool ApplyChangedRuns(std::span<const std::uint8_t> runs, std::uint8_t* target, std::size_t n) {
  std::size_t p = 0;
  while (p < runs.size()) {
    if (runs.size() - p < 4) return false;
    const std::size_t at = ReadLittle16(runs.data() + p), length = ReadLittle16(runs.data() + p + 2);
    if (runs.size() - p - 4 < length || at + length > n) return false;
    std::memcpy(target + at, runs.data() + p + 4, length);
    p += 4 + length;
  }
  return true;
}

void CKeptReadings::Clear() {
  mBytes.clear();
  mBytes.shrink_to_fit();
  mReadings.clear();
  mKept.clear();
  mTransReference.clear();
  mNameReference.clear();
  mLineReference.clear();
  mHaveReferences = false;
  for (SPart& part : mShared) part = {};
}

bool CKeptReadings::MatchesReferences(std::span<const std::uint8_t> trans, std::span<const std::uint8_t> name) {
  if (!mHaveReferences) {
    mTransReference.assign(trans.begin(), trans.end());
    mNameReference.assign(name.begin(), name.end());
    mHaveReferences = true;
    return true;
  }
  return std::ranges::equal(trans, mTransReference) && std::ranges::equal(name, mNameReference);
}

bool CKeptReadings::Begin() { return mHaveReferences && !mLineReference.empty() && mBytes.size() < kByteLimit; }

CKeptReadings::SPart CKeptReadings::Append(const void* bytes, std::size_t length) {
  const SPart part{std::uint32_t(mBytes.size()), std::uint32_t(length)};
  const auto* first = static_cast<const std::uint8_t*>(bytes);
  mBytes.insert(mBytes.end(), first, first + length);
  return part;
}

CKeptReadings::SPart CKeptReadings::AppendShared(std::size_t slot, const void* bytes, std::size_t length) {
  SPart& last = mShared[slot % kSharedSlots];
  const bool same = last.length == length && std::size_t(last.at) + length <= mBytes.size() &&
                    (length == 0 || std::memcmp(mBytes.data() + last.at, bytes, length) == 0);
  if (!same) last = Append(bytes, length);
  return last;
}

CKeptReadings::SPart CKeptReadings::AppendRuns(std::span<const std::uint8_t> reference, const std::uint8_t* now) {
  const std::size_t at = mBytes.size();
  AppendChangedRuns(reference.data(), now, reference.size(), mBytes);
  return {std::uint32_t(at), std::uint32_t(mBytes.size() - at)};
}

void CKeptReadings::Patch32(std::uint32_t at, std::uint32_t value) {
  if (std::size_t(at) + 4 <= mBytes.size()) WriteLittle32(mBytes.data() + at, value);
}

void CKeptReadings::Finish(std::uint32_t number, const SReading& reading) {
  if (number == 0) return;
  if (mReadings.size() <= number) {
    mReadings.resize(std::max<std::size_t>(number + 1, mReadings.size() * 2));
    mKept.resize(mReadings.size());
  }
  mReadings[number] = reading;
  mKept[number] = true;
}

const CKeptReadings::SReading* CKeptReadings::Find(std::uint32_t number, std::span<const std::uint8_t> line) const {
  if (number >= mKept.size() || !mKept[number]) return nullptr;
  const SReading& reading = mReadings[number];
  return std::ranges::equal(Bytes(reading.line), line) ? &reading : nullptr;
}

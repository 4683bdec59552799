#include "import/kept_readings.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <type_traits>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define BV_KEPT_RUNS_AVX2 1
#endif

#include "foundation/byte_order.h"
#include "foundation/cpu_features.h"
#include "foundation/first_difference.h"
#include "foundation/process_state.h"
#include "import/import_fast_paths.h"

namespace {

// Readings are copied into the pieces' bytes and read there.
static_assert(std::is_trivially_copyable_v<CKeptReadings::SReading>);
static_assert(alignof(CKeptReadings::SReading) <= alignof(std::max_align_t));

constexpr std::size_t kBlock = 256;  // passed at once with memcmp where the images agree
constexpr std::size_t kChunk = 64;   // a differing block is looked at a chunk of bytes at a time

// Bit k set where byte k of the two words (read little-endian) differs: a byte's high bit is
// set when any of its bits is, then the eight high bits are gathered into one byte.
std::uint64_t DifferingBytesOfWords(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  const std::uint64_t difference = a ^ b;
  const std::uint64_t high = (((difference & kLow7) + kLow7) | difference) & ~kLow7;
  return ((high >> 7) * 0x0102040810204080ULL) >> 56;
}

// The bytes of the chunk at `from` (up to end) where a and b differ, as bits: bit k for
// byte from + k.
std::uint64_t DifferingChunk(const std::uint8_t* a, const std::uint8_t* b, std::size_t from, std::size_t end) {
  std::uint64_t bits = 0;
  std::size_t k = 0;
#if defined(__SSE2__)
  if (from + kChunk <= end) {
    for (; k < kChunk; k += 16)
      bits |= std::uint64_t(first_difference::DifferingBytes(a + from + k, b + from + k)) << k;
    return bits;
  }
#endif
  for (; k < kChunk && from + k + 8 <= end; k += 8)
    bits |= DifferingBytesOfWords(ReadLittle64(a + from + k), ReadLittle64(b + from + k)) << k;
  for (; k < kChunk && from + k < end; ++k)
    if (a[from + k] != b[from + k]) bits |= std::uint64_t(1) << k;
  return bits;
}

// Builds the runs from the stretches of differing bytes, in order: a run goes on over up to
// four equal bytes, which cost less inside it than a new run's head. Runs are mostly a few
// bytes long: they gather in a buffer that goes to out in one append (Finish), a run longer
// than the buffer straight.
class CRunWriter {
 public:
  CRunWriter(const std::uint8_t* now, std::vector<std::uint8_t>& out) : mNow(now), mOut(out) {}
  // Bytes [from, to) differ; from lies past the stretch before.
  void Differ(std::size_t from, std::size_t to) {
    if (mOpen && from - mLast - 1 > 4) Close();
    if (!mOpen) mStart = from;
    mOpen = true;
    mLast = to - 1;
  }
  // Ends the last run and appends what is held.
  void Finish() {
    Close();
    Flush();
  }

 private:
  void Close() {
    if (!mOpen) return;
    mOpen = false;
    const std::size_t length = mLast + 1 - mStart;
    if (mHeld + 4 + length > sizeof mBuffer) Flush();
    std::uint8_t head[4];
    WriteLittle16(head, std::uint16_t(mStart));
    WriteLittle16(head + 2, std::uint16_t(length));
    if (4 + length > sizeof mBuffer) {
      mOut.insert(mOut.end(), head, head + sizeof head);
      mOut.insert(mOut.end(), mNow + mStart, mNow + mStart + length);
      return;
    }
    std::memcpy(mBuffer + mHeld, head, sizeof head);
    std::memcpy(mBuffer + mHeld + 4, mNow + mStart, length);
    mHeld += 4 + length;
  }
  void Flush() {
    mOut.insert(mOut.end(), mBuffer, mBuffer + mHeld);
    mHeld = 0;
  }

  const std::uint8_t* mNow;
  std::vector<std::uint8_t>& mOut;
  bool mOpen = false;
  std::size_t mStart = 0, mLast = 0;
  std::uint8_t mBuffer[512];
  std::size_t mHeld = 0;
};

// Gives runs each stretch of set bits of a chunk's differing bytes (bit k: byte chunk + k).
void DifferStretches(CRunWriter& runs, std::size_t chunk, std::uint64_t bits) {
  while (bits != 0) {
    const unsigned first = unsigned(__builtin_ctzll(bits));
    const std::uint64_t rest = ~(bits >> first);
    const unsigned past = rest == 0 ? 64 : first + unsigned(__builtin_ctzll(rest));
    runs.Differ(chunk + first, chunk + past);
    bits = past >= 64 ? 0 : bits & (~std::uint64_t(0) << past);
  }
}

#if BV_KEPT_RUNS_AVX2
// The whole chunks of the images in one pass, where the processor has AVX2: the compares of
// two chunks at a time tell at once whether they hold a change and, when they do, which
// bytes differ, so no byte is compared twice. Gives where the whole chunks end.
__attribute__((target("avx2"))) inline __m256i EqualBytes(const std::uint8_t* a, const std::uint8_t* b) {
  return _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a)),
                           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b)));
}

// Bit k set where byte k of a chunk differs, from its halves' compares.
__attribute__((target("avx2"))) inline std::uint64_t Differing(__m256i low, __m256i high) {
  return ~(std::uint64_t(unsigned(_mm256_movemask_epi8(low))) | std::uint64_t(unsigned(_mm256_movemask_epi8(high)))
                                                                    << 32);
}

__attribute__((target("avx2"))) std::size_t RunsOfWholeChunks(const std::uint8_t* reference, const std::uint8_t* now,
                                                              std::size_t n, CRunWriter& runs) {
  std::size_t chunk = 0;
  for (; chunk + 2 * kChunk <= n; chunk += 2 * kChunk) {
    const std::uint8_t *a = reference + chunk, *b = now + chunk;
    const __m256i e0 = EqualBytes(a, b), e1 = EqualBytes(a + 32, b + 32);
    const __m256i e2 = EqualBytes(a + 64, b + 64), e3 = EqualBytes(a + 96, b + 96);
    const __m256i all = _mm256_and_si256(_mm256_and_si256(e0, e1), _mm256_and_si256(e2, e3));
    if (unsigned(_mm256_movemask_epi8(all)) == 0xFFFFFFFFu) continue;
    DifferStretches(runs, chunk, Differing(e0, e1));
    DifferStretches(runs, chunk + kChunk, Differing(e2, e3));
  }
  if (chunk + kChunk <= n) {
    const std::uint8_t *a = reference + chunk, *b = now + chunk;
    const __m256i e0 = EqualBytes(a, b), e1 = EqualBytes(a + 32, b + 32);
    DifferStretches(runs, chunk, Differing(e0, e1));
    chunk += kChunk;
  }
  return chunk;
}
#endif

}  // namespace

void AppendChangedRuns(const std::uint8_t* reference, const std::uint8_t* now, std::size_t n,
                       std::vector<std::uint8_t>& out) {
  CRunWriter runs(now, out);
  std::size_t from = 0;
#if BV_KEPT_RUNS_AVX2
  if (gFastPaths.import && HaveAvx2()) from = RunsOfWholeChunks(reference, now, n, runs);
#endif
  // Elsewhere (and for the bytes past the whole chunks) the blocks that agree are passed
  // with memcmp and those that differ looked at a chunk at a time.
  for (std::size_t block = from; block < n; block += kBlock) {
    const std::size_t end = std::min(n, block + kBlock);
    if (std::memcmp(reference + block, now + block, end - block) == 0) continue;
    for (std::size_t chunk = block; chunk < end; chunk += kChunk)
      DifferStretches(runs, chunk, DifferingChunk(reference, now, chunk, end));
  }
  runs.Finish();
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
  for (BytePiece& piece : mPieces) spare_pieces::Give(std::move(piece));
  mPieces.clear();
  mFirstHeld = 0;
  for (BytePiece& piece : mReadingPieces) spare_pieces::Give(std::move(piece));
  mReadingPieces.clear();
  mFirstReadingHeld = 0;
  mTransReference.clear();
  mNameReference.clear();
  mLineReference.clear();
  mHaveReferences = false;
  mNameAnswer = {};
  mTransAnswer = {};
  for (SPart& part : mShared) part = {};
  for (bool& areMarks : mSharedAreMarks) areMarks = false;
  for (bool& have : mHaveMarksPart) have = false;
}

bool CKeptReadings::MatchesReferences(std::span<const std::uint8_t> trans, std::span<const std::uint8_t> name,
                                      std::uint32_t nameCopy, std::uint32_t transCopy) {
  if (!mHaveReferences) {
    mTransReference.assign(trans.begin(), trans.end());
    mNameReference.assign(name.begin(), name.end());
    mHaveReferences = true;
    mNameAnswer = {nameCopy, true};
    mTransAnswer = {transCopy, true};
    return true;
  }
  return mNameAnswer.Matches(nameCopy, name, mNameReference) && mTransAnswer.Matches(transCopy, trans, mTransReference);
}

bool CKeptReadings::MatchesTransReference(std::span<const std::uint8_t> trans, std::uint32_t transCopy) {
  return mHaveReferences && mTransAnswer.Matches(transCopy, trans, mTransReference);
}

bool CKeptReadings::SCopyAnswer::Matches(std::uint32_t now, std::span<const std::uint8_t> image,
                                         const std::vector<std::uint8_t>& reference) {
  if (now == 0 || now != copy) {
    matched = std::ranges::equal(image, reference);
    copy = now;
  }
  return matched;
}

bool CKeptReadings::Begin() {
  mPartRefused = false;
  return mHaveReferences && !mLineReference.empty() && mPieces.size() * kPieceBytes < kByteLimit;
}

std::vector<std::uint8_t>* CKeptReadings::PieceFor(std::size_t length) {
  if (length > kPieceBytes) {
    mPartRefused = true;
    return nullptr;
  }
  if (mPieces.empty() || kPieceBytes - mPieces.back()->size() < length) mPieces.push_back(spare_pieces::Take());
  return mPieces.back().get();
}

bool CKeptReadings::InLastPiece(SPart part) const {
  return !mPieces.empty() && part.at / kPieceBytes == mPieces.size() - 1 &&
         part.at % kPieceBytes + part.length <= mPieces.back()->size();
}

namespace {

std::uint64_t MixedSum(std::uint64_t sum) {
  sum ^= sum >> 33;
  sum *= 0xFF51AFD7ED558CCDu;
  sum ^= sum >> 33;
  sum *= 0xC4CEB9FE1A85EC53u;
  return sum ^ (sum >> 33);
}

}  // namespace

void DigestLine(std::span<const std::uint8_t> line, std::uint8_t (&digest)[kLineDigestBytes]) {
  const std::uint64_t length = line.size();
  std::uint64_t a = 0x243F6A8885A308D3u ^ length, b = 0x13198A2E03707344u + length;
  const auto take = [&](std::uint64_t word) {
    a = std::rotl((a ^ word) * 0x9E3779B97F4A7C15u, 29);
    b = std::rotl((b + word) * 0xC2B2AE3D27D4EB4Fu, 31);
  };
  std::size_t at = 0;
  for (; at + 8 <= line.size(); at += 8) take(ReadLittle64(line.data() + at));
  if (at < line.size()) {
    std::uint8_t last[8] = {};
    std::memcpy(last, line.data() + at, line.size() - at);
    take(ReadLittle64(last));
  }
  WriteLittle64(digest, length);
  WriteLittle64(digest + 8, MixedSum(a));
  WriteLittle64(digest + 16, MixedSum(b ^ a));
}

void CKeptReadings::KeepLine(SReading& reading, std::span<const std::uint8_t> line) {
  reading.lineDigest = gFastPaths.importLineDigests && !line.empty();  // an empty line is not kept
  if (!reading.lineDigest) {
    reading.line = Append(line.data(), line.size());
    return;
  }
  std::uint8_t digest[kLineDigestBytes];
  DigestLine(line, digest);
  reading.line = Append(digest, sizeof digest);
}

CKeptReadings::SPart CKeptReadings::Append(const void* bytes, std::size_t length) {
  std::vector<std::uint8_t>* piece = PieceFor(length);
  if (!piece) return {};
  const SPart part{EndOf(*piece), std::uint32_t(length)};
  const auto* first = static_cast<const std::uint8_t*>(bytes);
  piece->insert(piece->end(), first, first + length);
  return part;
}

CKeptReadings::SPart CKeptReadings::AppendShared(std::size_t slot, const void* bytes, std::size_t length) {
  SPart& last = mShared[slot % kSharedSlots];
  // Shared only within the last piece, so that a reading's parts lie in its own pieces.
  const bool same = last.length == length && InLastPiece(last) &&
                    (length == 0 || std::memcmp(Bytes(last).data(), bytes, length) == 0);
  if (!same) {
    last = Append(bytes, length);
    if (last.length != length) last = {};  // not kept: nothing to share
  }
  mSharedAreMarks[slot % kSharedSlots] = false;
  return last;
}

CKeptReadings::SPart CKeptReadings::AppendMarks(std::size_t slot, const CFieldMarks& marks) {
  slot %= kSharedSlots;
  if (mSharedAreMarks[slot] && mSharedMarks[slot] == marks && InLastPiece(mShared[slot])) return mShared[slot];
  mMarkedFields.clear();
  marks.ForEach([this](std::int16_t field) { mMarkedFields.push_back(field); });
  const SPart part = AppendShared(slot, mMarkedFields.data(), mMarkedFields.size() * sizeof(std::int16_t));
  mSharedMarks[slot] = marks;
  mSharedAreMarks[slot] = part.length == mMarkedFields.size() * sizeof(std::int16_t);
  return part;
}

CKeptReadings::SPart CKeptReadings::AppendRuns(std::span<const std::uint8_t> reference, const std::uint8_t* now) {
  // The runs take at most 4 bytes a run beside the bytes, and runs lie five bytes apart.
  std::vector<std::uint8_t>* piece = PieceFor(2 * reference.size() + 8);
  if (!piece) return {};
  const std::uint32_t at = EndOf(*piece);
  AppendChangedRuns(reference.data(), now, reference.size(), *piece);
  return {at, EndOf(*piece) - at};
}

const CFieldMarks& CKeptReadings::MarksOf(std::size_t slot, SPart part) {
  slot %= kSharedSlots;
  CFieldMarks& marks = mPartMarks[slot];
  // Parts are never moved nor their places used again till a Clear: the same place holds
  // the same fields.
  if (mHaveMarksPart[slot] && mMarksPart[slot].at == part.at && mMarksPart[slot].length == part.length) return marks;
  marks.Clear();
  const std::span<const std::uint8_t> bytes = Bytes(part);
  for (std::size_t p = 0; p + 2 <= bytes.size(); p += 2) {
    std::int16_t field;
    std::memcpy(&field, bytes.data() + p, sizeof field);
    marks.Mark(field);
  }
  mMarksPart[slot] = part;
  mHaveMarksPart[slot] = true;
  return marks;
}

void CKeptReadings::AddLine(std::uint32_t key, const std::uint8_t* now) {
  const std::size_t at = mLines.size();
  mLines.resize(at + 8);
  WriteLittle32(mLines.data() + at, key);
  AppendChangedRuns(mLineReference.data(), now, mLineReference.size(), mLines);
  WriteLittle32(mLines.data() + at + 4, std::uint32_t(mLines.size() - at - 8));
}

CKeptReadings::SPart CKeptReadings::AppendLines() {
  const SPart part = Append(mLines.data(), mLines.size());
  mLines.clear();
  return part;
}

void CKeptReadings::Finish(std::uint32_t number, const SReading& reading) {
  if (number == 0 || reading.line.length == 0 || mPartRefused) return;
  const std::size_t piece = number / kPieceReadings, at = number % kPieceReadings * sizeof(SReading);
  if (piece < mFirstReadingHeld) return;
  if (mReadingPieces.size() <= piece) mReadingPieces.resize(piece + 1);
  BytePiece& bytes = mReadingPieces[piece];
  if (!bytes) bytes = spare_pieces::Take();
  // The readings not kept are zero (an empty line part): the piece is cleared up to the end
  // of the memory page this one's ends in, which the reading brings in anyway.
  if (bytes->size() < at + sizeof(SReading))
    bytes->resize(std::min(kPieceReadings * sizeof(SReading), (at + sizeof(SReading) + 4095) & ~std::size_t(4095)));
  std::memcpy(bytes->data() + at, &reading, sizeof reading);
}

const CKeptReadings::SReading* CKeptReadings::Find(std::uint32_t number, std::span<const std::uint8_t> line) const {
  const std::size_t piece = number / kPieceReadings, at = number % kPieceReadings * sizeof(SReading);
  if (number == 0 || piece >= mReadingPieces.size() || !mReadingPieces[piece] ||
      mReadingPieces[piece]->size() < at + sizeof(SReading))
    return nullptr;
  const auto* reading = std::launder(reinterpret_cast<const SReading*>(mReadingPieces[piece]->data() + at));
  if (reading->line.length == 0 || reading->line.at / kPieceBytes < mFirstHeld) return nullptr;
  if (!reading->lineDigest) return std::ranges::equal(Bytes(reading->line), line) ? reading : nullptr;
  std::uint8_t digest[kLineDigestBytes];
  DigestLine(line, digest);
  return std::ranges::equal(Bytes(reading->line), digest) ? reading : nullptr;
}

void CKeptReadings::Passed(std::uint32_t number, const SReading& reading) {
  // Every later reading's parts lie in this reading's first piece or after it.
  for (const std::size_t first = reading.line.at / kPieceBytes; mFirstHeld < first; ++mFirstHeld)
    spare_pieces::Give(std::move(mPieces[mFirstHeld]));
  if (!gFastPaths.importPassedReadings) return;
  for (const std::size_t first = number / kPieceReadings; mFirstReadingHeld < first; ++mFirstReadingHeld)
    spare_pieces::Give(std::move(mReadingPieces[mFirstReadingHeld]));
}

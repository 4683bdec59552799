#include "foundation/checksum.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define BV_CHECKSUM_AVX2 1
#endif

#include "foundation/cpu_features.h"

namespace {
constexpr std::uint32_t kModulus = 65521;
// The most bytes whose sums cannot overflow 32 bits before a reduction.
constexpr std::uint32_t kBytesPerReduction = 5552;

#if BV_CHECKSUM_AVX2
__attribute__((target("avx2"))) std::uint32_t LaneTotal(__m256i v) {
  __m128i x = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  x = _mm_add_epi32(x, _mm_shuffle_epi32(x, 0x4E));
  x = _mm_add_epi32(x, _mm_shuffle_epi32(x, 0xB1));
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(x));
}

// AddRun's 64-byte steps on processors with AVX2. Each byte is taken as x + 128 (its bits
// with the top one flipped), an unsigned byte: vpsadbw adds 32 of them in one instruction
// and vpmaddubsw weighs them by how many b additions each still takes part in (at most 64,
// so that a pair of weighted bytes stays within 16 bits). The bias comes off the totals at
// the end, modulo 2^32 like every other grouping. Gives the bytes it took.
// With a destination, each 64 bytes are stored there as they are loaded, so that a copy
// and its sum read the source once.
template <bool kCopy>
__attribute__((target("avx2"))) std::uint32_t AddChunks64(std::uint32_t& a, std::uint32_t& b,
                                                           const signed char* bytes, std::uint32_t run,
                                                           signed char* to) {
  const std::uint32_t steps = run / 64;
  const __m256i bias = _mm256_set1_epi8(static_cast<char>(0x80));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i ones = _mm256_set1_epi16(1);
  const __m256i weightsFirst = _mm256_setr_epi8(64, 63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48,
                                                47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33);
  const __m256i weightsSecond = _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17,
                                                 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
  __m256i sums = zero;      // of the bytes (in the low half of each 64-bit lane)
  __m256i earlier = zero;   // of sums before each step
  __m256i weighted = zero;  // of the weighted bytes
  for (std::uint32_t k = 0; k < steps; ++k) {
    const auto* at = reinterpret_cast<const __m256i*>(bytes + 64 * k);
    const __m256i firstRaw = _mm256_loadu_si256(at);
    const __m256i secondRaw = _mm256_loadu_si256(at + 1);
    if constexpr (kCopy) {
      auto* into = reinterpret_cast<__m256i*>(to + 64 * k);
      _mm256_storeu_si256(into, firstRaw);
      _mm256_storeu_si256(into + 1, secondRaw);
    }
    const __m256i first = _mm256_xor_si256(firstRaw, bias);
    const __m256i second = _mm256_xor_si256(secondRaw, bias);
    earlier = _mm256_add_epi32(earlier, sums);
    sums = _mm256_add_epi32(sums, _mm256_add_epi32(_mm256_sad_epu8(first, zero), _mm256_sad_epu8(second, zero)));
    const __m256i firstWeighted = _mm256_madd_epi16(_mm256_maddubs_epi16(first, weightsFirst), ones);
    const __m256i secondWeighted = _mm256_madd_epi16(_mm256_maddubs_epi16(second, weightsSecond), ones);
    weighted = _mm256_add_epi32(weighted, _mm256_add_epi32(firstWeighted, secondWeighted));
  }
  const std::uint32_t n = 64 * steps;
  const std::uint32_t bias128 = 128;
  b += n * a + 64 * LaneTotal(earlier) + LaneTotal(weighted) - bias128 * (n / 2) * (n + 1);
  a += LaneTotal(sums) - bias128 * n;
  return n;
}
#endif

#if BV_CHECKSUM_AVX2
// The plain sum of the signed bytes of each whole 64 of run, added to sum; gives the bytes
// it took. vpsadbw adds the bytes taken as x + 128, the bias taken off at the end.
__attribute__((target("avx2"))) std::uint32_t SumChunks64(std::uint32_t& sum, const signed char* bytes,
                                                           std::uint32_t run) {
  const std::uint32_t steps = run / 64;
  const __m256i bias = _mm256_set1_epi8(static_cast<char>(0x80));
  const __m256i zero = _mm256_setzero_si256();
  __m256i sums = zero;
  for (std::uint32_t k = 0; k < steps; ++k) {
    const auto* at = reinterpret_cast<const __m256i*>(bytes + 64 * k);
    const __m256i first = _mm256_xor_si256(_mm256_loadu_si256(at), bias);
    const __m256i second = _mm256_xor_si256(_mm256_loadu_si256(at + 1), bias);
    sums = _mm256_add_epi32(sums, _mm256_add_epi32(_mm256_sad_epu8(first, zero), _mm256_sad_epu8(second, zero)));
  }
  const std::uint32_t n = 64 * steps;
  sum += LaneTotal(sums) - 128 * n;
  return n;
}
#endif

// The signed bytes' plain sum, modulo 2^32.
std::uint32_t SumOfBytes(const signed char* bytes, std::uint32_t count) {
  std::uint32_t sum = 0;
  std::uint32_t i = 0;
#if BV_CHECKSUM_AVX2
  if (count >= 64 && HaveAvx2()) i = SumChunks64(sum, bytes, count);
#endif
  for (; i < count; ++i) sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(bytes[i]));
  return sum;
}

// Adds run bytes to the sums a (of bytes) and b (of a after each byte) without reducing.
// Between reductions both are plain sums modulo 2^32, so any grouping gives the same bits
// as the byte-at-a-time walk, wrapped signed bytes included. A non-null to receives a copy
// of the run.
void AddRun(std::uint32_t& a, std::uint32_t& b, const signed char* bytes, std::uint32_t run, signed char* to) {
  std::uint32_t i = 0;
#if BV_CHECKSUM_AVX2
  if (run >= 64 && HaveAvx2()) {
    const std::uint32_t taken = to ? AddChunks64<true>(a, b, bytes, run, to) : AddChunks64<false>(a, b, bytes, run, to);
    bytes += taken;
    run -= taken;
    if (to) to += taken;
  }
#endif
  if (to) std::memcpy(to, bytes, run);
#if defined(__SSE2__)
  // 16 bytes at a time: per lane the bytes' sum, the sum of the sums of the earlier
  // chunks, and the bytes weighted by how many b additions each still takes part in.
  const std::uint32_t chunks = run / 16;
  const __m128i ones = _mm_set1_epi16(1);
  const __m128i weightsLow = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
  const __m128i weightsHigh = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
  __m128i sums = _mm_setzero_si128();
  __m128i earlier = _mm_setzero_si128();
  __m128i weighted = _mm_setzero_si128();
  for (std::uint32_t k = 0; k < chunks; ++k) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * k));
    const __m128i sign = _mm_cmpgt_epi8(_mm_setzero_si128(), x);
    const __m128i low = _mm_unpacklo_epi8(x, sign);
    const __m128i high = _mm_unpackhi_epi8(x, sign);
    earlier = _mm_add_epi32(earlier, sums);
    sums = _mm_add_epi32(sums, _mm_add_epi32(_mm_madd_epi16(low, ones), _mm_madd_epi16(high, ones)));
    weighted = _mm_add_epi32(weighted,
                             _mm_add_epi32(_mm_madd_epi16(low, weightsLow), _mm_madd_epi16(high, weightsHigh)));
  }
  const auto total = [](__m128i v) {
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0x4E));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0xB1));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(v));
  };
  b += 16 * chunks * a + 16 * total(earlier) + total(weighted);
  a += total(sums);
  i = chunks * 16;
#endif
  for (; i < run; ++i) {
    a += static_cast<std::uint32_t>(static_cast<std::int32_t>(bytes[i]));
    b += a;
  }
}
}  // namespace

namespace {
static_assert(SignedAdler32Runs::kRunBytes == kBytesPerReduction);
static_assert(SignedAdler32Runs::kMaxRuns * kBytesPerReduction >= 0xFFFF);

std::uint32_t Sum(std::uint32_t start, const void* data, std::uint32_t length, std::uint32_t wordOffset,
                  const unsigned char* word, void* to, SignedAdler32Runs* runs) {
  if (runs) *runs = SignedAdler32Runs{};
  if (!data) return 1;
  auto remaining = static_cast<std::uint16_t>(length);
  // The bytes beyond the summed length are copied apart.
  if (to && length > remaining) {
    std::memcpy(static_cast<unsigned char*>(to) + remaining, static_cast<const unsigned char*>(data) + remaining,
                length - remaining);
  }
  if (remaining == 0) return start;
  if (word && std::uint32_t(wordOffset) + 4 > remaining) word = nullptr;
  std::uint32_t a = start & 0xFFFF;
  std::uint32_t b = start >> 16;
  auto bytes = static_cast<const signed char*>(data);
  std::uint32_t done = 0;
  if (runs) {
    runs->start = start;
    runs->length = remaining;
  }
  while (remaining > 0) {
    std::uint32_t run = remaining < kBytesPerReduction ? remaining : kBytesPerReduction;
    remaining = static_cast<std::uint16_t>(remaining - run);
    const std::uint32_t aBefore = a, bBefore = b;
    AddRun(a, b, bytes, run, to ? static_cast<signed char*>(to) + done : nullptr);
    // The replaced word's bytes inside this run stand in for the data's (a word across a
    // reduction splits with it): each difference counts once in a and, in b, once for
    // every byte from its place to the run's end.
    for (std::uint32_t k = 0; word && k < 4; ++k) {
      const std::uint32_t position = wordOffset + k;
      if (position < done || position >= done + run) continue;
      const auto difference = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(word[k])) -
                                                         std::int32_t(bytes[position - done]));
      a += difference;
      b += difference * (run - (position - done));
    }
    if (runs) {
      runs->bytes[done / kBytesPerReduction] = a - aBefore;
      runs->weighted[done / kBytesPerReduction] = b - bBefore - run * aBefore;
    }
    bytes += run;
    done += run;
    a %= kModulus;
    b %= kModulus;
  }
  return (b << 16) | a;
}
}  // namespace

std::uint32_t SignedAdler32(std::uint32_t start, const void* data, std::uint32_t length) {
  return Sum(start, data, length, 0, nullptr, nullptr, nullptr);
}

std::uint32_t SignedAdler32Replacing(std::uint32_t start, const void* data, std::uint32_t length,
                                     std::uint32_t wordOffset, const unsigned char* word, SignedAdler32Runs* runs) {
  return Sum(start, data, length, wordOffset, word, nullptr, runs);
}

std::uint32_t SignedAdler32Copying(std::uint32_t start, void* to, const void* data, std::uint32_t length,
                                   std::uint32_t wordOffset, const unsigned char* word, SignedAdler32Runs* runs) {
  return Sum(start, data, length, wordOffset, word, to, runs);
}

// Sum's reductions replayed over the runs' additions: each run adds its bytes to a and, to
// b, a as the run found it once for each of its bytes and its weighted bytes. The bytes
// after them are one more run, as a continued Sum takes them.
std::uint32_t SignedAdler32OfRuns(const SignedAdler32Runs& runs, const void* then, std::uint32_t thenLength) {
  std::uint32_t a = runs.start & 0xFFFF;
  std::uint32_t b = runs.start >> 16;
  for (std::uint32_t done = 0, r = 0; done < runs.length; done += kBytesPerReduction, ++r) {
    const std::uint32_t run = runs.length - done < kBytesPerReduction ? runs.length - done : kBytesPerReduction;
    b = (b + run * a + runs.weighted[r]) % kModulus;
    a = (a + runs.bytes[r]) % kModulus;
  }
  if (then && thenLength > 0) {
    AddRun(a, b, static_cast<const signed char*>(then), thenLength, nullptr);
    a %= kModulus;
    b %= kModulus;
  }
  return (b << 16) | a;
}

// Each piece of the change within one run comes out of its additions as the bytes before
// and goes in as the bytes after; AddRun weighs a piece's bytes by their distance from the
// piece's end, the run by their distance from its own.
void ChangeSignedAdler32Runs(SignedAdler32Runs& runs, std::uint32_t offset, const void* before, const void* after,
                             std::uint32_t count) {
  if (offset >= runs.length) return;
  if (count > runs.length - offset) count = runs.length - offset;
  auto old = static_cast<const signed char*>(before);
  auto now = static_cast<const signed char*>(after);
  while (count > 0) {
    const std::uint32_t r = offset / kBytesPerReduction;
    const std::uint32_t runEnd = std::min(runs.length, (r + 1) * kBytesPerReduction);
    const std::uint32_t piece = std::min(count, runEnd - offset);
    std::uint32_t oldA = 0, oldB = 0, nowA = 0, nowB = 0;
    AddRun(oldA, oldB, old, piece, nullptr);
    AddRun(nowA, nowB, now, piece, nullptr);
    const std::uint32_t beyond = runEnd - (offset + piece);
    runs.bytes[r] += nowA - oldA;
    runs.weighted[r] += nowB - oldB + beyond * (nowA - oldA);
    offset += piece;
    old += piece;
    now += piece;
    count -= piece;
  }
}

// A piece of destinations [a, e) of run r whose sources [a + shift, e + shift) lie in the same
// run, at least shift long: the bytes in both ranges keep their sums and weights but for the
// shift's ends, so the change is what the shift's first and last shift bytes (before) weigh
// and the moved bytes' plain sum (after) times the distance:
//   bytes    += S(old [e, e + shift)) - S(old [a, a + shift))
//   weighted += W(old [e, e + shift)) - W(old [a, a + shift)) + shift * S(new [a, e))
// W weighs a byte by its distance from the run's end, as the runs do.
void ShiftSignedAdler32Runs(SignedAdler32Runs& runs, std::uint32_t offset, const void* before, const void* after,
                            std::uint32_t count, std::uint32_t shift) {
  if (shift == 0 || offset >= runs.length) return;
  if (count > runs.length - offset) count = runs.length - offset;
  if (std::uint64_t(offset) + count + shift > runs.length) {
    ChangeSignedAdler32Runs(runs, offset, before, after, count);
    return;
  }
  auto old = static_cast<const signed char*>(before);
  auto now = static_cast<const signed char*>(after);
  const std::uint32_t end = offset + count;
  for (std::uint32_t at = offset; at < end;) {
    const std::uint32_t r = at / kBytesPerReduction;
    const std::uint32_t runEnd = std::min(runs.length, (r + 1) * kBytesPerReduction);
    // Destinations whose sources lie in the same run; the rest of the run's are changed
    // byte by byte (their sources in the next run).
    const std::uint32_t sameEnd = std::min(end, runEnd - std::min(runEnd, shift));
    if (sameEnd > at && sameEnd - at >= shift) {
      const std::uint32_t first = at - offset, last = sameEnd - offset;
      std::uint32_t firstA = 0, firstB = 0, lastA = 0, lastB = 0;
      AddRun(firstA, firstB, old + first, shift, nullptr);
      AddRun(lastA, lastB, old + last, shift, nullptr);
      const std::uint32_t firstWeighted = firstB + (runEnd - (at + shift)) * firstA;
      const std::uint32_t lastWeighted = lastB + (runEnd - (sameEnd + shift)) * lastA;
      runs.bytes[r] += lastA - firstA;
      runs.weighted[r] += lastWeighted - firstWeighted + shift * SumOfBytes(now + first, last - first);
      at = sameEnd;
    }
    const std::uint32_t pieceEnd = std::min(end, runEnd);
    if (pieceEnd > at) ChangeSignedAdler32Runs(runs, at, old + (at - offset), now + (at - offset), pieceEnd - at);
    at = pieceEnd;
  }
}

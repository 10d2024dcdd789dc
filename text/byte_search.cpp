// The bytes search under every text rule: vector compares over a page.
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TAOTU_FIND_AVX2 1
#endif

#include "text/character_steps.h"
#include "text/gbk_text.h"

namespace taotu::text {

namespace {

// Sixteen bytes side by side; GCC and Clang make the compares below one
// vector instruction each wherever the target has vectors (SSE2 on x86-64).
using Bytes16 = char __attribute__((vector_size(16)));

Bytes16 Load16(const char* p) {
  Bytes16 bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  return bytes;
}

#ifdef TAOTU_FIND_AVX2
// The loop of FindBytes below, thirty-two places at once, for processors
// with AVX2 (nearly all x86-64 ones in use): a page scan takes about two
// thirds of the time of sixteen places. Tries the places from `i` while a
// whole block fits before `end`, and leaves `i` at the first one not tried;
// the first match, or kNotFound.
__attribute__((target("avx2"))) std::size_t FindBytes32(const char* p, std::string_view what, std::size_t& i,
                                                        std::size_t end) {
  const std::size_t last = what.size() - 1;
  const std::size_t half = last / 2;
  const __m256i first = _mm256_set1_epi8(what.front());
  const __m256i final = _mm256_set1_epi8(what.back());
  const __m256i middle = _mm256_set1_epi8(what[half]);
  for (; i + 32 <= end; i += 32) {
    const __m256i firsts =
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)), first);
    const __m256i finals =
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + last)), final);
    const __m256i middles =
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + half)), middle);
    const __m256i candidates = _mm256_and_si256(_mm256_and_si256(firsts, finals), middles);
    for (auto marks = static_cast<std::uint32_t>(_mm256_movemask_epi8(candidates)); marks != 0;
         marks &= marks - 1) {
      const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(marks));
      if (std::memcmp(p + at + 1, what.data() + 1, last - 1) == 0) return at;
    }
  }
  return kNotFound;
}

bool HasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}
#endif

}  // namespace

// 0-based offset of the first occurrence of the bytes `what` at or after
// `from`. Sixteen places are tried at once (thirty-two with AVX2): a place
// is a candidate when the text holds the needle's first byte there, its
// last byte where the needle would end and its middle byte between; only
// candidates are compared in full. Markup holds such a triple rarely, so a
// marker a page does not hold costs one pass of vector compares over the
// page: two to four times faster than glibc's memmem, which steps through
// its shift table a byte pair at a time.
std::size_t FindBytes(std::string_view text, std::string_view what, std::size_t from) {
  if (from > text.size() || what.size() > text.size() - from) return kNotFound;
  // A short text (an address, a name) is searched faster by the library's
  // memchr to each first byte; a needle of one byte, by memchr alone.
  if (what.size() < 2 || text.size() - from < 256) return text.find(what, from);
  const char* p = text.data();
  const std::size_t last = what.size() - 1;
  const std::size_t end = text.size() - last;  // one past the last place a match can start
  const auto matchesAt = [&](std::size_t i) {
    return std::memcmp(p + i + 1, what.data() + 1, last - 1) == 0;
  };
  const Bytes16 first = Bytes16{} + what.front();
  const Bytes16 final = Bytes16{} + what.back();
  // A quote or a tag's bracket at both ends is common: the middle byte too.
  const std::size_t half = last / 2;
  const Bytes16 middle = Bytes16{} + what[half];
  std::size_t i = from;
#ifdef TAOTU_FIND_AVX2
  if (HasAvx2()) {
    if (const std::size_t at = FindBytes32(p, what, i, end); at != kNotFound) return at;
  }
#endif
  for (; i + 16 <= end; i += 16) {
    const auto candidates =
        (Load16(p + i) == first) & (Load16(p + i + last) == final) & (Load16(p + i + half) == middle);
    std::uint64_t words[2];
    std::memcpy(words, &candidates, sizeof words);
    if ((words[0] | words[1]) == 0) continue;
    if constexpr (std::endian::native == std::endian::little) {
      // A candidate's lane is a byte of ones in its place in the word: one
      // bit of each marks it.
      for (std::size_t word = 0; word < 2; ++word) {
        for (std::uint64_t marks = words[word] & 0x8080808080808080ull; marks != 0; marks &= marks - 1) {
          const std::size_t at = i + 8 * word + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
          if (matchesAt(at)) return at;
        }
      }
    } else {
      for (std::size_t lane = 0; lane < 16; ++lane) {
        if (candidates[lane] != 0 && matchesAt(i + lane)) return i + lane;
      }
    }
  }
  for (; i < end; ++i) {
    if (p[i] == what.front() && p[i + last] == what.back() && matchesAt(i)) return i;
  }
  return kNotFound;
}
}  // namespace taotu::text

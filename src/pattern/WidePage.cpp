#include "pattern/WidePage.h"

#include "text/Encodings.h"
#include "text/Gb18030.h"

#include <unicode/utf8.h>

#ifdef __SSE2__
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

#ifndef __SSE2__
constexpr uint64_t kHighBits = 0x8080808080808080ull;
#endif

// Buffers above this many units (a page of some 8 MB) are not kept.
constexpr size_t kKeepUnits = 8u << 20;

// The buffer of the last page freed on this thread: the next page's fresh
// memory would cost a page fault every 4 KiB.
thread_local WidePage::Buffer spare;

WidePage::Buffer TakeSpare(size_t units)
{
    WidePage::Buffer buffer = std::move(spare);
    spare = {};
    if (buffer.capacity < units) {
        buffer.units = std::make_unique_for_overwrite<char16_t[]>(units);
        buffer.capacity = units;
    }
    return buffer;
}

void GiveSpare(WidePage::Buffer buffer)
{
    if (buffer.units && buffer.capacity <= kKeepUnits && buffer.capacity > spare.capacity)
        spare = std::move(buffer);
}

// The characters from s[i] up to the next ASCII byte, one at a time.
void DecodeUpToAscii(const uint8_t* s, size_t& i, size_t n, char16_t*& d)
{
    while (i < n && s[i] >= 0x80) {
        const uint8_t c = s[i];
        // Chinese text: the well-formed three-byte sequence first.
        if ((c & 0xF0) == 0xE0 && i + 2 < n && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80) {
            const char16_t unit = static_cast<char16_t>((c & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F));
            if (unit >= 0x800 && (unit < 0xD800 || unit > 0xDFFF)) {
                *d++ = unit;
                i += 3;
                continue;
            }
        }
        // Anything else through ICU's macro, which steps over each maximal
        // malformed subsequence at once.
        UChar32 cp;
        U8_NEXT(s, i, n, cp);
        if (cp < 0) {
            *d++ = u'?';
        } else if (cp < 0x10000) {
            *d++ = static_cast<char16_t>(cp);
        } else {
            *d++ = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            *d++ = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
    }
}

// Decodes from s[i] what it can take a block at a time (ASCII, and with
// SSSE3 well-formed three-byte characters), stopping at the first character
// it cannot take or near the end, with i and d past what it decoded.
using BlockDecoder = void (*)(const uint8_t* s, size_t& i, size_t n, char16_t*& d);

#ifdef __SSE2__

// Widens the ASCII bytes from s[i] (ASCII) sixteen at a time, up to the first
// other byte or the last sixteen bytes.
[[gnu::always_inline]] inline void WidenAscii(const uint8_t* s, size_t& i, size_t n, char16_t*& d)
{
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= n) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(bytes, zero));
        const auto high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        if (high != 0) {
            const auto ascii = static_cast<size_t>(std::countr_zero(high));
            d += ascii;
            i += ascii;
            return;
        }
        d += 16;
        i += 16;
    }
}

void AsciiBlocks(const uint8_t* s, size_t& at, size_t n, char16_t*& out)
{
    size_t i = at;
    char16_t* d = out;
    if (i < n && s[i] < 0x80)
        WidenAscii(s, i, n, d);
    at = i;
    out = d;
}

// ASCII as above, and Chinese text five well-formed three-byte characters
// from fifteen bytes at a time: the bytes are checked in place, the units made in 16-bit lanes (lead byte's low
// four bits, then six bits of each continuation byte), and only the leading
// characters that are well formed, neither overlong nor surrogates, are kept.
[[gnu::target("ssse3")]] void AsciiAndThreeByteBlocks(const uint8_t* s, size_t& at, size_t n, char16_t*& out)
{
    size_t i = at;
    char16_t* d = out;
    const __m128i shapeMask =
        _mm_setr_epi8(char(0xF0), char(0xC0), char(0xC0), char(0xF0), char(0xC0), char(0xC0), char(0xF0), char(0xC0),
                      char(0xC0), char(0xF0), char(0xC0), char(0xC0), char(0xF0), char(0xC0), char(0xC0), 0);
    const __m128i shape =
        _mm_setr_epi8(char(0xE0), char(0x80), char(0x80), char(0xE0), char(0x80), char(0x80), char(0xE0), char(0x80),
                      char(0x80), char(0xE0), char(0x80), char(0x80), char(0xE0), char(0x80), char(0x80), 0);
    // Per lane: the last byte low, the middle byte high; the lead byte high.
    const __m128i lowBytes = _mm_setr_epi8(2, 1, 5, 4, 8, 7, 11, 10, 14, 13, -1, -1, -1, -1, -1, -1);
    const __m128i leadBytes = _mm_setr_epi8(-1, 0, -1, 3, -1, 6, -1, 9, -1, 12, -1, -1, -1, -1, -1, -1);
    const __m128i laneToLead = _mm_setr_epi8(0, -1, -1, 2, -1, -1, 4, -1, -1, 6, -1, -1, 8, -1, -1, -1);
    const __m128i sixBits = _mm_set1_epi16(0x003F);
    const __m128i middleBits = _mm_set1_epi16(0x3F00);
    const __m128i rangeMask = _mm_set1_epi16(static_cast<short>(0xF800));
    const __m128i surrogates = _mm_set1_epi16(static_cast<short>(0xD800));
    while (i + 16 <= n) {
        if (s[i] < 0x80) {
            WidenAscii(s, i, n, d);
            continue;
        }
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const auto shaped =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(bytes, shapeMask), shape)));
        // Bit 3k: all three bytes of character k have their shape.
        const unsigned whole = shaped & (shaped >> 1) & (shaped >> 2);
        const __m128i low = _mm_shuffle_epi8(bytes, lowBytes);
        const __m128i units =
            _mm_or_si128(_mm_or_si128(_mm_and_si128(low, sixBits), _mm_srli_epi16(_mm_and_si128(low, middleBits), 2)),
                         _mm_slli_epi16(_mm_shuffle_epi8(bytes, leadBytes), 4));
        const __m128i range = _mm_and_si128(units, rangeMask);
        // Bit 3k: character k is overlong or a surrogate.
        const __m128i bad =
            _mm_or_si128(_mm_cmpeq_epi16(range, _mm_setzero_si128()), _mm_cmpeq_epi16(range, surrogates));
        const auto badAt = static_cast<unsigned>(_mm_movemask_epi8(_mm_shuffle_epi8(bad, laneToLead)));
        const unsigned good = whole & ~badAt;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), units);
        // Within a run of Chinese text the next step need not wait for the
        // count.
        if ((good & 0x1249u) == 0x1249u) {
            d += 5;
            i += 15;
            continue;
        }
        const auto count = static_cast<size_t>(std::countr_zero(~good & 0x1249u)) / 3;
        if (count == 0)
            break;
        d += count;
        i += 3 * count;
    }
    at = i;
    out = d;
}

// Whole blocks of ASCII, two- and three-byte characters in any mixture (64
// bytes with AVX-512, 32 with AVX2). Each byte is classed at once; a block
// whose classes do not fit together (a stray or missing continuation byte, a
// byte never found in these characters, an overlong form or a surrogate, a
// character running past the block) is cut before the character where the
// trouble starts. Every position where a character starts gets its unit as if
// it led a character of its own class (from the byte itself and the two after
// it), and the units of the starts are packed together.
template <class Mask> struct BlockClasses {
    Mask take;      // the starts of the characters taken
    size_t length;  // bytes taken: the whole block, or up to the trouble
};

// The bits of a block's bytes (bit k for byte k): `high` not ASCII, `cont`
// continuation bytes, `lead2` and `lead3` lead bytes of two- and three-byte
// characters, `e0` and `ed` those two lead bytes, `low` bytes 0x80..0x9F (or
// any below 0xA0).
template <class Mask>
BlockClasses<Mask> CutBlock(Mask high, Mask cont, Mask lead2, Mask lead3, Mask e0, Mask ed, Mask low)
{
    constexpr int kBits = std::numeric_limits<Mask>::digits;
    constexpr Mask kLast = Mask(1) << (kBits - 1);
    const Mask starts = static_cast<Mask>(~cont);
    const Mask wanted = static_cast<Mask>(lead2 << 1 | lead3 << 1 | lead3 << 2);
    // Trouble at a start cuts the block there; trouble at a byte that should
    // continue a character cuts it at that character's start. (Any byte but a
    // continuation byte after E0 or ED is a missing continuation byte.)
    const Mask atStart = (high & ~(cont | lead2 | lead3)) | (lead2 & kLast) | (lead3 & (kLast | kLast >> 1));
    const Mask atFollower = (wanted ^ cont) | (static_cast<Mask>(e0 << 1) & low) | (static_cast<Mask>(ed << 1) & ~low);
    if ((atStart | atFollower) == 0)
        return {starts, size_t(kBits)};
    size_t length = kBits;
    if (atStart != 0)
        length = static_cast<size_t>(std::countr_zero(atStart));
    if (atFollower != 0) {
        const Mask before = starts & static_cast<Mask>((Mask(1) << std::countr_zero(atFollower)) - 1);
        length = std::min(length, before == 0 ? 0 : static_cast<size_t>(kBits - 1 - std::countl_zero(before)));
    }
    return {static_cast<Mask>(starts & ((Mask(1) << length) - 1)), length};
}

#define VELMORA_AVX512 "avx512f,avx512bw,avx512vl,bmi,bmi2,lzcnt,popcnt"

struct Classes512 {
    uint64_t lead2;
    uint64_t lead3;
    BlockClasses<uint64_t> cut;
};

// The classes of 64 bytes, not all ASCII (`high` has their top bits).
[[gnu::target(VELMORA_AVX512), gnu::always_inline]] inline Classes512 ClassifyBlock(__m512i bytes, uint64_t high)
{
    const uint64_t cont = high & _mm512_cmple_epu8_mask(bytes, _mm512_set1_epi8(char(0xBF)));
    const uint64_t lead2 =
        _mm512_cmplt_epu8_mask(_mm512_sub_epi8(bytes, _mm512_set1_epi8(char(0xC2))), _mm512_set1_epi8(0x1E));
    const uint64_t lead3 =
        _mm512_cmplt_epu8_mask(_mm512_sub_epi8(bytes, _mm512_set1_epi8(char(0xE0))), _mm512_set1_epi8(0x10));
    const uint64_t low = _mm512_cmplt_epu8_mask(bytes, _mm512_set1_epi8(char(0xA0)));
    const uint64_t e0 = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(char(0xE0)));
    const uint64_t ed = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(char(0xED)));
    return {lead2, lead3, CutBlock(high, cont, lead2, lead3, e0, ed, low)};
}

[[gnu::target(VELMORA_AVX512), gnu::always_inline]] inline void WidenAsciiBlock(__m512i bytes, char16_t* d)
{
    _mm512_storeu_si512(d, _mm512_cvtepu8_epi16(_mm512_castsi512_si256(bytes)));
    _mm512_storeu_si512(d + 32, _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(bytes, 1)));
}

// The units of the 32 positions from `p` (reading two bytes past them), each
// as the character of its class would have it.
[[gnu::target(VELMORA_AVX512), gnu::always_inline]] inline __m512i UnitsAt(const uint8_t* p, __mmask32 lead2,
                                                                           __mmask32 lead3)
{
    const __m512i sixBits = _mm512_set1_epi16(0x3F);
    const __m512i b0 = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    const __m512i b1 =
        _mm512_and_si512(_mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1))), sixBits);
    const __m512i b2 =
        _mm512_and_si512(_mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2))), sixBits);
    const __m512i two = _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(b0, _mm512_set1_epi16(0x1F)), 6), b1);
    const __m512i three = _mm512_or_si512(_mm512_or_si512(_mm512_slli_epi16(b0, 12), _mm512_slli_epi16(b1, 6)), b2);
    return _mm512_mask_mov_epi16(_mm512_mask_mov_epi16(b0, lead2, two), lead3, three);
}

// Packs the units sixteen at a time (AVX-512F packs 32-bit lanes only).
[[gnu::target(VELMORA_AVX512)]] void Avx512Blocks(const uint8_t* s, size_t& at, size_t n, char16_t*& out)
{
    size_t i = at;
    char16_t* d = out;
    // The units of the last positions read two bytes past the block.
    while (i + 66 <= n) {
        const __m512i bytes = _mm512_loadu_si512(s + i);
        const uint64_t high = _mm512_movepi8_mask(bytes);
        if (high == 0) {
            WidenAsciiBlock(bytes, d);
            d += 64;
            i += 64;
            continue;
        }
        const Classes512 block = ClassifyBlock(bytes, high);
        if (block.cut.length == 0)
            break;
        for (int half = 0; half < 2; ++half) {
            const __m512i units = UnitsAt(s + i + 32 * half, static_cast<__mmask32>(block.lead2 >> (32 * half)),
                                          static_cast<__mmask32>(block.lead3 >> (32 * half)));
            for (int quarter = 0; quarter < 2; ++quarter) {
                const auto lanes = static_cast<__mmask16>(block.cut.take >> (32 * half + 16 * quarter));
                const __m512i wide = _mm512_cvtepu16_epi32(quarter == 0 ? _mm512_castsi512_si256(units)
                                                                        : _mm512_extracti64x4_epi64(units, 1));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                                    _mm512_cvtepi32_epi16(_mm512_maskz_compress_epi32(lanes, wide)));
                d += std::popcount(static_cast<unsigned>(lanes));
            }
        }
        i += block.cut.length;
    }
    at = i;
    out = d;
}

// The same, packing 32 units at a time (AVX512-VBMI2).
[[gnu::target(VELMORA_AVX512 ",avx512vbmi2")]] void Avx512Vbmi2Blocks(const uint8_t* s, size_t& at, size_t n,
                                                                      char16_t*& out)
{
    size_t i = at;
    char16_t* d = out;
    while (i + 66 <= n) {
        const __m512i bytes = _mm512_loadu_si512(s + i);
        const uint64_t high = _mm512_movepi8_mask(bytes);
        if (high == 0) {
            WidenAsciiBlock(bytes, d);
            d += 64;
            i += 64;
            continue;
        }
        const Classes512 block = ClassifyBlock(bytes, high);
        if (block.cut.length == 0)
            break;
        for (int half = 0; half < 2; ++half) {
            const auto lanes = static_cast<__mmask32>(block.cut.take >> (32 * half));
            const __m512i units = UnitsAt(s + i + 32 * half, static_cast<__mmask32>(block.lead2 >> (32 * half)),
                                          static_cast<__mmask32>(block.lead3 >> (32 * half)));
            _mm512_storeu_si512(d, _mm512_maskz_compress_epi16(lanes, units));
            d += std::popcount(static_cast<unsigned>(lanes));
        }
        i += block.cut.length;
    }
    at = i;
    out = d;
}

#undef VELMORA_AVX512

// For each set of eight 16-bit lanes, the shuffle that packs the lanes of the
// set to the front.
struct LanePacks {
    uint8_t shuffle[256][16];
};

constexpr LanePacks MakeLanePacks()
{
    LanePacks packs{};
    for (unsigned set = 0; set < 256; ++set) {
        unsigned to = 0;
        for (unsigned lane = 0; lane < 8; ++lane) {
            if (set >> lane & 1) {
                packs.shuffle[set][2 * to] = static_cast<uint8_t>(2 * lane);
                packs.shuffle[set][2 * to + 1] = static_cast<uint8_t>(2 * lane + 1);
                ++to;
            }
        }
        for (unsigned k = 2 * to; k < 16; ++k)
            packs.shuffle[set][k] = 0x80;
    }
    return packs;
}

constexpr LanePacks kLanePacks = MakeLanePacks();

#define VELMORA_AVX2 "avx2,bmi,bmi2,lzcnt,popcnt"

// Stores the units of the lanes of `units` in `lanes` (eight 16-bit lanes),
// packed, and returns how many.
[[gnu::target(VELMORA_AVX2), gnu::always_inline]] inline unsigned PackLanes(__m128i units, unsigned lanes, char16_t* d)
{
    const __m128i shuffle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLanePacks.shuffle[lanes]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_shuffle_epi8(units, shuffle));
    return static_cast<unsigned>(std::popcount(lanes));
}

[[gnu::target(VELMORA_AVX2), gnu::always_inline]] inline __m256i Below(__m256i bytes, int value)
{
    return _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(value)), bytes);
}

[[gnu::target(VELMORA_AVX2), gnu::always_inline]] inline __m256i Above(__m256i bytes, int value)
{
    return _mm256_cmpgt_epi8(bytes, _mm256_set1_epi8(static_cast<char>(value)));
}

[[gnu::target(VELMORA_AVX2), gnu::always_inline]] inline uint32_t Bits(__m256i lanes)
{
    return static_cast<uint32_t>(_mm256_movemask_epi8(lanes));
}

// The blocks of 32 bytes with AVX2, packing eight units at a time by table.
[[gnu::target(VELMORA_AVX2)]] void Avx2Blocks(const uint8_t* s, size_t& at, size_t n, char16_t*& out)
{
    size_t i = at;
    char16_t* d = out;
    const __m256i sixBits = _mm256_set1_epi16(0x3F);
    // The units of the last positions read two bytes past the block.
    while (i + 34 <= n) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const auto high = static_cast<uint32_t>(_mm256_movemask_epi8(bytes));
        if (high == 0) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_cvtepu8_epi16(_mm256_castsi256_si128(bytes)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 16),
                                _mm256_cvtepu8_epi16(_mm256_extracti128_si256(bytes, 1)));
            d += 32;
            i += 32;
            continue;
        }
        // Signed compares: 0x80..0xBF are -128..-65, 0xC2..0xDF -62..-33,
        // 0xE0..0xEF -32..-17.
        const __m256i lead2 = _mm256_and_si256(Above(bytes, -63), Below(bytes, -32));
        const __m256i lead3 = _mm256_and_si256(Above(bytes, -33), Below(bytes, -16));
        const BlockClasses<uint32_t> cut =
            CutBlock(high, Bits(Below(bytes, -64)), Bits(lead2), Bits(lead3),
                     Bits(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(char(0xE0)))),
                     Bits(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(char(0xED)))), Bits(Below(bytes, -96)));
        if (cut.length == 0)
            break;
        for (int half = 0; half < 2; ++half) {
            const uint8_t* p = s + i + 16 * half;
            const __m256i b0 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
            const __m256i b1 = _mm256_and_si256(
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1))), sixBits);
            const __m256i b2 = _mm256_and_si256(
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2))), sixBits);
            const __m256i two =
                _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(b0, _mm256_set1_epi16(0x1F)), 6), b1);
            const __m256i three =
                _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(b0, 12), _mm256_slli_epi16(b1, 6)), b2);
            const __m128i twoAt = half == 0 ? _mm256_castsi256_si128(lead2) : _mm256_extracti128_si256(lead2, 1);
            const __m128i threeAt = half == 0 ? _mm256_castsi256_si128(lead3) : _mm256_extracti128_si256(lead3, 1);
            __m256i units = _mm256_blendv_epi8(b0, two, _mm256_cvtepi8_epi16(twoAt));
            units = _mm256_blendv_epi8(units, three, _mm256_cvtepi8_epi16(threeAt));
            const unsigned lanes = cut.take >> (16 * half);
            d += PackLanes(_mm256_castsi256_si128(units), lanes & 0xFF, d);
            d += PackLanes(_mm256_extracti128_si256(units, 1), lanes >> 8 & 0xFF, d);
        }
        i += cut.length;
    }
    at = i;
    out = d;
}

#undef VELMORA_AVX2

bool HasAvx512()
{
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}

bool HasAvx2()
{
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}

bool HasAvx512Vbmi2()
{
    return HasAvx512() && __builtin_cpu_supports("avx512vbmi2");
}

BlockDecoder ChooseBlockDecoder()
{
    if (HasAvx512Vbmi2())
        return Avx512Vbmi2Blocks;
    if (HasAvx512())
        return Avx512Blocks;
    if (HasAvx2())
        return Avx2Blocks;
    return __builtin_cpu_supports("ssse3") ? AsciiAndThreeByteBlocks : AsciiBlocks;
}

BlockDecoder BlockDecoderFor(WidePageBlocks blocks)
{
    switch (blocks) {
    case WidePageBlocks::Ascii: return AsciiBlocks;
    case WidePageBlocks::Ssse3: return __builtin_cpu_supports("ssse3") ? AsciiAndThreeByteBlocks : nullptr;
    case WidePageBlocks::Avx2: return HasAvx2() ? Avx2Blocks : nullptr;
    case WidePageBlocks::Avx512: return HasAvx512() ? Avx512Blocks : nullptr;
    case WidePageBlocks::Avx512Vbmi2: return HasAvx512Vbmi2() ? Avx512Vbmi2Blocks : nullptr;
    case WidePageBlocks::Best: break;
    }
    return ChooseBlockDecoder();
}

#else

// Markup is mostly ASCII: eight bytes at a time.
void AsciiBlocks(const uint8_t* s, size_t& i, size_t n, char16_t*& d)
{
    uint64_t word;
    while (i + 8 <= n && (std::memcpy(&word, s + i, 8), (word & kHighBits) == 0)) {
        for (int k = 0; k < 8; ++k)
            d[k] = static_cast<char16_t>((word >> (8 * k)) & 0xFF);
        d += 8;
        i += 8;
    }
}

BlockDecoder ChooseBlockDecoder()
{
    return AsciiBlocks;
}

BlockDecoder BlockDecoderFor(WidePageBlocks blocks)
{
    return blocks == WidePageBlocks::Best || blocks == WidePageBlocks::Ascii ? AsciiBlocks : nullptr;
}

#endif

// Set by tests: the block steps every page is decoded with (none: the
// processor's best).
std::atomic<BlockDecoder> g_forcedBlocks{nullptr};

}  // namespace

WidePage::WidePage(const Bytes& utf8Body)
{
    const auto* s = reinterpret_cast<const uint8_t*>(utf8Body.data());
    size_t n = utf8Body.size();
    if (const void* zero = std::memchr(s, 0, n))
        n = static_cast<size_t>(static_cast<const uint8_t*>(zero) - s);
    // One unit per byte at most: a surrogate pair comes from four bytes. The
    // block steps below store whole blocks past what they decode, never past
    // the n + 1 units.
    buffer_ = TakeSpare(n + 1);
    char16_t* d = buffer_.units.get();
    static const BlockDecoder chosen = ChooseBlockDecoder();
    const BlockDecoder forced = g_forcedBlocks.load(std::memory_order_relaxed);
    const BlockDecoder blocks = forced ? forced : chosen;
    size_t i = 0;
    while (i < n) {
        blocks(s, i, n, d);
        while (i < n && s[i] < 0x80)
            *d++ = s[i++];
        DecodeUpToAscii(s, i, n, d);
    }
    size_ = static_cast<size_t>(d - buffer_.units.get());
}

WidePage::~WidePage()
{
    GiveSpare(std::move(buffer_));
}

Text WidePage::TextOf(size_t start, size_t end) const
{
    if (end <= start)
        return {};
    const char16_t* from = buffer_.units.get() + start;
    const size_t n = end - start;
    // Titles and addresses are short: one pass over the units into a buffer on
    // the stack, one allocation for the text. Characters of four bytes and
    // surrogates go the long way.
    constexpr size_t kShort = 128;
    if (n > kShort)
        return Utf16ToGbk(from, n);
    const uint16_t* table = TextEncodeTable();
    char bytes[2 * kShort];
    size_t length = 0;
    for (size_t k = 0; k < n; ++k) {
        const char16_t c = from[k];
        if (c < 0x80) {
            bytes[length++] = static_cast<char>(c);
            continue;
        }
        const uint16_t value = table[c];
        if (value == kFourByteMark || (c >= 0xD800 && c <= 0xDFFF))
            return Utf16ToGbk(from, n);
        if (value >= 0x100)
            bytes[length++] = static_cast<char>(value >> 8);
        bytes[length++] = static_cast<char>(value);
    }
    return Text(bytes, length);
}

size_t WidePage::ByteOffset(size_t unit) const
{
    const uint16_t* table = TextEncodeTable();
    size_t bytes = 0;
    for (size_t u = 0; u < unit; ++u) {
        const char16_t c = buffer_.units[u];
        if (c >= 0xD800 && c <= 0xDFFF)
            bytes += 2;  // half of a surrogate pair's four bytes
        else
            bytes += c < 0x80 ? 1 : table[c] < 0x100 ? 1 : table[c] == kFourByteMark ? 4 : 2;
    }
    return bytes;
}

bool SetWidePageBlocksForTests(WidePageBlocks blocks)
{
    const BlockDecoder decoder = BlockDecoderFor(blocks);
    if (!decoder)
        return false;
    g_forcedBlocks.store(blocks == WidePageBlocks::Best ? nullptr : decoder, std::memory_order_relaxed);
    return true;
}

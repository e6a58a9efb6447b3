#include "pattern/WidePage.h"

#include "text/Encodings.h"
#include "text/Gb18030.h"

#include <unicode/utf8.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <cstdint>
#include <cstring>

namespace {

constexpr uint64_t kHighBits = 0x8080808080808080ull;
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

}  // namespace

WidePage::WidePage(const Bytes& utf8Body)
{
    const auto* s = reinterpret_cast<const uint8_t*>(utf8Body.data());
    size_t n = utf8Body.size();
    if (const void* zero = std::memchr(s, 0, n))
        n = static_cast<size_t>(static_cast<const uint8_t*>(zero) - s);
    // One unit per byte at most: a surrogate pair comes from four bytes.
    buffer_ = TakeSpare(n + 1);
    char16_t* d = buffer_.units.get();
    size_t i = 0;
    while (i < n) {
        const uint8_t c = s[i];
        if (c < 0x80) {
            // Markup is mostly ASCII: widen it sixteen bytes at a time.
#ifdef __SSE2__
            const __m128i zero = _mm_setzero_si128();
            while (i + 16 <= n) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
                if (_mm_movemask_epi8(bytes) != 0)
                    break;
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(bytes, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(bytes, zero));
                d += 16;
                i += 16;
            }
#endif
            uint64_t word;
            while (i + 8 <= n && (std::memcpy(&word, s + i, 8), (word & kHighBits) == 0)) {
                for (int k = 0; k < 8; ++k)
                    d[k] = static_cast<char16_t>((word >> (8 * k)) & 0xFF);
                d += 8;
                i += 8;
            }
            while (i < n && s[i] < 0x80)
                *d++ = s[i++];
            continue;
        }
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
    // Titles and addresses are short and often plain ASCII.
    size_t ascii = 0;
    while (ascii < n && from[ascii] < 0x80)
        ++ascii;
    if (ascii == n)
        return Text(from, from + n);
    return Utf16ToGbk(from, n);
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

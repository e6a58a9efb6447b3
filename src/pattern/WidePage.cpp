#include "pattern/WidePage.h"

#include "text/Encodings.h"
#include "text/Gb18030.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr uint64_t kHighBits = 0x8080808080808080ull;

}  // namespace

WidePage::WidePage(const Bytes& utf8Body)
{
    const auto* s = reinterpret_cast<const uint8_t*>(utf8Body.data());
    size_t n = utf8Body.size();
    if (const void* zero = std::memchr(s, 0, n))
        n = static_cast<size_t>(static_cast<const uint8_t*>(zero) - s);
    // One unit per byte at most: a surrogate pair comes from four bytes.
    units_ = std::make_unique_for_overwrite<char16_t[]>(n + 1);
    char16_t* d = units_.get();
    size_t i = 0;
    while (i < n) {
        // Markup is mostly ASCII: widen it eight bytes at a time.
        uint64_t word;
        if (i + 8 <= n && (std::memcpy(&word, s + i, 8), (word & kHighBits) == 0)) {
            for (int k = 0; k < 8; ++k)
                d[k] = s[i + k];
            d += 8;
            i += 8;
            continue;
        }
        if (s[i] < 0x80) {
            *d++ = s[i++];
            continue;
        }
        // ICU's macro steps over each maximal malformed subsequence at once.
        UChar32 c;
        U8_NEXT(s, i, n, c);
        if (c < 0) {
            *d++ = u'?';
        } else if (c < 0x10000) {
            *d++ = static_cast<char16_t>(c);
        } else {
            *d++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            *d++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    size_ = static_cast<size_t>(d - units_.get());
}

Text WidePage::TextOf(size_t start, size_t end) const
{
    if (end <= start)
        return {};
    const char16_t* from = units_.get() + start;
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
        const char16_t c = units_[u];
        if (c >= 0xD800 && c <= 0xDFFF)
            bytes += 2;  // half of a surrogate pair's four bytes
        else
            bytes += c < 0x80 ? 1 : table[c] < 0x100 ? 1 : table[c] == kFourByteMark ? 4 : 2;
    }
    return bytes;
}

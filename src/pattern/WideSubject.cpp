#include "pattern/WideSubject.h"

#include "text/Gb18030.h"

#include <bit>
#include <cstring>
#include <utility>

namespace {

constexpr uint64_t kHighBits = 0x8080808080808080ull;
constexpr unsigned kBlockBits = 5;
constexpr size_t kBlockUnits = size_t(1) << kBlockBits;
// Buffers above this many units (a page of some 8 MB) are not kept.
constexpr size_t kKeepUnits = 8u << 20;

// The buffers of the last object destroyed on this thread, with the text
// they hold the conversion of when `converted`.
struct Spare {
    WideSubject::Buffers buffers;
    Text source;
    size_t size = 0;
    bool converted = false;
};
thread_local Spare spare;

}  // namespace

WideSubject::WideSubject(const Text& text) : buffers_(std::exchange(spare.buffers, {}))
{
    const bool same = spare.converted && spare.source.size() == text.size() &&
                      std::memcmp(spare.source.data(), text.data(), text.size()) == 0;
    if (same) {
        size_ = spare.size;
        source_ = std::move(spare.source);
    } else {
        convert(text);
        if (text.size() <= kKeepUnits)
            source_ = text;
    }
    spare.converted = false;
    spare.source = Text();
}

void WideSubject::convert(const Text& text)
{
    const size_t n = text.size();
    if (buffers_.unitCapacity < n + 1) {
        buffers_.units = std::make_unique_for_overwrite<char16_t[]>(n + 1);
        buffers_.unitCapacity = n + 1;
    }
    const size_t blocks = n / kBlockUnits + 2;
    if (buffers_.blockCapacity < blocks) {
        buffers_.blocks = std::make_unique_for_overwrite<Block[]>(blocks);
        buffers_.blockCapacity = blocks;
    }

    // The same tables as GbkToUtf16, read in one pass that marks the units of
    // multi-byte characters; markup is mostly ASCII, taken eight bytes at a time.
    const char16_t* table = TextDecodeTable();
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    char16_t* d = buffers_.units.get();
    Block* block = buffers_.blocks.get();
    std::memset(block, 0, blocks * sizeof(Block));
    // A unit of a character of two or more bytes, four with `four`.
    auto mark = [block](size_t unit, bool four) {
        const uint32_t bit = uint32_t(1) << (unit & (kBlockUnits - 1));
        block[unit >> kBlockBits].wide |= bit;
        if (four)
            block[unit >> kBlockBits].fourByte |= bit;
    };
    size_t i = 0;
    size_t u = 0;
    while (i < n) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            uint64_t word;
            if (i + 8 <= n && (std::memcpy(&word, s + i, 8), (word & kHighBits) == 0)) {
                for (int k = 0; k < 8; ++k)
                    d[u + k] = s[i + k];
                u += 8;
                i += 8;
            } else {
                d[u++] = b;
                ++i;
            }
        } else if (b <= 0xFE && b >= 0x81 && i + 1 < n) {
            if (i + 3 < n && IsFourByteSequence(s + i)) {
                const char32_t cp = FourByteCharacter(s + i);
                if (cp >= 0x10000) {
                    mark(u, false);
                    d[u++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
                    mark(u, false);
                    d[u++] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
                } else {
                    mark(u, true);
                    d[u++] = cp >= 0xD800 && cp <= 0xDFFF ? u'\uFFFD' : static_cast<char16_t>(cp);
                }
                i += 4;
                continue;
            }
            char16_t unit = table[256 + (b - 0x81) * 256 + s[i + 1]];
            if (unit >= 0xD800 && unit <= 0xDFFF)
                unit = 0xFFFD;
            mark(u, false);
            d[u++] = unit;
            i += 2;
        } else {
            d[u++] = table[b];
            ++i;
        }
    }
    size_ = u;
    // Each block starts 32 units plus one byte per wide unit and two more per
    // four-byte unit after the one before; the end of a text a multiple of 32
    // units long opens a block.
    uint32_t byte = 0;
    for (size_t k = 0; k <= u >> kBlockBits; ++k) {
        block[k].byte = byte;
        byte += static_cast<uint32_t>(kBlockUnits) + static_cast<uint32_t>(std::popcount(block[k].wide)) +
                2 * static_cast<uint32_t>(std::popcount(block[k].fourByte));
    }
}

WideSubject::~WideSubject()
{
    if (buffers_.unitCapacity > kKeepUnits || !buffers_.units)
        return;
    spare.buffers = std::exchange(buffers_, {});
    spare.size = size_;
    spare.source = std::move(source_);
    spare.converted = true;  // source_ holds the text whenever the buffers are kept
}

uint32_t WideSubject::ByteOffset(size_t unit) const
{
    const Block& block = buffers_.blocks[unit >> kBlockBits];
    const unsigned before = unit & (kBlockUnits - 1);
    const uint32_t mask = before == 0 ? 0 : ~uint32_t(0) >> (32 - before);
    return block.byte + before + static_cast<uint32_t>(std::popcount(block.wide & mask)) +
           2 * static_cast<uint32_t>(std::popcount(block.fourByte & mask));
}

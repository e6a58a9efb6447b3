#include "pattern/WideSubject.h"
#include "text/Encodings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Byte offsets of every unit by walking the text, plus the end: a character
// beyond the BMP is two units, each standing for two of its four bytes.
std::vector<uint32_t> WalkedOffsets(const Text& text)
{
    std::vector<uint32_t> offsets;
    for (size_t at = 0; at < text.size(); at += size_t(CharLength(text, at))) {
        offsets.push_back(uint32_t(at));
        if (CharLength(text, at) == 4 && GbkToUtf16(text.substr(at, 4)).size() == 2)
            offsets.push_back(uint32_t(at + 2));
    }
    offsets.push_back(uint32_t(text.size()));
    return offsets;
}

void ExpectReadsLikeTheProgramsDecoding(const Text& text)
{
    const WideSubject wide(text);
    EXPECT_EQ(std::u16string(wide.units(), wide.size()), GbkToUtf16(text));
    const std::vector<uint32_t> offsets = WalkedOffsets(text);
    ASSERT_EQ(wide.size() + 1, offsets.size());
    for (size_t unit = 0; unit <= wide.size(); ++unit)
        ASSERT_EQ(wide.ByteOffset(unit), offsets[unit]) << unit;
}

TEST(WideSubjectTest, OddBytes)
{
    for (const Text& text :
         {Text(), Text("a"), Text("\x80"), Text("\xFF"), Text("\x81"), Text("ab\x81"), Text("\x81\x30xyz"),
          Text("\x81\n"), Text("\x81\x40\x81\x7F\xFE\xFE"), Text("a\0b", 3), Text("\x81\0", 2),
          Text("\x81\x30\x8B\x32"), Text("\x94\x39\xFC\x36"), Text("\xFE\x39\xFE\x39"), Text("\x81\x30\x8B")}) {
        ExpectReadsLikeTheProgramsDecoding(text);
    }
}

// Mixed ASCII runs and double-byte characters of every length, so that runs
// start and end everywhere around the 8-byte steps and the 32-unit blocks.
TEST(WideSubjectTest, MixedTextsOfEveryShape)
{
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (int round = 0; round < 300; ++round) {
        Text text;
        const int pieces = int(next() % 40);
        for (int p = 0; p < pieces; ++p) {
            const int run = int(next() % 20);
            switch (next() % 6) {
            case 4:
                for (int k = 0; k < run; ++k)
                    text += "\x94\x39\xFC\x36";  // beyond the BMP: two units
                break;
            case 5:
                for (int k = 0; k < run; ++k)
                    text += "\x81\x30\x8B\x32";  // a BMP character of four bytes
                break;
            case 0:
                for (int k = 0; k < run; ++k)
                    text += char('a' + next() % 26);
                break;
            case 1:
                for (int k = 0; k < run; ++k)
                    text += "\xD6\xD0";
                break;
            case 2:
                for (int k = 0; k < run; ++k)
                    text += char(next() % 256);
                break;
            default: text += "\r\n"; break;
            }
        }
        ExpectReadsLikeTheProgramsDecoding(text);
    }
}

}  // namespace

// A page's UTF-16 form must hold exactly the characters of the page decoded to
// text, whatever the bytes: the decoder takes ASCII and Chinese text in blocks
// of up to 64 bytes, so every odd sequence is tried at every place of the first
// two blocks, after plain markup and after Chinese text.
#include "pattern/WidePage.h"
#include "text/Encodings.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// What the page decoded to text reads as.
std::u16string ThroughText(const Bytes& body)
{
    return GbkToUtf16(Utf8ToAnsi(body));
}

void ExpectSameAsText(const Bytes& body)
{
    const WidePage page(body);
    EXPECT_EQ(std::u16string(page.units(), page.size()), ThroughText(body)) << testing::PrintToString(body);
}

Bytes Utf8Of(char32_t cp)
{
    Bytes out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// Run with the decoder this processor gets and with each block decoder it can
// run.
class WidePageTest : public testing::TestWithParam<WidePageBlocks> {
protected:
    void SetUp() override
    {
        if (!SetWidePageBlocksForTests(GetParam()))
            GTEST_SKIP() << "this processor cannot run these blocks";
    }
    void TearDown() override { SetWidePageBlocksForTests(WidePageBlocks::Best); }
};

// Sequences the block steps must leave to the careful path, or take whole.
const std::vector<Bytes> kOddSequences = {
    "\xC3\xA9",          // two bytes
    "\xF0\x9F\x98\x80",  // four bytes: a surrogate pair
    "\xF0\xA0\x80\x80",  // a rare ideograph beyond the BMP
    "\xE4\xB8",          // truncated three-byte
    "\xE4",              // lead byte alone
    "\xF0\x9F\x98",      // truncated four-byte
    "\xED\xA0\x80",      // a high surrogate in UTF-8
    "\xED\xBF\xBF",      // a low surrogate in UTF-8
    "\xED\x9F\xBF",      // the last character before the surrogates
    "\xEE\x80\x80",      // the first after them
    "\xE0\x80\xAF",      // overlong three-byte
    "\xE0\x9F\xBF",      // overlong, the last one
    "\xE0\xA0\x80",      // the first three-byte character
    "\xEF\xBF\xBF",      // the last one
    "\xC0\xAF",          // overlong two-byte
    "\xF0\x80\x80\xAF",  // overlong four-byte
    "\xF4\x90\x80\x80",  // beyond Unicode
    "\x80",              // continuation byte alone
    "\xBF\xBF\xBF",      // continuation bytes alone
    "\xFF",              // never in UTF-8
    "\xE4\xB8\xE4\xB8\xAD",
    "\xE4\x41\xAD",  // ASCII where a continuation byte belongs
    Bytes("a\0b", 3),
};

TEST_P(WidePageTest, OddSequencesAtEveryPlaceOfABlock)
{
    const Bytes chinese = "\xE4\xB8\xAD\xE6\x96\x87\xE7\x94\xB5\xE5\xBD\xB1";  // four characters
    Bytes chineseRun;
    for (int k = 0; k < 12; ++k)
        chineseRun += chinese;
    for (const Bytes& odd : kOddSequences) {
        for (size_t before = 0; before < 130; ++before) {
            // After markup, after Chinese text (which shifts the odd bytes
            // through the places of a three-byte step), and with Chinese text
            // and markup behind it for the blocks to go on with.
            const Bytes ascii(before, 'x');
            const Bytes mixed = chineseRun.substr(0, before / 3 * 3) + Bytes(before % 3, '<');
            for (const Bytes& lead : {ascii, mixed}) {
                ExpectSameAsText(lead + odd);
                ExpectSameAsText(lead + odd + chineseRun + "<a href=\"x\">" + chineseRun);
                ExpectSameAsText(lead + odd + odd + odd + "0123456789abcdef0123456789abcdef");
            }
        }
    }
}

TEST_P(WidePageTest, RandomMixturesOfCharactersAndBadBytes)
{
    const std::vector<Bytes> pieces = {"<",
                                       "a",
                                       "0123456789abcdef",
                                       "\r\n",
                                       "\xE4\xB8\xAD",
                                       "\xE9\xBE\x99",
                                       "\xEF\xBC\x9A",
                                       "\xE3\x80\x80",
                                       "\xC3\xA9",
                                       "\xF0\x9F\x98\x80"};
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        Bytes body;
        const size_t count = random() % 60;
        for (size_t k = 0; k < count; ++k) {
            if (random() % 8 == 0)
                body += kOddSequences[random() % kOddSequences.size()];
            else
                body += pieces[random() % pieces.size()];
        }
        // Now and then a single byte changed to anything at all.
        if (!body.empty() && random() % 2 == 0)
            body[random() % body.size()] = static_cast<char>(random() % 256);
        ExpectSameAsText(body);
        if (HasFailure())
            return;
    }
}

TEST_P(WidePageTest, WholePagesOfEveryCharacter)
{
    // Every BMP character but the surrogates, then every 97th beyond it, in
    // runs that change length so they meet the blocks at every offset.
    Bytes page;
    for (char32_t cp = 1; cp < 0x110000; cp += cp < 0x10000 ? 1 : 97) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        page += Utf8Of(cp);
        if (cp % 29 == 0)
            page += Bytes(cp % 23, 'x');
    }
    ExpectSameAsText(page);
}

INSTANTIATE_TEST_SUITE_P(Decoders, WidePageTest,
                         testing::Values(WidePageBlocks::Best, WidePageBlocks::Ascii, WidePageBlocks::Ssse3,
                                         WidePageBlocks::Avx2, WidePageBlocks::Avx512, WidePageBlocks::Avx512Vbmi2),
                         [](const auto& info) {
                             switch (info.param) {
                             case WidePageBlocks::Ascii: return "AsciiBlocks";
                             case WidePageBlocks::Ssse3: return "Ssse3Blocks";
                             case WidePageBlocks::Avx2: return "Avx2Blocks";
                             case WidePageBlocks::Avx512: return "Avx512Blocks";
                             case WidePageBlocks::Avx512Vbmi2: return "Avx512Vbmi2Blocks";
                             case WidePageBlocks::Best: break;
                             }
                             return "ProcessorsBlocks";
                         });

}  // namespace

/*
 * Tests the conversions between UTF-8, UTF-16 and the program's GBK-family Text. Mostly it holds
 * the table-driven converters (Utf8ToAnsi, Utf8ToGbk, GbkToUtf16, Utf16ToGbk) against ICU's
 * converters, the Icu* functions, which serve as the reference. Helpers build UTF-8 and UTF-16
 * from code points by hand, so the inputs do not depend on the code under test. Several tests loop
 * over every BMP code point or every two-byte pair and report only the first nine mismatches
 * before checking the total. The file ends with the wide-text helpers, percent-encoding,
 * ReplaceMany and a check that the conversions run on several threads at once.
 */
#include "text/Encodings.h"
#include "text/Gb18030.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Builds Text from the UTF-8 literals of this source file. Tests that use it lean on Utf8ToGbk,
// which the round-trip tests check.
Text G(const std::string& utf8)
{
    return Utf8ToGbk(utf8);
}

// Encodes by hand, with no check for surrogates or values beyond U+10FFFF, so callers skip those.
// U+4E2D takes the three-byte branch: 0xE0|0x4 = E4, 0x80|(0x138 & 0x3F) = B8, and 0x80|0x2D = AD.
std::string Utf8Of(char32_t cp)
{
    std::string out;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | cp >> 18);
        out += char(0x80 | (cp >> 12 & 0x3F));
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
    return out;
}

bool IsSurrogate(char32_t cp)
{
    return cp >= 0xD800 && cp <= 0xDFFF;
}

// Beyond the BMP, the code point minus 0x10000 is split into two 10-bit halves. U+1F600 gives
// 0xF600, so 0xD800+0x3D = D83D and 0xDC00+0x200 = DE00.
std::u16string Utf16Of(char32_t cp)
{
    if (cp < 0x10000)
        return std::u16string(1, char16_t(cp));
    return {char16_t(0xD800 + ((cp - 0x10000) >> 10)), char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF))};
}

// What ICU's converters make of a page body, with its substitute character
// (U+FFFD) read as "?" as the page decoder writes it.
Text ReferenceDecode(const Bytes& body)
{
    std::u16string units = IcuUtf8ToUtf16(body);
    for (char16_t& unit : units)
        if (unit == 0xFFFD)
            unit = u'?';
    return IcuUtf16ToGbk(units);
}

struct DecodeCase {
    const char* name;
    Bytes body;
    Text expected;
};

void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Utf8ToAnsiTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8ToAnsiTest, DecodesPageBodies)
{
    const DecodeCase& c = GetParam();
    EXPECT_EQ(Utf8ToAnsi(c.body), c.expected);
}

// Each maximal malformed subsequence becomes one '?'. The truncated E4 B8 gives one, while the
// overlong C0 AF and the encoded surrogate give one per byte. Decoding stops at the first zero
// byte, so those bodies are built with an explicit length. Literals are split where a hex escape
// is followed by a hex digit, since "\x8Bb" would be read as a single escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToAnsiTest,
    testing::Values(
        DecodeCase{"empty", "", ""}, DecodeCase{"chinese", "\xE4\xB8\xAD", "\xD6\xD0"},
        DecodeCase{"ascii", "<a href=\"/x\">\r\n", "<a href=\"/x\">\r\n"}, DecodeCase{"euro", "\xE2\x82\xAC", "\x80"},
        DecodeCase{"yenNotBestFit", "\xC2\xA5", "\x81\x30\x84\x36"},
        DecodeCase{"capitalEAcuteNotBestFit", "\xC3\x89", "\x81\x30\x87\x37"},
        DecodeCase{"thai", "a\xE0\xB8\x81z", "a\x81\x32\xCE\x39z"},
        DecodeCase{"zeroWidthSpace",
                   "a\xE2\x80\x8B"
                   "b",
                   "a\x81\x36\xA4\x37"
                   "b"},
        DecodeCase{"byteOrderMark",
                   "\xEF\xBB\xBF"
                   "a",
                   "\x84\x31\x95\x33"
                   "a"},
        DecodeCase{"controlByteLookalike", "\xEF\xBF\xA9", "\x84\x31\xA2\x37"},
        DecodeCase{"beyondBmp", "\xF0\x9F\x98\x80!", "\x94\x39\xFC\x36!"},
        DecodeCase{"strayContinuation",
                   "\x80"
                   "a",
                   "?a"},
        DecodeCase{"invalidByte", "\xFF\xFE", "??"}, DecodeCase{"truncatedAtEnd", "a\xE4\xB8", "a?"},
        DecodeCase{"truncatedBeforeAscii", "\xE4\xB8<", "?<"}, DecodeCase{"overlong", "\xC0\xAF", "??"},
        DecodeCase{"encodedSurrogate", "\xED\xA0\x80", "???"}, DecodeCase{"beyondUnicode", "\xF4\x90\x80\x80", "????"},
        DecodeCase{"zeroByteEnds", Bytes("ab\0cd", 5), "ab"}, DecodeCase{"zeroByteFirst", Bytes("\0ab", 3), ""},
        DecodeCase{"longAsciiThenChinese", "0123456789abcdefghij\xE4\xB8\xAD", "0123456789abcdefghij\xD6\xD0"}),
    [](const auto& info) { return std::string(info.param.name); });

// The page decoder replaces each maximal malformed subsequence as ICU does.
TEST(Utf8ToAnsi, ReplacesMalformedInputLikeTheConverter)
{
    const Bytes samples[] = {
        "\xC2",
        "\xC2\xC2\xA9",
        "\xE0\x80\x80",
        "\xE0\xA0",
        "\xED\x9F\xBF",
        "\xED\xBF\xBF",
        "\xF0\x80\x80\x80",
        "\xF0\x90\x80",
        "\xF0\x90\x80\x80",
        "\xF4\x8F\xBF\xBF",
        "\xF5\x80\x80\x80",
        "\xE4\xB8\xE4\xB8\xAD",
        "\xF1\x80\xE4\xB8\xAD",
        "\xC1\xBF",
    };
    for (const Bytes& sample : samples) {
        // Framing puts each malformed sequence mid-text and makes the byte after it an ASCII one,
        // which must come out unchanged.
        const Bytes framed = "a" + sample + "z";
        EXPECT_EQ(Utf8ToAnsi(framed), ReferenceDecode(framed)) << testing::PrintToString(framed);
    }
}

// The fast page decoder and the table it uses must agree with the converter
// itself on every character it could meet.
TEST(CodePageTables, AgreeWithTheConverterOnEveryBmpCodePoint)
{
    int mismatches = 0;
    // Code point 0 is skipped because a zero ends the input of Utf8ToAnsi, and surrogates are
    // skipped because they are no characters. Each remaining code point is checked through both
    // the UTF-8 path and the UTF-16 path.
    for (char32_t cp = 1; cp < 0x10000; ++cp) {
        if (IsSurrogate(cp))
            continue;
        const Text expected = IcuUtf16ToGbk(std::u16string(1, char16_t(cp)));
        const Text fromUtf8 = Utf8ToAnsi(Utf8Of(cp));
        const Text fromUtf16 = Utf16ToGbk(std::u16string(1, char16_t(cp)));
        if (fromUtf8 != expected || fromUtf16 != expected) {
            // Only the first nine mismatches are reported one by one; the count below still gives
            // the total.
            if (++mismatches < 10)
                ADD_FAILURE() << std::hex << "U+" << uint32_t(cp);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(CodePageTables, WholePageAgreesWithTheConverter)
{
    std::string page;
    for (char32_t cp = 1; cp < 0x10000; ++cp) {
        if (IsSurrogate(cp))
            continue;
        page += Utf8Of(cp);
        if (cp % 7 == 0)
            page += "<td>";
    }
    page += Utf8Of(0x1F600) + Utf8Of(0x20000);
    const Text expected = IcuUtf16ToGbk(IcuUtf8ToUtf16(page));
    // EXPECT_TRUE keeps a failure from printing both strings, which hold tens of thousands of
    // characters each.
    EXPECT_TRUE(Utf8ToAnsi(page) == expected);
    EXPECT_TRUE(Utf8ToGbk(page) == expected);
}

TEST(CodePageTables, DecodeAgreesWithTheConverterOnEveryAssignedCharacter)
{
    int mismatches = 0;
    int assigned = 0;
    // Walks every lead byte 0x81–0xFE with every trail byte 0x40–0xFE. Pairs that ICU does not
    // turn into one unit, or turns into '?', are unassigned and skipped. Only assigned pairs must
    // decode like ICU and encode back to the same two bytes.
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const Text pair = {char(lead), char(trail)};
            const std::u16string icu = IcuGbkToUtf16(pair);
            if (icu.size() != 1 || icu[0] == u'?')
                continue;
            ++assigned;
            // GB18030's euro sign is written as 936's single byte.
            if (GbkToUtf16(pair) != icu || (Utf16ToGbk(icu) != pair && icu != u"€")) {
                if (++mismatches < 10)
                    ADD_FAILURE() << std::hex << lead << " " << trail;
            }
        }
    }
    // The lower bound catches a loop that skips nearly every pair, as it would if the reference
    // converter gave '?' throughout.
    EXPECT_GT(assigned, 21000);
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(GbkToUtf16("\x80"), u"\u20AC");
}

TEST(GbkToUtf16, GivesOneUnitPerCharacterAndAPairBeyondTheBmp)
{
    EXPECT_EQ(GbkToUtf16("a\x94\x39\xFC\x36" + G("中")), u"a\U0001F600中");
    EXPECT_EQ(GbkToUtf16("\x81\x30\x8B\x32"), u"ö");
    EXPECT_EQ(GbkToUtf16("\xFE\x39\xFE\x39"), u"?") << "a four-byte sequence GB18030 does not assign";
    EXPECT_EQ(GbkToUtf16("\x81\x30\x8B"), u"??") << "a cut sequence: a malformed pair and a lone lead byte";
    // Ascii, a Chinese character, the euro sign, a pair GBK leaves unassigned,
    // a lead byte with a non-trail byte, and a lone lead byte at the end.
    const Text text = "a" + G("中") + "\x80" + "\x81\x7F" + "\x81\x20" + "\xB0";
    // A lead byte takes the byte after it even when that is no trail byte, so 81 20 yields a
    // single '?' and the space is lost. That makes three '?' in all, for 81 7F, 81 20 and the
    // final B0.
    EXPECT_EQ(GbkToUtf16(text), u"a中€???");
    EXPECT_EQ(GbkToUtf16(""), u"");
}

TEST(Utf16ToGbk, WritesEveryCharacterAndAQuestionMarkForALoneSurrogate)
{
    EXPECT_EQ(Utf16ToGbk(u"中\U0001F600文"), G("中") + "\x94\x39\xFC\x36" + G("文"));
    // The lone surrogate becomes '?' without swallowing the 'a' after it.
    EXPECT_EQ(Utf16ToGbk(std::u16string(1, char16_t(0xD800)) + u"a"), "?a");
    EXPECT_EQ(Utf16ToGbk(std::u16string(1, char16_t(0xDC00))), "?");
    EXPECT_EQ(Utf16ToGbk(u"\u200B\u00AD"), "\x81\x36\xA4\x37\x81\x30\x85\x32")
        << "default-ignorable characters keep their own sequences, no best-fit hyphen";
}

// Characters code page 936 lacks (Korean, emoji, Latin letters of original
// titles) survive every conversion; those it has keep their 936 bytes.
TEST(CodePage, KeepsEveryCharacterAndThe936Bytes)
{
    struct Case {
        const char* utf8;
        Text bytes;
    };
    const Case cases[] = {
        {"한국영화", "\x83\x36\x84\x33\x82\x37\xF4\x30\x83\x32\xF3\x32\x83\x36\x9D\x31"},
        {"😀", "\x94\x39\xFC\x36"},
        {"Jörg Muñoz Façade", "J\x81\x30\x8B\x32rg Mu\x81\x30\x8A\x39oz Fa\x81\x30\x8A\x34"
                              "ade"},
        {"É¥", "\x81\x30\x87\x37\x81\x30\x84\x36"},   // 936 only approximated these
        {"𠀀中", "\x95\x32\x82\x36\xD6\xD0"},         // a rare ideograph beyond the BMP
        {"中文 8.7 €", "\xD6\xD0\xCE\xC4 8.7 \x80"},  // code page 936 as it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Utf8ToAnsi(c.utf8), c.bytes);
        EXPECT_EQ(Utf8ToGbk(c.utf8), c.bytes);
        EXPECT_EQ(GbkToUtf8(c.bytes), c.utf8);
        EXPECT_EQ(AnsiToUtf8(c.bytes), c.utf8);
        // With code page 0 the wide helpers read and write Text too, so each case must also
        // survive a pass through UTF-16 bytes.
        EXPECT_EQ(WideToText(TextToWide(c.bytes, 0), 0), c.bytes);
        EXPECT_EQ(Utf16ToGbk(GbkToUtf16(c.bytes)), c.bytes);
    }
    EXPECT_EQ(GbkToUtf8("\xA2\xE3"), "€") << "GB18030's own euro sign reads as one too";
}

// Every character of Unicode goes to text and back unchanged.
TEST(CodePage, EveryCharacterRoundTrips)
{
    std::u16string all;
    // The BMP is taken whole and the planes above it in steps of 7. That keeps the string to about
    // 150,000 code points beyond the BMP (0x100000 / 7) while still touching every plane.
    for (char32_t cp = 1; cp < 0x110000; cp += cp < 0x10000 ? 1 : 7) {
        if (!IsSurrogate(cp))
            all += Utf16Of(cp);
    }
    const Text text = Utf16ToGbk(all);
    EXPECT_TRUE(GbkToUtf16(text) == all);
    EXPECT_TRUE(IcuGbkToUtf16(text) == GbkToUtf16(text)) << "the tables read text as the converter does";
    int mismatches = 0;
    // Starting at 0x80 leaves out ASCII. Every other BMP code point must come back on its own, not
    // just inside the long string.
    for (char32_t cp = 0x80; cp < 0x10000; ++cp) {
        if (IsSurrogate(cp))
            continue;
        const Text one = Utf16ToGbk(Utf16Of(cp));
        if (GbkToUtf16(one) != Utf16Of(cp) && ++mismatches < 10)
            ADD_FAILURE() << std::hex << "U+" << uint32_t(cp);
    }
    EXPECT_EQ(mismatches, 0);
}

// Two-byte codes that 936 gave to private-use characters read as GB18030 has
// them; the private-use characters move to four-byte sequences.
TEST(CodePage, PrivateUseCodesOf936ReadAsGb18030)
{
    const std::u16string icu = IcuGbkToUtf16("\xA8\xBC");
    EXPECT_EQ(GbkToUtf16("\xA8\xBC"), icu);
    EXPECT_NE(icu, u"\uE7C7");
    const Text privateUse = Utf16ToGbk(u"\uE7C7");
    // The result is four bytes, not the two-byte A8 BC, which ICU reads as another character.
    EXPECT_EQ(privateUse.size(), 4u);
    EXPECT_EQ(GbkToUtf16(privateUse), u"\uE7C7");
}

TEST(Utf8Gbk, RoundTrips)
{
    const std::string utf8 = "片名：《中文》€ 8.7";
    EXPECT_EQ(GbkToUtf8(Utf8ToGbk(utf8)), utf8);
    EXPECT_EQ(Utf8ToGbk(""), "");
    EXPECT_EQ(GbkToUtf8(""), "");
}

TEST(AppendUtf8, WritesEachLengthAndReplacesWhatIsNoCharacter)
{
    // Surrogates and values past U+10FFFF are written as EF BF BD, the UTF-8 form of U+FFFD. Each
    // output starts with "x" to show that the call appends.
    const std::pair<uint32_t, const char*> cases[] = {
        {0x41, "A"},
        {0xE9, "\xC3\xA9"},
        {0x4E2D, "\xE4\xB8\xAD"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0xD800, "\xEF\xBF\xBD"},
        {0xDFFF, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
    };
    for (const auto& [codePoint, utf8] : cases) {
        std::string out = "x";
        AppendUtf8(out, codePoint);
        EXPECT_EQ(out, std::string("x") + utf8) << std::hex << codePoint;
    }
}

TEST(AnsiToUtf8, ConvertsEveryCharacterCompletely)
{
    EXPECT_EQ(AnsiToUtf8("\xD6\xD0"), "\xE4\xB8\xAD");
    EXPECT_EQ(AnsiToUtf8(""), "");
    // The euro sign grows from one byte to three; a text of nothing else must
    // still convert to the end.
    EXPECT_EQ(AnsiToUtf8(Text(50, '\x80')), [] {
        std::string euros;
        for (int i = 0; i < 50; ++i)
            euros += "\xE2\x82\xAC";
        return euros;
    }());
    // Conversion stops at the first zero byte.
    EXPECT_EQ(AnsiToUtf8(Text("ab\0cd", 5)), "ab");
}

TEST(TextToWide, AddsATerminatingZeroUnit)
{
    // The output is little-endian UTF-16 plus a zero unit, so 2D 4E is U+4E2D. With no code page
    // the input is read as UTF-8, and with 936 as GBK. With code page 0 the single byte 0x80 reads
    // as U+20AC.
    EXPECT_EQ(TextToWide("\xE4\xB8\xAD"), Bytes("\x2D\x4E\0\0", 4));
    EXPECT_EQ(TextToWide("\xD6\xD0", 936), Bytes("\x2D\x4E\0\0", 4));
    EXPECT_EQ(TextToWide("A\x80", 0), Bytes("A\0\xAC\x20\0\0", 6));
    EXPECT_EQ(TextToWide(""), Bytes("\0\0", 2));
    // Input stops at its first zero byte. An unknown code page gives an empty result, without even
    // the terminator.
    EXPECT_EQ(TextToWide(Text("a\0b", 3)), Bytes("a\0\0\0", 4));
    EXPECT_EQ(TextToWide("a", 12345), "") << "a code page the program does not know";
}

TEST(WideToText, StopsAtTheTerminator)
{
    // Output stops at the first zero unit, so the x after it is dropped. With no code page the
    // result is GBK; with 65001 it is UTF-8.
    EXPECT_EQ(WideToText(Bytes("\x2D\x4E\0\0x\0", 6)), "\xD6\xD0");
    EXPECT_EQ(WideToText(Bytes("\x2D\x4E\0\0", 4), 65001), "\xE4\xB8\xAD");
    EXPECT_EQ(WideToText(Bytes("\xAC\x20", 2), 936), "\x80") << "no terminator: all of it";
    EXPECT_EQ(WideToText(""), "");
    EXPECT_EQ(WideToText(Bytes("a\0b", 3)), "a") << "an odd last byte is no unit";
}

// keepUnreserved leaves letters, digits, '-' and '.' as they are. toUtf8 converts the Text to
// UTF-8 before encoding, so D6 D0 is sent as E4 B8 AD. Hex digits are upper-case, two per byte.
struct UrlEncodeCase {
    const char* name;
    Text text;
    bool keepUnreserved;
    bool toUtf8;
    Text expected;
};

void PrintTo(const UrlEncodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class UrlEncodeTest : public testing::TestWithParam<UrlEncodeCase> {};

TEST_P(UrlEncodeTest, PercentEncodes)
{
    const UrlEncodeCase& c = GetParam();
    EXPECT_EQ(UrlEncode(c.text, c.keepUnreserved, c.toUtf8), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, UrlEncodeTest,
                         testing::Values(UrlEncodeCase{"reservedAscii", "a b-c.d/e_f~", true, true,
                                                       "a%20b-c.d%2Fe%5Ff%7E"},
                                         UrlEncodeCase{"chineseAsUtf8", "\xD6\xD0", true, true, "%E4%B8%AD"},
                                         UrlEncodeCase{"chineseAsGbk", "\xD6\xD0", true, false, "%D6%D0"},
                                         UrlEncodeCase{"everyByte", "ab", false, false, "%61%62"},
                                         UrlEncodeCase{"twoDigitHex", "\n", true, true, "%0A"},
                                         UrlEncodeCase{"digitsKept", "Az09", true, true, "Az09"},
                                         UrlEncodeCase{"plusEncoded", "a+b", true, true, "a%2Bb"},
                                         UrlEncodeCase{"euroAsUtf8", "\x80", true, true, "%E2%82%AC"},
                                         UrlEncodeCase{"empty", "", true, true, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReplaceMany, StripsHighlightingTagsIgnoringCase)
{
    const Text title = "<B>" + G("中文") + "</B><i>x</I></a>";
    // The fourth argument true matches case exactly and false ignores it, so "<b>" also strips
    // "<B>". The arguments after it are find/replacement pairs.
    EXPECT_EQ(ReplaceMany(title, kReplaceAll, 0, false, "<b>", "", "<i>", "", "</i>", "", "</a>", "", "</b>", ""),
              G("中文") + "x");
    EXPECT_EQ(
        ReplaceMany("<FONT color='red'>a</font>b", kReplaceAll, 0, false, "</font>", "", "<font color='red'>", ""),
        "ab");
}

TEST(ReplaceMany, AppliesPairsInOrderWithoutRescanning)
{
    // Within one pair, the text a replacement leaves is not searched again. Removing the inner <b>
    // leaves a new <b>, which only a second pair removes.
    EXPECT_EQ(ReplaceMany("<<b>b>", kReplaceAll, 0, false, "<b>", ""), "<b>");
    EXPECT_EQ(ReplaceMany("<<b>b>", kReplaceAll, 0, false, "<b>", "", "<b>", ""), "");
    // Each pair works on the result of the pairs before it: a becomes aa, then aa becomes b.
    EXPECT_EQ(ReplaceMany("a", kReplaceAll, 0, false, "a", "aa", "aa", "b"), "b");
}

TEST(ReplaceMany, HonoursCountStartAndCase)
{
    // The count limits replacements per pair, and the start is a 1-based position. Start 3 leaves
    // the first two a's of aaaa alone, a start past the end changes nothing, and an empty find
    // skips its pair.
    EXPECT_EQ(ReplaceMany("xAxaxa", 2, 0, false, "a", "-"), "x-x-xa");
    EXPECT_EQ(ReplaceMany("xAxaxa", kReplaceAll, 0, true, "a", "-"), "xAx-x-");
    EXPECT_EQ(ReplaceMany("aaaa", kReplaceAll, 3, false, "a", "-"), "aa--");
    EXPECT_EQ(ReplaceMany("aaaa", kReplaceAll, 9, false, "a", "-"), "aaaa");
    EXPECT_EQ(ReplaceMany("abc", kReplaceAll, 0, false, "", "x", "b", "B"), "aBc");
    EXPECT_EQ(ReplaceMany("", kReplaceAll, 0, false, "a", "b"), "");
}

// A count of 0 (what a caller that leaves the count out passes) or below
// replaces every occurrence, like kReplaceAll; only a positive count limits.
TEST(ReplaceMany, CountOfZeroOrLessReplacesEveryOccurrence)
{
    for (int count : {0, -1, -7, kReplaceAll}) {
        EXPECT_EQ(ReplaceMany("aAaa", count, 1, false, "a", "-"), "----") << count;
        // The start applies to every pair. The first pair gives a---, then the second gives abbb,
        // both working from position 2.
        EXPECT_EQ(ReplaceMany("aAaa", count, 2, false, "a", "-", "-", "b"), "abbb") << count;
    }
    EXPECT_EQ(ReplaceMany("aaaa", 1, 0, false, "a", "-"), "-aaa");
}

TEST(ReplaceMany, LeavesDoubleByteCharactersWhole)
{
    // 丂 is 81 40 and 丄 is 81 41: neither trail byte is "@" or "a" of its own.
    EXPECT_EQ(ReplaceMany("\x81\x40@\x81\x41"
                          "a",
                          kReplaceAll, 0, false, "@", "", "a", ""),
              "\x81\x40\x81\x41");
}

// Loaders decode pages on several threads at once.
TEST(Encodings, ConvertOnSeveralThreadsAtOnce)
{
    const std::string utf8 = "<a href=\"/subject/1.html\">中文片名€</a>\r\n";
    const Text expected = G(utf8);
    std::vector<std::thread> threads;
    // Each thread counts into its own slot, so no element is written by two threads.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                if (Utf8ToAnsi(utf8) != expected || Utf8ToGbk(utf8) != expected || GbkToUtf8(expected) != utf8 ||
                    IcuUtf16ToGbk(u"中") != "\xD6\xD0")
                    ++failures[size_t(t)];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace

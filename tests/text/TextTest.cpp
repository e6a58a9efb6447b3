/*
 * Tests the byte-level text helpers on GBK and GB18030 Text: stepping by character, case folding,
 * finding, replacing, splitting, trimming, number parsing, cutting text between markers and
 * splitting URLs. The constants are multibyte characters whose trail bytes equal ASCII characters.
 * With them, each helper is checked to match, fold and split only on whole characters.
 */
#include "text/Text.h"
#include "text/Encodings.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Turns a UTF-8 literal of this file into Text.
Text G(const std::string& utf8)
{
    return Utf8ToGbk(utf8);
}

// 丂 is 81 40 and 丄 is 81 41 in GBK: their trail bytes read as "@" and "A".
const Text kTrailAt = "\x81\x40";
const Text kTrailA = "\x81\x41";

// ö is the four-byte sequence 81 30 8B 32, 😀 94 39 FC 36: their second and
// fourth bytes read as digits.
const Text kFourO = "\x81\x30\x8B\x32";
const Text kFourSmile = "\x94\x39\xFC\x36";

// Offsets here are 0-based: bytes 0–3 are ö, byte 4 is x and bytes 5–8 are the emoji. The 81 30 8B
// at 9 is no complete four-byte sequence, so 81 30 counts as a pair and 8B at 11 stands alone,
// giving five characters in all.
TEST(CharLength, StepsOverAFourByteSequenceWhole)
{
    const Text text = kFourO + "x" + kFourSmile + "\x81\x30\x8B";
    EXPECT_EQ(CharLength(text, 0), 4);
    EXPECT_EQ(CharLength(text, 4), 1);
    EXPECT_EQ(CharLength(text, 5), 4);
    EXPECT_EQ(CharLength(text, 9), 2) << "a cut sequence: a malformed pair";
    EXPECT_EQ(CharLength(text, 11), 1);
    EXPECT_EQ(TextCharCount(text), 5);
    EXPECT_EQ(TextCharCount(G("中文") + "ab\x80"), 5) << "GBK-only text counts as before";
}

// By byte offset: 中 is at 0–1, a at 2, 80 at 3, FF at 4 (no lead byte, so one byte on its own) and
// B0 at 5.
TEST(CharLength, CountsLeadBytesWithATrail)
{
    const Text text = G("中") + "a\x80\xFF\xB0";
    EXPECT_EQ(CharLength(text, 0), 2);
    EXPECT_EQ(CharLength(text, 2), 1);
    EXPECT_EQ(CharLength(text, 3), 1) << "0x80 is the single-byte euro sign";
    EXPECT_EQ(CharLength(text, 4), 1);
    EXPECT_EQ(CharLength(text, 5), 1) << "a lead byte at the very end stands alone";
}

TEST(TextCase, FoldsOnlyAsciiLettersOutsideDoubleByteCharacters)
{
    EXPECT_EQ(TextLower("AbC" + kTrailA + "Z"), "abc" + kTrailA + "z");
    // 81 61 is a pair, so its trail byte 0x61 stays lower-case while the a before it is folded.
    EXPECT_EQ(TextUpper("abc\x81\x61z"), "ABC\x81\x61Z");
    EXPECT_EQ(TextUpper("a" + kFourO + "b"), "A" + kFourO + "B");
}

// start and the result are 1-based byte positions. -1 means not found, and a start below 1 counts
// as 1.
struct FindCase {
    const char* name;
    Text source;
    Text what;
    int start;
    bool ignoreCase;
    int expected;
};

void PrintTo(const FindCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextFindTest : public testing::TestWithParam<FindCase> {};

TEST_P(TextFindTest, FindsOnCharacterBoundaries)
{
    const FindCase& c = GetParam();
    EXPECT_EQ(TextFind(c.source, c.what, c.start, c.ignoreCase), c.expected);
}

// Matches may only begin on a character boundary and cover whole characters. The 9 inside the
// emoji at byte 2 is skipped for the one at 5, and D0 CE, spanning two characters, is not found.
// Ignoring case folds only ASCII letters that stand alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextFindTest,
    testing::Values(FindCase{"first", "abcabc", "bc", 1, false, 2}, FindCase{"fromStart", "abcabc", "bc", 3, false, 5},
                    FindCase{"startOnMatch", "abcabc", "bc", 5, false, 5},
                    FindCase{"missing", "abc", "x", 1, false, -1}, FindCase{"emptyNeverFound", "abc", "", 1, false, -1},
                    FindCase{"emptySource", "", "a", 1, false, -1}, FindCase{"startPastEnd", "abc", "c", 4, false, -1},
                    FindCase{"startBelowOne", "abc", "a", 0, false, 1},
                    FindCase{"caseSensitive", "ABC", "b", 1, false, -1}, FindCase{"ignoreCase", "ABC", "b", 1, true, 2},
                    FindCase{"trailByteIsNotAt", kTrailAt + "@", "@", 1, false, 3},
                    FindCase{"trailByteOnly", "x" + kTrailAt, "@", 1, false, -1},
                    FindCase{"trailByteNotFolded", kTrailA, "a", 1, true, -1},
                    FindCase{"doubleByteNotFolded", "\x81\x61", kTrailA, 1, true, -1},
                    FindCase{"chineseAfterChinese", G("中文中文"), G("文"), 1, false, 3},
                    FindCase{"notAcrossCharacters", "\xD6\xD0\xCE\xC4", "\xD0\xCE", 1, false, -1},
                    FindCase{"quoteAfterEuro", "\x80\"", "\"", 1, false, 2},
                    FindCase{"digitInsideFourBytes", kFourSmile + "9", "9", 1, false, 5},
                    FindCase{"notAcrossFourBytes", kFourO + kFourO, "\x32\x81", 1, false, -1},
                    FindCase{"fourBytesWhole", "a" + kFourSmile + kFourO, kFourO, 1, false, 6},
                    FindCase{"fourBytesIgnoringCase", "A" + kFourO, "a" + kFourO, 1, true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReplaceCase {
    const char* name;
    Text source;
    Text find;
    Text replacement;
    bool ignoreCase;
    Text expected;
};

void PrintTo(const ReplaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextReplaceTest : public testing::TestWithParam<ReplaceCase> {};

TEST_P(TextReplaceTest, ReplacesWholeCharactersOnly)
{
    const ReplaceCase& c = GetParam();
    EXPECT_EQ(TextReplace(c.source, c.find, c.replacement, c.ignoreCase), c.expected);
}

// Replacements are not searched again, so doubling each a of aa gives aaaa. An empty find changes
// nothing, and "</b>" is left because it does not contain "<b>".
INSTANTIATE_TEST_SUITE_P(Cases, TextReplaceTest,
                         testing::Values(ReplaceCase{"every", "a-b-c", "-", "+", false, "a+b+c"},
                                         ReplaceCase{"noRescan", "aa", "a", "aa", false, "aaaa"},
                                         ReplaceCase{"emptyFind", "abc", "", "x", false, "abc"},
                                         ReplaceCase{"ignoreCase", "<B>x</b>", "<b>", "", true, "x</b>"},
                                         ReplaceCase{"caseSensitive", "<B>x<b>", "<b>", "", false, "<B>x"},
                                         ReplaceCase{"trailByteKept", kTrailAt + "@", "@", "#", false, kTrailAt + "#"},
                                         ReplaceCase{"chinese", G("中文与中文"), G("中文"), "x", false,
                                                     "x" + G("与") + "x"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SplitCase {
    const char* name;
    Text source;
    Text separator;
    std::vector<Text> expected;
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextSplitTest : public testing::TestWithParam<SplitCase> {};

TEST_P(TextSplitTest, KeepsInnerEmptyPiecesDropsFinalOne)
{
    const SplitCase& c = GetParam();
    EXPECT_EQ(TextSplit(c.source, c.separator), c.expected);
}

// A separator at the very end adds no empty piece, but one anywhere else does. An empty source
// gives no pieces, and an empty separator gives the whole source. The 2 that ends ö's four bytes
// does not split; only the standalone one does.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextSplitTest,
    testing::Values(SplitCase{"plain", "a;b;c", ";", {"a", "b", "c"}},
                    SplitCase{"innerEmpty", "a;;b", ";", {"a", "", "b"}},
                    SplitCase{"leadingEmpty", ";a", ";", {"", "a"}},
                    SplitCase{"finalSeparator", "a;b;", ";", {"a", "b"}}, SplitCase{"onlySeparator", ";", ";", {""}},
                    SplitCase{"empty", "", ";", {}}, SplitCase{"noSeparator", "abc", ";", {"abc"}},
                    SplitCase{"emptySeparator", "abc", "", {"abc"}},
                    SplitCase{"crlf", "a\r\nb\r\n", "\r\n", {"a", "b"}},
                    SplitCase{"trailByteNotSplit", "x" + kTrailAt + "y@z", "@", {"x" + kTrailAt + "y", "z"}},
                    SplitCase{"fourBytesNotSplit", kFourO + "2" + kFourSmile, "2", {kFourO, kFourSmile}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextTrim, RemovesAsciiAndFullWidthSpacesOnly)
{
    // Only ASCII spaces and the two-byte full-width space A1 A1 are trimmed; tab, CR and LF stay.
    const Text fullWidth = "\xA1\xA1";
    EXPECT_EQ(TextTrim("  a b  "), "a b");
    EXPECT_EQ(TextTrim(fullWidth + " " + G("中") + fullWidth), G("中"));
    EXPECT_EQ(TextTrim("\ta\r\n"), "\ta\r\n");
    EXPECT_EQ(TextTrim("   "), "");
    EXPECT_EQ(TextTrim(""), "");
    // 啊 is B0 A1: its trail byte and a lone A1 after it are no full-width space.
    EXPECT_EQ(TextTrim("\xB0\xA1\xA1"), "\xB0\xA1\xA1");
}

TEST(TextToInt, ReadsLeadingDigits)
{
    // Only leading decimal digits count, so a leading space or letter gives 0. A value past
    // INT_MAX is clamped to it.
    EXPECT_EQ(TextToInt("12ab"), 12);
    EXPECT_EQ(TextToInt("8080"), 8080);
    EXPECT_EQ(TextToInt("007"), 7);
    EXPECT_EQ(TextToInt(""), 0);
    EXPECT_EQ(TextToInt("ab"), 0);
    EXPECT_EQ(TextToInt(" 5"), 0);
    EXPECT_EQ(TextToInt("99999999999"), INT_MAX);
}

TEST(TextBetween, TakesTheTextBetweenMarkers)
{
    // The text starts right after the first start marker and runs to the first end marker after
    // it. When either marker is missing the result is empty, and spaces are kept.
    EXPECT_EQ(TextBetween("k=[v] w=[x]", "[", "]"), "v");
    EXPECT_EQ(TextBetween("a]b[c]", "[", "]"), "c") << "the end marker is looked for after the start";
    EXPECT_EQ(TextBetween("[]", "[", "]"), "");
    EXPECT_EQ(TextBetween("abc", "[", "]"), "");
    EXPECT_EQ(TextBetween("[abc", "[", "]"), "");
    EXPECT_EQ(TextBetween("Set-Cookie: a=1; path=/", "Set-Cookie:", ";"), " a=1");
    EXPECT_EQ(TextBetween(G("片名：中文<"), G("："), "<"), G("中文"));
}

TEST(TextBetween, QuoteMarkerStandsForADoubleQuote)
{
    const Text page = "<a href=\"/subject/1.html\" target=\"_blank\">";
    EXPECT_EQ(TextBetween(page, G("href=#引号"), G("#引号")), "/subject/1.html");
    EXPECT_EQ(TextBetween(page, G("target=#引号"), G("#引号>")), "_blank");
}

TEST(TextAfterColon, TrimsWhatFollowsTheFirstColon)
{
    // Only an ASCII colon counts. What follows it is trimmed of ASCII and full-width spaces, so
    // nothing after the colon gives an empty text.
    EXPECT_EQ(TextAfterColon("Location: http://x/y "), "http://x/y");
    EXPECT_EQ(TextAfterColon(G("导演：　张三")), "") << "a full-width colon is no colon";
    EXPECT_EQ(TextAfterColon(G("导演:　张三　")), G("张三"));
    EXPECT_EQ(TextAfterColon("no colon"), "");
    EXPECT_EQ(TextAfterColon("x:"), "");
}

// host is lower-cased, and hostWithPort adds the port only when the URL names one. port defaults
// to 80, or to 443 for an https scheme in any case. path defaults to "/" and keeps its query and
// case.
struct UrlCase {
    const char* name;
    Text url;
    Text host;
    Text hostWithPort;
    int port;
    Text path;
};

void PrintTo(const UrlCase& c, std::ostream* os)
{
    *os << c.name;
}

class UrlSplitTest : public testing::TestWithParam<UrlCase> {};

TEST_P(UrlSplitTest, SplitsHostPortAndPath)
{
    const UrlCase& c = GetParam();
    EXPECT_EQ(UrlHost(c.url), c.host);
    EXPECT_EQ(UrlHost(c.url, true), c.hostWithPort);
    EXPECT_EQ(UrlPort(c.url), c.port);
    EXPECT_EQ(UrlPath(c.url), c.path);
}

// The host runs to the first '/', so a query right after it stays in the host. A leading quote is
// skipped, and a URL with no scheme starts with its host.
INSTANTIATE_TEST_SUITE_P(
    Cases, UrlSplitTest,
    testing::Values(UrlCase{"upperCaseHttps", "HTTPS://Example/a", "example", "example", 443, "/a"},
                    UrlCase{"portAndQuery", "http://host:8080/list?page=2", "host", "host:8080", 8080, "/list?page=2"},
                    UrlCase{"noPath", "http://host", "host", "host", 80, "/"},
                    UrlCase{"httpsNoPath", "https://host", "host", "host", 443, "/"},
                    UrlCase{"httpsPort", "https://h:8443/p", "h", "h:8443", 8443, "/p"},
                    UrlCase{"strayQuote", "\"http://img.host/p.jpg", "img.host", "img.host", 80, "/p.jpg"},
                    UrlCase{"queryAfterHost", "http://host?q=1", "host?q=1", "host?q=1", 80, "/"},
                    UrlCase{"noScheme", "www.site.com/x/y", "www.site.com", "www.site.com", 80, "/x/y"},
                    UrlCase{"pathCaseKept", "http://Host/Path/A.HTML", "host", "host", 80, "/Path/A.HTML"},
                    UrlCase{"hostInsideScheme", "http://t/p.jpg", "t", "t", 80, "/p.jpg"},
                    UrlCase{"loopback", "http://127.0.0.1:39001/s.php?q=a", "127.0.0.1", "127.0.0.1:39001", 39001,
                            "/s.php?q=a"},
                    UrlCase{"empty", "", "", "", 80, "/"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UrlPath, KeepsGbkPath)
{
    EXPECT_EQ(UrlPath("http://host/" + G("搜索") + "?q=" + G("中")), "/" + G("搜索") + "?q=" + G("中"));
}

}  // namespace

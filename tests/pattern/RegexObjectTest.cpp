/*
 * Tests RegexObject, which runs a pattern over a GBK subject when create is called and then
 * answers queries about matches, groups, byte positions and replacement. Patterns and subjects are
 * written here in UTF-8, converted to GBK by G before create, and results are converted back with
 * GbkToUtf8 for comparison. Table-driven suites cover matching rules, rejected syntax and
 * replacement. Further tests cover the empty state, positions, engine limits and run deadlines,
 * results that must not depend on how the subject is cut into windows, and the patterns the page
 * loaders use. RunDeadline and FixedWindow change a process-wide setting for one scope and set it
 * back when the scope ends.
 */
#include "pattern/RegexObject.h"
#include "pattern/WidePage.h"
#include "support/HomePageGenerator.h"
#include "text/Encodings.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Every table pattern and subject passes through here. Expected values therefore stay in UTF-8 and
// are compared only after GbkToUtf8 turns the results back.
Text G(const std::string& utf8)
{
    return Utf8ToGbk(utf8);
}

// The four flags follow the order create takes after pattern and subject. The member defaults
// ignore case, use multiline anchors, collect every match and treat the quote marker literally.
struct Options {
    bool caseSensitive = false;
    bool multiline = true;
    bool global = true;
    bool quoteMarker = false;
};

// Each named set differs from kDefaults in exactly one flag: kCaseSensitive sets the first,
// kSingleLine clears multiline, kFirstOnly clears global and kQuoteMarker sets the last.
constexpr Options kDefaults{};
constexpr Options kCaseSensitive{true, true, true, false};
constexpr Options kSingleLine{false, false, true, false};
constexpr Options kFirstOnly{false, true, false, false};
constexpr Options kQuoteMarker{false, true, true, true};

// Each match as {whole match, group 1, group 2, ...}, all UTF-8.
using Matches = std::vector<std::vector<std::string>>;

// One table row. An empty expected list means the run must succeed with no match. The width of the
// first inner vector minus one is the group count the test checks.
struct MatchCase {
    const char* name;
    std::string pattern;  // UTF-8
    std::string subject;  // UTF-8
    Options options;
    Matches expected;
};

// gtest calls this to name a failing parameter, so a failure shows the row name instead of a byte
// dump of the struct.
void PrintTo(const MatchCase& c, std::ostream* out)
{
    *out << c.name;
}

// Converts both texts to GBK and unpacks Options into create's positional flags. The result is
// create's own: false for refused syntax or a stopped run, but true when nothing matched.
bool Create(RegexObject& re, const std::string& pattern, const std::string& subject, Options o = {})
{
    return re.create(G(pattern), G(subject), o.caseSensitive, o.multiline, o.global, o.quoteMarker);
}

class MatchTableTest : public testing::TestWithParam<MatchCase> {};

TEST_P(MatchTableTest, FindsTheMatchesAndGroups)
{
    const MatchCase& c = GetParam();
    RegexObject re;
    ASSERT_TRUE(Create(re, c.pattern, c.subject, c.options));
    // The count is asserted first so the loops below never ask for a match index past the end.
    ASSERT_EQ(re.matchCount(), static_cast<int>(c.expected.size()));
    for (size_t m = 0; m < c.expected.size(); ++m) {
        // Match and group indexes are 1-based, so vector slot m is match m+1. Index 0 reads empty
        // (see IndexesOutOfRangeReadEmpty).
        const int index = static_cast<int>(m) + 1;
        EXPECT_EQ(GbkToUtf8(re.matchText(index)), c.expected[m][0]) << "match " << index;
        for (size_t g = 1; g < c.expected[m].size(); ++g) {
            EXPECT_EQ(GbkToUtf8(re.subMatchText(index, static_cast<int>(g))), c.expected[m][g])
                << "match " << index << " group " << g;
        }
    }
    // When no row is expected, subMatchCount must still read 0; it is only checked against a width
    // when a match exists.
    if (!c.expected.empty())
        EXPECT_EQ(re.subMatchCount(), static_cast<int>(c.expected[0].size()) - 1);
    else
        EXPECT_EQ(re.subMatchCount(), 0);
}

// Rows are named by their name field through the lambda. Worked case
// "EmptyMatchStepsOneCharacter": "a*" over "baaa" gives an empty match before "b", then "aaa",
// then an empty match at the end, so three matches. In "TwoDigitsBeyondGroupsIsReferenceThenDigit"
// the single group makes "\12" read as back-reference 1 followed by a literal "2".
INSTANTIATE_TEST_SUITE_P(
    Semantics, MatchTableTest,
    testing::Values(
        MatchCase{"DotTakesCarriageReturnButNotLineFeed", "a.c", "a\rc a\nc", kDefaults, {{"a\rc"}}},
        MatchCase{"GroupStopsBeforeLineFeed",
                  R"(id=(\d+)&uhash=(.*))",
                  "x?id=12&uhash=ab&z=1\ncd",
                  kDefaults,
                  {{"id=12&uhash=ab&z=1", "12", "ab&z=1"}}},
        MatchCase{
            "DoubleByteCharacterIsOneCharacter", "(.)", "中a文", kDefaults, {{"中", "中"}, {"a", "a"}, {"文", "文"}}},
        MatchCase{"LazyGroupOverChineseText",
                  "片名：(.*?)。",
                  "片名：你好世界。又一句。",
                  kDefaults,
                  {{"片名：你好世界。", "你好世界"}}},
        MatchCase{"DigitsBetweenChineseCharacters", R"(共(\d+)页)", "第1页 共12页", kDefaults, {{"共12页", "12"}}},
        MatchCase{"IgnoreCaseByDefault", R"(<b>(\d+)</b>页)", "<B>3</B>页", kDefaults, {{"<B>3</B>页", "3"}}},
        MatchCase{"CaseSensitiveOnRequest",
                  R"(<b>(\d+)</b>页)",
                  "<B>3</B>页 <b>4</b>页",
                  kCaseSensitive,
                  {{"<b>4</b>页", "4"}}},
        MatchCase{"NoMatch", "xyz", "abc", kDefaults, {}},
        MatchCase{"GlobalCollectsLeftToRightWithoutOverlap", "aba", "ababababa", kDefaults, {{"aba"}, {"aba"}}},
        MatchCase{"FirstMatchOnlyWithoutGlobal", R"(\d)", "1 2 3", kFirstOnly, {{"1"}}},
        MatchCase{"EmptyMatchStepsOneCharacter", "a*", "baaa", kDefaults, {{""}, {"aaa"}, {""}}},
        MatchCase{"EmptyMatchStepsOverDoubleByteCharacter", "x*", "中x", kDefaults, {{""}, {"x"}, {""}}},
        MatchCase{"UnsetGroupReadsEmpty", "(a)|(b)", "b", kDefaults, {{"b", "", "b"}}},
        MatchCase{"DigitAndWordAreAscii", R"(\d+|\w+)", "１２中文abc_9", kDefaults, {{"abc_9"}}},
        MatchCase{"NegatedWordClass", R"([^\w]+)", "ab中文cd", kDefaults, {{"中文"}}},
        MatchCase{"HyphenAndWordClass", R"([-\w]+)", "中a-b_c中", kDefaults, {{"a-b_c"}}},
        MatchCase{"BackReference", R"((a)\1)", "aa", kDefaults, {{"aa", "a"}}},
        MatchCase{"NonCapturingGroupIsNotCounted", R"((?:a)(b)\1)", "abb", kDefaults, {{"abb", "b"}}},
        MatchCase{"OctalEscape", R"(\101\11)", "A\t", kDefaults, {{"A\t"}}},
        MatchCase{"EightIsTheDigitWithoutGroups", R"(\8)", "8", kDefaults, {{"8"}}},
        MatchCase{"TwoDigitsBeyondGroupsIsReferenceThenDigit", R"((a)\12)", "aa2 a\n", kDefaults, {{"aa2", "a"}}},
        MatchCase{"OctalThenDigit",
                  R"(\18)",
                  "\x01"
                  "8",
                  kDefaults,
                  {{"\x01"
                    "8"}}},
        MatchCase{"VerticalTabOnly", R"(a\vb)", "a\fb a\vb", kDefaults, {{"a\vb"}}},
        MatchCase{"UnknownLetterEscapesAreLetters", R"(\e\q\A\z\K)", "eqAzK", kCaseSensitive, {{"eqAzK"}}},
        MatchCase{"HexEscapesNeedAllDigits", R"(\x41\x4g\u0042\u42)", "Ax4gBu42", kCaseSensitive, {{"Ax4gBu42"}}},
        MatchCase{"ControlLetter", R"(\cJ)", "a\nb", kDefaults, {{"\n"}}},
        MatchCase{"BraceThatIsNoQuantifierIsLiteral", "a{b}c{,2}", "a{b}c{,2}", kDefaults, {{"a{b}c{,2}"}}},
        MatchCase{"BracedQuantifier", "a{2}", "aaaaa", kDefaults, {{"aa"}, {"aa"}}},
        MatchCase{"EmptyClassMatchesNothing", "a[]", "a", kDefaults, {}},
        MatchCase{"NegatedEmptyClassMatchesAnything", "a[^]b", "a\nb", kDefaults, {{"a\nb"}}},
        MatchCase{"BackspaceInClass", R"([\b])", "a\bb", kDefaults, {{"\b"}}},
        MatchCase{"ClassEscapeCannotBoundARange", R"([\d-z]+)", "a1-z", kCaseSensitive, {{"1-z"}}},
        MatchCase{"OctalAndBracketInClass", R"([\101[]+)", "x[A", kCaseSensitive, {{"[A"}}},
        MatchCase{"LookaheadIsAllowed", "a(?=b)", "ac ab", kDefaults, {{"a"}}},
        MatchCase{"MultilineCaretAfterCrAndLf", "^b", "b\rb\nb ab", kDefaults, {{"b"}, {"b"}, {"b"}}},
        MatchCase{"MultilineDollarBeforeCrAndLf", "a$", "a\ra\na ab a", kDefaults, {{"a"}, {"a"}, {"a"}}},
        MatchCase{"SingleLineAnchorsAtEndsOnly", "^a|a$", "a\ra\na\n", kSingleLine, {{"a"}}},
        MatchCase{"QuoteMarkerStandsForQuote",
                  "href=#引号(.*?)#引号",
                  "<a href=\"x.html\">",
                  kQuoteMarker,
                  {{"href=\"x.html\"", "x.html"}}},
        MatchCase{"QuoteMarkerOffIsLiteral",
                  "href=#引号(.*?)#引号",
                  "<a href=\"x.html\"> href=#引号y#引号",
                  kDefaults,
                  {{"href=#引号y#引号", "y"}}}),
    [](const testing::TestParamInfo<MatchCase>& p) { return std::string(p.param.name); });

// Each parameter is a pattern create must refuse. The shared subject holds "a", "b" and "(b)", so
// a false result comes from rejection rather than from there being nothing to match.
class RejectedSyntaxTest : public testing::TestWithParam<const char*> {};

TEST_P(RejectedSyntaxTest, CreateFailsWithoutMatches)
{
    RegexObject re;
    // Create is called with default Options, so all patterns here are checked under multiline,
    // global, case-ignoring settings.
    EXPECT_FALSE(Create(re, GetParam(), "aaa(b)c abc"));
    EXPECT_EQ(re.matchCount(), 0);
    EXPECT_EQ(re.subMatchCount(), 0);
    EXPECT_EQ(re.matchText(1), "");
    // Even a refused pattern is kept: pattern() returns the GBK text that was passed in.
    EXPECT_EQ(re.pattern(), G(GetParam()));
}

// The list covers unbalanced groups and classes, a trailing backslash, lookbehind, named and
// atomic groups, inline flags and comments, verbs, possessive and stacked quantifiers, quantifiers
// with nothing to repeat, a POSIX class, a reversed range and reversed bounds.
INSTANTIATE_TEST_SUITE_P(Syntax, RejectedSyntaxTest,
                         testing::Values("(b", "b)", "[ab", "a\\", "(?<=a)b", "(?<!a)b", "(?<n>b)", "(?P<n>b)", "(?>b)",
                                         "(?i)B", "(?#c)b", "(*FAIL)", "(*UTF)b", "a++", "a*+", "a?+", "a{2}+", "a**",
                                         "*a", "a|*b", "^*a", "\\b+", "[[:alpha:]]", "[z-a]", "a{3,2}"));

// Every query is valid on a fresh object.
TEST(RegexObjectTest, BeforeAnyCreateEverythingIsEmpty)
{
    RegexObject re;
    int position = 7;
    EXPECT_EQ(re.matchCount(), 0);
    EXPECT_EQ(re.subMatchCount(), 0);
    // The position out-parameter is overwritten with 0 even when there is no match, so the
    // caller's stale 7 never survives.
    EXPECT_EQ(re.matchText(1, &position), "");
    EXPECT_EQ(position, 0);
    EXPECT_EQ(re.subMatchText(1, 1), "");
    EXPECT_EQ(re.pattern(), "");
    // replace gives an empty text rather than a copy of any subject, since none has been set.
    EXPECT_EQ(re.replace("x"), "");
}

// Two matches, "12" and "34", each with two one-digit groups.
TEST(RegexObjectTest, IndexesOutOfRangeReadEmpty)
{
    RegexObject re;
    ASSERT_TRUE(Create(re, R"((\d)(\d))", "12 34"));
    int position = 7;
    // Match 0, match 3, group 0, group 3 and negative indexes all read empty. Group 0 is not an
    // alias for the whole match.
    EXPECT_EQ(re.matchText(0, &position), "");
    EXPECT_EQ(position, 0);
    EXPECT_EQ(re.matchText(3), "");
    EXPECT_EQ(re.subMatchText(0, 1), "");
    EXPECT_EQ(re.subMatchText(1, 0), "");
    EXPECT_EQ(re.subMatchText(1, 3, &position), "");
    EXPECT_EQ(position, 0);
    EXPECT_EQ(re.subMatchText(-1, -1), "");
    // Valid reads still work after the bad ones: match 2, group 2 is "4".
    EXPECT_EQ(re.subMatchText(2, 2), "4");
}

// A run that finds nothing still reports success, unlike a refused pattern, and reads as zero
// matches and zero groups even though the pattern has one group.
TEST(RegexObjectTest, NoMatchStillSucceeds)
{
    RegexObject re;
    EXPECT_TRUE(Create(re, "(x)", "abc"));
    EXPECT_EQ(re.matchCount(), 0);
    EXPECT_EQ(re.subMatchCount(), 0);
    EXPECT_EQ(re.subMatchText(1, 1), "");
}

// Each create replaces the earlier run. A failed create clears the three earlier matches, and a
// later successful one starts from a clean state.
TEST(RegexObjectTest, CreateAgainDiscardsTheEarlierRun)
{
    RegexObject re;
    ASSERT_TRUE(Create(re, "(a)", "aaa"));
    ASSERT_EQ(re.matchCount(), 3);
    EXPECT_FALSE(Create(re, "(a", "aaa"));
    EXPECT_EQ(re.matchCount(), 0);
    EXPECT_EQ(re.subMatchText(1, 1), "");
    // pattern() reflects the latest create, even a refused one. "(a" is ASCII, so its GBK form
    // equals the literal.
    EXPECT_EQ(re.pattern(), "(a");
    ASSERT_TRUE(Create(re, "b", "abba"));
    EXPECT_EQ(re.matchCount(), 2);
    // A pattern without groups reports zero groups.
    EXPECT_EQ(re.subMatchCount(), 0);
}

// The subjects are empty, so only pattern() is under test.
TEST(RegexObjectTest, PatternIsTheTextAfterTheQuoteMarkerStep)
{
    RegexObject re;
    re.create(G("a=#引号(.*?)#引号"), "", false, true, true, true);
    // With the quote-marker flag on, each marker in the GBK pattern becomes a double quote. The
    // result is plain ASCII and is compared without G.
    EXPECT_EQ(re.pattern(), "a=\"(.*?)\"");
    re.create(G("a=#引号"), "", false, true, true, false);
    // With the flag off, the marker stays as its GBK bytes.
    EXPECT_EQ(re.pattern(), G("a=#引号"));
}

// Positions are 0-based byte offsets into the GBK subject.
TEST(RegexObjectPositionTest, MatchPositionCountsDoubleByteCharactersAsTwoBytes)
{
    // The two leading double-byte characters take bytes 0 to 3, so "abc" starts at byte 4.
    RegexObject re;
    ASSERT_TRUE(Create(re, "abc", "中文abc"));
    int position = -1;
    EXPECT_EQ(re.matchText(1, &position), "abc");
    EXPECT_EQ(position, 4);
}

// A four-byte character is one character to the engine: "." takes it whole,
// an empty match steps past it (a surrogate pair beyond the BMP included),
// and positions count its four bytes. Over the page's UTF-16 form the same.
TEST(RegexObjectPositionTest, FourByteCharactersAreOneCharacter)
{
    const std::string subject = "😀ö한x😀";
    RegexObject re;
    ASSERT_TRUE(Create(re, "x*", subject));
    std::vector<std::string> texts;
    for (int m = 1; m <= re.matchCount(); ++m)
        texts.push_back(GbkToUtf8(re.matchText(m)));
    // "x*" gives one empty match before each of the three characters ahead of "x", then "x"
    // itself, then an empty match before the last emoji and one at the end: six in all. No empty
    // match lands inside a character.
    EXPECT_EQ(texts, (std::vector<std::string>{"", "", "", "x", "", ""}));

    // The same text as a WidePage goes through the other create overload. Both forms must give
    // identical GBK texts and byte positions; SCOPED_TRACE labels a failure 0 for GBK and 1 for
    // the page.
    const WidePage page(subject);
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which);
        RegexObject dots;
        ASSERT_TRUE(which == 0 ? dots.create(G("(.)x(.)"), G(subject)) : dots.create(G("(.)x(.)"), page));
        int position = -1;
        EXPECT_EQ(GbkToUtf8(dots.subMatchText(1, 1, &position)), "한");
        // The positions show that the first three characters take four bytes each: "한" starts at
        // 8, "x" at 12, and the last emoji at 13.
        EXPECT_EQ(position, 8);
        EXPECT_EQ(GbkToUtf8(dots.subMatchText(1, 2, &position)), "😀");
        EXPECT_EQ(position, 13);
        // The text before the match, "😀ö", is copied through. The match "한x😀" becomes the two
        // groups swapped inside brackets.
        EXPECT_EQ(GbkToUtf8(dots.replace("[$2$1]")), "😀ö[😀한]");
    }
}

// "a*" over "baaa" matches empty at byte 0, "aaa" at byte 1, and empty at byte 4. An empty match
// reports 0 wherever it falls, which is why the list reads 0, 1, 0 and not 0, 1, 4.
TEST(RegexObjectPositionTest, EmptyMatchesGiveZero)
{
    RegexObject re;
    ASSERT_TRUE(Create(re, "a*", "baaa"));
    std::vector<int> positions;
    for (int m = 1; m <= re.matchCount(); ++m) {
        int position = -1;
        re.matchText(m, &position);
        positions.push_back(position);
    }
    EXPECT_EQ(positions, (std::vector<int>{0, 1, 0}));
}

// The five double-byte characters before "12" (including the full-width comma) take bytes 0 to 9,
// so the group starts at 10.
TEST(RegexObjectPositionTest, GroupPositionInDoubleByteText)
{
    RegexObject re;
    ASSERT_TRUE(Create(re, R"(共(\d+)页)", "第一页，共12页"));
    int position = -1;
    EXPECT_EQ(re.subMatchText(1, 1, &position), "12");
    EXPECT_EQ(position, 10);
}

// The match "aa" starts at byte 1 and its second group is the "a" at byte 2. The group position is
// found by searching the group's text from the match start, so it reports the first "a" at byte 1.
TEST(RegexObjectPositionTest, GroupPositionIsFirstOccurrenceFromMatchStart)
{
    RegexObject re;
    ASSERT_TRUE(Create(re, "(a)(a)", "xaa"));
    int position = -1;
    re.subMatchText(1, 2, &position);
    EXPECT_EQ(position, 1);
}

// The group's text is searched ignoring case when the pattern respected case,
// and respecting case when the pattern ignored it.
TEST(RegexObjectPositionTest, GroupSearchCaseIsTheOppositeOfThePatterns)
{
    int position = -1;
    RegexObject sensitive;
    // The case-sensitive match is "ABb" at byte 1.
    ASSERT_TRUE(Create(sensitive, "A.(b)", "xABb", kCaseSensitive));
    EXPECT_EQ(sensitive.subMatchText(1, 1, &position), "b");
    EXPECT_EQ(position, 2);  // finds the "B" before the group

    RegexObject ignoring;
    ASSERT_TRUE(Create(ignoring, "a.(b)", "xaBb"));
    EXPECT_EQ(ignoring.subMatchText(1, 1, &position), "b");
    // The case-ignoring match "aBb" starts at 1. A case-respecting search for "b" skips the "B"
    // and lands on byte 3.
    EXPECT_EQ(position, 3);
}

TEST(RegexObjectPositionTest, CaseFoldingNeverTouchesDoubleByteCharacters)
{
    // 81 41 and 81 61 are two Chinese characters whose trail bytes differ only
    // in the bit that tells "A" from "a".
    const Text subject = std::string("\x81\x41") + "x" + "\x81\x61";
    RegexObject re;
    // The third argument makes the pattern case-sensitive, so the group's text is searched
    // ignoring case.
    ASSERT_TRUE(re.create(".x(\x81\x61)", subject, true));
    int position = -1;
    EXPECT_EQ(re.subMatchText(1, 1, &position), "\x81\x61");
    // Byte 3 means the search did not treat the first double-byte character at byte 0 as a case
    // variant of the group.
    EXPECT_EQ(position, 3);
}

// The two leading bytes each count as one byte of position, so "abc" starts at byte 2. "." takes
// the trailing lone 0x80 as one character.
TEST(RegexObjectPositionTest, SingleByteEuroAndStrayBytes)
{
    RegexObject re;
    ASSERT_TRUE(re.create("abc(.)", "\x80\xFF"
                                    "abc\x80"));
    int position = -1;
    EXPECT_EQ(re.matchText(1, &position), "abc\x80");
    EXPECT_EQ(position, 2);
}

// Texts are cut from the original bytes, so bytes that do not decode come back
// unchanged.
TEST(RegexObjectTextTest, TextsComeBackByteExact)
{
    // Explicit lengths keep the embedded NUL and the stray bytes. A plain char* constructor would
    // stop at the NUL.
    const Text subject = std::string("<t>\x81\x30\xFF\x80", 7) + std::string("\0z</t>", 6) + G("中");
    RegexObject re;
    ASSERT_TRUE(re.create("<t>(.*)</t>(.)", subject));
    ASSERT_EQ(re.matchCount(), 1);
    // The group and the whole match return exactly the input bytes, including those that do not
    // form valid characters.
    EXPECT_EQ(re.subMatchText(1, 1), std::string("\x81\x30\xFF\x80\0z", 6));
    EXPECT_EQ(re.subMatchText(1, 2), G("中"));
    EXPECT_EQ(re.matchText(1), subject);
}

// One row of the replacement table, with fields written in UTF-8 like MatchCase.
struct ReplaceCase {
    const char* name;
    std::string pattern;
    std::string subject;
    std::string replacement;
    Options options;
    std::string expected;
};

void PrintTo(const ReplaceCase& c, std::ostream* out)
{
    *out << c.name;
}

class ReplaceTest : public testing::TestWithParam<ReplaceCase> {};

// The replacement text also goes through G, and the result is turned back to UTF-8 before the
// comparison.
TEST_P(ReplaceTest, ReplacesMatches)
{
    const ReplaceCase& c = GetParam();
    RegexObject re;
    ASSERT_TRUE(Create(re, c.pattern, c.subject, c.options));
    EXPECT_EQ(GbkToUtf8(re.replace(G(c.replacement))), c.expected);
}

// "$$" gives "$" and "$&" gives the whole match, so "$$$&$&" over "bb" yields "$bbbb". "$0" and
// group numbers past the count stay literal. With one group, "$10" falls back to group 1 plus "0".
// "EmptyMatches": empty before "b" becomes "-", "b" is kept, "aaa" becomes "-", and the empty
// match at the end becomes "-".
INSTANTIATE_TEST_SUITE_P(
    Replacement, ReplaceTest,
    testing::Values(ReplaceCase{"EveryMatch", "a(b)", "xab中ab", "[$1]", kDefaults, "x[b]中[b]"},
                    ReplaceCase{"FirstOnlyWithoutGlobal", "a(b)", "xab中ab", "[$1]", kFirstOnly, "x[b]中ab"},
                    ReplaceCase{"WholeMatchAndDollar", "b+", "abbc", "$$$&$&", kDefaults, "a$bbbbc"},
                    ReplaceCase{"GroupsBeyondTheCountAreLiteral", "(a)", "a", "$0$2$9", kDefaults, "$0$2$9"},
                    ReplaceCase{"TwoDigitsFallBackToOneGroupAndADigit", "(a)", "a", "$10|$01", kDefaults, "a0|a"},
                    ReplaceCase{"TwoDigitGroup", "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", "abcdefghijk", "$11$10$1",
                                kDefaults, "kja"},
                    ReplaceCase{"UnsetGroupIsEmpty", "(a)|(b)", "ab", "<$2>", kDefaults, "<><b>"},
                    ReplaceCase{"LoneDollarAtEnd", "a", "xa", "$", kDefaults, "x$"},
                    ReplaceCase{"EmptyMatches", "a*", "baaa", "-", kDefaults, "-b--"},
                    ReplaceCase{"NoMatchGivesSubject", "z", "中文", "-", kDefaults, "中文"}),
    [](const testing::TestParamInfo<ReplaceCase>& p) { return std::string(p.param.name); });

// After a refused pattern, replace gives an empty text rather than the subject, unlike a valid
// pattern that simply finds nothing.
TEST(ReplaceTest, AfterARejectedPatternGivesEmpty)
{
    RegexObject re;
    ASSERT_FALSE(Create(re, "(a", "abc"));
    EXPECT_EQ(re.replace("x"), "");
}

// A run that backtracks without end hits the engine's limits and fails as a
// whole instead of hanging.
TEST(RegexObjectLimitsTest, CatastrophicBacktrackingFails)
{
    // The "x" and "b" after the line break keep the engine from ruling the
    // match out by a quick scan for a required character.
    const Text subject = Text(20000, 'a') + "!\nxb";
    // Each pattern nests or alternates repetition, so the engine can split the run of "a" in very
    // many ways before failing at "!". create returns false, and no partial matches remain
    // readable.
    for (const char* pattern : {"(a+)+b", "(.*?)*x", "(a+)+$", "(a|aa)+$", "(\\w*)*$"}) {
        RegexObject re;
        EXPECT_FALSE(re.create(pattern, subject)) << pattern;
        EXPECT_EQ(re.matchCount(), 0) << pattern;
        EXPECT_EQ(re.subMatchText(1, 1), "") << pattern;
    }
}

// A repeated group over a page-sized text needs far more than the engine's
// default JIT stack; the run still completes.
TEST(RegexObjectLimitsTest, DeepRepetitionOverLongTextCompletes)
{
    // 500000 copies of "ac" plus "b" make 1000001 bytes. One match covers the whole subject, so
    // only its size is compared.
    Text subject;
    for (int i = 0; i < 500000; ++i)
        subject += "ac";
    subject += "b";
    RegexObject re;
    ASSERT_TRUE(re.create("(?:a|c)*b", subject));
    ASSERT_EQ(re.matchCount(), 1);
    EXPECT_EQ(re.matchText(1).size(), subject.size());
}

// Sets the run deadline for one test and puts the old one back.
class RunDeadline {
public:
    // The current deadline is read before the new one is set. The destructor restores it even when
    // an assertion ends the test early.
    explicit RunDeadline(int milliseconds) : saved_(GetRegexRunDeadline()) { SetRegexRunDeadline(milliseconds); }
    ~RunDeadline() { SetRegexRunDeadline(saved_); }
    // Copying is deleted so the saved value is restored exactly once.
    RunDeadline(const RunDeadline&) = delete;
    RunDeadline& operator=(const RunDeadline&) = delete;

private:
    // The deadline in effect when this object was made.
    int saved_;
};

// "(a|b)*c" scans to the end of the run of "a" and back at every start
// position: a little work per position, quadratic overall. The per-position
// engine limits never stop it (it would match the final "c" after minutes);
// only the run's deadline does.
Text QuadraticSubject(size_t length)
{
    // The run of "a" is followed by "!c".
    return Text(length, 'a') + "!c";
}

TEST(RegexObjectLimitsTest, DeadlineStopsAQuadraticRun)
{
    // A 50 ms deadline against 300000 start positions. After the stop, every query reads as empty,
    // and replace gives an empty text just as after a refused pattern.
    const RunDeadline deadline(50);
    RegexObject re;
    EXPECT_FALSE(re.create("(a|b)*c", QuadraticSubject(300000)));
    EXPECT_EQ(re.matchCount(), 0);
    EXPECT_EQ(re.subMatchCount(), 0);
    EXPECT_EQ(re.subMatchText(1, 1), "");
    EXPECT_EQ(re.replace("x"), "");
}

// Matches found before the deadline do not survive: the run fails as a whole,
// as it does when an engine limit stops it.
TEST(RegexObjectLimitsTest, DeadlineDiscardsMatchesFoundBeforeIt)
{
    const RunDeadline deadline(50);
    RegexObject re;
    // The 1000 leading "x" each match the first alternative before the quadratic stretch begins.
    // They still count as zero once the deadline ends the run.
    EXPECT_FALSE(re.create("x|(a|b)*c", Text(1000, 'x') + QuadraticSubject(300000)));
    EXPECT_EQ(re.matchCount(), 0);
    EXPECT_EQ(re.matchText(1), "");
}

// Without any setting a hostile run still ends, and a later run on the same
// object starts with a fresh deadline.
TEST(RegexObjectLimitsTest, DefaultDeadlineEndsAHostileRun)
{
    RegexObject re;
    // Twice the length used with explicit deadlines and no RunDeadline, so only the default
    // setting can end this run.
    EXPECT_FALSE(re.create("(a|b)*c", QuadraticSubject(600000)));
    EXPECT_EQ(re.matchCount(), 0);
    // The same object then succeeds, showing the deadline is measured per run and not carried
    // over.
    ASSERT_TRUE(re.create("(a|b)*c", "abc"));
    EXPECT_EQ(re.matchText(1), "abc");
}

TEST(RegexObjectLimitsTest, DeadlineSettingKeepsAtLeastOneMillisecond)
{
    // 0 and -5 are both raised to 1. RunDeadline's destructor then puts back the value saved
    // before 0.
    const RunDeadline deadline(0);
    EXPECT_EQ(GetRegexRunDeadline(), 1);
    SetRegexRunDeadline(-5);
    EXPECT_EQ(GetRegexRunDeadline(), 1);
}

// A line of link openings that never close, in front of a sound page: the
// engine scans the line once per window, not once per opening, so every row
// comes well within the run's default deadline.
TEST(RegexObjectLimitsTest, HostileLineBeforeASoundPageGivesEveryRow)
{
    constexpr int kFilms = 300;
    // The generated page is converted from UTF-8 with Utf8ToAnsi before matching.
    const Text page = Utf8ToAnsi(GenerateHostileHomePage(kFilms));
    RegexObject films;
    ASSERT_TRUE(films.create("<a href=\"/subject/(\\d+)\\.html\" target=\"_blank\">(.*?)</a>\r", page));
    // The first row and the last row are checked, so a run cut short fails on the count or on the
    // final values.
    ASSERT_EQ(films.matchCount(), kFilms);
    EXPECT_EQ(films.subMatchText(1, 1), HomePageFilmId(1));
    EXPECT_EQ(GbkToUtf8(films.subMatchText(kFilms, 2)), HomePageFilmTitle(kFilms));

    RegexObject ratings;
    ASSERT_TRUE(ratings.create("\"allstar.*?\"></span>(\\d+\\.\\d+)", page));
    ASSERT_EQ(ratings.matchCount(), kFilms);
    EXPECT_EQ(ratings.subMatchText(kFilms, 1), HomePageFilmRating(kFilms));
}

// Holds every window at a fixed number of start positions for one test.
class FixedWindow {
public:
    // The destructor writes 0 back when the scope ends, including an early exit after a failed
    // assertion.
    explicit FixedWindow(size_t startPositions) { SetRegexRunWindowForTests(startPositions); }
    ~FixedWindow() { SetRegexRunWindowForTests(0); }
    FixedWindow(const FixedWindow&) = delete;
    FixedWindow& operator=(const FixedWindow&) = delete;
};

// Everything a run tells about its matches, positions included, in one text.
template <class Subject>
std::string Describe(const std::string& pattern, const Subject& subject, bool multiline = true, bool global = true)
{
    RegexObject re;
    // The quote-marker flag is not passed here.
    std::string out = re.create(G(pattern), subject, false, multiline, global) ? "ok" : "failed";
    for (int m = 1; m <= re.matchCount(); ++m) {
        // Each text is read before its position is written out: the operands
        // of one + chain may be evaluated in any order.
        int position = -1;
        const Text match = re.matchText(m, &position);
        out += " [" + match + "@" + std::to_string(position);
        for (int g = 1; g <= re.subMatchCount(); ++g) {
            const Text group = re.subMatchText(m, g, &position);
            out += " " + group + "@" + std::to_string(position);
        }
        out += "]";
    }
    return out + " -> " + re.replace("<$&|$1>");
}

// Window borders never show in the results: runs cut into windows of a few
// start positions give exactly what one window over the whole subject gives,
// for empty matches, anchors, lookaheads, matches that cross a border and
// first-match-only runs.
TEST(RegexObjectWindowTest, ResultsDoNotDependOnTheWindows)
{
    // The patterns cover empty matches, anchors, word boundaries, lookahead, lazy and greedy
    // spans, back-references, double-byte repetition and CR/LF pairs.
    const std::vector<std::string> patterns = {
        "a*",      "x*",    "^",    "$",      "^a|b$",    "^\\s*$", "\\b\\w",  "\\w\\b", "(a|b)(?=c)", "a(?!b)",
        "(a)|(b)", "a.*?b", "a.*b", "[^\n]*", "(\\w)\\1", "中+",    "\\r\\n?", "a{2}|b", "(x)?c",
    };
    const char* const pieces[] = {"a", "b", "c", "x", "中", "\r", "\n", " ", "😀", "ö"};
    // A fixed seed makes the random subjects the same on every run, so a failure reproduces.
    std::mt19937 random(20240611);
    // The fixed subjects cover empty text, one ASCII character and one double-byte character.
    std::vector<Text> subjects = {"", "a", G("中")};
    for (int i = 0; i < 40; ++i) {
        std::string subject;
        // Lengths run from 0 to 39 pieces, chosen from the ten in the list.
        const int length = static_cast<int>(random() % 40);
        for (int k = 0; k < length; ++k)
            subject += pieces[random() % std::size(pieces)];
        subjects.push_back(G(subject));
    }
    for (const bool multiline : {true, false}) {
        for (const bool global : {true, false}) {
            for (const std::string& pattern : patterns) {
                for (const Text& subject : subjects) {
                    std::string whole;
                    {
                        // A window of the largest size_t covers the whole subject in one piece and
                        // serves as the reference result.
                        const FixedWindow window(std::numeric_limits<size_t>::max());
                        whole = Describe(pattern, subject, multiline, global);
                    }
                    // Small windows cut the subject at many places. ASSERT stops the test at the
                    // first difference.
                    for (const size_t size : {1, 2, 3, 5}) {
                        const FixedWindow window(size);
                        ASSERT_EQ(Describe(pattern, subject, multiline, global), whole)
                            << "pattern " << pattern << ", window " << size << ", multiline " << multiline
                            << ", global " << global << ", subject \"" << GbkToUtf8(subject) << "\"";
                    }
                }
            }
        }
    }
}

// A window's last start position may fall on the first half of a surrogate
// pair (a four-byte character): the next window must not begin on the second
// half, where a pattern that refuses the character would match half of it.
TEST(RegexObjectWindowTest, WindowEdgesNeverSplitASurrogatePair)
{
    // Each pattern refuses one of the four-byte characters or accepts any character but one. Half
    // of a pair would slip through if a window began inside it.
    const std::vector<std::string> patterns = {"[^😀]", "(?!😀).", "(?!𠀀)(.)", "[^a]|$", "\\W"};
    // Shifting the subject by zero to three "a" moves each pair to a different offset relative to
    // the window edges for sizes 1 to 4.
    for (size_t before = 0; before < 4; ++before) {
        const std::string subject = std::string(before, 'a') + "😀😀x😀𠀀𠀀b😀";
        const Text text = G(subject);
        const WidePage page(subject);
        for (const std::string& pattern : patterns) {
            std::string whole;
            {
                const FixedWindow window(std::numeric_limits<size_t>::max());
                whole = Describe(pattern, text);
            }
            for (const size_t size : {1, 2, 3, 4}) {
                const FixedWindow window(size);
                EXPECT_EQ(Describe(pattern, text), whole) << pattern << " over " << subject << ", window " << size;
                // The WidePage run must equal the GBK reference too, not only the GBK runs with
                // small windows.
                EXPECT_EQ(Describe(pattern, page), whole) << pattern << " over " << subject << ", window " << size;
            }
        }
    }
}

// A watch tells a run that a limit or the deadline stopped from a rejected
// pattern and from a run that found nothing.
TEST(RegexObjectLimitsTest, WatchSeesOnlyRunsThatAStopEnded)
{
    struct Case {
        const char* name;
        std::string pattern;
        Text subject;
        int deadlineMs;
        bool stopped;
    };
    // Only the engine-limit case and the deadline case should mark the watch. The refused, empty
    // and matching runs must leave it clear.
    const Case cases[] = {
        {"match limit", "(a+)+b", Text(20000, 'a') + "!\nxb", 3000, true},
        {"deadline", "(a|b)*c", QuadraticSubject(300000), 50, true},
        {"rejected syntax", "(b", "aaa", 3000, false},
        {"nothing found", "x", "aaa", 3000, false},
        {"matches", "a", "aaa", 3000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases that should not stop get 3000 ms, so nothing but the intended cause can stop
        // them.
        const RunDeadline deadline(c.deadlineMs);
        const RegexLimitWatch watch;
        RegexObject re;
        // create's result is ignored here; only the watch is checked.
        re.create(c.pattern, c.subject);
        EXPECT_EQ(watch.anyRunStopped(), c.stopped);
        // A later run that goes well does not clear what the watch saw.
        re.create("a", "a");
        EXPECT_EQ(watch.anyRunStopped(), c.stopped);
    }

    // A watch on this thread does not see a run stopped on another thread, so a stopped run
    // elsewhere leaves it clear.
    const RegexLimitWatch here;
    std::thread([] {
        RegexObject re;
        EXPECT_FALSE(re.create("(a+)+b", Text(20000, 'a') + "!\nxb"));
    }).join();
    EXPECT_FALSE(here.anyRunStopped());
}

// The patterns the page loaders run, over small pages.
TEST(PagePatternTest, HomePageFilmsAndRatings)
{
    const std::string page = "<ul>\r\n"
                             "<li><a href=\"/subject/101.html\" target=\"_blank\">流浪地球</a>\r\n"
                             "<span class=\"allstar40\"></span>7.9</li>\r\n"
                             "<li><a href=\"/subject/102.html\" target=\"_blank\"><b>长安</b>三万里</a>\r\n"
                             "<li><a href=\"/subject/103.html\" target=\"_blank\">Not listed</a>\n"
                             "<li><a href=\"/subject/104.html\" target=\"_blank\">Nor this</a> \r\n"
                             "<span class=\"allstar45\"></span>8.0</li><span class=\"allstar30\"></span>6</li>\r\n"
                             "<li><A HREF=\"/subject/105.html\" TARGET=\"_blank\">Upper</A>\r\n";
    RegexObject films;
    RegexObject ratings;
    films.create(G("<a href=\"/subject/(\\d+)\\.html\" target=\"_blank\">(.*?)</a>\r"), G(page));
    ratings.create(G("\"allstar.*?\"></span>(\\d+\\.\\d+)"), G(page));
    // The film pattern needs "\r" right after "</a>". Rows 103 (bare "\n") and 104 (space before
    // "\r") are left out, row 105 matches despite its upper-case tags, and row 102 keeps its inner
    // "<b>" markup. The rating "6" has no decimal part, so only two ratings match.
    ASSERT_EQ(films.matchCount(), 3);
    EXPECT_EQ(films.subMatchText(1, 1), "101");
    EXPECT_EQ(GbkToUtf8(films.subMatchText(1, 2)), "流浪地球");
    EXPECT_EQ(GbkToUtf8(films.subMatchText(2, 2)), "<b>长安</b>三万里");
    EXPECT_EQ(films.subMatchText(3, 1), "105");
    ASSERT_EQ(ratings.matchCount(), 2);
    EXPECT_EQ(ratings.subMatchText(1, 1), "7.9");
    EXPECT_EQ(ratings.subMatchText(2, 1), "8.0");
}

TEST(PagePatternTest, SearchPageCountResultsAndScores)
{
    const std::string page = "<div>共5页</div><div class=\"pages\"><b>3</b>页</div>\r\n"
                             "<p><span>1</span><a class=\"t\" href=\"/subject/7.html\" target=\"_blank\">"
                             "<font color='red'>英雄</font></a> 2002</p>\r\n"
                             "豆瓣评分：<strong>7</strong><em class=\"dian\">.</em><em class=\"fm\">6</em>\r\n";
    RegexObject countA, countB, results, scores;
    countA.create(G("<b>(\\d+)</b>页"), G(page));
    countB.create(G("共(\\d+)页"), G(page));
    results.create(G("</span><a.*?href=\"/subject/(\\d+)\\.html\" target=\"_blank\">(.*?)</p>"), G(page));
    scores.create(G("豆瓣评分：<strong>(\\d+)</strong><em class=\"dian\">(.*?)</em><em class=\"fm\">(\\d+)</em>"),
                  G(page));
    // "<b>(\d+)</b>页" finds the 3 and "共(\d+)页" finds the 5.
    EXPECT_EQ(countA.subMatchText(1, 1), "3");
    EXPECT_EQ(countB.subMatchText(1, 1), "5");
    ASSERT_EQ(results.matchCount(), 1);
    EXPECT_EQ(results.subMatchText(1, 1), "7");
    // The lazy group runs up to the first "</p>", taking the font markup and the year with it.
    EXPECT_EQ(GbkToUtf8(results.subMatchText(1, 2)), "<font color='red'>英雄</font></a> 2002");
    ASSERT_EQ(scores.matchCount(), 1);
    // The score's integer part, dot and fraction come back as three groups, joined here to "7.6".
    EXPECT_EQ(scores.subMatchText(1, 1) + scores.subMatchText(1, 2) + scores.subMatchText(1, 3), "7.6");
}

TEST(PagePatternTest, DetailPageFieldsAndTorrentLinks)
{
    const std::string page =
        "<img src=\"http://img.example/p/1.jpg\" />\r\n"
        "<p>地区:<a title=\"美国\" target=\"_blank\" href=\"/category.php?r=1\">美国</a> "
        "<a title=\"英国\" target=\"_blank\">英国</a></p>\r\n"
        "<p>年份:<a title=\"2019\" target=\"_blank\" href=\"/category.php?y=2019\">2019</a></p>\r\n"
        "<li><a href=\"/download.php?id=55&uhash=9f8e&t=1\" title=\"电影.1080p.mkv\" target=\"_blank\">x</a></li>\r\n"
        "<li><a href=\"/about.html\" title=\"关于\" target=\"_blank\">y</a></li>\r\n";
    RegexObject torrents, poster, region, year;
    torrents.create(G(" href=\"(.*?)\" title=\"(.*?)\" target=\"_blank\">"), G(page));
    poster.create(G("src=(.*?\\.jpg)\""), G(page));
    region.create(G("地区:<a title=\"(.*?)\".*?target"), G(page));
    year.create(G("年份:<a title=\"(\\d+)\".*?target"), G(page));
    // The pattern puts no quote after "src=", so the group starts with the opening quote.
    EXPECT_EQ(poster.subMatchText(1, 1), "\"http://img.example/p/1.jpg");
    EXPECT_EQ(GbkToUtf8(region.subMatchText(1, 1)), "美国");
    EXPECT_EQ(year.subMatchText(1, 1), "2019");
    // Both links carry a title followed by target, so both match, including the non-download link.
    ASSERT_EQ(torrents.matchCount(), 2);
    EXPECT_EQ(GbkToUtf8(torrents.subMatchText(1, 2)), "电影.1080p.mkv");
    EXPECT_EQ(GbkToUtf8(torrents.subMatchText(2, 2)), "关于");

    RegexObject id;
    // The href from the first link feeds a second object. The greedy "(.*)" takes everything after
    // "uhash=", including "&t=1".
    id.create("id=(\\d+)&uhash=(.*)", torrents.subMatchText(1, 1));
    ASSERT_EQ(id.matchCount(), 1);
    EXPECT_EQ(id.subMatchText(1, 1), "55");
    EXPECT_EQ(id.subMatchText(1, 2), "9f8e&t=1");
    id.create("id=(\\d+)&uhash=(.*)", torrents.subMatchText(2, 1));
    // The second href has no "id=", so running create again on the same object leaves zero
    // matches.
    EXPECT_EQ(id.matchCount(), 0);
}

}  // namespace

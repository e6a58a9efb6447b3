/*
 * Checks how cookie strings are merged and picked apart. MergeCookies rewrites both of its
 * arguments in place and also returns the merged list. That list puts the received items first,
 * then the old items whose names were not received. The table of cases pins down the edge rules:
 * the deletion marker, duplicate names, empty items and spaces. The remaining tests cover the name
 * and list helpers that the merge rests on.
 */
#include "text/Cookies.h"

#include <gtest/gtest.h>

namespace {

struct MergeCase {
    const char* name;
    Text cookies;
    Text received;
    Text merged;
    Text receivedAfter;
};

void PrintTo(const MergeCase& c, std::ostream* os)
{
    *os << c.name;
}

class MergeCookiesTest : public testing::TestWithParam<MergeCase> {};

// MergeCookies takes both texts by reference, and the old list becomes the merged one. The
// received list keeps all of its items, deleted ones included, with only its spaces removed, as
// receivedAfter shows.
TEST_P(MergeCookiesTest, MergesReceivedIntoOld)
{
    const MergeCase& c = GetParam();
    Text cookies = c.cookies;
    Text received = c.received;
    const Text result = MergeCookies(cookies, received);
    EXPECT_EQ(cookies, c.merged);
    EXPECT_EQ(result, c.merged);
    EXPECT_EQ(received, c.receivedAfter);
}

const Text kFullWidthSpace = "\xA1\xA1";

// Merged items are joined with "; " whatever separator came in. An item whose value is exactly
// "deleted" is dropped, and a received one also hides the old item of its name. The lambda turns
// each case's name into its test name, so names must stay unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeCookiesTest,
    testing::Values(MergeCase{"receivedFirstDeletedDropped", "a=1; b=2; c=3", "b=5; c=deleted; d=4", "b=5; d=4; a=1",
                              "b=5;c=deleted;d=4"},
                    MergeCase{"bothEmpty", "", "", "", ""},
                    MergeCase{"nothingOld", "", "a=1; b=2", "a=1; b=2", "a=1;b=2"},
                    MergeCase{"nothingReceived", "a=1;b=2", "", "a=1; b=2", ""},
                    MergeCase{"firstOldOfANameKept", "a=1; a=2", "", "a=1", ""},
                    MergeCase{"receivedSameNameTwiceKept", "", "a=1; a=2", "a=1; a=2", "a=1;a=2"},
                    MergeCase{"identicalKeptOnce", "a=1", "a=1", "a=1", "a=1"},
                    MergeCase{"spacesRemoved", "k=hello world", "n = v", "n=v; k=helloworld", "n=v"},
                    MergeCase{"fullWidthSpacesRemoved", "k=a" + kFullWidthSpace + "b", "", "k=ab", ""},
                    MergeCase{"deletionMarkerCaseSensitive", "a=DELETED", "", "a=DELETED", ""},
                    MergeCase{"deletedOldDropped", "a=deleted; b=1", "", "b=1", ""},
                    MergeCase{"deletedReceivedHidesOld", "a=1", "a=deleted", "", "a=deleted"},
                    MergeCase{"itemWithoutEquals", "flag; a=1", "flag", "flag; a=1", "flag"},
                    MergeCase{"emptyItemKept", "a=1;;b=2", "", "a=1; ; b=2", ""},
                    MergeCase{"finalSeparatorAddsNothing", "a=1;", "b=2;", "b=2; a=1", "b=2;"},
                    MergeCase{"namesCaseSensitive", "A=1", "a=2", "a=2; A=1", "a=2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MergeCookies, KeepsDoubleByteCharactersWhole)
{
    // 啊 is B0 A1 and 、 is A1 A2: the A1 A1 in between is no full-width space.
    Text cookies = "k=\xB0\xA1\xA1\xA2";
    Text received;
    EXPECT_EQ(MergeCookies(cookies, received), "k=\xB0\xA1\xA1\xA2");
}

// Spaces around the name are trimmed, and an item with no '=' is all name.
TEST(CookieName, IsTheTrimmedTextBeforeTheFirstEquals)
{
    EXPECT_EQ(CookieName(" sid =a=b"), "sid");
    EXPECT_EQ(CookieName("flag"), "flag");
    EXPECT_EQ(CookieName("=v"), "");
    EXPECT_EQ(CookieName(""), "");
}

TEST(HasCookieName, ComparesNamesExactly)
{
    const std::vector<Text> items = {"a=1", "Bb=2", "flag"};
    EXPECT_TRUE(HasCookieName(items, "a"));
    EXPECT_TRUE(HasCookieName(items, "flag"));
    EXPECT_FALSE(HasCookieName(items, "bb"));
    EXPECT_FALSE(HasCookieName({}, "a"));
}

// The result is joined with the same separator the input was split on.
TEST(DistinctItems, KeepsFirstOccurrencesInOrder)
{
    EXPECT_EQ(DistinctItems("b; a; b; c; a", "; "), "b; a; c");
    EXPECT_EQ(DistinctItems("x", "; "), "x");
    EXPECT_EQ(DistinctItems("", "; "), "");
}

// Positions are 1-based: the first "a" is at 1, and -1 means no item matched.
TEST(IndexOfText, FindsTheFirstEqualItem)
{
    const std::vector<Text> items = {"a", "b", "a"};
    EXPECT_EQ(IndexOfText(items, "a"), 1);
    EXPECT_EQ(IndexOfText(items, "b"), 2);
    EXPECT_EQ(IndexOfText(items, "A"), -1);
    EXPECT_EQ(IndexOfText({}, ""), -1);
}

}  // namespace

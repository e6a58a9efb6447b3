/*
 * Tests ParseHomePage, which reads film rows (title, rating, detail URL) from a GBK home page, and
 * HomePageUrl. Link and Rating build fixture pages, and each parameterised case pairs a whole page
 * with the rows expected in page order. Ratings are matched to films by position, not by where
 * they sit, so one unusable rating moves every later one.
 */
#include "catalogue/pages/HomePage.h"

#include "text/Encodings.h"

#include <gtest/gtest.h>

namespace {

// Fixtures and expectations are written in UTF-8 here; pages are GBK.
Text G(const std::string& utf8)
{
    return Utf8ToGbk(utf8);
}

// after defaults to CRLF because a film link counts only when it ends a CRLF-terminated line.
Text Link(const std::string& id, const std::string& title, const std::string& after = "\r\n")
{
    return G("<a href=\"/subject/" + id + ".html\" target=\"_blank\">" + title + "</a>" + after);
}

// Only ASCII here, so no GBK conversion is needed.
Text Rating(const std::string& value)
{
    return "<span class=\"rating\"><span class=\"allstar45\"></span>" + value + "</span>\r\n";
}

struct HomeCase {
    const char* name;
    Text page;
    std::vector<FilmRow> expected;
};

class HomePageCases : public testing::TestWithParam<HomeCase> {};

TEST_P(HomePageCases, ListsFilmsInPageOrder)
{
    // The host given here becomes the host of every row's URL.
    const auto rows = ParseHomePage(GetParam().page, "www.velmora.test");
    ASSERT_EQ(rows.size(), GetParam().expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].title, GetParam().expected[i].title) << "row " << i;
        EXPECT_EQ(rows[i].rating, GetParam().expected[i].rating) << "row " << i;
        EXPECT_EQ(rows[i].url, GetParam().expected[i].url) << "row " << i;
    }
}

const std::string kBase = "http://www.velmora.test/subject/";

// A rating without a decimal point is skipped, so with "9" skipped the first film takes 8.5, the
// second 7.0 and the third none. Ratings keep their written form. Ids with non-digits, and titles
// broken across lines, give no rows.
INSTANTIATE_TEST_SUITE_P(
    Home, HomePageCases,
    testing::Values(
        HomeCase{"PairsFilmsWithRatings",
                 Link("101", "雾港来信") + Rating("8.6") + Link("202", "青瓦巷") + Rating("9.1"),
                 {{G("雾港来信"), "8.6", kBase + "101.html"}, {G("青瓦巷"), "9.1", kBase + "202.html"}}},
        HomeCase{"LinkMustEndACrLfLine",
                 Link("1", "换行", "\n") + Link("2", "空格", " \r\n") + Link("3", "更多标记", "</li>\r\n") +
                     Link("4", "正常"),
                 {{G("正常"), "", kBase + "4.html"}}},
        HomeCase{
            "RatingWithoutPointShiftsLaterRatings",
            Link("1", "甲") + Rating("9") + Link("2", "乙") + Rating("8.5") + Link("3", "丙") + Rating("7.0"),
            {{G("甲"), "8.5", kBase + "1.html"}, {G("乙"), "7.0", kBase + "2.html"}, {G("丙"), "", kBase + "3.html"}}},
        HomeCase{"RatingKeptAsWritten",
                 Link("1", "甲") + Rating("7.0") + Link("2", "乙") + Rating("8.10"),
                 {{G("甲"), "7.0", kBase + "1.html"}, {G("乙"), "8.10", kBase + "2.html"}}},
        HomeCase{"MarkupInsideTheLinkStays",
                 Link("7", "<font color=\"#CC0000\">星河拾荒者</font>") + Rating("7.9"),
                 {{G("<font color=\"#CC0000\">星河拾荒者</font>"), "7.9", kBase + "7.html"}}},
        HomeCase{
            "UpperCaseMarkupMatches",
            G("<A HREF=\"/subject/55.html\" TARGET=\"_blank\">大写</A>\r\n<SPAN CLASS=\"ALLSTAR40\"></SPAN>8.0\r\n"),
            {{G("大写"), "8.0", kBase + "55.html"}}},
        HomeCase{
            "TitleNeverRunsPastTheLineEnd", G("<a href=\"/subject/8.html\" target=\"_blank\">上半\n下半</a>\r\n"), {}},
        HomeCase{"NonDigitIdIsNoFilm", Link("12a", "坏链接") + Link("x", "坏链接"), {}},
        HomeCase{"EmptyPage", Text(), {}}),
    [](const testing::TestParamInfo<HomeCase>& info) { return std::string(info.param.name); });

// http is prefixed and no path or trailing slash added.
TEST(HomePage, UrlIsTheHostAlone)
{
    EXPECT_EQ(HomePageUrl("www.velmora.test"), "http://www.velmora.test");
    EXPECT_EQ(HomePageUrl("127.0.0.1:8080"), "http://127.0.0.1:8080");
}

// A port in the host carries into each detail URL.
TEST(HomePage, DetailUrlKeepsTheHostPort)
{
    const auto rows = ParseHomePage(Link("23051", "雾港来信"), "127.0.0.1:8080");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].url, "http://127.0.0.1:8080/subject/23051.html");
}

}  // namespace

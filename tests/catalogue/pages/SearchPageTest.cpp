/*
 * Tests SearchFirstUrl and SearchResultUrl, ParseSearchPageCount, and ParseSearchResults, which
 * reads result titles, scores and detail URLs from a GBK search page. Keywords arrive in GBK and
 * leave as percent-encoded UTF-8. Results and scores are matched by their order on the page.
 */
#include "catalogue/pages/SearchPage.h"

#include "text/Encodings.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

Text G(const std::string& utf8)
{
    return Utf8ToGbk(utf8);
}

TEST(SearchUrls, FirstRequestCarriesSiteAndDomain)
{
    EXPECT_EQ(SearchFirstUrl("www.velmora.test", G("  星河 拾荒  ")),
              "http://www.velmora.test/s.php?q=%E6%98%9F%E6%B2%B3%20%E6%8B%BE%E8%8D%92"
              "&sitesearch=www.velmora.test&domains=velmora.test&hl=zh-CN&ie=UTF-8&oe=UTF-8");
}

TEST(SearchUrls, HostWithoutWwwOrWithPortStaysTheDomain)
{
    EXPECT_EQ(SearchFirstUrl("127.0.0.1:8080", "abc"),
              "http://127.0.0.1:8080/s.php?q=abc&sitesearch=127.0.0.1:8080&domains=127.0.0.1:8080"
              "&hl=zh-CN&ie=UTF-8&oe=UTF-8");
    EXPECT_EQ(SearchFirstUrl("velmora.test", "abc"),
              "http://velmora.test/s.php?q=abc&sitesearch=velmora.test&domains=velmora.test"
              "&hl=zh-CN&ie=UTF-8&oe=UTF-8");
}

// Later pages carry only the keyword and PageNo, and the keyword is trimmed as on the first
// request.
TEST(SearchUrls, ResultPageHasNoSiteTail)
{
    EXPECT_EQ(SearchResultUrl("www.velmora.test", G(" 夜航者 "), 3),
              "http://www.velmora.test/s.php?q=%E5%A4%9C%E8%88%AA%E8%80%85&PageNo=3");
}

// "&", "=", space and "_" are percent-encoded while "." and "-" are not, so the keyword stays one
// q value.
TEST(SearchUrls, KeywordCannotAddQueryParameters)
{
    EXPECT_EQ(SearchResultUrl("h", "a&PageNo=9 b_c.d-e", 1), "http://h/s.php?q=a%26PageNo%3D9%20b%5Fc.d-e&PageNo=1");
}

struct CountCase {
    const char* name;
    std::string pageUtf8;
    int expected;
};

class PageCountCases : public testing::TestWithParam<CountCase> {};

TEST_P(PageCountCases, ReadsTheStatedCount)
{
    EXPECT_EQ(ParseSearchPageCount(G(GetParam().pageUtf8)), GetParam().expected);
}

// A bold count followed by the page character wins wherever it stands. One without digits falls
// back to the plain form. No count gives 0, and a count past int clamps to INT_MAX.
INSTANTIATE_TEST_SUITE_P(Search, PageCountCases,
                         testing::Values(CountCase{"BoldForm", "找到<b>10</b>部，分<b>3</b>页显示", 3},
                                         CountCase{"PlainForm", "第1页，共5页", 5},
                                         CountCase{"BoldWinsWhenFirst", "<b>3</b>页 共7页", 3},
                                         CountCase{"BoldWinsWhenLater", "共7页 ... <b>3</b>页", 3},
                                         CountCase{"UpperCaseBold", "<B>4</B>页", 4},
                                         CountCase{"BoldWithoutDigitsFallsBack", "<b>三</b>页 共2页", 2},
                                         CountCase{"NoCount", "没有找到相关影片", 0}, CountCase{"EmptyPage", "", 0},
                                         CountCase{"HugeCountIsClamped", "<b>99999999999</b>页", INT_MAX}),
                         [](const testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

// The title markup supplies its own closing link tag, and the paragraph closes on the result's
// line.
std::string Result(const std::string& id, const std::string& titleMarkup)
{
    return "<p class=\"title\"><span class=\"no\">1.</span><a class=\"tt\" href=\"/subject/" + id +
           ".html\" target=\"_blank\">" + titleMarkup + "</p>\r\n";
}

// The whole and fractional parts sit in separate elements, and the parser joins them with a dot,
// as in "8.6".
std::string Score(const std::string& whole, const std::string& fraction)
{
    return "<p>豆瓣评分：<strong>" + whole + "</strong><em class=\"dian\">.</em><em class=\"fm\">" + fraction +
           "</em></p>\r\n";
}

struct TitleCase {
    const char* name;
    std::string titleMarkup;
    std::string expected;
};

class ResultTitleCases : public testing::TestWithParam<TitleCase> {};

// The expected titles show what goes: b and i tags, font tags with a single-quoted colour, closing
// font tags and the closing link tag, in any case. A double-quoted font opening tag and other
// markup stay.
TEST_P(ResultTitleCases, RemovesTheSevenTagsOnly)
{
    const auto rows = ParseSearchResults(G(Result("9", GetParam().titleMarkup)), "h");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].title, G(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Search, ResultTitleCases,
    testing::Values(
        TitleCase{"Highlight", "<b>夜<font color='red'>航</font>者</b></a>", "夜航者"},
        TitleCase{"UpperCaseTags", "<B><I>夜</I><FONT COLOR='RED'>航</FONT>者</B></A>", "夜航者"},
        TitleCase{"OtherMarkupStays", "<b>夜航者</b></a><span class=\"y\">(2022)</span>",
                  "夜航者<span class=\"y\">(2022)</span>"},
        TitleCase{"DoubleQuotedFontStays", "<font color=\"red\">夜</font>航者</a>", "<font color=\"red\">夜航者"},
        TitleCase{"EveryOccurrence", "<font color='red'>夜</font>与<font color='red'>夜</font></a>", "夜与夜"}),
    [](const testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

// Three results share two scores. The second score goes to the second result even though it
// follows the third, and the third gets none.
TEST(SearchResults, ScoresPairByPositionOnThePage)
{
    const Text page = G(Result("101", "<b>甲</b></a>") + Score("8", "6") + Result("202", "<b>乙</b></a>") +
                        Result("303", "<b>丙</b></a>") + Score("7", "0"));
    const auto rows = ParseSearchResults(page, "127.0.0.1:8080");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].rating, "8.6");
    EXPECT_EQ(rows[1].rating, "7.0");  // the second score on the page, whatever film it sits under
    EXPECT_EQ(rows[2].rating, "");
    EXPECT_EQ(rows[0].url, "http://127.0.0.1:8080/subject/101.html");
    EXPECT_EQ(rows[2].url, "http://127.0.0.1:8080/subject/303.html");
    EXPECT_EQ(rows[1].title, G("乙"));
}

// With an ASCII colon after the label no score is found, so the rating stays empty.
TEST(SearchResults, ScoreNeedsTheFullWidthColon)
{
    const Text page =
        G(Result("1", "甲</a>") + "豆瓣评分:<strong>8</strong><em class=\"dian\">.</em><em class=\"fm\">6</em>");
    const auto rows = ParseSearchResults(page, "h");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].rating, "");
}

// A closing paragraph tag on the next line does not count, so this page gives no result, and
// neither does an empty one.
TEST(SearchResults, ResultMustCloseItsParagraphOnTheSameLine)
{
    const Text page = G("<span>1.</span><a href=\"/subject/5.html\" target=\"_blank\">甲</a>\r\n</p>\r\n");
    EXPECT_TRUE(ParseSearchResults(page, "h").empty());
    EXPECT_TRUE(ParseSearchResults(Text(), "h").empty());
}

}  // namespace

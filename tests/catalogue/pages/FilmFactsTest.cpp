// A film's facts one by one: every link of a field's line, entities decoded,
// the heading's text, and nothing invented where the page lacks a field.
#include "catalogue/pages/FilmFacts.h"
#include "text/Encodings.h"

#include <gtest/gtest.h>

namespace {

// Turns GBK results back into UTF-8 so expectations can be readable literals.
std::vector<std::string> Utf8(const std::vector<Text>& values)
{
    std::vector<std::string> utf8;
    for (const Text& value : values)
        utf8.push_back(GbkToUtf8(value));
    return utf8;
}

// Each field takes the title attribute of every link on its own line only: the link after the cast
// line's end is not cast. Lines may end in CRLF or LF.
TEST(FilmFacts, EveryLinkOfAFieldsLineInPageOrder)
{
    const Text page = Utf8ToGbk(
        "<h1 class=\"t\">Tom &amp; Jerry <span>(2019)</span></h1>\r\n"
        "<li>又名:<a title=\"甲\" href=\"/category.php?a=1\">甲</a> <a title=\"乙 &quot;二&quot;\">乙</a></li>\r\n"
        "<li>标签:<a title=\"剧情\" target=\"_blank\">剧情</a></li>\n"
        "<li>年份:<a title=\"2019\" target=\"_blank\">2019</a></li>\n"
        "<li>导演:<a title=\"沈墨白\" target=\"_blank\">沈墨白</a><a title=\"\">x</a></li>\n"
        "<li>主演:<a title=\"一\">一</a><a title=\"二\">二</a><a title=\"三\">三</a></li>\n"
        "<a title=\"not cast\">on the next line</a>\n");
    const FilmFacts facts = ParseFilmFacts(page);
    // The heading's entity is decoded, and the span holding the year is left out along with the
    // space before it.
    EXPECT_EQ(GbkToUtf8(facts.title), "Tom & Jerry");
    EXPECT_EQ(Utf8(facts.aliases), (std::vector<std::string>{"甲", "乙 \"二\""}));
    EXPECT_EQ(Utf8(facts.tags), std::vector<std::string>{"剧情"});
    EXPECT_EQ(facts.year, "2019");
    EXPECT_EQ(Utf8(facts.directors), std::vector<std::string>{"沈墨白"});  // an empty title is no name
    EXPECT_EQ(Utf8(facts.cast), (std::vector<std::string>{"一", "二", "三"}));
    // The page has no region or writer line, and those fields stay empty rather than borrowing
    // another line.
    EXPECT_TRUE(facts.regions.empty());
    EXPECT_TRUE(facts.writers.empty());
}

TEST(FilmFacts, WhatThePageLacksStaysEmpty)
{
    // An empty page, an unrelated layout, and an empty heading with a non-numeric year link all
    // give no title, year or lists.
    for (const char* page : {"", "<html>another layout</html>", "<h1></h1>年份:<a title=\"soon\">"}) {
        const FilmFacts facts = ParseFilmFacts(Utf8ToGbk(page));
        EXPECT_EQ(facts.title, "") << page;
        EXPECT_EQ(facts.year, "") << page;
        EXPECT_TRUE(facts.aliases.empty() && facts.tags.empty() && facts.cast.empty()) << page;
    }
}

}  // namespace

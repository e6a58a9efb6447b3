// The review hops: the film id from the first torrent link, the subject link
// of the jump page found with a pattern built from the review host, and the
// comment page's four columns matched up by position.
#include "companions/pages/ReviewPages.h"

#include "text/Encodings.h"

#include <gtest/gtest.h>

namespace {

// Turns the UTF-8 literals of these tests into GBK, the encoding the parsers are given.
Text G(const std::string& utf8)
{
    return Utf8ToGbk(utf8);
}

// One comment as the service writes it; an empty date leaves the date span out.
std::string Comment(const std::string& text, const std::string& votes, const std::string& author,
                    const std::string& date, const std::string& lineEnd = "\n")
{
    // The vote count also serves as the author's people-link id. lineEnd sits between the tags, so
    // a test can switch the whole item between "\n" and "\r\n".
    std::string item = "<div class=\"comment-item\">" + lineEnd +
                       "<h3><span class=\"comment-vote\"><span class=\"votes pr5\">" + votes + "</span></span>" +
                       lineEnd + "<span class=\"comment-info\"><a title=\"" + author + "\" href=\"/people/" + votes +
                       "/\">" + author + "</a>" + lineEnd;
    if (!date.empty())
        item += "<span class=\"\">\n" + std::string(20, ' ') + date + "\n" + std::string(16, ' ') + "</span>" + lineEnd;
    // The comment text is followed by lineEnd before "</p>", so each comment's last line ends in a
    // line break.
    item += "</span></h3>" + lineEnd + "<p class=\"\">" + text + lineEnd + "</p>" + lineEnd + "</div>" + lineEnd;
    return item;
}

TEST(ReviewFilmId, DigitsOfTheFirstIdFollowedByAnAmpersand)
{
    struct Case {
        const char* link;
        const char* id;
    };
    // The first "id=" is taken in any letter case ("ID=7" wins over the later "id=9"), but only
    // when digits follow and an '&' comes after them. A bare id at the end, an empty id or no id
    // gives "".
    const Case cases[] = {
        {"/download.php?id=12345&uhash=1b20", "12345"},
        {"/download.php?ID=7&uhash=a&id=9&", "7"},
        {"/download.php?id=12345", ""},
        {"/download.php?id=&uhash=1", ""},
        {"/subject/23051.html", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(FilmIdFromTorrentLink(c.link), c.id);
    }
    // JumpPageUrl puts the host and id in as given and does not reject an empty id.
    EXPECT_EQ(JumpPageUrl("www.velmora.test", "12345"), "http://www.velmora.test/jumpto.php?aid=12345");
    EXPECT_EQ(JumpPageUrl("www.velmora.test", ""), "http://www.velmora.test/jumpto.php?aid=");
}

TEST(ReviewSubject, PatternIsTheHostWithItsDotsUnescaped)
{
    // The dots of the host are left as they are, so in the pattern each one matches any character.
    EXPECT_EQ(SubjectLinkPattern("movie.review.test"), R"(movie.review.test/subject/(\d+)/")");
    EXPECT_EQ(SubjectLinkPattern("127.0.0.1:8080"), R"(127.0.0.1:8080/subject/(\d+)/")");
    // Nothing a host cannot hold turns into pattern syntax.
    EXPECT_EQ(SubjectLinkPattern("a+b(c)"), R"(a\+b\(c\)/subject/(\d+)/")");
}

TEST(ReviewSubject, FirstSubjectLinkOfTheJumpPage)
{
    struct Case {
        const char* name;
        const char* page;
        const char* id;
    };
    // The upper-case host still matching shows the pattern is matched without regard to letter
    // case. "no closing quote" shows that a '/"' must follow the digits.
    const Case cases[] = {
        {"https link", R"(<a href="https://movie.review.test/subject/1292052/">豆瓣</a>)", "1292052"},
        {"first of two", R"(movie.review.test/subject/11/" movie.review.test/subject/22/")", "11"},
        {"upper-case host", R"(<a href="http://MOVIE.REVIEW.TEST/subject/5/">)", "5"},
        // Each dot of the host matches any character.
        {"dot matches any character", R"(movieXreview-test/subject/6/")", "6"},
        {"no closing quote", R"(movie.review.test/subject/7/comments)", ""},
        {"another host", R"(<a href="https://book.other.test/subject/8/">)", ""},
        {"empty page", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The page is handed over in GBK, as the site sends it, and the host is the one the
        // pattern is built from.
        EXPECT_EQ(ParseSubjectId(G(c.page), "movie.review.test"), c.id);
    }
    EXPECT_EQ(CommentPageUrl("movie.review.test", "1292052"),
              "http://movie.review.test/subject/1292052/comments?sort=new_score");
    // An empty subject id is put in as it is, leaving two slashes in the path.
    EXPECT_EQ(CommentPageUrl("movie.review.test", ""), "http://movie.review.test/subject//comments?sort=new_score");
}

TEST(ReviewComments, TwentyCommentsWithOneDateMissingLeaveTheLastDateEmpty)
{
    std::string page = "<html><body><div id=\"comments\">\n";
    // Comment i gets votes 100 - i and, apart from the 7th, the date 2019-05-(10 + i), so comment
    // 1 has 99 votes and the date 2019-05-11.
    for (int i = 1; i <= 20; ++i) {
        // The 7th comment has no date: the dates after it move up by one.
        const std::string date = i == 7 ? "" : "2019-05-" + std::to_string(10 + i);
        page += Comment("第" + std::to_string(i) + "条短评", std::to_string(100 - i), "用户" + std::to_string(i), date);
    }
    page += "</div></body></html>\n";

    // The four columns are collected separately and paired by position, which is why a missing
    // date shifts the dates after it.
    const std::vector<ReviewRow> rows = ParseComments(G(page));
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_EQ(GbkToUtf8(rows[0].comment), "第1条短评");
    EXPECT_EQ(rows[0].votes, "99");
    EXPECT_EQ(GbkToUtf8(rows[0].author), "用户1");
    EXPECT_EQ(rows[0].date, "2019-05-11");
    // With the 7th date missing, row 6 takes the 8th comment's date, 10 + 8 = 18.
    EXPECT_EQ(rows[6].date, "2019-05-18");  // by position: the 8th comment's date
    // Row 18 takes the 20th comment's date, 10 + 20 = 30, which leaves no date for row 19.
    EXPECT_EQ(rows[18].date, "2019-05-30");
    EXPECT_EQ(rows[19].date, "");
    EXPECT_EQ(GbkToUtf8(rows[19].comment), "第20条短评");
    EXPECT_EQ(GbkToUtf8(rows[19].author), "用户20");
}

TEST(ReviewComments, ACommentKeepsAllItsLinesWhateverBreaksThem)
{
    // The four comments cover "\n" inside the text, "\r\n" line ends throughout an item, three
    // spellings of a line-break tag with trailing spaces, and an ordinary link inside the text.
    const std::string page = Comment("第一行\n第二行\n第三行", "3", "甲", "2020-1-2") +
                             Comment("windows\r\nline end", "4", "乙", "2020-01-03", "\r\n") +
                             Comment("<br>甲<BR/>乙<br />丙  ", "5", "丙", "2020-01-04") +
                             Comment("到此为止<a href=\"/x\">链接</a>以后", "6", "丁", "2020-01-05");
    const std::vector<ReviewRow> rows = ParseComments(G(page));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(GbkToUtf8(rows[0].comment), "第一行\n第二行\n第三行");
    EXPECT_EQ(rows[0].date, "2020-1-2");
    // Each "\r\n" comes out as a single "\n".
    EXPECT_EQ(rows[1].comment, "windows\nline end");
    EXPECT_EQ(rows[1].votes, "4");
    // Each of "<br>", "<BR/>" and "<br />" becomes a line break. The break in front of the first
    // line and the trailing spaces are dropped, so "<br>甲<BR/>乙<br />丙  " gives three lines.
    EXPECT_EQ(GbkToUtf8(rows[2].comment), "甲\n乙\n丙");
    // Other markup stays as the text it is.
    EXPECT_EQ(GbkToUtf8(rows[3].comment), "到此为止<a href=\"/x\">链接</a>以后");
}

TEST(ReviewComments, ACommentWithoutItsEndKeepsItsFirstLine)
{
    // No "</p>" before the next comment, none at all, one too far away.
    const std::string page = "<p class=\"\">甲的第一行\n甲的第二行\n" + Comment("乙", "1", "乙", "2020-01-02") +
                             "<p class=\"\">丙的第一行\n" + std::string(70 * 1024, 'x') + "</p>" +
                             "<p class=\"\">丁的第一行\n丁的第二行";
    const std::vector<ReviewRow> rows = ParseComments(G(page));
    ASSERT_EQ(rows.size(), 4u);
    // Without a "</p>" before the next comment, only the first line of 甲 is kept.
    EXPECT_EQ(GbkToUtf8(rows[0].comment), "甲的第一行");
    EXPECT_EQ(GbkToUtf8(rows[1].comment), "乙");
    // The "</p>" after 70 KiB of filler is not taken as the end of 丙, which keeps only its first
    // line.
    EXPECT_EQ(GbkToUtf8(rows[2].comment), "丙的第一行");
    // 丁 never closes at all and still gives its first line.
    EXPECT_EQ(GbkToUtf8(rows[3].comment), "丁的第一行");
}

TEST(ReviewComments, APageOfAnotherLayoutGivesNoRows)
{
    // A comment block of another layout gives no rows, and so does empty input.
    EXPECT_TRUE(ParseComments(G("<div class=\"comment\"><p>好看</p></div>")).empty());
    EXPECT_TRUE(ParseComments("").empty());
}

}  // namespace

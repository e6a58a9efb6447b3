// The subtitle site's pages: the search URL, results paired with their
// download counts by position, the download link and what counts as an
// archive.
#include "companions/pages/SubtitlePages.h"

#include "text/Encodings.h"

#include <gtest/gtest.h>

namespace {

// Turns the UTF-8 literals into GBK, the encoding the site's pages arrive in.
Text G(const std::string& utf8)
{
    return Utf8ToGbk(utf8);
}

// One result as the site writes it: a link to /detail/<id>.html carrying the title both in its
// title attribute and in bold, then a cell with a "下载" span followed by the count. Each row ends
// in "\r\n".
std::string ResultItem(const std::string& id, const std::string& title, const std::string& count)
{
    return "<tr><td class=\"t\"><a href=\"/detail/" + id + ".html\" target=\"_blank\" title=\"" + title + "\"><b>" +
           title + "</b></a></td>\r\n<td><span class=\"dl\">下载</span>" + count + "</td></tr>\r\n";
}

TEST(SubtitleSearchUrl, EncodesTheTitlesUtf8FormWithUpperCaseHex)
{
    struct Case {
        const char* title;
        const char* url;
    };
    // The title is given in GBK but sent as the percent-escaped bytes of its UTF-8 form. Letters,
    // digits, '-' and '.' stay as they are, while space, '/', '_', '~', '&' and '=' each become
    // %XX in upper-case hex. An empty title leaves a bare "q=".
    const Case cases[] = {
        {"沙漠里的钢琴", "http://sub.test:81/search?q=%E6%B2%99%E6%BC%A0%E9%87%8C%E7%9A%84%E9%92%A2%E7%90%B4"},
        {"Echo-Valley.2020", "http://sub.test:81/search?q=Echo-Valley.2020"},
        {"A b/c_d~e&q=1", "http://sub.test:81/search?q=A%20b%2Fc%5Fd%7Ee%26q%3D1"},
        {"", "http://sub.test:81/search?q="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(SubtitleSearchUrl("sub.test:81", G(c.title)), c.url);
    }
}

TEST(SubtitleResults, RowsPairTitleAndIdWithTheCountOfTheSamePosition)
{
    // The counts are taken as the site's text, so "87次" comes through with its unit and is not
    // read as a number.
    const Text page = G("<table>\r\n" + ResultItem("101", "沙漠里的钢琴.中英双字", "1532") +
                        ResultItem("102", "A Piano in the Desert 简体", "87次") +
                        ResultItem("103", "沙漠里的钢琴 &amp; 繁体", "5") + "</table>");
    const std::vector<SubtitleRow> rows = ParseSubtitleResults(page);
    ASSERT_EQ(rows.size(), 3u);
    const char* expected[3][3] = {{"沙漠里的钢琴.中英双字", "101", "1532"},
                                  {"A Piano in the Desert 简体", "102", "87次"},
                                  {"沙漠里的钢琴 &amp; 繁体", "103", "5"}};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(GbkToUtf8(rows[i].title), expected[i][0]);  // the site's text, entities and all
        EXPECT_EQ(rows[i].pageId, expected[i][1]);
        // downloads is raw GBK text and is compared after turning it back into UTF-8.
        EXPECT_EQ(GbkToUtf8(rows[i].downloads), expected[i][2]);
    }
    // A page made only of known result rows raises no unknown-layout flag.
    EXPECT_FALSE(HasUnknownSubtitleLinks(page));
}

TEST(SubtitleResults, FewerCountsThanResultsLeaveTheLastCountsEmpty)
{
    // The third result has its link but no count cell after it.
    const std::string noCount = "<a href=\"/detail/9.html\" target=\"_blank\" title=\"第三个\"><b>第三个</b></a>\r\n";
    const Text page = G(ResultItem("7", "一", "10") + ResultItem("8", "二", "20") + noCount);
    const std::vector<SubtitleRow> rows = ParseSubtitleResults(page);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].downloads, "20");
    EXPECT_EQ(rows[2].pageId, "9");
    // Counts are paired with results by position, so the third result, which has no third count,
    // gets an empty one.
    EXPECT_EQ(rows[2].downloads, "");
}

TEST(SubtitleResults, MarkupInAnyLetterCaseStillMatches)
{
    // Tags, attribute names and the count cell are all written in upper case here.
    const Text page = G("<A HREF=\"/detail/55.html\" TARGET=\"_blank\" TITLE=\"大写\"><B>大写</B></A>"
                        "<td><SPAN>x</SPAN>12</TD>");
    const std::vector<SubtitleRow> rows = ParseSubtitleResults(page);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].pageId, "55");
    EXPECT_EQ(rows[0].downloads, "12");
}

TEST(SubtitleResults, APageWithoutResultsIsToldApartFromAnUnknownLayout)
{
    struct Case {
        const char* name;
        std::string page;
        bool unknown;
    };
    // A detail link the result pattern does not match marks the layout as unknown. A page with no
    // such link, empty or not, is simply a search that found nothing.
    const Case cases[] = {
        {"no result", "<p>没有找到相关字幕</p>", false},
        {"empty", "", false},
        {"links in another form", "<a class=\"sub\" href=\"/detail/101.html\">沙漠里的钢琴</a>", true},
        {"known results", ResultItem("1", "一", "2"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HasUnknownSubtitleLinks(G(c.page)), c.unknown);
    }
}

TEST(SubtitlePage, UrlsAndTheFirstDownloadLink)
{
    // Both URLs put the host and the id or tail in as given. The archive tail keeps its own path
    // and query.
    EXPECT_EQ(SubtitlePageUrl("sub.test", "101"), "http://sub.test/detail/101.html");
    EXPECT_EQ(SubtitleArchiveUrl("sub.test", "101/a.rar?k=1"), "http://sub.test/download/101/a.rar?k=1");

    struct Case {
        const char* name;
        const char* page;
        const char* tail;
    };
    // Only the first download link counts. A "/download/" with nothing after it counts as no link,
    // and a tail may not run across a line break.
    const Case cases[] = {
        {"first of two", "<a href=\"/download/101/sub.rar\">下载</a> <a href=\"/download/2\">", "101/sub.rar"},
        {"none", "<a href=\"/detail/101.html\">", ""},
        {"empty tail counts as none", "<a href=\"/download/\">", ""},
        {"not across a line", "<a href=\"/download/1\n\">", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseSubtitleDownloadLink(G(c.page)), c.tail);
    }
}

TEST(SubtitleArchive, OnlyArchivesCountAndTheirFirstBytesNameTheirType)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* extension;  // empty: no archive
    };
    // The cases cover both rar signatures, a zip entry, 7z, a signature cut short and a zip with
    // no entries, beside an HTML page and an unpacked subtitle.
    const Case cases[] = {
        {"rar 4", std::string("Rar!\x1A\x07\x00", 7) + "rest", "rar"},
        {"rar 5", std::string("Rar!\x1A\x07\x01\x00", 8) + "rest", "rar"},
        {"zip", std::string("PK\x03\x04\x14\x00", 6), "zip"},
        {"7z", std::string("7z\xBC\xAF\x27\x1C\x00\x04", 8), "7z"},
        {"empty", "", ""},
        {"html", "<!DOCTYPE html><html><body>404</body></html>", ""},
        {"bare subtitle", "1\r\n00:00:01,000 --> 00:00:02,000\r\nHello\r\n", ""},
        {"zip without entries", std::string("PK\x05\x06", 4) + std::string(18, '\0'), ""},
        {"cut rar signature", "Rar!", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SubtitleArchiveExtension(c.bytes), c.extension);
        // IsSubtitleArchive agrees with SubtitleArchiveExtension: true exactly when an extension
        // is named.
        EXPECT_EQ(IsSubtitleArchive(c.bytes), *c.extension != '\0');
    }
}

}  // namespace

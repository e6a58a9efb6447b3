// The loaders decode a page once to UTF-16 (WidePage) and match every pattern
// over it; the parsers must give exactly what they give over the page decoded
// to text first. Compared over the demo site's pages, generated pages, and
// the same pages with foreign, rare and malformed characters worked in.
#include "catalogue/pages/DetailPage.h"
#include "catalogue/pages/HomePage.h"
#include "catalogue/pages/SearchPage.h"
#include "companions/pages/ReviewPages.h"
#include "companions/pages/SubtitlePages.h"
#include "demo/DemoCatalogue.h"
#include "demo/DemoCompanions.h"
#include "demo/DemoPages.h"
#include "pattern/WidePage.h"
#include "support/HomePageGenerator.h"
#include "text/Encodings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const Text kHost = "127.0.0.1:8080";

std::vector<Text> Fields(const std::vector<FilmRow>& rows)
{
    std::vector<Text> out;
    for (const FilmRow& row : rows)
        out.insert(out.end(), {row.title, row.rating, row.url});
    return out;
}

std::vector<Text> Fields(const FilmDetail& d)
{
    std::vector<Text> out = {d.firstTorrentLink, d.posterUrl, d.region, d.titleLine, d.detailText};
    for (const TorrentRow& row : d.torrents)
        out.insert(out.end(), {row.title, row.id, row.uhash});
    return out;
}

std::vector<Text> Fields(const std::vector<ReviewRow>& rows)
{
    std::vector<Text> out;
    for (const ReviewRow& row : rows)
        out.insert(out.end(), {row.comment, row.votes, row.author, row.date});
    return out;
}

std::vector<Text> Fields(const std::vector<SubtitleRow>& rows)
{
    std::vector<Text> out;
    for (const SubtitleRow& row : rows)
        out.insert(out.end(), {row.title, row.pageId, row.downloads});
    return out;
}

// Every parser over both forms of `body`; returns how many fields the text
// path found, so a caller can tell a page the parsers recognised.
size_t ExpectSamePaths(const Bytes& body)
{
    const Text text = Utf8ToAnsi(body);
    const WidePage page(body);
    size_t found = 0;
    auto same = [&found](const std::vector<Text>& viaText, const std::vector<Text>& viaPage, const char* what) {
        EXPECT_EQ(viaText, viaPage) << what;
        for (const Text& field : viaText)
            found += field.empty() ? 0 : 1;
    };
    same(Fields(ParseHomePage(text, kHost)), Fields(ParseHomePage(page, kHost)), "home page");
    same(Fields(ParseSearchResults(text, kHost)), Fields(ParseSearchResults(page, kHost)), "search results");
    EXPECT_EQ(ParseSearchPageCount(text), ParseSearchPageCount(page));
    same(Fields(ParseDetailPage(text)), Fields(ParseDetailPage(page)), "detail page");
    same(Fields(ParseComments(text)), Fields(ParseComments(page)), "comments");
    same(Fields(ParseSubtitleResults(text)), Fields(ParseSubtitleResults(page)), "subtitle results");
    EXPECT_EQ(HasUnknownSubtitleLinks(text), HasUnknownSubtitleLinks(page));
    EXPECT_EQ(ParseSubtitleDownloadLink(text), ParseSubtitleDownloadLink(page));
    EXPECT_EQ(ParseSubjectId(text, kHost), ParseSubjectId(page, kHost));
    return found;
}

std::vector<Bytes> DemoBodies()
{
    std::vector<Bytes> bodies = {DemoHomePage(), DemoSubtitleSearchPage(""), DemoSubtitleMissingPage()};
    for (const DemoFilm& film : DemoFilms()) {
        bodies.push_back(DemoDetailPage(film.id, kHost));
        bodies.push_back(DemoSearchPage(film.title, 1));
        bodies.push_back(DemoSubtitleSearchPage(film.title));
        bodies.push_back(DemoCommentPage(DemoReviewSubject(film.id), kHost));
    }
    for (const DemoSubtitle& subtitle : DemoSubtitles())
        bodies.push_back(DemoSubtitlePage(subtitle.pageId));
    return bodies;
}

// Characters worked in at every seventh line end: Korean, an emoji, Latin
// letters 936 lacks, a rare ideograph beyond the BMP, the euro sign, and bytes
// that are no UTF-8 at all.
Bytes Seasoned(const Bytes& body, int variant)
{
    static const char* const kSpices[] = {"한국영화", "😀",        "Jörg Muñoz Façade", "𠀀",           "€",
                                          "\xFF\xC3", "\xE4\xB8", "\xF0\x9F\x98",      "\xED\xA0\x80", "\xEF\xBF\xBD"};
    Bytes out;
    int line = 0;
    for (char c : body) {
        if (c == '<' && ++line % 7 == variant % 7)
            out += kSpices[(line + variant) % std::size(kSpices)];
        out += c;
    }
    return out;
}

TEST(PagePaths, DemoPagesGiveTheSameResults)
{
    size_t found = 0;
    for (const Bytes& body : DemoBodies())
        found += ExpectSamePaths(body);
    EXPECT_GT(found, 100u) << "the parsers must recognise the demo pages";
}

TEST(PagePaths, GeneratedPagesGiveTheSameResults)
{
    EXPECT_GT(ExpectSamePaths(GenerateHomePage(300)), 600u);
    ExpectSamePaths(GenerateHostileHomePage(50, 20000));
}

TEST(PagePaths, PagesWithForeignAndMalformedCharactersGiveTheSameResults)
{
    const std::vector<Bytes> bodies = DemoBodies();
    for (int variant = 0; variant < 7; ++variant) {
        SCOPED_TRACE(variant);
        ExpectSamePaths(Seasoned(GenerateHomePage(100), variant));
        for (size_t i = size_t(variant); i < bodies.size(); i += 5)
            ExpectSamePaths(Seasoned(bodies[i], variant));
    }
}

// Titles that code page 936 could not hold come out whole, through either path.
TEST(PagePaths, ForeignTitlesComeOutWhole)
{
    const Bytes page = "<a href=\"/subject/7.html\" target=\"_blank\">한국영화 😀 Jörg</a>\r\n"
                       "<span class=\"allstar45\"></span>8.1";
    const std::vector<FilmRow> rows = ParseHomePage(WidePage(page), kHost);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(GbkToUtf8(rows[0].title), "한국영화 😀 Jörg");
    EXPECT_EQ(rows[0].rating, "8.1");
}

}  // namespace

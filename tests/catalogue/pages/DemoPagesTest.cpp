// The page parsers over the demo site's own pages: what the program shows
// when it runs against the built-in demo.
#include "demo/DemoPages.h"
#include "catalogue/pages/DetailPage.h"
#include "catalogue/pages/HomePage.h"
#include "catalogue/pages/SearchPage.h"
#include "catalogue/pages/TorrentFile.h"
#include "demo/DemoCatalogue.h"
#include "demo/DemoSite.h"
#include "text/Encodings.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Converts a UTF-8 literal to GBK Text, the encoding the parsers return, so expectations compare
// byte for byte.
Text G(const std::string& utf8)
{
    return Utf8ToGbk(utf8);
}

const Text kHost = "127.0.0.1:8080";

// Every character of the demo's pages must survive the program's GBK texts.
Text Decoded(const Bytes& page)
{
    // Converts the page to the program's texts and back. The check fails for any character the
    // conversion cannot hold; only the converted text reaches the parser.
    const Text text = Utf8ToAnsi(page);
    EXPECT_EQ(AnsiToUtf8(text), page);
    return text;
}

FilmDetail Detail(const std::string& id)
{
    return ParseDetailPage(Decoded(DemoDetailPage(id, kHost)));
}

std::vector<Text> Lines(const FilmDetail& d)
{
    return TextSplit(d.detailText, "\r\n");
}

TEST(DemoHomePage, ListsEveryFilmWithItsRating)
{
    const Bytes stored = DemoFile("index.html");
    ASSERT_FALSE(stored.empty());
    // The stored index.html must equal what DemoHomePage builds, so the shipped file and the
    // generator stay the same.
    EXPECT_EQ(stored, DemoHomePage());
    const auto rows = ParseHomePage(Decoded(stored), kHost);
    const auto& films = DemoFilms();
    // Each parsed row is compared with the film at the same index, so the home page must keep the
    // catalogue's order.
    ASSERT_EQ(films.size(), 76u);
    ASSERT_EQ(rows.size(), films.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const DemoFilm& film = films[i];
        EXPECT_EQ(rows[i].url, "http://" + kHost + "/subject/" + film.id + ".html");
        EXPECT_EQ(rows[i].rating, film.rating) << film.id;
        // This one film's parsed title keeps its font markup; every other title is bare.
        if (film.id == demo::kMarkupTitleFilm)
            EXPECT_EQ(rows[i].title, G("<font color=\"#CC0000\">" + film.title + "</font>"));
        else
            EXPECT_EQ(rows[i].title, G(film.title)) << film.id;
    }
}

TEST(DemoHomePage, HasTrailingZeroRatingsAndUnlistedLinks)
{
    const Bytes page = DemoFile("index.html");
    const auto rows = ParseHomePage(Utf8ToAnsi(page), kHost);
    // A rating such as "7.0" must keep its trailing zero, since ratings compare as text.
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const FilmRow& r) { return r.rating == "7.0"; }));
    // The notice links end in "</a></li>", "</a> " and a bare line feed.
    for (const char* id : {"90001", "90002", "90003"}) {
        EXPECT_NE(page.find(std::string("/subject/") + id + ".html"), std::string::npos);
        for (const auto& r : rows)
            EXPECT_EQ(r.url.find(id), std::string::npos);
    }
}

TEST(DemoDetailPages, FullPageHasEveryField)
{
    const FilmDetail d = Detail(demo::kFullFilm);
    const DemoFilm& film = *FindDemoFilm(demo::kFullFilm);
    ASSERT_GE(film.cast.size(), 8u);
    EXPECT_EQ(d.titleLine, G("又名： " + film.aliases[0] + "  " + film.aliases[1]));
    const auto lines = Lines(d);
    ASSERT_EQ(lines.size(), 7u);
    // Seven cast names follow the label and two spaces, each separated by two spaces. The film has
    // at least eight, so the eighth is expected to be left out.
    std::string cast = "主演：  ";
    for (size_t i = 0; i < 7; ++i)
        cast += (i ? "  " : "") + film.cast[i];
    EXPECT_EQ(lines[6], G(cast));
    EXPECT_EQ(lines[5], G("编剧：  " + film.writers[0]));
    EXPECT_EQ(lines[3], G("年份：  " + film.year));
    EXPECT_EQ(d.posterUrl, "http://" + kHost + "/poster/" + film.id + ".jpg");
    EXPECT_FALSE(DemoFile("poster/" + film.id + ".jpg").empty());

    ASSERT_EQ(d.torrents.size(), 4u);
    EXPECT_EQ(d.firstTorrentLink, "/download.php?id=" + film.id + "&uhash=" + d.torrents[0].uhash);
    // The second uhash carries an extra "&from=detail"; the fourth row, the feature link, has an
    // empty id and uhash.
    EXPECT_NE(d.torrents[1].uhash.find("&from=detail"), Text::npos);
    EXPECT_EQ(d.torrents[3].id, "");  // the feature link
    EXPECT_EQ(d.torrents[3].uhash, "");
}

TEST(DemoDetailPages, RegionsForTheSubtitleCheck)
{
    EXPECT_EQ(Detail(demo::kUsFilm).region, G("美国"));
    EXPECT_EQ(Detail(demo::kMainlandFilm).region, G("中国大陆"));
}

TEST(DemoDetailPages, SparsePageShowsLabelsForWhatItLacks)
{
    const FilmDetail d = Detail(demo::kSparseFilm);
    // Two aliases and five cast names: all of them show.
    EXPECT_EQ(d.titleLine, G("又名： The Empty Station  空站"));
    const auto lines = Lines(d);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[5], G("编剧：  "));
    // The four trailing spaces match seven slots joined by two spaces, with the last two slots
    // empty.
    EXPECT_EQ(lines[6], G("主演：  卢嘉禾  武青松  范小鹿  冉秋实  宋知意    "));
    EXPECT_NE(lines[4], G("导演：  "));
    // The sparse page has no poster URL and one torrent row.
    EXPECT_EQ(d.posterUrl, "");
    EXPECT_EQ(d.torrents.size(), 1u);
}

TEST(DemoDetailPages, EveryFilmOpensWithDownloadableTorrents)
{
    // Collects uhashes across all films: each must be new, and their final count must equal the
    // number of demo torrents.
    std::set<std::string> uhashes;
    for (const DemoFilm& film : DemoFilms()) {
        const FilmDetail d = Detail(film.id);
        const auto lines = Lines(d);
        ASSERT_EQ(lines.size(), 7u) << film.id;
        EXPECT_EQ(d.region, G(film.regions.at(0))) << film.id;
        EXPECT_EQ(lines[3], G("年份：  " + film.year)) << film.id;
        EXPECT_EQ(lines[4], G("导演：  " + film.director)) << film.id;
        // The sparse film is left out of the poster and alias checks because its page lacks them.
        if (film.id != demo::kSparseFilm) {
            EXPECT_EQ(d.posterUrl, "http://" + kHost + "/poster/" + film.id + ".jpg") << film.id;
            EXPECT_FALSE(DemoFile("poster/" + film.id + ".jpg").empty()) << film.id;
            EXPECT_EQ(d.titleLine, G("又名： " + film.aliases.at(0) + "  " + film.aliases.at(1))) << film.id;
        }
        int torrents = 0;
        for (const TorrentRow& row : d.torrents) {
            // Rows with an empty id are feature links, not downloads.
            if (row.id.empty())
                continue;
            ++torrents;
            EXPECT_EQ(row.id, film.id);
            // The site reads the form: parameters after the uhash are fields of their own.
            const Text uhash = row.uhash.substr(0, row.uhash.find('&'));
            EXPECT_TRUE(uhashes.insert(uhash).second) << uhash;
            EXPECT_TRUE(IsTorrentFile(DemoTorrentFile(row.id, uhash))) << film.id << " " << uhash;
        }
        EXPECT_GE(torrents, 1) << film.id;
    }
    EXPECT_EQ(uhashes.size(), DemoTorrents().size());
}

TEST(DemoDetailPages, UnknownFilmHasNoPage)
{
    // 90001 is one of the notice ids with no film behind it; an empty id gives no page either.
    EXPECT_TRUE(DemoDetailPage("90001", kHost).empty());
    EXPECT_TRUE(DemoDetailPage("", kHost).empty());
}

TEST(DemoDownload, UnknownTorrentIsNoTorrent)
{
    // No demo torrent has the uhash "0000". The error page has content but must not pass as a
    // torrent file.
    EXPECT_TRUE(DemoTorrentFile(demo::kFullFilm, "0000").empty());
    EXPECT_TRUE(DemoTorrentFile("", "").empty());
    EXPECT_FALSE(IsTorrentFile(DemoDownloadErrorPage()));
    EXPECT_FALSE(DemoDownloadErrorPage().empty());
}

std::vector<FilmRow> SearchAll(const std::string& keyword, int* pages)
{
    *pages = ParseSearchPageCount(Utf8ToAnsi(DemoSearchPage(keyword, 0)));
    std::vector<FilmRow> rows;
    for (int n = 1; n <= *pages; ++n) {
        const auto page = ParseSearchResults(Decoded(DemoSearchPage(keyword, n)), kHost);
        // No page may hold more rows than kResultsPerPage.
        EXPECT_LE(page.size(), static_cast<size_t>(demo::kResultsPerPage));
        rows.insert(rows.end(), page.begin(), page.end());
    }
    return rows;
}

TEST(DemoSearch, DirectorGivesThreePages)
{
    int pages = 0;
    const auto rows = SearchAll(demo::kThreePageKeyword, &pages);
    EXPECT_EQ(pages, 3);
    size_t directed = 0;
    for (const DemoFilm& film : DemoFilms())
        directed += film.director == demo::kThreePageKeyword;
    ASSERT_EQ(rows.size(), directed);
    for (const FilmRow& row : rows) {
        // Takes the id between the last '/' and ".html". For a URL ending "/11.html" the slash is
        // 8 characters from the end, so the length is 8 − 6 = 2 and the id is "11".
        const std::string id = row.url.substr(row.url.rfind('/') + 1, row.url.size() - row.url.rfind('/') - 6);
        const DemoFilm* film = FindDemoFilm(id);
        ASSERT_NE(film, nullptr) << row.url;
        EXPECT_EQ(film->director, demo::kThreePageKeyword);
        EXPECT_EQ(row.title, G(film->title));
        EXPECT_EQ(row.rating, film->rating);
    }
}

TEST(DemoSearch, TitleKeywordIsHighlightedAndCleaned)
{
    int pages = 0;
    const auto rows = SearchAll(demo::kTwoPageKeyword, &pages);
    EXPECT_EQ(pages, 2);
    ASSERT_EQ(rows.size(), 6u);
    for (const FilmRow& row : rows) {
        EXPECT_NE(TextFind(row.title, G(demo::kTwoPageKeyword)), -1) << row.url;
        EXPECT_EQ(row.title.find('<'), Text::npos) << row.url;
    }
    // The raw page marks the keyword with a red font tag, while the parsed titles above hold no
    // '<'.
    EXPECT_NE(DemoSearchPage(demo::kTwoPageKeyword, 1).find("<font color='red'>"), std::string::npos);
}

TEST(DemoSearch, NothingFoundStatesNoPageCount)
{
    int pages = -1;
    EXPECT_TRUE(SearchAll(demo::kNothingKeyword, &pages).empty());
    EXPECT_EQ(pages, 0);
    // An empty keyword also gives a page count of 0.
    EXPECT_EQ(ParseSearchPageCount(Utf8ToAnsi(DemoSearchPage("", 0))), 0);
}

TEST(DemoSearch, KeywordIsTrimmedAndEscaped)
{
    int pages = 0;
    // The spaces around the keyword are expected to be trimmed, which gives the same 11 rows as
    // the bare keyword.
    EXPECT_EQ(SearchAll(std::string("  ") + demo::kThreePageKeyword + " ", &pages).size(), 11u);
    // Markup in the keyword must come back escaped: the raw "<b>9</b>" never appears, and the page
    // count read from such a page is 0.
    const Bytes page = DemoSearchPage("<b>9</b>页", 0);
    EXPECT_EQ(page.find("<b>9</b>"), std::string::npos);
    EXPECT_EQ(ParseSearchPageCount(Utf8ToAnsi(page)), 0);
}

TEST(DemoSearch, PagesPastTheLastAreEmpty)
{
    // Page 4 lies past the three pages and -1 lies before the first, so both are expected to be
    // empty.
    EXPECT_TRUE(ParseSearchResults(Utf8ToAnsi(DemoSearchPage(demo::kThreePageKeyword, 4)), kHost).empty());
    EXPECT_TRUE(ParseSearchResults(Utf8ToAnsi(DemoSearchPage(demo::kThreePageKeyword, -1)), kHost).empty());
}

}  // namespace

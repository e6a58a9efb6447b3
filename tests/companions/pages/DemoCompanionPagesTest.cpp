// The subtitle and review parsers over the demo site's own pages: what the
// program shows when it runs against the built-in demo.
#include "companions/pages/ReviewPages.h"
#include "companions/pages/SubtitlePages.h"
#include "demo/DemoCatalogue.h"
#include "demo/DemoCompanions.h"
#include "demo/DemoSite.h"
#include "text/Encodings.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The same host is given to the page builders and to the parsers below, so a link the demo writes
// on this host is the one the parser looks for.
const Text kHost = "127.0.0.1:8080";

// Every character of the demo's pages must survive the program's GBK texts.
Text Decoded(const Bytes& page)
{
    // Converting to the ANSI text and back must give the same bytes. A character the code page
    // cannot hold fails here, at the decode, rather than later in a parser's result.
    const Text text = Utf8ToAnsi(page);
    // EXPECT_EQ records a failure but still returns the text, so the calling test goes on to check
    // the parse as well.
    EXPECT_EQ(AnsiToUtf8(text), page);
    return text;
}

TEST(DemoSubtitles, SearchForAFilmTitleListsItsSubtitlesWithCounts)
{
    // ASSERT stops the test on a missing film, since film->title is read on the next line.
    const DemoFilm* film = FindDemoFilm(demo::kSubtitleFilm);
    ASSERT_NE(film, nullptr);
    const std::vector<SubtitleRow> rows = ParseSubtitleResults(Decoded(DemoSubtitleSearchPage(film->title)));
    ASSERT_EQ(rows.size(), 3u);
    // The stored subtitles are kept in DemoSubtitles order. The loop below pairs them with the
    // parsed rows by index, so the search page must list them in that same order.
    std::vector<const DemoSubtitle*> stored;
    for (const DemoSubtitle& s : DemoSubtitles()) {
        if (s.filmId == demo::kSubtitleFilm)
            stored.push_back(&s);
    }
    ASSERT_EQ(stored.size(), 3u);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        // The parsed title is GBK text. It is turned back into UTF-8 to compare with the stored
        // title.
        EXPECT_EQ(GbkToUtf8(rows[i].title), stored[i]->title);
        EXPECT_EQ(rows[i].pageId, stored[i]->pageId);
        EXPECT_EQ(rows[i].downloads, stored[i]->downloads);
    }
    // The second stored title holds a '/', so the title comparison above also covers a slash
    // inside a title.
    EXPECT_NE(stored[1]->title.find('/'), std::string::npos);
    // The English title finds them too, in any letter case.
    EXPECT_EQ(ParseSubtitleResults(Decoded(DemoSubtitleSearchPage("a piano in the DESERT"))).size(), 3u);
}

TEST(DemoSubtitles, AFilmWithoutSubtitlesAndAnEmptySearchFindNothingOfAKnownLayout)
{
    // Three keywords are tried: the title of a film without subtitles, an empty string and a
    // string of spaces.
    for (const std::string& keyword : {FindDemoFilm(demo::kNoSubtitleFilm)->title, std::string(), std::string("  ")}) {
        SCOPED_TRACE(keyword);
        const Text page = Decoded(DemoSubtitleSearchPage(keyword));
        EXPECT_TRUE(ParseSubtitleResults(page).empty());
        // Each page must read as a layout the parser knows, so an empty list means "nothing found"
        // and not a page it could not read.
        EXPECT_FALSE(HasUnknownSubtitleLinks(page));
    }
}

TEST(DemoSubtitles, EachPageLinksItsArchiveUnlessTheSiteLostIt)
{
    // Every film id that has subtitles is gathered here for the region check after the loop.
    std::set<std::string> films;
    for (const DemoSubtitle& s : DemoSubtitles()) {
        SCOPED_TRACE(s.pageId);
        films.insert(s.filmId);
        // The tail is whatever follows the download path on the subtitle's page. It is empty when
        // the page has no download link, and the archive is then requested with that empty tail.
        const Text tail = ParseSubtitleDownloadLink(Decoded(DemoSubtitlePage(s.pageId)));
        const Bytes archive = DemoSubtitleArchive(tail);
        switch (s.state) {
        // For a sound subtitle, the link's tail is the page id itself and the bytes behind it are
        // an archive.
        case DemoSubtitle::State::Ok:
            EXPECT_EQ(tail, s.pageId);
            EXPECT_TRUE(IsSubtitleArchive(archive));
            break;
        case DemoSubtitle::State::NoLink: EXPECT_EQ(tail, ""); break;
        // For a lost archive, the link is still there but gives no bytes, and the site's "missing"
        // page must not pass for an archive.
        case DemoSubtitle::State::Missing:
            EXPECT_EQ(tail, s.pageId);
            EXPECT_TRUE(archive.empty());
            EXPECT_FALSE(IsSubtitleArchive(DemoSubtitleMissingPage()));
            break;
        }
    }
    // A page id the demo does not hold gives an empty page.
    EXPECT_TRUE(DemoSubtitlePage("999999").empty());
    // Every film with subtitles is a foreign one, whose subtitle button searches.
    for (const std::string& id : films) {
        const DemoFilm* film = FindDemoFilm(id);
        ASSERT_NE(film, nullptr) << id;
        const std::set<std::string> chinese = {"中国大陆", "中国香港", "中国台湾", "中国", "大陆", "香港", "台湾"};
        // Only the first listed region of each film is checked against the Chinese region names.
        EXPECT_FALSE(chinese.count(film->regions.front())) << id;
    }
}

TEST(DemoReviews, JumpPageLinksTheSubjectOnTheServingHost)
{
    for (const char* id : {demo::kFullFilm, demo::kSubtitleFilm}) {
        SCOPED_TRACE(id);
        // Both a fully described film and the film with subtitles give a jump page whose subject
        // link leads back to that film's review subject.
        EXPECT_EQ(ParseSubjectId(Decoded(DemoJumpPage(id, kHost)), kHost), DemoReviewSubject(id));
    }
    // An empty id and an unknown id both give a page with no subject link on this host, so the
    // parse comes back empty.
    EXPECT_EQ(ParseSubjectId(Decoded(DemoJumpPage("", kHost)), kHost), "");
    EXPECT_EQ(ParseSubjectId(Decoded(DemoJumpPage("99999", kHost)), kHost), "");
}

TEST(DemoReviews, EveryFilmHasTwentyCommentsTheLastWithoutADate)
{
    // The one comment of each page that runs over three lines.
    const std::string kThreeLines =
        "第一遍看故事，第二遍看细节。\n很多伏笔要回头才发现，导演真的很用心。\n推荐找个安静的晚上一个人看。";
    for (const DemoFilm& film : DemoFilms()) {
        SCOPED_TRACE(film.id);
        // The comment page is asked for by the film's review subject, not by its catalogue id.
        const std::vector<ReviewRow> rows = ParseComments(Decoded(DemoCommentPage(DemoReviewSubject(film.id), kHost)));
        // The expected count is cast to size_t to compare with rows.size().
        ASSERT_EQ(rows.size(), static_cast<size_t>(demo::kCommentsPerPage));
        int multiLine = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_FALSE(rows[i].comment.empty()) << i;
            EXPECT_FALSE(rows[i].votes.empty()) << i;
            EXPECT_FALSE(rows[i].author.empty()) << i;
            // Only the last row has no date. With 20 rows, i = 19 gives i + 1 == 20, so its date
            // must be empty, and for every other i its date must be non-empty.
            EXPECT_EQ(rows[i].date.empty(), i + 1 == rows.size()) << i;
            // A comment never shows the markup that follows it.
            EXPECT_EQ(rows[i].comment.find('<'), Text::npos) << i;
            // The comparison adds 1 for each row whose text matches the three lines exactly, and 0
            // otherwise.
            multiLine += GbkToUtf8(rows[i].comment) == kThreeLines;
        }
        // Exactly one row per page keeps all three lines.
        EXPECT_EQ(multiLine, 1);
    }
    // An empty subject and an unknown subject each give an empty comment page.
    EXPECT_TRUE(DemoCommentPage("", kHost).empty());
    EXPECT_TRUE(DemoCommentPage("1099999", kHost).empty());
}

}  // namespace

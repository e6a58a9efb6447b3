// What the library keeps: the watchlist, seen films, the search history,
// downloads and the home lists with their "new" films, and that a second
// handle on the same file (another window, velmora-cli) sees each change.
#include "library/Library.h"
#include "library/FilmId.h"
#include "text/Encodings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

namespace {

// An empty title becomes "film <id>", so Film("1").title is "film 1", which the home-list test
// checks; the address is a detail address carrying the id.
FilmRow Film(const std::string& id, const std::string& title = "", const std::string& rating = "")
{
    return {title.empty() ? "film " + id : title, rating, "http://example.test/subject/" + id + ".html"};
}

// Built from Film so a LibraryFilm and the FilmRow for the same id agree; the id is passed
// unchecked, which lets OnlyFilmIdsAreKept hand in bad ids.
LibraryFilm Known(const std::string& id, const std::string& title = "", const std::string& rating = "")
{
    const FilmRow row = Film(id, title, rating);
    return {id, row.title, row.rating, row.url};
}

// Keeps the entries' order, so watchlist order can be compared as a vector.
std::vector<Text> Ids(const std::vector<WatchlistEntry>& entries)
{
    std::vector<Text> ids;
    for (const auto& entry : entries)
        ids.push_back(entry.film.id);
    return ids;
}

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        library = Library::open(path());
        ASSERT_TRUE(library->available());
        // A freshly created file must leave no notice pending.
        ASSERT_FALSE(library->takeNotice());
    }
    // The velmora folder does not exist yet in the fresh temporary directory, so SetUp's check of
    // available() also requires open to create it.
    QString path() const { return dir.filePath(QStringLiteral("velmora/library.sqlite")); }

    // Members are destroyed in reverse order, so library closes its file before dir deletes the
    // folder.
    QTemporaryDir dir;
    std::unique_ptr<Library> library;
};

TEST_F(LibraryTest, WatchlistAddsOnceRemovesAndListsNewestFirst)
{
    const Text title = Utf8ToGbk("长夜将尽");
    EXPECT_TRUE(library->addToWatchlist(Known("11", title, "8.1")));
    EXPECT_TRUE(library->addToWatchlist(Known("22")));
    EXPECT_FALSE(library->addToWatchlist({"11", "", "", ""}));  // already there: keeps its place
    // "22" was added after "11", so newest first puts it ahead.
    EXPECT_EQ(Ids(library->watchlist()), (std::vector<Text>{"22", "11"}));
    EXPECT_EQ(library->watchlistIds(), (std::unordered_set<Text>{"11", "22"}));
    // back() is the oldest entry, film "11".
    const WatchlistEntry first = library->watchlist().back();
    EXPECT_EQ(first.film.title, title);  // kept, not blanked by the second add without a title
    EXPECT_EQ(first.film.rating, "8.1");
    EXPECT_GT(first.addedAt, 0);

    EXPECT_TRUE(library->inWatchlist("11"));
    EXPECT_TRUE(library->removeFromWatchlist("11"));
    // A second remove finds nothing and returns false.
    EXPECT_FALSE(library->removeFromWatchlist("11"));
    EXPECT_FALSE(library->inWatchlist("11"));
    EXPECT_EQ(Ids(library->watchlist()), (std::vector<Text>{"22"}));
    EXPECT_EQ(library->watchlistIds(), (std::unordered_set<Text>{"22"}));
    // What was learnt of the film stays known.
    ASSERT_TRUE(library->knownFilm("11"));
    EXPECT_EQ(library->knownFilm("11")->title, title);
    EXPECT_FALSE(library->knownFilm("33"));
}

TEST_F(LibraryTest, OnlyFilmIdsAreKept)
{
    // An empty id, a letter, a path and 21 digits; markSeen returns nothing, so seenIds() below is
    // what shows the ids were refused.
    for (const char* id : {"", "12a", "../x", "123456789012345678901"}) {
        EXPECT_FALSE(library->addToWatchlist(Known(id))) << id;
        library->markSeen(Known(id));
    }
    EXPECT_TRUE(library->watchlist().empty());
    EXPECT_TRUE(library->seenIds().empty());
}

TEST_F(LibraryTest, SeenFilmsAreRemembered)
{
    library->markSeen(Known("5"));
    library->markSeen(Known("7"));
    library->markSeen(Known("5"));
    EXPECT_EQ(library->seenIds(), (std::unordered_set<Text>{"5", "7"}));
}

TEST_F(LibraryTest, SearchHistoryIsNewestFirstWithoutRepeatsOrBlanks)
{
    // Blanks are dropped and " alpha " counts as "alpha", moving it to the front: alpha, gamma,
    // beta.
    for (const char* text : {"alpha", "  ", "", "beta", "gamma", " alpha "})
        library->addSearch(text);
    EXPECT_EQ(library->searches(), (std::vector<Text>{"alpha", "gamma", "beta"}));
    // The argument caps how many of the newest searches come back.
    EXPECT_EQ(library->searches(2), (std::vector<Text>{"alpha", "gamma"}));
    library->clearSearches();
    EXPECT_TRUE(library->searches().empty());
}

TEST_F(LibraryTest, TextsKeepTheirCharactersAndAreBounded)
{
    // Mixes characters of different byte lengths to check they come back unchanged.
    const Text chinese = Utf8ToGbk("沈墨白 𠀀 €");
    library->addSearch(chinese);
    // A site's title of any size is kept cut at a character's end.
    Text huge;
    // Each copy is 3 bytes in UTF-8, 30000 bytes in all, far past kMostStoredBytes.
    for (int i = 0; i < 10000; ++i)
        huge += Utf8ToGbk("长");
    library->addToWatchlist(Known("1", huge));
    EXPECT_EQ(library->searches().front(), chinese);
    const Text kept = library->watchlist().front().film.title;
    EXPECT_LE(GbkToUtf8(kept).size(), kMostStoredBytes);
    // The cut falls under one 3-byte character short of the limit, and the next check shows it is
    // a prefix of the original.
    EXPECT_GT(GbkToUtf8(kept).size(), kMostStoredBytes - 3);
    EXPECT_EQ(kept, huge.substr(0, kept.size()));
}

TEST_F(LibraryTest, DownloadsAreRecordedNewestFirst)
{
    // The path holds a raw 0xff byte that is not valid UTF-8.
    DownloadRecord torrent{"23051", Utf8ToGbk("长夜"), DownloadKind::Torrent, "1080p", "901", "/tmp/a\xff.torrent"};
    DownloadRecord subtitle{"", Utf8ToGbk("长夜"), DownloadKind::Subtitle, "chs", "77", "/tmp/b.rar"};
    library->recordDownload(torrent);
    library->recordDownload(subtitle);
    // Recording the same torrent again adds a third row rather than replacing the first.
    library->recordDownload(torrent);
    const auto records = library->downloads();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].kind, DownloadKind::Subtitle);
    EXPECT_EQ(records[1].path, "/tmp/b.rar");
    EXPECT_EQ(records[0].path, torrent.path);  // a file name's bytes as they are
    EXPECT_EQ(records[0].filmTitle, torrent.filmTitle);
    EXPECT_EQ(records[0].itemTitle, "1080p");
    EXPECT_GT(records[0].savedAt, 0);
    // Only the torrent's "901" is collected; the subtitle's "77" is not.
    EXPECT_EQ(library->downloadedTorrents(), (std::unordered_set<Text>{"901"}));
}

TEST_F(LibraryTest, HomeListsMarkTheFilmsThatWereNotThereBefore)
{
    // A list never stored has loadedAt 0.
    EXPECT_EQ(library->homeList(HomeList::HotDownloads).loadedAt, 0);
    // The first list ever has nothing to compare with: nothing is new.
    EXPECT_EQ(library->storeHomeList(HomeList::HotDownloads, {Film("1"), Film("2")}),
              (std::vector<bool>{false, false}));
    library->storeHomeList(HomeList::NewRecommendations, {Film("9")});
    // "1" was in the last hot list; "9" counts as new because only the hot list's own previous
    // rows are compared, not the other list.
    EXPECT_EQ(library->storeHomeList(HomeList::HotDownloads, {Film("3"), Film("1"), Film("9")}),
              (std::vector<bool>{true, false, true}));

    const StoredHomeList hot = library->homeList(HomeList::HotDownloads);
    ASSERT_EQ(hot.rows.size(), 3u);
    // Rows are kept in the order given.
    EXPECT_EQ(hot.rows[0].url, Film("3").url);
    EXPECT_EQ(hot.rows[1].title, "film 1");
    EXPECT_EQ(hot.isNew, (std::vector<bool>{true, false, true}));
    EXPECT_GT(hot.loadedAt, 0);
    EXPECT_EQ(library->homeList(HomeList::NewRecommendations).rows.size(), 1u);
}

TEST_F(LibraryTest, TwoHandlesOnOneFileSeeEachOthersChanges)
{
    // The second handle sees the first's changes and the first sees its changes, without
    // reopening.
    const auto other = Library::open(path());
    ASSERT_TRUE(other->available());
    other->addToWatchlist(Known("4"));
    library->addSearch("x");
    EXPECT_TRUE(library->inWatchlist("4"));
    EXPECT_EQ(other->searches(), (std::vector<Text>{"x"}));
}

// The windows share one handle between the window thread and workers.
TEST_F(LibraryTest, OneHandleServesSeveralThreadsAtOnce)
{
    // Four threads of 100 each; searches "t-i" and seen ids 1 to 400 are all distinct, so every
    // call must be counted once.
    constexpr int kEach = 100;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < kEach; ++i) {
                library->addSearch(std::to_string(t) + "-" + std::to_string(i));
                library->markSeen(Known(std::to_string(t * kEach + i + 1)));
                library->seenIds();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(library->searches().size(), 4u * kEach);
    EXPECT_EQ(library->seenIds().size(), 4u * kEach);
    // Concurrent use must not have produced a failure notice.
    EXPECT_FALSE(library->takeNotice());
}

TEST(FilmIdTest, ReadsTheIdOfADetailAddressOnly)
{
    // Only digits between "subject/" and ".html" pass, after any host, port or leading path; an
    // empty id, a letter, a missing ".html", 21 digits or another folder give "".
    const struct {
        const char* url;
        const char* id;
    } cases[] = {
        {"http://h/subject/23051.html", "23051"},
        {"https://h:81/a/subject/7.html", "7"},
        {"http://h/subject/.html", ""},
        {"http://h/subject/12x.html", ""},
        {"http://h/subject/12", ""},
        {"http://h/subject/123456789012345678901.html", ""},
        {"http://h/film/12.html", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilmIdOfUrl(c.url), c.id) << c.url;
}

}  // namespace

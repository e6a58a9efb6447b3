// The catalogue core's loaders without any window: each runs on the test's
// thread against a loopback site and reports through a recording port.
#include "catalogue/FilmDetailLoader.h"
#include "catalogue/HomeListLoader.h"
#include "catalogue/MagnetLink.h"
#include "catalogue/PosterCache.h"
#include "catalogue/SiteSearch.h"
#include "catalogue/TorrentDownload.h"
#include "demo/DemoCatalogue.h"
#include "demo/DemoSite.h"
#include "net/InetFetch.h"
#include "support/HomePageGenerator.h"
#include "support/LoopbackServer.h"
#include "text/Encodings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Turns UTF-8 literals into GBK, the encoding the site and the catalogue texts use.
Text U(const char* utf8)
{
    return Utf8ToGbk(utf8);
}

// A film link, and on its line a link address, that run on for more than ten
// million characters: the home page's film pattern and the detail page's
// torrent pattern each stop at their match limit there.
const Bytes& PageThatStopsThePatterns()
{
    // Kept static so the page of over ten million characters is built once and shared by both
    // tests that serve it. It is a film link whose line runs on through an unclosed href of
    // 10,500,000 'x', then a line break and a second film link.
    static const Bytes page = "<a href=\"/subject/1.html\" target=\"_blank\"> href=\"" + Bytes(10'500'000, 'x') +
                              "\r\n<a href=\"/subject/2.html\" target=\"_blank\">x</a>\r\n";
    return page;
}

// Records what a home-list run hands over.
struct HomeRecorder : HomeListPort {
    // Both lists are wanted unless a test turns one off.
    bool wantHot = true, wantNew = true;
    std::vector<FilmRow> hot, fresh;
    int batches = 0;
    LoadFailure failure;
    // The hot-downloads list is answered by wantHot, and any other list by wantNew.
    bool wants(HomeList list) override { return list == HomeList::HotDownloads ? wantHot : wantNew; }
    bool addRows(HomeList list, const std::vector<FilmRow>& rows) override
    {
        // Counts each handover, so a test can check how many batches a run makes.
        ++batches;
        auto& into = list == HomeList::HotDownloads ? hot : fresh;
        into.insert(into.end(), rows.begin(), rows.end());
        return true;
    }
    // Keeps the last reason a run reports.
    void failed(const LoadFailure& why) override { failure = why; }
};

class DemoSiteTest : public ::testing::Test {
protected:
    // ASSERT in SetUp ends the test before its body when the demo site cannot start.
    void SetUp() override { ASSERT_TRUE(demo.start()); }
    DemoSite demo;
};

TEST_F(DemoSiteTest, HomeListsSplitAtSixtyInOneBatchPerList)
{
    HomeRecorder port;
    HomeListLoader(demo.host(), port);
    EXPECT_FALSE(port.failure.failed());
    // The first kHotDownloadCount films form the hot list, and the remaining demo films form the
    // new list.
    ASSERT_EQ(port.hot.size(), kHotDownloadCount);
    EXPECT_EQ(port.hot.size() + port.fresh.size(), DemoFilms().size());
    // Each list arrives in one batch, so the count is 2, or 1 when the new list is empty.
    EXPECT_EQ(port.batches, port.fresh.empty() ? 1 : 2);
    EXPECT_EQ(port.hot[0].url, "http://" + demo.host() + "/subject/" + DemoFilms()[0].id + ".html");

    HomeRecorder onlyNew;
    onlyNew.wantHot = false;
    // With the hot list not wanted, nothing is handed over for it, while the new list still comes
    // whole.
    HomeListLoader(demo.host(), onlyNew);
    EXPECT_TRUE(onlyNew.hot.empty());
    EXPECT_EQ(onlyNew.fresh.size(), port.fresh.size());
}

// A search port that keeps rows and page numbers in the order they came.
struct SearchRecorder : SiteSearchPort {
    Text text;
    // Stays -1 until begin reports a page count.
    int pages = -1;
    std::vector<int> pageOrder;
    std::vector<FilmRow> rows;
    bool finishedCalled = false, foundAny = false;
    LoadFailure why;
    // A non-zero value ends the run after that page.
    int stopAfterPage = 0;  // 0: never stop
    Text searchText() override { return text; }
    bool begin(int p) override
    {
        // Records the page count the search found on its first page.
        pages = p;
        return true;
    }
    bool addRows(int pageNo, int, const std::vector<FilmRow>& r) override
    {
        pageOrder.push_back(pageNo);
        rows.insert(rows.end(), r.begin(), r.end());
        // Asks the run to stop once the stop page arrives. With stopAfterPage = 2, page 1 answers
        // true and page 2 answers false.
        return stopAfterPage == 0 || pageNo < stopAfterPage;
    }
    void finished(bool any, const LoadFailure& w, const Text&) override
    {
        finishedCalled = true;
        foundAny = any;
        why = w;
    }
};

TEST_F(DemoSiteTest, SearchGathersEveryPageInOrder)
{
    SearchRecorder port;
    port.text = U(demo::kThreePageKeyword);
    SiteSearch(demo.host(), port);
    EXPECT_EQ(port.pages, 3);
    // The three pages arrive in order and give 11 rows in all.
    EXPECT_EQ(port.pageOrder, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(port.rows.size(), 11u);
    EXPECT_TRUE(port.finishedCalled && port.foundAny);

    SearchRecorder nothing;
    nothing.text = U(demo::kNothingKeyword);
    SiteSearch(demo.host(), nothing);
    EXPECT_TRUE(nothing.finishedCalled);
    EXPECT_FALSE(nothing.foundAny);
    EXPECT_FALSE(nothing.why.failed());  // the site answered: nothing found is no failure
}

// A search site whose first page states `pages` pages; result page n holds
// one film with id 1000 + n, and page 1 answers last.
class PagedSearchSite {
public:
    // A request without PageNo is answered with the page count, which is passed in as a string, so
    // counts beyond any integer type can be served. firstPageDelay holds back page 1's answer, so
    // later pages come back first.
    explicit PagedSearchSite(std::string pages, std::chrono::milliseconds firstPageDelay = 150ms)
    {
        server.server().Get("/s.php",
                            [this, pages, firstPageDelay](const httplib::Request& req, httplib::Response& res) {
                                if (!req.has_param("PageNo")) {
                                    res.set_content("<p>共" + pages + "页</p>", "text/html; charset=utf-8");
                                    return;
                                }
                                const int n = std::stoi(req.get_param_value("PageNo"));
                                // Counts every result-page request, raised before the delay, so a
                                // page asked for counts even if its answer is never read.
                                ++served;
                                if (n == 1)
                                    std::this_thread::sleep_for(firstPageDelay);
                                res.set_content("<p><span>x</span><a href=\"/subject/" + std::to_string(1000 + n) +
                                                    ".html\" target=\"_blank\">Film " + std::to_string(n) + "</p>",
                                                "text/html; charset=utf-8");
                            });
        server.start();
    }
    LoopbackServer server;
    // Atomic because the handlers run on the server's threads while the test reads the count.
    std::atomic<int> served{0};
};

TEST(SiteSearchAhead, RowsArriveInPageOrderWhileLaterPagesAreFetchedAhead)
{
    PagedSearchSite site("9");
    SearchRecorder port;
    port.text = "x";
    SiteSearch(site.server.host(), port);
    ASSERT_EQ(port.rows.size(), 9u);
    for (int n = 1; n <= 9; ++n) {
        EXPECT_EQ(port.pageOrder[n - 1], n);
        EXPECT_EQ(port.rows[n - 1].title, "Film " + std::to_string(n));
    }
    // Every result page was requested exactly once, with the page's own number.
    std::vector<std::string> targets;
    for (const auto& r : site.server.requests())
        if (r.target.find("PageNo=") != std::string::npos)
            targets.push_back(r.target.substr(r.target.find("PageNo=")));
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets.size(), 9u);
    // After sorting, std::unique removing nothing means no page was asked for twice.
    EXPECT_EQ(std::unique(targets.begin(), targets.end()), targets.end());
}

// Page 2's answer is held until the request for page 5 has arrived (or 3 s
// passed): only a search that keeps later pages in flight while it waits for
// page 2 sees page 2 at once.
TEST(SiteSearchAhead, LaterPagesAreRequestedWhileAnEarlierOneIsStillOutstanding)
{
    // Page 2 waits for page 5, so at least four pages must be in flight at once for the wait to
    // end.
    static_assert(kSearchPagesAhead >= 4, "page 5 is in flight while page 2 is awaited");
    std::mutex m;
    std::condition_variable pageFiveCame;
    // Both flags are shared between the server's handler threads and the test, and are guarded by
    // m.
    bool sawPageFive = false;
    bool pageTwoWaitedInVain = false;
    LoopbackServer server;
    server.server().Get("/s.php", [&](const httplib::Request& req, httplib::Response& res) {
        if (!req.has_param("PageNo")) {
            res.set_content("<p>共5页</p>", "text/html; charset=utf-8");
            return;
        }
        const int n = std::stoi(req.get_param_value("PageNo"));
        std::unique_lock lock(m);
        if (n == 5) {
            sawPageFive = true;
            pageFiveCame.notify_all();
        } else if (n == 2 && !pageFiveCame.wait_for(lock, 3s, [&] { return sawPageFive; })) {
            pageTwoWaitedInVain = true;
        }
        res.set_content("<p><span>x</span><a href=\"/subject/" + std::to_string(1000 + n) +
                            ".html\" target=\"_blank\">Film " + std::to_string(n) + "</p>",
                        "text/html; charset=utf-8");
    });
    server.start();
    SearchRecorder port;
    port.text = "x";
    SiteSearch(server.host(), port);
    EXPECT_EQ(port.pageOrder, (std::vector<int>{1, 2, 3, 4, 5}));
    // The lock is taken again to read the flag after the run.
    std::lock_guard lock(m);
    EXPECT_FALSE(pageTwoWaitedInVain) << "page 5 was not requested while page 2 was outstanding";
}

TEST(SiteSearchAhead, PageCountIsCappedAndCannotOverflow)
{
    // The claimed counts are 600, the largest 32-bit int, and a 20-digit number beyond any 64-bit
    // integer. Each must end at the cap.
    for (const char* claimed : {"600", "2147483647", "99999999999999999999"}) {
        SCOPED_TRACE(claimed);
        // No delay on page 1 keeps this run of many pages quick.
        PagedSearchSite site(claimed, 0ms);
        SearchRecorder port;
        port.text = "x";
        SiteSearch(site.server.host(), port);
        EXPECT_EQ(port.pages, kMaxSearchPages);
        // Exactly kMaxSearchPages result pages are requested, not the count the site claims.
        EXPECT_EQ(site.served.load(), kMaxSearchPages);
    }
}

TEST(SiteSearchAhead, AStoppedSearchLeavesNoRequestRunning)
{
    PagedSearchSite site("40", 0ms);
    SearchRecorder port;
    port.text = "x";
    port.stopAfterPage = 2;
    SiteSearch(site.server.host(), port);
    // Page 2 answers false, so only pages 1 and 2 are handed over and finished is never called.
    EXPECT_EQ(port.pageOrder, (std::vector<int>{1, 2}));
    EXPECT_FALSE(port.finishedCalled);
    // A request sent before the stop may reach a busy server a little later
    // (its answer is no longer awaited), but no page beyond those that were
    // in flight at the stop is ever asked for.
    std::this_thread::sleep_for(100ms);
    // At most the two handed-over pages plus kSearchPagesAhead pages in flight may ever reach the
    // server.
    EXPECT_LE(site.served.load(), 2 + kSearchPagesAhead);
}

TEST(SiteSearchAhead, CancellingTheRunEndsPagesInFlight)
{
    // With 4 s on page 1 and the cancel at 200 ms, the run can end well under 3 s only if the
    // cancel cuts the wait short.
    PagedSearchSite site("5", 4s);  // page 1 answers long after the cancel
    SearchRecorder port;
    port.text = "x";
    auto token = std::make_shared<FetchCancel>();
    std::thread canceller([token] {
        std::this_thread::sleep_for(200ms);
        token->cancel();
    });
    const auto started = std::chrono::steady_clock::now();
    {
        // The scope ties the token to the search run inside the braces.
        FetchCancelScope scope(token);
        SiteSearch(site.server.host(), port);
    }
    canceller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    // No page was handed over, and finished was not called after the cancel.
    EXPECT_TRUE(port.pageOrder.empty());
    EXPECT_FALSE(port.finishedCalled);
}

struct DetailRecorder : FilmDetailPort {
    Text url;
    // Records the order of the port calls, so a test can check that texts and rows come before the
    // poster.
    std::vector<std::string> calls;
    FilmDetail film;
    std::vector<TorrentRow> torrents;
    Bytes poster;
    LoadFailure why;
    Text filmUrl() override { return url; }
    bool showFilm(const FilmDetail& f) override
    {
        calls.push_back("film");
        film = f;
        return true;
    }
    bool showTorrents(const std::vector<TorrentRow>& t) override
    {
        calls.push_back("torrents");
        torrents = t;
        return true;
    }
    bool showPoster(const Bytes& p) override
    {
        calls.push_back("poster");
        poster = p;
        // Answers true only for bytes that start as a JPEG does, and false for anything else, such
        // as the HTML page served in the cache test.
        return !p.empty() && p.substr(0, 2) == "\xff\xd8";  // a JPEG
    }
    const PosterCache* posterCache() override { return cache; }
    // Null by default, so a detail run uses no poster cache unless a test sets one.
    const PosterCache* cache = nullptr;
    void failed(const LoadFailure& w) override
    {
        calls.push_back("failed");
        why = w;
    }
};

TEST_F(DemoSiteTest, DetailHandsOverTextsAndRowsBeforeThePoster)
{
    DetailRecorder port;
    port.url = "http://" + demo.host() + "/subject/" + demo::kFullFilm + ".html";
    FilmDetailLoader(port);
    EXPECT_EQ(port.calls, (std::vector<std::string>{"film", "torrents", "poster"}));
    // Four rows are handed over: three torrents and a link that is not one.
    EXPECT_EQ(port.torrents.size(), 4u);  // three torrents and a link that is not one
    EXPECT_FALSE(port.poster.empty());
    EXPECT_EQ(port.film.region, U("中国大陆"));
}

TEST(FilmDetailFailures, EveryFieldReadsEmptyAndTheReasonFollows)
{
    LoopbackServer server;
    // Paths 1, 2 and 4 answer with a page of another layout, an HTTP 500 and the page that stops
    // the patterns. Path 3 is requested on port 1, where the request is expected to be refused.
    server.server().Get("/subject/1.html", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html>maintenance</html>", "text/html");
    });
    server.server().Get("/subject/2.html", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("oops", "text/html");
    });
    server.server().Get("/subject/4.html", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(PageThatStopsThePatterns(), "text/html");
    });
    server.start();
    struct Case {
        const char* name;
        Text url;
        LoadFailure::Kind kind;
    };
    const Case cases[] = {
        {"another layout", server.url("/subject/1.html"), LoadFailure::Kind::LayoutUnknown},
        {"pattern limit", server.url("/subject/4.html"), LoadFailure::Kind::PatternLimit},
        {"http 500", server.url("/subject/2.html"), LoadFailure::Kind::Request},
        {"refused", "http://127.0.0.1:1/subject/3.html", LoadFailure::Kind::Request},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DetailRecorder port;
        port.url = c.url;
        FilmDetailLoader(port);
        // Even a failed run hands over an empty film, empty rows and an empty poster before the
        // reason, so every field is cleared first.
        EXPECT_EQ(port.calls, (std::vector<std::string>{"film", "torrents", "poster", "failed"}));
        EXPECT_TRUE(port.torrents.empty());
        EXPECT_TRUE(port.film.region.empty());
        EXPECT_EQ(port.why.kind, c.kind);
        EXPECT_FALSE(DescribeLoadFailure(port.why).empty());
    }

    DetailRecorder none;  // no film selected: no request, nothing to explain
    FilmDetailLoader(none);
    // An empty URL clears the fields in the same order but reports no failure.
    EXPECT_EQ(none.calls, (std::vector<std::string>{"film", "torrents", "poster"}));
}

TEST(HomeListFailures, EachFailureHasItsReason)
{
    LoopbackServer server;
    // Atomic because the handler reads it on a server thread while the loop below sets it.
    std::atomic<int> mode{0};
    server.server().Get("/", [&](const httplib::Request&, httplib::Response& res) {
        switch (mode.load()) {
        case 0: res.set_content("<html>another layout</html>", "text/html"); break;
        case 1: res.set_content("", "text/html"); break;
        case 2:
            res.status = 503;
            res.set_content("busy", "text/html");
            break;
        default: res.set_content(PageThatStopsThePatterns(), "text/html");
        }
    });
    server.start();
    struct Case {
        const char* name;
        int mode;
        Text host;
        LoadFailure::Kind kind;
        FetchFailure request;
    };
    const Case cases[] = {
        {"another layout", 0, server.host(), LoadFailure::Kind::LayoutUnknown, FetchFailure::None},
        {"empty page", 1, server.host(), LoadFailure::Kind::EmptyPage, FetchFailure::None},
        {"http 503", 2, server.host(), LoadFailure::Kind::Request, FetchFailure::HttpStatus},
        {"refused", 0, "127.0.0.1:1", LoadFailure::Kind::Request, FetchFailure::Refused},
        {"pattern limit", 3, server.host(), LoadFailure::Kind::PatternLimit, FetchFailure::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mode = c.mode;
        HomeRecorder port;
        HomeListLoader(c.host, port);
        // No failing case hands over any row to either list.
        EXPECT_TRUE(port.hot.empty() && port.fresh.empty());
        EXPECT_EQ(port.failure.kind, c.kind);
        // The request part of the reason tells an HTTP status apart from a refused connection, and
        // it is None when the page itself came but could not be read.
        EXPECT_EQ(port.failure.request.failure, c.request);
    }

    // The user reads the two page failures apart.
    const FetchReport page = {.host = server.host()};
    const Text layout = DescribeLoadFailure(LoadFailure::layoutUnknown(page));
    const Text limit = DescribeLoadFailure(LoadFailure::patternLimit(page));
    EXPECT_NE(limit, layout);
    // rfind(host, 0) == 0 checks that the pattern-limit text starts with the host.
    EXPECT_EQ(limit.rfind(server.host(), 0), 0u);
}

// A line of a megabyte of link openings that never close, in front of a
// sound home page, still gives every row of both lists and their ratings.
TEST(HomeListHostilePage, EveryRowComes)
{
    // With 100 films, the hot list takes kHotDownloadCount of them and the new list the rest. The
    // last new row is film 100.
    constexpr int kFilms = 100;
    LoopbackServer server;
    server.server().Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(GenerateHostileHomePage(kFilms), "text/html; charset=utf-8");
    });
    server.start();
    HomeRecorder port;
    HomeListLoader(server.host(), port);
    EXPECT_FALSE(port.failure.failed());
    ASSERT_EQ(port.hot.size(), kHotDownloadCount);
    ASSERT_EQ(port.fresh.size(), kFilms - kHotDownloadCount);
    const FilmRow& last = port.fresh.back();
    EXPECT_EQ(last.title, Utf8ToGbk(HomePageFilmTitle(kFilms)));
    EXPECT_EQ(last.rating, HomePageFilmRating(kFilms));
    // The row's URL is built on the serving host from the film's id.
    EXPECT_EQ(last.url, "http://" + server.host() + "/subject/" + HomePageFilmId(kFilms) + ".html");
}

TEST_F(DemoSiteTest, TorrentFetchAcceptsOnlyATorrentAndSavesWhole)
{
    const DemoTorrentEntry& entry = DemoTorrents().front();
    const TorrentFetch good = FetchTorrent(demo.host(), entry.filmId, entry.uhash);
    ASSERT_FALSE(good.torrent.empty());
    const TorrentFetch bad = FetchTorrent(demo.host(), entry.filmId, "no-such-uhash");
    // An unknown uhash gives no torrent and a reported failure.
    EXPECT_TRUE(bad.torrent.empty());
    EXPECT_TRUE(bad.failure.failed());

    // A row without id or uhash names no torrent: nothing is posted (a post to
    // this host would fail as a request), and the reason says so; the magnet
    // link the same.
    for (const auto& [id, uhash] : std::vector<std::pair<Text, Text>>{{"", ""}, {entry.filmId, ""}, {"", "abc"}}) {
        const TorrentFetch none = FetchTorrent("127.0.0.1:1", id, uhash);
        EXPECT_TRUE(none.torrent.empty());
        EXPECT_EQ(none.failure.kind, LoadFailure::Kind::NotATorrent);
        EXPECT_EQ(DescribeLoadFailure(none.failure), Utf8ToGbk("这一行不是种子文件"));
        EXPECT_EQ(FetchMagnetLink("127.0.0.1:1", id, uhash).failure.kind, LoadFailure::Kind::NotATorrent);
    }

    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("a.torrent")).toStdString();
    {
        // The braces close the stream, so "old" is on disk before the save.
        std::ofstream(path) << "old";
    }
    // A save into a folder that does not exist fails.
    EXPECT_FALSE(SaveFileWhole(dir.filePath(QStringLiteral("missing/a.torrent")).toStdString(), good.torrent));
    EXPECT_TRUE(SaveFileWhole(path, good.torrent));
    std::ifstream in(path, std::ios::binary);
    // The file read back is exactly the torrent, with none of the old content left over.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), good.torrent);
}

}  // namespace

namespace {

TEST(PosterCacheTest, KeepsWholeImagesAndNeverHandsOutAWrongOne)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    PosterCache cache(folder);
    const Text a = "http://site/a.jpg", b = "http://site/b.jpg";
    // An empty cache finds nothing.
    EXPECT_TRUE(cache.find(a).empty());
    cache.store(a, "image-a");
    cache.store(b, "image-b");
    EXPECT_EQ(cache.find(a), "image-a");
    EXPECT_EQ(cache.find(b), "image-b");

    // Damage on disk: a truncated entry, and b's entry copied over a's name.
    std::vector<std::filesystem::path> files;
    for (const auto& f : std::filesystem::directory_iterator(folder))
        files.push_back(f.path());
    // Each stored URL has one file.
    ASSERT_EQ(files.size(), 2u);
    cache.store(a, "image-a");
    // directory_iterator gives no set order, so files[0] may belong to either URL. Whichever it
    // is, it is shortened and then overwritten with the other URL's entry.
    std::filesystem::resize_file(files[0], std::filesystem::file_size(files[0]) - 1);
    std::filesystem::copy_file(files[1], files[0], std::filesystem::copy_options::overwrite_existing);
    // Whichever file was a's now holds b's entry or a shortened one: never a wrong image.
    const Bytes fromA = cache.find(a), fromB = cache.find(b);
    EXPECT_TRUE(fromA.empty() || fromA == "image-a");
    EXPECT_TRUE(fromB.empty() || fromB == "image-b");

    // An empty folder turns the cache off: stores are dropped and finds come back empty.
    PosterCache off("");
    off.store(a, "x");
    EXPECT_TRUE(off.find(a).empty());
}

TEST(PosterCacheTest, StaysWithinItsSizeDroppingTheOldestFirst)
{
    QTemporaryDir dir;
    // The cache limit is 3000 bytes, and ten entries of 1000 bytes each are stored.
    PosterCache cache(dir.path().toStdString(), 3000);
    for (int i = 0; i < 10; ++i) {
        cache.store("http://site/" + std::to_string(i), std::string(1000, 'x'));
        std::this_thread::sleep_for(5ms);  // distinct times of use
    }
    std::uint64_t total = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir.path().toStdString()))
        total += f.file_size();
    // The size counted is that of the files on disk, whatever each entry adds to its 1000 bytes.
    EXPECT_LE(total, 3000u);
    EXPECT_FALSE(cache.find("http://site/9").empty());
    // The newest entry stays, and the oldest has been dropped to keep within the limit.
    EXPECT_TRUE(cache.find("http://site/0").empty());
}

TEST(PosterCacheTest, ACachedPosterNeedsNoRequestAndOnlyPicturesAreKept)
{
    LoopbackServer site;
    std::atomic<int> posterRequests{0};
    std::atomic<bool> serveHtml{false};
    const Bytes jpeg = DemoFile("poster/23051.jpg");
    ASSERT_FALSE(jpeg.empty());
    site.server().Get(R"(/poster/(\d)\.jpg)", [&](const httplib::Request&, httplib::Response& res) {
        // Counts each poster request the site receives.
        ++posterRequests;
        if (serveHtml)
            res.set_content("<html>not found</html>", "text/html");
        else
            res.set_content(jpeg, "image/jpeg");
    });
    // Each subject page names its poster on the same host, by the same single digit.
    site.server().Get(R"(/subject/(\d)\.html)", [&](const httplib::Request& req, httplib::Response& res) {
        res.set_content("<div class=\"poster\"><img src=\"http://" + site.host() + "/poster/" + req.matches[1].str() +
                            ".jpg\" /></div>",
                        "text/html; charset=utf-8");
    });
    site.start();
    QTemporaryDir dir;
    PosterCache cache(dir.path().toStdString());
    // Each load uses a new recorder but the same cache, so only the cache carries anything from
    // one load to the next.
    const auto load = [&](const char* film) {
        DetailRecorder port;
        port.cache = &cache;
        port.url = site.url(std::string("/subject/") + film + ".html");
        FilmDetailLoader(port);
        return port.poster;
    };
    EXPECT_EQ(load("1"), jpeg);
    EXPECT_EQ(load("1"), jpeg);
    // The second load of film 1 took its poster from the cache, so the site saw one poster
    // request.
    EXPECT_EQ(posterRequests.load(), 1);

    serveHtml = true;  // an error page in place of a picture is never kept
    load("2");
    load("2");
    // Film 2's HTML was not kept, so both of its loads asked the site again: 1 + 2 = 3 requests in
    // all.
    EXPECT_EQ(posterRequests.load(), 3);
}

}  // namespace

// The subtitle search and download without any window: a test port against a
// loopback subtitle site, the requests they make, what reaches the port, and
// every way a download can end without an archive.
#include "companions/SubtitleDownload.h"
#include "companions/SubtitleSearch.h"
#include "net/InetFetch.h"
#include "support/LoopbackServer.h"
#include "support/RawSocketServer.h"
#include "text/Encodings.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

namespace {

// Content type of every HTML page served in these tests.
constexpr const char* kHtml = "text/html; charset=utf-8";
// Archive bytes that begin with "PK"; the download route below serves such bodies as octet-stream
// and any other body as HTML.
const std::string kArchive = std::string("PK\x03\x04\x14\x00\x00\x00", 8) + "demo.srt...";

// One search result row: the detail link carries the page id, the title appears in both the title
// attribute and the bold text, and the download count follows an empty span.
std::string ResultItem(const std::string& id, const std::string& title, const std::string& count)
{
    return "<tr><td><a href=\"/detail/" + id + ".html\" target=\"_blank\" title=\"" + title + "\"><b>" + title +
           "</b></a></td><td><span></span>" + count + "</td></tr>\n";
}

// Three results in site order; the rows are expected to keep this order.
const std::string kThreeResults = "<table>\n" + ResultItem("101", "沙漠里的钢琴.中英双字", "1532") +
                                  ResultItem("102", "A.Piano.in.the.Desert 简体", "867") +
                                  ResultItem("103", "沙漠里的钢琴 英文", "45") + "</table>";

struct SearchSeen : SubtitleSearchPort {
    std::vector<std::vector<SubtitleRow>> batches;
    std::vector<LoadFailure> nothing;
    bool addRows(const std::vector<SubtitleRow>& rows) override
    {
        batches.push_back(rows);
        return true;
    }
    void nothingFound(const LoadFailure& why) override { nothing.push_back(why); }
};

// Target of the i-th request, or an empty string when fewer requests came, so a missing request
// fails the comparison instead of indexing out of range.
std::string Target(const LoopbackServer& server, size_t i = 0)
{
    const auto requests = server.requests();
    return i < requests.size() ? requests[i].target : std::string();
}

TEST(SubtitleSearchLoader, SearchesThePlainTitleAndHandsOverOneBatchOfRows)
{
    struct Case {
        const char* name;
        const char* title;  // as a film list holds it
    };
    // Three spellings of one title must give the same query: markup, the &nbsp; entity and
    // surrounding spaces are removed before the title is encoded.
    const Case cases[] = {
        {"plain", "沙漠里的钢琴"},
        {"home-page markup", "<font color=\"#CC0000\">沙漠里的钢琴</font>"},
        {"entity and spaces", " 沙漠里的钢琴&nbsp;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer site;
        site.server().Get(
            "/search", [](const httplib::Request&, httplib::Response& res) { res.set_content(kThreeResults, kHtml); });
        site.start();
        SearchSeen seen;
        // The title goes in as GBK, the form the film list holds it in.
        SubtitleSearch(site.host(), Utf8ToGbk(c.title), seen);

        EXPECT_EQ(Target(site), "/search?q=%E6%B2%99%E6%BC%A0%E9%87%8C%E7%9A%84%E9%92%A2%E7%90%B4");
        ASSERT_EQ(seen.batches.size(), 1u);
        EXPECT_TRUE(seen.nothing.empty());
        const auto& rows = seen.batches[0];
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(GbkToUtf8(rows[0].title), "沙漠里的钢琴.中英双字");
        // pageId is the number from the "/detail/<id>.html" link, and downloads the text after the
        // empty span.
        EXPECT_EQ(rows[0].pageId, "101");
        EXPECT_EQ(rows[0].downloads, "1532");
        EXPECT_EQ(rows[2].pageId, "103");
        EXPECT_EQ(rows[2].downloads, "45");
    }
}

TEST(SubtitleSearchLoader, NothingFoundSaysWhy)
{
    struct Case {
        const char* name;
        int status;
        std::string body;
        LoadFailure::Kind kind;
        FetchFailure failure;
    };
    // Each case ends in exactly one nothingFound call; only "no subtitle for the film" has kind
    // None, an empty result and not a failure, so only the other three are checked for the failing
    // host.
    const Case cases[] = {
        {"no subtitle for the film", 200, "<p>没有找到相关字幕</p>", LoadFailure::Kind::None, FetchFailure::None},
        {"another layout", 200, "<li><a class=\"s\" href=\"/detail/101.html\">沙漠里的钢琴</a></li>",
         LoadFailure::Kind::LayoutUnknown, FetchFailure::None},
        {"empty answer", 200, "", LoadFailure::Kind::EmptyPage, FetchFailure::None},
        {"server error", 500, "<p>服务器错误</p>", LoadFailure::Kind::Request, FetchFailure::HttpStatus},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer site;
        site.server().Get("/search", [&c](const httplib::Request&, httplib::Response& res) {
            res.status = c.status;
            res.set_content(c.body, kHtml);
        });
        site.start();
        SearchSeen seen;
        SubtitleSearch(site.host(), "Echo Valley", seen);
        // The space in the title is sent as %20.
        EXPECT_EQ(Target(site), "/search?q=Echo%20Valley");
        EXPECT_TRUE(seen.batches.empty());
        ASSERT_EQ(seen.nothing.size(), 1u);
        EXPECT_EQ(seen.nothing[0].kind, c.kind);
        EXPECT_EQ(seen.nothing[0].request.failure, c.failure);
        if (c.kind != LoadFailure::Kind::None)
            EXPECT_EQ(seen.nothing[0].request.host, site.host());
    }
}

TEST(SubtitleSearchLoader, ARefusedConnectionIsTheReason)
{
    // Binds a server only to learn a free port, then destroys it, so connecting to that port is
    // refused.
    int closedPort = 0;
    {
        LoopbackServer gone;
        closedPort = gone.port();
    }
    SearchSeen seen;
    SubtitleSearch("127.0.0.1:" + std::to_string(closedPort), "x", seen);
    ASSERT_EQ(seen.nothing.size(), 1u);
    EXPECT_EQ(seen.nothing[0].kind, LoadFailure::Kind::Request);
    EXPECT_EQ(seen.nothing[0].request.failure, FetchFailure::Refused);
    EXPECT_FALSE(DescribeLoadFailure(seen.nothing[0]).empty());
}

// Runs `routine` on a thread of its own under `token`, as a worker does.
template <class F> std::future<void> RunUnder(std::shared_ptr<FetchCancel> token, F routine)
{
    // The token and the routine are captured by value, because the thread can outlive the caller's
    // temporaries; FetchCancelScope installs the token on the worker thread itself.
    return std::async(std::launch::async, [token, routine]() mutable {
        FetchCancelScope scope(token);
        routine();
    });
}

TEST(SubtitleSearchLoader, ACancelledSearchEndsItsStalledRequestAndTellsNothing)
{
    RawSocketServer silent;  // accepts and never answers
    auto token = std::make_shared<FetchCancel>();
    SearchSeen seen;
    auto run = RunUnder(token, [&] { SubtitleSearch(silent.host(), "x", seen); });
    ASSERT_TRUE(silent.waitForRequests(1, std::chrono::seconds(10)));
    token->cancel();
    run.get();  // returns: the request ended with the cancel, not with a time-out
    EXPECT_TRUE(seen.batches.empty());
    EXPECT_TRUE(seen.nothing.empty());
}

// `confirm` is the answer chooseTarget gives, `asked` counts the questions, and `onAsk` lets a
// test inspect the site's requests at the moment the user is asked.
struct DownloadSeen : SubtitleDownloadPort {
    bool confirm = true;
    int asked = 0;
    std::vector<Bytes> saved;
    std::vector<LoadFailure> failures;
    std::function<void()> onAsk;
    bool chooseTarget() override
    {
        ++asked;
        if (onAsk)
            onAsk();
        return confirm;
    }
    void save(const Bytes& archive) override { saved.push_back(archive); }
    void failed(const LoadFailure& why) override { failures.push_back(why); }
};

// A subtitle site whose page 101 links "/download/101/a.rar" and whose
// archive answer is given by the test.
class SubtitleDownloadLoader : public testing::Test {
protected:
    // The page and archive are captured by value because the handlers run on the server's threads
    // after serve returns; any numeric page id gets the page, and any download path gets the
    // archive.
    void serve(int pageStatus, std::string page, int archiveStatus, std::string archive)
    {
        site.server().Get(R"(/detail/(\d+)\.html)", [=](const httplib::Request&, httplib::Response& res) {
            res.status = pageStatus;
            res.set_content(page, kHtml);
        });
        site.server().Get(R"(/download/(.*))", [=](const httplib::Request&, httplib::Response& res) {
            res.status = archiveStatus;
            res.set_content(archive, archive.rfind("PK", 0) == 0 ? "application/octet-stream" : kHtml);
        });
        site.start();
    }
    std::vector<std::string> targets() const
    {
        std::vector<std::string> all;
        for (const auto& r : site.requests())
            all.push_back(r.target);
        return all;
    }

    // The link after "/download/" gives the tail "101/a.rar" that FindSubtitleArchive is expected
    // to return.
    const std::string linkPage = "<h1>沙漠里的钢琴</h1><a href=\"/download/101/a.rar\">下载字幕</a>";
    LoopbackServer site;
};

TEST_F(SubtitleDownloadLoader, ConfirmedDownloadHandsOverTheArchiveBytes)
{
    serve(200, linkPage, 200, kArchive);
    DownloadSeen seen;
    // In one call: fetch the detail page, ask the user, fetch the archive, and hand its bytes to
    // save.
    SubtitleDownload(site.host(), "101", seen);
    EXPECT_EQ(targets(), (std::vector<std::string>{"/detail/101.html", "/download/101/a.rar"}));
    EXPECT_EQ(seen.asked, 1);
    ASSERT_EQ(seen.saved.size(), 1u);
    EXPECT_EQ(seen.saved[0], kArchive);
    EXPECT_TRUE(seen.failures.empty());

    // Taken in two halves: the same two requests, the same bytes.
    const SubtitleArchiveLink link = FindSubtitleArchive(site.host(), "101");
    EXPECT_EQ(link.tail, "101/a.rar");
    const SubtitleArchiveFetch fetched = FetchSubtitleArchive(site.host(), link.tail);
    EXPECT_EQ(fetched.archive, kArchive);
    EXPECT_FALSE(fetched.failure.failed());
    EXPECT_EQ(targets(), (std::vector<std::string>{"/detail/101.html", "/download/101/a.rar", "/detail/101.html",
                                                   "/download/101/a.rar"}));
}

TEST_F(SubtitleDownloadLoader, TheArchiveIsFetchedOnlyAfterTheUserConfirms)
{
    serve(200, linkPage, 200, kArchive);
    DownloadSeen seen;
    seen.onAsk = [&] {
        // When the user is asked, only the detail page has been requested, so no archive is
        // fetched before the user agrees.
        EXPECT_EQ(targets(), std::vector<std::string>{"/detail/101.html"});
    };
    // Declining ends the download quietly: no archive request, no save and no failure.
    seen.confirm = false;
    SubtitleDownload(site.host(), "101", seen);
    EXPECT_EQ(seen.asked, 1);
    EXPECT_EQ(targets(), std::vector<std::string>{"/detail/101.html"});
    EXPECT_TRUE(seen.saved.empty());
    EXPECT_TRUE(seen.failures.empty());
}

struct FailureCase {
    const char* name;
    int pageStatus;
    std::string page;
    int archiveStatus;
    std::string archive;
    // Being asked also means a link was found, so the archive was requested as well.
    bool asked;  // whether the user is asked before it fails
    LoadFailure::Kind kind;
};

// Lets gtest print a failing case by its name instead of by its bytes.
void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

class SubtitleDownloadFailures : public SubtitleDownloadLoader, public testing::WithParamInterface<FailureCase> {};

TEST_P(SubtitleDownloadFailures, NothingIsHandedOverToBeSaved)
{
    const FailureCase& c = GetParam();
    serve(c.pageStatus, c.page, c.archiveStatus, c.archive);
    DownloadSeen seen;
    SubtitleDownload(site.host(), "101", seen);
    EXPECT_EQ(seen.asked, c.asked ? 1 : 0);
    EXPECT_TRUE(seen.saved.empty());
    ASSERT_EQ(seen.failures.size(), 1u);
    EXPECT_EQ(seen.failures[0].kind, c.kind);
    // Without a link no archive is asked for.
    EXPECT_EQ(targets().size(), c.asked ? 2u : 1u);

    // The two halves the windows run apart fail alike, with the same requests.
    const SubtitleArchiveLink link = FindSubtitleArchive(site.host(), "101");
    // The tail is empty exactly in the cases where the user is never asked.
    EXPECT_EQ(link.tail.empty(), !c.asked);
    LoadFailure halves = link.failure;
    if (!link.tail.empty()) {
        EXPECT_FALSE(link.failure.failed());
        const SubtitleArchiveFetch fetched = FetchSubtitleArchive(site.host(), link.tail);
        EXPECT_TRUE(fetched.archive.empty());
        halves = fetched.failure;
    }
    EXPECT_EQ(halves.kind, c.kind);
    // The two halves repeat the requests of the single call, so the count doubles.
    EXPECT_EQ(targets().size(), c.asked ? 4u : 2u);
}

const std::string kLink = "<a href=\"/download/101/a.rar\">下载字幕</a>";
INSTANTIATE_TEST_SUITE_P(
    Subtitles, SubtitleDownloadFailures,
    testing::Values(
        FailureCase{"PageMissing", 404, "<p>不存在</p>", 200, kArchive, false, LoadFailure::Kind::Request},
        FailureCase{"PageEmpty", 200, "", 200, kArchive, false, LoadFailure::Kind::EmptyPage},
        FailureCase{"PageWithoutLink", 200, "<p>该字幕已被删除</p>", 200, kArchive, false,
                    LoadFailure::Kind::LayoutUnknown},
        FailureCase{"LinkWithEmptyTail", 200, "<a href=\"/download/\">下载</a>", 200, kArchive, false,
                    LoadFailure::Kind::LayoutUnknown},
        // An archive the site no longer has is gone, not a failed request.
        FailureCase{"ArchiveMissing", 200, kLink, 404, "<p>文件不存在</p>", true, LoadFailure::Kind::SubtitleGone},
        FailureCase{"ArchiveRemoved", 200, kLink, 410, "<p>已删除</p>", true, LoadFailure::Kind::SubtitleGone},
        FailureCase{"ArchiveEmpty", 200, kLink, 200, "", true, LoadFailure::Kind::EmptyPage},
        FailureCase{"ArchiveIsAPage", 200, kLink, 200, "<html><body>文件不存在</body></html>", true,
                    LoadFailure::Kind::LayoutUnknown},
        FailureCase{"ArchiveWithErrorStatus", 200, kLink, 500, kArchive, true, LoadFailure::Kind::Request}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(SubtitleDownloadRefused, AFailedPageEndsBeforeTheUserIsAsked)
{
    DownloadSeen seen;
    // Port 1 on loopback is expected to refuse the connection, so the page request fails before
    // the user is asked.
    SubtitleDownload("127.0.0.1:1", "101", seen);
    EXPECT_EQ(seen.asked, 0);
    ASSERT_EQ(seen.failures.size(), 1u);
    EXPECT_EQ(seen.failures[0].kind, LoadFailure::Kind::Request);
    EXPECT_EQ(seen.failures[0].request.failure, FetchFailure::Refused);
}

TEST(SubtitleDownloadCancel, ACancelledDownloadEndsItsStalledArchiveRequestAndTellsNothing)
{
    // The page links an archive; the archive's request is never answered.
    const std::string page = "<a href=\"/download/7\">x</a>";
    // Canned answers in order: the whole detail page, then an archive answer that promises 100000
    // bytes but sends two, so the archive read stalls.
    RawSocketServer site({"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                              std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page,
                          "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nPK"},
                         false);
    auto token = std::make_shared<FetchCancel>();
    DownloadSeen seen;
    auto run = RunUnder(token, [&] { SubtitleDownload(site.host(), "7", seen); });
    // Two requests mean the user was asked (confirm defaults to true) and the archive request is
    // waiting.
    ASSERT_TRUE(site.waitForRequests(2, std::chrono::seconds(10)));
    token->cancel();
    run.get();
    // The user was asked once, yet the cancel leaves neither a save nor a failure.
    EXPECT_EQ(seen.asked, 1);
    EXPECT_TRUE(seen.saved.empty());
    EXPECT_TRUE(seen.failures.empty());
}

}  // namespace

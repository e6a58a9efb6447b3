// Every loader of the catalogue core against every way a server can fail:
// each run ends within bounded time and memory, adds no row, writes nothing
// and names the right reason.
#include "catalogue/FilmDetailLoader.h"
#include "catalogue/HomeListLoader.h"
#include "catalogue/SiteSearch.h"
#include "catalogue/TorrentDownload.h"
#include "companions/ReviewLoader.h"
#include "companions/SubtitleDownload.h"
#include "companions/SubtitleSearch.h"
#include "net/InetFetch.h"
#include "support/FaultServer.h"
#include "support/TlsLoopbackServer.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Fault = FaultServer::Fault;

// What one loader run produced, whatever its port.
struct Outcome {
    size_t rows = 0;
    bool wrote = false;  // a file would have been written
    LoadFailure why;
    bool told = false;  // the port heard of a failure
};

struct HomeOutcome : HomeListPort {
    Outcome o;
    bool wants(HomeList) override { return true; }
    bool addRows(HomeList, const std::vector<FilmRow>& r) override { return o.rows += r.size(), true; }
    void failed(const LoadFailure& why) override { o.why = why, o.told = true; }
};

struct SearchOutcome : SiteSearchPort {
    Outcome o;
    Text searchText() override { return "x"; }
    bool begin(int) override { return true; }
    bool addRows(int, int, const std::vector<FilmRow>& r) override { return o.rows += r.size(), true; }
    void finished(bool, const LoadFailure& why, const Text&) override { o.why = why, o.told = why.failed(); }
};

struct DetailOutcome : FilmDetailPort {
    Outcome o;
    Text url;
    Bytes poster;
    Text filmUrl() override { return url; }
    bool showFilm(const FilmDetail&) override { return true; }
    bool showTorrents(const std::vector<TorrentRow>& t) override { return o.rows += t.size(), true; }
    bool showPoster(const Bytes& image) override { return poster = image, false; }
    void failed(const LoadFailure& why) override { o.why = why, o.told = true; }
};

struct SubtitleOutcome : SubtitleSearchPort {
    Outcome o;
    bool addRows(const std::vector<SubtitleRow>& r) override { return o.rows += r.size(), true; }
    void nothingFound(const LoadFailure& why) override { o.why = why, o.told = why.failed(); }
};

struct ArchiveOutcome : SubtitleDownloadPort {
    Outcome o;
    bool chooseTarget() override { return true; }
    void save(const Bytes&) override { o.wrote = true; }
    void failed(const LoadFailure& why) override { o.why = why, o.told = true; }
};

struct ReviewOutcome : ReviewPort {
    Outcome o;
    bool addRows(const std::vector<ReviewRow>& r) override { return o.rows += r.size(), true; }
    void failed(const LoadFailure& why) override { o.why = why, o.told = true; }
};

// A loader, the path its first request goes to, and how to run it at a host.
struct Loader {
    const char* name;
    const char* path;
    std::function<Outcome(const Text& host)> run;
};

const std::vector<Loader>& Loaders()
{
    static const std::vector<Loader> loaders = {
        {"home lists", "/",
         [](const Text& host) {
             HomeOutcome p;
             HomeListLoader(host, p);
             return p.o;
         }},
        {"site search", "/s.php",
         [](const Text& host) {
             SearchOutcome p;
             SiteSearch(host, p);
             return p.o;
         }},
        {"film detail", "/subject/1.html",
         [](const Text& host) {
             DetailOutcome p;
             p.url = "http://" + host + "/subject/1.html";
             FilmDetailLoader(p);
             return p.o;
         }},
        {"torrent", "/download1.php",
         [](const Text& host) {
             const TorrentFetch t = FetchTorrent(host, "1", "abc");
             return Outcome{0, !t.torrent.empty(), t.failure, t.failure.failed()};
         }},
        {"subtitle search", "/search",
         [](const Text& host) {
             SubtitleOutcome p;
             SubtitleSearch(host, "Film", p);
             return p.o;
         }},
        {"subtitle archive", "/detail/7.html",
         [](const Text& host) {
             ArchiveOutcome p;
             SubtitleDownload(host, "7", p);
             return p.o;
         }},
        {"reviews", "/jumpto.php",
         [](const Text& host) {
             ReviewOutcome p;
             ReviewLoader(host, host, "5", p);
             return p.o;
         }},
    };
    return loaders;
}

struct FaultCase {
    const char* name;
    FaultServer::Behaviour behaviour;
    bool refused;                       // the loader is pointed at a port nobody listens on
    LoadFailure::Kind kind;             // the reason's kind
    std::vector<FetchFailure> request;  // for Kind::Request: the request's reason (one of); empty: any
    bool slow = false;                  // ends only through a time limit
};

std::vector<FaultCase> FaultCases()
{
    const std::string page = "<html><body>" + std::string(4000, 'x') + "</body></html>";
    return {
        {"refused", FaultServer::Answer("never"), true, LoadFailure::Kind::Request, {FetchFailure::Refused}},
        {"hang-up", FaultServer::Of(Fault::Hangup), false, LoadFailure::Kind::Request, {FetchFailure::CutShort}},
        {"reset mid-body",
         FaultServer::CutAt(Fault::ResetMidBody, page, 100),
         false,
         LoadFailure::Kind::Request,
         {FetchFailure::CutShort, FetchFailure::Other}},
        {"closed mid-body",
         FaultServer::CutAt(Fault::CloseMidBody, page, 100),
         false,
         LoadFailure::Kind::Request,
         {FetchFailure::CutShort}},
        {"stall after head",
         FaultServer::Of(Fault::StallAfterHead, page),
         false,
         LoadFailure::Kind::Request,
         {FetchFailure::StallTimeout, FetchFailure::TotalTimeout},
         true},
        // The stall limit counts from the last byte, so it ends this well
        // before the total limit.
        {"burst then stall",
         FaultServer::StallAfter(FaultServer::Answer(page), 1000),
         false,
         LoadFailure::Kind::Request,
         {FetchFailure::StallTimeout},
         true},
        {"silent",
         FaultServer::Of(Fault::NoAnswer),
         false,
         LoadFailure::Kind::Request,
         {FetchFailure::StallTimeout, FetchFailure::TotalTimeout},
         true},
        {"trickle",
         FaultServer::Trickle(page, 300ms),
         false,
         LoadFailure::Kind::Request,
         {FetchFailure::StallTimeout, FetchFailure::TotalTimeout},
         true},
        // The size limit ends it, or on a slow (sanitizer) build the total time
        // limit comes first: bounded either way.
        {"endless body",
         FaultServer::Of(Fault::Endless, "<html>"),
         false,
         LoadFailure::Kind::Request,
         {FetchFailure::TooLarge, FetchFailure::TotalTimeout}},
        {"huge head", FaultServer::HugeHead(1 << 20), false, LoadFailure::Kind::Request, {}},
        {"redirect loop", FaultServer::Of(Fault::RedirectLoop), false, LoadFailure::Kind::Request, {}},
        {"wrong content", FaultServer::Answer(page), false, LoadFailure::Kind::LayoutUnknown, {}},
        {"server error",
         FaultServer::Answer("<html>500</html>", "text/html", 500),
         false,
         LoadFailure::Kind::Request,
         {FetchFailure::HttpStatus}},
    };
}

long PeakMemoryMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

class LoaderFaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = GetFetchTimeouts();
        SetFetchTimeouts({1000, 1000, 2500});
    }
    void TearDown() override
    {
        SetFetchTimeouts(saved_);
        SetFetchCaBundle({});
    }

private:
    FetchTimeouts saved_;
};

// Every loader in turn against one fault.
void CheckEveryLoader(const FaultCase& fault)
{
    for (const Loader& loader : Loaders()) {
        SCOPED_TRACE(std::string(loader.name) + " / " + fault.name);
        const std::string name = loader.name;
        // The jump page's request keeps its own 30-second phases whatever
        // the program's limits say; its time-outs are proven where that
        // request routine is tested with short ones.
        if (fault.slow && name == "reviews")
            continue;
        FaultServer server;
        server.on(loader.path, fault.behaviour);
        const Text host = fault.refused ? server.refusedHost() : server.host();

        const auto started = std::chrono::steady_clock::now();
        const Outcome outcome = loader.run(host);
        const auto took = std::chrono::steady_clock::now() - started;

        // Bounded: the stall and total limits above, plus slack for a loaded machine.
        EXPECT_LT(took, 15s);
        EXPECT_EQ(outcome.rows, 0u);
        EXPECT_FALSE(outcome.wrote);
        // A search tells a page of another layout from one without results
        // no better than the site does: both are "nothing found", no failure.
        const bool search = name == "site search" || name == "subtitle search";
        if (search && fault.kind == LoadFailure::Kind::LayoutUnknown) {
            EXPECT_FALSE(outcome.told);
            continue;
        }
        EXPECT_TRUE(outcome.told);
        EXPECT_FALSE(DescribeLoadFailure(outcome.why).empty());
        // A file asked for in place of a page: anything but a torrent is "not what was asked".
        const bool fileWanted = name == "torrent";
        if (fault.kind == LoadFailure::Kind::LayoutUnknown && fileWanted)
            EXPECT_EQ(outcome.why.kind, LoadFailure::Kind::WrongContent);
        else
            EXPECT_EQ(outcome.why.kind, fault.kind);
        if (!fault.request.empty() && fault.kind == LoadFailure::Kind::Request)
            EXPECT_NE(std::find(fault.request.begin(), fault.request.end(), outcome.why.request.failure),
                      fault.request.end())
                << static_cast<int>(outcome.why.request.failure);
    }
}

TEST_F(LoaderFaultTest, EveryLoaderEndsInTimeWithTheReasonAndNoRow)
{
    // Most faults end only through a time limit: each runs on a thread of its
    // own, so the whole takes about as long as the slowest fault.
    std::vector<std::thread> faults;
    for (const FaultCase& fault : FaultCases())
        faults.emplace_back([fault] { CheckEveryLoader(fault); });
    for (std::thread& fault : faults)
        fault.join();
    // An endless answer ends at the size limit: memory stays far below what
    // reading it to the end would take.
    EXPECT_LT(PeakMemoryMb(), 1024);
}

// A secure address that answers with a redirect to plain http: neither the
// detail page nor a poster the page names is fetched in the clear.
TEST_F(LoaderFaultTest, SecureAddressesRedirectingToPlainHttpAreNotFollowed)
{
    FaultServer plain;
    plain.on("/subject/1.html", FaultServer::Answer("<html>followed</html>"));
    plain.on("/poster/1.jpg", FaultServer::Answer("followed", "image/jpeg"));
    TlsLoopbackServer secure;
    secure.server().Get(".*", [&plain](const httplib::Request& req, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", plain.url(req.path));
    });
    secure.start();
    SetFetchCaBundle(secure.caPemPath());

    DetailOutcome page;
    page.url = secure.url("/subject/1.html");
    FilmDetailLoader(page);
    EXPECT_TRUE(page.o.told);
    EXPECT_EQ(page.o.why.kind, LoadFailure::Kind::Request);
    EXPECT_EQ(page.o.why.request.failure, FetchFailure::RedirectLeavesTls) << DescribeLoadFailure(page.o.why);

    plain.on("/subject/2.html", FaultServer::Answer("<img src=" + secure.url("/poster/1.jpg") + "\">"));
    DetailOutcome poster;
    poster.url = plain.url("/subject/2.html");
    FilmDetailLoader(poster);
    EXPECT_EQ(poster.poster, "");

    EXPECT_EQ(plain.requests(), std::vector<std::string>{"/subject/2.html"});
    EXPECT_EQ(secure.requests().size(), 2u);
}

}  // namespace

// The catalogue over a long link: the demo site (answering at once) behind a
// LatencyProxy, over http and https, at 50 and 200 ms round trips, with kept
// connections and with keeping switched off. Over https the site is reached
// through nghttpx (Http2Front), which speaks HTTP/2 and TLS 1.3 to the
// program as a real site would. Each figure is printed beside its
// floor in round trips (RT):
//   - a 20-page search: one connection set-up (1 RT for TCP, 2 with TLS 1.3),
//     the page-count request, then ceil(20 / 6) rounds of result pages;
//   - opening a film on warm connections: the detail page, then its poster
//     (2 RT);
//   - the home lists at start (cold: set-up and 1 RT) and after a refresh
//     (warm: 1 RT).
//
//   bench_network [--rounds=N]
#include "LatencyProxy.h"
#include "RoundFigures.h"
#include "catalogue/FilmDetailLoader.h"
#include "catalogue/HomeListLoader.h"
#include "catalogue/SiteSearch.h"
#include "demo/DemoCatalogue.h"
#include "demo/DemoPages.h"
#include "demo/DemoSite.h"
#include "net/InetFetch.h"
#include "support/Http2Front.h"
#include "support/LoopbackServer.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

namespace {

using bench::Clock;

constexpr int kPages = 20;
const char kFilm[] = "23051";

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at == std::string::npos) {
        std::fprintf(stderr, "the demo search page no longer holds \"%s\"\n", from.c_str());
        std::exit(2);
    }
    return text.replace(at, from.size(), to);
}

// The demo site, its search stating kPages pages, behind the proxy.
struct Site {
    Site(bool secure, int roundTripMs)
    {
        server = std::make_unique<LoopbackServer>();
        if (secure) {
            front = std::make_unique<Http2Front>(server->port());
            SetFetchCaBundle(front->caPemPath());
        }
        proxy = std::make_unique<bench::LatencyProxy>(secure ? front->port() : server->port(), roundTripMs);
        name = (secure ? "https://127.0.0.1:" : "127.0.0.1:") + std::to_string(proxy->port());
        // Idle connections stay open between the measurements, as a real site's do.
        server->server().set_keep_alive_timeout(5);
        server->server().set_keep_alive_max_count(1000);
        const std::string n = std::to_string(kPages);
        first = Replaced(Replaced(DemoSearchPage(demo::kThreePageKeyword, 0), "<b>3</b>页", "<b>" + n + "</b>页"),
                         "共3页", "共" + n + "页");
        result = DemoSearchPage(demo::kThreePageKeyword, 1);
        server->server().Get("/s.php", [this](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.has_param("PageNo") ? result : first, "text/html; charset=utf-8");
        });
        ServeDemoSite(server->server(), name);
        server->start();
    }
    ~Site()
    {
        // Closes the kept connections, so the server need not wait for them.
        SetFetchKeepConnections(false);
        proxy.reset();
    }

    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<Http2Front> front;  // over https: between the proxy and the server
    std::unique_ptr<bench::LatencyProxy> proxy;
    Text name;
    std::string first, result;
};

class Search : public SiteSearchPort {
public:
    int rows = 0;
    bool ok = false;
    Text searchText() override { return demo::kThreePageKeyword; }
    bool begin(int) override { return true; }
    bool addRows(int, int, const std::vector<FilmRow>& r) override
    {
        rows += static_cast<int>(r.size());
        return true;
    }
    void finished(bool foundAny, const LoadFailure&, const Text&) override { ok = foundAny; }
};

class Film : public FilmDetailPort {
public:
    explicit Film(const Text& site) : url_(FilmDetailUrl(site, kFilm)) {}
    bool ok = true, poster = false;
    Text filmUrl() override { return url_; }
    bool showFilm(const FilmDetail&) override { return true; }
    bool showTorrents(const std::vector<TorrentRow>&) override { return true; }
    bool showPoster(const Bytes& image) override
    {
        poster = !image.empty();
        return true;
    }
    void failed(const LoadFailure&) override { ok = false; }

private:
    Text url_;
};

class Home : public HomeListPort {
public:
    int rows = 0;
    bool ok = true;
    bool wants(HomeList) override { return true; }
    bool addRows(HomeList, const std::vector<FilmRow>& r) override
    {
        rows += static_cast<int>(r.size());
        return true;
    }
    void failed(const LoadFailure&) override { ok = false; }
};

template <typename Work> double Timed(Work work)
{
    const Clock::time_point start = Clock::now();
    const bool ok = work();
    return ok ? bench::MsBetween(start, Clock::now()) : 0.0;
}

// Drops every kept connection; keeping stays as `keep`.
void Cold(bool keep)
{
    SetFetchKeepConnections(false);
    SetFetchKeepConnections(keep);
}

struct Figures {
    bench::Series search, film, homeCold, homeWarm;
};

void Measure(Site& site, bool keep, Figures& f)
{
    Cold(keep);
    f.homeCold.add(Timed([&] {
        Home home;
        HomeListLoader(site.name, home);
        return home.ok && home.rows > 0;
    }));
    f.homeWarm.add(Timed([&] {
        Home home;
        HomeListLoader(site.name, home);
        return home.ok && home.rows > 0;
    }));
    Film warmUp(site.name);
    FilmDetailLoader(warmUp);
    f.film.add(Timed([&] {
        Film film(site.name);
        FilmDetailLoader(film);
        return film.ok && film.poster;
    }));
    Cold(keep);
    f.search.add(Timed([&] {
        Search search;
        SiteSearch(site.name, search);
        return search.ok && search.rows == kPages * demo::kResultsPerPage;
    }));
}

void Print(const char* what, const bench::Series& on, const bench::Series& off, double floorTrips, int roundTripMs)
{
    const double floorMs = floorTrips * roundTripMs;
    std::printf("  %-22s kept %7.0f ms  off %7.0f ms  floor %4.1f RT = %5.0f ms  kept/floor %.2f  off/kept %.2f\n",
                what, on.median(), off.median(), floorTrips, floorMs, on.median() / floorMs,
                off.median() / on.median());
}

int IntOption(int argc, char** argv, const char* name, int fallback)
{
    const size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], name, length) == 0)
            return std::atoi(argv[i] + length);
    return fallback;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = std::max(1, IntOption(argc, argv, "--rounds=", 3));
    SetFetchTimeouts({20000, 20000});
    std::printf("median over %d rounds; RT = round trip; a new connection costs 1 RT (http) or 2 RT (https)\n", rounds);
    bench::PrintLoad("at start");
    const int searchRounds = (kPages + kSearchPagesAhead - 1) / kSearchPagesAhead;
    for (const bool secure : {false, true}) {
        for (const int rtt : {50, 200}) {
            Site site(secure, rtt);
            Figures on, off;
            for (int r = 0; r < rounds; ++r) {
                Measure(site, true, on);
                Measure(site, false, off);
            }
            const double setUp = secure ? 2 : 1;
            std::printf("%s, %d ms round trips (%d connections made", secure ? "https, HTTP/2" : "http", rtt,
                        site.proxy->connections());
            if (secure) {
                // Over TLS: how many of them resumed an earlier session
                // (only kept connections may), and how many requests went
                // out as HTTP/2.
                std::set<int> all, resumed;
                size_t h2 = 0;
                const auto log = site.front->log();
                for (const auto& e : log) {
                    all.insert(e.remotePort);
                    if (e.resumed)
                        resumed.insert(e.remotePort);
                    h2 += e.protocol == "h2";
                }
                std::printf(", %zu of them resumed a TLS session; %zu of %zu requests HTTP/2", resumed.size(), h2,
                            log.size());
            }
            std::printf(")\n");
            Print("search, 20 pages", on.search, off.search, setUp + 1 + searchRounds, rtt);
            Print("film, warm", on.film, off.film, 2, rtt);
            Print("home lists, cold", on.homeCold, off.homeCold, setUp + 1, rtt);
            Print("home lists, warm", on.homeWarm, off.homeWarm, 1, rtt);
        }
    }
    bench::PrintLoad("at end");
    SetFetchKeepConnections(true);
    SetFetchCaBundle({});
    return 0;
}

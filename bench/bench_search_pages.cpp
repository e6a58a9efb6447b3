// The site search as the user waits for it: from the search button to the
// last result row in "搜索结果", through the real main window, against a
// loopback site that takes 100 ms over every answer (the first one states the
// page count: 20, then 5; each result page lists four films).
//
// The floor, taken in the same rounds, is one answer: a single request to the
// same site with the same delay. A search that fetched one page after another
// needs at least pages + 1 answers; one that keeps six pages in flight needs
// 1 + pages / 6, rounded up.
//
//   bench_search_pages [--rounds=N] [--delay-ms=MS]
#include "WindowRounds.h"
#include "app/lists/ReportList.h"
#include "app/runs/Workers.h"
#include "app/startup/Velmora.h"
#include "app/windows/MainWindow.h"
#include "demo/DemoCatalogue.h"
#include "demo/DemoPages.h"
#include "support/LoopbackServer.h"

#include "catalogue/SiteConfig.h"

#include <QLineEdit>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

using bench::Clock;

constexpr int kRowsPerPage = demo::kResultsPerPage;

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at == std::string::npos) {
        std::fprintf(stderr, "the demo search page no longer holds \"%s\"\n", from.c_str());
        std::exit(2);
    }
    return text.replace(at, from.size(), to);
}

// The demo site's search pages for a three-page keyword, with the first
// answer stating `pages` pages and every result page listing the same four films.
class SlowSearchSite {
public:
    explicit SlowSearchSite(int delayMs) : delayMs_(delayMs)
    {
        firstTemplate_ = DemoSearchPage(demo::kThreePageKeyword, 0);
        resultPage_ = DemoSearchPage(demo::kThreePageKeyword, 1);
        server_.server().Get("/s.php", [this](const httplib::Request& req, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_));
            res.set_content(req.has_param("PageNo") ? resultPage_ : firstPage(pages_), "text/html; charset=utf-8");
        });
        server_.start();
    }

    void setPages(int pages) { pages_ = pages; }
    Text host() const { return server_.host(); }
    int port() const { return server_.port(); }

private:
    std::string firstPage(int pages) const
    {
        const std::string n = std::to_string(pages);
        return Replaced(Replaced(firstTemplate_, "<b>3</b>页", "<b>" + n + "</b>页"), "共3页", "共" + n + "页");
    }

    int delayMs_;
    std::atomic<int> pages_{20};
    std::string firstTemplate_;
    std::string resultPage_;
    LoopbackServer server_;
};

double OneAnswerMs(int port)
{
    httplib::Client client("127.0.0.1", port);
    const Clock::time_point start = Clock::now();
    const auto answer = client.Get("/s.php?q=x&PageNo=1");
    const Clock::time_point end = Clock::now();
    return answer && answer->status == 200 ? bench::MsBetween(start, end) : 0.0;
}

// One search through the window; milliseconds to the last row, 0 when it
// did not come.
double SearchMs(MainWindow& window, SlowSearchSite& site, int pages)
{
    site.setPages(pages);
    ReportList* results = window.filmList(2);
    const int expected = pages * kRowsPerPage;
    bench::Moment allRows([results, expected] { return results->rowCount() >= expected; });
    QObject::connect(results->model(), &QAbstractItemModel::rowsInserted, &allRows, [&allRows] { allRows.check(); });

    const Clock::time_point start = Clock::now();
    window.search();
    const bool done = bench::RunUntil([&] { return allRows.reached(); }, 60000);
    // The run ends after its last row; the next search starts on a quiet site.
    bench::RunUntil([] { return RunningWorkerCount() == 0; }, 10000);
    return done && results->rowCount() == expected ? bench::MsBetween(start, allRows.at()) : 0.0;
}

int IntOption(int argc, char** argv, const char* name, int fallback)
{
    const size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], name, length) == 0)
            return std::atoi(argv[i] + length);
    }
    return fallback;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = std::max(1, IntOption(argc, argv, "--rounds=", 5));
    const int delayMs = std::max(0, IntOption(argc, argv, "--delay-ms=", 100));
    bench::ChooseWindowPlatform();
    QApplication app(argc, argv);
    Velmora velmora;

    SlowSearchSite site(delayMs);
    SetSiteHosts({site.host(), site.host(), site.host()});
    MainWindow window;
    window.show();
    window.searchBox()->setText(QString::fromUtf8(demo::kThreePageKeyword));

    std::printf("platform %s; %d ms per answer; %d rounds of: one answer, 20 pages, 5 pages\n",
                qgetenv("QT_QPA_PLATFORM").constData(), delayMs, rounds);
    bench::PrintLoad("at start");
    SearchMs(window, site, 2);  // not counted: first connections, first rows

    bench::Series answer, twenty, five, twentyInAnswers, fiveInAnswers;
    int failures = 0;
    for (int round = 0; round < rounds; ++round) {
        const double one = OneAnswerMs(site.port());
        const double t20 = SearchMs(window, site, 20);
        const double t5 = SearchMs(window, site, 5);
        if (one <= 0 || t20 <= 0 || t5 <= 0) {
            ++failures;
            continue;
        }
        answer.add(one);
        twenty.add(t20);
        five.add(t5);
        twentyInAnswers.add(t20 / one);
        fiveInAnswers.add(t5 / one);
    }
    bench::PrintLoad("at end");
    if (answer.empty()) {
        std::printf("no round completed\n");
        return 1;
    }
    std::printf("\nmedian [min .. max] over the rounds\n");
    bench::PrintSeries("one answer (the floor)", answer, "ms");
    bench::PrintSeries("search over 20 pages, to the last row", twenty, "ms");
    bench::PrintSeries("  the same in answers", twentyInAnswers, "answers", 2);
    bench::PrintSeries("search over 5 pages, to the last row", five, "ms");
    bench::PrintSeries("  the same in answers", fiveInAnswers, "answers", 2);
    std::printf("\none page after another needs at least 21 and 6 answers; six pages in flight, 5 and 2\n");
    std::printf("failed rounds: %d\n", failures);
    StopAllWorkers();
    return failures == 0 ? 0 : 1;
}

// The detail window as the user waits for it: a film opened from the main
// window's list, against a loopback site that takes 100 ms over every answer
// (the detail page, then the poster). The demo site's fullest film: every
// field, a poster and three torrents.
//
// Times are taken from the click (openFilm) to: the detail text present, the
// torrent rows present and painted, the poster painted. The site notes when it
// sent the detail page and the poster, so each round also gives the time from
// the page's arrival to the torrent rows, and from the poster's arrival to its
// paint, which do not depend on the delay.
//
//   bench_detail [--rounds=N] [--delay-ms=MS]
#include "WindowRounds.h"
#include "app/lists/ReportList.h"
#include "app/runs/Workers.h"
#include "app/startup/Velmora.h"
#include "app/windows/DetailWindow.h"
#include "app/windows/MainWindow.h"
#include "demo/DemoCatalogue.h"
#include "demo/DemoPages.h"
#include "demo/DemoSite.h"
#include "support/LoopbackServer.h"

#include "catalogue/SiteConfig.h"

#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

using bench::Clock;

// The demo site's detail pages and posters, each answered after the delay.
// Remembers when it sent the last detail page and the last poster.
class SlowDetailSite {
public:
    explicit SlowDetailSite(int delayMs) : delayMs_(delayMs)
    {
        server_.server().Get(R"(/subject/(\d+)\.html)", [this](const httplib::Request& req, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_));
            res.set_content(DemoDetailPage(req.matches[1].str(), server_.host()), "text/html; charset=utf-8");
            note(pageSent_);
        });
        server_.server().Get(R"(/poster/(\d+)\.jpg)", [this](const httplib::Request& req, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_));
            res.set_content(DemoFile("poster/" + req.matches[1].str() + ".jpg"), "image/jpeg");
            note(posterSent_);
        });
        server_.start();
    }

    Text host() const { return server_.host(); }
    Clock::time_point pageSent() const { return read(pageSent_); }
    Clock::time_point posterSent() const { return read(posterSent_); }
    void forget()
    {
        std::lock_guard lock(mutex_);
        pageSent_ = posterSent_ = {};
    }

private:
    void note(Clock::time_point& at)
    {
        std::lock_guard lock(mutex_);
        at = Clock::now();
    }
    Clock::time_point read(const Clock::time_point& at) const
    {
        std::lock_guard lock(mutex_);
        return at;
    }

    int delayMs_;
    mutable std::mutex mutex_;
    Clock::time_point pageSent_{};
    Clock::time_point posterSent_{};
    LoopbackServer server_;
};

struct Round {
    bool ok = false;
    double text = 0, rows = 0, rowsPainted = 0, poster = 0;  // from the click
    double rowsAfterPage = 0;                                // page sent to rows present
    double posterAfterSent = 0;                              // poster sent to poster painted
};

bool PosterShown(DetailWindow* window)
{
    return !window->poster()->pixmap().isNull();
}

void CloseDetailWindow()
{
    if (DetailWindow* window = Velmora::get().detailWindow())
        window->close();
    bench::RunUntil(
        [] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return Velmora::get().detailWindow() == nullptr && RunningWorkerCount() == 0;
        },
        10000);
}

// Opens the film in a new detail window, waits for everything, closes it.
Round OpenOnce(MainWindow& main, SlowDetailSite& site, int torrents)
{
    site.forget();
    const Clock::time_point start = Clock::now();
    main.openFilm();
    DetailWindow* window = Velmora::get().detailWindow();
    Round round;
    if (!window)
        return round;
    ReportList* list = window->torrentList();
    bench::Moment text([window] { return !window->detailText()->toPlainText().isEmpty(); });
    bench::Moment rows([list, torrents] { return list->rowCount() >= torrents; });
    bench::Moment rowsPainted([list, torrents] { return list->rowCount() >= torrents; });
    bench::Moment poster([window] { return PosterShown(window); });
    QObject::connect(window->detailText(), &QPlainTextEdit::textChanged, &text, [&text] { text.check(); });
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, &rows, [&rows] { rows.check(); });
    rowsPainted.watch(list->viewport());
    poster.watch(window->poster());
    text.check();
    rows.check();

    const bool done = bench::RunUntil(
        [&] { return text.reached() && rows.reached() && rowsPainted.reached() && poster.reached(); }, 10000);
    const Clock::time_point pageSent = site.pageSent();
    const Clock::time_point posterSent = site.posterSent();
    if (done && pageSent != Clock::time_point{} && posterSent != Clock::time_point{}) {
        round.ok = true;
        round.text = bench::MsBetween(start, text.at());
        round.rows = bench::MsBetween(start, rows.at());
        round.rowsPainted = bench::MsBetween(start, rowsPainted.at());
        round.poster = bench::MsBetween(start, poster.at());
        round.rowsAfterPage = bench::MsBetween(pageSent, rows.at());
        round.posterAfterSent = bench::MsBetween(posterSent, poster.at());
    }
    CloseDetailWindow();
    return round;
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
    const int rounds = std::max(1, IntOption(argc, argv, "--rounds=", 15));
    const int delayMs = std::max(0, IntOption(argc, argv, "--delay-ms=", 100));
    bench::ChooseWindowPlatform();
    QApplication app(argc, argv);
    Velmora velmora;

    SlowDetailSite site(delayMs);
    SetSiteHosts({site.host(), site.host(), site.host()});
    MainWindow main;
    main.show();
    ReportList* films = main.filmList(0);
    const int row = films->appendRow();
    films->setCell(row, kFilmLink, "http://" + site.host() + "/subject/" + demo::kFullFilm + ".html");
    films->selectRow(row);
    main.setCurrentPage(0);

    std::printf("platform %s; %d ms per answer; %d rounds\n", qgetenv("QT_QPA_PLATFORM").constData(), delayMs, rounds);
    bench::PrintLoad("at start");

    // Not counted: learns how many torrent rows the film has, once all is in.
    main.openFilm();
    DetailWindow* first = Velmora::get().detailWindow();
    int torrents = 0;
    if (first) {
        bench::RunUntil([first] { return PosterShown(first); }, 10000);
        bench::RunUntil([] { return RunningWorkerCount() == 0; }, 10000);
        torrents = first->torrentList()->rowCount();
    }
    CloseDetailWindow();
    if (torrents == 0) {
        std::printf("the film's torrent rows never came\n");
        return 1;
    }

    bench::Series text, rows, rowsPainted, poster, rowsAfterPage, posterAfterSent;
    int failures = 0;
    for (int i = 0; i < rounds; ++i) {
        const Round round = OpenOnce(main, site, torrents);
        if (!round.ok) {
            ++failures;
            continue;
        }
        text.add(round.text);
        rows.add(round.rows);
        rowsPainted.add(round.rowsPainted);
        poster.add(round.poster);
        rowsAfterPage.add(round.rowsAfterPage);
        posterAfterSent.add(round.posterAfterSent);
    }
    bench::PrintLoad("at end");
    if (text.empty()) {
        std::printf("no round completed\n");
        return 1;
    }
    std::printf("\nmedian [min .. max] over the rounds, %d torrent rows\n", torrents);
    bench::PrintSeries("click to detail text", text, "ms");
    bench::PrintSeries("click to torrent rows in the list", rows, "ms");
    bench::PrintSeries("click to torrent rows painted", rowsPainted, "ms");
    bench::PrintSeries("click to poster painted", poster, "ms");
    bench::PrintSeries("detail page sent to torrent rows in the list", rowsAfterPage, "ms");
    bench::PrintSeries("poster sent to poster painted", posterAfterSent, "ms");
    std::printf("failed rounds: %d\n", failures);
    StopAllWorkers();
    return failures == 0 ? 0 : 1;
}

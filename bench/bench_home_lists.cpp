// Filling the two home lists through the real main window (offscreen unless
// QT_QPA_PLATFORM names another platform), end to end: from the loopback fetch
// of a generated home page to the last row.
// Reports rows per second and the process's peak memory; compare the 1000- and
// 5000-film runs to see how the time grows with the number of rows.
//
// RowMemory reports what a home-list row costs to keep, from 5 000 to 20 000
// rows: the growth of the process's private memory (smaps_rollup's
// Private_Dirty: heap, stacks; clean pages such as the fonts' are left out, as
// the system may drop them at any time) while a window fills its lists with
// 5 000 films and then, the first window kept, a second with 20 000; the
// difference per row, so that each window's own cost cancels out. Freed heap
// goes back to the system before each reading. Each pass runs in a fresh
// process (this program started again), since memory one fill freed makes the
// next one look cheaper; the figures are medians over the passes. heap_KB_per_row
// is the same for the heap in use (mallinfo2), which the allocator's
// leftovers do not blur.
//
// SeenMarks reports what drawing seen films costs a 5 000-film fill: the same
// fill as FillHomeLists/5000, round after round in four ways (the order
// turned every round): without a library, and with a library of 10 000 films
// (FullLibrary.h; no stored home lists) holding the page's 5 000 films, of
// which none, half (2 500) or all were seen. Each fill gets a fresh copy of its
// library, opened before the fill is timed (the fill keeps its list in it on
// a worker, as the program does). seen_half_pct and seen_all_pct
// are the per-round medians of (fill with seen films - fill with none seen) /
// fill with none seen; they are within the noise of a shared machine, so
// mark_pass_pct gives the marking alone: one pass that looks up all 5 000
// rows among the seen films and sets their marks (MarkSeenFilmRows, the work
// a fill does for its rows), timed on the filled lists, as a share of the
// median fill with none seen.
#include "FullLibrary.h"
#include "RoundFigures.h"
#include "app/lists/FilmRows.h"
#include "app/lists/ReportList.h"
#include "app/runs/Workers.h"
#include "app/startup/Velmora.h"
#include "app/windows/MainWindow.h"
#include "library/SqliteDatabase.h"
#include "support/GuiWait.h"
#include "support/HomePageGenerator.h"
#include "support/LoopbackServer.h"
#include "text/Encodings.h"

// Where the site configuration lives has moved within the tree; the benchmark
// builds against either layout.
#if __has_include("catalogue/SiteConfig.h")
#include "catalogue/SiteConfig.h"
#else
#include "app/SiteConfig.h"
#endif

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Serves a generated home page of `films` films on loopback and points the
// program's sites at it.
class HomeSite {
public:
    explicit HomeSite(int films) : page_(GenerateHomePage(films))
    {
        server_.server().Get("/", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(page_, "text/html; charset=utf-8");
        });
        server_.start();
        SetSiteHosts({server_.host(), server_.host(), server_.host()});
    }

private:
    Bytes page_;
    LoopbackServer server_;
};

void FillHomeLists(benchmark::State& state)
{
    const int films = static_cast<int>(state.range(0));
    HomeSite site(films);

    for (auto _ : state) {
        auto window = std::make_unique<MainWindow>();
        window->show();
        QApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        window->created();
        const bool filled = WaitUntil(
            [&] { return window->filmList(0)->rowCount() + window->filmList(1)->rowCount() == films; }, 60000);
        const auto end = std::chrono::steady_clock::now();
        if (!filled)
            state.SkipWithError("the lists were not filled in time");
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        window.reset();
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * films);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

BENCHMARK(FillHomeLists)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The fills of SeenMarks: no library, or one in which none, half or all of
// the page's films were seen.
enum SeenCase { NoLibrary, NoneSeen, HalfSeen, AllSeen, kSeenCases };

// The libraries of SeenMarks, made once; each fill opens a fresh copy, since
// a fill keeps its list in the library it used. All three hold the same films,
// watchlist, downloads and searches: only which films were seen differs.
class SeenLibraries {
public:
    explicit SeenLibraries(int films)
    {
        std::vector<FilmRow> page;
        for (int film = 1; film <= films; ++film)
            page.push_back({Utf8ToGbk(HomePageFilmTitle(film)), HomePageFilmRating(film),
                            "http://example.test/subject/" + HomePageFilmId(film) + ".html"});
        made_ = bench::MakeFullLibrary(path(AllSeen), page) && QFile::copy(path(AllSeen), path(HalfSeen)) &&
                QFile::copy(path(AllSeen), path(NoneSeen)) &&
                // The page's films have ids 10000 + 37 * film, the made-up ones nine digits.
                forget(HalfSeen, "length(film_id) < 9 AND ((CAST(film_id AS INTEGER) - 10000) / 37) % 2 = 1") &&
                forget(NoneSeen, "length(film_id) < 9");
    }
    bool made() const { return made_; }

    // Opens a fresh copy of the library of `seen` in the program (one that
    // keeps nothing for NoLibrary) and waits until it is open.
    bool open(SeenCase seen)
    {
        WindowLibrary& library = Velmora::get().library();
        if (seen == NoLibrary) {
            library.openNone();
            return true;
        }
        const QString copy = folder_.filePath(QStringLiteral("opened.sqlite"));
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(copy + QLatin1String(suffix));
        if (!QFile::copy(path(seen), copy))
            return false;
        library.open(copy);
        return WaitUntil([&] { return library.isOpen() && RunningWorkerCount() == 0; }, 60000) && library.keeps();
    }

private:
    // Takes the films `where` picks off the seen ones of the library of `seen`.
    bool forget(SeenCase seen, const char* where)
    {
        SqliteDatabase db;
        if (db.open(QFile::encodeName(path(seen)).toStdString(), 5000) != SQLITE_OK)
            return false;
        return db.exec(("DELETE FROM seen WHERE " + std::string(where)).c_str()) == SQLITE_OK;
    }

    QString path(SeenCase seen) const { return folder_.filePath(QString::number(seen) + QStringLiteral(".sqlite")); }
    QTemporaryDir folder_;
    bool made_ = false;
};

// One fill of both home lists with `films` films, timed as FillHomeLists
// times it, in ms (-1: not filled in time). `after` then gets the filled
// window, once the workers the fill started have ended.
double TimedFill(int films, const std::function<void(MainWindow&)>& after = {})
{
    auto window = std::make_unique<MainWindow>();
    window->show();
    QApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    window->created();
    const bool filled =
        WaitUntil([&] { return window->filmList(0)->rowCount() + window->filmList(1)->rowCount() == films; }, 60000);
    const auto end = std::chrono::steady_clock::now();
    WaitUntil([] { return RunningWorkerCount() == 0; }, 60000);
    QApplication::processEvents();
    if (filled && after)
        after(*window);
    window.reset();
    QApplication::processEvents();
    return filled ? std::chrono::duration<double, std::milli>(end - start).count() : -1.0;
}

void SeenMarks(benchmark::State& state)
{
    constexpr int kFilms = 5000;
    constexpr int kRounds = 30;
    HomeSite site(kFilms);
    SeenLibraries libraries(kFilms);
    if (!libraries.made()) {
        state.SkipWithError("the libraries could not be made");
        return;
    }
    bench::Series fills[kSeenCases], halfShare, allShare, markPass;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            double ms[kSeenCases] = {};
            for (int i = 0; i < kSeenCases; ++i) {
                const auto seen = static_cast<SeenCase>((round + i) % kSeenCases);
                if (!libraries.open(seen)) {
                    state.SkipWithError("a library could not be opened");
                    return;
                }
                ms[seen] = TimedFill(kFilms, [&](MainWindow& window) {
                    if (seen != AllSeen)
                        return;
                    const auto start = std::chrono::steady_clock::now();
                    MarkSeenFilmRows(window.filmList(0));
                    MarkSeenFilmRows(window.filmList(1));
                    markPass.add(bench::MsBetween(start, std::chrono::steady_clock::now()));
                });
                if (ms[seen] < 0) {
                    state.SkipWithError("the lists were not filled in time");
                    return;
                }
                fills[seen].add(ms[seen]);
            }
            halfShare.add(100.0 * (ms[HalfSeen] - ms[NoneSeen]) / ms[NoneSeen]);
            allShare.add(100.0 * (ms[AllSeen] - ms[NoneSeen]) / ms[NoneSeen]);
        }
    }
    Velmora::get().library().openNone();
    state.counters["fill_ms_no_library"] = fills[NoLibrary].median();
    state.counters["fill_ms_none_seen"] = fills[NoneSeen].median();
    state.counters["fill_ms_half_seen"] = fills[HalfSeen].median();
    state.counters["fill_ms_all_seen"] = fills[AllSeen].median();
    state.counters["seen_half_pct"] = halfShare.median();
    state.counters["seen_all_pct"] = allShare.median();
    state.counters["mark_pass_ms"] = markPass.median();
    state.counters["mark_pass_pct"] = 100.0 * markPass.median() / fills[NoneSeen].median();
}

BENCHMARK(SeenMarks)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr int kFewerRows = 5000;
constexpr int kMoreRows = 20000;
constexpr int kMemoryPasses = 5;
constexpr const char* kMemoryPassOption = "--row-memory-pass";

// Private and heap memory of the process in bytes, once the workers have ended
// and freed heap went back to the system.
struct MemoryReading {
    double privateBytes = 0;
    double heapBytes = 0;
};

MemoryReading ReadMemory()
{
    WaitUntil([] { return RunningWorkerCount() == 0; }, 60000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    malloc_trim(0);
    MemoryReading reading;
    std::ifstream rollup("/proc/self/smaps_rollup");
    for (std::string line; std::getline(rollup, line);) {
        if (line.rfind("Private_Dirty:", 0) == 0)
            reading.privateBytes = std::stod(line.substr(line.find(':') + 1)) * 1024.0;
    }
    const struct mallinfo2 heap = mallinfo2();
    reading.heapBytes = static_cast<double>(heap.uordblks + heap.hblkhd);
    return reading;
}

// One pass, in a process of its own: prints "grown P5 P20 H5 H20", the growth
// of private memory and of the heap in use in bytes while a window filled its
// lists with kFewerRows and another with kMoreRows films.
int RowMemoryPass()
{
    const auto filled = [](int films) {
        auto window = std::make_unique<MainWindow>();
        window->show();
        QApplication::processEvents();
        window->created();
        if (!WaitUntil([&] { return window->filmList(0)->rowCount() + window->filmList(1)->rowCount() == films; },
                       60000))
            window.reset();
        return window;
    };
    {
        HomeSite site(100);
        if (!filled(100))  // fonts, caches and thread pools are in place
            return 1;
    }
    std::vector<std::unique_ptr<MainWindow>> kept;
    double grown[2][2] = {};
    for (int i = 0; i < 2; ++i) {
        const int films = i == 0 ? kFewerRows : kMoreRows;
        HomeSite site(films);
        const MemoryReading before = ReadMemory();
        kept.push_back(filled(films));
        if (!kept.back())
            return 1;
        const MemoryReading after = ReadMemory();
        grown[0][i] = after.privateBytes - before.privateBytes;
        grown[1][i] = after.heapBytes - before.heapBytes;
    }
    std::printf("grown %.0f %.0f %.0f %.0f\n", grown[0][0], grown[0][1], grown[1][0], grown[1][1]);
    std::fflush(stdout);
    return 0;
}

// The line a pass of this program printed, or "" when it failed.
std::string RunMemoryPass()
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return {};
    self[n] = 0;
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    char* args[] = {self, const_cast<char*>(kMemoryPassOption), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, self, &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string line;
    char c = 0;
    while (failed == 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(fds[0]);
    int status = 0;
    if (failed == 0)
        waitpid(pid, &status, 0);
    return failed == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? line : std::string();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void RowMemory(benchmark::State& state)
{
    std::vector<double> privatePerRow, heapPerRow, privateAtFewer, privateAtMore;
    for (auto _ : state) {
        for (int pass = 0; pass < kMemoryPasses; ++pass) {
            double p5 = 0, p20 = 0, h5 = 0, h20 = 0;
            if (std::sscanf(RunMemoryPass().c_str(), "grown %lf %lf %lf %lf", &p5, &p20, &h5, &h20) != 4) {
                state.SkipWithError("a pass did not report");
                return;
            }
            privateAtFewer.push_back(p5);
            privateAtMore.push_back(p20);
            privatePerRow.push_back((p20 - p5) / (kMoreRows - kFewerRows));
            heapPerRow.push_back((h20 - h5) / (kMoreRows - kFewerRows));
        }
    }
    state.counters["KB_at_5000"] = Median(privateAtFewer) / 1024.0;
    state.counters["KB_at_20000"] = Median(privateAtMore) / 1024.0;
    state.counters["KB_per_row"] = Median(privatePerRow) / 1024.0;
    state.counters["KB_per_row_min"] = *std::min_element(privatePerRow.begin(), privatePerRow.end()) / 1024.0;
    state.counters["KB_per_row_max"] = *std::max_element(privatePerRow.begin(), privatePerRow.end()) / 1024.0;
    state.counters["heap_KB_per_row"] = Median(heapPerRow) / 1024.0;
}

BENCHMARK(RowMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    // Offscreen unless the environment names a platform (QT_QPA_PLATFORM=xcb
    // under xvfb-run to pay for real repaints).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool memoryPass = argc == 2 && std::strcmp(argv[1], kMemoryPassOption) == 0;
    // One heap for every thread in a memory pass: what a worker freed then
    // goes back to the system before a reading (the heap a thread of its own
    // gets keeps its free top resident), so readings do not depend on which
    // heap a worker happened to get.
    if (memoryPass)
        mallopt(M_ARENA_MAX, 1);
    QApplication app(argc, argv);
    Velmora velmora;
    if (memoryPass) {
        const int status = RowMemoryPass();
        StopAllWorkers();
        return status;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopAllWorkers();
    return 0;
}

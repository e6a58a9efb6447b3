// Start-up as the user sees it: from starting the program to the hot list
// showing its 60 films, against the floor of a bare Qt program with one empty
// list appearing, and with the user's library against without one. All are
// measured from outside, in fresh processes started in turn round after round
// (the order turned by one every round), so that the ratios of each round are
// taken under the same load.
//
// This program serves the demo site (its home page has 60 hot films) on
// loopback, with no delay, and starts the two children built beside it:
//   bench_startup_bare   a QWidget holding one empty QTreeWidget, shown;
//                        linked with Qt Widgets alone;
//   bench_startup_main   MainWindow shown and created, as the program starts
//                        it, linked with what the program links.
// Each reports when its list's viewport has painted in its final state (for
// MainWindow: holding at least 60 rows) and ends at once (startup/).
//
// MainWindow starts in four ways each round:
//   no library      nothing opened (the first figures);
//   empty library   a library file holding nothing yet;
//   full library    a library file of 10 000 films (all seen, 2 000 on the
//                   watchlist, 500 saved torrents), 1 000 searches and both
//                   home lists as last loaded (FullLibrary.h): start to the
//                   site's 60 hot rows shown, the stored ones they replace
//                   drawn on the way;
//   stored rows     the full library with the site behind a 400 ms round trip
//                   relay: from the window shown to the library's stored hot
//                   rows painted, before the site answers.
// The library files are made once, before the rounds; every start gets a
// fresh copy, since a started program keeps the lists it loaded.
//
// The window platform is the environment's: QT_QPA_PLATFORM when set, else
// xcb when DISPLAY is set (run under xvfb-run for an X server), else offscreen.
//
//   bench_startup [--rounds=N]
#include "FullLibrary.h"
#include "LatencyProxy.h"
#include "RoundFigures.h"
#include "demo/DemoCatalogue.h"
#include "demo/DemoSite.h"
#include "text/Encodings.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using bench::Clock;

long long Nanoseconds(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

struct ChildTimes {
    bool ok = false;
    double toMain = 0;     // spawn to main() entered
    double toApp = 0;      // main() to QApplication made
    double toWindow = 0;   // QApplication to the window made and shown
    double toPainted = 0;  // window made to its list painted in its final state
    double total = 0;      // spawn to painted
    int rows = 0;
};

// The folder this program was started from, with a trailing slash.
std::string OwnFolder()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return "./";
    const std::string self(path, static_cast<size_t>(n));
    return self.substr(0, self.rfind('/') + 1);
}

ChildTimes RunOnce(const std::string& program, const std::vector<std::string>& options)
{
    ChildTimes times;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return times;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);

    std::vector<char*> args{const_cast<char*>(program.c_str())};
    for (const std::string& option : options)
        args.push_back(const_cast<char*>(option.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const Clock::time_point spawned = Clock::now();
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (failed != 0) {
        close(pipeFds[0]);
        return times;
    }

    std::string line;
    char c = 0;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);

    long long entered = 0, appMade = 0, windowMade = 0, painted = 0;
    int rows = 0;
    if (std::sscanf(line.c_str(), "shown %lld %lld %lld %lld %d", &entered, &appMade, &windowMade, &painted, &rows) !=
        5)
        return times;
    const long long start = Nanoseconds(spawned);
    times.ok = true;
    times.toMain = double(entered - start) / 1e6;
    times.toApp = double(appMade - entered) / 1e6;
    times.toWindow = double(windowMade - appMade) / 1e6;
    times.toPainted = double(painted - windowMade) / 1e6;
    times.total = double(painted - start) / 1e6;
    times.rows = rows;
    return times;
}

struct Figures {
    bench::Series total, toMain, toApp, toWindow, toPainted;
    void add(const ChildTimes& t)
    {
        total.add(t.total);
        toMain.add(t.toMain);
        toApp.add(t.toApp);
        toWindow.add(t.toWindow);
        toPainted.add(t.toPainted);
    }
};

const char* OptionValue(int argc, char** argv, const char* name)
{
    const size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], name, length) == 0)
            return argv[i] + length;
    }
    return nullptr;
}

// The demo site's home lists as the program would have kept them: the first
// 60 films hot, the rest new.
void DemoHomeLists(const Text& host, std::vector<FilmRow>& hot, std::vector<FilmRow>& fresh)
{
    for (const DemoFilm& film : DemoFilms()) {
        FilmRow row{Utf8ToGbk(film.title), film.rating, FilmDetailUrl(host, film.id)};
        (hot.size() < 60 ? hot : fresh).push_back(std::move(row));
    }
}

// The library files, made once; each start of the program gets a copy of one.
class LibraryFiles {
public:
    bool make(const Text& host)
    {
        std::vector<FilmRow> hot, fresh;
        DemoHomeLists(host, hot, fresh);
        std::vector<FilmRow> known = hot;
        known.insert(known.end(), fresh.begin(), fresh.end());
        const Clock::time_point start = Clock::now();
        if (!bench::MakeFullLibrary(path("full"), known, hot, fresh) ||
            !bench::MakeFullLibrary(path("empty"), {}, {}, {}, 0))
            return false;
        std::printf(
            "library of %d films (%zu of them on the demo's home lists), %d searches made in %.0f ms: %lld bytes\n",
            bench::kFullLibraryFilms, known.size(), bench::kFullLibrarySearches, bench::MsBetween(start, Clock::now()),
            static_cast<long long>(QFile(path("full")).size()));
        return true;
    }

    // A fresh copy of the "full" or "empty" library, its name as an option
    // of the program.
    std::string copyOf(const char* name)
    {
        const QString copy = path("started");
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(copy + QLatin1String(suffix));
        QFile::copy(path(name), copy);
        return "--library=" + copy.toStdString();
    }

private:
    QString path(const char* name) const { return folder_.filePath(QLatin1String(name) + QLatin1String(".sqlite")); }
    QTemporaryDir folder_;
};

}  // namespace

int main(int argc, char** argv)
{
    const char* roundsText = OptionValue(argc, argv, "--rounds=");
    const int rounds = roundsText ? std::max(1, std::atoi(roundsText)) : 12;

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    DemoSite site;
    if (!site.start()) {
        std::fprintf(stderr, "the demo site could not start\n");
        return 1;
    }
    // The same site a round trip away: the stored rows show before its answer.
    bench::LatencyProxy slowSite(site.port(), 400);
    const std::string bareProgram = OwnFolder() + "bench_startup_bare";
    const std::string mainProgram = OwnFolder() + "bench_startup_main";
    const std::string host = "--host=" + site.host();
    const std::string slowHost = "--host=127.0.0.1:" + std::to_string(slowSite.port());

    std::printf("platform %s%s%s; %d rounds, each start in turn, the order turned every round\n",
                qgetenv("QT_QPA_PLATFORM").constData(), qEnvironmentVariableIsEmpty("DISPLAY") ? "" : ", DISPLAY ",
                qgetenv("DISPLAY").constData(), rounds);
    LibraryFiles libraries;
    if (!libraries.make(site.host())) {
        std::fprintf(stderr, "the library files could not be made\n");
        return 1;
    }
    bench::PrintLoad("at start");

    enum Start { Bare, NoLibrary, EmptyLibrary, FullLibrary, StoredRows, kStarts };
    const auto run = [&](int start) {
        switch (start) {
        case Bare: return RunOnce(bareProgram, {host});
        case NoLibrary: return RunOnce(mainProgram, {host});
        case EmptyLibrary: return RunOnce(mainProgram, {host, libraries.copyOf("empty")});
        case FullLibrary: return RunOnce(mainProgram, {host, libraries.copyOf("full")});
        default: return RunOnce(mainProgram, {slowHost, libraries.copyOf("full"), "--wait=stored"});
        }
    };

    // One round of each first, not counted: the libraries into the page cache.
    for (int start = 0; start < kStarts; ++start) {
        if (!run(start).ok) {
            std::fprintf(stderr, "start %d did not report: build %s and %s beside this program\n", start,
                         bareProgram.c_str(), mainProgram.c_str());
            return 1;
        }
    }

    Figures figures[kStarts];
    bench::Series ratio, fullToEmpty, fullToNone, emptyToNone;
    int failures = 0;
    int fewestRows = 1 << 30;
    for (int round = 0; round < rounds; ++round) {
        ChildTimes times[kStarts];
        bool ok = true;
        for (int i = 0; i < kStarts; ++i) {
            const int start = (round + i) % kStarts;
            times[start] = run(start);
            ok = ok && times[start].ok;
        }
        if (!ok) {
            ++failures;
            continue;
        }
        for (int start = 0; start < kStarts; ++start)
            figures[start].add(times[start]);
        for (int start : {NoLibrary, EmptyLibrary, FullLibrary})
            fewestRows = std::min(fewestRows, times[start].rows);
        ratio.add(times[NoLibrary].total / times[Bare].total);
        fullToEmpty.add(times[FullLibrary].total / times[EmptyLibrary].total);
        fullToNone.add(times[FullLibrary].total / times[NoLibrary].total);
        emptyToNone.add(times[EmptyLibrary].total / times[NoLibrary].total);
    }
    bench::PrintLoad("at end");
    if (ratio.empty()) {
        std::printf("no round completed\n");
        return 1;
    }

    std::printf("\nmedian [min .. max] over the rounds\n");
    bench::PrintSeries("bare Qt window, one empty list: start to shown", figures[Bare].total, "ms");
    bench::PrintSeries("MainWindow: start to 60 hot rows shown", figures[NoLibrary].total, "ms");
    bench::PrintSeries("ratio MainWindow / bare window, per round", ratio, "x", 2);
    std::printf("\nwith the user's library\n");
    bench::PrintSeries("empty library: start to 60 hot rows shown", figures[EmptyLibrary].total, "ms");
    bench::PrintSeries("full library: start to 60 hot rows shown", figures[FullLibrary].total, "ms");
    bench::PrintSeries("ratio full / empty library, per round", fullToEmpty, "x", 2);
    bench::PrintSeries("ratio full / no library, per round", fullToNone, "x", 2);
    bench::PrintSeries("ratio empty / no library, per round", emptyToNone, "x", 2);
    bench::PrintSeries("full library: window shown to stored rows", figures[StoredRows].toPainted, "ms");
    std::printf("\nwhere the time goes, ms: MainWindow (no | empty | full library) | bare window\n");
    const auto row = [&](const char* label, bench::Series Figures::*part) {
        std::printf("  %-32s %8.1f %8.1f %8.1f | %8.1f\n", label, (figures[NoLibrary].*part).median(),
                    (figures[EmptyLibrary].*part).median(), (figures[FullLibrary].*part).median(),
                    (figures[Bare].*part).median());
    };
    row("spawn to main()", &Figures::toMain);
    row("main() to QApplication made", &Figures::toApp);
    row("QApplication to window shown", &Figures::toWindow);
    row("window shown to list painted", &Figures::toPainted);
    std::printf("\nhot rows at the first paint with 60 or more: at least %d; failed rounds: %d\n", fewestRows,
                failures);
    return failures == 0 ? 0 : 1;
}

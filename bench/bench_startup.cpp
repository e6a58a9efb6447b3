// Start-up as the user sees it: from starting the program to the hot list
// showing its 60 films, against the floor of a bare Qt program with one empty
// list appearing. Both are measured from outside, in fresh processes started
// in turn round after round (the order swapped every round), so that the
// ratio of each round is taken under the same load.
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
// The window platform is the environment's: QT_QPA_PLATFORM when set, else
// xcb when DISPLAY is set (run under xvfb-run for an X server), else offscreen.
//
//   bench_startup [--rounds=N]
#include "RoundFigures.h"
#include "demo/DemoSite.h"

#include <QByteArray>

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

ChildTimes RunOnce(const std::string& program, const Text& host)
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

    const std::string hostArg = "--host=" + host;
    std::vector<char*> args{const_cast<char*>(program.c_str()), const_cast<char*>(hostArg.c_str()), nullptr};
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
    const std::string bareProgram = OwnFolder() + "bench_startup_bare";
    const std::string mainProgram = OwnFolder() + "bench_startup_main";

    std::printf("platform %s%s%s; %d rounds, bare and main in turn, order swapped every round\n",
                qgetenv("QT_QPA_PLATFORM").constData(), qEnvironmentVariableIsEmpty("DISPLAY") ? "" : ", DISPLAY ",
                qgetenv("DISPLAY").constData(), rounds);
    bench::PrintLoad("at start");

    // One round of each first, not counted: the libraries into the page cache.
    if (!RunOnce(bareProgram, site.host()).ok || !RunOnce(mainProgram, site.host()).ok) {
        std::fprintf(stderr, "%s or %s did not report: build both beside this program\n", bareProgram.c_str(),
                     mainProgram.c_str());
        return 1;
    }

    Figures bare, main;
    bench::Series ratio;
    int failures = 0;
    int fewestRows = 1 << 30;
    for (int round = 0; round < rounds; ++round) {
        ChildTimes b, m;
        if (round % 2 == 0) {
            b = RunOnce(bareProgram, site.host());
            m = RunOnce(mainProgram, site.host());
        } else {
            m = RunOnce(mainProgram, site.host());
            b = RunOnce(bareProgram, site.host());
        }
        if (!b.ok || !m.ok) {
            ++failures;
            continue;
        }
        bare.add(b);
        main.add(m);
        fewestRows = std::min(fewestRows, m.rows);
        ratio.add(m.total / b.total);
    }
    bench::PrintLoad("at end");
    if (ratio.empty()) {
        std::printf("no round completed\n");
        return 1;
    }

    std::printf("\nmedian [min .. max] over the rounds\n");
    bench::PrintSeries("bare Qt window, one empty list: start to shown", bare.total, "ms");
    bench::PrintSeries("MainWindow: start to 60 hot rows shown", main.total, "ms");
    bench::PrintSeries("ratio MainWindow / bare window, per round", ratio, "x", 2);
    std::printf("\nwhere the time goes (MainWindow | bare window), ms\n");
    const auto row = [](const char* label, const bench::Series& m, const bench::Series& b) {
        std::printf("  %-38s %8.1f | %8.1f\n", label, m.median(), b.median());
    };
    row("spawn to main()", main.toMain, bare.toMain);
    row("main() to QApplication made", main.toApp, bare.toApp);
    row("QApplication to window shown", main.toWindow, bare.toWindow);
    row("window shown to list painted", main.toPainted, bare.toPainted);
    std::printf("\nhot rows at the first paint with 60 or more: at least %d; failed rounds: %d\n", fewestRows,
                failures);
    return failures == 0 ? 0 : 1;
}

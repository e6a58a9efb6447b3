// Filling the two home lists through the real main window (offscreen unless
// QT_QPA_PLATFORM names another platform), end to end: from the loopback fetch
// of a generated home page to the last row.
// Reports rows per second and the process's peak memory; compare the 1000- and
// 5000-film runs to see how the time grows with the number of rows.
#include "app/MainWindow.h"
#include "app/Velmora.h"
#include "app/ReportList.h"
#include "app/Workers.h"
#include "support/GuiWait.h"
#include "support/HomePageGenerator.h"
#include "support/LoopbackServer.h"

// Where the site configuration lives has moved within the tree; the benchmark
// builds against either layout.
#if __has_include("catalogue/SiteConfig.h")
#include "catalogue/SiteConfig.h"
#else
#include "app/SiteConfig.h"
#endif

#include <QApplication>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <memory>

namespace {

void FillHomeLists(benchmark::State& state)
{
    const int films = static_cast<int>(state.range(0));
    const Bytes page = GenerateHomePage(films);
    LoopbackServer server;
    server.server().Get("/", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(page, "text/html; charset=utf-8");
    });
    server.start();
    SetSiteHosts({server.host(), server.host(), server.host()});

    for (auto _ : state) {
        auto window = std::make_unique<MainWindow>();
        window->show();
        QApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        window->created();
        const bool filled = WaitUntil([&] {
            return window->filmList(0)->rowCount() + window->filmList(1)->rowCount() == films;
        }, 60000);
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

BENCHMARK(FillHomeLists)->Arg(100)->Arg(1000)->Arg(5000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // Offscreen unless the environment names a platform (QT_QPA_PLATFORM=xcb
    // under xvfb-run to pay for real repaints).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Velmora velmora;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopAllWorkers();
    return 0;
}

#include "catalogue/HomeListLoader.h"

#include "app/MainWindow.h"
#include "app/ReportList.h"
#include "app/RunSlot.h"
#include "app/SiteConfig.h"
#include "app/WindowThread.h"
#include "app/Workers.h"
#include "catalogue/FilmRowWriter.h"
#include "catalogue/pages/HomePage.h"
#include "web/Encodings.h"
#include "web/InetFetch.h"

#include <array>

namespace {

constexpr size_t kHotDownloads = 60;

RunSlot g_lists[2];

void HomeListLoader(QPointer<MainWindow> window, std::array<uint64_t, 2> runs, Text host)
{
    const Text page = Utf8ToAnsi(InetFetch(HomePageUrl(host), kGet));
    const std::vector<FilmRow> films = ParseHomePage(page, host);

    for (size_t i = 0; i < films.size(); ++i) {
        const int target = i < kHotDownloads ? 0 : 1;
        if (runs[target] == 0)
            continue;
        if (WorkerCancelled())
            return;
        const RowWrite written = AppendFilmRow(window, target, g_lists[target], runs[target], films[i]);
        if (written == RowWrite::WindowGone)
            return;
        if (written == RowWrite::Superseded)
            runs[target] = 0;
        if (runs[0] == 0 && runs[1] == 0)
            return;
    }
}

} // namespace

void StartHomeListLoader(HomeListTarget target)
{
    std::array<uint64_t, 2> runs{};
    if (target != HomeListTarget::NewRecommendations)
        runs[0] = g_lists[0].begin();
    if (target != HomeListTarget::HotDownloads)
        runs[1] = g_lists[1].begin();
    StartWorker([window = QPointer<MainWindow>(MainWindow::instance()), runs, host = CatalogueHost()] {
        HomeListLoader(window, runs, host);
    });
}

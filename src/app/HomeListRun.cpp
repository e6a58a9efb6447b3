/*
 * Runs the home-list loader on a worker and routes each list's rows or failure to MainWindow, with
 * one run id per list. StartHomeListLoader takes fresh ids from the per-list slots. It then either
 * shows a site problem at once or hands the ids to the worker's port, which writes only lists
 * whose id is nonzero.
 */
#include "app/HomeListRun.h"

#include "app/FilmRows.h"
#include "app/GbkQt.h"
#include "app/MainWindow.h"
#include "app/Workers.h"
#include "catalogue/HomeListLoader.h"
#include "catalogue/SiteConfig.h"

#include <array>

namespace {

// Index 0 is the hot-downloads list and 1 is the new-recommendations list; beginning a run on a
// slot supersedes older runs of that list.
RunSlot g_lists[2];

class HomeListsInWindow : public HomeListPort {
public:
    HomeListsInWindow(QPointer<MainWindow> window, std::array<uint64_t, 2> runs)
        : window_(std::move(window)), runs_(runs)
    {
    }

    bool wants(HomeList list) override { return runs_[index(list)] != 0; }

    bool addRows(HomeList list, const std::vector<FilmRow>& rows) override
    {
        const int i = index(list);
        if (runs_[i] == 0 || WorkerCancelled())
            return false;
        if (AppendFilmRows(window_, i, g_lists[i], runs_[i], rows) != RowWrite::Written) {
            // Any result but Written stops this list for the rest of the run; the other list keeps
            // going.
            runs_[i] = 0;
            return false;
        }
        return true;
    }

    void failed(const LoadFailure& why) override
    {
        const QString reason = ToQString(DescribeLoadFailure(why)) + QStringLiteral("\n右键「刷新列表」重试");
        for (int i = 0; i < 2; ++i) {
            // Only lists still live in this run get the failure, with the refresh hint appended.
            if (runs_[i] != 0)
                ShowListFailure(window_, i, g_lists[i], runs_[i], reason);
        }
    }

private:
    static int index(HomeList list) { return list == HomeList::HotDownloads ? 0 : 1; }

    QPointer<MainWindow> window_;
    std::array<uint64_t, 2> runs_;
};

} // namespace

void StartHomeListLoader(HomeListTarget target)
{
    std::array<uint64_t, 2> runs{};
    // Example: HotDownloads gives runs {id, 0}; Both gives two ids.
    if (target != HomeListTarget::NewRecommendations)
        runs[0] = g_lists[0].begin();
    if (target != HomeListTarget::HotDownloads)
        runs[1] = g_lists[1].begin();
    // Sites that cannot be used: no request, the reason where the rows would be.
    if (const QString problem = SiteConfigProblem(); !problem.isEmpty()) {
        for (int i = 0; i < 2; ++i) {
            if (runs[i] != 0)
                ShowListFailure(MainWindow::instance(), i, g_lists[i], runs[i], problem);
        }
        return;
    }
    StartWorker([window = QPointer<MainWindow>(MainWindow::instance()), runs, host = CatalogueHost()] {
        HomeListsInWindow port(window, runs);
        HomeListLoader(host, port);
    });
}

#include "app/SiteSearchRun.h"

#include "app/FilmRows.h"
#include "app/GbkQt.h"
#include "app/MainWindow.h"
#include "app/NoticeWindow.h"
#include "app/ReportList.h"
#include "app/WindowThread.h"
#include "app/Workers.h"
#include "catalogue/SiteConfig.h"
#include "catalogue/SiteSearch.h"

#include <QLineEdit>

namespace {

constexpr int kSearchPage = 2;

RunSlot g_search;
std::shared_ptr<FetchCancel> g_running;  // window thread only

class SearchInWindow : public SiteSearchPort {
public:
    SearchInWindow(QPointer<MainWindow> window, uint64_t run) : window_(std::move(window)), run_(run) {}

    Text searchText() override
    {
        return OnWindowThread(window_, [](MainWindow* w) { return FromQString(w->searchBox()->text()); });
    }

    bool begin(int pages) override
    {
        return OnWindowThread(window_, [&](MainWindow* w) {
            if (!g_search.isCurrent(run_))
                return false;
            ReportList* list = w->filmList(kSearchPage);
            list->deleteAllRows();
            list->setEmptyText({});
            w->setSearchProgress(0, pages);
            return true;
        });
    }

    bool addRows(int pageNo, int pages, const std::vector<FilmRow>& rows) override
    {
        if (WorkerCancelled())
            return false;
        const RowWrite written =
            rows.empty() ? RowWrite::Written : AppendFilmRows(window_, kSearchPage, g_search, run_, rows);
        if (written == RowWrite::Full) {
            // The list is full and says so; the pages still to come are not fetched.
            OnWindowThread(window_, [&](MainWindow* w) {
                if (g_search.isCurrent(run_))
                    w->setSearchProgress(0, 0);
            });
            return false;
        }
        if (written != RowWrite::Written)
            return false;
        return OnWindowThread(window_, [&](MainWindow* w) {
            if (!g_search.isCurrent(run_))
                return false;
            w->setSearchProgress(pageNo, pages);
            return true;
        });
    }

    void finished(bool foundAny, const LoadFailure& why, const Text& text) override
    {
        const QString reason = ToQString(DescribeLoadFailure(why));
        if (WorkerCancelled())
            return;
        // The check and the notice are one step on the window thread: a newer
        // search that starts meanwhile cannot slip in between them.
        ShowNothingFoundNotice(
            [&] {
                MainWindow* w = window_.data();
                if (!w || !g_search.isCurrent(run_))
                    return false;
                w->setSearchProgress(0, 0);
                ReportList* list = w->filmList(kSearchPage);
                if (list->rowCount() > 0 || foundAny)
                    return false;
                list->setEmptyText(reason);
                return true;
            },
            ToQString(text));
    }

private:
    QPointer<MainWindow> window_;
    uint64_t run_;
};

} // namespace

void StartSiteSearch()
{
    // Sites that cannot be used: no request, the reason where the rows would be.
    if (const QString problem = SiteConfigProblem(); !problem.isEmpty()) {
        if (MainWindow* window = MainWindow::instance()) {
            ReportList* list = window->filmList(kSearchPage);
            list->deleteAllRows();
            list->setEmptyText(problem);
        }
        return;
    }
    const uint64_t run = g_search.begin();
    if (g_running)
        g_running->cancel();
    g_running = StartWorker([window = QPointer<MainWindow>(MainWindow::instance()), run, host = CatalogueHost()] {
        SearchInWindow port(window, run);
        SiteSearch(host, port);
        // A run that ended early (superseded, cancelled) leaves the progress
        // to the run that replaced it.
    });
}

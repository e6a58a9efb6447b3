#include "catalogue/SiteSearch.h"

#include "app/GbkQt.h"
#include "app/MainWindow.h"
#include "app/NoticeWindow.h"
#include "app/ReportList.h"
#include "app/RunSlot.h"
#include "app/SiteConfig.h"
#include "app/WindowThread.h"
#include "app/Workers.h"
#include "catalogue/FilmRowWriter.h"
#include "catalogue/pages/SearchPage.h"
#include "web/Encodings.h"
#include "web/InetFetch.h"

#include <QLineEdit>

namespace {

constexpr int kSearchPage = 2;

RunSlot g_search;
std::shared_ptr<FetchCancel> g_running;  // window thread only

Text SearchText(const QPointer<MainWindow>& window)
{
    return OnWindowThread(window, [](MainWindow* w) { return FromQString(w->searchBox()->text()); });
}

void SiteSearch(QPointer<MainWindow> window, uint64_t run, Text host)
{
    const Text firstPage = Utf8ToAnsi(InetFetch(SearchFirstUrl(host, SearchText(window))));
    const int pages = ParseSearchPageCount(firstPage);

    const bool emptied = OnWindowThread(window, [&](MainWindow* w) {
        if (!g_search.isCurrent(run))
            return false;
        w->filmList(kSearchPage)->deleteAllRows();
        return true;
    });
    if (!emptied)
        return;

    for (int n = 1; n <= pages; ++n) {
        if (WorkerCancelled())
            return;
        const Text page = Utf8ToAnsi(InetFetch(SearchResultUrl(host, SearchText(window), n)));
        for (const FilmRow& film : ParseSearchResults(page, host)) {
            if (AppendFilmRow(window, kSearchPage, g_search, run, film) != RowWrite::Written)
                return;
        }
    }

    const bool nothingFound = OnWindowThread(window, [&](MainWindow* w) {
        return g_search.isCurrent(run) && w->filmList(kSearchPage)->rowCount() == 0;
    });
    if (nothingFound)
        ShowNotice(kNoticeNothingFound, true);
}

} // namespace

void StartSiteSearch()
{
    const uint64_t run = g_search.begin();
    if (g_running)
        g_running->cancel();
    g_running = StartWorker([window = QPointer<MainWindow>(MainWindow::instance()), run, host = CatalogueHost()] {
        SiteSearch(window, run, host);
    });
}

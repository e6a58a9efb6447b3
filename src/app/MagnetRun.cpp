/*
 * Fetches the selected torrent's magnet link on a worker and copies it to the clipboard.
 * StartMagnetLink shares a busy flag with the worker, which clears it when done, so
 * MagnetLinkRunning refuses a second start. StopMagnetLink cancels through the kept token. The
 * worker reads the list on the window thread, fetches off it, then writes the clipboard back on
 * the window thread.
 */
#include "app/MagnetRun.h"

#include "app/DetailWindow.h"
#include "app/FilmDetailRun.h"
#include "app/NoticeWindow.h"
#include "app/ReportList.h"
#include "app/WindowThread.h"
#include "app/Workers.h"
#include "catalogue/MagnetLink.h"
#include "catalogue/SiteConfig.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QToolTip>

#include <atomic>
#include <memory>

namespace {

// The running run's token and whether it still runs; window thread only.
std::shared_ptr<FetchCancel> g_running;
// Each run gets its own flag; the worker clears it at its end, which ends MagnetLinkRunning.
std::shared_ptr<std::atomic<bool>> g_busy;

struct ChosenTorrent {
    bool windowLoaded = false;
    int rows = 0;
    bool selected = false;
    Text id;
    Text uhash;
};

void MagnetLink(const QPointer<DetailWindow>& window)
{
    // Only the lambda sets windowLoaded, so it stays false when the window gave no answer and the
    // run ends quietly.
    const ChosenTorrent chosen = OnWindowThread(window, [](DetailWindow* w) {
        const int rows = w->torrentList()->rowCount();
        const std::optional<TorrentRow> torrent = w->selectedTorrent();
        if (!torrent)
            return ChosenTorrent{true, rows};
        return ChosenTorrent{true, rows, true, torrent->id, torrent->uhash};
    });
    if (!chosen.windowLoaded || chosen.rows == 0)
        return;
    if (!chosen.selected) {
        ShowNotice(kNoticeSelectTorrent, true);
        return;
    }

    const MagnetFetch fetched = FetchMagnetLink(CatalogueHost(), chosen.id, chosen.uhash);
    // A cancel during the fetch, from the window closing, leaves the clipboard untouched.
    if (WorkerCancelled())
        return;
    if (fetched.link.empty()) {
        ShowNotice(kNoticeDownloadFailed, true);
        return;
    }
    OnWindowThread(window, [&](DetailWindow* w) {
        QGuiApplication::clipboard()->setText(QString::fromStdString(fetched.link));
        ReportList* list = w->torrentList();
        const QPoint at = list->viewport()->mapToGlobal(list->viewport()->rect().center());
        QToolTip::showText(at, QStringLiteral("磁力链接已复制"), list);
    });
}

} // namespace

void StartMagnetLink()
{
    if (MagnetLinkRunning())
        return;
    auto busy = std::make_shared<std::atomic<bool>>(true);
    g_busy = busy;
    g_running = StartWorker([window = QPointer<DetailWindow>(DetailWindow::loaded()), busy] {
        MagnetLink(window);
        *busy = false;
    });
}

bool MagnetLinkRunning()
{
    return g_busy && *g_busy;
}

void StopMagnetLink()
{
    if (g_running)
        g_running->cancel();
}

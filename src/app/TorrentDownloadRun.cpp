/*
 * Downloads the torrent selected in DetailWindow on a worker. TorrentDownload reads the list, asks
 * for a file, reads the selection again, then fetches and saves, hopping to the window thread
 * through OnWindowThread for every look at the windows and for the dialog. StartTorrentDownload
 * keeps the running worker's cancel token and a shared busy flag that the worker clears when it
 * returns. A file opener that tests can replace is shared under a mutex between the thread that
 * sets it and the worker that reads it.
 */
#include "app/TorrentDownloadRun.h"

#include "app/DetailWindow.h"
#include "app/FilmDetailRun.h"
#include "app/GbkQt.h"
#include "app/MainWindow.h"
#include "app/NoticeWindow.h"
#include "app/ReportList.h"
#include "app/SaveFileDialog.h"
#include "app/SettingsFile.h"
#include "app/WindowThread.h"
#include "app/Workers.h"
#include "catalogue/SiteConfig.h"
#include "catalogue/TorrentDownload.h"
#include "catalogue/pages/PlainTitle.h"

#include <QDesktopServices>
#include <QFile>
#include <QPointer>
#include <QUrl>

#include <mutex>

namespace {

std::mutex g_openerLock;
std::function<void(const QString&)> g_testOpener;

// The running download's token and whether it still runs; window thread only.
std::shared_ptr<FetchCancel> g_running;
std::shared_ptr<std::atomic<bool>> g_busy;

void OpenSavedFile(const QString& path)
{
    std::function<void(const QString&)> opener;
    {
        std::lock_guard lock(g_openerLock);
        // Copied under the lock, so a test that replaces the opener meanwhile cannot change it
        // during this call.
        opener = g_testOpener;
    }
    OnWindowThread([&] {
        if (opener)
            opener(path);
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    });
}

struct TorrentSelection {
    bool windowLoaded = false;
    int rows = 0;
    int selected = -1;
};

TorrentSelection ReadSelection(const QPointer<DetailWindow>& window)
{
    return OnWindowThread(window, [](DetailWindow* w) {
        const ReportList* list = w->torrentList();
        return TorrentSelection{true, list->rowCount(), list->selectedRow()};
    });
}

// The title of the film selected on MainWindow's current page, now.
Text SelectedFilmTitle(const QPointer<MainWindow>& main)
{
    return OnWindowThread(main, [](MainWindow* m) { return m->selectedFilm().value_or(FilmRow()).title; });
}

void TorrentDownload(const QPointer<MainWindow>& main, const QPointer<DetailWindow>& window)
{
    const TorrentSelection before = ReadSelection(window);
    // A window that is gone, or a list without rows, ends the run silently.
    if (!before.windowLoaded || before.rows == 0)
        return;
    if (before.selected < 0) {
        ShowNotice(kNoticeSelectTorrent, true);
        return;
    }

    const QString name = ProposedTorrentFileName(SelectedFilmTitle(main));
    const QString folder = SaveFolder();
    const QString path = OnWindowThread(window, [&](DetailWindow* w) { return w->askTorrentFile(name, folder); });
    if (path.isEmpty())
        return;

    struct Chosen {
        bool windowLoaded = false;
        bool selected = false;
        Text id;
        Text uhash;
    };
    // Read again because the modal dialog let the list change; the id and uhash come from the row
    // selected after the dialog closed.
    const Chosen chosen = OnWindowThread(window, [](DetailWindow* w) {
        const std::optional<TorrentRow> torrent = w->selectedTorrent();
        if (!torrent)
            return Chosen{true};
        return Chosen{true, true, torrent->id, torrent->uhash};
    });
    if (!chosen.windowLoaded)
        return;
    if (!chosen.selected) {
        // The list was refilled while the dialog was open.
        ShowNotice(kNoticeSelectTorrent, true);
        return;
    }

    const TorrentFetch fetched = FetchTorrent(CatalogueHost(), chosen.id, chosen.uhash);
    // A cancelled request leaves the file untouched and shows no notice.
    if (WorkerCancelled())
        return;
    if (fetched.torrent.empty()) {
        ShowNotice(kNoticeDownloadFailed, true);
        return;
    }
    if (!SaveFileWhole(QFile::encodeName(path).toStdString(), fetched.torrent)) {
        ShowNotice(kNoticeSaveFailed, true);
        return;
    }
    if (DownloadAndOpenIsOn())
        OpenSavedFile(path);
}

} // namespace

void StartTorrentDownload()
{
    if (TorrentDownloadRunning())
        return;
    // Each run gets its own flag, so an older worker clearing its flag cannot mark a newer run as
    // idle.
    auto busy = std::make_shared<std::atomic<bool>>(true);
    g_busy = busy;
    g_running = StartWorker([main = QPointer<MainWindow>(MainWindow::instance()),
                             window = QPointer<DetailWindow>(DetailWindow::loaded()), busy] {
        TorrentDownload(main, window);
        *busy = false;
    });
}

bool TorrentDownloadRunning()
{
    // False before the first run and after the worker has cleared its flag.
    return g_busy && *g_busy;
}

void StopTorrentDownload()
{
    // Only the request is cancelled here; the busy flag stays set until the worker returns.
    if (g_running)
        g_running->cancel();
}

QString ProposedTorrentFileName(const Text& filmTitle)
{
    return ToQString(FileNameOfTitle(filmTitle, "torrent"));
}

void SetFileOpenerForTests(std::function<void(const QString&)> opener)
{
    std::lock_guard lock(g_openerLock);
    g_testOpener = std::move(opener);
}

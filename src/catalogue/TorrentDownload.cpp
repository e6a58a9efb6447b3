#include "catalogue/TorrentDownload.h"

#include "app/DetailWindow.h"
#include "app/GbkQt.h"
#include "app/MainWindow.h"
#include "app/NoticeWindow.h"
#include "app/ReportList.h"
#include "app/SettingsFile.h"
#include "app/SiteConfig.h"
#include "app/WindowThread.h"
#include "app/Workers.h"
#include "catalogue/FilmDetailLoader.h"
#include "catalogue/pages/DetailPage.h"
#include "catalogue/pages/TorrentFile.h"
#include "web/InetFetch.h"

#include <QDesktopServices>
#include <QDir>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <mutex>

namespace {

std::mutex g_openerLock;
std::function<void(const QString&)> g_testOpener;

void OpenSavedFile(const QString& path)
{
    std::function<void(const QString&)> opener;
    {
        std::lock_guard lock(g_openerLock);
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

// Column 1 of the selected row of the list on MainWindow's current page, now.
Text SelectedFilmTitle(const QPointer<MainWindow>& main)
{
    return OnWindowThread(main, [](MainWindow* m) { return m->selectedFilmCell(kFilmTitle); });
}

QString DesktopFolder()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // A desktop without its folder (a bare session): the home folder instead.
    return QDir(desktop).exists() ? desktop : QDir::homePath();
}

bool SaveWhole(const QString& path, const Bytes& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Uncommitted, the temporary file is discarded and the target left alone.
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
        return false;
    return file.commit();
}

void TorrentDownload(const QPointer<MainWindow>& main, const QPointer<DetailWindow>& window)
{
    const TorrentSelection before = ReadSelection(window);
    if (!before.windowLoaded || before.rows == 0)
        return;
    if (before.selected < 0) {
        ShowNotice(kNoticeSelectTorrent, true);
        return;
    }

    const QString name = ProposedTorrentFileName(SelectedFilmTitle(main));
    const QString folder = DesktopFolder();
    const QString path = OnWindowThread(window, [&](DetailWindow* w) { return w->askTorrentFile(name, folder); });
    if (path.isEmpty())
        return;

    struct Chosen {
        bool windowLoaded = false;
        bool selected = false;
        Text id;
        Text uhash;
    };
    const Chosen chosen = OnWindowThread(window, [](DetailWindow* w) {
        const ReportList* list = w->torrentList();
        const int row = list->selectedRow();
        if (row < 0)
            return Chosen{true};
        return Chosen{true, true, list->cell(row, kTorrentId), list->cell(row, kTorrentUhash)};
    });
    if (!chosen.windowLoaded)
        return;
    if (!chosen.selected) {
        // The list was refilled while the dialog was open.
        ShowNotice(kNoticeSelectTorrent, true);
        return;
    }

    const Bytes answer = InetFetch(TorrentDownloadUrl(CatalogueHost()), kPost,
                                   TorrentDownloadBody(chosen.id, chosen.uhash));
    if (WorkerCancelled())
        return;
    if (!IsTorrentFile(answer)) {
        ShowNotice(kNoticeDownloadFailed, true);
        return;
    }
    if (!SaveWhole(path, answer)) {
        ShowNotice(kNoticeSaveFailed, true);
        return;
    }
    if (DownloadAndOpenIsOn())
        OpenSavedFile(path);
}

} // namespace

void StartTorrentDownload()
{
    StartWorker([main = QPointer<MainWindow>(MainWindow::instance()),
                 window = QPointer<DetailWindow>(DetailWindow::loaded())] { TorrentDownload(main, window); });
}

void RunTorrentDownload()
{
    TorrentDownload(QPointer<MainWindow>(MainWindow::instance()), QPointer<DetailWindow>(DetailWindow::loaded()));
}

QString ProposedTorrentFileName(const Text& filmTitle)
{
    QString name = ToQString(filmTitle);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return name;
}

void SetFileOpenerForTests(std::function<void(const QString&)> opener)
{
    std::lock_guard lock(g_openerLock);
    g_testOpener = std::move(opener);
}

#include "catalogue/FilmDetailLoader.h"

#include "app/DetailWindow.h"
#include "app/GbkQt.h"
#include "app/MainWindow.h"
#include "app/RowHeightHook.h"
#include "app/RunSlot.h"
#include "app/WindowThread.h"
#include "app/Workers.h"
#include "catalogue/CurrentFilm.h"
#include "catalogue/pages/DetailPage.h"
#include "web/Encodings.h"
#include "web/InetFetch.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>

#include <algorithm>
#include <memory>
#include <string>

namespace {

RunSlot g_runs;

// The newest run and the window it writes to. Window thread only.
struct NewestRun {
    const DetailWindow* window = nullptr;
    std::shared_ptr<FetchCancel> token;
};
NewestRun g_newest;

// Column 3 of the selected row of the list on MainWindow's current page; empty
// when no row is selected or MainWindow is gone.
Text SelectedFilmUrl(const QPointer<MainWindow>& main)
{
    return OnWindowThread(main, [](MainWindow* m) { return m->selectedFilmCell(kFilmLink); });
}

class Run {
public:
    Run(QPointer<DetailWindow> window, uint64_t run) : window_(std::move(window)), run_(run) {}

    // Runs `step` on the window thread while this run is the newest and its
    // window exists; false when the run must end.
    template <class F>
    bool write(F&& step)
    {
        if (WorkerCancelled())
            return false;
        return OnWindowThread(window_, [&](DetailWindow* w) {
            if (!g_runs.isCurrent(run_))
                return false;
            step(w);
            return true;
        });
    }

private:
    QPointer<DetailWindow> window_;
    uint64_t run_;
};

void FilmDetailLoader(const QPointer<MainWindow>& main, const QPointer<DetailWindow>& window, uint64_t runId)
{
    Run run(window, runId);
    const Text url = SelectedFilmUrl(main);
    const Text page = url.empty() ? Text() : Utf8ToAnsi(InetFetch(url, kGet));
    const FilmDetail film = ParseDetailPage(page);

    if (!run.write([&](DetailWindow*) { CurrentFilm::setFirstTorrentLink(film.firstTorrentLink); }))
        return;
    if (!run.write([](DetailWindow* w) { w->detailText()->clear(); }))
        return;
    if (!run.write([&](DetailWindow*) { CurrentFilm::setRegion(film.region); }))
        return;
    if (!run.write([&](DetailWindow* w) { w->titleLine()->setText(ToQString(film.titleLine)); }))
        return;
    if (!run.write([&](DetailWindow* w) {
            QPlainTextEdit* edit = w->detailText();
            edit->moveCursor(QTextCursor::End);
            edit->insertPlainText(ToQString(film.detailText));
        }))
        return;
    if (!run.write([](DetailWindow* w) {
            // Caret after the first character brings the first line into view.
            QPlainTextEdit* edit = w->detailText();
            QTextCursor caret = edit->textCursor();
            caret.setPosition(std::min(1, edit->document()->characterCount() - 1));
            edit->setTextCursor(caret);
            edit->ensureCursorVisible();
        }))
        return;

    // The address goes out exactly as captured (a leading quote included).
    const Bytes poster = film.posterUrl.empty() ? Bytes() : InetFetch(film.posterUrl, kGet);
    if (!run.write([&](DetailWindow* w) {
            w->setPoster(QByteArray(poster.data(), static_cast<qsizetype>(poster.size())));
        }))
        return;

    if (!run.write([](DetailWindow* w) {
            w->torrentList()->deleteAllRows();
            RowHeightHook::setRowHeight(w->torrentList(), 25);
        }))
        return;
    for (const TorrentRow& torrent : film.torrents) {
        const bool written = run.write([&](DetailWindow* w) {
            ReportList* list = w->torrentList();
            const int row = list->appendRow();
            list->setCell(row, kTorrentNumber, std::to_string(list->rowCount()));
            list->setCell(row, kTorrentTitle, torrent.title);
            list->setCell(row, kTorrentId, torrent.id);
            list->setCell(row, kTorrentUhash, torrent.uhash);
        });
        if (!written)
            return;
    }
}

} // namespace

const std::vector<ListColumn>& TorrentListLayout()
{
    static const std::vector<ListColumn> columns = {
        {"序号", 0},
        {"提示：一般来说影片容量越大画质越清晰；1080p的画质绝对比720p清晰", 544},
        {"下载地址段", 0},
        {"id", 0},
        {"uhash", 0},
    };
    return columns;
}

void StartFilmDetailLoader(DetailWindow* window)
{
    if (g_newest.token)
        g_newest.token->cancel();
    const uint64_t run = g_runs.begin();
    g_newest.window = window;
    g_newest.token = StartWorker([main = QPointer<MainWindow>(MainWindow::instance()),
                                  target = QPointer<DetailWindow>(window), run] {
        FilmDetailLoader(main, target, run);
    });
}

void StopFilmDetailLoader(const DetailWindow* window)
{
    if (g_newest.window != window || !g_newest.token)
        return;
    g_newest.token->cancel();
    g_newest = {};
}

#include "app/FilmDetailRun.h"

#include "app/DetailWindow.h"
#include "app/GbkQt.h"
#include "app/MainWindow.h"
#include "app/RowHeightHook.h"
#include "app/RunSlot.h"
#include "app/WindowThread.h"
#include "app/Workers.h"
#include "catalogue/CurrentFilm.h"
#include "catalogue/FilmDetailLoader.h"

#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>

namespace {

RunSlot g_runs;

std::mutex g_cacheLock;
QString g_cacheFolder;

// The newest run and the window it writes to. Window thread only.
struct NewestRun {
    const DetailWindow* window = nullptr;
    std::shared_ptr<FetchCancel> token;
};
NewestRun g_newest;

class DetailInWindow : public FilmDetailPort {
public:
    DetailInWindow(QPointer<MainWindow> main, QPointer<DetailWindow> window, uint64_t run)
        : main_(std::move(main)), window_(std::move(window)), run_(run)
    {
    }

    // The detail URL of the film selected on MainWindow's current page.
    Text filmUrl() override
    {
        return OnWindowThread(main_, [](MainWindow* m) { return m->selectedFilm().value_or(FilmRow()).url; });
    }

    bool showFilm(const FilmDetail& film) override
    {
        return write([&](DetailWindow* w) {
            CurrentFilm::setFirstTorrentLink(film.firstTorrentLink);
            CurrentFilm::setRegion(film.region);
            w->titleLine()->setText(ToQString(film.titleLine));
            QPlainTextEdit* edit = w->detailText();
            edit->setPlainText(ToQString(film.detailText));
            // Caret after the first character brings the first line into view.
            QTextCursor caret = edit->textCursor();
            caret.setPosition(std::min(1, edit->document()->characterCount() - 1));
            edit->setTextCursor(caret);
            edit->ensureCursorVisible();
        });
    }

    bool showTorrents(const std::vector<TorrentRow>& torrents) override
    {
        bool full = false;
        const bool written = write([&](DetailWindow* w) {
            ReportList* list = w->torrentList();
            list->deleteAllRows();
            list->setEmptyText({});
            RowHeightHook::setRowHeight(list, 25);
            // Rows past the list's limit are never copied; one past its room
            // tells the list that rows were left out.
            const size_t taken = std::min(torrents.size(), static_cast<size_t>(list->roomLeft()) + 1);
            std::vector<std::vector<Text>> rows;
            rows.reserve(taken);
            for (size_t i = 0; i < taken; ++i)
                rows.push_back({Text(), torrents[i].title, Text(), torrents[i].id, torrents[i].uhash});
            full = !list->appendRows(rows, kTorrentNumber);
        });
        // A full list ends the run: no poster follows.
        return written && !full;
    }

    bool showPoster(const Bytes& image) override
    {
        // Decoded here, on the worker, so a large image never stalls the window.
        QImage picture;
        if (!image.empty())
            picture.loadFromData(reinterpret_cast<const uchar*>(image.data()), static_cast<int>(image.size()));
        write([&](DetailWindow* w) { w->setPosterImage(picture); });
        return !picture.isNull();
    }

    const PosterCache* posterCache() override { return cache_.get(); }

    void failed(const LoadFailure& why) override
    {
        const QString reason = ToQString(DescribeLoadFailure(why));
        write([&](DetailWindow* w) { w->torrentList()->setEmptyText(reason); });
    }

private:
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

    QPointer<MainWindow> main_;
    QPointer<DetailWindow> window_;
    uint64_t run_;
    std::unique_ptr<PosterCache> cache_ = PosterCacheFolder().isEmpty()
                                              ? nullptr
                                              : std::make_unique<PosterCache>(PosterCacheFolder().toStdString());
};

} // namespace

void SetPosterCacheFolder(const QString& folder)
{
    std::lock_guard lock(g_cacheLock);
    g_cacheFolder = folder;
}

QString PosterCacheFolder()
{
    std::lock_guard lock(g_cacheLock);
    return g_cacheFolder;
}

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
        DetailInWindow port(main, target, run);
        FilmDetailLoader(port);
    });
}

void StopFilmDetailLoader(const DetailWindow* window)
{
    if (g_newest.window != window || !g_newest.token)
        return;
    g_newest.token->cancel();
    g_newest = {};
}

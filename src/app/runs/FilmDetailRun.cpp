#include "app/runs/FilmDetailRun.h"

#include "app/lists/FilmRows.h"

#include "app/GbkQt.h"
#include "app/lists/RowHeightHook.h"
#include "app/runs/WindowRun.h"
#include "app/startup/Velmora.h"
#include "app/windows/DetailWindow.h"
#include "catalogue/FilmDetailLoader.h"
#include "catalogue/TorrentTraits.h"

#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>
#include <memory>

namespace {

// The loader's side, on the worker: each part of the film goes to the window
// thread as one step of the run.
class DetailInWindow : public FilmDetailPort {
public:
    DetailInWindow(const RunContext& run, WindowRun* detail, DetailWindow* window, int rowLimit, Text url,
                   const QString& posterFolder)
        : run_(run), detail_(detail), window_(window), rowLimit_(static_cast<size_t>(rowLimit)), url_(std::move(url)),
          cache_(posterFolder.isEmpty() ? nullptr : std::make_unique<PosterCache>(posterFolder.toStdString()))
    {
    }

    Text filmUrl() override { return url_; }

    bool showFilm(const FilmDetail& film) override
    {
        DetailWindow* w = window_;
        return run_.post([w, film] {
            w->setLoadedFilm({film.firstTorrentLink, film.region});
            w->titleLine()->setText(ToQString(film.titleLine));
            w->setFilmCaption(w->titleLine()->text());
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
        DetailWindow* w = window_;
        WindowRun* detail = detail_;
        // The titles are read here, on the worker; rows past the limit are
        // never read.
        std::vector<std::vector<Text>> cells;
        cells.reserve(std::min(torrents.size(), rowLimit_ + 1));
        for (size_t i = 0; i < torrents.size() && i <= rowLimit_; ++i)
            cells.push_back(TorrentRowCells(torrents[i]));
        const bool posted = run_.post([w, detail, cells = std::move(cells)] {
            ReportList* list = w->torrentList();
            list->deleteAllRows();
            list->setEmptyText({});
            // This film's rows are in: the torrent commands act on them.
            w->setTorrentCommandsEnabled(true);
            Velmora::get().rowHeightHook().setRowHeight(list, 25);
            // Rows past the list's limit are never copied; one past its room
            // tells the list that rows were left out.
            const size_t taken = std::min(cells.size(), static_cast<size_t>(list->roomLeft()) + 1);
            const std::vector<std::vector<Text>> rows(cells.begin(), cells.begin() + static_cast<ptrdiff_t>(taken));
            // A full list ends the run: no poster follows.
            if (!list->appendRows(rows, kTorrentNumber))
                detail->cancel();
            MarkDownloadedTorrentRows(list);
        });
        // The step empties the list first, so more torrents than its limit
        // fill it: the worker fetches no poster, without waiting for the step.
        return posted && torrents.size() <= rowLimit_;
    }

    bool showPoster(const Bytes& image) override
    {
        // Decoded here, on the worker, so a large image never stalls the window.
        QImage picture;
        if (!image.empty())
            picture.loadFromData(reinterpret_cast<const uchar*>(image.data()), static_cast<int>(image.size()));
        DetailWindow* w = window_;
        run_.post([w, picture] { w->setPosterImage(picture); });
        return !picture.isNull();
    }

    const PosterCache* posterCache() override { return cache_.get(); }

    void failed(const LoadFailure& why) override
    {
        DetailWindow* w = window_;
        run_.post([w, reason = ToQString(DescribeLoadFailure(why))] { w->torrentList()->setEmptyText(reason); });
    }

private:
    RunContext run_;
    WindowRun* detail_;     // touched only in steps, which run while it exists
    DetailWindow* window_;  // touched only in steps, which run while the window exists
    size_t rowLimit_;
    Text url_;
    std::unique_ptr<PosterCache> cache_;
};

}  // namespace

std::vector<ListColumn> TorrentListLayout()
{
    return {
        {"序号", 0},       {"提示：一般来说影片容量越大画质越清晰；1080p的画质绝对比720p清晰", 544},
        {"下载地址段", 0}, {"id", 0},
        {"uhash", 0},      {"分辨率", 52},
        {"来源", 60},      {"编码", 48},
        {"HDR", 52},       {"大小", 70},
        {"字节", 0},
    };
}

std::vector<Text> TorrentRowCells(const TorrentRow& torrent)
{
    const TorrentTraits traits = ReadTorrentTraits(torrent.title);
    return {Text(),
            torrent.title,
            Text(),
            torrent.id,
            torrent.uhash,
            traits.resolution,
            traits.source,
            traits.videoCodec,
            traits.hdr,
            traits.sizeBytes ? FormatSize(*traits.sizeBytes) : Text(),
            traits.sizeBytes ? std::to_string(*traits.sizeBytes) : Text()};
}

FilmDetailRun::FilmDetailRun(DetailWindow* window) : QObject(window), window_(window), run_(new WindowRun(this)) {}

void FilmDetailRun::start(const Text& filmUrl)
{
    window_->showLoading();
    run_->start([detail = run_, window = window_, rowLimit = window_->torrentList()->rowLimit(), filmUrl,
                 posterFolder = Velmora::get().posterCacheFolder()](const RunContext& run) {
        DetailInWindow port(run, detail, window, rowLimit, filmUrl, posterFolder);
        FilmDetailLoader(port);
    });
}

void FilmDetailRun::cancel()
{
    run_->cancel();
}

/*
 * Fetches a magnet link for the torrent that DetailWindow picks, on a worker through one
 * WindowRun, and acts on it when that run's ended signal arrives. The worker's only step writes
 * done_, link_ and reason_ on the window thread, and ended reads them, so the clipboard changes
 * only after a run whose step got through.
 */
#include "app/runs/MagnetRun.h"

#include "app/GbkQt.h"
#include "app/lists/ReportList.h"
#include "app/runs/FilmDetailRun.h"
#include "app/runs/WindowRun.h"
#include "app/windows/DetailWindow.h"
#include "app/windows/NoticeWindow.h"
#include "catalogue/LoaderCancel.h"
#include "catalogue/MagnetLink.h"
#include "catalogue/SiteConfig.h"
#include "catalogue/TorrentDownload.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QToolTip>

MagnetRun::MagnetRun(DetailWindow* window) : QObject(window), window_(window), run_(new WindowRun(this))
{
    connect(run_, &WindowRun::ended, this, &MagnetRun::ended);
}

bool MagnetRun::running() const
{
    return run_->running();
}

void MagnetRun::cancel()
{
    run_->cancel();
}

void MagnetRun::start()
{
    const ReportList* list = window_->torrentList();
    if (running() || list->rowCount() == 0)
        return;
    const std::optional<TorrentRow> torrent = window_->torrentToFetch();
    if (!torrent)
        return;
    // Cleared before the run so that ended reacts only to a result this run posted.
    done_ = false;
    run_->start([this, host = CatalogueHost(), id = torrent->id, uhash = torrent->uhash](const RunContext& run) {
        // `this` is touched only in the step, which runs while this object exists.
        const MagnetFetch fetched = FetchMagnetLink(host, id, uhash);
        // A cancelled fetch posts no step: done_ stays false and ended shows nothing.
        if (LoaderCancelled())
            return;
        run.post([this, link = fetched.link, reason = ToQString(DescribeLoadFailure(fetched.failure))] {
            done_ = true;
            link_ = link;
            reason_ = reason;
        });
    });
}

void MagnetRun::ended()
{
    // Reading and clearing done_ at once means a later ended without a new result stays silent.
    if (!std::exchange(done_, false))
        return;
    if (link_.empty()) {
        ShowNotice(kNoticeDownloadFailed, true, reason_);
        return;
    }
    QGuiApplication::clipboard()->setText(QString::fromStdString(link_));
    ReportList* list = window_->torrentList();
    const QPoint at = list->viewport()->mapToGlobal(list->viewport()->rect().center());
    QToolTip::showText(at, QStringLiteral("磁力链接已复制"), list);
}

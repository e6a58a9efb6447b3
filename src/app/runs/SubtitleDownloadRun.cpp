/*
 * Downloads a subtitle archive as a chain of worker runs on one WindowRun, each followed on the
 * window thread by ended, which picks the handler by step_ (Page, Archive, Write). Each worker
 * step only posts its result into members (tail_, archive_, written_, reason_). The window-thread
 * handlers read those, ask for a file between runs and start the next run. finish sets step_ back
 * to Idle, drops the archive and enables the button again, and it is called on each path that ends
 * the download while this object exists.
 */
#include "app/runs/SubtitleDownloadRun.h"

#include "app/GbkQt.h"
#include "app/lists/ReportList.h"
#include "app/runs/WindowRun.h"
#include "app/startup/Velmora.h"
#include "app/windows/MainWindow.h"
#include "app/windows/NoticeWindow.h"
#include "app/windows/SaveFileDialog.h"
#include "app/windows/SavedFileNote.h"
#include "app/windows/SubtitleWindow.h"
#include "app/windows/UnpackWindow.h"
#include "catalogue/LoaderCancel.h"
#include "catalogue/SiteConfig.h"
#include "catalogue/TorrentDownload.h"
#include "companions/SubtitleDownload.h"
#include "library/FilmId.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>

SubtitleDownloadRun::SubtitleDownloadRun(SubtitleWindow* window)
    : QObject(window), window_(window), run_(new WindowRun(this))
{
    connect(run_, &WindowRun::ended, this, &SubtitleDownloadRun::ended);
}

void SubtitleDownloadRun::cancel()
{
    run_->cancel();
}

void SubtitleDownloadRun::start()
{
    const ReportList* list = window_->list();
    if (running() || list->rowCount() == 0)
        return;
    const std::optional<SubtitleRow> subtitle = window_->selectedSubtitle();
    if (!subtitle) {
        ShowNotice(kNoticeSelectSubtitle, true);
        return;
    }
    // Set before the run starts so that ended dispatches to pageEnded once it is over.
    step_ = Step::Page;
    host_ = SubtitleHost();
    // The film the subtitle was searched for, as MainWindow shows it now.
    const MainWindow* main = Velmora::get().mainWindow();
    // Without a main window or a selected film the record is built from an empty FilmRow.
    const FilmRow film = main ? main->selectedFilm().value_or(FilmRow()) : FilmRow();
    // The path stays empty here; it is added only after the write succeeds.
    saved_ = DownloadRecord{FilmIdOfUrl(film.url), film.title,       DownloadKind::Subtitle,
                            subtitle->title,       subtitle->pageId, {}};
    proposedName_ = ProposedSubtitleFileName(subtitle->title);
    window_->downloadButton()->setEnabled(false);
    // `this` is touched only in the steps, which run while this object exists.
    run_->start([this, host = host_, pageId = subtitle->pageId](const RunContext& run) {
        SubtitleArchiveLink link = FindSubtitleArchive(host, pageId);
        if (LoaderCancelled())
            return;
        run.post([this, tail = std::move(link.tail), reason = ToQString(DescribeLoadFailure(link.failure))] {
            tail_ = tail;
            reason_ = reason;
        });
    });
}

void SubtitleDownloadRun::ended()
{
    switch (step_) {
    // An ended with no download in progress does nothing.
    case Step::Idle: break;
    case Step::Page: pageEnded(); break;
    case Step::Archive: archiveEnded(); break;
    case Step::Write:
        finish();
        if (written_) {
            // Stored in the file system's encoding, the same one the write used.
            saved_.path = QFile::encodeName(path_).toStdString();
            Velmora::get().library().recordDownload(saved_);
            window_->savedFileNote()->showSaved(path_);
            // The archive's subtitles, ready to unpack.
            OpenUnpackWindow(path_);
        } else
            ShowNotice(kNoticeSaveFailed, true, reason_);
        break;
    }
}

void SubtitleDownloadRun::pageEnded()
{
    // An empty tail means the page failed or had no download link; reason_ tells which.
    if (tail_.empty()) {
        finish();
        ShowNotice(kNoticeSubtitleFailed, true, reason_);
        return;
    }
    // The dialog can run long enough for the window, and this object with it, to be destroyed; the
    // QPointer detects that so no member is touched afterwards.
    const QPointer<SubtitleDownloadRun> self(this);
    path_ = window_->askArchiveFile(proposedName_, SaveFolder());
    if (!self)  // gone with its window while the dialog was open
        return;
    // An empty path means the dialog was cancelled: nothing is fetched.
    if (path_.isEmpty()) {
        finish();
        return;
    }
    step_ = Step::Archive;
    run_->start([this, host = host_, tail = tail_](const RunContext& run) {
        SubtitleArchiveFetch fetched = FetchSubtitleArchive(host, tail);
        if (LoaderCancelled())
            return;
        // The mutable lambda lets the archive be moved out of its own copy instead of copied
        // again.
        run.post([this, archive = std::move(fetched.archive),
                  gone = fetched.failure.kind == LoadFailure::Kind::SubtitleGone,
                  reason = ToQString(DescribeLoadFailure(fetched.failure))]() mutable {
            archive_ = std::move(archive);
            gone_ = gone;
            reason_ = reason;
        });
    });
}

void SubtitleDownloadRun::archiveEnded()
{
    if (archive_.empty()) {
        finish();
        // gone_ separates an archive the site no longer has from any other failure, which gets
        // reason_.
        if (gone_)
            ShowNotice(kNoticeSubtitleGone, true);
        else
            ShowNotice(kNoticeSubtitleFailed, true, reason_);
        return;
    }
    // The archive's type is known only now: the chosen name gets its real
    // extension ("a.rar" for a ZIP becomes "a.zip"). A name so changed that
    // is taken already is asked about again, so no file is replaced that the
    // user was not asked about.
    const QString suffix = QString::fromStdString(SubtitleArchiveExtension(archive_));
    // For example, a path "a.rar" with a ZIP archive becomes "a.zip".
    QString target = PathWithSuffix(path_, suffix, SubtitleArchiveSuffixes());
    const QFileInfo taken(target);
    // isSymLink is checked as well because exists() is false for a link whose target is missing.
    if (target != path_ && (taken.exists() || taken.isSymLink())) {
        const QPointer<SubtitleDownloadRun> self(this);
        target = window_->askArchiveFile(taken.fileName(), taken.path(), suffix);
        if (!self)
            return;
        if (target.isEmpty()) {
            finish();
            return;
        }
    }
    step_ = Step::Write;
    written_ = false;
    path_ = target;
    run_->start(
        [this, file = QFile::encodeName(target).toStdString(), archive = std::move(archive_)](const RunContext& run) {
            std::string whyNot;
            const bool written = SaveFileWhole(file, archive, &whyNot);
            run.post([this, written, whyNot = QString::fromLocal8Bit(whyNot)] {
                written_ = written;
                reason_ = whyNot;
            });
        });
    // The member was moved into the worker; clearing it leaves it empty in a known state.
    archive_.clear();
}

void SubtitleDownloadRun::finish()
{
    step_ = Step::Idle;
    // Swapping with an empty Bytes hands the archive's memory to the temporary instead of only
    // emptying it.
    Bytes().swap(archive_);
    window_->downloadButton()->setEnabled(true);
}

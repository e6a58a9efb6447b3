/*
 * Runs DetailWindow's torrent download. start() checks the list and the selected row, asks for a
 * file path, and fills path_ and record_. It then hands the row's id and uhash and the encoded
 * path to a WindowRun, whose worker fetches the torrent and writes the file. The worker reports
 * back only through posted steps that set outcome_, reason_ and saved_. ended() is connected to
 * the run's end; it reads and clears outcome_ once, then either shows a notice or records the
 * download, shows the saved note, and sends the bytes to the chosen client or opens the file.
 */
#include "app/runs/TorrentDownloadRun.h"

#include "app/GbkQt.h"
#include "app/lists/ReportList.h"
#include "app/runs/FilmDetailRun.h"
#include "app/runs/WindowRun.h"
#include "app/startup/SettingsFile.h"
#include "app/startup/Velmora.h"
#include "app/windows/ClientSecretPrompt.h"
#include "app/windows/DetailWindow.h"
#include "app/windows/MainWindow.h"
#include "app/windows/NoticeWindow.h"
#include "app/windows/SaveFileDialog.h"
#include "app/windows/SavedFileNote.h"
#include "catalogue/LoaderCancel.h"
#include "catalogue/SiteConfig.h"
#include "catalogue/TorrentDownload.h"
#include "catalogue/pages/PlainTitle.h"

#include <QFile>
#include <QPointer>

namespace {

// The title of the film selected on MainWindow's current page, now.
Text SelectedFilmTitle()
{
    const MainWindow* main = Velmora::get().mainWindow();
    // With no main window or no selected film, the title is empty Text.
    return main ? main->selectedFilm().value_or(FilmRow()).title : Text();
}

}  // namespace

TorrentDownloadRun::TorrentDownloadRun(DetailWindow* window)
    : QObject(window), window_(window), run_(new WindowRun(this))
{
    connect(run_, &WindowRun::ended, this, &TorrentDownloadRun::ended);
}

bool TorrentDownloadRun::running() const
{
    return run_->running();
}

void TorrentDownloadRun::cancel()
{
    run_->cancel();
}

void TorrentDownloadRun::start()
{
    const ReportList* list = window_->torrentList();
    // A command while a download runs is ignored rather than superseding it, so only one download
    // is in flight at a time.
    if (running() || list->rowCount() == 0)
        return;
    if (!window_->torrentToFetch())
        return;

    // The dialog runs while events are processed, so this object can be deleted with its window
    // before it returns; the guarded pointer turns null then and no member is touched.
    const QPointer<TorrentDownloadRun> self(this);
    const QString path = window_->askTorrentFile(ProposedTorrentFileName(SelectedFilmTitle()), SaveFolder());
    if (!self || path.isEmpty())  // gone with its window while the dialog was open, or cancelled
        return;
    // Again: the list may have been refilled while the dialog was open.
    const std::optional<TorrentRow> torrent = window_->torrentToFetch();
    if (!torrent)
        return;

    // Cleared so ended() sees only what this run's steps write. A run that posts nothing, such as
    // a cancelled one, ends with None and shows nothing.
    outcome_ = Outcome::None;
    path_ = path;
    // What the library keeps of the file once it is saved; the torrent's id is its film's.
    record_ = DownloadRecord{torrent->id,    SelectedFilmTitle(), DownloadKind::Torrent,
                             torrent->title, torrent->uhash,      QFile::encodeName(path).toStdString()};
    // Host, id, uhash and path are captured by value, so the worker reads nothing from the window
    // or its list while it runs.
    run_->start([this, host = CatalogueHost(), id = torrent->id, uhash = torrent->uhash,
                 file = QFile::encodeName(path).toStdString()](const RunContext& run) {
        // `this` is touched only in the step, which runs while this object exists.
        const TorrentFetch fetched = FetchTorrent(host, id, uhash);
        // A cancelled fetch posts no step, so ended() finds None and no notice appears.
        if (LoaderCancelled())
            return;
        // An empty answer counts as a failed download; the chosen file is never opened for writing
        // in that case.
        if (fetched.torrent.empty()) {
            run.post([this, reason = ToQString(DescribeLoadFailure(fetched.failure))] {
                outcome_ = Outcome::DownloadFailed;
                reason_ = reason;
            });
            return;
        }
        std::string whyNot;
        const bool saved = SaveFileWhole(file, fetched.torrent, &whyNot);
        // The fetched bytes travel with the step so ended() can hand them to a client without a
        // second request.
        run.post([this, saved, whyNot = QString::fromLocal8Bit(whyNot), torrent = fetched.torrent] {
            outcome_ = saved ? Outcome::Saved : Outcome::SaveFailed;
            reason_ = whyNot;
            saved_ = saved ? torrent : Bytes();
        });
    });
}

void TorrentDownloadRun::ended()
{
    // Reading and resetting in one step means a later ended() without a new run does nothing.
    switch (std::exchange(outcome_, Outcome::None)) {
    case Outcome::None: break;
    case Outcome::DownloadFailed: ShowNotice(kNoticeDownloadFailed, true, reason_); break;
    case Outcome::SaveFailed: ShowNotice(kNoticeSaveFailed, true, reason_); break;
    case Outcome::Saved: {
        Velmora::get().library().recordDownload(record_);
        SavedFileNote* note = window_->savedFileNote();
        note->showSaved(path_);
        if (!DownloadAndOpenIsOn())
            break;
        // With a client chosen, the bytes are moved out, leaving saved_ empty, and the file is not
        // opened.
        if (ChosenClient()) {
            window_->sendSavedTorrent(std::exchange(saved_, {}));
            break;
        }
        // Told in the message when no program takes torrent files.
        const QPointer<SavedFileNote> guarded(note);
        Velmora::get().openFile(path_, [guarded, path = path_](bool opened) {
            if (guarded && !opened)
                guarded->showSaved(path, QStringLiteral("没有能打开BT文件的程序"));
        });
        break;
    }
    }
}

QString ProposedTorrentFileName(const Text& filmTitle)
{
    return ToQString(FileNameOfTitle(filmTitle, "torrent"));
}

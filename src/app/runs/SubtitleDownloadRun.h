// The subtitle download of SubtitleWindow: the selected subtitle's archive,
// from its page on the subtitle site to the file the user names.
//
// The command, on the window thread: while a download is under way it does
// nothing (one at a time; the window's button is disabled meanwhile); an
// empty list does nothing; rows without a selection give notice 3. Then, in
// turn, each request or write on a worker and each question on the window
// thread between them:
//  1. the subtitle page: one that fails or has no download link gives notice
//     9 (modal, with the reason) before any dialog;
//  2. the window's file dialog (SubtitleWindow::askArchiveFile) proposes the
//     row's title as a safe file name (ProposedSubtitleFileName) in the
//     desktop folder (SaveFolder); cancelled: nothing is fetched;
//  3. the archive: one the site no longer has (HTTP 404, 410) gives notice 11
//     "字幕文件已不存在"; any other failure, or an answer that is not an
//     archive, gives notice 9 with the reason;
//  4. the name confirmed gets the extension of the archive's real type (RAR,
//     ZIP or 7z by its first bytes); when that changes the name and the new
//     name is taken, the dialog asks again (cancelled: nothing is written);
//  5. the file, written completely or not at all: a failed write gives
//     notice 8 with the system's reason; a saved one, the window's message
//     of where it went (SavedFileNote) and an unpack window on it
//     (UnpackWindow.h).
// Every failure leaves every file as it was. Closing the window ends the
// download at once, without a notice and without writing.
#pragma once

#include "library/Library.h"
#include "text/Text.h"

#include <QObject>
#include <QString>

class SubtitleWindow;
class WindowRun;

// Owned by SubtitleWindow. Window thread only.
class SubtitleDownloadRun : public QObject {
    Q_OBJECT
public:
    explicit SubtitleDownloadRun(SubtitleWindow* window);

    // The command ("下载选中", a double click or Enter on the list).
    void start();
    // True from the command until the download ended, its dialogs included.
    bool running() const { return step_ != Step::Idle; }
    // Ends the request or write under way (the window is closing); nothing follows.
    void cancel();

private:
    enum class Step { Idle, Page, Archive, Write };

    void ended();
    void pageEnded();
    void archiveEnded();
    void finish();

    SubtitleWindow* window_;
    WindowRun* run_;
    Step step_ = Step::Idle;
    Text host_;
    QString proposedName_;
    DownloadRecord saved_;  // what the library keeps once the archive is written
    QString path_;          // where the user said the archive goes
    Text tail_;             // the page's download link; empty when it failed
    Bytes archive_;         // the archive; empty when it failed
    QString reason_;        // why the page, the archive or the write failed
    bool gone_ = false;     // the site no longer has the archive
    bool written_ = false;
};

// SubtitleWindow: the subtitles the subtitle site offers for the film selected
// in MainWindow, and the download of the one the user picks as an archive.
//
// At most one is loaded. "下载字幕" of DetailWindow opens it (OpenSubtitleWindow);
// its creation gives the list 25-pixel rows, places it at MainWindow's left +
// 100 and top + 200 (MainWindow keeps it there) and starts the search on a
// worker. The rows are numbered as they are appended: number, title as the
// site writes it, hidden page id, download count. A search without results
// shows notice 4, the list then tells why in grey.
//
// A double click on the list, Enter on it or "下载选中" downloads the selected
// subtitle: an empty list does nothing; rows without a selection give notice 3.
// The download runs on a worker while the window stays responsive, and only
// one at a time (the button is disabled meanwhile; further clicks do nothing).
// It reads the subtitle's page; a page that fails or has no download link
// gives notice 9 before any dialog. Otherwise the window's file dialog
// 通用对话框1 (save style, filter "压缩文件(*.rar)", default suffix "rar")
// proposes the row's title as a safe file name (ProposedSubtitleFileName) in
// the desktop folder (SaveFolder); on confirmation the archive is fetched and
// written completely or not at all, under the name confirmed with the
// extension of the archive's real type (RAR, ZIP or 7z by its first bytes;
// when that name is taken, the dialog asks again): an answer that is not an
// archive gives notice 9 and a failed write notice 8, each leaving every file
// as it was.
//
// Closing the window (its button or the window manager) deletes it and ends
// its search and download at once; a search or download ended that way shows
// no notice and writes nothing. Window thread only.
#pragma once

#include "companions/pages/SubtitlePages.h"
#include "net/InetFetch.h"
#include "text/Text.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class ReportList;
struct ListColumn;

// The columns of the subtitle list.
enum SubtitleListColumns : int {
    kSubtitleNumber = 0,     // "序号": the row count right after the row was appended
    kSubtitleTitle = 1,      // "标题": the title as the site writes it
    kSubtitlePageId = 2,     // "URL" (hidden): the subtitle's page id
    kSubtitleDownloads = 3,  // "下载次数"
};

// Headers and widths of SubtitleListColumns, for creating the list.
const std::vector<ListColumn>& SubtitleListLayout();

class SubtitleWindow : public QWidget {
    Q_OBJECT
public:
    explicit SubtitleWindow(QWidget* parent = nullptr);
    ~SubtitleWindow() override;

    // The loaded SubtitleWindow, or null.
    static SubtitleWindow* loaded();

    // The creation steps: row height 25, the place beside MainWindow, the
    // search for the title selected on MainWindow's current page now.
    void created();

    ReportList* list() const { return list_; }                  // 超级列表框1
    // The list's selected row: title, page id and download count as the site
    // gave them; none when no row is selected.
    std::optional<SubtitleRow> selectedSubtitle() const;
    QPushButton* downloadButton() const { return download_; }   // 超级按钮_下载字幕
    bool downloading() const { return downloadRunning_ != nullptr; }

    // Asks in the window's file dialog, modally, where an archive goes,
    // proposing `fileName` in `folder`: an archive of any type before its
    // download (the name the user confirms ends in ".rar", ".zip" or ".7z"),
    // or of the type `suffix` once it is known. The chosen path, or an empty
    // string when the user cancelled.
    QString askArchiveFile(const QString& fileName, const QString& folder, const QString& suffix = {});

public slots:
    // "下载选中", a double click or Enter on the list.
    void download();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();
    void downloadEnded();

    ReportList* list_ = nullptr;
    QLabel* hint_ = nullptr;
    QPushButton* download_ = nullptr;
    QPushButton* close_ = nullptr;
    std::shared_ptr<FetchCancel> search_;
    std::shared_ptr<FetchCancel> downloadRunning_;
};

// Window thread. Opens the subtitle window (not modal) for the film selected
// in MainWindow; a subtitle window already open is closed first (its search
// and download end), so the list always belongs to the newest search.
void OpenSubtitleWindow();

// The file name the dialog proposes for a title as the site writes it: the
// plain title made a safe name that ends in ".rar", the site's usual archive
// (FileNameOfTitle); empty when the title leaves no name.
QString ProposedSubtitleFileName(const Text& siteTitle);

// SubtitleWindow: the subtitles the subtitle site offers for the film selected
// in MainWindow, and the download of the one the user picks as an archive.
//
// At most one is loaded (Velmora::subtitleWindow()). "下载字幕" of
// DetailWindow opens it (OpenSubtitleWindow); its creation gives the list
// 25-pixel rows, places it at MainWindow's left + 100 and top + 200
// (MainWindow keeps it there) and starts the search (SubtitleSearchRun.h).
//
// A double click on the list, Enter on it or "下载选中" downloads the selected
// subtitle (SubtitleDownloadRun.h) while the window stays responsive, one at a
// time: the button is disabled meanwhile and further clicks do nothing.
//
// Closing the window (its button or the window manager) deletes it and ends
// its search and download at once; a search or download ended that way shows
// no notice and writes nothing. The runs are its own. Window thread only.
#pragma once

#include "companions/pages/SubtitlePages.h"
#include "text/Text.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class ReportList;
class SavedFileNote;
class SubtitleDownloadRun;
class SubtitleSearchRun;
struct ListColumn;

// The columns of the subtitle list.
enum SubtitleListColumns : int {
    kSubtitleNumber = 0,     // "序号": the row count right after the row was appended
    kSubtitleTitle = 1,      // "标题": the title as the site writes it
    kSubtitlePageId = 2,     // "URL" (hidden): the subtitle's page id
    kSubtitleDownloads = 3,  // "下载次数"
};

// Headers and widths of SubtitleListColumns, for creating the list.
std::vector<ListColumn> SubtitleListLayout();

// The archives a subtitle comes in ("rar", "zip", "7z"); the dialog takes a
// name ending in any of them.
QStringList SubtitleArchiveSuffixes();

class SubtitleWindow : public QWidget {
    Q_OBJECT
public:
    explicit SubtitleWindow(QWidget* parent = nullptr);
    ~SubtitleWindow() override;

    // The creation steps: row height 25, the place beside MainWindow, the
    // search for the title selected on MainWindow's current page now.
    void created();

    ReportList* list() const { return list_; }  // 超级列表框1
    // The list's selected row: title, page id and download count as the site
    // gave them; none when no row is selected.
    std::optional<SubtitleRow> selectedSubtitle() const;
    QPushButton* downloadButton() const { return download_; }  // 超级按钮_下载字幕
    QPushButton* unpackButton() const { return unpack_; }      // 超级按钮_解压字幕包
    // The message at the window's foot once an archive was saved.
    SavedFileNote* savedFileNote() const { return savedNote_; }
    bool downloading() const;

    // Asks in the window's file dialog, modally, where an archive goes,
    // proposing `fileName` in `folder`: an archive of any type before its
    // download (the name the user confirms ends in ".rar", ".zip" or ".7z"),
    // or of the type `suffix` once it is known. The chosen path, or an empty
    // string when the user cancelled.
    QString askArchiveFile(const QString& fileName, const QString& folder, const QString& suffix = {});

public slots:
    // "下载选中", a double click or Enter on the list.
    void download();
    // "解压字幕包…": an archive the user picks, in an unpack window (UnpackWindow.h).
    void unpackArchive();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();

    ReportList* list_ = nullptr;
    QLabel* hint_ = nullptr;
    QPushButton* download_ = nullptr;
    QPushButton* unpack_ = nullptr;
    SavedFileNote* savedNote_ = nullptr;
    QPushButton* close_ = nullptr;
    SubtitleSearchRun* searchRun_ = nullptr;
    SubtitleDownloadRun* downloadRun_ = nullptr;
};

// Window thread. Opens the subtitle window (not modal) for the film selected
// in MainWindow; a subtitle window already open is closed first (its search
// and download end), so the list always belongs to the newest search.
void OpenSubtitleWindow();

// The file name the dialog proposes for a title as the site writes it: the
// plain title made a safe name that ends in ".rar", the site's usual archive
// (FileNameOfTitle); empty when the title leaves no name.
QString ProposedSubtitleFileName(const Text& siteTitle);

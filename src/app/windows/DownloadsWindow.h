// The "下载记录" window: the torrents and subtitle archives saved, newest
// first (time, film, what was saved, the file), read from the library on a
// worker. A double click or Enter on a row opens the folder its file is in.
// Opened from MainWindow's popup menu; one at a time, deleted when closed.
// Window thread only.
#pragma once

#include <QWidget>

class ReportList;

class DownloadsWindow : public QWidget {
    Q_OBJECT
public:
    explicit DownloadsWindow(QWidget* parent = nullptr);

    ReportList* list() const { return list_; }  // 超级列表框_下载记录
    // Reads the records again; the list is replaced when they arrive.
    void reload();
    // The folder of the selected row's file, opened with the desktop's
    // handler (Velmora::openFile); nothing without a selected row.
    void openFolder();

private:
    ReportList* list_;
};

// The columns of the list: when, film, what was saved, the file (hidden).
enum DownloadColumns : int { kDownloadTime = 0, kDownloadFilm = 1, kDownloadItem = 2, kDownloadPath = 3 };

// Window thread. Opens the window, or raises the one open; returns it.
DownloadsWindow* OpenDownloadsWindow();

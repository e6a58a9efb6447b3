// DetailWindow: one film beside MainWindow — its title line, poster, detail
// text and the torrent files offered for it, with the commands that download a
// torrent, open the subtitles or the reviews, and the "下载并打开" setting.
//
// At most one is loaded at a time (Velmora::detailWindow()). It is created by
// opening a film while none is loaded (LoadDetailWindow) and lives until its
// close button or the window manager closes it; it then deletes itself and
// ends the requests of its runs (film detail, torrent download, magnet link,
// sending to the torrent client) at once. The runs are its own. Window thread only.
#pragma once

#include "catalogue/pages/DetailPage.h"
#include "text/Text.h"

#include <QWidget>

#include <optional>

class ClientSendRun;
class FilmDetailRun;
class MagnetRun;
class QCheckBox;
class QImage;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QAction;
class ReportList;
class SavedFileNote;
class TorrentDownloadRun;

// What the film detail run leaves with the window for its later commands:
//  firstTorrentLink  address of the first torrent link of the detail page
//                    (site-relative; carries "id=" + digits for a torrent),
//                    for the reviews;
//  region            the first region the page names, such as "美国", for the
//                    subtitle button.
// Both are empty until the first run and empty when a page does not yield them.
struct LoadedFilm {
    Text firstTorrentLink;
    Text region;
};

class WatchlistButton;

class DetailWindow : public QWidget {
    Q_OBJECT
public:
    explicit DetailWindow(QWidget* parent = nullptr);
    ~DetailWindow() override;

    // The creation steps: load the selected film (loadSelectedFilm), dock
    // beside MainWindow, tick 选择框1 when the setting reads "1" (never untick
    // it).
    void created();

    // Loads the detail page `filmUrl` (empty when no film is selected) into
    // the window on a worker (FilmDetailRun.h); a newer film supersedes one
    // still loading. Nothing of the previous film stays downloadable: the
    // torrent list and the poster are emptied at once, the list reads
    // "正在载入…", and the download and magnet commands are off until the new
    // film's rows are in (or its load failed).
    void loadFilm(const Text& filmUrl);
    // loadFilm for the film selected on MainWindow's current page now (its
    // detail URL, column 3).
    void loadSelectedFilm();

    // The caption names the film: "<film> - 影片详情" ("Velmora助手 - 影片详情"
    // for none).
    void setFilmCaption(const QString& film);

    const LoadedFilm& loadedFilm() const { return loadedFilm_; }
    void setLoadedFilm(const LoadedFilm& film) { loadedFilm_ = film; }

    // Empties the torrent list and the poster, shows "正在载入…" in the list and
    // turns the torrent commands off: a film starts loading.
    void showLoading();
    // The download ("下载BT", double click, Enter) and magnet commands on or off.
    void setTorrentCommandsEnabled(bool enabled);
    bool torrentCommandsEnabled() const;

    // The message under the torrent list once a torrent was saved.
    SavedFileNote* savedFileNote() const { return savedNote_; }

    // True while a torrent download or a magnet link's request is under way.
    bool torrentDownloadRunning() const;
    bool magnetLinkRunning() const;
    // True while a torrent is being sent to the torrent client.
    bool clientSendRunning() const;

    QLabel* titleLine() const { return titleLine_; }            // 透明标签2
    QLabel* poster() const { return poster_; }                  // 图片框1
    QPlainTextEdit* detailText() const { return detailText_; }  // 编辑框1
    ReportList* torrentList() const { return torrents_; }       // 超级列表框_下载列表
    // The torrent list's selected row: title, id and uhash as the site gave
    // them; none when no row is selected.
    std::optional<TorrentRow> selectedTorrent() const;
    // The selected row when it names a torrent to fetch. Otherwise none, after
    // notice 6 (no row selected) or 10 (a row that is not a torrent).
    std::optional<TorrentRow> torrentToFetch() const;
    QCheckBox* downloadAndOpen() const { return openBox_; }      // 选择框1
    WatchlistButton* watchlistButton() const { return watch_; }  // 超级按钮_想看
    // The torrent list's popup menu: "复制磁力链接" (MagnetRun.h), "发送到客户端",
    // "发送磁力链接到客户端" (ClientSendRun.h) and "发送到…". A right click
    // shows it over a list that has rows.
    QMenu* torrentMenu() const { return torrentMenu_; }
    // "发送到客户端" beside the other commands (超级按钮_发送).
    QPushButton* sendButton() const { return send_; }

    // Shows `bytes` (JPEG or another image format Qt reads) as the poster;
    // empty or unreadable bytes leave no picture.
    void setPoster(const QByteArray& bytes);
    // The same for an image already decoded; a null image leaves no picture.
    void setPosterImage(const QImage& picture);

    // Asks for the file a torrent is saved to in the window's file dialog
    // 通用对话框1 (save style, filter "BT文件(*.torrent)", default suffix
    // "torrent"), modally, proposing `fileName` in `folder`. Returns the chosen
    // path, or an empty string when the user cancelled. Each call has a dialog
    // of its own, so overlapping downloads never share one.
    QString askTorrentFile(const QString& fileName, const QString& folder);

public slots:
    // "下载BT", a double click or Enter on the torrent list (TorrentDownloadRun.h).
    void downloadTorrent();
    // "复制磁力链接" of the torrent list's popup menu (MagnetRun.h).
    void copyMagnetLink();
    // "发送到客户端" and "发送磁力链接到客户端" (ClientSendRun.h).
    void sendTorrent();
    void sendMagnetLink();
    // "下载后发送": a torrent just saved goes to the chosen client.
    void sendSavedTorrent(const Bytes& torrent);
    // "发送到…" (ClientSettingsDialog.h), modal; true when the user confirmed.
    // The check box then reads "下载后发送" with a client chosen, "下载并打开"
    // without.
    bool openClientSettings();
    // The check box's text as config.ini chooses now.
    void showSendChoice();
    // "下载字幕": the subtitle window for a foreign film (RegionHasSubtitles of
    // the loaded film's region), notice 2 otherwise (an empty region too).
    void subtitleCheck();
    // "豆瓣评论": the review window for the loaded film.
    void openReviews();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();
    void connectEvents();

    QLabel* titleLine_ = nullptr;
    QLabel* poster_ = nullptr;
    QPlainTextEdit* detailText_ = nullptr;
    ReportList* torrents_ = nullptr;
    QPushButton* download_ = nullptr;
    QPushButton* subtitles_ = nullptr;
    QPushButton* reviews_ = nullptr;
    QCheckBox* openBox_ = nullptr;
    WatchlistButton* watch_ = nullptr;
    QMenu* torrentMenu_ = nullptr;
    QAction* magnetAction_ = nullptr;
    QAction* sendAction_ = nullptr;
    QAction* sendMagnetAction_ = nullptr;
    QPushButton* send_ = nullptr;
    ClientSendRun* sendRun_ = nullptr;
    SavedFileNote* savedNote_ = nullptr;
    FilmDetailRun* detailRun_ = nullptr;
    TorrentDownloadRun* downloadRun_ = nullptr;
    MagnetRun* magnetRun_ = nullptr;
    LoadedFilm loadedFilm_;
};

// Window thread. Loads DetailWindow (not modal), shows it and runs its
// creation steps; returns it.
DetailWindow* LoadDetailWindow();

// True for a film that gets the subtitle search: every region (GBK) but the
// Chinese-language ones — "中国大陆", "中国香港", "中国台湾", "中国", "大陆",
// "香港", "台湾" — and but an empty one (the page names no region).
bool RegionHasSubtitles(const Text& region);

// DetailWindow: one film beside MainWindow — its title line, poster, detail
// text and the torrent files offered for it, with the commands that download a
// torrent, open the subtitles or the reviews, and the "下载并打开" setting.
//
// At most one is loaded at a time. It is created by opening a film while none
// is loaded (LoadDetailWindow) and lives until its close button or the window
// manager closes it; it then deletes itself and stops its film detail loader's
// request at once. Window thread only.
#pragma once

#include "catalogue/pages/DetailPage.h"
#include "text/Text.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QImage;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class ReportList;

class DetailWindow : public QWidget {
    Q_OBJECT
public:
    explicit DetailWindow(QWidget* parent = nullptr);
    ~DetailWindow() override;

    // The loaded DetailWindow, or null.
    static DetailWindow* loaded();

    // The creation steps: start the film detail loader, dock beside MainWindow,
    // tick 选择框1 when the setting reads "1" (never untick it).
    void created();

    QLabel* titleLine() const { return titleLine_; }           // 透明标签2
    QLabel* poster() const { return poster_; }                 // 图片框1
    QPlainTextEdit* detailText() const { return detailText_; } // 编辑框1
    ReportList* torrentList() const { return torrents_; }      // 超级列表框_下载列表
    // The torrent list's selected row: title, id and uhash as the site gave
    // them; none when no row is selected.
    std::optional<TorrentRow> selectedTorrent() const;
    QCheckBox* downloadAndOpen() const { return openBox_; }    // 选择框1
    // The torrent list's popup menu: "复制磁力链接" (MagnetRun.h). A right
    // click shows it over a list that has rows.
    QMenu* torrentMenu() const { return torrentMenu_; }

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
    // "下载字幕": the subtitle window for a film of the five subtitle regions,
    // notice 2 otherwise (an empty region too).
    void subtitleCheck();
    // "豆瓣评论": the review window.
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
    QMenu* torrentMenu_ = nullptr;
};

// Window thread. Loads DetailWindow (not modal), shows it and runs its
// creation steps; returns it.
DetailWindow* LoadDetailWindow();

// True when `region` is exactly one of "美国", "德国", "意大利", "印度", "法国"
// (GBK): the films that get subtitles.
bool RegionHasSubtitles(const Text& region);

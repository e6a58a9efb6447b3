// The program's message box: a one-line text and an OK button "确定".
//
// A caller names the message by its kind; the window's creation picks the text
// and the place that belong to it (relative to MainWindow or to the subtitle
// window) and sets NoticeKind back to 0. A kind outside the table leaves the
// window in its layout state (place 50,50, the text of kind 1) and NoticeKind
// as it was.
#pragma once

#include <QDialog>

#include <atomic>
#include <functional>

class QLabel;
class QPushButton;

enum NoticeKinds : int {
    kNoticeEmptySearch = 1,      // "请输入要搜索的片名或导演"
    kNoticeNoSubtitleNeeded = 2, // "国产影片不需要字幕哦"
    kNoticeSelectSubtitle = 3,   // "请先选中要下载的字幕"
    kNoticeNoSubtitles = 4,      // "当前影片无可用字幕下载"
    kNoticeNothingFound = 5,     // "找不到与<" + search box text + ">相关的内容"
    kNoticeSelectTorrent = 6,    // "请先选中要下载的BT文件"
    kNoticeDownloadFailed = 7,   // "BT文件下载失败，请稍后重试"
    kNoticeSaveFailed = 8,       // "文件无法保存，请换个位置"
    kNoticeSubtitleFailed = 9,   // "字幕下载失败，请稍后重试" (placed like kinds 3 and 4)
};

// The pending message; read and reset by NoticeWindow's creation.
extern std::atomic<int> NoticeKind;

class NoticeWindow : public QDialog {
    Q_OBJECT
public:
    // Creation: places the window and sets its text from NoticeKind. Kind 5
    // names `searchText` when given, else the text of MainWindow's search box.
    explicit NoticeWindow(QWidget* parent = nullptr, const QString* searchText = nullptr);

    QString text() const;

private:
    QLabel* label_;
    QPushButton* ok_;
};

// Any thread. Sets NoticeKind to `kind` and loads NoticeWindow, both on the
// window thread in one step, so two callers cannot mix their kinds. Modal: the
// caller (a worker too) waits until the user closes the notice. Not modal:
// returns once the notice is shown.
void ShowNotice(int kind, bool modal);

// Any thread. The nothing-found notice (kind 5, modal) for the search that
// searched `searchText`, shown only if `stillWanted` (run on the window thread
// in the same step as the notice's creation) answers true, so a search that a
// newer one superseded meanwhile shows nothing. True when it was shown.
bool ShowNothingFoundNotice(const std::function<bool()>& stillWanted, const QString& searchText);

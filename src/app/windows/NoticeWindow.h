// The program's message box: a one-line text and an OK button "确定".
//
// A caller names the message by its kind; the window's creation picks the text
// and the place that belong to it (relative to MainWindow or to the subtitle
// window). A kind outside the table leaves the window in its layout state
// (place 50,50, the text of kind 1). A notice about a failed request can name
// the failure's reason (DescribeLoadFailure) in grey below its own text; the
// window is then as much taller as the reason needs (at most four lines).
//
// Window thread only.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

enum NoticeKinds : int {
    kNoticeEmptySearch = 1,       // "请输入要搜索的片名或导演"
    kNoticeNoSubtitleNeeded = 2,  // "国产影片不需要字幕哦"
    kNoticeSelectSubtitle = 3,    // "请先选中要下载的字幕"
    kNoticeNoSubtitles = 4,       // "当前影片无可用字幕下载"
    kNoticeNothingFound = 5,      // "找不到与<" + search box text + ">相关的内容"
    kNoticeSelectTorrent = 6,     // "请先选中要下载的BT文件"
    kNoticeDownloadFailed = 7,    // "BT文件下载失败，请稍后重试"
    kNoticeSaveFailed = 8,        // "文件无法保存，请换个位置"
    kNoticeSubtitleFailed = 9,    // "字幕下载失败，请稍后重试" (placed like kinds 3 and 4)
    kNoticeNotATorrent = 10,      // "这一行不是种子文件" (placed like kind 6)
    kNoticeSubtitleGone = 11,     // "字幕文件已不存在" (placed like kinds 3 and 4)
    kNoticeSearchFailed = 12,     // "搜索失败", with the reason (placed like kind 5)
    kNoticeSendFailed = 13,       // "发送到BT客户端失败", with the reason (placed like kind 6)
    kNoticeSent = 14,             // "已交给BT客户端", with what the client did (placed like kind 6)
    // The user's library, with the file and the reason (placed like kind 5):
    kNoticeLibraryCannotOpen = 15,   // "影片资料库无法使用，本次不保存记录"
    kNoticeLibraryMovedAside = 16,   // "影片资料库已损坏，已另起新库"
    kNoticeLibraryCannotWrite = 17,  // "影片资料库无法写入，之后不再保存记录"
};

class NoticeWindow : public QDialog {
    Q_OBJECT
public:
    // Creation: places the window and sets its text for `kind`. Kind 5 names
    // `searchText` when given, else the text of MainWindow's search box. A
    // non-empty `reason` is shown below the text, as plain text.
    explicit NoticeWindow(int kind = 0, QWidget* parent = nullptr, const QString& reason = {},
                          const QString* searchText = nullptr);

    // The kind whose text and place the window shows; 0 when it kept its
    // layout state.
    int kind() const { return kind_; }
    QString text() const;
    QString reason() const;  // empty when none is shown

private:
    void showReason(const QString& reason);

    int kind_ = 0;
    QLabel* label_;
    QLabel* reason_ = nullptr;
    QPushButton* ok_;
};

// Loads the notice of `kind` (with `reason`, when given). Modal: returns once
// the user closed it. Not modal: returns once it is shown.
void ShowNotice(int kind, bool modal, const QString& reason = {});

// The nothing-found notice (kind 5, modal) for the search that searched
// `searchText`; returns once the user closed it.
void ShowNothingFoundNotice(const QString& searchText);

/*
 * Builds small notice dialogs from a fixed table indexed by a 1-based kind; each entry gives the
 * text and a placement relative to the main or subtitle window. The constructor lays out the
 * default text and OK button and adds an optional grey reason that grows the dialog. It then looks
 * up the kind, positions the dialog against the anchor if that window exists, and sets the text.
 * ShowNotice and ShowNothingFoundNotice create a parentless dialog that deletes itself on close,
 * shown modally or not.
 */
#include "app/windows/NoticeWindow.h"

#include "app/startup/Velmora.h"
#include "app/windows/MainWindow.h"
#include "app/windows/SubtitleWindow.h"
#include "app/windows/WindowPlace.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

enum class Anchor { Main, Subtitle };

struct Notice {
    const char* text;  // UTF-8; kind 5 appends the search text and a closing part
    Anchor anchor;
    // For a 320-wide main window at x 50, fromRight 280 puts the notice's left edge at 90.
    int fromRight;  // left edge = anchor's left + width - fromRight
    int below;      // top edge = anchor's top + below
};

const Notice* NoticeFor(int kind)
{
    static const Notice notices[] = {
        {"请输入要搜索的片名或导演", Anchor::Main, 280, 100},
        {"国产影片不需要字幕哦", Anchor::Main, 200, 300},
        {"请先选中要下载的字幕", Anchor::Subtitle, 500, 60},
        {"当前影片无可用字幕下载", Anchor::Subtitle, 500, 60},
        {"找不到与<", Anchor::Main, 280, 100},
        {"请先选中要下载的BT文件", Anchor::Main, 200, 300},
        {"BT文件下载失败，请稍后重试", Anchor::Main, 200, 300},
        {"文件无法保存，请换个位置", Anchor::Main, 200, 300},
        {"字幕下载失败，请稍后重试", Anchor::Subtitle, 500, 60},
        {"这一行不是种子文件", Anchor::Main, 200, 300},
        {"字幕文件已不存在", Anchor::Subtitle, 500, 60},
        {"搜索失败", Anchor::Main, 280, 100},
        {"发送到BT客户端失败", Anchor::Main, 200, 300},
        {"已交给BT客户端", Anchor::Main, 200, 300},
        {"影片资料库无法使用，本次不保存记录", Anchor::Main, 280, 100},
        {"影片资料库已损坏，已另起新库", Anchor::Main, 280, 100},
        {"影片资料库无法写入，之后不再保存记录", Anchor::Main, 280, 100},
    };
    // Kinds run from 1 to the table's size, so kind 1 maps to notices[0]; 0 or anything past the
    // end gives null, and the dialog keeps its default text and position.
    if (kind < 1 || kind > static_cast<int>(std::size(notices)))
        return nullptr;
    return &notices[kind - 1];
}

constexpr int kReasonLines = 4;  // a longer reason is cut off rather than growing the notice further

}  // namespace

NoticeWindow::NoticeWindow(int kind, QWidget* parent, const QString& reason, const QString* searchText)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("NoticeWindow"));
    setWindowTitle(QStringLiteral("提示"));
    setFixedSize(243, 92);
    move(50, 50);

    label_ = new QLabel(QStringLiteral("请输入要搜索的片名或导演"), this);
    label_->setObjectName(QStringLiteral("透明标签1"));
    label_->setGeometry(4, 8, 235, 40);
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    // The nothing-found notice names the searched text: never markup.
    label_->setTextFormat(Qt::PlainText);

    ok_ = new QPushButton(QStringLiteral("确定"), this);
    ok_->setObjectName(QStringLiteral("超级按钮1"));
    ok_->setGeometry(90, 52, 63, 28);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

    if (!reason.isEmpty())
        showReason(reason);

    const Notice* notice = NoticeFor(kind);
    if (!notice)
        return;

    const Velmora& velmora = Velmora::get();
    const MainWindow* main = velmora.mainWindow();
    // Either anchor may be absent; the dialog then keeps its position at (50, 50).
    const QWidget* anchor =
        notice->anchor == Anchor::Main ? static_cast<const QWidget*>(main) : velmora.subtitleWindow();
    if (anchor) {
        SetWindowLeft(this, WindowLeft(anchor) + WindowWidth(anchor) - notice->fromRight);
        SetWindowTop(this, WindowTop(anchor) + notice->below);
    }
    QString text = QString::fromUtf8(notice->text);
    if (kind == kNoticeNothingFound) {
        // An explicit search text wins over the main window's search box; with neither, nothing
        // appears between the brackets.
        const QString searched = searchText ? *searchText : main ? main->searchBox()->text() : QString();
        text += searched + QStringLiteral(">相关的内容");
    }
    label_->setText(text);
    kind_ = kind;
}

void NoticeWindow::showReason(const QString& reason)
{
    // Below the text, in grey; the window grows by the reason's height and
    // the button moves down with it.
    reason_ = new QLabel(this);
    reason_->setObjectName(QStringLiteral("透明标签_原因"));
    reason_->setTextFormat(Qt::PlainText);
    reason_->setText(reason);
    reason_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    reason_->setWordWrap(true);
    reason_->setStyleSheet(QStringLiteral("color: #666666;"));
    const int line = reason_->fontMetrics().lineSpacing();
    // The reason is between one and kReasonLines lines tall. With a line spacing of 17 and a
    // reason that wraps to 6 lines, height is 68, so the dialog becomes 160 tall and the button's
    // top moves to 120.
    const int height = std::clamp(reason_->heightForWidth(235), line, kReasonLines * line);
    reason_->setGeometry(4, 48, 235, height);
    ok_->move(ok_->x(), ok_->y() + height);
    setFixedSize(width(), 92 + height);
}

QString NoticeWindow::text() const
{
    return label_->text();
}

QString NoticeWindow::reason() const
{
    return reason_ ? reason_->text() : QString();
}

namespace {

void Load(NoticeWindow* notice, bool modal)
{
    notice->setAttribute(Qt::WA_DeleteOnClose);
    if (modal) {
        notice->setModal(true);
        // exec blocks in a nested event loop until the dialog finishes, while show returns at
        // once.
        notice->exec();
    } else {
        notice->show();
    }
}

}  // namespace

void ShowNotice(int kind, bool modal, const QString& reason)
{
    Load(new NoticeWindow(kind, nullptr, reason), modal);
}

void ShowNothingFoundNotice(const QString& searchText)
{
    // The nothing-found notice is always modal and carries the given text, so it does not depend
    // on what the search box holds by then.
    Load(new NoticeWindow(kNoticeNothingFound, nullptr, {}, &searchText), true);
}

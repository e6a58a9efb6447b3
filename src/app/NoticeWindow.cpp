/*
 * Builds the notice dialog from a kind number passed through the shared NoticeKind. ShowNotice and
 * ShowNothingFoundNotice set the kind and construct the window in one window-thread step. The
 * constructor looks the kind up in a fixed table, places the dialog against MainWindow or the
 * subtitle window, sets the text and resets the kind. Modal notices block the caller in exec, and
 * each notice deletes itself when closed.
 */
#include "app/NoticeWindow.h"

#include "app/Companions.h"
#include "app/GbkQt.h"
#include "app/MainWindow.h"
#include "app/WindowPlace.h"
#include "app/WindowThread.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

std::atomic<int> NoticeKind{0};

namespace {

enum class Anchor { Main, Subtitle };

struct Notice {
    const char* text;  // UTF-8; kind 5 appends the search text and a closing part
    Anchor anchor;
    int fromRight;     // left edge = anchor's left + width - fromRight
    int below;         // top edge = anchor's top + below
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
    };
    // Kinds count from 1, so kind 3 is table entry 2; kind 0 or 10 gives null.
    if (kind < 1 || kind > static_cast<int>(std::size(notices)))
        return nullptr;
    return &notices[kind - 1];
}

} // namespace

NoticeWindow::NoticeWindow(QWidget* parent, const QString* searchText) : QDialog(parent)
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

    const int kind = NoticeKind;
    const Notice* notice = NoticeFor(kind);
    if (!notice)
        return;

    const QWidget* anchor = notice->anchor == Anchor::Main
                                ? static_cast<const QWidget*>(MainWindow::instance())
                                : LoadedSubtitleWindow();
    // Example: an anchor at left 100 and width 600, with fromRight 280 and below 100, puts the
    // notice at left 420 and top equal to the anchor's top plus 100. A subtitle anchor that isn't
    // loaded leaves the notice at 50,50.
    if (anchor) {
        SetWindowLeft(this, WindowLeft(anchor) + WindowWidth(anchor) - notice->fromRight);
        SetWindowTop(this, WindowTop(anchor) + notice->below);
    }
    QString text = QString::fromUtf8(notice->text);
    if (kind == kNoticeNothingFound) {
        const MainWindow* main = MainWindow::instance();
        // The given text is used first, then MainWindow's search box; with neither, nothing
        // appears between the brackets.
        const QString searched = searchText ? *searchText : main ? main->searchBox()->text() : QString();
        text += searched + QStringLiteral(">相关的内容");
    }
    label_->setText(text);
    // Reset after use so that a later construction without a set kind keeps the defaults.
    NoticeKind = 0;
}

QString NoticeWindow::text() const
{
    return label_->text();
}

void ShowNotice(int kind, bool modal)
{
    OnWindowThread([&] {
        NoticeKind = kind;
        auto* notice = new NoticeWindow();
        // The dialog frees itself on close, so neither branch deletes it.
        notice->setAttribute(Qt::WA_DeleteOnClose);
        if (modal) {
            notice->setModal(true);
            notice->exec();
        } else {
            notice->show();
        }
    });
}

bool ShowNothingFoundNotice(const std::function<bool()>& stillWanted, const QString& searchText)
{
    bool shown = false;
    OnWindowThread([&] {
        if (!stillWanted())
            return;
        shown = true;
        NoticeKind = kNoticeNothingFound;
        auto* notice = new NoticeWindow(nullptr, &searchText);
        notice->setAttribute(Qt::WA_DeleteOnClose);
        notice->setModal(true);
        notice->exec();
    });
    return shown;
}

#include "app/windows/ReviewWindow.h"

#include "app/GbkQt.h"
#include "app/lists/ReportList.h"
#include "app/runs/ReviewRun.h"
#include "app/startup/RememberedPlaces.h"
#include "app/startup/Velmora.h"
#include "app/windows/Anchors.h"
#include "app/windows/Caption.h"
#include "app/windows/MainWindow.h"
#include "app/windows/WindowKeys.h"
#include "app/windows/WindowPlace.h"

#include <QPointer>
#include <QPushButton>

#include <algorithm>

std::vector<ListColumn> ReviewListLayout()
{
    return {
        {"评论内容", 470},
        {"认可值", 50},
        {"评论者", 90},
        {"评论时间", 90},
    };
}

ReviewWindow::ReviewWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReviewWindow"));
    setWindowTitle(QStringLiteral("豆瓣评价"));
    resize(746, 412);
    move(50, 50);
    // A dialog, yet it may be maximised like the other windows.
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    loader_ = new ReviewRun(this);
    buildLayout();
    RememberWindowSize(this, QStringLiteral("reviews"), false);
}

// The run goes with the window and ends its request.
ReviewWindow::~ReviewWindow() = default;

void ReviewWindow::buildLayout()
{
    list_ = new ReportList(ReviewListLayout(), this);
    list_->setObjectName(QStringLiteral("超级列表框1"));
    auto* anchors = new Anchors(this);
    list_->setGeometry(8, 8, 728, 360);
    anchors->add(list_, kGrowWidth | kGrowHeight);
    list_->setColumnOrder(kReviewVotes, ColumnOrder::Number);
    list_->setColumnOrder(kReviewDate, ColumnOrder::Date);
    RememberListSort(list_, QStringLiteral("reviews"));
    list_->setAccessibleName(QStringLiteral("豆瓣短评"));
    // The comment as tooltip, as plain text: its own markup stays text.
    list_->setToolTipColumn(kReviewComment);
    // A comment longer than its column goes on below, inside the row.
    list_->setWordWrap(true);
    list_->setRowsGrowWithColumn(kReviewComment);
    // Tall rows read apart more easily in alternating shades.
    list_->setAlternatingRowColors(true);

    close_ = new QPushButton(QStringLiteral("关闭"), this);
    close_->setObjectName(QStringLiteral("超级按钮_关闭"));
    close_->setGeometry(664, 376, 72, 26);
    anchors->add(close_, kMoveRight | kMoveDown);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    // Esc closes a dialog by itself.
    close_->setToolTip(WithShortcut(close_->text(), keys::kClose));
}

bool ReviewWindow::appendReviews(const std::vector<ReviewRow>& rows)
{
    // Rows past the list's limit are never copied; one past its room tells
    // the list that rows were left out.
    const size_t taken = std::min(rows.size(), static_cast<size_t>(list_->roomLeft()) + 1);
    std::vector<std::vector<Text>> cells;
    cells.reserve(taken);
    for (size_t i = 0; i < taken; ++i)
        cells.push_back({rows[i].comment, rows[i].votes, rows[i].author, rows[i].date});
    return list_->appendRows(cells);
}

void ReviewWindow::created(const Text& firstTorrentLink)
{
    Velmora& velmora = Velmora::get();
    if (const MainWindow* main = velmora.mainWindow()) {
        SetWindowLeft(this, WindowLeft(main) + 70);
        SetWindowTop(this, WindowTop(main) + 120);
    }
    velmora.rowHeightHook().setRowHeight(list_, 100);
    loader_->start(FilmIdFromTorrentLink(firstTorrentLink));
}

bool ReviewWindow::loading() const
{
    return loader_->running();
}

void ReviewWindow::done(int result)
{
    loader_->cancel();
    QDialog::done(result);
}

void ReviewWindow::setFilmCaption(const QString& film)
{
    const QString name = CaptionText(film);
    setWindowTitle(name.isEmpty() ? QStringLiteral("豆瓣评价") : QStringLiteral("豆瓣评价 - ") + name);
}

void OpenReviewWindow(const Text& firstTorrentLink, const QString& film)
{
    QPointer<ReviewWindow> window = new ReviewWindow(Velmora::get().mainWindow());
    window->setFilmCaption(film);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setModal(true);
    window->created(firstTorrentLink);
    window->exec();
}

/*
 * Builds the review dialog and fills it from a worker thread. created() places the dialog and
 * starts a worker that first sets the row height and then runs ReviewLoader with a
 * ReviewsIntoWindow port. The port passes each batch of rows, and any failure, onto the window
 * thread, and drops them once the token is cancelled. The worker's token is kept in loader_ and in
 * ReviewThread; done() and the destructor cancel it, so a closing dialog gets nothing further.
 */
#include "app/ReviewWindow.h"

#include "app/GbkQt.h"
#include "app/MainWindow.h"
#include "app/ReportList.h"
#include "app/RowHeightHook.h"
#include "app/WindowKeys.h"
#include "app/WindowPlace.h"
#include "app/WindowThread.h"
#include "app/Workers.h"
#include "catalogue/CurrentFilm.h"
#include "catalogue/SiteConfig.h"
#include "companions/ReviewLoader.h"

#include <QPointer>
#include <QPushButton>

#include <algorithm>

std::shared_ptr<FetchCancel> ReviewThread;

namespace {

// A missing token counts as cancelled, so a caller without one writes nothing.
bool Cancelled(const std::shared_ptr<FetchCancel>& token)
{
    return !token || token->cancelled();
}

// The loader's rows and its end, handed to the window on the window thread;
// nothing reaches a window that is closing.
class ReviewsIntoWindow : public ReviewPort {
public:
    ReviewsIntoWindow(QPointer<ReviewWindow> window, std::shared_ptr<FetchCancel> token)
        : window_(std::move(window)), token_(std::move(token))
    {
    }

    bool addRows(const std::vector<ReviewRow>& rows) override
    {
        return OnWindowThread(window_, [&](ReviewWindow* w) {
            if (Cancelled(token_))
                return false;
            ReportList* list = w->list();
            // One row more than the room left is taken, so appendRows sees a row beyond the limit,
            // returns false and the list shows its note. With room for 3 rows and 10 delivered, 4
            // are passed, 3 are appended and false goes back to the loader.
            const size_t taken = std::min(rows.size(), static_cast<size_t>(list->roomLeft()) + 1);
            std::vector<std::vector<Text>> cells;
            cells.reserve(taken);
            for (size_t i = 0; i < taken; ++i)
                cells.push_back({rows[i].comment, rows[i].votes, rows[i].author, rows[i].date});
            return list->appendRows(cells);
        });
    }

    void failed(const LoadFailure& why) override
    {
        OnWindowThread(window_, [&](ReviewWindow* w) {
            if (!Cancelled(token_))
                w->list()->setEmptyText(ToQString(DescribeLoadFailure(why)));
        });
    }

private:
    QPointer<ReviewWindow> window_;
    std::shared_ptr<FetchCancel> token_;
};

} // namespace

const std::vector<ListColumn>& ReviewListLayout()
{
    // The order matches ReviewListColumns; the widths add up to 700 of the list's 728 pixels.
    static const std::vector<ListColumn> columns = {
        {"评论内容", 470},
        {"认可值", 50},
        {"评论者", 90},
        {"评论时间", 90},
    };
    return columns;
}

ReviewWindow::ReviewWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReviewWindow"));
    setWindowTitle(QStringLiteral("豆瓣评价"));
    setFixedSize(746, 412);
    // A fallback place; created() moves the dialog beside MainWindow when there is one.
    move(50, 50);
    buildLayout();
}

ReviewWindow::~ReviewWindow()
{
    // Also cancels when the dialog is destroyed without passing through done().
    if (loader_)
        loader_->cancel();
}

void ReviewWindow::buildLayout()
{
    list_ = new ReportList(ReviewListLayout(), this);
    list_->setObjectName(QStringLiteral("超级列表框1"));
    list_->setGeometry(8, 8, 728, 360);
    list_->setAccessibleName(QStringLiteral("豆瓣短评"));
    // The comment as tooltip, as plain text: its own markup stays text.
    list_->setToolTipColumn(kReviewComment);
    // A comment longer than its column goes on below, inside the row.
    list_->setWordWrap(true);
    // Tall rows read apart more easily in alternating shades.
    list_->setAlternatingRowColors(true);

    close_ = new QPushButton(QStringLiteral("关闭"), this);
    close_->setObjectName(QStringLiteral("超级按钮_关闭"));
    close_->setGeometry(664, 376, 72, 26);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    // Esc closes a dialog by itself.
    close_->setToolTip(WithShortcut(close_->text(), keys::kClose));
}

void ReviewWindow::created()
{
    if (const MainWindow* main = MainWindow::instance()) {
        SetWindowLeft(this, WindowLeft(main) + 70);
        SetWindowTop(this, WindowTop(main) + 120);
    }
    // The worker holds only a QPointer to the dialog, so a dialog deleted during the load is seen
    // as null and is never used.
    loader_ = StartWorker([window = QPointer<ReviewWindow>(this), catalogue = CatalogueHost(), review = ReviewHost()] {
        const std::shared_ptr<FetchCancel> token = FetchCancelScope::current();
        // The 100-pixel row height is set on the window thread before any row arrives, and is
        // skipped once the load is cancelled.
        OnWindowThread(window, [&](ReviewWindow* w) {
            if (!Cancelled(token))
                RowHeightHook::setRowHeight(w->list(), 100);
        });
        ReviewsIntoWindow port(window, token);
        ReviewLoader(catalogue, review, FilmIdFromTorrentLink(CurrentFilm::firstTorrentLink()), port);
    });
    ReviewThread = loader_;
}

void ReviewWindow::done(int result)
{
    // Cancelling before QDialog::done means no row is appended after closing has begun.
    if (loader_)
        loader_->cancel();
    QDialog::done(result);
}

void OpenReviewWindow()
{
    QPointer<ReviewWindow> window = new ReviewWindow(MainWindow::instance());
    // With WA_DeleteOnClose the dialog deletes itself once closed, so nothing here uses it after
    // exec().
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setModal(true);
    window->created();
    window->exec();
}

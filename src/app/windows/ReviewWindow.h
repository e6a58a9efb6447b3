// ReviewWindow "豆瓣评价": the short reviews of the film DetailWindow shows, from
// the review service: comment text, votes, author and date, one row of 100
// pixels at least each, the whole comment wrapped within its column (a longer
// comment makes its row taller; the comment is also the row's tooltip). The
// list sorts by votes and by date, the most votes and the newest first on the
// first click of their headers.
//
// "豆瓣评论" of DetailWindow opens it modally (OpenReviewWindow) for the film
// the detail window shows; its creation places it at MainWindow's left + 70
// and top + 120 and starts its review run (ReviewRun.h). A load that ends
// without a comment tells why in grey inside the empty list; no notice.
//
// Closing it in any way — "关闭", Esc, the window manager — cancels its run:
// the loader's request in flight ends at once, the window closes without
// waiting for it, and no row is added afterwards. Window thread only.
#pragma once

#include "companions/pages/ReviewPages.h"

#include <QDialog>

#include <vector>

class QPushButton;
class ReportList;
class ReviewRun;
struct ListColumn;

// The columns of the review list.
enum ReviewListColumns : int {
    kReviewComment = 0,  // "评论内容": the whole comment, its lines joined by line feeds
    kReviewVotes = 1,    // "认可值"
    kReviewAuthor = 2,   // "评论者"
    kReviewDate = 3,     // "评论时间"
};

// Headers and widths of ReviewListColumns, for creating the list.
std::vector<ListColumn> ReviewListLayout();

class ReviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit ReviewWindow(QWidget* parent = nullptr);
    ~ReviewWindow() override;

    // The creation steps: the place beside MainWindow, rows of 100 pixels, the
    // loader for the film whose first torrent link is `firstTorrentLink`
    // (LoadedFilm) on a worker.
    void created(const Text& firstTorrentLink);

    ReportList* list() const { return list_; }  // 超级列表框1
    // "豆瓣评价 - <film>"; "豆瓣评价" for an empty name.
    void setFilmCaption(const QString& film);
    // True while its loader runs.
    bool loading() const;
    // Appends the loader's comments, each its row with its comment as tooltip.
    // False when the list's row limit left some out (the list says so).
    bool appendReviews(const std::vector<ReviewRow>& rows);

    // Every way of closing ends here: the loader is stopped first.
    void done(int result) override;

private:
    void buildLayout();

    ReportList* list_ = nullptr;
    QPushButton* close_ = nullptr;
    ReviewRun* loader_ = nullptr;
};

// Window thread. Opens a new ReviewWindow modally for the film whose first
// torrent link is `firstTorrentLink` and returns once it closed.
// The caption names the film: "豆瓣评价 - <film>" ("豆瓣评价" for none).
void OpenReviewWindow(const Text& firstTorrentLink, const QString& film = {});

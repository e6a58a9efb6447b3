// ReviewWindow "豆瓣评价": the short reviews of the film DetailWindow shows, from
// the review service: comment text, votes, author and date, one row of 100
// pixels each, the comment wrapped within its column (its whole first line as
// the row's tooltip).
//
// "豆瓣评论" of DetailWindow opens it modally (OpenReviewWindow); its creation
// places it at MainWindow's left + 70 and top + 120 and starts the review
// loader on a worker, whose cancel token ReviewThread keeps. A load that ends
// without a comment tells why in grey inside the empty list; no notice.
//
// Closing it in any way — "关闭", Esc, the window manager — cancels
// ReviewThread: the loader's request in flight ends at once, the window closes
// without waiting for it, and no row is added afterwards. Window thread only.
#pragma once

#include "net/InetFetch.h"

#include <QDialog>

#include <memory>
#include <vector>

class QPushButton;
class ReportList;
struct ListColumn;

// The columns of the review list.
enum ReviewListColumns : int {
    kReviewComment = 0,  // "评论内容": the rest of the comment's first line
    kReviewVotes = 1,    // "认可值"
    kReviewAuthor = 2,   // "评论者"
    kReviewDate = 3,     // "评论时间"
};

// Headers and widths of ReviewListColumns, for creating the list.
const std::vector<ListColumn>& ReviewListLayout();

// The cancel token of the review loader started last (null before the first
// opening); each creation of ReviewWindow replaces it. Window thread only.
extern std::shared_ptr<FetchCancel> ReviewThread;

class ReviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit ReviewWindow(QWidget* parent = nullptr);
    ~ReviewWindow() override;

    // The creation steps: the place beside MainWindow, the loader on a worker
    // (its token into ReviewThread).
    void created();

    ReportList* list() const { return list_; }  // 超级列表框1

    // Every way of closing ends here: the loader is stopped first.
    void done(int result) override;

private:
    void buildLayout();

    ReportList* list_ = nullptr;
    QPushButton* close_ = nullptr;
    std::shared_ptr<FetchCancel> loader_;
};

// Window thread. Opens a new ReviewWindow modally and returns once it closed.
void OpenReviewWindow();

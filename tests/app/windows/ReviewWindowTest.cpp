// The review window as a user meets it, against a loopback catalogue and
// review service serving the demo site's pages: layout, modality, the rows of
// a twenty-comment page, the two addresses, empty ids, and closing while the
// jump page stalls.
#include "app/windows/ReviewWindow.h"
#include "app/GbkQt.h"
#include "app/lists/ReportList.h"
#include "app/runs/Workers.h"
#include "app/windows/DetailWindow.h"
#include "app/windows/MainWindow.h"
#include "catalogue/SiteConfig.h"
#include "demo/DemoCatalogue.h"
#include "demo/DemoCompanions.h"
#include "support/GuiWait.h"
#include "support/ListRows.h"
#include "support/LoopbackServer.h"
#include "support/ModalAnswers.h"
#include "support/RawSocketServer.h"
#include "support/ShownText.h"
#include "support/WorkerWait.h"

#include <QDeadlineTimer>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Content type of every page served below; the charset says the bodies are UTF-8.
constexpr const char* kHtml = "text/html; charset=utf-8";

// Request targets, path plus query, in the order the server took them, so a test can check which
// hops a loader made and how many.
std::vector<std::string> Targets(const LoopbackServer& server)
{
    std::vector<std::string> all;
    for (const auto& r : server.requests())
        all.push_back(r.target);
    return all;
}

// What the window showed while it was open, and how the test closed it.
struct Visit {
    bool modal = false;
    QString caption;
    // Frame top-left, compared with the main window's frame corner plus the expected offset.
    QPoint place;
    int rowHeight = 0;
    // Texts of the comment, votes, author and date columns, row by row.
    Rows rows;
    QString emptyText;
    bool loadingWhenClosed = false;  // its loader was still under way
};

// Each test gets a shown main window at (140, 30), and review windows opened from it are placed
// relative to its frame.
class ReviewWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = std::make_unique<MainWindow>();
        main->show();
        main->move(140, 30);
    }
    void TearDown() override
    {
        // Workers are awaited first so no loader outlives the windows. Deferred deletes are then
        // flushed so that windows closed with deleteLater are gone before the main window.
        EXPECT_TRUE(WaitForWorkers());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
    }

    // A catalogue with the demo's jump pages and a review service with its
    // comment pages, each serving under its own host.
    void serveDemo()
    {
        const std::string reviewHost = review.host();
        // Both handlers capture the review host by value, so the jump page built here can link to
        // the comment service.
        catalogue.server().Get("/jumpto.php", [reviewHost](const httplib::Request& req, httplib::Response& res) {
            res.set_content(DemoJumpPage(req.get_param_value("aid"), reviewHost), kHtml);
        });
        review.server().Get(R"(/subject/(\d*)/comments)",
                            [reviewHost](const httplib::Request& req, httplib::Response& res) {
                                // The pattern allows an empty id, so a request with no subject
                                // still reaches this handler. An empty demo page is answered as a
                                // 404.
                                const Bytes page = DemoCommentPage(req.matches[1].str(), reviewHost);
                                res.status = page.empty() ? 404 : 200;
                                res.set_content(page, kHtml);
                            });
        catalogue.start();
        review.start();
        // The hosts are ordered catalogue, subtitle site, review service; the subtitle slot names
        // an unused loopback port.
        SetSiteHosts({catalogue.host(), "127.0.0.1:1", review.host()});
    }

    // Opens the window modally as "豆瓣评论" does for the film whose first
    // torrent link is `link`; once `ready` holds (checked every 10 ms, for at
    // most 10 s) the visit is recorded and `close` closes the window. Returns
    // once the modal window is gone.
    Visit openReviews(const Text& link, const std::function<bool(ReviewWindow*)>& ready,
                      const std::function<void(ReviewWindow*)>& close)
    {
        Visit visit;
        QTimer poll;
        QDeadlineTimer deadline;
        ModalAnswers answers;
        // Runs when the next modal window appears. Anything other than a review window is closed
        // at once, so the test cannot hang in its modal loop.
        answers.then([&](QWidget* modal) {
            auto* window = qobject_cast<ReviewWindow*>(modal);
            if (!window) {
                modal->close();
                return;
            }
            visit.modal = window->isModal();
            visit.caption = window->windowTitle();
            visit.place = window->frameGeometry().topLeft();
            // Checked from a timer of the dialog's own loop: no nested waiting.
            deadline.setRemainingTime(10000);
            // The window is the connection's context, so the poll stops calling this lambda once
            // the window is destroyed.
            QObject::connect(&poll, &QTimer::timeout, window, [&, window] {
                const bool isReady = ready(window);
                if (!isReady && !deadline.hasExpired())
                    return;
                poll.stop();
                // A timeout fails the test but still records the visit and closes the window, so
                // the modal call below returns.
                EXPECT_TRUE(isReady);
                visit.rowHeight = window->list()->rowHeight();
                visit.rows = ListRows(window->list(), {kReviewComment, kReviewVotes, kReviewAuthor, kReviewDate});
                visit.emptyText = window->list()->emptyText();
                // Read before closing, so it tells whether the loader was still running at the
                // moment of closing.
                visit.loadingWhenClosed = window->loading();
                close(window);
            });
            poll.start(10);
        });
        // Blocks in the window's modal loop until the handler above closes it.
        OpenReviewWindow(link);
        EXPECT_TRUE(answers.done());
        EXPECT_EQ(answers.unexpected(), 0);
        return visit;
    }

    // Clicks the window's own close button, the first of the ways the tests close it.
    static void pressClose(ReviewWindow* window)
    {
        window->findChild<QPushButton*>(QStringLiteral("超级按钮_关闭"))->click();
    }

    std::unique_ptr<MainWindow> main;
    LoopbackServer catalogue;
    LoopbackServer review;
};

TEST_F(ReviewWindowTest, ControlsHaveTheirPlacesSizesTextsAndColumns)
{
    ReviewWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("豆瓣评价"));
    EXPECT_EQ(window.size(), QSize(746, 412));
    ReportList* list = window.list();
    EXPECT_EQ(list->objectName(), QStringLiteral("超级列表框1"));
    EXPECT_EQ(list->geometry(), QRect(8, 8, 728, 360));
    EXPECT_TRUE(list->wordWrap());
    auto* close = window.findChild<QPushButton*>(QStringLiteral("超级按钮_关闭"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->geometry(), QRect(664, 376, 72, 26));
    EXPECT_EQ(close->text(), QStringLiteral("关闭"));
    const QStringList headers = {"评论内容", "认可值", "评论者", "评论时间"};
    const int widths[] = {470, 50, 90, 90};
    ASSERT_EQ(list->columnCount(), 4);
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(list->model()->headerData(c, Qt::Horizontal).toString(), headers[c]);
        EXPECT_EQ(list->columnWidth(c), widths[c]);
    }
}

TEST_F(ReviewWindowTest, TheMostVotedAndTheNewestAreOneHeaderClickAway)
{
    ReviewWindow window;
    window.setFilmCaption(QStringLiteral("雾港来信 (2019)"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("豆瓣评价 - 雾港来信 (2019)"));
    window.show();
    window.list()->setRowHeight(100);
    // Each row is comment, votes, author, date. The texts go in as GBK bytes, as the list holds
    // them.
    window.appendReviews({{Gbk("旧而少"), "9", Gbk("甲"), "2023-01-05"},
                          {Gbk("新"), "120", Gbk("乙"), "2024-02-01"},
                          {Gbk("中"), "30", Gbk("丙"), "2023-11-20"}});
    ReportList* list = window.list();
    // Walks the view's sorted order and maps each index back to its source row before reading the
    // comment, so the result is the order the user sees.
    const auto shownComments = [list] {
        std::vector<std::string> comments;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            comments.push_back(GbkToUtf8(list->cell(list->modelRow(list->model()->index(r, 0)), kReviewComment)));
        return comments;
    };
    // Clicks 5 px into a header section at half the header's height, as a user's click on that
    // column title would.
    const auto click = [list](int column) {
        QHeaderView* header = list->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    // One click on votes puts the most votes first: 120, 30, 9.
    click(kReviewVotes);
    EXPECT_EQ(shownComments(), (std::vector<std::string>{"新", "中", "旧而少"}));
    // The first click on the date puts the newest first (2024-02-01, 2023-11-20, 2023-01-05); the
    // second click reverses that order.
    click(kReviewDate);
    EXPECT_EQ(shownComments(), (std::vector<std::string>{"新", "中", "旧而少"}));
    click(kReviewDate);
    EXPECT_EQ(shownComments(), (std::vector<std::string>{"旧而少", "中", "新"}));
}

TEST_F(ReviewWindowTest, ARowShowsTheWholeCommentHoweverManyLinesItTakes)
{
    ReviewWindow window;
    window.show();
    ReportList* list = window.list();
    list->setRowHeight(100);
    // Twelve lines, each ended by a newline, so the row must be at least twelve line spacings
    // tall.
    std::string longComment;
    for (int line = 0; line < 12; ++line)
        longComment += "第" + std::to_string(line) + "行\n";
    // The third comment is two 1000-character words joined by one space. A word wider than the
    // column must be broken, so a wider column needs fewer lines.
    window.appendReviews({{Gbk("短评"), "1", Gbk("甲"), "2023-01-05"},
                          {Gbk(longComment.c_str()), "2", Gbk("乙"), "2023-01-06"},
                          {Gbk(std::string(2000, 'w').insert(1000, " ").c_str()), "3", Gbk("丙"), "2023-01-07"}});
    const auto rowHeight = [list](int row) {
        return list->visualRect(list->model()->index(row, 0)).height();
    };
    // A short comment keeps the set 100 px height; only longer ones grow past it.
    EXPECT_EQ(rowHeight(0), 100);
    const int lineHeight = list->fontMetrics().lineSpacing();
    EXPECT_GE(rowHeight(1), 12 * lineHeight);
    EXPECT_GT(rowHeight(2), 100);
    // A wider window wraps the long words into fewer lines.
    const int before = rowHeight(2);
    window.resize(1400, 412);
    list->setColumnWidth(kReviewComment, 1100);
    // Row heights are laid out again after the resize, so the test waits up to 3 s for the new,
    // smaller height.
    EXPECT_TRUE(WaitUntil([&] { return rowHeight(2) < before; }, 3000));
}

TEST_F(ReviewWindowTest, ListsTheTwentyCommentsOfTheFilmsCommentPage)
{
    serveDemo();
    const std::string film = demo::kSubtitleFilm;
    // The film id comes from the link's id parameter and reaches the catalogue as the jump page's
    // aid.
    const Visit visit = openReviews(
        "/download.php?id=" + film + "&uhash=4449a5447ed2822f7dcbd7a7",
        [](ReviewWindow* w) { return w->list()->rowCount() == 20; }, pressClose);

    EXPECT_TRUE(visit.modal);
    EXPECT_EQ(visit.caption, QStringLiteral("豆瓣评价"));
    // Placed 70 px right of and 120 px below the main window's frame corner.
    EXPECT_EQ(visit.place, main->frameGeometry().topLeft() + QPoint(70, 120));
    EXPECT_EQ(visit.rowHeight, 100);
    EXPECT_EQ(Targets(catalogue), std::vector<std::string>{"/jumpto.php?aid=" + film});
    // Exactly one request goes to each server: the jump page, then the comment page, asked for in
    // new_score order.
    EXPECT_EQ(Targets(review),
              std::vector<std::string>{"/subject/" + DemoReviewSubject(film) + "/comments?sort=new_score"});

    ASSERT_EQ(visit.rows.size(), 20u);
    int multiLine = 0;
    for (size_t i = 0; i < visit.rows.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& row = visit.rows[i];
        EXPECT_FALSE(row[kReviewComment].empty());
        // The votes cell only needs a digit somewhere; its exact text is the demo page's.
        EXPECT_NE(row[kReviewVotes].find_first_of("0123456789"), std::string::npos);
        EXPECT_FALSE(row[kReviewAuthor].empty());
        // Row 20's date is missing on the page.
        EXPECT_EQ(row[kReviewDate].empty(), i == 19);
        // The comment that runs over three lines shows them all.
        multiLine +=
            row[kReviewComment] ==
            "第一遍看故事，第二遍看细节。\n很多伏笔要回头才发现，导演真的很用心。\n推荐找个安静的晚上一个人看。";
    }
    EXPECT_EQ(multiLine, 1);
    // The loader had ended by the time every row had come.
    EXPECT_FALSE(visit.loadingWhenClosed);  // every row had come: the loader had ended
}

TEST_F(ReviewWindowTest, EmptyFilmOrSubjectIdsGoOutAsTheyAreAndGiveNoRows)
{
    serveDemo();
    struct Case {
        const char* name;
        const char* link;
        const char* jumpTarget;
    };
    // A link with no id parameter still sends both requests. The jump request carries an empty aid
    // and the review request an empty subject.
    const Case cases[] = {
        {"no film id", "/subject/23051.html", "/jumpto.php?aid="},
        {"a film the catalogue cannot link", "/download.php?id=99999&uhash=x", "/jumpto.php?aid=99999"},
    };
    size_t asked = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both servers live across the cases, so each case adds exactly one request to each. The
        // window is ready once the list shows grey text instead of rows.
        const Visit visit = openReviews(
            c.link, [](ReviewWindow* w) { return !w->list()->emptyText().isEmpty(); }, pressClose);
        ++asked;
        ASSERT_EQ(Targets(catalogue).size(), asked);
        EXPECT_EQ(Targets(catalogue).back(), c.jumpTarget);
        ASSERT_EQ(Targets(review).size(), asked);
        EXPECT_EQ(Targets(review).back(), "/subject//comments?sort=new_score");
        EXPECT_TRUE(visit.rows.empty());
        // Why, in grey: the jump page held no link to the review service.
        EXPECT_TRUE(visit.emptyText.contains(QString::fromStdString(catalogue.host())))
            << visit.emptyText.toStdString();
    }
}

TEST_F(ReviewWindowTest, ClosingWhileTheJumpPageStallsEndsTheLoaderAtOnceInEveryWay)
{
    RawSocketServer silent;  // the catalogue takes the jump request and never answers
    serveDemo();
    // The review service stays up, but the catalogue slot now names the silent server, so the
    // loader stalls on its first hop.
    SetSiteHosts({silent.host(), "127.0.0.1:1", review.host()});
    struct Case {
        const char* how;
        std::function<void(ReviewWindow*)> close;
    };
    // Three ways to close the modal window: the close button, Escape, and a plain close() as the
    // window manager's close does.
    const Case cases[] = {
        {"its button", pressClose},
        {"escape",
         [](ReviewWindow* w) {
             QTest::keyClick(w, Qt::Key_Escape);
         }},
        {"the window manager",
         [](ReviewWindow* w) {
             w->close();
         }},
    };
    // The silent server keeps every request across cases, so each case waits for the count to
    // reach its own number.
    size_t stalled = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        QPointer<ReviewWindow> seenWindow;
        ++stalled;
        const Visit visit = openReviews(
            "/download.php?id=23051&uhash=1b20b8cd6eae4abd752595af",
            [&](ReviewWindow* w) {
                // Kept as a QPointer so the test can see when the window has been deleted.
                seenWindow = w;
                return silent.requests().size() >= stalled;
            },
            c.close);
        // The window is gone and its loader stopped; the stalled request ends
        // long before the jump page's 30-second limit.
        EXPECT_TRUE(WaitUntil([&] {
            // Deferred deletes are flushed on each check so that a window closed with deleteLater
            // can actually go.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return seenWindow.isNull();
        }));
        // The loader was still waiting on the jump page when the window closed.
        EXPECT_TRUE(visit.loadingWhenClosed);
        // Every worker must end, the stalled loader included.
        EXPECT_TRUE(WaitForWorkers());
        EXPECT_TRUE(visit.rows.empty());
        // The loader never went on to the comment page.
        EXPECT_TRUE(Targets(review).empty());
    }
}

TEST_F(ReviewWindowTest, OpeningAgainStartsANewLoaderIntoANewList)
{
    serveDemo();
    const Text link = std::string("/download.php?id=") + demo::kFullFilm + "&uhash=1b20";
    // Ready when the list holds all twenty of the page's comments.
    auto untilFilled = [](ReviewWindow* w) {
        return w->list()->rowCount() == 20;
    };
    const Visit first = openReviews(link, untilFilled, pressClose);
    const Visit second = openReviews(link, untilFilled, pressClose);
    EXPECT_EQ(first.rows.size(), 20u);
    EXPECT_EQ(second.rows, first.rows);  // not 40: the list starts empty
    // Each opening ran a loader of its own, through both hops.
    EXPECT_EQ(Targets(catalogue).size(), 2u);
    EXPECT_EQ(Targets(review).size(), 2u);
}

TEST_F(ReviewWindowTest, ACommentsTooltipShowsItsMarkupAsText)
{
    // Taken for markup, the image would be loaded: a file of the user's
    // machine, or /dev/zero without end.
    const std::string comment = "<img src=\"velmora-no-such-file.png\"><b>好看</b> &amp; <table><td>难忘</td>";
    const std::string reviewHost = review.host();
    catalogue.server().Get("/jumpto.php", [reviewHost](const httplib::Request& req, httplib::Response& res) {
        res.set_content(DemoJumpPage(req.get_param_value("aid"), reviewHost), kHtml);
    });
    // Every comment page holds a single comment whose text is the markup above, left unescaped.
    review.server().Get(R"(/subject/(\d*)/comments)", [comment](const httplib::Request&, httplib::Response& res) {
        res.set_content("<div class=\"comment\">\n<p class=\"\">" + comment + "\n</div>\n", kHtml);
    });
    catalogue.start();
    review.start();
    SetSiteHosts({catalogue.host(), "127.0.0.1:1", review.host()});

    // Parented to the main window and shown without a modal loop. created(link) starts the loader
    // directly, as opening the window does.
    ReviewWindow window(main.get());
    window.show();
    window.created(std::string("/download.php?id=") + demo::kFullFilm + "&uhash=1b20");
    ReportList* list = window.list();
    ASSERT_TRUE(WaitUntil([&] { return list->rowCount() == 1; }));
    const QRect cell = list->visualRect(list->model()->index(0, kReviewComment));
    // A tooltip event at the comment cell's center, in viewport and global coordinates, stands in
    // for hovering over it.
    QHelpEvent hover(QEvent::ToolTip, cell.center(), list->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(list->viewport(), &hover);
    ASSERT_TRUE(WaitUntil([] { return QToolTip::isVisible(); }, 3000));
    // The tooltip shows the comment's characters as written, with its tags and entities included.
    EXPECT_EQ(ShownToolTip(), QString::fromStdString(comment));
    // Hidden so the tooltip does not stay up into later tests.
    QToolTip::hideText();
}

TEST_F(ReviewWindowTest, AFullListTakesTheFirstCommentsAndSaysSo)
{
    serveDemo();
    ReviewWindow window(main.get());
    window.list()->setRowLimit(5);  // of the page's twenty
    window.show();
    window.created(std::string("/download.php?id=") + demo::kFullFilm + "&uhash=1b20");
    // Waits for the note rather than for a row count.
    ASSERT_TRUE(WaitUntil([&] { return !window.list()->noteText().isEmpty(); }));
    EXPECT_EQ(window.list()->rowCount(), 5);
    EXPECT_EQ(window.list()->noteText(), QStringLiteral("列表已满 5 行，其余未显示"));
    // Row 4, the last row kept, has its comment filled in.
    EXPECT_FALSE(window.list()->cell(4, kReviewComment).empty());
}

TEST_F(ReviewWindowTest, TheDetailWindowsButtonOpensItForTheLoadedFilm)
{
    serveDemo();
    const std::string film = demo::kSubtitleFilm;
    DetailWindow detail;  // made without its creation steps: the film is the test's
    detail.show();
    // The loaded film is the link alone; the second member is left empty.
    detail.setLoadedFilm({"/download.php?id=" + film + "&uhash=4449a5447ed2822f7dcbd7a7", {}});
    ModalAnswers answers;
    bool opened = false;
    int rows = 0;
    QTimer poll;
    answers.then([&](QWidget* modal) {
        auto* window = qobject_cast<ReviewWindow*>(modal);
        opened = window != nullptr;
        if (!window) {
            modal->close();
            return;
        }
        QObject::connect(&poll, &QTimer::timeout, window, [&, window] {
            rows = window->list()->rowCount();
            // Stops at twenty rows or when the loader ends, so a failed load still closes the
            // window and rows records how far it got.
            if (rows == 20 || !window->loading()) {
                poll.stop();
                pressClose(window);
            }
        });
        poll.start(10);
    });
    // The click returns only after the handler above has closed the modal window.
    detail.findChild<QPushButton*>(QStringLiteral("超级按钮_豆瓣评价"))->click();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(rows, 20);
    // Exactly one jump request was made: the button reused the loaded film's link.
    EXPECT_EQ(Targets(catalogue), std::vector<std::string>{"/jumpto.php?aid=" + film});
}

}  // namespace

// What the windows say when a site fails: the reason as grey text in the empty
// list (gone with the first row), the search's progress on its tab page, and
// the program's own notices unchanged.
#include "app/lists/ReportList.h"
#include "app/runs/Workers.h"
#include "app/windows/DetailWindow.h"
#include "app/windows/MainWindow.h"
#include "app/windows/NoticeWindow.h"
#include "catalogue/SiteConfig.h"
#include "support/GuiWait.h"
#include "support/LoopbackServer.h"
#include "support/ModalAnswers.h"
#include "support/WorkerWait.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// A loopback server whose home page can return an error status, a page with no film links, or a
// page with one film link. Its search answers three pages, each page after a 150 ms delay.
class FailureReasonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // homeStatus and homeLayout are atomics because this handler runs on the server's thread
        // while the test changes them.
        server.server().Get("/", [this](const httplib::Request&, httplib::Response& res) {
            if (homeStatus != 200) {
                res.status = homeStatus;
                res.set_content("busy", "text/html");
                return;
            }
            // With homeLayout set, the page carries one film link, which test
            // ARefreshThatFindsFilmsClearsTheReason shows becomes one row. Otherwise the page has
            // no such link.
            res.set_content(homeLayout ? "<a href=\"/subject/1.html\" target=\"_blank\">One</a>\r\n"
                                       : "<html>a page of another layout</html>",
                            "text/html; charset=utf-8");
        });
        server.server().Get("/s.php", [](const httplib::Request& req, httplib::Response& res) {
            // A request without PageNo gets the page count, 3. Each page request then gets one
            // link numbered by its page, so three pages give three distinct rows.
            if (!req.has_param("PageNo")) {
                res.set_content("<p>共3页</p>", "text/html; charset=utf-8");
                return;
            }
            // The delay keeps the search running long enough for its progress to show on the tab.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            res.set_content("<p><span>x</span><a href=\"/subject/" + req.get_param_value("PageNo") +
                                ".html\" target=\"_blank\">F</p>",
                            "text/html; charset=utf-8");
        });
        server.start();
    }
    // Background runs are awaited before the fixture's server member is destroyed.
    void TearDown() override { EXPECT_TRUE(WaitForWorkers()); }

    void useHost(const std::string& host) { SetSiteHosts({host, host, host}); }

    LoopbackServer server;
    std::atomic<int> homeStatus{200};
    std::atomic<bool> homeLayout{false};
};

TEST_F(FailureReasonTest, EmptyHomeListsSayWhyAndHowToRetry)
{
    struct Case {
        const char* name;
        std::string host;
        int status;
        const char* says;
    };
    // Loopback port 1 is expected to refuse connections. The other two cases reach the server and
    // fail on status or on layout.
    const Case cases[] = {
        {"refused", "127.0.0.1:1", 200, "无法连接 127.0.0.1:1：连接被拒绝"},
        {"http 503", server.host(), 503, "HTTP 503"},
        {"another layout", server.host(), 200, "页面格式无法识别"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useHost(c.host);
        // Set before the window is created, so its first load sees this status.
        homeStatus = c.status;
        MainWindow window;
        window.show();
        window.created();
        // Both lists 0 and 1 must show the case's reason plus the retry hint.
        for (int list = 0; list < 2; ++list) {
            ASSERT_TRUE(WaitUntil([&] { return !window.filmList(list)->emptyText().isEmpty(); }));
            const QString text = window.filmList(list)->emptyText();
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("右键「刷新列表」重试")));
        }
        // Home failures become list text; no modal dialog is opened.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // no new dialog
        // Each iteration's window is destroyed at the end of the loop body, so its runs are
        // awaited first.
        EXPECT_TRUE(WaitForWorkers());
    }
}

TEST_F(FailureReasonTest, ARefreshThatFindsFilmsClearsTheReason)
{
    useHost(server.host());
    MainWindow window;
    window.show();
    window.created();
    ASSERT_TRUE(WaitUntil([&] { return !window.filmList(0)->emptyText().isEmpty(); }));
    // Switched only after the first failure, so only the refresh sees the layout with a film.
    homeLayout = true;
    window.setCurrentPage(0);
    window.refresh();
    // One link gives one row, and that first row removes the reason text.
    ASSERT_TRUE(WaitUntil([&] { return window.filmList(0)->rowCount() == 1; }));
    EXPECT_TRUE(window.filmList(0)->emptyText().isEmpty());
}

TEST_F(FailureReasonTest, ASearchShowsItsProgressOnTheTabPageUntilItEnds)
{
    useHost(server.host());
    homeLayout = true;
    MainWindow window;
    window.show();
    window.searchBox()->setText(QStringLiteral("x"));
    window.search();
    QTabBar* bar = window.findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    // Progress shows on tab 2 as a count containing a slash. Once it appears, the total must be
    // the server's page count, 3.
    ASSERT_TRUE(WaitUntil([&] { return bar->tabText(2).contains(QLatin1Char('/')); }));
    EXPECT_TRUE(bar->tabText(2).startsWith(QStringLiteral("搜索结果 ")));
    EXPECT_TRUE(bar->tabText(2).endsWith(QStringLiteral("/3")));
    // When all three pages are in, the tab label returns to the plain title.
    ASSERT_TRUE(WaitUntil(
        [&] { return window.filmList(2)->rowCount() == 3 && bar->tabText(2) == QStringLiteral("搜索结果"); }));
}

TEST_F(FailureReasonTest, AFailedDetailPageSaysWhyInTheTorrentList)
{
    useHost("127.0.0.1:1");
    MainWindow main;
    main.show();
    ReportList* hot = main.filmList(0);
    // The film link points at loopback port 1, so the detail load is expected to fail with
    // connection refused.
    hot->appendRows({{"1", "F", "", "http://127.0.0.1:1/subject/9.html"}});
    hot->selectRow(0);
    DetailWindow* detail = LoadDetailWindow();
    // "正在载入…" while the page is asked for, then the reason.
    ASSERT_TRUE(WaitUntil([&] {
        const QString text = detail->torrentList()->emptyText();
        return !text.isEmpty() && text != QStringLiteral("正在载入…");
    }));
    EXPECT_TRUE(detail->torrentList()->emptyText().contains(QStringLiteral("连接被拒绝")));
    detail->close();
}

TEST(NothingFoundNotice, NamesTheSearchThatFoundNothingAndNeverASupersededOne)
{
    std::atomic<bool> olderAsked{false};
    LoopbackServer server;
    // Every search gets the nothing-found page. The query older is marked as asked and then
    // answered 400 ms late.
    server.server().Get("/s.php", [&](const httplib::Request& req, httplib::Response& res) {
        if (req.get_param_value("q") == "older") {
            olderAsked = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
        res.set_content("<p>没有结果</p>", "text/html; charset=utf-8");
    });
    server.start();
    SetSiteHosts({server.host(), server.host(), server.host()});
    MainWindow window;
    window.show();
    NoticeSeen first, second;
    ModalAnswers answers;
    // Two notices are queued; a third would be counted as unexpected.
    answers.then(AnswerNotice(&first)).then(AnswerNotice(&second));

    // The box changes after the search started: the notice names what was searched.
    window.searchBox()->setText(QStringLiteral("searched"));
    window.search();
    window.searchBox()->setText(QStringLiteral("typed later"));
    ASSERT_TRUE(WaitUntil([&] { return !first.text.isEmpty(); }));
    EXPECT_EQ(first.text, QStringLiteral("找不到与<searched>相关的内容"));

    // A newer search supersedes one still waiting for its answer: one notice, the newer one's.
    window.searchBox()->setText(QStringLiteral("older"));
    window.search();
    // Waiting until the server has the older request ensures the newer search supersedes a request
    // already in flight.
    ASSERT_TRUE(WaitUntil([&] { return olderAsked.load(); }));
    window.searchBox()->setText(QStringLiteral("newer"));
    window.search();
    // RunningWorkerCount() reaching 0 shows the older run has ended as well, not just that the
    // newer notice arrived.
    ASSERT_TRUE(WaitUntil([&] { return !second.text.isEmpty() && RunningWorkerCount() == 0; }));
    PumpEvents(100);  // anything the older search could still have queued
    EXPECT_EQ(second.text, QStringLiteral("找不到与<newer>相关的内容"));
    EXPECT_EQ(answers.unexpected(), 0);
}

// A search whose requests failed says why, in a notice and in the list; the
// nothing-found notice is for a site that answered without results.
TEST(SearchFailedNotice, NamesTheReasonInsteadOfNothingFound)
{
    struct Case {
        const char* name;
        std::string host;
        const char* reason;
    };
    LoopbackServer server;
    // Every search request gets status 503, whatever its query.
    server.server().Get("/s.php", [](const httplib::Request&, httplib::Response& res) {
        res.status = 503;
        res.set_content("<p>维护中</p>", "text/html; charset=utf-8");
    });
    server.start();
    const Case cases[] = {
        {"site down", "127.0.0.1:1", "无法连接 127.0.0.1:1：连接被拒绝"},
        {"http 503", server.host(), "HTTP 503"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetSiteHosts({c.host, c.host, c.host});
        MainWindow window;
        window.show();
        NoticeSeen notice;
        ModalAnswers answers;
        answers.then(AnswerNotice(&notice));
        window.searchBox()->setText(QStringLiteral("星际"));
        window.search();
        ASSERT_TRUE(WaitUntil([&] { return !notice.text.isEmpty(); }));
        EXPECT_EQ(notice.text, QStringLiteral("搜索失败"));
        EXPECT_TRUE(notice.reason.contains(QString::fromUtf8(c.reason))) << notice.reason.toStdString();
        // A search failure is modal, unlike the home lists, which show their reason only as list
        // text.
        EXPECT_TRUE(notice.modal);
        // The search list shows exactly the notice's reason as its empty text.
        EXPECT_EQ(window.filmList(2)->emptyText(), notice.reason);
        EXPECT_TRUE(WaitForWorkers());
        EXPECT_EQ(answers.unexpected(), 0);
    }
}

}  // namespace

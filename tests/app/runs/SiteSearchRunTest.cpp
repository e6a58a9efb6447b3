// The site search through the real window against a loopback catalogue site:
// the page-count request, every result page in order, cleaned titles,
// continuous numbering, the nothing-found notice and a newer search
// superseding an older one.
#include "app/runs/Workers.h"
#include "app/windows/MainWindow.h"
#include "app/windows/NoticeWindow.h"
#include "catalogue/SiteConfig.h"
#include "support/GuiWait.h"
#include "support/ListRows.h"
#include "support/LoopbackServer.h"
#include "support/WorkerWait.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// Splits the score at the dot: "8.5" becomes <strong>8</strong>, a dot <em>, and <em
// class="fm">5</em>; the tests expect "8.5" to be read back.
std::string Result(int id, const std::string& title, const std::string& score)
{
    const auto dot = score.find('.');
    return "<p><span class=\"t\">[电影]</span><a class=\"x\" href=\"/subject/" + std::to_string(id) +
           ".html\" target=\"_blank\">" + title + "</a></p>\n<div>豆瓣评分：<strong>" + score.substr(0, dot) +
           "</strong><em class=\"dian\">.</em><em class=\"fm\">" + score.substr(dot + 1) + "</em></div>\n";
}

class SiteSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One handler serves both the page-count request, which carries "sitesearch", and result
        // pages, which carry "PageNo".
        server.server().Get("/s.php", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string q = req.get_param_value("q");
            // Every request for "慢" is delayed 700 ms, the count request and the result pages
            // alike.
            if (q == "慢") {
                std::this_thread::sleep_for(std::chrono::milliseconds(700));
            }
            std::string page;
            if (req.has_param("sitesearch")) {
                // Only "星际" and "慢" get a page count of 3; any other keyword gets an empty page
                // and so finds nothing.
                if (q == "星际" || q == "慢")
                    page = "<div>共9页 <b>3</b>页</div>";
            } else {
                // Page n yields two results, ids 100 + n and 200 + n, so three pages give six
                // rows.
                const int n = std::stoi(req.get_param_value("PageNo"));
                // Titles from the slow search start with "慢", so the supersede test can spot any
                // of its rows.
                const std::string tag = q == "慢" ? "慢" : "";
                // The first title's font and B tags are removed to give "星际1号", while the second
                // keeps its span but loses the stray </A>, as rows[1] expects.
                page = Result(100 + n, tag + "<font color='red'>星际</font>" + std::to_string(n) + "<B>号</B>", "8.5") +
                       Result(200 + n, tag + "<span>穿越</span></A>", "7.0");
            }
            res.set_content(page, "text/html; charset=utf-8");
        });
        server.start();
        SetSiteHosts({server.host(), server.host(), server.host()});
        window = std::make_unique<MainWindow>();
        window->show();
    }

    void TearDown() override { window.reset(); }

    LoopbackServer server;
    std::unique_ptr<MainWindow> window;
};

TEST_F(SiteSearchTest, EveryResultPageIsFetchedInOrderAndNumberedOn)
{
    ReportList* results = window->filmList(2);
    // A row left from before must be replaced, so the count of 6 below shows the list was emptied
    // first.
    results->setCell(results->appendRow(), kFilmTitle, "old");
    // The surrounding spaces are dropped: the first request below carries only the two characters.
    window->searchBox()->setText(QStringLiteral(" 星际 "));
    // The search button starts the search and switches to the results page, index 2.
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("超级按钮1")), Qt::LeftButton);
    EXPECT_EQ(window->currentPage(), 2);
    ASSERT_TRUE(WaitUntil([&] { return results->rowCount() == 6; }));
    ASSERT_TRUE(WaitForWorkers());

    const std::string site = "http://" + server.host() + "/subject/";
    const Rows rows = ListRows(results, {kFilmNumber, kFilmTitle, kFilmRating, kFilmLink});
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "星际1号", "8.5", site + "101.html"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"2", "<span>穿越</span>", "7.0", site + "201.html"}));
    // Numbering carries on across pages: page 3's second result is row 5 with number 6 and id 203.
    EXPECT_EQ(rows[5], (std::vector<std::string>{"6", "<span>穿越</span>", "7.0", site + "203.html"}));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    const std::string host = server.host();
    // The first request is the page-count one, with the host given as both sitesearch and domains.
    EXPECT_EQ(requests[0].target,
              "/s.php?q=%E6%98%9F%E9%99%85&sitesearch=" + host + "&domains=" + host + "&hl=zh-CN&ie=UTF-8&oe=UTF-8");
    // Result pages are fetched ahead, so they may arrive in any order; each is
    // asked for once, by the same URL as ever.
    std::vector<std::string> pages;
    for (int n = 1; n <= 3; ++n)
        pages.push_back(requests[n].target);
    std::sort(pages.begin(), pages.end());
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(pages[n - 1], "/s.php?q=%E6%98%9F%E9%99%85&PageNo=" + std::to_string(n));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A keyword in characters code page 936 lacks reaches the site whole.
TEST_F(SiteSearchTest, AKeywordOfAnyScriptIsSentWhole)
{
    window->searchBox()->setText(QStringLiteral("한국 😀ö"));
    QString shown;
    // No page count comes back for this keyword, so a nothing-found notice opens; its text is
    // recorded and it is closed with its button.
    OnNextModal([&](QWidget* modal) {
        auto* notice = qobject_cast<NoticeWindow*>(modal);
        ASSERT_NE(notice, nullptr);
        shown = notice->text();
        QTest::mouseClick(notice->findChild<QPushButton*>(QStringLiteral("超级按钮1")), Qt::LeftButton);
    });
    QTest::keyClick(window->searchBox(), Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return !shown.isEmpty(); }));
    EXPECT_TRUE(shown.contains(QStringLiteral("한국 😀ö"))) << shown.toStdString();
    ASSERT_FALSE(server.requests().empty());
    const std::string target = server.requests()[0].target;
    // Only the q parameter, up to the first '&', is compared.
    EXPECT_EQ(target.substr(0, target.find('&')), "/s.php?q=%ED%95%9C%EA%B5%AD%20%F0%9F%98%80%C3%B6");
}

TEST_F(SiteSearchTest, NothingFoundEmptiesTheListAndNamesTheBoxText)
{
    ReportList* results = window->filmList(2);
    results->setCell(results->appendRow(), kFilmTitle, "old");
    window->searchBox()->setText(QStringLiteral("无此片"));
    QString shown;
    QPoint place;
    OnNextModal([&](QWidget* modal) {
        auto* notice = qobject_cast<NoticeWindow*>(modal);
        ASSERT_NE(notice, nullptr);
        shown = notice->text();
        place = notice->pos();
        QTest::mouseClick(notice->findChild<QPushButton*>(QStringLiteral("超级按钮1")), Qt::LeftButton);
    });
    QTest::keyClick(window->searchBox(), Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown, QStringLiteral("找不到与<无此片>相关的内容"));
    // The notice sits at 150 down and 50 + frame width − 280 across, so a frame 800 wide puts it
    // at x = 570.
    EXPECT_EQ(place, QPoint(50 + window->frameGeometry().width() - 280, 150));
    EXPECT_EQ(results->rowCount(), 0);
    // Only the page-count request was made: finding nothing stops the run before any result page.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(SiteSearchTest, ANewerSearchSupersedesOneStillRunning)
{
    window->searchBox()->setText(QStringLiteral("慢"));
    window->search();
    // Lets the slow search send its count request before the newer search starts.
    PumpEvents(100);
    window->searchBox()->setText(QStringLiteral("星际"));
    window->search();
    ReportList* results = window->filmList(2);
    ASSERT_TRUE(WaitUntil([&] { return results->rowCount() == 6; }));
    ASSERT_TRUE(WaitForWorkers());  // the slow search has ended too
    const Rows rows = ListRows(results, {kFilmNumber, kFilmTitle});
    ASSERT_EQ(rows.size(), 6u);
    // No title carries "慢", so no page of the slow search landed in the list.
    for (const auto& row : rows)
        EXPECT_EQ(row[1].find("慢"), std::string::npos) << row[1];
    // Numbering ends at 6, so the superseded run added no rows after the newer one's.
    EXPECT_EQ(rows.back()[0], "6");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace

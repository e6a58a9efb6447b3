// Lists filled by the loaders stop at their row limit, against loopback sites
// that offer more rows than a lowered limit: the home lists, the search over
// many result pages (which fetches no further page) and the detail window's
// torrent list (which fetches no poster). Each full list says so below its
// rows.
#include "app/GbkQt.h"
#include "app/lists/ReportList.h"
#include "app/runs/FilmDetailRun.h"
#include "app/windows/DetailWindow.h"
#include "app/windows/MainWindow.h"
#include "catalogue/SiteConfig.h"
#include "catalogue/SiteSearch.h"
#include "support/GuiWait.h"
#include "support/HomePageGenerator.h"
#include "support/LoopbackServer.h"
#include "support/WorkerWait.h"

#include <QLineEdit>
#include <QTabBar>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";

QString FullNote(int limit)
{
    return QStringLiteral("列表已满 %1 行，其余未显示").arg(limit);
}

class ListLimitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.server().Get("/", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(GenerateHomePage(400), kHtml);
        });
        // Twenty result pages of thirty films each.
        server.server().Get("/s.php", [](const httplib::Request& req, httplib::Response& res) {
            if (req.has_param("sitesearch")) {
                res.set_content("<div>共20页 <b>20</b>页</div>", kHtml);
                return;
            }
            const int page = std::stoi(req.get_param_value("PageNo"));
            std::string html;
            for (int i = 0; i < 30; ++i) {
                const std::string id = std::to_string(page * 100 + i);
                html += "<p><span class=\"t\">[电影]</span><a class=\"x\" href=\"/subject/" + id +
                        ".html\" target=\"_blank\">影片" + id +
                        "</a></p>\n<div>豆瓣评分：<strong>7</strong><em class=\"dian\">.</em><em "
                        "class=\"fm\">5</em></div>\n";
            }
            res.set_content(html, kHtml);
        });
        // A film with a poster and five torrents.
        server.server().Get("/subject/1.html", [this](const httplib::Request&, httplib::Response& res) {
            std::string html = "<html><body>\r\n<div class=\"poster\"><img src=\"http://" + server.host() +
                               "/poster/1.jpg\" width=\"100\" /></div>\r\n<ul class=\"downloads\">\r\n";
            for (int i = 1; i <= 5; ++i) {
                const std::string n = std::to_string(i);
                html += "<li><a href=\"/download.php?id=" + n + "&uhash=h" + n + "\" title=\"种子" + n +
                        "\" target=\"_blank\">种子" + n + "</a></li>\r\n";
            }
            res.set_content(html + "</ul>\r\n</body></html>\r\n", kHtml);
        });
        server.start();
        SetSiteHosts({server.host(), server.host(), server.host()});
        main = std::make_unique<MainWindow>();
        main->show();
    }
    void TearDown() override
    {
        EXPECT_TRUE(WaitForWorkers());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
    }

    std::vector<std::string> targets() const
    {
        std::vector<std::string> all;
        for (const auto& r : server.requests())
            all.push_back(r.target);
        return all;
    }

    std::unique_ptr<MainWindow> main;
    LoopbackServer server;
};

TEST_F(ListLimitTest, AHomeListTakesRowsUpToItsLimit)
{
    ReportList* hot = main->filmList(0);
    ReportList* fresh = main->filmList(1);
    hot->setRowLimit(100);    // the 60 hot films fit
    fresh->setRowLimit(100);  // of 340 new ones, 100 do
    main->created();
    ASSERT_TRUE(WaitUntil([&] { return !fresh->noteText().isEmpty(); }));
    ASSERT_TRUE(WaitForWorkers());

    EXPECT_EQ(hot->rowCount(), 60);
    EXPECT_TRUE(hot->noteText().isEmpty());
    EXPECT_EQ(fresh->rowCount(), 100);
    EXPECT_EQ(fresh->noteText(), FullNote(100));
    // The first hundred in page order, numbered on.
    EXPECT_EQ(fresh->cell(99, kFilmNumber), "100");
    EXPECT_EQ(fresh->cell(99, kFilmTitle), Gbk(HomePageFilmTitle(160).c_str()));

    // A refresh starts the list afresh.
    main->setCurrentPage(1);
    main->refresh();
    EXPECT_TRUE(fresh->noteText().isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return !fresh->noteText().isEmpty(); }));
    EXPECT_EQ(fresh->rowCount(), 100);
}

TEST_F(ListLimitTest, ASearchStopsFetchingPagesOnceItsListIsFull)
{
    ReportList* results = main->filmList(2);
    results->setRowLimit(50);
    main->searchBox()->setText(QStringLiteral("影片"));
    main->search();
    ASSERT_TRUE(WaitUntil([&] { return !results->noteText().isEmpty(); }));
    ASSERT_TRUE(WaitForWorkers());

    EXPECT_EQ(results->rowCount(), 50);
    EXPECT_EQ(results->noteText(), FullNote(50));
    EXPECT_EQ(results->cell(49, kFilmTitle), Gbk("影片219"));
    // Page 2 filled the list: the pages fetched ahead are all that was asked
    // for, not the twenty.
    EXPECT_LE(targets().size(), 1u + 2u + static_cast<size_t>(kSearchPagesAhead));
    // No progress left on the tab, no nothing-found notice.
    EXPECT_EQ(main->findChild<QTabBar*>()->tabText(2), QStringLiteral("搜索结果"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ListLimitTest, AFullTorrentListEndsTheDetailRunBeforeThePoster)
{
    ReportList* films = main->filmList(0);
    films->appendRows({{Text(), "film", "", server.url("/subject/1.html")}}, kFilmNumber);
    main->setCurrentPage(0);
    films->selectRow(0);

    auto* window = new DetailWindow();
    window->torrentList()->setRowLimit(3);
    window->show();
    window->created();
    ASSERT_TRUE(WaitForWorkers());

    EXPECT_EQ(window->torrentList()->rowCount(), 3);
    EXPECT_EQ(window->torrentList()->cell(2, kTorrentTitle), Gbk("种子3"));
    EXPECT_EQ(window->torrentList()->noteText(), FullNote(3));
    EXPECT_EQ(targets(), std::vector<std::string>{"/subject/1.html"});
    window->close();
}

}  // namespace

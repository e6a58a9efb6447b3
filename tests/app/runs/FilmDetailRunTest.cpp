// The film detail loader against a loopback catalogue: what the detail window
// shows for full and sparse pages, the torrent rows, the loaded film's link
// and region, the poster, and runs that are superseded or whose window closes.
#include "app/runs/FilmDetailRun.h"
#include "app/GbkQt.h"
#include "app/lists/ReportList.h"
#include "app/runs/Workers.h"
#include "app/startup/Velmora.h"
#include "app/windows/DetailWindow.h"
#include "app/windows/FilmOpener.h"
#include "app/windows/MainWindow.h"
#include "catalogue/SiteConfig.h"
#include "support/CategoryLinks.h"
#include "support/GuiWait.h"
#include "support/ListRows.h"
#include "support/LoopbackServer.h"
#include "support/ModalAnswers.h"
#include "support/WorkerWait.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

namespace {

const std::vector<int> kRowColumns = {kTorrentNumber, kTorrentTitle, kTorrentPart, kTorrentId, kTorrentUhash};

struct FilmPage {
    std::vector<std::string> aliases;
    std::string tag, region, year, director, writer;
    std::vector<std::string> cast;
    std::string poster;                                      // path on the server; empty: no poster on the page
    std::vector<std::pair<std::string, std::string>> links;  // address, title
};

// A detail page laid out as the catalogue writes one (UTF-8, CR LF lines).
std::string Html(const FilmPage& f, const std::string& host)
{
    std::string page = "<html><head><meta charset=\"utf-8\"><title>film</title></head><body>\r\n";
    if (!f.poster.empty())
        page += "<div class=\"poster\"><img src=\"http://" + host + f.poster + "\" width=\"100\" /></div>\r\n";
    page += "<ul class=\"info\">\r\n";
    if (!f.aliases.empty())
        page += "<li>又名:" + CategoryLinks("alias", f.aliases) + "</li>\r\n";
    if (!f.tag.empty())
        page += "<li>标签:" + CategoryLinks("tag", {f.tag}) + "</li>\r\n";
    if (!f.region.empty())
        page += "<li>地区:" + CategoryLinks("region", {f.region}) + "</li>\r\n";
    if (!f.year.empty())
        page += "<li>年份:" + CategoryLinks("year", {f.year}) + "</li>\r\n";
    if (!f.director.empty())
        page += "<li>导演:" + CategoryLinks("director", {f.director}) + "</li>\r\n";
    if (!f.writer.empty())
        page += "<li>编剧:" + CategoryLinks("writer", {f.writer}) + "</li>\r\n";
    if (!f.cast.empty())
        page += "<li>主演:" + CategoryLinks("cast", f.cast) + "</li>\r\n";
    page += "</ul>\r\n<ul class=\"downloads\">\r\n";
    for (const auto& [address, title] : f.links)
        page += "<li><a href=\"" + address + "\" title=\"" + title + "\" target=\"_blank\">" + title + "</a></li>\r\n";
    return page + "</ul>\r\n</body></html>\r\n";
}

FilmPage FullFilm()
{
    FilmPage f;
    f.aliases = {"雾港", "港口的信", "港口的信（台）", "Letters"};
    f.tag = "剧情";
    f.region = "法国";
    f.year = "2019";
    f.director = "沈墨白";
    f.writer = "赵以白";
    f.cast = {"沐清歌", "宋知意", "叶小满", "卢嘉禾", "白露晴", "梁思远", "严清和", "蒋一诺"};
    f.poster = "/poster/9.jpg";
    f.links = {{"/download.php?id=7&uhash=1b20b8cd&ref=home", "雾港来信.720p.mkv"},
               {"/download.php?id=8&uhash=c1848fdb", "雾港来信.1080p.mkv"},
               {"/list.php?page=2", "更多资源"}};
    return f;
}

QByteArray Jpeg()
{
    QImage image(50, 70, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

class FilmDetailLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.server().Get(R"(/subject/(\d+)\.html)", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string id = req.matches[1];
            if (std::to_string(slowFilm.load()) == id)
                std::this_thread::sleep_for(std::chrono::milliseconds(600));
            std::lock_guard lock(pagesLock);
            res.set_content(pages[id], "text/html; charset=utf-8");
        });
        server.server().Get("/poster/9.jpg", [](const httplib::Request&, httplib::Response& res) {
            const QByteArray jpeg = Jpeg();
            res.set_content(jpeg.toStdString(), "image/jpeg");
        });
        server.server().Get("/poster/bad.jpg", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html>not an image</html>", "image/jpeg");
        });
        server.start();
        SetSiteHosts({server.host(), server.host(), server.host()});
        main = std::make_unique<MainWindow>();
        main->show();
    }
    void TearDown() override
    {
        EXPECT_TRUE(WaitForWorkers());
        delete Velmora::get().detailWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
    }

    void servePage(const std::string& id, const std::string& html)
    {
        std::lock_guard lock(pagesLock);
        pages[id] = html;
    }

    // A film row on MainWindow's hot list, selected, pointing at /subject/ID.html.
    void selectFilm(const std::string& id)
    {
        ReportList* list = main->filmList(0);
        const int row = list->appendRow();
        list->setCell(row, kFilmTitle, "film " + id);
        list->setCell(row, kFilmLink, server.url("/subject/" + id + ".html"));
        main->setCurrentPage(0);
        list->selectRow(row);
    }

    // Opens the selected film and waits until its run has ended.
    DetailWindow* openAndWait()
    {
        OpenFilm();
        EXPECT_TRUE(WaitForWorkers());
        return Velmora::get().detailWindow();
    }

    static QStringList Lines(const DetailWindow* w) { return w->detailText()->toPlainText().split(QLatin1Char('\n')); }

    std::mutex pagesLock;
    std::map<std::string, std::string> pages;
    std::atomic<int> slowFilm{0};  // this film's page comes late
    std::unique_ptr<MainWindow> main;
    LoopbackServer server;  // last: stops before the state its handlers use goes
};

TEST_F(FilmDetailLoaderTest, AFullPageFillsEveryPartOfTheWindow)
{
    servePage("1", Html(FullFilm(), server.host()));
    selectFilm("1");
    DetailWindow* w = openAndWait();
    ASSERT_NE(w, nullptr);

    EXPECT_EQ(w->titleLine()->text(), QStringLiteral("又名： 雾港  港口的信"));
    const QStringList expected = {
        "又名： 雾港  港口的信",
        "标签：  剧情",
        "地区：  法国",
        "年份：  2019",
        "导演：  沈墨白",
        "编剧：  赵以白",
        // The first seven names only.
        "主演：  沐清歌  宋知意  叶小满  卢嘉禾  白露晴  梁思远  严清和",
    };
    EXPECT_EQ(Lines(w), expected);
    EXPECT_EQ(w->detailText()->textCursor().position(), 1);

    EXPECT_FALSE(w->poster()->pixmap().isNull());

    const Rows rows = ListRows(w->torrentList(), kRowColumns);
    const Rows expectedRows = {
        {"1", "雾港来信.720p.mkv", "", "7", "1b20b8cd&ref=home"},
        {"2", "雾港来信.1080p.mkv", "", "8", "c1848fdb"},
        {"3", "更多资源", "", "", ""},
    };
    EXPECT_EQ(rows, expectedRows);
    EXPECT_EQ(w->torrentList()->rowHeight(), 25);
    EXPECT_TRUE(Velmora::get().rowHeightHook().hookedWindows().contains(w));

    EXPECT_EQ(w->loadedFilm().firstTorrentLink, "/download.php?id=7&uhash=1b20b8cd&ref=home");
    EXPECT_EQ(w->loadedFilm().region, Gbk("法国"));

    // The poster's address went out as captured, its leading quote included,
    // and still reached the poster.
    bool posterAsked = false;
    for (const auto& r : server.requests())
        posterAsked |= r.method == "GET" && r.target == "/poster/9.jpg";
    EXPECT_TRUE(posterAsked);
}

TEST_F(FilmDetailLoaderTest, ShortFieldsShowWhatTheyHaveMissingOnesTheirLabelsAndTheLoadedFilmClears)
{
    servePage("1", Html(FullFilm(), server.host()));
    FilmPage sparse;
    sparse.aliases = {"甲", "乙", "丙"};  // the first two show
    sparse.tag = "喜剧";
    sparse.year = "2020";
    sparse.cast = {"一", "二", "三", "四", "五", "六"};  // all six show
    sparse.poster = "/poster/bad.jpg";
    servePage("2", Html(sparse, server.host()));

    selectFilm("1");
    DetailWindow* w = openAndWait();
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(w->poster()->pixmap().isNull());
    ASSERT_EQ(w->torrentList()->rowCount(), 3);

    selectFilm("2");
    ASSERT_EQ(openAndWait(), w);  // reloaded in the same window
    EXPECT_EQ(w->titleLine()->text(), QStringLiteral("又名： 甲  乙"));
    const QStringList expected = {
        "又名： 甲  乙",
        "标签：  喜剧",
        "地区：  ",
        "年份：  2020",
        "导演：  ",
        "编剧：  ",
        "主演：  一  二  三  四  五  六  ",
    };
    EXPECT_EQ(Lines(w), expected);
    EXPECT_TRUE(w->poster()->pixmap().isNull());  // bytes that are no picture
    EXPECT_EQ(w->torrentList()->rowCount(), 0);
    EXPECT_EQ(w->loadedFilm().firstTorrentLink, "");
    EXPECT_EQ(w->loadedFilm().region, "");
}

TEST_F(FilmDetailLoaderTest, NoSelectedFilmLoadsNothingAndAsksNothing)
{
    servePage("1", Html(FullFilm(), server.host()));
    selectFilm("1");
    DetailWindow* w = openAndWait();
    ASSERT_EQ(w->torrentList()->rowCount(), 3);
    const size_t asked = server.requests().size();

    main->filmList(0)->clearSelection();
    openAndWait();
    EXPECT_EQ(server.requests().size(), asked);
    EXPECT_EQ(w->titleLine()->text(), QStringLiteral("又名：   "));
    EXPECT_EQ(Lines(w).size(), 7);
    EXPECT_TRUE(w->poster()->pixmap().isNull());
    EXPECT_EQ(w->torrentList()->rowCount(), 0);
    EXPECT_EQ(w->loadedFilm().region, "");
}

TEST_F(FilmDetailLoaderTest, ANewerFilmSupersedesARunStillLoading)
{
    FilmPage other = FullFilm();
    other.aliases[0] = "星河";
    other.region = "美国";
    other.links = {{"/download.php?id=99&uhash=ffff", "星河.mkv"}};
    servePage("1", Html(FullFilm(), server.host()));
    servePage("3", Html(other, server.host()));
    slowFilm = 1;

    selectFilm("1");
    OpenFilm();
    PumpEvents(100);  // film 1's page is on its way
    selectFilm("3");
    DetailWindow* w = openAndWait();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(WaitForWorkers());  // film 1's run has ended too

    EXPECT_EQ(w->titleLine()->text(), QStringLiteral("又名： 星河  港口的信"));
    EXPECT_EQ(ListRows(w->torrentList(), {kTorrentTitle, kTorrentId}), (Rows{{"星河.mkv", "99"}}));
    EXPECT_EQ(w->loadedFilm().region, Gbk("美国"));
    EXPECT_EQ(w->loadedFilm().firstTorrentLink, "/download.php?id=99&uhash=ffff");
}

// While a film loads, nothing of the film before it can be downloaded: the
// list and poster are empty at once, the list says it is loading, and the
// download and magnet commands wait for the new rows.
TEST_F(FilmDetailLoaderTest, AFilmStartingToLoadLeavesNothingOfThePreviousOneToDownload)
{
    FilmPage other = FullFilm();
    other.links = {{"/download.php?id=99&uhash=ffff", "星河.mkv"}};
    servePage("1", Html(FullFilm(), server.host()));
    servePage("3", Html(other, server.host()));
    selectFilm("1");
    DetailWindow* w = openAndWait();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->torrentList()->rowCount(), 3);
    ASSERT_FALSE(w->poster()->pixmap().isNull());
    auto* download = w->findChild<QPushButton*>(QStringLiteral("超级按钮_下载"));
    auto* magnet = w->torrentMenu()->findChild<QAction*>(QStringLiteral("复制磁力链接"));
    ASSERT_NE(magnet, nullptr);
    EXPECT_TRUE(download->isEnabled());
    EXPECT_TRUE(magnet->isEnabled());

    slowFilm = 3;
    selectFilm("3");
    OpenFilm();
    PumpEvents(100);  // film 3's page is on its way
    EXPECT_EQ(w->torrentList()->rowCount(), 0);
    EXPECT_EQ(w->torrentList()->emptyText(), QStringLiteral("正在载入…"));
    EXPECT_TRUE(w->poster()->pixmap().isNull());
    EXPECT_FALSE(download->isEnabled());
    EXPECT_FALSE(magnet->isEnabled());
    // A double click or Enter starts nothing either: no dialog, no request.
    {
        ModalAnswers answers;
        w->downloadTorrent();
        w->copyMagnetLink();
        EXPECT_EQ(answers.unexpected(), 0);
        EXPECT_FALSE(w->torrentDownloadRunning());
        EXPECT_FALSE(w->magnetLinkRunning());
    }

    ASSERT_TRUE(WaitForWorkers());
    EXPECT_EQ(ListRows(w->torrentList(), {kTorrentTitle, kTorrentId}), (Rows{{"星河.mkv", "99"}}));
    EXPECT_EQ(w->torrentList()->emptyText(), QString());
    EXPECT_TRUE(download->isEnabled());
    EXPECT_TRUE(magnet->isEnabled());
}

// A film whose page cannot be had leaves the commands on over an empty list
// that says why (they do nothing there).
TEST_F(FilmDetailLoaderTest, AFailedLoadReplacesTheLoadingTextWithItsReason)
{
    servePage("1", Html(FullFilm(), server.host()));
    selectFilm("1");
    DetailWindow* w = openAndWait();
    ASSERT_NE(w, nullptr);
    w->loadFilm("http://127.0.0.1:1/subject/5.html");
    EXPECT_EQ(w->torrentList()->emptyText(), QStringLiteral("正在载入…"));
    ASSERT_TRUE(WaitForWorkers());
    EXPECT_EQ(w->torrentList()->rowCount(), 0);
    EXPECT_EQ(w->torrentList()->emptyText(), QStringLiteral("无法连接 127.0.0.1:1：连接被拒绝"));
    EXPECT_TRUE(w->torrentCommandsEnabled());
}

TEST_F(FilmDetailLoaderTest, ClosingTheWindowEndsItsRunWithoutEffect)
{
    servePage("1", Html(FullFilm(), server.host()));
    slowFilm = 1;

    selectFilm("1");
    OpenFilm();
    QPointer<DetailWindow> w = Velmora::get().detailWindow();
    ASSERT_NE(w, nullptr);
    // Anything written into the window once it closed, until it is gone.
    int writesAfterClose = 0;
    bool closed = false;
    QObject::connect(w->detailText(), &QPlainTextEdit::textChanged, [&] { writesAfterClose += closed; });
    QObject::connect(w->torrentList()->model(), &QAbstractItemModel::rowsInserted, [&] { writesAfterClose += closed; });
    PumpEvents(100);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("按钮_结束")), Qt::LeftButton);
    closed = true;
    EXPECT_TRUE(WaitForWorkers());
    EXPECT_EQ(writesAfterClose, 0);
    EXPECT_TRUE(WaitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w.isNull();
    }));
    EXPECT_TRUE(main->isVisible());

    // The next film opens a new window that loads normally.
    slowFilm = 0;
    DetailWindow* again = openAndWait();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->torrentList()->rowCount(), 3);
    EXPECT_EQ(again->loadedFilm().region, Gbk("法国"));
}

}  // namespace

// Magnet links: made from a torrent's info-hash, name and trackers; fetched
// through the download form and checked as a download is; copied to the
// clipboard from the torrent list's popup menu, with the download's notices
// when there is nothing to copy.
#include "app/DetailWindow.h"
#include "app/FilmDetailRun.h"
#include "app/GbkQt.h"
#include "app/ModalAnswers.h"
#include "app/ReportList.h"
#include "app/Workers.h"
#include "catalogue/MagnetLink.h"
#include "catalogue/SiteConfig.h"
#include "demo/DemoSite.h"
#include "demo/DemoTorrent.h"
#include "app/WorkerWait.h"
#include "support/GuiWait.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

std::string Bencoded(const std::string& text)
{
    return std::to_string(text.size()) + ":" + text;
}

// A single-file torrent's info dictionary named `name`.
std::string InfoDict(const std::string& name)
{
    return "d6:lengthi40000e4:name" + Bencoded(name) + "12:piece lengthi32768e6:pieces40:" + std::string(40, 'x') +
           "e";
}

struct Magnet {
    QString scheme;
    QStringList infoHashes;  // the xt values
    QString name;
    QStringList trackers;
};

Magnet ReadMagnet(const std::string& link)
{
    const QUrl url(QString::fromStdString(link));
    const QUrlQuery query(url.query(QUrl::FullyEncoded));
    return {url.scheme(), query.allQueryItemValues("xt", QUrl::FullyDecoded),
            query.queryItemValue("dn", QUrl::FullyDecoded), query.allQueryItemValues("tr", QUrl::FullyDecoded)};
}

QString Btih(const std::string& info)
{
    return "urn:btih:" + QCryptographicHash::hash(QByteArray::fromStdString(info), QCryptographicHash::Sha1).toHex();
}

TEST(MagnetLinkTest, HashNameAndTrackersOfTheTorrent)
{
    struct Case {
        const char* what;
        std::string before;  // keys before "info" (sorted)
        std::string name;    // UTF-8
        QStringList trackers;
    };
    const Case cases[] = {
        {"one tracker, a name with a space", "8:announce" + Bencoded("http://t.invalid/announce"), "Film A.mkv",
         {"http://t.invalid/announce"}},
        {"tiers of trackers, a Chinese name and an ampersand",
         "8:announce" + Bencoded("http://a.invalid/announce") + "13:announce-listll" +
             Bencoded("http://a.invalid/announce") + "el" + Bencoded("udp://b.invalid:6969/announce") + "ee",
         "星河拾荒者 & 续集.mkv", {"http://a.invalid/announce", "udp://b.invalid:6969/announce"}},
        {"no tracker", "", "a.mkv", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string info = InfoDict(c.name);
        const std::string link = MagnetLinkOf("d" + c.before + "4:info" + info + "e");
        ASSERT_FALSE(link.empty());
        for (const char byte : link)
            EXPECT_TRUE(byte > 0x20 && byte < 0x7f) << "not plain ASCII: " << link;
        const Magnet magnet = ReadMagnet(link);
        EXPECT_EQ(magnet.scheme, "magnet");
        EXPECT_EQ(magnet.infoHashes, QStringList{Btih(info)});
        EXPECT_EQ(magnet.name, QString::fromUtf8(c.name.c_str()));
        EXPECT_EQ(magnet.trackers, c.trackers);
    }
}

TEST(MagnetLinkTest, NoLinkForWhatIsNoTorrent)
{
    const Bytes notTorrents[] = {
        "",
        "<html><body>下载失败</body></html>",
        "d8:announce3:abce",                                          // no info
        "d4:infod4:name1:a6:lengthi1eee",                             // no pieces
        "d4:info" + InfoDict("a") ,                                   // cut short
    };
    for (const Bytes& bytes : notTorrents)
        EXPECT_EQ(MagnetLinkOf(bytes), "") << bytes;
}

TEST(MagnetLinkTest, FetchedFromTheDownloadFormAndCheckedLikeADownload)
{
    DemoSite demo;
    ASSERT_TRUE(demo.start());
    const DemoTorrentEntry& entry = DemoTorrents().front();
    const MagnetFetch fetched = FetchMagnetLink(demo.host(), entry.filmId, entry.uhash);
    EXPECT_FALSE(fetched.failure.failed());
    EXPECT_EQ(fetched.link, MagnetLinkOf(BuildDemoTorrent(entry)));
    EXPECT_EQ(ReadMagnet(fetched.link).name, QString::fromStdString(entry.fileName));

    // The site answers a wrong uhash with its error page.
    const MagnetFetch refused = FetchMagnetLink(demo.host(), entry.filmId, "wrong");
    EXPECT_EQ(refused.link, "");
    EXPECT_EQ(refused.failure.kind, LoadFailure::Kind::WrongContent);

    const MagnetFetch dead = FetchMagnetLink("127.0.0.1:1", entry.filmId, entry.uhash);
    EXPECT_EQ(dead.link, "");
    EXPECT_EQ(dead.failure.kind, LoadFailure::Kind::Request);
}

// The detail window over the demo site, its torrent list filled by hand.
class MagnetMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(demo.start());
        SetSiteHosts({demo.host(), demo.host(), demo.host()});
        window = new DetailWindow;  // without its creation steps: nothing refills the list
        window->show();
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }
    void TearDown() override
    {
        EXPECT_TRUE(WaitForWorkers());
        delete window.data();
    }
    void addTorrent(const DemoTorrentEntry& entry, const std::string& uhash)
    {
        ReportList* list = window->torrentList();
        const int row = list->appendRow();
        list->setCell(row, kTorrentTitle, entry.fileName);
        list->setCell(row, kTorrentId, entry.filmId);
        list->setCell(row, kTorrentUhash, uhash);
    }
    // Right-clicks row `row` and chooses "复制磁力链接"; waits for the run.
    void copyMagnet(int row)
    {
        ReportList* list = window->torrentList();
        const QRect cell = list->visualRect(list->model()->index(row, kTorrentTitle));
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, cell.center());
        QMenu* menu = window->torrentMenu();
        ASSERT_TRUE(WaitUntil([menu] { return menu->isVisible(); }, 3000));
        QAction* copy = menu->findChild<QAction*>(QStringLiteral("复制磁力链接"));
        ASSERT_NE(copy, nullptr);
        menu->hide();
        copy->trigger();
        EXPECT_TRUE(WaitUntil([this] { return !window->magnetLinkRunning() && RunningWorkerCount() == 0; }));
    }
    QString clipboard() const { return QGuiApplication::clipboard()->text(); }

    DemoSite demo;
    QPointer<DetailWindow> window;
};

TEST_F(MagnetMenuTest, TheChosenTorrentsLinkGoesToTheClipboard)
{
    const auto& torrents = DemoTorrents();
    ASSERT_GE(torrents.size(), 2u);
    addTorrent(torrents[0], torrents[0].uhash);
    addTorrent(torrents[1], torrents[1].uhash);
    ModalAnswers none;

    copyMagnet(1);
    EXPECT_EQ(clipboard().toStdString(), MagnetLinkOf(BuildDemoTorrent(torrents[1])));
    EXPECT_EQ(window->torrentList()->selectedRow(), 1);
    EXPECT_EQ(none.unexpected(), 0);
}

TEST_F(MagnetMenuTest, WhatIsNoTorrentGivesTheDownloadsNoticeAndNoLink)
{
    struct Case {
        const char* what;
        bool select;
        const char* notice;
        QString reason;
    };
    const Case cases[] = {
        {"the site's error page", true, "BT文件下载失败，请稍后重试",
         QString::fromStdString(demo.host()) + QStringLiteral(" 返回的不是所要的文件")},
        {"no row selected", false, "请先选中要下载的BT文件", {}},
    };
    addTorrent(DemoTorrents().front(), "wrong");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportList* list = window->torrentList();
        if (c.select)
            list->selectRow(0);
        else
            list->clearSelection();
        NoticeSeen seen;
        ModalAnswers answers;
        answers.then(AnswerNotice(&seen));
        if (c.select) {
            copyMagnet(0);
        } else {
            window->copyMagnetLink();
            EXPECT_TRUE(WaitForWorkers());
        }
        EXPECT_EQ(seen.text, QString::fromUtf8(c.notice));
        EXPECT_EQ(seen.reason, c.reason);
        EXPECT_TRUE(seen.modal);
        EXPECT_EQ(clipboard(), QStringLiteral("before"));
        EXPECT_EQ(answers.unexpected(), 0);
    }
}

TEST_F(MagnetMenuTest, AnEmptyListShowsNoMenuAndCopiesNothing)
{
    ReportList* list = window->torrentList();
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, QPoint(20, 20));
    PumpEvents(50);
    EXPECT_FALSE(window->torrentMenu()->isVisible());
    ModalAnswers none;
    window->copyMagnetLink();
    EXPECT_TRUE(WaitForWorkers());
    EXPECT_EQ(clipboard(), QStringLiteral("before"));
    EXPECT_EQ(none.unexpected(), 0);
}

} // namespace

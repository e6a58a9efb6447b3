#include "demo/DemoSite.h"
#include "demo/DemoCatalogue.h"
#include "demo/DemoPages.h"
#include "net/InetFetch.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <QUrl>

namespace {

// Percent-encodes a UTF-8 keyword for a query string, so non-ASCII keywords go out as %XX
// sequences.
std::string Encoded(const std::string& utf8)
{
    return QUrl::toPercentEncoding(QString::fromUtf8(utf8)).toStdString();
}

class DemoSiteTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.start());
        ASSERT_GT(site.port(), 0);
        // Pages build links from host(), so it must name the same port the client connects to.
        ASSERT_EQ(site.host(), "127.0.0.1:" + std::to_string(site.port()));
        client = std::make_unique<httplib::Client>("127.0.0.1", site.port());
        client->set_connection_timeout(5);
        client->set_read_timeout(10);
    }

    httplib::Result Get(const std::string& target) { return client->Get(target.c_str()); }

    DemoSite site;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(DemoSiteTest, ServesTheHomePage)
{
    const auto res = Get("/");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, DemoFile("index.html"));
    EXPECT_NE(res->get_header_value("Content-Type").find("text/html"), std::string::npos);
    EXPECT_NE(res->body.find("<a href=\"/subject/" + std::string(demo::kFullFilm) + ".html\" target=\"_blank\">"),
              std::string::npos);
}

TEST_F(DemoSiteTest, SearchStatesThePageCountThenServesPages)
{
    const std::string q = Encoded(demo::kThreePageKeyword);
    // The first request carries the full set of parameters the program sends; the later page
    // request carries only q and PageNo.
    const auto first =
        Get("/s.php?q=" + q + "&sitesearch=" + site.host() + "&domains=" + site.host() + "&hl=zh-CN&ie=UTF-8&oe=UTF-8");
    ASSERT_TRUE(first);
    // For the three-page keyword, both forms of the count must be present: the bold number before
    // 页 and the 共N页 total.
    EXPECT_NE(first->body.find("<b>3</b>页"), std::string::npos);
    EXPECT_NE(first->body.find("共3页"), std::string::npos);

    const auto page3 = Get("/s.php?q=" + q + "&PageNo=3");
    ASSERT_TRUE(page3);
    // Page 3 must match DemoSearchPage byte for byte, so the server and the page builder cannot
    // drift apart.
    EXPECT_EQ(page3->body, DemoSearchPage(demo::kThreePageKeyword, 3));
    EXPECT_NE(page3->body.find("target=\"_blank\">"), std::string::npos);

    const auto none = Get("/s.php?q=" + Encoded(demo::kNothingKeyword) + "&sitesearch=" + site.host());
    ASSERT_TRUE(none);
    // No page count in either form, so the program shows its nothing-found notice.
    EXPECT_EQ(none->body.find("</b>页"), std::string::npos);
    EXPECT_EQ(none->body.find("共"), std::string::npos);
    EXPECT_NE(none->body.find("没有找到"), std::string::npos);
}

TEST_F(DemoSiteTest, DetailPagePointsThePosterAtThisServer)
{
    const auto res = Get(std::string("/subject/") + demo::kFullFilm + ".html");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // The poster address names this server's host and port, so the detail page works whatever port
    // the site bound.
    const std::string poster = "http://" + site.host() + "/poster/" + demo::kFullFilm + ".jpg";
    EXPECT_NE(res->body.find("src=\"" + poster + "\""), std::string::npos);
    EXPECT_EQ(res->body.find("{{"), std::string::npos);

    const auto image = Get(std::string("/poster/") + demo::kFullFilm + ".jpg");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->status, 200);
    EXPECT_EQ(image->get_header_value("Content-Type"), "image/jpeg");
    ASSERT_GT(image->body.size(), 3u);
    // Every JPEG file opens with the bytes FF D8 FF.
    EXPECT_EQ(image->body.substr(0, 3), "\xFF\xD8\xFF");
}

TEST_F(DemoSiteTest, DownloadFormAnswersATorrent)
{
    const DemoTorrentEntry* entry = nullptr;
    // Keeps the first torrent of kFullFilm; the !entry check stops later matches from overwriting
    // it.
    for (const auto& t : DemoTorrents())
        if (t.filmId == demo::kFullFilm && !entry)
            entry = &t;
    ASSERT_NE(entry, nullptr);
    // As the program posts it, further link parameters after the uhash included.
    const std::string body = "action=download&id=" + entry->filmId + "&uhash=" + entry->uhash +
                             "&from=detail&imageField.x=81&imageField.y=26";
    const auto res = client->Post("/download1.php", body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/x-bittorrent");
    EXPECT_EQ(res->body, DemoTorrentFile(entry->filmId, entry->uhash));
    // The bencoded torrent opens its outer dictionary with the announce key. It holds an info
    // dictionary whose first key is length, and the final 'e' closes the outer dictionary.
    EXPECT_EQ(res->body.rfind("d8:announce", 0), 0u);
    EXPECT_NE(res->body.find("4:infod6:length"), std::string::npos);
    EXPECT_EQ(res->body.back(), 'e');
}

// The program's own requests: the poster address as the detail page quotes it
// (opening double quote included) and the download form as the program posts it.
TEST_F(DemoSiteTest, ProgramRequestsReachTheSite)
{
    const Bytes poster = InetFetch("\"http://" + site.host() + "/poster/" + demo::kUsFilm + ".jpg");
    // Equality with the file on disk shows that InetFetch still reaches the poster despite the
    // leading quote.
    EXPECT_EQ(poster, DemoFile(std::string("poster/") + demo::kUsFilm + ".jpg"));

    const DemoTorrentEntry& entry = DemoTorrents().front();
    const Bytes torrent =
        InetFetch("http://" + site.host() + "/download1.php", kPost,
                  "action=download&id=" + entry.filmId + "&uhash=" + entry.uhash + "&imageField.x=81&imageField.y=26");
    EXPECT_EQ(torrent, DemoTorrentFile(entry.filmId, entry.uhash));
    // Guards against both sides being empty, which would make the equality above pass trivially.
    EXPECT_FALSE(torrent.empty());
}

TEST_F(DemoSiteTest, UnknownTorrentGetsAnErrorPage)
{
    // Unknown ids, empty ids and an empty body all get the same HTML error page with status 200,
    // not a 404.
    for (const std::string body : {"action=download&id=1&uhash=2&imageField.x=81&imageField.y=26",
                                   "action=download&id=&uhash=&imageField.x=81&imageField.y=26", ""}) {
        const auto res = client->Post("/download1.php", body, "application/x-www-form-urlencoded");
        ASSERT_TRUE(res) << body;
        EXPECT_EQ(res->status, 200) << body;
        EXPECT_NE(res->get_header_value("Content-Type").find("text/html"), std::string::npos);
        EXPECT_EQ(res->body, DemoDownloadErrorPage());
    }
}

TEST_F(DemoSiteTest, UnknownPathsAreNotFound)
{
    // These look like served paths but carry unknown or non-numeric ids, or use GET on the
    // POST-only download address; every one answers 404.
    for (const char* target : {"/nothing.html", "/subject/90001.html", "/poster/24618.jpg", "/subject/abc.html",
                               "/download1.php", "/category.php?tag=x"}) {
        const auto res = Get(target);
        ASSERT_TRUE(res) << target;
        EXPECT_EQ(res->status, 404) << target;
    }
}

TEST(DemoSite, StopsAndFreesItsPort)
{
    DemoSite site;
    EXPECT_EQ(site.port(), 0);
    // stop() before start is a no-op, and a second start while running still reports success.
    site.stop();  // before start: nothing to do
    ASSERT_TRUE(site.start());
    EXPECT_TRUE(site.start());  // already running
    const int port = site.port();
    site.stop();
    EXPECT_EQ(site.port(), 0);
    // With a short connect timeout, failing to fetch from the old port shows that stop really
    // closed the listener.
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(2);
    EXPECT_FALSE(client.Get("/"));
    ASSERT_TRUE(site.start());  // and starts again
    httplib::Client again("127.0.0.1", site.port());
    EXPECT_TRUE(again.Get("/"));
}

TEST(DemoSite, TwoSitesRunSideBySide)
{
    DemoSite one;
    DemoSite two;
    ASSERT_TRUE(one.start());
    ASSERT_TRUE(two.start());
    // Different ports show that each site binds its own free port rather than a fixed one.
    EXPECT_NE(one.port(), two.port());
}

}  // namespace

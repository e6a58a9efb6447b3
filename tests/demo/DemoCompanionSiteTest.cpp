// The demo server's subtitle site and review service answer at the addresses
// the program asks for.
#include "demo/DemoCatalogue.h"
#include "demo/DemoCompanions.h"
#include "demo/DemoSite.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <QUrl>

namespace {

class DemoCompanionSiteTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.start());
        // The client is made only after start succeeds, because port() is 0 until the site is
        // running.
        client = std::make_unique<httplib::Client>("127.0.0.1", site.port());
        // Timeouts are in seconds and keep a site that stops answering from hanging the test.
        client->set_connection_timeout(5);
        client->set_read_timeout(10);
    }
    httplib::Result Get(const std::string& target) { return client->Get(target.c_str()); }

    DemoSite site;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(DemoCompanionSiteTest, ServesEveryCompanionAddress)
{
    const std::string title = FindDemoFilm(demo::kSubtitleFilm)->title;
    // Percent-encodes the UTF-8 title, so non-ASCII characters reach the query string as %XX
    // bytes, as the program sends them.
    const std::string q = QUrl::toPercentEncoding(QString::fromUtf8(title)).toStdString();
    const std::string subject = DemoReviewSubject(demo::kSubtitleFilm);
    struct Case {
        std::string target;
        int status;
        Bytes body;
    };
    // Each case pairs a target with its status and, for 200, the exact body the page builders
    // produce. An unknown detail id or an empty subject gives 404. An unknown or empty download id
    // still gives 200 with the missing-subtitle page, and an empty jump id gives a jump page built
    // from "".
    const Case cases[] = {
        {"/search?q=" + q, 200, DemoSubtitleSearchPage(title)},
        {"/detail/310101.html", 200, DemoSubtitlePage("310101")},
        {"/detail/1.html", 404, ""},
        {"/download/310101", 200, DemoFile("subtitle/demo-subtitle.rar")},
        {"/download/310203", 200, DemoSubtitleMissingPage()},
        {"/download/", 200, DemoSubtitleMissingPage()},
        {std::string("/jumpto.php?aid=") + demo::kSubtitleFilm, 200, DemoJumpPage(demo::kSubtitleFilm, site.host())},
        {"/jumpto.php?aid=", 200, DemoJumpPage("", site.host())},
        {"/subject/" + subject + "/comments?sort=new_score", 200, DemoCommentPage(subject, site.host())},
        {"/subject//comments?sort=new_score", 404, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const auto res = Get(c.target);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        if (c.status == 200) {
            EXPECT_FALSE(c.body.empty());
            EXPECT_EQ(res->body, c.body);
            // A leftover "{{" would mean a template placeholder was never filled in.
            EXPECT_EQ(res->body.find("{{"), std::string::npos);
        }
    }
    // The archive is a small ZIP archive of one subtitle file.
    const Bytes archive = DemoFile("subtitle/demo-subtitle.rar");
    // 30 bytes is the fixed size of a ZIP local file header, so anything shorter cannot hold the
    // signature and a file name.
    ASSERT_GT(archive.size(), 30u);
    EXPECT_EQ(archive.substr(0, 4), std::string("PK\x03\x04", 4));
    EXPECT_NE(archive.find(".srt"), std::string::npos);
}

}  // namespace

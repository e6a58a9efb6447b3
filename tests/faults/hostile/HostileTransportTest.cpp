// A hostile site's ways of answering rather than its pages: a secure page that
// sends the program back to plain http, and an answer that stops part way.
// The windows and velmora-cli each give up on it and say why.
#include "catalogue/SiteConfig.h"
#include "cli/CliRun.h"
#include "faults/hostile/HostileSite.h"
#include "net/InetFetch.h"
#include "support/HomePageGenerator.h"
#include "support/TlsLoopbackServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

using namespace hostile;
using namespace std::chrono_literals;

class HostileTransportTest : public ::testing::Test {
protected:
    void SetUp() override { saved = GetFetchTimeouts(); }
    void TearDown() override
    {
        if (DetailWindow* detail = Velmora::get().detailWindow())
            detail->close();
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetFetchTimeouts(saved);
        SetFetchCaBundle({});
    }

    MainWindow& openMain()
    {
        main = std::make_unique<MainWindow>();
        main->show();
        main->created();
        return *main;
    }

    FetchTimeouts saved;
    std::unique_ptr<MainWindow> main;
};

bool Says(const QString& text, const char* words)
{
    return text.contains(QString::fromUtf8(words));
}

TEST_F(HostileTransportTest, ASecurePageThatRedirectsToPlainHttpIsNotFollowed)
{
    // The film's page goes to a secure address, which sends the request on to
    // a page in the clear.
    FaultServer plain;
    TlsLoopbackServer secure;
    secure.server().Get(".*", [&plain](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", plain.url("/subject/2.html"));
    });
    secure.start();
    SetFetchCaBundle(secure.caPemPath());
    FaultServer::Behaviour toSecure = FaultServer::Answer("", kHtml, 302);
    toSecure.extraHeaders = "Location: " + secure.url("/subject/" + FilmId(0) + ".html") + "\r\n";
    plain.on("/", FaultServer::Answer(HomePage({"星河拾荒者"})));
    plain.on("/subject/" + FilmId(0) + ".html", toSecure);
    plain.on("/subject/2.html", FaultServer::Answer(DetailPage("2", "种子")));
    SetSiteHosts({plain.host(), plain.host(), plain.host()});
    const char* const reason = "要求转到不加密的 http 地址：已拒绝";

    MainWindow& window = openMain();
    ASSERT_TRUE(WaitUntil([&] { return window.filmList(0)->rowCount() == 1; }));
    ClickRow(window.filmList(0), 0, kFilmTitle);
    ASSERT_TRUE(WaitUntil([] {
        const ReportList* torrents = TorrentList(Velmora::get().detailWindow());
        // Past "正在载入…": the reason or the rows.
        return torrents &&
               ((!torrents->emptyText().isEmpty() && torrents->emptyText() != QStringLiteral("正在载入…")) ||
                torrents->rowCount() > 0);
    }));
    const ReportList* torrents = TorrentList(Velmora::get().detailWindow());
    EXPECT_EQ(torrents->rowCount(), 0);
    EXPECT_TRUE(Says(torrents->emptyText(), reason)) << torrents->emptyText().toStdString();

    // The secure page itself, and the film by its id.
    const std::vector<std::vector<std::string>> commands = {
        {"detail", secure.url("/subject/" + FilmId(0) + ".html")},
        {"--catalogue-host", plain.host(), "detail", FilmId(0)},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[1]);
        const CliResult run = RunCliWith(command);
        EXPECT_EQ(run.status, kCliSiteFailure);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
    }
    const std::vector<std::string> asked = plain.requests();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "/subject/2.html"), 0);
}

// The stall limit counts from the last byte: a site that sends part of a page
// and then holds the connection open is given up on right after it.
TEST_F(HostileTransportTest, ABurstThenAStallEndsAtTheStallLimitWithItsReason)
{
    constexpr int kStallMs = 1000;
    // Only the stall limit can end it.
    SetFetchTimeouts({kStallMs, kStallMs, 60000});
    const auto limit = std::chrono::milliseconds(kStallMs) + 1s;
    FaultServer site;
    site.on("/", FaultServer::StallAfter(FaultServer::Answer(GenerateHomePage(100)), 4000));
    SetSiteHosts({site.host(), site.host(), site.host()});
    const char* const reason = "没有响应：等待超时";

    MainWindow& window = openMain();
    ReportList* hot = window.filmList(0);
    ASSERT_TRUE(WaitUntil([&] { return !hot->emptyText().isEmpty(); }, 15000));
    EXPECT_LE(std::chrono::steady_clock::now() - site.lastSent(), limit);
    EXPECT_TRUE(Says(hot->emptyText(), reason)) << hot->emptyText().toStdString();
    EXPECT_EQ(hot->rowCount(), 0);

    const CliResult run = RunCliWith({"--catalogue-host", site.host(), "home"});
    EXPECT_LE(std::chrono::steady_clock::now() - site.lastSent(), limit);
    EXPECT_EQ(run.status, kCliSiteFailure);
    EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
    EXPECT_EQ(TsvRows(run.out).size(), 0u);
}

}  // namespace

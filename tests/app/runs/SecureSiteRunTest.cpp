// The window program against a catalogue site given as "https://host:port":
// the home lists and a search come over TLS with the site's certificate
// checked, and every film link names the https site.
#include "app/runs/Workers.h"
#include "app/windows/MainWindow.h"
#include "catalogue/SiteConfig.h"
#include "demo/DemoCatalogue.h"
#include "demo/DemoSite.h"
#include "net/InetFetch.h"
#include "support/GuiWait.h"
#include "support/ListRows.h"
#include "support/TlsLoopbackServer.h"
#include "support/WorkerWait.h"

#include <QLineEdit>
#include <gtest/gtest.h>

#include <memory>

namespace {

class SecureSiteRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        site = "https://127.0.0.1:" + std::to_string(tls.port());
        ServeDemoSite(tls.server(), site);
        tls.start();
        SetSiteHosts({site, site, site});
    }
    void TearDown() override
    {
        window.reset();
        WaitForWorkers();
        SetFetchCaBundle({});
    }

    TlsLoopbackServer tls;
    Text site;
    std::unique_ptr<MainWindow> window;
};

TEST_F(SecureSiteRunTest, HomeListsAndSearchOverTls)
{
    SetFetchCaBundle(tls.caPemPath());
    window = std::make_unique<MainWindow>();
    window->show();
    window->created();
    ASSERT_TRUE(WaitUntil([&] { return window->filmList(0)->rowCount() == 60; }));
    ASSERT_TRUE(WaitForWorkers());
    const Rows hot = ListRows(window->filmList(0), {kFilmLink});
    EXPECT_EQ(hot[0][0], site + "/subject/" + DemoFilms()[0].id + ".html");

    window->searchBox()->setText(QString::fromUtf8(demo::kThreePageKeyword));
    window->search();
    ASSERT_TRUE(WaitUntil([&] { return window->filmList(2)->rowCount() == 11; }));
    ASSERT_TRUE(WaitForWorkers());
    EXPECT_EQ(ListRows(window->filmList(2), {kFilmLink})[0][0].rfind(site + "/subject/", 0), 0u);
}

// Without the site's authority among the trusted ones nothing is shown.
TEST_F(SecureSiteRunTest, AnUntrustedCertificateFillsNoList)
{
    window = std::make_unique<MainWindow>();
    window->show();
    window->created();
    ASSERT_TRUE(WaitForWorkers());
    EXPECT_EQ(window->filmList(0)->rowCount(), 0);
    EXPECT_TRUE(tls.requests().empty());
}

}  // namespace

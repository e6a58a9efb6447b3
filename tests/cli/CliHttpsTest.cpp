// velmora-cli against sites given as "https://host:port": every command
// reaches its site over TLS with the certificate checked, and the addresses it
// prints name the https site.
#include "cli/Cli.h"
#include "cli/CliRun.h"
#include "demo/DemoCatalogue.h"
#include "demo/DemoSite.h"
#include "net/InetFetch.h"
#include "support/TlsLoopbackServer.h"

#include <gtest/gtest.h>

namespace {

// Fixture serving the demo site over a TLS loopback server. The https address is passed to
// ServeDemoSite, so the links in the pages name that address.
class CliHttpsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        site = "https://127.0.0.1:" + std::to_string(tls.port());
        ServeDemoSite(tls.server(), site);
        tls.start();
    }
    // Resets the CA bundle to empty after each test, so the test CA does not carry over into later
    // tests.
    void TearDown() override { SetFetchCaBundle({}); }
    std::vector<std::string> sites(std::vector<std::string> args) const
    {
        args.insert(args.begin(), {"--catalogue-host", site, "--subtitle-host", site, "--review-host", site});
        return args;
    }
    TlsLoopbackServer tls;
    std::string site;
};

TEST_F(CliHttpsTest, EveryCommandWorksOverTls)
{
    // Trusts the loopback server's CA for this test only.
    SetFetchCaBundle(tls.caPemPath());
    const CliResult home = RunCliWith(sites({"home"}));
    ASSERT_EQ(home.status, kCliFound) << home.err;
    const auto rows = TsvRows(home.out);
    ASSERT_EQ(rows.size(), DemoFilms().size());
    // Column 6 of a home row is the film's page URL, and it must use the https site.
    EXPECT_EQ(rows[0][6], site + "/subject/" + DemoFilms()[0].id + ".html");

    const CliResult search = RunCliWith(sites({"search", demo::kThreePageKeyword}));
    EXPECT_EQ(search.status, kCliFound) << search.err;
    // The three-page keyword yields 11 rows once every page has been fetched over TLS.
    EXPECT_EQ(TsvRows(search.out).size(), 11u);

    for (const std::vector<std::string>& command : {std::vector<std::string>{"detail", DemoFilms()[0].id},
                                                    {"subtitles", "沙漠里的钢琴"},
                                                    {"reviews", DemoFilms()[0].id}}) {
        const CliResult run = RunCliWith(sites(command));
        EXPECT_EQ(run.status, kCliFound) << command[0] << ": " << run.err;
    }
}

TEST_F(CliHttpsTest, AnUntrustedCertificateIsASiteFailure)
{
    // No CA bundle is set here, so the certificate check fails. The command exits with
    // kCliSiteFailure, prints no rows, and the server records no request.
    const CliResult home = RunCliWith(sites({"home"}));
    EXPECT_EQ(home.status, kCliSiteFailure);
    EXPECT_TRUE(TsvRows(home.out).empty());
    EXPECT_TRUE(tls.requests().empty());
}

}  // namespace

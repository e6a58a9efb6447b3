// Kept connections: calls to one site reuse an open connection (the loopback
// server counts the connections its requests came over), at most six at once
// per site, while cookies, header lines and credentials stay each call's own.
#include "net/FetchReport.h"
#include "net/InetFetch.h"
#include "net/WinHttpFetch.h"

#include "support/LoopbackServer.h"
#include "support/RawSocketServer.h"
#include "support/TlsLoopbackServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

enum class Scheme { Http, Https };
enum class Routine { Inet, WinHttp };

struct Case {
    const char* name;
    Scheme scheme;
    Routine routine;
};

std::unique_ptr<LoopbackServer> MakeServer(Scheme scheme)
{
    if (scheme == Scheme::Https) {
        auto tls = std::make_unique<TlsLoopbackServer>();
        SetFetchCaBundle(tls->caPemPath());
        return tls;
    }
    return std::make_unique<LoopbackServer>();
}

// One request to `url` with the call's own cookies, header line and
// credentials (WinHttpFetch) or cookies and header line (InetFetch).
std::string Fetch(Routine routine, const std::string& url, Text* cookies, const std::string& header,
                  const std::string& user = {}, const std::string& password = {})
{
    if (routine == Routine::Inet) {
        Text headers = header;
        Text received;
        const Bytes body = InetFetch(url, kGet, {}, cookies, &received, &headers);
        return body;
    }
    Text received;
    return WinHttpFetch(url, kGet, {}, cookies, &received, header, nullptr, false, user, password);
}

class FetchConnectionsTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        SetFetchTimeouts({10000, 10000});
        server = MakeServer(GetParam().scheme);
        // The server would otherwise close a connection after five requests.
        server->server().set_keep_alive_max_count(100);
        server->server().Get("/page", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "session=first-call");
            res.set_content("page", "text/plain");
        });
        server->start();
    }
    void TearDown() override
    {
        SetFetchCaBundle({});
        SetFetchTimeouts({});
        SetFetchKeepConnections(true);
    }
    std::unique_ptr<LoopbackServer> server;
};

TEST_P(FetchConnectionsTest, SequentialCallsShareOneConnection)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(Fetch(GetParam().routine, server->url("/page"), nullptr, {}), "page") << i;
    EXPECT_EQ(server->requests().size(), 5u);
    EXPECT_EQ(server->connections(), 1u);
}

TEST_P(FetchConnectionsTest, SwitchedOffEveryCallHasItsOwnConnection)
{
    SetFetchKeepConnections(false);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Fetch(GetParam().routine, server->url("/page"), nullptr, {}), "page") << i;
    EXPECT_EQ(server->connections(), 3u);
}

// The first call sends a cookie, a header line and (WinHttpFetch) credentials
// and gets a cookie set; the second call over the same connection carries
// none of them.
TEST_P(FetchConnectionsTest, NothingOfOneCallReachesTheNext)
{
    Text firstCookies = "mine=1";
    Fetch(GetParam().routine, server->url("/page"), &firstCookies, "X-Private: first", "alice", "secret");
    ASSERT_NE(firstCookies.find("session=first-call"), std::string::npos);

    Text secondCookies;
    ASSERT_EQ(Fetch(GetParam().routine, server->url("/page"), &secondCookies, {}), "page");
    ASSERT_EQ(Fetch(GetParam().routine, server->url("/page"), nullptr, {}), "page");

    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(server->connections(), 1u);
    EXPECT_EQ(requests[0].header("X-Private"), "first");
    EXPECT_NE(requests[0].header("Cookie").find("mine=1"), std::string::npos);
    if (GetParam().routine == Routine::WinHttp)
        EXPECT_TRUE(requests[0].hasHeader("Authorization"));
    for (size_t i = 1; i < requests.size(); ++i) {
        EXPECT_FALSE(requests[i].hasHeader("X-Private")) << i;
        EXPECT_FALSE(requests[i].hasHeader("Cookie")) << i;
        EXPECT_FALSE(requests[i].hasHeader("Authorization")) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Fetch, FetchConnectionsTest,
                         ::testing::Values(Case{"InetHttp", Scheme::Http, Routine::Inet},
                                           Case{"InetHttps", Scheme::Https, Routine::Inet},
                                           Case{"WinHttpHttp", Scheme::Http, Routine::WinHttp},
                                           Case{"WinHttpHttps", Scheme::Https, Routine::WinHttp}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ten calls at once to a site that never answers: six connections open, the
// other calls wait for one of them and open none; cancel ends them all.
TEST(FetchConnectionLimitTest, AtMostSixConnectionsPerSite)
{
    SetFetchTimeouts({10000, 10000});
    RawSocketServer server;
    auto token = std::make_shared<FetchCancel>();
    std::vector<std::thread> callers;
    std::atomic<int> ended{0};
    for (int i = 0; i < 10; ++i)
        callers.emplace_back([&] {
            FetchCancelScope scope(token);
            InetFetch(server.url("/silent"));
            ++ended;
        });
    ASSERT_TRUE(server.waitForRequests(6, 5s));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(server.received().size(), 6u);
    EXPECT_EQ(ended.load(), 0);
    token->cancel();
    for (auto& t : callers)
        t.join();
    EXPECT_EQ(server.received().size(), 6u);
    SetFetchTimeouts({});
}

// Cancel ends a call at once also on a kept connection, and the connection
// it was using is not handed to the next call half-read.
TEST(FetchConnectionCancelTest, CancelEndsACallOnAKeptConnection)
{
    SetFetchTimeouts({10000, 10000});
    LoopbackServer server;
    server.server().Get("/fast",
                        [](const httplib::Request&, httplib::Response& res) { res.set_content("fast", "text/plain"); });
    server.server().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(800ms);
        res.set_content("slow", "text/plain");
    });
    server.start();
    ASSERT_EQ(InetFetch(server.url("/fast")), "fast");

    auto token = std::make_shared<FetchCancel>();
    Bytes body = "unset";
    std::thread caller([&] {
        FetchCancelScope scope(token);
        body = InetFetch(server.url("/slow"));
    });
    std::this_thread::sleep_for(100ms);
    const auto cancelled = std::chrono::steady_clock::now();
    token->cancel();
    caller.join();
    const auto took = std::chrono::steady_clock::now() - cancelled;
    EXPECT_EQ(body, "");
    EXPECT_LT(took, 300ms);
    EXPECT_EQ(InetFetch(server.url("/fast")), "fast");
    SetFetchTimeouts({});
}

// A site that goes silent on a kept connection is a stall, reported as such,
// and the next call gets a connection that works.
TEST(FetchConnectionStallTest, SilenceOnAKeptConnectionIsAStall)
{
    SetFetchTimeouts({5000, 300});
    LoopbackServer server;
    server.server().Get("/fast",
                        [](const httplib::Request&, httplib::Response& res) { res.set_content("fast", "text/plain"); });
    server.server().Get("/silent", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(1s);
        res.set_content("late", "text/plain");
    });
    server.start();
    ASSERT_EQ(InetFetch(server.url("/fast")), "fast");
    FetchReport report;
    EXPECT_EQ(InetFetchReported(server.url("/silent"), report), "");
    EXPECT_EQ(report.failure, FetchFailure::StallTimeout);
    EXPECT_EQ(InetFetch(server.url("/fast")), "fast");
    SetFetchTimeouts({});
}

}  // namespace

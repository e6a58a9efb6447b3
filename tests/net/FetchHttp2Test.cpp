// HTTP/2 over TLS: calls to an https site that offers h2 go out as HTTP/2 and
// share one connection, also when many run at once; cancelling one call
// resets its stream alone; cookies and header lines stay each call's own; the
// limits and reasons are those of HTTP/1.1. A site that offers only HTTP/1.1
// over TLS gets up to six connections, and a later connection resumes the TLS
// session of an earlier one. The site is nghttpx in front of a loopback
// server; nghttpx logs the connection, protocol and session of every request.
#include "net/FetchReport.h"
#include "net/InetFetch.h"
#include "net/WinHttpFetch.h"

#include "support/Http2Front.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The loopback site behind the front end. /slow answers after `slowMs` and
// records how many of its requests were in progress at once.
class Backend {
public:
    explicit Backend(int slowMs = 300)
    {
        server.server().set_keep_alive_max_count(1000);
        server.server().Get("/page", [](const httplib::Request& req, httplib::Response& res) {
            // Sets a cookie naming the caller that asked, to see it come back to that caller alone.
            res.set_header("Set-Cookie", "answered=" + req.get_header_value("X-Caller"));
            res.set_content("page", "text/plain");
        });
        server.server().Get("/slow", [this, slowMs](const httplib::Request&, httplib::Response& res) {
            const int now = ++inSlow;
            int seen = peakSlow.load();
            while (now > seen && !peakSlow.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(slowMs));
            --inSlow;
            res.set_content(std::string(200000, 's'), "text/plain");
        });
        // Holds each request until `burst` of them are in, then answers them
        // all at once: their DATA frames reach the client interleaved.
        server.server().Get("/burst", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(burstMutex);
            const int round = burstRound;
            if (++burstIn == burst) {
                burstIn = 0;
                ++burstRound;
                burstAllIn.notify_all();
            } else {
                burstAllIn.wait_for(lock, 5s, [&] { return burstRound != round; });
            }
            lock.unlock();
            res.set_content(std::string(1000000, 'u'), "text/plain");
        });
        server.server().Get("/silent", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(1500ms);
            res.set_content("late", "text/plain");
        });
        server.server().Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(100000, 'b'), "text/plain");
        });
        server.start();
    }
    LoopbackServer server;
    std::atomic<int> inSlow{0}, peakSlow{0};
    std::mutex burstMutex;
    std::condition_variable burstAllIn;
    int burst = 4, burstIn = 0, burstRound = 0;
};

class FetchHttp2Test : public ::testing::Test {
protected:
    void SetUp() override { SetFetchTimeouts({10000, 10000}); }
    void TearDown() override
    {
        SetFetchCaBundle({});
        SetFetchTimeouts({});
    }
    // A front end offering `offers`, trusted by the request routines.
    std::unique_ptr<Http2Front> Front(Http2Front::Offers offers = Http2Front::Offers::Http2)
    {
        auto front = std::make_unique<Http2Front>(backend.server.port(), offers);
        SetFetchCaBundle(front->caPemPath());
        return front;
    }
    // `count` calls to `url` at once, each on a thread of its own; their bodies.
    static std::vector<Bytes> AtOnce(int count, const std::string& url)
    {
        std::vector<Bytes> bodies(count);
        std::vector<std::thread> callers;
        for (int i = 0; i < count; ++i)
            callers.emplace_back([&bodies, &url, i] { bodies[i] = InetFetch(url); });
        for (auto& t : callers)
            t.join();
        return bodies;
    }
    Backend backend;
};

TEST_F(FetchHttp2Test, CallsGoOutAsHttp2AndTheHeaderBlockSaysSo)
{
    auto front = Front();
    Text sent, block;
    ASSERT_EQ(InetFetch(front->url("/page"), kGet, {}, nullptr, nullptr, &sent, &block), "page");
    EXPECT_EQ(block.substr(0, 11), "HTTP/2 200 ");
    EXPECT_NE(block.find("\r\nSet-Cookie: answered="), std::string::npos) << block;
    EXPECT_EQ(block.substr(block.size() - 4), "\r\n\r\n");

    Text received;
    EXPECT_EQ(WinHttpFetch(front->url("/page"), kGet, {}, nullptr, &received), "page");
    const auto log = front->log(2);
    ASSERT_EQ(log.size(), 2u);
    for (const auto& e : log)
        EXPECT_EQ(e.protocol, "h2");
    EXPECT_EQ(front->connections(), 1u);
}

// Twelve calls at once: one connection carries them, several at a time.
TEST_F(FetchHttp2Test, ConcurrentCallsShareOneConnection)
{
    auto front = Front();
    const auto bodies = AtOnce(12, front->url("/slow"));
    for (const Bytes& body : bodies)
        EXPECT_EQ(body.size(), 200000u);
    EXPECT_EQ(front->connections(12), 1u);
    EXPECT_GE(backend.peakSlow.load(), 2);  // streams in flight together
}

// Streams whose answers arrive together all end whole, round after round,
// without waiting for the stall limit: a stream's data that came in while
// another was being read is still delivered.
TEST_F(FetchHttp2Test, StreamsAnsweredTogetherAllArriveAtOnce)
{
    auto front = Front();
    ASSERT_EQ(InetFetch(front->url("/page")), "page");  // the site speaks HTTP/2
    SetFetchTimeouts({10000, 3000});
    // Busy threads delay the reading thread, so that several streams' frames
    // wait in the socket and come in with one read.
    std::atomic<bool> busy{true};
    std::vector<std::thread> spinners;
    for (int i = 0; i < 2; ++i)
        spinners.emplace_back([&busy] {
            while (busy.load(std::memory_order_relaxed)) {
            }
        });
    struct StopSpinning {
        std::atomic<bool>& busy;
        std::vector<std::thread>& spinners;
        ~StopSpinning()
        {
            busy = false;
            for (auto& t : spinners)
                t.join();
        }
    } stopSpinning{busy, spinners};
    for (int round = 0; round < 40; ++round) {
        const auto began = std::chrono::steady_clock::now();
        const auto bodies = AtOnce(backend.burst, front->url("/burst"));
        for (const Bytes& body : bodies)
            ASSERT_EQ(body.size(), 1000000u) << "round " << round;
        EXPECT_LT(std::chrono::steady_clock::now() - began, 2s) << "round " << round;
    }
    EXPECT_EQ(front->connections(), 1u);
}

// One of four streams is cancelled: it ends at once, the other three arrive
// whole over the same connection, which then carries the next call.
TEST_F(FetchHttp2Test, CancellingOneStreamLeavesTheOthersWhole)
{
    auto front = Front();
    ASSERT_EQ(InetFetch(front->url("/page")), "page");
    auto token = std::make_shared<FetchCancel>();
    Bytes cancelledBody = "unset";
    std::chrono::steady_clock::duration took{};
    std::thread cancelled([&] {
        FetchCancelScope scope(token);
        cancelledBody = InetFetch(front->url("/slow"));
    });
    std::vector<Bytes> bodies;
    std::thread others([&] { bodies = AtOnce(3, front->url("/slow")); });
    std::this_thread::sleep_for(150ms);
    const auto at = std::chrono::steady_clock::now();
    token->cancel();
    cancelled.join();
    took = std::chrono::steady_clock::now() - at;
    others.join();
    EXPECT_EQ(cancelledBody.size(), 0u);
    EXPECT_LT(took, 100ms);
    for (const Bytes& body : bodies)
        EXPECT_EQ(body.size(), 200000u);
    EXPECT_EQ(InetFetch(front->url("/page")), "page");
    EXPECT_EQ(front->connections(5), 1u);
}

// Eight calls at once over the one connection, each with a cookie and a
// header line of its own: the site sees each call's own, and each call gets
// back only the cookie set for it.
TEST_F(FetchHttp2Test, CookiesAndHeaderLinesStayEachCallsOwn)
{
    auto front = Front();
    constexpr int kCalls = 8;
    std::vector<Text> cookies(kCalls), received(kCalls);
    std::vector<std::thread> callers;
    for (int i = 0; i < kCalls; ++i)
        callers.emplace_back([&, i] {
            cookies[i] = "mine=" + std::to_string(i);
            Text headers = "X-Caller: " + std::to_string(i);
            InetFetch(front->url("/page"), kGet, {}, &cookies[i], &received[i], &headers);
        });
    for (auto& t : callers)
        t.join();
    Text bare;
    ASSERT_EQ(InetFetch(front->url("/page"), kGet, {}, nullptr, &bare), "page");

    for (int i = 0; i < kCalls; ++i)
        EXPECT_EQ(received[i], "answered=" + std::to_string(i)) << i;
    const auto requests = backend.server.requests();
    ASSERT_EQ(requests.size(), kCalls + 1u);
    std::set<std::string> callersSeen;
    for (const auto& r : requests) {
        if (!r.hasHeader("X-Caller")) {
            EXPECT_FALSE(r.hasHeader("Cookie"));
            continue;
        }
        EXPECT_EQ(r.header("Cookie"), "mine=" + r.header("X-Caller"));
        callersSeen.insert(r.header("X-Caller"));
    }
    EXPECT_EQ(callersSeen.size(), static_cast<size_t>(kCalls));
    EXPECT_EQ(bare, "answered=");
    EXPECT_EQ(front->connections(kCalls + 1), 1u);
}

// The limits and reasons over HTTP/2 are those of HTTP/1.1.
TEST_F(FetchHttp2Test, LimitsAndReasonsAreUnchanged)
{
    auto front = Front();
    FetchReport report;
    EXPECT_EQ(InetFetchReported(front->url("/big"), report, kGet, {}, 50000), "");
    EXPECT_EQ(report.failure, FetchFailure::TooLarge);

    EXPECT_EQ(InetFetchReported(front->url("/missing"), report), "");
    EXPECT_EQ(report.failure, FetchFailure::HttpStatus);
    EXPECT_EQ(report.httpStatus, 404);

    SetFetchTimeouts({5000, 300});
    EXPECT_EQ(InetFetchReported(front->url("/silent"), report), "");
    EXPECT_EQ(report.failure, FetchFailure::StallTimeout);

    SetFetchTimeouts({5000, 5000, 400});
    EXPECT_EQ(InetFetchReported(front->url("/silent"), report), "");
    EXPECT_EQ(report.failure, FetchFailure::TotalTimeout);

    SetFetchTimeouts({10000, 10000});
    EXPECT_EQ(InetFetchReported(front->url("/big"), report).size(), 100000u);
    EXPECT_EQ(report.failure, FetchFailure::None);
    EXPECT_EQ(front->connections(), 1u);  // the failures reset their streams only
}

// Over HTTP/1.1, ten calls at once get six connections, the other calls
// wait for one of them.
TEST_F(FetchHttp2Test, AnHttp11SiteGetsUpToSixConnections)
{
    auto front = Front(Http2Front::Offers::Http11Only);
    const auto bodies = AtOnce(10, front->url("/slow"));
    for (const Bytes& body : bodies)
        EXPECT_EQ(body.size(), 200000u);
    EXPECT_LE(backend.peakSlow.load(), 6);
    const auto log = front->log(10);
    for (const auto& e : log)
        EXPECT_EQ(e.protocol, "http/1.1");
    EXPECT_EQ(front->connections(10), 6u);
}

// A second connection to a site resumes the TLS session of the first: the
// first call leaves its connection open, two calls at once need a second one.
TEST_F(FetchHttp2Test, ASecondConnectionResumesTheTlsSession)
{
    auto front = Front(Http2Front::Offers::Http11Only);
    ASSERT_EQ(InetFetch(front->url("/page")), "page");
    AtOnce(2, front->url("/slow"));
    const auto log = front->log(3);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_FALSE(log[0].resumed);
    EXPECT_EQ(front->connections(), 2u);
    const int first = log[0].remotePort;
    for (const auto& e : log)
        EXPECT_EQ(e.resumed, e.remotePort != first) << e.path << " " << e.remotePort;
}

// Over HTTP/2 too: once the kept connections are dropped, each new
// connection resumes the session of the one before.
TEST_F(FetchHttp2Test, NewConnectionsAfterDroppingTheKeptOnesResume)
{
    auto front = Front();
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(InetFetch(front->url("/page")), "page") << i;
        SetFetchKeepConnections(false);
        SetFetchKeepConnections(true);
    }
    const auto log = front->log(4);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(front->connections(), 4u);
    for (size_t i = 0; i < log.size(); ++i)
        EXPECT_EQ(log[i].resumed, i > 0) << i;
}

}  // namespace

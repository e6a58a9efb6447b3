// The stall limit of both request routines counts from the last byte that
// moved: a server that falls silent after a burst, or after sending slowly,
// in the head or in the body, is given up between the limit and a second
// after its last byte, never before it.
#include "net/FetchReport.h"
#include "net/InetFetch.h"
#include "net/WinHttpFetch.h"

#include "support/FaultServer.h"
#include "text/Encodings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kStall = 1000ms;
// Only there to keep a fault from hanging the test program.
constexpr auto kHangGuard = 20s;

enum class Routine { Inet, WinHttp };

void PrintTo(Routine r, std::ostream* os)
{
    *os << (r == Routine::Inet ? "InetFetch" : "WinHttpFetch");
}

struct StallCase {
    const char* name;
    FaultServer::Behaviour behaviour;
    bool headCame;  // the head arrived whole before the silence
};

void PrintTo(const StallCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::string kBody(256 << 10, 'b');

class FetchStallTest : public ::testing::TestWithParam<std::tuple<Routine, StallCase>> {
protected:
    void SetUp() override { SetFetchTimeouts({5000, static_cast<int>(kStall.count()), 60000}); }
    void TearDown() override { SetFetchTimeouts(FetchTimeouts{}); }
};

TEST_P(FetchStallTest, EndsBetweenTheLimitAndASecondAfterTheLastByte)
{
    const auto& [routine, c] = GetParam();
    FaultServer server;
    server.on("/f", c.behaviour);
    FetchReport report;
    Text status;
    auto call = std::async(std::launch::async, [&, routine = routine] {
        if (routine == Routine::Inet)
            return InetFetchReported(server.url("/f"), report);
        const int seconds = static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(kStall).count());
        return WinHttpFetchReported(server.url("/f"), report, kGet, {}, seconds, &status);
    });
    ASSERT_EQ(call.wait_for(kHangGuard), std::future_status::ready);
    const long afterLastByteMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - server.lastSent()).count();
    call.get();
    EXPECT_EQ(report.failure, FetchFailure::StallTimeout) << DescribeFetchFailure(report);
    EXPECT_GE(afterLastByteMs, kStall.count()) << "given up while the server was still sending";
    EXPECT_LT(afterLastByteMs, (kStall + 1s).count()) << "given up late";
    if (routine == Routine::WinHttp)
        EXPECT_EQ(status, c.headCame ? "200 OK" : Utf8ToGbk("712 服务器未响应!"));
}

INSTANTIATE_TEST_SUITE_P(
    Fetch, FetchStallTest,
    ::testing::Combine(
        ::testing::Values(Routine::Inet, Routine::WinHttp),
        ::testing::Values(
            // The head and 64 KiB of the body at once, then nothing.
            StallCase{"BurstThenSilenceInTheBody", FaultServer::StallAfter(FaultServer::Answer(kBody), 64 << 10), true},
            StallCase{"BurstThenSilenceInTheHead", FaultServer::StallAfter(FaultServer::Answer(kBody), 30), false},
            // A byte every 200 ms is no stall, however long the head takes.
            StallCase{"SlowHeadThenSilence", FaultServer::StallAfter(FaultServer::Trickle(kBody, 200ms), 8), false})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param) == Routine::Inet ? "Inet" : "WinHttp") +
               std::get<1>(info.param).name;
    });

}  // namespace

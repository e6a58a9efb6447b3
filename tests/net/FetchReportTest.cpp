// Why a request failed: InetFetchReported against loopback servers that fail
// in each way a site can, and the words a person reads for it.
#include "net/FetchReport.h"
#include "net/InetFetch.h"

#include "net/FetchTestSupport.h"
#include "support/LoopbackServer.h"
#include "support/RawSocketServer.h"
#include "support/TlsLoopbackServer.h"
#include "text/Encodings.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Only there to keep a fault from hanging the test program.
constexpr auto kHangGuard = 20s;

using fetchtest::ClosedPort;
using fetchtest::FullListener;

// Fills the extra headers with an empty string, so a case can write Reply(body, status) directly.
std::string Reply(const std::string& body, const std::string& status = "200 OK")
{
    return fetchtest::Reply(body, "", status);
}

// Whether connecting to 255.255.255.255 fails at once with "unreachable" here.
bool BroadcastUnreachable()
{
    // A blocking connect to the broadcast address on port 80. errno is read before close so that
    // close cannot overwrite it. When the result is false, the NetworkUnreachable case skips
    // itself.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    address.sin_port = htons(80);
    const bool unreachable = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
                             (errno == ENETUNREACH || errno == EHOSTUNREACH);
    ::close(fd);
    return unreachable;
}

// Sends a byte every 200 ms, forever: never stalls, never ends.
void ServeTrickle(httplib::Server& server)
{
    // Each call of the provider sleeps 200 ms and writes one byte, so the stream is never idle for
    // as long as the stall limits used here. Returning the write result stops the provider once
    // the client has gone.
    server.Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(200ms);
            return sink.write("x", 1);
        });
    });
}

// Sends 64 KiB pieces for as long as the client reads.
void ServeEndless(httplib::Server& server)
{
    server.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink& sink) {
            // static, so the 64 KiB piece is built once and shared by every call of the provider.
            static const std::string piece(64 << 10, 'e');
            return sink.write(piece.data(), piece.size());
        });
    });
}

// What a case sets up: the servers it needs (kept alive for the call), the URL
// to ask and the host the report must name.
struct Staged {
    // shared_ptr<void> lets one vector own a server of any type. The servers live as long as the
    // Staged value, which lasts until the test body ends, after the fetch has returned.
    std::vector<std::shared_ptr<void>> keep;
    std::string url;
    std::string host;
    std::string skip;  // non-empty: the case cannot be staged here, and why
};

// The expected outcome of one case. timeouts is applied before the call. maxBytes is both the
// limit passed to InetFetchReported and the value report.limitBytes must echo. failure, httpStatus
// and body are what the report and the returned bytes must hold.
struct ReportCase {
    const char* name;
    std::function<Staged()> setup;
    FetchTimeouts timeouts;
    size_t maxBytes;
    FetchFailure failure;
    int httpStatus;
    std::string body;
};

void PrintTo(const ReportCase& c, std::ostream* os)
{
    *os << c.name;
}

// closeAfterReply false leaves the connection open after the replies. In AnnouncedSizeOverTheLimit
// this means no close can end the call, so it must end on the announced 10 MiB length being over
// the 1 MiB limit.
Staged Raw(std::vector<std::string> replies, bool closeAfterReply = true, const std::string& path = "/")
{
    auto server = std::make_shared<RawSocketServer>(std::move(replies), closeAfterReply);
    return {{server}, server->url(path), server->host(), {}};
}

// serve registers routes before start, so the first request already finds them.
template <typename Server> Staged Served(void (*serve)(httplib::Server&), const std::string& path)
{
    auto server = std::make_shared<Server>();
    serve(server->server());
    server->start();
    return {{server}, server->url(path), server->host(), {}};
}

// In the timeouts of these cases the first value limits connecting, the second silence and the
// third the whole call, all in milliseconds. Here that is 5 s, 5 s and 60 s.
const FetchTimeouts kQuick{5000, 5000, 60000};

class FetchReportTest : public ::testing::TestWithParam<ReportCase> {
protected:
    // Cases change the time-outs and may touch the CA bundle. Both are reset so one case's
    // settings do not reach the next.
    void TearDown() override
    {
        SetFetchTimeouts(FetchTimeouts{});
        SetFetchCaBundle({});
    }
};

TEST_P(FetchReportTest, ReasonOfTheExchange)
{
    const ReportCase& c = GetParam();
    // setup runs inside the test, so each case gets fresh servers even when cases are filtered or
    // repeated.
    Staged staged = c.setup();
    if (!staged.skip.empty())
        GTEST_SKIP() << staged.skip;
    SetFetchTimeouts(c.timeouts);
    FetchReport report;
    // No case expects Other, so a report the routine left untouched fails the comparison below.
    report.failure = FetchFailure::Other;  // must be overwritten
    // The call runs on another thread so that wait_for can bound it by kHangGuard. The lambda
    // captures by reference, so staged, report and c must outlive it; they do, because call.get()
    // runs in this scope.
    auto call =
        std::async(std::launch::async, [&] { return InetFetchReported(staged.url, report, kGet, {}, c.maxBytes); });
    ASSERT_EQ(call.wait_for(kHangGuard), std::future_status::ready);
    const Bytes body = call.get();
    // On a mismatch, the words a person would read are printed.
    EXPECT_EQ(report.failure, c.failure) << DescribeFetchFailure(report);
    EXPECT_EQ(report.httpStatus, c.httpStatus);
    EXPECT_EQ(report.host, staged.host);
    // limitBytes must echo maxBytes in every case, even when the call fails before any body
    // arrives.
    EXPECT_EQ(report.limitBytes, c.maxBytes);
    EXPECT_EQ(body, c.body);
}

// Some cases that need explanation. TrickleOutlastsTheTotalLimit gets a byte every 200 ms, so only
// the 1.5 s total limit ends it, after status 200 has arrived. EndlessBodyStopsAtTheLimit stops at
// 1 MiB. BodyExactlyAtTheLimit passes with 1000 bytes against a limit of 1000, so a body equal to
// the limit is accepted. BodyCutShort announces 100 bytes but sends 10 and closes. A reply that
// closes without sending anything is also reported as CutShort, with status 0.
INSTANTIATE_TEST_SUITE_P(
    InetFetchReported, FetchReportTest,
    ::testing::Values(
        ReportCase{"Completed", [] { return Raw({Reply("fine")}); }, kQuick, kPageLimit, FetchFailure::None, 200,
                   "fine"},
        ReportCase{"ServerErrorKeepsItsPage", [] { return Raw({Reply("oops", "500 Internal Server Error")}); }, kQuick,
                   kPageLimit, FetchFailure::HttpStatus, 500, "oops"},
        ReportCase{"NotFoundKeepsItsPage", [] { return Raw({Reply("gone", "404 Not Found")}); }, kQuick, kPageLimit,
                   FetchFailure::HttpStatus, 404, "gone"},
        ReportCase{"RefusedPort",
                   [] {
                       // report.host is "address:port", so the expected host includes the port.
                       // Nothing listens on ClosedPort, so the connect is refused.
                       const std::string host = "127.0.0.1:" + std::to_string(ClosedPort());
                       return Staged{{}, "http://" + host + "/", host, {}};
                   },
                   kQuick, kPageLimit, FetchFailure::Refused, 0, ""},
        ReportCase{"NetworkUnreachable",
                   [] {
                       // A URL without a port is expected to be reported with the http default,
                       // 80.
                       Staged s{{}, "http://255.255.255.255/", "255.255.255.255:80", {}};
                       if (!BroadcastUnreachable())
                           s.skip = "this network does not refuse the broadcast address";
                       return s;
                   },
                   kQuick, kPageLimit, FetchFailure::Unreachable, 0, ""},
        ReportCase{"HostNotFound",
                   [] {
                       // Names under .invalid are reserved and never resolve, so the lookup fails
                       // on any network.
                       return Staged{{}, "http://no-such-host.invalid/page", "no-such-host.invalid:80", {}};
                   },
                   kQuick, kPageLimit, FetchFailure::HostNotFound, 0, ""},
        ReportCase{"ConnectionNeverAccepted",
                   [] {
                       // The listener is stored in keep so its queue stays full during the call.
                       // This case shortens the connect limit to 1 s, below the 5 s stall limit,
                       // so ConnectTimeout is the limit that fires.
                       auto listener = std::make_shared<FullListener>();
                       Staged s{{listener}, "http://" + listener->host() + "/", listener->host(), {}};
                       if (!listener->silent())
                           s.skip = "this system answers connections beyond the backlog";
                       return s;
                   },
                   FetchTimeouts{1000, 5000, 60000}, kPageLimit, FetchFailure::ConnectTimeout, 0, ""},
        ReportCase{"ServerSilentAfterTheRequest", [] { return Raw({}); }, FetchTimeouts{5000, 1000, 60000}, kPageLimit,
                   FetchFailure::StallTimeout, 0, ""},
        ReportCase{"TrickleOutlastsTheTotalLimit", [] { return Served<LoopbackServer>(ServeTrickle, "/trickle"); },
                   FetchTimeouts{5000, 5000, 1500}, kPageLimit, FetchFailure::TotalTimeout, 200, ""},
        ReportCase{"EndlessBodyStopsAtTheLimit", [] { return Served<LoopbackServer>(ServeEndless, "/endless"); },
                   kQuick, size_t(1) << 20, FetchFailure::TooLarge, 200, ""},
        ReportCase{"AnnouncedSizeOverTheLimit",
                   [] { return Raw({"HTTP/1.1 200 OK\r\nContent-Length: 10485760\r\n\r\nstart"}, false); }, kQuick,
                   size_t(1) << 20, FetchFailure::TooLarge, 0, ""},
        ReportCase{"BodyExactlyAtTheLimit", [] { return Raw({Reply(std::string(1000, 'b'))}); }, kQuick, 1000,
                   FetchFailure::None, 200, std::string(1000, 'b')},
        ReportCase{"BodyCutShort", [] { return Raw({"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst part"}); },
                   kQuick, kPageLimit, FetchFailure::CutShort, 200, ""},
        ReportCase{"ConnectionClosedWithoutAnswer", [] { return Raw({""}); }, kQuick, kPageLimit,
                   FetchFailure::CutShort, 0, ""},
        ReportCase{"UntrustedCertificate",
                   [] {
                       // No case sets a CA bundle, so the loopback server's certificate is not
                       // trusted and the handshake fails with Tls.
                       auto server = std::make_shared<TlsLoopbackServer>();
                       server->start();
                       return Staged{{server}, server->url("/"), server->host(), {}};
                   },
                   kQuick, kPageLimit, FetchFailure::Tls, 0, ""},
        ReportCase{"NotAUrl",
                   [] {
                       // Three slashes leave the host empty. The report is expected to name an
                       // empty host and to return BadAddress.
                       return Staged{{}, "http:///nohost", "", {}};
                   },
                   kQuick, kPageLimit, FetchFailure::BadAddress, 0, ""}),
    [](const ::testing::TestParamInfo<ReportCase>& p) { return std::string(p.param.name); });

// The server never answers and the default limits are long, so only the cancel can end the call
// within kHangGuard.
TEST(FetchReportCancelTest, CancelFromAnotherThreadIsReportedAsCancelled)
{
    RawSocketServer server;  // never answers; the default limits are long
    auto token = std::make_shared<FetchCancel>();
    FetchReport report;
    auto call = std::async(std::launch::async, [&] {
        // The scope is opened on the worker thread. A scope is seen only by its own thread:
        // ScopesNestAndRestore shows that a new thread finds no current token.
        FetchCancelScope scope(token);
        return InetFetchReported(server.url(), report);
    });
    // Waiting for the request puts the cancel after the connect and the send, while the call waits
    // for an answer.
    ASSERT_TRUE(server.waitForRequests(1, kHangGuard));
    token->cancel();
    ASSERT_EQ(call.wait_for(kHangGuard), std::future_status::ready);
    EXPECT_EQ(call.get(), "");
    EXPECT_EQ(report.failure, FetchFailure::Cancelled);
    EXPECT_EQ(report.httpStatus, 0);
}

TEST(FetchReportCancelTest, AlreadyCancelledTokenIsReportedWithoutConnecting)
{
    RawSocketServer server({Reply("ok")});
    auto token = std::make_shared<FetchCancel>();
    token->cancel();
    // The token is cancelled before the scope opens and before the call, so nothing may reach the
    // server; its received list must stay empty.
    FetchCancelScope scope(token);
    FetchReport report;
    EXPECT_EQ(InetFetchReported(server.url(), report), "");
    EXPECT_EQ(report.failure, FetchFailure::Cancelled);
    EXPECT_TRUE(server.received().empty());
}

// The same request as InetFetch: a POST carries its text and default headers.
TEST(FetchReportRequestTest, PostIsTheRequestOfInetFetch)
{
    // InetFetchReported must build the same POST as InetFetch. The default Referer is the
    // requested URL itself, and the body "id=1&x=2" must be the last 8 bytes of the raw request.
    RawSocketServer server({Reply("saved")});
    FetchReport report;
    EXPECT_EQ(InetFetchReported(server.url("/download1.php"), report, kPost, "id=1&x=2"), "saved");
    EXPECT_TRUE(report.ok());
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string sent = server.requests()[0];
    EXPECT_EQ(sent.substr(0, sent.find("\r\n")), "POST /download1.php HTTP/1.1");
    EXPECT_NE(sent.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
    EXPECT_NE(sent.find("\r\nReferer: " + server.url("/download1.php") + "\r\n"), std::string::npos);
    EXPECT_EQ(sent.substr(sent.size() - 8), "id=1&x=2");
}

// --- words -------------------------------------------------------------------

struct WordsCase {
    // One expected wording. limit is copied into limitBytes, because the TooLarge words name the
    // limit: kPageLimit and kFileLimit give different text.
    FetchFailure failure;
    int httpStatus;
    size_t limit;
    std::string words;  // UTF-8
};

// The report is filled in by hand, with no request made, so every failure kind can be checked,
// including ones hard to stage.
class DescribeFetchFailureTest : public ::testing::TestWithParam<WordsCase> {};

TEST_P(DescribeFetchFailureTest, NamesTheHostInGbk)
{
    FetchReport report;
    report.failure = GetParam().failure;
    report.httpStatus = GetParam().httpStatus;
    report.host = "127.0.0.1:18181";
    report.limitBytes = GetParam().limit;
    // The expected words are written in UTF-8 and converted, because DescribeFetchFailure returns
    // GBK bytes.
    EXPECT_EQ(DescribeFetchFailure(report), Utf8ToGbk(GetParam().words));
}

INSTANTIATE_TEST_SUITE_P(
    Words, DescribeFetchFailureTest,
    ::testing::Values(WordsCase{FetchFailure::None, 0, 0, ""},
                      WordsCase{FetchFailure::Refused, 0, 0, "无法连接 127.0.0.1:18181：连接被拒绝"},
                      WordsCase{FetchFailure::HostNotFound, 0, 0, "无法连接 127.0.0.1:18181：找不到主机"},
                      WordsCase{FetchFailure::Unreachable, 0, 0, "无法连接 127.0.0.1:18181：网络不可达"},
                      WordsCase{FetchFailure::ConnectTimeout, 0, 0, "无法连接 127.0.0.1:18181：连接超时"},
                      WordsCase{FetchFailure::StallTimeout, 0, 0, "127.0.0.1:18181 没有响应：等待超时"},
                      WordsCase{FetchFailure::TotalTimeout, 0, 0, "127.0.0.1:18181 响应太慢：超过总时限"},
                      WordsCase{FetchFailure::Tls, 0, 0, "无法安全连接 127.0.0.1:18181：证书或加密握手失败"},
                      WordsCase{FetchFailure::RedirectLeavesTls, 302, 0,
                                "127.0.0.1:18181 要求转到不加密的 http 地址：已拒绝"},
                      WordsCase{FetchFailure::TooLarge, 200, kPageLimit, "127.0.0.1:18181 的回答太大（超过 64 MB）"},
                      WordsCase{FetchFailure::TooLarge, 200, kFileLimit, "127.0.0.1:18181 的回答太大（超过 16 MB）"},
                      WordsCase{FetchFailure::CutShort, 200, 0, "127.0.0.1:18181 的回答不完整：连接中断"},
                      WordsCase{FetchFailure::Cancelled, 0, 0, "请求已取消"},
                      WordsCase{FetchFailure::HttpStatus, 500, 0, "127.0.0.1:18181 回答错误：HTTP 500"},
                      WordsCase{FetchFailure::BadAddress, 0, 0, "网址无效"},
                      WordsCase{FetchFailure::Other, 0, 0, "访问 127.0.0.1:18181 失败"}));

}  // namespace

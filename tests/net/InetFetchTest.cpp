/*
 * Checks InetFetch against loopback servers by reading back what reached the wire. RawSocketServer
 * replays canned answers and records the raw requests, while LoopbackServer serves routes for the
 * redirect and cookie flows. A recorded request is split by Parse and compared with the header
 * text InetFetch writes back through its pointer, once CallerLines has removed the lines the
 * transport adds. The groups cover request text, the verb, URL forms, Set-Cookie handling, the
 * response header block and its buffer size, redirects, proxies, failures and cancellation. Calls
 * that could block run under std::async, bounded by kHangGuard, and every test that changes the
 * time-outs is an InetFetchTest fixture whose TearDown restores them.
 */
#include "net/InetFetch.h"

#include "net/FetchTestSupport.h"
#include "support/LoopbackServer.h"
#include "support/RawSocketServer.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The User-Agent value expected on the wire when the caller's header text has no User-Agent line.
const std::string kDefaultAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
// Whenever no header block can be handed back, responseHeaders comes back as exactly 5000 spaces.
// That happens when the call fails, or when the block does not fit the 5000-byte buffer.
const std::string kSpaces(5000, ' ');
// Bound for calls that must return early; only there to keep a fault from
// hanging the test program.
constexpr auto kHangGuard = 10s;

using fetchtest::Lines;
using fetchtest::Parse;
using fetchtest::Reply;
using fetchtest::SentRequest;

// Returns the head up to and including the blank line. Every reply passed in comes from Reply,
// which always contains that blank line.
std::string HeadOf(const std::string& reply)
{
    return reply.substr(0, reply.find("\r\n\r\n") + 4);
}

// Only line is folded to lower case, so lowerName must already be lower case. The colon must
// follow the name at once, so "x-location:" does not match "location".
bool HasName(const std::string& line, const std::string& lowerName)
{
    if (line.size() <= lowerName.size() || line[lowerName.size()] != ':')
        return false;
    for (size_t i = 0; i < lowerName.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != lowerName[i])
            return false;
    return true;
}

// The header lines the transport adds on its own (Host, Content-Length, and a
// User-Agent line when the header text has none) are checked and taken out;
// what is left must be the header text, line for line.
std::vector<std::string> CallerLines(const SentRequest& sent, const std::string& headerText, const std::string& agent)
{
    // If the caller's text has its own User-Agent line, that line is one of the expected lines and
    // is kept. Otherwise the single User-Agent line on the wire was added by the transport and is
    // dropped.
    bool textHasAgent = false;
    for (const std::string& line : Lines(headerText))
        textHasAgent |= HasName(line, "user-agent");
    std::vector<std::string> rest;
    int agentLines = 0;
    for (const std::string& line : sent.headerLines) {
        // Host and Content-Length values change with the port and the body, so they are dropped
        // without being checked.
        if (HasName(line, "host") || HasName(line, "content-length"))
            continue;
        if (HasName(line, "user-agent")) {
            ++agentLines;
            // Whoever wrote it, the User-Agent line must carry the expected agent after a single
            // space.
            EXPECT_EQ(line.substr(line.find(':') + 1), " " + agent);
            if (!textHasAgent)
                continue;
        }
        rest.push_back(line);
    }
    // Exactly one User-Agent line is allowed: a caller's line replaces the default rather than
    // adding a second one.
    EXPECT_EQ(agentLines, 1);
    return rest;
}

using fetchtest::ClosedPort;

class InetFetchTest : public ::testing::Test {
protected:
    void TearDown() override { SetFetchTimeouts(FetchTimeouts{}); }
};

// --- request text -----------------------------------------------------------

struct HeaderCase {
    const char* name;
    // The header text handed to InetFetch, which InetFetch rewrites in place.
    std::string headers;                 // requestHeaders passed in
    std::optional<std::string> cookies;  // cookie mode when set
    std::string agent;                   // the User-Agent value on the wire
    // "{url}" stands for the request URL, whose port is known only once the server runs.
    std::string completed;               // requestHeaders on return, with URL for "{url}"
};

void PrintTo(const HeaderCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string WithUrl(std::string text, const std::string& url)
{
    for (size_t at; (at = text.find("{url}")) != std::string::npos;)
        text.replace(at, 5, url);
    return text;
}

const std::string kDefaults =
    "Referer: {url}\r\nAccept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded";

class HeaderTextTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderTextTest, SendsExactlyTheCompletedHeaderText)
{
    const HeaderCase& c = GetParam();
    RawSocketServer server({Reply("ok")});
    const std::string url = server.url("/page");
    // Passed by pointer, so the completed text can be compared after the call returns.
    Text headers = c.headers;
    Text cookies = c.cookies.value_or("");
    // A non-null cookies pointer switches InetFetch to cookie mode. The case's optional decides
    // which mode is used.
    Bytes body = InetFetch(url, kGet, {}, c.cookies ? &cookies : nullptr, nullptr, &headers);

    EXPECT_EQ(body, "ok");
    const std::string completed = WithUrl(c.completed, url);
    EXPECT_EQ(headers, completed);
    ASSERT_EQ(server.requests().size(), 1u);
    SentRequest sent = Parse(server.requests()[0]);
    EXPECT_EQ(sent.requestLine, "GET /page HTTP/1.1");
    // After the transport's own lines are removed, the wire must carry the completed text line for
    // line and in order.
    EXPECT_EQ(CallerLines(sent, completed, c.agent), Lines(completed));
}

// "Accept" is recognised only in its exact case, so a lower-case "accept" line gets a second
// Accept, while "user-agent" is recognised in any case. A caller's Referer stops the default one.
// Missing defaults are appended after the caller's lines. A Cookie line comes last, and only for a
// non-empty cookie string.
INSTANTIATE_TEST_SUITE_P(
    InetFetch, HeaderTextTest,
    ::testing::Values(
        HeaderCase{"Empty", "", std::nullopt, kDefaultAgent, "Accept: */*\r\n" + kDefaults},
        HeaderCase{"LowerCaseAcceptGetsSecondAccept", "accept: text/html", std::nullopt, kDefaultAgent,
                   "accept: text/html\r\nAccept: */*\r\n" + kDefaults},
        HeaderCase{"LowerCaseUserAgentIsTheAgent", "user-agent: x", std::nullopt, "x",
                   "user-agent: x\r\nAccept: */*\r\n" + kDefaults},
        HeaderCase{"UserAgentAmongOtherLines", "User-Agent: Probe/2.0\r\nX-Trace: 7", std::nullopt, "Probe/2.0",
                   "User-Agent: Probe/2.0\r\nX-Trace: 7\r\nAccept: */*\r\n" + kDefaults},
        HeaderCase{"RefererKept", "Referer: http://elsewhere/", std::nullopt, kDefaultAgent,
                   "Referer: http://elsewhere/\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n"
                   "Content-Type: application/x-www-form-urlencoded"},
        HeaderCase{"AllPresent", "Accept: a/b\r\nReferer: r\r\nAccept-Language: en\r\nContent-Type: text/plain",
                   std::nullopt, kDefaultAgent,
                   "Accept: a/b\r\nReferer: r\r\nAccept-Language: en\r\nContent-Type: text/plain"},
        HeaderCase{"EmptyValueIsSent", "X-Empty:", std::nullopt, kDefaultAgent,
                   "X-Empty:\r\nAccept: */*\r\n" + kDefaults},
        HeaderCase{"CookieLineInCookieMode", "", std::string("a=1; b=2"), kDefaultAgent,
                   "Accept: */*\r\n" + kDefaults + "\r\nCookie: a=1; b=2"},
        HeaderCase{"NoCookieLineForEmptyCookies", "", std::string(""), kDefaultAgent, "Accept: */*\r\n" + kDefaults}),
    [](const ::testing::TestParamInfo<HeaderCase>& p) { return std::string(p.param.name); });

// A method number and the verb it must produce on the request line.
struct MethodCase {
    int method;
    std::string verb;
};

class MethodTest : public ::testing::TestWithParam<MethodCase> {};

TEST_P(MethodTest, VerbFromMethodNumber)
{
    RawSocketServer server({Reply("ok")});
    InetFetch(server.url("/m"), GetParam().method);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(Parse(server.requests()[0]).requestLine, GetParam().verb + " /m HTTP/1.1");
}

// 1 gives POST and 2 gives HEAD. Every other value tried, whether 0, 5 or -1, gives GET.
INSTANTIATE_TEST_SUITE_P(InetFetch, MethodTest,
                         ::testing::Values(MethodCase{0, "GET"}, MethodCase{5, "GET"}, MethodCase{-1, "GET"},
                                           MethodCase{1, "POST"}, MethodCase{2, "HEAD"}));

TEST_F(InetFetchTest, GetSendsNoBodyAndReturnsBodyAndHeaderBlock)
{
    // The length is given explicitly so that the NUL byte survives. With the 0xff byte, this shows
    // the body comes back as raw bytes.
    const std::string body("bin\0ary\xff", 8);
    const std::string reply = Reply(body, "X-One: 1\r\n");
    RawSocketServer server({reply});
    Text responseHeaders;
    Bytes postBytes;
    // The text "ignored" is passed as post text, but a GET must send no body and no Content-Length
    // line, and postBytes must come back empty.
    EXPECT_EQ(
        InetFetch(server.url("/g"), kGet, "ignored", nullptr, nullptr, nullptr, &responseHeaders, false, &postBytes),
        body);
    EXPECT_EQ(responseHeaders, HeadOf(reply));
    EXPECT_EQ(postBytes, "");
    SentRequest sent = Parse(server.requests().at(0));
    EXPECT_EQ(sent.body, "");
    for (const std::string& line : sent.headerLines)
        EXPECT_FALSE(HasName(line, "content-length")) << line;
}

TEST_F(InetFetchTest, PostSendsPostTextAndWritesItBackAsBytes)
{
    RawSocketServer server({Reply("saved")});
    Text headers;
    Bytes postBytes;
    EXPECT_EQ(InetFetch(server.url("/download1.php"), kPost, "id=1&x=2", nullptr, nullptr, &headers, nullptr, false,
                        &postBytes),
              "saved");
    // For a POST, postBytes is filled with the post text that was sent. "id=1&x=2" is 8 bytes,
    // which matches the Content-Length checked below.
    EXPECT_EQ(postBytes, "id=1&x=2");
    SentRequest sent = Parse(server.requests().at(0));
    EXPECT_EQ(sent.requestLine, "POST /download1.php HTTP/1.1");
    EXPECT_EQ(sent.body, "id=1&x=2");
    EXPECT_EQ(CallerLines(sent, headers, kDefaultAgent), Lines(headers));
    EXPECT_NE(std::find(sent.headerLines.begin(), sent.headerLines.end(), "Content-Length: 8"), sent.headerLines.end());
}

TEST_F(InetFetchTest, PostBytesWinOverPostText)
{
    RawSocketServer server({Reply("ok")});
    // A non-empty postBytes is sent in place of the post text. Its length is given so the NUL byte
    // is kept.
    Bytes postBytes("a\0b", 3);
    InetFetch(server.url("/"), kPost, "text", nullptr, nullptr, nullptr, nullptr, false, &postBytes);
    EXPECT_EQ(Parse(server.requests().at(0)).body, std::string("a\0b", 3));
}

// A HEAD answer announces a body it never sends; the server keeps the
// connection open, so only ending at the header block makes this return.
TEST_F(InetFetchTest, HeadEndsAtTheHeaderBlockAndCarriesItsBody)
{
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nSet-Cookie: h=1\r\n\r\n";
    RawSocketServer server({head}, /*closeAfterReply=*/false);
    // Two values set the connect and stall limits to 5 s. The connection stays open, so the call
    // returns only by ending at the header block or by hitting a limit.
    SetFetchTimeouts({5000, 5000});
    Text received, responseHeaders;
    auto call = std::async(std::launch::async, [&] {
        return InetFetch(server.url("/h"), kHead, "q=1", nullptr, &received, nullptr, &responseHeaders);
    });
    ASSERT_EQ(call.wait_for(kHangGuard), std::future_status::ready);
    EXPECT_EQ(call.get(), "");
    EXPECT_EQ(responseHeaders, head);
    EXPECT_EQ(received, "h=1");  // cookies are only taken from a completed exchange
    SentRequest sent = Parse(server.requests().at(0));
    EXPECT_EQ(sent.requestLine, "HEAD /h HTTP/1.1");
    // HEAD still carries the post text as its body.
    EXPECT_EQ(sent.body, "q=1");
}

// --- URL forms ---------------------------------------------------------------

struct UrlCase {
    const char* name;
    std::string prefix;  // before "http://"
    std::string rest;    // after "127.0.0.1:port"
    std::string target;  // the request target the server sees
};

void PrintTo(const UrlCase& c, std::ostream* os)
{
    *os << c.name;
}

class UrlFormTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlFormTest, ConnectsToHostAndPortAndRequestsThePath)
{
    RawSocketServer server({Reply("ok")});
    const std::string url = GetParam().prefix + "http://" + server.host() + GetParam().rest;
    Text headers;
    EXPECT_EQ(InetFetch(url, kGet, {}, nullptr, nullptr, &headers), "ok");
    SentRequest sent = Parse(server.requests().at(0));
    EXPECT_EQ(sent.requestLine, "GET " + GetParam().target + " HTTP/1.1");
    // The Referer line carries the URL as given.
    EXPECT_NE(std::find(sent.headerLines.begin(), sent.headerLines.end(), "Referer: " + url), sent.headerLines.end());
}

// The path is sent as given, keeping case and dot segments, except that spaces and bytes from 0x80
// up are percent-encoded with lower-case hex. The query keeps its raw bytes, the fragment is
// dropped and a leading quote is stripped.
INSTANTIATE_TEST_SUITE_P(
    InetFetch, UrlFormTest,
    ::testing::Values(UrlCase{"PathAndQuery", "", "/list?page=2", "/list?page=2"}, UrlCase{"NoPath", "", "", "/"},
                      UrlCase{"StrayQuoteBeforeScheme", "\"", "/p.jpg", "/p.jpg"},
                      UrlCase{"PathCaseKept", "", "/Sub/Ject.HTML", "/Sub/Ject.HTML"},
                      UrlCase{"DotSegmentsKept", "", "/a/../b", "/a/../b"},
                      UrlCase{"SpaceEncoded", "", "/a b", "/a%20b"},
                      UrlCase{"HighBytesEncodedInPathOnly", "", "/\xd6\xd0?q=\xd6\xd0", "/%d6%d0?q=\xd6\xd0"},
                      UrlCase{"FragmentNotSent", "", "/a#frag", "/a"},
                      // The query is read as part of the host, whose port still parses.
                      UrlCase{"QueryRightAfterPort", "", "?x=1", "/"}),
    [](const ::testing::TestParamInfo<UrlCase>& p) { return std::string(p.param.name); });

TEST_F(InetFetchTest, UnusableUrlsFailWithoutARequest)
{
    // Each URL is unusable in a different way: a query glued to the host, port 70000 above 65535,
    // CR LF inside the path, an empty host, and a space in the host.
    for (const std::string url : {"http://localhost?x=1/", "http://127.0.0.1:70000/", "http://host/a\r\nX: y",
                                  "http:///nohost", "http://ex ample/"}) {
        Text headers, responseHeaders, received = "stale";
        EXPECT_EQ(InetFetch(url, kGet, {}, nullptr, &received, &headers, &responseHeaders), "") << url;
        // A failed call still resets both outputs: the header block becomes the spaces and
        // received is cleared from "stale".
        EXPECT_EQ(responseHeaders, kSpaces) << url;
        EXPECT_EQ(received, "") << url;
        // Even when the URL is unusable, the caller's header text is still completed.
        EXPECT_EQ(headers.substr(0, 11), "Accept: */*") << url;
    }
}

// --- responses ---------------------------------------------------------------

struct CookieCase {
    const char* name;
    std::string headerLines;
    std::string received;
};

void PrintTo(const CookieCase& c, std::ostream* os)
{
    *os << c.name;
}

class SetCookieTest : public ::testing::TestWithParam<CookieCase> {};

TEST_P(SetCookieTest, ReceivedCookiesFromSetCookieLines)
{
    // The Set-Cookie lines are placed before Content-Length in a normal 200 reply.
    RawSocketServer server({Reply("ok", GetParam().headerLines)});
    Text received = "stale", responseHeaders;
    InetFetch(server.url(), kGet, {}, nullptr, &received, nullptr, &responseHeaders);
    EXPECT_EQ(received, GetParam().received);
    // The block must spell every Set-Cookie name as "Set-Cookie", whatever case the server used.
    for (const std::string& line : Lines(responseHeaders))
        if (HasName(line, "set-cookie")) {
            EXPECT_EQ(line.substr(0, 10), "Set-Cookie");
        }
}

// received keeps only the name=value part of each cookie, trims surrounding spaces and joins
// cookies with "; ". Attributes such as path and HttpOnly are dropped.
INSTANTIATE_TEST_SUITE_P(
    InetFetch, SetCookieTest,
    ::testing::Values(CookieCase{"AnyLetterCase", "Set-Cookie: a=1; path=/\r\nset-cookie: b=2\r\n", "a=1; b=2"},
                      CookieCase{"UpperCaseWithAttributes", "SET-COOKIE: c=3; HttpOnly; Secure\r\n", "c=3"},
                      CookieCase{"None", "X-Other: 1\r\n", ""},
                      CookieCase{"ValueTrimmed", "Set-Cookie:   d=4  \r\n", "d=4"}),
    [](const ::testing::TestParamInfo<CookieCase>& p) { return std::string(p.param.name); });

struct BlockCase {
    const char* name;
    std::string reply;
    std::string block;  // responseHeaders
    std::string body;
};

void PrintTo(const BlockCase& c, std::ostream* os)
{
    *os << c.name;
}

class HeaderBlockFormTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(HeaderBlockFormTest, FinalBlockAsCrLfLines)
{
    RawSocketServer server({GetParam().reply});
    Text responseHeaders;
    EXPECT_EQ(InetFetch(server.url(), kGet, {}, nullptr, nullptr, nullptr, &responseHeaders), GetParam().body);
    EXPECT_EQ(responseHeaders, GetParam().block);
}

INSTANTIATE_TEST_SUITE_P(
    InetFetch, HeaderBlockFormTest,
    ::testing::Values(BlockCase{"BareLineFeeds", "HTTP/1.0 200 OK\nX-A: 1\nContent-Length: 2\n\nok",
                                "HTTP/1.0 200 OK\r\nX-A: 1\r\nContent-Length: 2\r\n\r\n", "ok"},
                      BlockCase{"InterimAnswerDropped",
                                "HTTP/1.1 100 Continue\r\nX-Early: 1\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n"
                                "Connection: close\r\n\r\nok",
                                "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n", "ok"},
                      BlockCase{"TrailersLeftOut",
                                "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                                "2\r\nok\r\n0\r\nX-Trailer: 1\r\n\r\n",
                                "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n", "ok"}),
    [](const ::testing::TestParamInfo<BlockCase>& p) { return std::string(p.param.name); });

// HttpQueryInfo-style buffer: the block and a closing zero byte in 5000 bytes.
class HeaderBlockSizeTest : public ::testing::TestWithParam<std::pair<size_t, bool>> {};

TEST_P(HeaderBlockSizeTest, BlockLargerThanTheBufferGivesSpacesButTheBody)
{
    // blockSize is the exact length of the head, and fits says whether the block must come back.
    const auto [blockSize, fits] = GetParam();
    const std::string prefix = "Set-Cookie: big=1\r\nX-Pad: ";
    const std::string tail = "\r\nContent-Length: 4\r\nConnection: close\r\n\r\n";
    const std::string status = "HTTP/1.1 200 OK\r\n";
    // The padding makes the head exactly blockSize bytes. The fixed parts are 17 + 26 + 42 = 85
    // bytes, so 4999 needs 4914 'p's; the ASSERT below confirms the sum.
    std::string head =
        status + prefix + std::string(blockSize - status.size() - prefix.size() - tail.size(), 'p') + tail;
    ASSERT_EQ(head.size(), blockSize);
    RawSocketServer server({head + "body"});
    Text received, responseHeaders;
    EXPECT_EQ(InetFetch(server.url(), kGet, {}, nullptr, &received, nullptr, &responseHeaders), "body");
    // 4999 bytes plus the closing zero fill the 5000-byte buffer, while 5000 bytes do not fit. A
    // block that does not fit also loses its cookies, yet the body still arrives.
    EXPECT_EQ(responseHeaders, fits ? head : kSpaces);
    EXPECT_EQ(received, fits ? "big=1" : "");
}

INSTANTIATE_TEST_SUITE_P(InetFetch, HeaderBlockSizeTest,
                         ::testing::Values(std::make_pair(4999, true), std::make_pair(5000, false),
                                           std::make_pair(20000, false)));

// --- redirects and cookies ---------------------------------------------------

class RedirectTest : public InetFetchTest {
protected:
    // GET /start redirects and sets hop=1. POST /start redirects without a cookie. /end sets fin=2
    // and echoes the Cookie header it received, so the body shows which cookies travelled on the
    // hop.
    void SetUp() override
    {
        server.server().Get("/start", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "/end");
            res.set_header("Set-Cookie", "hop=1; path=/");
            res.set_content("moved", "text/plain");
        });
        server.server().Post("/start", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "/end");
            res.set_content("moved", "text/plain");
        });
        // An empty Cookie header value makes the body "final:".
        server.server().Get("/end", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("Set-Cookie", "fin=2");
            res.set_content("final:" + req.get_header_value("Cookie"), "text/plain");
        });
        server.start();
    }
    LoopbackServer server;
};

TEST_F(RedirectTest, FollowedWithCookiesOfTheHopOutsideCookieMode)
{
    Text responseHeaders, received;
    // Without cookie mode, the hop's cookie is still sent to /end. received holds only the final
    // answer's cookies, and responseHeaders holds the final block.
    EXPECT_EQ(InetFetch(server.url("/start"), kGet, {}, nullptr, &received, nullptr, &responseHeaders), "final:hop=1");
    EXPECT_EQ(responseHeaders.substr(0, 15), "HTTP/1.1 200 OK");
    EXPECT_EQ(received, "fin=2");
}

TEST_F(RedirectTest, NotFollowedWithNoRedirect)
{
    Text responseHeaders, received;
    // The eighth argument, true, stops at the 302: its body, block and cookie are returned, and
    // only one request is made.
    EXPECT_EQ(InetFetch(server.url("/start"), kGet, {}, nullptr, &received, nullptr, &responseHeaders, true), "moved");
    EXPECT_EQ(responseHeaders.substr(0, 12), "HTTP/1.1 302");
    EXPECT_NE(responseHeaders.find("Location: /end\r\n"), std::string::npos);
    EXPECT_EQ(received, "hop=1");
    ASSERT_EQ(server.requests().size(), 1u);
}

TEST_F(RedirectTest, CookieModeKeepsNoCookiesOfItsOwn)
{
    Text cookies;  // supplied, empty
    // In cookie mode, hop=1 is neither sent to /end nor kept. Only the cookies of the final answer
    // end up in the string.
    EXPECT_EQ(InetFetch(server.url("/start"), kGet, {}, &cookies), "final:");
    EXPECT_EQ(cookies, "fin=2");
}

TEST_F(RedirectTest, PostRedirectedByFoundBecomesGet)
{
    // POST /start sets no cookie, so the GET to /end carries none.
    EXPECT_EQ(InetFetch(server.url("/start"), kPost, "a=1"), "final:");
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].method, "GET");
}

// The 302 answer to a HEAD announces a body it does not send.
TEST_F(RedirectTest, HeadFollowsRedirects)
{
    // The 302 and 200 answers announce bodies a HEAD never receives, and these limits keep any
    // wait for them short.
    SetFetchTimeouts({5000, 5000});
    Text responseHeaders, received;
    auto call = std::async(std::launch::async, [&] {
        return InetFetch(server.url("/start"), kHead, {}, nullptr, &received, nullptr, &responseHeaders);
    });
    ASSERT_EQ(call.wait_for(kHangGuard), std::future_status::ready);
    EXPECT_EQ(call.get(), "");
    EXPECT_EQ(responseHeaders.substr(0, 15), "HTTP/1.1 200 OK");
    EXPECT_EQ(received, "fin=2");
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].method, "HEAD");
    EXPECT_EQ(server.requests()[1].target, "/end");
    EXPECT_EQ(server.requests()[1].header("Cookie"), "hop=1");
}

// No TLS server here: a redirect to https is seen to start a TLS handshake.
TEST_F(InetFetchTest, RedirectToHttpsIsFollowedOverTls)
{
    RawSocketServer tls;  // records the handshake, never answers
    RawSocketServer plain({Reply("", "Location: https://" + tls.host() + "/secure\r\n", "302 Found")});
    // 1 s limits end the wait on the TLS side, which never answers the handshake.
    SetFetchTimeouts({1000, 1000});
    Text responseHeaders;
    EXPECT_EQ(InetFetch(plain.url("/"), kGet, {}, nullptr, nullptr, nullptr, &responseHeaders), "");
    ASSERT_FALSE(tls.received().empty());
    const std::string hello = tls.received()[0];
    ASSERT_GE(hello.size(), 2u);
    EXPECT_EQ(hello[0], '\x16');  // TLS handshake record
    EXPECT_EQ(hello[1], '\x03');
    // A failed https hop still leaves the block of the 302 as the header block.
    EXPECT_EQ(responseHeaders.substr(0, 12), "HTTP/1.1 302") << "the last block that arrived";
}

TEST_F(InetFetchTest, CookieModeMergesAcrossCalls)
{
    LoopbackServer server;
    server.server().Get("/one", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Set-Cookie", "sid=1; path=/");
        res.set_header("Set-Cookie", "theme=dark");
        res.set_content("1", "text/plain");
    });
    server.server().Get("/two", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Set-Cookie", "sid=2");
        res.set_header("Set-Cookie", "theme=deleted; expires=Thu, 01 Jan 1970 00:00:00 GMT");
        res.set_content("2", "text/plain");
    });
    server.start();

    // Starts empty, so the first request carries no Cookie line.
    Text cookies, received;
    InetFetch(server.url("/one"), kGet, {}, &cookies, &received);
    EXPECT_EQ(cookies, "sid=1; theme=dark");
    EXPECT_EQ(received, "sid=1;theme=dark");  // spaces removed by the merge
    InetFetch(server.url("/two"), kGet, {}, &cookies, &received);
    // sid=2 replaces sid=1, and theme is dropped because its expiry is in the past.
    EXPECT_EQ(cookies, "sid=2");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[0].hasHeader("Cookie"));
    // The second request carries the string as it stood before that call.
    EXPECT_EQ(requests[1].header("Cookie"), "sid=1; theme=dark");
}

// --- proxy -------------------------------------------------------------------

TEST_F(InetFetchTest, ProxyCarriesPlainAndSecureRequests)
{
    RawSocketServer proxy({Reply("via proxy"), "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n"});
    // Both answers come from the proxy in order. A plain request puts the absolute URL on its
    // request line, and the 403 answer to CONNECT makes the secure call return "".
    EXPECT_EQ(InetFetch("http://films.example/list?page=2", kGet, {}, nullptr, nullptr, nullptr, nullptr, false,
                        nullptr, proxy.host()),
              "via proxy");
    // Secure by its scheme in any letter case, so tunnelled to port 443.
    EXPECT_EQ(InetFetch("HTTPS://Films.Example/a", kGet, {}, nullptr, nullptr, nullptr, nullptr, false, nullptr,
                        proxy.host()),
              "");
    const auto requests = proxy.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(Parse(requests[0]).requestLine, "GET http://films.example/list?page=2 HTTP/1.1");
    // The tunnel names the host in lower case and port 443.
    EXPECT_EQ(Parse(requests[1]).requestLine, "CONNECT films.example:443 HTTP/1.1");
}

TEST_F(InetFetchTest, ProxyOfTheEnvironmentIsIgnored)
{
    RawSocketServer proxy({Reply("via proxy")});
    RawSocketServer server({Reply("direct")});
    const std::string proxyUrl = "http://" + proxy.host();
    ::setenv("http_proxy", proxyUrl.c_str(), 1);
    ::setenv("HTTP_PROXY", proxyUrl.c_str(), 1);
    // The variables are unset right after the call, before any expectation, so a failing check
    // cannot leave them set for later tests.
    Bytes body = InetFetch(server.url());
    ::unsetenv("http_proxy");
    ::unsetenv("HTTP_PROXY");
    EXPECT_EQ(body, "direct");
    EXPECT_TRUE(proxy.received().empty());
}

// --- failures, time-outs, abort -----------------------------------------------

TEST_F(InetFetchTest, UnreachablePortGivesEmptyResultAndStillMerges)
{
    const std::string url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
    // The cookie string holds a duplicate name, and the check below expects it merged to "a=1",
    // keeping the first.
    Text cookies = "a=1; a=2", received = "stale", headers, responseHeaders = "stale";
    EXPECT_EQ(InetFetch(url, kGet, {}, &cookies, &received, &headers, &responseHeaders), "");
    EXPECT_EQ(responseHeaders, kSpaces);
    EXPECT_EQ(received, "");
    // The merge happens even though the connect failed.
    EXPECT_EQ(cookies, "a=1");
    // The completed header text carries the cookie string as it stood before the merge.
    EXPECT_EQ(headers, "Accept: */*\r\nReferer: " + url +
                           "\r\nAccept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded"
                           "\r\nCookie: a=1; a=2");
}

TEST_F(InetFetchTest, SilentServerTimesOut)
{
    RawSocketServer server;  // never answers
    // With 1 s limits the unanswered request fails well within kHangGuard.
    SetFetchTimeouts({1000, 1000});
    Text responseHeaders, received = "stale";
    auto call = std::async(std::launch::async, [&] {
        return InetFetch(server.url(), kGet, {}, nullptr, &received, nullptr, &responseHeaders);
    });
    ASSERT_EQ(call.wait_for(kHangGuard), std::future_status::ready);
    EXPECT_EQ(call.get(), "");
    EXPECT_EQ(responseHeaders, kSpaces);
    EXPECT_EQ(received, "");
    // The request was sent, so the failure came from waiting for an answer, not from connecting.
    EXPECT_EQ(server.requests().size(), 1u);
}

// A body cut short is no body: a truncated file must not pass for a whole one.
TEST_F(InetFetchTest, BodyThatStopsHalfwayGivesNothing)
{
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nSet-Cookie: a=1\r\n\r\n";
    // One server leaves the connection open, so the call stalls; the other closes after 10 of the
    // 100 announced bytes. Both must give an empty body and no cookies, but the head they sent is
    // still returned.
    RawSocketServer stalls({head + "first part"}, /*closeAfterReply=*/false);
    RawSocketServer closes({head + "first part"}, /*closeAfterReply=*/true);
    SetFetchTimeouts({1000, 1000});
    for (RawSocketServer* server : {&stalls, &closes}) {
        Text responseHeaders, received = "stale";
        auto call = std::async(std::launch::async, [&] {
            return InetFetch(server->url(), kGet, {}, nullptr, &received, nullptr, &responseHeaders);
        });
        ASSERT_EQ(call.wait_for(kHangGuard), std::future_status::ready);
        EXPECT_EQ(call.get(), "");
        EXPECT_EQ(responseHeaders, head);
        EXPECT_EQ(received, "");
    }
}

TEST_F(InetFetchTest, AbortFromAnotherThreadEndsAStalledCall)
{
    RawSocketServer server;  // never answers; default time-outs are 30 s
    auto token = std::make_shared<FetchCancel>();
    Text responseHeaders, received = "stale";
    auto call = std::async(std::launch::async, [&] {
        FetchCancelScope scope(token);
        return InetFetch(server.url(), kGet, {}, nullptr, &received, nullptr, &responseHeaders);
    });
    // The cancel is sent once the request has arrived, while the call waits for an answer that the
    // default 30 s limits would otherwise leave open.
    ASSERT_TRUE(server.waitForRequests(1, kHangGuard));
    token->cancel();
    ASSERT_EQ(call.wait_for(kHangGuard), std::future_status::ready);
    EXPECT_EQ(call.get(), "");
    EXPECT_EQ(responseHeaders, kSpaces);
    EXPECT_EQ(received, "");
    EXPECT_TRUE(token->cancelled());
}

// Cancel at any moment of the call (before, during, after registration).
TEST_F(InetFetchTest, AbortRacingWithTheStartOfACall)
{
    RawSocketServer server;
    auto token = std::make_shared<FetchCancel>();
    auto call = std::async(std::launch::async, [&] {
        FetchCancelScope scope(token);
        return InetFetch(server.url());
    });
    // The cancel races the thread's start, so it may land before, during or after the scope
    // registers the token. Every order must end the call.
    token->cancel();
    ASSERT_EQ(call.wait_for(kHangGuard), std::future_status::ready);
    EXPECT_EQ(call.get(), "");
}

TEST_F(InetFetchTest, AlreadyCancelledTokenReturnsWithoutConnecting)
{
    RawSocketServer server({Reply("ok")});
    auto token = std::make_shared<FetchCancel>();
    token->cancel();
    FetchCancelScope scope(token);
    Text responseHeaders;
    EXPECT_EQ(InetFetch(server.url(), kGet, {}, nullptr, nullptr, nullptr, &responseHeaders), "");
    EXPECT_EQ(responseHeaders, kSpaces);
    // After 200 ms no request has arrived, so the call returned without connecting.
    EXPECT_FALSE(server.waitForRequests(1, 200ms));
    EXPECT_TRUE(server.received().empty());
}

TEST_F(InetFetchTest, CancelOnlyReachesCallsUnderItsToken)
{
    RawSocketServer server({Reply("ok")});
    auto other = std::make_shared<FetchCancel>();
    // This token is cancelled but never put in scope, so it must not touch the call made under
    // mine.
    other->cancel();
    auto mine = std::make_shared<FetchCancel>();
    FetchCancelScope scope(mine);
    EXPECT_EQ(InetFetch(server.url()), "ok");
}

TEST(FetchCancelScopeTest, ScopesNestAndRestore)
{
    auto outer = std::make_shared<FetchCancel>();
    auto inner = std::make_shared<FetchCancel>();
    EXPECT_EQ(FetchCancelScope::current(), nullptr);
    {
        FetchCancelScope a(outer);
        EXPECT_EQ(FetchCancelScope::current(), outer);
        {
            FetchCancelScope b(inner);
            EXPECT_EQ(FetchCancelScope::current(), inner);
            // The current scope belongs to each thread: a new thread starts with none even while
            // this thread has two scopes open.
            std::thread([] { EXPECT_EQ(FetchCancelScope::current(), nullptr); }).join();
        }
        EXPECT_EQ(FetchCancelScope::current(), outer);
    }
    EXPECT_EQ(FetchCancelScope::current(), nullptr);
}

}  // namespace

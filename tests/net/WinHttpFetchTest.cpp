// WinHttpFetch against loopback servers: the request it sends (header table,
// verbs, bodies, credentials, proxy, URL forms), what it makes of the answer
// (status text, cookies, Location, charset), and its numbered messages for
// each way a site can fail.
#include "net/WinHttpFetch.h"

#include "net/FetchTestSupport.h"
#include "support/LoopbackServer.h"
#include "support/RawSocketServer.h"
#include "support/TlsLoopbackServer.h"
#include "text/Encodings.h"
#include "text/PageCharset.h"
#include "text/Wide936.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using fetchtest::ClosedPort;
using fetchtest::FullListener;
using fetchtest::Lines;
using fetchtest::Parse;
using fetchtest::Reply;
using fetchtest::SentRequest;

// Only there to keep a fault from hanging the test program.
constexpr auto kHangGuard = 20s;

// The six lines the client adds after the caller's own, in this order. A default is left out when
// the caller's text already names that header, as the table below shows, and the Cookie line goes
// after all of them.
const std::string kAgentLine = "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)";
const std::string kAcceptLine = "Accept: text/html, application/xhtml+xml, */*";
const std::string kEncodingLine = "Accept-Encoding: gbk, GB2312";
const std::string kLanguageLine = "Accept-Language: zh-cn";
const std::string kTypeLine = "Content-Type: application/x-www-form-urlencoded";
const std::string kCacheLine = "Cache-Control: no-cache";

// Turns a UTF-8 literal into GBK text, so that the numbered messages and other expected values
// compare byte for byte with what the fetch returns.
Text G(const std::string& utf8)
{
    return Utf8ToGbk(utf8);
}
// The status text the fetch writes for each failure. 711 covers a refused or unresolved host, an
// untrusted certificate, a refused tunnel, a cancelled token and a send time-out. 712 means the
// request went out but no complete head came back. 701 is for a URL that does not split, and 710
// for header text that is not headers.
const Text kSendFailed = G("711 发送请求失败!");
const Text kNoResponse = G("712 服务器未响应!");
const Text kUrlFailed = G("701 解析URL地址失败!");
const Text kHeadersFailed = G("710 设置协议头失败!");

// Every output of one call, preset to values a call must either overwrite or
// leave alone.
struct Outputs {
    // Unlike the fields below, this one starts empty, so tests that must see it left alone set it
    // to "untouched" themselves.
    Text receivedCookies;
    // The marker tells an output the call left alone apart from one it overwrote, even with an
    // empty value.
    Text responseHeaders = "untouched";
    Text redirectLocation = "untouched";
    Text statusText = "untouched";
    Bytes bodyBytes = "untouched";
};

// Passes the outputs of one Outputs and the arguments the tests vary. The five empty values after
// noRedirect fill the slots that the credential and proxy tests use: server user and password,
// then proxy host, user and password.
Text Call(const Text& url, Outputs& out, int method = kGet, const Text& postText = {}, Text* cookies = nullptr,
          const Text& requestHeaders = {}, bool noRedirect = false, int timeoutSeconds = 0)
{
    return WinHttpFetch(url, method, postText, cookies, &out.receivedCookies, requestHeaders, &out.responseHeaders,
                        noRedirect, {}, {}, {}, {}, {}, timeoutSeconds, &out.redirectLocation, &out.statusText,
                        &out.bodyBytes);
}

// The header lines a request carried, without those the client adds on its
// own (Host, Content-Length).
std::vector<std::string> CallerLines(const SentRequest& sent)
{
    // Host and Content-Length depend on the URL and the body rather than on the caller's header
    // text, so dropping them lets each table row list only the lines under test. The order the
    // lines had on the wire is kept.
    std::vector<std::string> lines;
    for (const std::string& line : sent.headerLines)
        if (!SentRequest::Named(line, "host") && !SentRequest::Named(line, "content-length"))
            lines.push_back(line);
    return lines;
}

// Shared fixture; its TearDown also runs for the redirect fixtures derived from it.
class WinHttpFetchTest : public ::testing::Test {
protected:
    // The time-outs and the CA bundle are process-wide settings. The secure fixture installs a
    // bundle, so resetting both here keeps one test's setting from reaching the next.
    void TearDown() override
    {
        SetFetchTimeouts(FetchTimeouts{});
        SetFetchCaBundle({});
    }
};

// --- the request ---------------------------------------------------------------

struct HeaderCase {
    const char* name;
    std::string requestHeaders;
    std::optional<std::string> cookies;  // supplied when set
    std::vector<std::string> sent;       // the header lines on the wire, in order
};

void PrintTo(const HeaderCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each HeaderCase runs as its own test, named by the lambda at the end of the instantiation.
class WinHttpHeaderTableTest : public ::testing::TestWithParam<HeaderCase> {};

// One GET with the case's header text and, when present, its cookies. The server records the raw
// request, and the caller-driven lines are compared with the expected list in order.
TEST_P(WinHttpHeaderTableTest, SendsTheCompletedHeaderText)
{
    const HeaderCase& c = GetParam();
    RawSocketServer server({Reply("ok")});
    // The pointer is passed only when the case sets cookies. An empty string still passes a
    // pointer, which is how the empty-cookie row differs from the rows without cookies.
    Text cookies = c.cookies.value_or("");
    Outputs out;
    EXPECT_EQ(Call(server.url("/page"), out, kGet, {}, c.cookies ? &cookies : nullptr, c.requestHeaders), "ok");
    ASSERT_EQ(server.requests().size(), 1u);
    const SentRequest sent = Parse(server.requests()[0]);
    EXPECT_EQ(sent.requestLine, "GET /page HTTP/1.1");
    EXPECT_EQ(CallerLines(sent), c.sent);
}

// The caller's lines come first, as given, and the defaults follow. User-Agent, Accept,
// Accept-Language and Cache-Control are found in any letter case, but Content-Type only as
// written. A header named twice keeps its first spelling and place and takes the last value: "X-A:
// 1", "X-B: 2", "x-a: 3" send "X-A: 3" then "X-B: 2". An empty value removes the header. Supplied,
// non-empty cookies add a Cookie line last, unless the caller wrote one in any case.
INSTANTIATE_TEST_SUITE_P(
    WinHttpFetch, WinHttpHeaderTableTest,
    ::testing::Values(
        HeaderCase{"SixDefaultsInOrder",
                   "",
                   std::nullopt,
                   {kAgentLine, kAcceptLine, kEncodingLine, kLanguageLine, kTypeLine, kCacheLine}},
        HeaderCase{"CallerLinesFirst",
                   "X-Trace: 7",
                   std::nullopt,
                   {"X-Trace: 7", kAgentLine, kAcceptLine, kEncodingLine, kLanguageLine, kTypeLine, kCacheLine}},
        HeaderCase{"AgentFoundInAnyLetterCase",
                   "user-agent: X",
                   std::nullopt,
                   {"user-agent: X", kAcceptLine, kEncodingLine, kLanguageLine, kTypeLine, kCacheLine}},
        HeaderCase{"AcceptFoundInAnyLetterCase",
                   "ACCEPT: text/plain\r\nACCEPT-LANGUAGE: en",
                   std::nullopt,
                   {"ACCEPT: text/plain", "ACCEPT-LANGUAGE: en", kAgentLine, kEncodingLine, kTypeLine, kCacheLine}},
        HeaderCase{"CacheControlFoundInAnyLetterCase",
                   "cache-control: max-age=0",
                   std::nullopt,
                   {"cache-control: max-age=0", kAgentLine, kAcceptLine, kEncodingLine, kLanguageLine, kTypeLine}},
        HeaderCase{"ContentTypeFoundAsWritten",
                   "Content-Type: text/plain",
                   std::nullopt,
                   {"Content-Type: text/plain", kAgentLine, kAcceptLine, kEncodingLine, kLanguageLine, kCacheLine}},
        // Not found in lower case, so the default line follows and, set after
        // it, replaces its value.
        HeaderCase{"ContentTypeInLowerCaseGetsTheDefault",
                   "content-type: text/plain",
                   std::nullopt,
                   {"content-type: application/x-www-form-urlencoded", kAgentLine, kAcceptLine, kEncodingLine,
                    kLanguageLine, kCacheLine}},
        HeaderCase{"NamesakesMakeOneHeaderWithTheLastValue",
                   "X-A: 1\r\nX-B: 2\r\nx-a: 3",
                   std::nullopt,
                   {"X-A: 3", "X-B: 2", kAgentLine, kAcceptLine, kEncodingLine, kLanguageLine, kTypeLine, kCacheLine}},
        HeaderCase{"EmptyValueRemovesTheHeader",
                   "X-A: 1\r\nX-A:",
                   std::nullopt,
                   {kAgentLine, kAcceptLine, kEncodingLine, kLanguageLine, kTypeLine, kCacheLine}},
        // "Accept: " is found inside another header's name: no Accept line,
        // and the client must not add one of its own either.
        HeaderCase{"AcceptFoundInsideAnotherName",
                   "X-Accept: none",
                   std::nullopt,
                   {"X-Accept: none", kAgentLine, kEncodingLine, kLanguageLine, kTypeLine, kCacheLine}},
        HeaderCase{"CookieLineForSuppliedCookies",
                   "",
                   std::string("a=1"),
                   {kAgentLine, kAcceptLine, kEncodingLine, kLanguageLine, kTypeLine, kCacheLine, "Cookie: a=1"}},
        HeaderCase{"NoCookieLineForEmptyCookies",
                   "",
                   std::string(""),
                   {kAgentLine, kAcceptLine, kEncodingLine, kLanguageLine, kTypeLine, kCacheLine}},
        HeaderCase{"CookieLineOfTheCallerKept",
                   "cookie: b=2",
                   std::string("a=1"),
                   {"cookie: b=2", kAgentLine, kAcceptLine, kEncodingLine, kLanguageLine, kTypeLine, kCacheLine}}),
    [](const ::testing::TestParamInfo<HeaderCase>& p) { return std::string(p.param.name); });

// Each malformed text ends the call before any connection is made. The cases are a line with no
// colon, an empty name, a name with a space, and a lone line feed inside a line. The return is
// empty, the status is 710, the response headers are untouched and nothing reaches the server.
TEST_F(WinHttpFetchTest, HeaderLinesThatAreNoHeadersGive710WithoutARequest)
{
    RawSocketServer server({Reply("ok")});
    // One server can serve every iteration, because no iteration connects.
    for (const Text& headers : std::vector<Text>{"NoColon", ": no name", "Bad Name: x", "X-A: 1\nInjected: 1"}) {
        Outputs out;
        EXPECT_EQ(Call(server.url(), out, kGet, {}, nullptr, headers), "") << headers;
        EXPECT_EQ(out.statusText, kHeadersFailed) << headers;
        EXPECT_EQ(out.responseHeaders, "untouched") << headers;
    }
    // Empty received bytes prove that no iteration opened a connection that carried data.
    EXPECT_TRUE(server.received().empty());
}

struct MethodCase {
    int method;
    std::string postText;
    std::string requestLine;
    std::string body;           // as the server read it
    // An empty string means no Content-Length line at all, which is different from "0".
    std::string contentLength;  // empty: no Content-Length line
};

class WinHttpMethodTest : public ::testing::TestWithParam<MethodCase> {};

// Sends a single request to /m with the case's method number and text, then checks the verb, the
// body as the server read it, and the Content-Length line.
TEST_P(WinHttpMethodTest, VerbAndBodyFromMethodNumber)
{
    const MethodCase& c = GetParam();
    RawSocketServer server({Reply("ok")});
    Outputs out;
    Call(server.url("/m"), out, c.method, c.postText);
    ASSERT_EQ(server.requests().size(), 1u);
    const SentRequest sent = Parse(server.requests()[0]);
    EXPECT_EQ(sent.requestLine, c.requestLine);
    EXPECT_EQ(sent.body, c.body);
    EXPECT_EQ(sent.header("Content-Length"), c.contentLength);
    // "200 OK" is expected for every verb, HEAD included.
    EXPECT_EQ(out.statusText, "200 OK");
}

// Numbers 0 to 3 select GET, POST, HEAD and PUT, and any other number, 7 and -1 here, falls back
// to GET. Non-empty text is sent as a body with a matching Content-Length even for GET and HEAD,
// so "id=1&x=2" gives "8". An empty POST still sends "Content-Length: 0", while an empty GET or
// HEAD sends no such line.
INSTANTIATE_TEST_SUITE_P(WinHttpFetch, WinHttpMethodTest,
                         ::testing::Values(MethodCase{0, "", "GET /m HTTP/1.1", "", ""},
                                           MethodCase{0, "q=1", "GET /m HTTP/1.1", "q=1", "3"},
                                           MethodCase{1, "id=1&x=2", "POST /m HTTP/1.1", "id=1&x=2", "8"},
                                           MethodCase{1, "", "POST /m HTTP/1.1", "", "0"},
                                           MethodCase{2, "h=1", "HEAD /m HTTP/1.1", "h=1", "3"},
                                           MethodCase{2, "", "HEAD /m HTTP/1.1", "", ""},
                                           MethodCase{3, "put body", "PUT /m HTTP/1.1", "put body", "8"},
                                           MethodCase{7, "b=7", "GET /m HTTP/1.1", "b=7", "3"},
                                           MethodCase{-1, "", "GET /m HTTP/1.1", "", ""}));

struct UrlCase {
    const char* name;
    // Appended straight after the host and port, so an empty value gives a URL with no path.
    std::string rest;    // after "http://127.0.0.1:port"
    std::string target;  // the request target the server sees
};

void PrintTo(const UrlCase& c, std::ostream* os)
{
    *os << c.name;
}

class WinHttpUrlFormTest : public ::testing::TestWithParam<UrlCase> {};

// The URL is built from host(), so the port is part of it and only the part after it varies.
TEST_P(WinHttpUrlFormTest, RequestsPathAndQuery)
{
    RawSocketServer server({Reply("ok")});
    Outputs out;
    EXPECT_EQ(Call("http://" + server.host() + GetParam().rest, out), "ok");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(Parse(server.requests()[0]).requestLine, "GET " + GetParam().target + " HTTP/1.1");
}

// An empty path becomes "/", and a bare query gets "/" in front of it. Letter case and ".."
// segments pass unchanged, and the fragment is not sent. Spaces and bytes above 0x7F are
// percent-encoded in both path and query with upper-case hex, so a space becomes %20.
INSTANTIATE_TEST_SUITE_P(WinHttpFetch, WinHttpUrlFormTest,
                         ::testing::Values(UrlCase{"NoPath", "", "/"},
                                           // The query is kept, not dropped.
                                           UrlCase{"QueryWithoutPath", "?x=1", "/?x=1"},
                                           UrlCase{"PathAndQuery", "/list?page=2", "/list?page=2"},
                                           UrlCase{"PathCaseKept", "/Sub/Ject.HTML", "/Sub/Ject.HTML"},
                                           UrlCase{"DotSegmentsKept", "/a/../b", "/a/../b"},
                                           UrlCase{"FragmentNotSent", "/a?b=1#frag", "/a?b=1"},
                                           UrlCase{"SpaceAndHighBytesEncoded", "/a b/\xd6\xd0?q=\xd6\xd0 x",
                                                   "/a%20b/%D6%D0?q=%D6%D0%20x"}),
                         [](const ::testing::TestParamInfo<UrlCase>& p) { return std::string(p.param.name); });

// An upper-case scheme is accepted. The user and password written in the URL are dropped from the
// target and never become an Authorization header.
TEST_F(WinHttpFetchTest, SchemeInAnyLetterCaseAndCredentialsOfTheUrlNotSent)
{
    RawSocketServer server({Reply("ok")});
    Outputs out;
    EXPECT_EQ(Call("HTTP://user:secret@" + server.host() + "/A?b=1", out), "ok");
    const SentRequest sent = Parse(server.requests().at(0));
    EXPECT_EQ(sent.requestLine, "GET /A?b=1 HTTP/1.1");
    EXPECT_FALSE(sent.hasHeader("Authorization"));
}

// Every URL here is refused before connecting: an unsupported scheme, a leading quote, an empty
// host, port 99999 (above 65535), no scheme, CR LF in the path, and empty text. Every output,
// including the received cookies, keeps its marker.
TEST_F(WinHttpFetchTest, UrlsThatDoNotSplitGive701WithoutARequest)
{
    RawSocketServer server({Reply("ok")});
    const std::string port = std::to_string(server.port());
    for (const Text& url : std::vector<Text>{
             "ftp://127.0.0.1:" + port + "/", "\"http://127.0.0.1:" + port + "/", "http:///127.0.0.1:" + port + "/",
             "http://127.0.0.1:99999/", "127.0.0.1:" + port + "/", "http://127.0.0.1:" + port + "/a\r\nX: y", Text()}) {
        Outputs out;
        // Preset so the check below can tell "left alone" from "cleared".
        out.receivedCookies = "untouched";
        EXPECT_EQ(Call(url, out), "") << url;
        EXPECT_EQ(out.statusText, kUrlFailed) << url;
        EXPECT_EQ(out.responseHeaders, "untouched") << url;
        EXPECT_EQ(out.receivedCookies, "untouched") << url;
        EXPECT_EQ(out.bodyBytes, "untouched") << url;
    }
    EXPECT_TRUE(server.received().empty());
}

// --- credentials and proxy -----------------------------------------------------

struct CredentialCase {
    const char* name;
    std::string user, password;
    // Compared literally with the header the server read.
    std::string authorization;  // expected header value; empty: none
};

void PrintTo(const CredentialCase& c, std::ostream* os)
{
    *os << c.name;
}

class WinHttpServerCredentialTest : public ::testing::TestWithParam<CredentialCase> {};

// The server answers at once with no challenge, so any Authorization header was sent with the
// first request. It is expected only when both user and password are non-empty, and the colon
// inside the password is passed through as given.
TEST_P(WinHttpServerCredentialTest, BasicOnlyWithBothHalves)
{
    const CredentialCase& c = GetParam();
    RawSocketServer server({Reply("ok")});
    Text status;
    // Output pointers the test does not read are passed as null, which shows each of them is
    // optional.
    WinHttpFetch(server.url("/private"), kGet, {}, nullptr, nullptr, {}, nullptr, false, c.user, c.password, {}, {}, {},
                 0, nullptr, &status);
    EXPECT_EQ(status, "200 OK");
    EXPECT_EQ(Parse(server.requests().at(0)).header("Authorization"), c.authorization);
}

INSTANTIATE_TEST_SUITE_P(WinHttpFetch, WinHttpServerCredentialTest,
                         ::testing::Values(CredentialCase{"Both", "user", "pa:ss", "Basic dXNlcjpwYTpzcw=="},
                                           CredentialCase{"UserOnly", "user", "", ""},
                                           CredentialCase{"PasswordOnly", "", "pa:ss", ""},
                                           CredentialCase{"Neither", "", "", ""}),
                         [](const ::testing::TestParamInfo<CredentialCase>& p) { return std::string(p.param.name); });

// Credentials given for one site are not handed to another it redirects to.
TEST_F(WinHttpFetchTest, ServerCredentialsStayWithTheirOrigin)
{
    // Created first so its URL can go into the second Location. The site answers /start with a
    // relative redirect to itself, then sends /inside on to the other server. Both site requests
    // carry the Basic header, and the request to the other server carries none.
    RawSocketServer other({Reply("other site")});
    RawSocketServer site({Reply("", "Location: /inside\r\n", "302 Found"),
                          Reply("", "Location: " + other.url("/outside") + "\r\n", "302 Found")});
    Text status;
    EXPECT_EQ(WinHttpFetch(site.url("/start"), kGet, {}, nullptr, nullptr, {}, nullptr, false, "user", "pass", {}, {},
                           {}, 0, nullptr, &status),
              "other site");
    EXPECT_EQ(status, "200 OK");
    // Read once into a local copy, so the indexes below refer to one stable list.
    const auto requests = site.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(Parse(requests[0]).header("Authorization"), "Basic dXNlcjpwYXNz");
    EXPECT_EQ(Parse(requests[1]).requestLine, "GET /inside HTTP/1.1");
    EXPECT_EQ(Parse(requests[1]).header("Authorization"), "Basic dXNlcjpwYXNz");
    ASSERT_EQ(other.requests().size(), 1u);
    EXPECT_FALSE(Parse(other.requests()[0]).hasHeader("Authorization"));
}

// The proxy carries plain requests as they are and tunnels secure ones; its
// credentials go with both, and only when both halves are given.
TEST_F(WinHttpFetchTest, ProxyWithItsCredentialsForHttpAndHttps)
{
    // One proxy user and password pair and the Proxy-Authorization value expected from it; empty
    // means the header must be absent.
    struct Case {
        std::string user, password, authorization;
    };
    // The first round gives both halves and expects the header. The second leaves out the password
    // and expects no header on either request.
    for (const Case& c :
         {Case{"proxyuser", "proxypass", "Basic cHJveHl1c2VyOnByb3h5cGFzcw=="}, Case{"proxyuser", "", ""}}) {
        // A fresh proxy each round, with two queued replies: the first serves the plain GET, and
        // the second refuses the CONNECT with 403. That gives exactly two recorded requests per
        // round.
        RawSocketServer proxy({Reply("via proxy"), "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n"});
        Text status;
        // Through a proxy, a plain request carries the whole URL as its target, as the request
        // line check below shows.
        EXPECT_EQ(WinHttpFetch("http://films.example/list?page=2", kGet, {}, nullptr, nullptr, {}, nullptr, false, {},
                               {}, proxy.host(), c.user, c.password, 0, nullptr, &status),
                  "via proxy");
        EXPECT_EQ(status, "200 OK");
        // The tunnel is refused, so nothing could be sent.
        EXPECT_EQ(WinHttpFetch("https://films.example/a", kGet, {}, nullptr, nullptr, {}, nullptr, false, {}, {},
                               proxy.host(), c.user, c.password, 0, nullptr, &status),
                  "");
        EXPECT_EQ(status, kSendFailed);
        const auto requests = proxy.requests();
        ASSERT_EQ(requests.size(), 2u);
        const SentRequest plain = Parse(requests[0]);
        const SentRequest tunnel = Parse(requests[1]);
        EXPECT_EQ(plain.requestLine, "GET http://films.example/list?page=2 HTTP/1.1");
        EXPECT_EQ(plain.header("Proxy-Authorization"), c.authorization);
        // Proxy credentials never turn into a server Authorization header.
        EXPECT_FALSE(plain.hasHeader("Authorization"));
        // The tunnel names the host with the default HTTPS port, 443, because the URL gives none.
        EXPECT_EQ(tunnel.requestLine, "CONNECT films.example:443 HTTP/1.1");
        EXPECT_EQ(tunnel.header("Proxy-Authorization"), c.authorization);
    }
}

// --- the answer ----------------------------------------------------------------

TEST_F(WinHttpFetchTest, CompletedExchangeWritesEveryOutput)
{
    // Built by Reply from a body, extra header lines and a status. The head is reused below to
    // derive the expected header text.
    const std::string reply = Reply("<html>page</html>", "X-One: 1\r\nLocation: /elsewhere\r\n", "201 Created");
    RawSocketServer server({reply});
    Outputs out;
    EXPECT_EQ(Call(server.url(), out), "<html>page</html>");
    EXPECT_EQ(out.statusText, "201 Created");
    // The header output is the raw head up to and including the blank line; the + 4 keeps the
    // final "\r\n\r\n".
    EXPECT_EQ(out.responseHeaders, reply.substr(0, reply.find("\r\n\r\n") + 4));
    // A Location line is reported even with a 201 status, so the value is taken whatever the
    // status.
    EXPECT_EQ(out.redirectLocation, "/elsewhere");
    EXPECT_EQ(out.bodyBytes, "<html>page</html>");
    EXPECT_EQ(out.receivedCookies, "");
}

TEST_F(WinHttpFetchTest, ErrorPageComesBackWithItsStatus)
{
    // An error status is not a failure: the body comes back as the page text. The Location output
    // keeps its marker because the reply had no such line.
    RawSocketServer server({Reply("not here", "", "404 Not Found")});
    Outputs out;
    EXPECT_EQ(Call(server.url(), out), "not here");
    EXPECT_EQ(out.statusText, "404 Not Found");
    EXPECT_EQ(out.redirectLocation, "untouched");
}

// Each case holds the Set-Cookie lines to serve, the text preset in the received-cookies output,
// and the text expected afterwards.
struct CookieCase {
    const char* name;
    std::string headerLines;
    std::string receivedBefore;
    std::string received;
};

void PrintTo(const CookieCase& c, std::ostream* os)
{
    *os << c.name;
}

class WinHttpSetCookieTest : public ::testing::TestWithParam<CookieCase> {};

// Runs one GET and checks the received cookies. The loop then checks that every Set-Cookie line in
// the header text is spelled "Set-Cookie", whatever case the server used.
TEST_P(WinHttpSetCookieTest, ReceivedCookiesFromSetCookieLines)
{
    RawSocketServer server({Reply("ok", GetParam().headerLines)});
    Outputs out;
    out.receivedCookies = GetParam().receivedBefore;
    Call(server.url(), out);
    EXPECT_EQ(out.receivedCookies, GetParam().received);
    for (const std::string& line : Lines(out.responseHeaders))
        if (SentRequest::Named(line, "set-cookie"))
            EXPECT_EQ(line.substr(0, 10), "Set-Cookie");
}

// Only the name=value before the first ";" is kept, trimmed of spaces. Lines are found in any
// letter case, and pairs are joined as "a=1; b=2". The result is appended to the text already in
// the output: "x=0; " plus "e=5" gives "x=0; e=5". With no Set-Cookie lines, the text passed in is
// left whole.
INSTANTIATE_TEST_SUITE_P(
    WinHttpFetch, WinHttpSetCookieTest,
    ::testing::Values(CookieCase{"AnyLetterCase", "Set-Cookie: a=1; path=/\r\nset-cookie: b=2\r\n", "", "a=1; b=2"},
                      CookieCase{"UpperCaseWithAttributes", "SET-COOKIE: c=3; HttpOnly\r\n", "", "c=3"},
                      CookieCase{"ValueTrimmed", "Set-Cookie:   d=4  \r\n", "", "d=4"},
                      CookieCase{"None", "X-Other: 1\r\n", "", ""},
                      CookieCase{"AppendedToTheTextPassedIn", "Set-Cookie: e=5\r\n", "x=0; ", "x=0; e=5"},
                      // Nothing received: the caller's text is not cut.
                      CookieCase{"TextPassedInKeptWhenNoneCame", "X-Other: 1\r\n", "keep=1", "keep=1"}),
    [](const ::testing::TestParamInfo<CookieCase>& p) { return std::string(p.param.name); });

TEST_F(WinHttpFetchTest, SuppliedCookiesAreMergedWithTheReceivedOnes)
{
    // Worked merge. The received sid=2 replaces sid=1, theme=deleted removes theme, and lang=zh is
    // untouched, which gives "sid=2; lang=zh". The request itself still carried the supplied text
    // unchanged.
    RawSocketServer server({Reply("ok", "Set-Cookie: sid=2\r\nSet-Cookie: theme=deleted\r\n")});
    Text cookies = "sid=1; theme=dark; lang=zh";
    Outputs out;
    Call(server.url(), out, kGet, {}, &cookies);
    EXPECT_EQ(cookies, "sid=2; lang=zh");
    // The deleting pair still shows in the received text, even though it dropped out of the merged
    // cookies.
    EXPECT_EQ(out.receivedCookies, "sid=2;theme=deleted");
    EXPECT_EQ(Parse(server.requests().at(0)).header("Cookie"), "sid=1; theme=dark; lang=zh");
}

TEST_F(WinHttpFetchTest, ZeroByteEndsTheTextButNotTheBodyBytes)
{
    // Twelve bytes with a zero at index 6. The length argument is needed, because a plain literal
    // constructor would stop at the zero. The returned text ends after "before" (six bytes), while
    // the body bytes keep all twelve.
    const std::string body("before\0after", 12);
    RawSocketServer server({Reply(body)});
    Outputs out;
    EXPECT_EQ(Call(server.url(), out), "before");
    EXPECT_EQ(out.bodyBytes, body);
}

// --- redirects -----------------------------------------------------------------

class WinHttpRedirectTest : public WinHttpFetchTest {
protected:
    // Routes must be registered before start(). GET /start redirects with a hop cookie, and POST
    // /start redirects without one. /next sets fin=2 and echoes the Cookie header it received, so
    // a test can see which cookies crossed the hop.
    void SetUp() override
    {
        server.server().Get("/start", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "/next");
            res.set_header("Set-Cookie", "hop=1; path=/");
            res.set_content("moved", "text/plain");
        });
        server.server().Post("/start", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "/next");
            res.set_content("moved", "text/plain");
        });
        server.server().Get("/next", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("Set-Cookie", "fin=2");
            res.set_content("final:" + req.get_header_value("Cookie"), "text/plain");
        });
        server.start();
    }
    LoopbackServer server;
};

TEST_F(WinHttpRedirectTest, NotFollowedWithNoRedirect)
{
    Outputs out;
    // With noRedirect, the 302 itself is the answer: its body, status and Location come back, and
    // only one request is made.
    EXPECT_EQ(Call(server.url("/start"), out, kGet, {}, nullptr, {}, true), "moved");
    EXPECT_EQ(out.statusText, "302 Found");
    EXPECT_EQ(out.redirectLocation, "/next");
    // The path attribute is cut, leaving only the pair.
    EXPECT_EQ(out.receivedCookies, "hop=1");
    EXPECT_EQ(server.requests().size(), 1u);
}

// Without supplied cookies nothing is kept, not even across the hop.
TEST_F(WinHttpRedirectTest, FollowedWithoutCookiesWhenNoneAreSupplied)
{
    Outputs out;
    // After following the hop, the outputs describe only the final reply: fin=2 is the only
    // received cookie, and the Location marker stays because the final reply has none. The empty
    // echo shows hop=1 was not sent on.
    EXPECT_EQ(Call(server.url("/start"), out), "final:");
    EXPECT_EQ(out.statusText, "200 OK");
    EXPECT_EQ(out.redirectLocation, "untouched");
    EXPECT_EQ(out.receivedCookies, "fin=2");
    ASSERT_EQ(server.requests().size(), 2u);
    // This server records parsed requests, so headers are checked directly rather than through
    // Parse.
    EXPECT_FALSE(server.requests()[1].hasHeader("Cookie"));
}

TEST_F(WinHttpRedirectTest, SuppliedCookiesSwitchOnCookiesAcrossTheHop)
{
    // Passing a pointer, even to empty text, makes hop=1 travel to /next. Afterwards the text
    // holds "fin=2".
    Text cookies;  // supplied, empty
    Outputs out;
    EXPECT_EQ(Call(server.url("/start"), out, kGet, {}, &cookies), "final:hop=1");
    EXPECT_EQ(cookies, "fin=2");
}

TEST_F(WinHttpRedirectTest, PostAnsweredWithFoundContinuesAsGet)
{
    Outputs out;
    // A POST answered with 302 is repeated as a GET without the body, so only the first request
    // carries "a=1".
    EXPECT_EQ(Call(server.url("/start"), out, kPost, "a=1"), "final:");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].body, "a=1");
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].body, "");
}

class WinHttpSecureRedirectTest : public WinHttpFetchTest {
protected:
    void SetUp() override
    {
        // Trusts the TLS server's own CA for these tests; the base TearDown clears it again.
        SetFetchCaBundle(tls.caPemPath());
        plain.server().Get("/plain", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("plain page", "text/plain");
        });
        // Captures this so the other server's URL is read when the request arrives. Both servers
        // are members, so they exist by then.
        plain.server().Get("/to-secure", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(tls.url("/secure"));
        });
        tls.server().Get("/secure", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("secure page", "text/plain");
        });
        tls.server().Get("/to-plain", [this](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", plain.url("/plain"));
            res.set_content("leaving", "text/plain");
        });
        // Both are started only after every route is in place.
        plain.start();
        tls.start();
    }
    LoopbackServer plain;
    TlsLoopbackServer tls;
};

TEST_F(WinHttpSecureRedirectTest, FromHttpsToHttpIsReturnedNotFollowed)
{
    Outputs out;
    // Leaving TLS for plain HTTP is not followed. The 302's body, status and Location come back as
    // they are. The reported form names RedirectLeavesTls with status 302, and the plain server
    // never hears from the client.
    EXPECT_EQ(Call(tls.url("/to-plain"), out), "leaving");
    EXPECT_EQ(out.statusText, "302 Found");
    EXPECT_EQ(out.redirectLocation, plain.url("/plain"));
    FetchReport report;
    EXPECT_EQ(WinHttpFetchReported(tls.url("/to-plain"), report), "leaving");
    EXPECT_EQ(report.failure, FetchFailure::RedirectLeavesTls);
    EXPECT_EQ(report.httpStatus, 302);
    EXPECT_TRUE(plain.requests().empty());
}

TEST_F(WinHttpSecureRedirectTest, FromHttpToHttpsIsFollowed)
{
    Outputs out;
    // The opposite direction, plain to secure, is followed to the final page.
    EXPECT_EQ(Call(plain.url("/to-secure"), out), "secure page");
    EXPECT_EQ(out.statusText, "200 OK");
}

TEST_F(WinHttpSecureRedirectTest, SecureUrlGoesToItsPortWithPathAndQuery)
{
    Outputs out;
    // Path and query both reach the TLS server unchanged.
    EXPECT_EQ(Call("https://" + tls.host() + "/secure?b=1", out), "secure page");
    ASSERT_EQ(tls.requests().size(), 1u);
    EXPECT_EQ(tls.requests()[0].target, "/secure?b=1");
}

TEST_F(WinHttpSecureRedirectTest, UntrustedCertificateGives711)
{
    // With no bundle, the test CA is no longer trusted. The handshake fails before any request
    // reaches a route, which gives 711 with the headers untouched.
    SetFetchCaBundle({});
    Outputs out;
    EXPECT_EQ(Call(tls.url("/secure"), out), "");
    EXPECT_EQ(out.statusText, kSendFailed);
    EXPECT_EQ(out.responseHeaders, "untouched");
    EXPECT_TRUE(tls.requests().empty());
}

// --- charset -------------------------------------------------------------------

struct CharsetCase {
    const char* name;
    // Sent exactly as written, so bodyBytes must equal it byte for byte.
    std::string body;    // bytes as served
    std::string result;  // GBK text returned
};

void PrintTo(const CharsetCase& c, std::ostream* os)
{
    *os << c.name;
}

class WinHttpCharsetTest : public ::testing::TestWithParam<CharsetCase> {};

// The return value is the decoded GBK text, while bodyBytes always keeps the bytes as served.
TEST_P(WinHttpCharsetTest, PageDecodedFromItsDeclaredCharset)
{
    RawSocketServer server({Reply(GetParam().body)});
    Outputs out;
    EXPECT_EQ(Call(server.url(), out), GetParam().result);
    EXPECT_EQ(out.bodyBytes, GetParam().body);
}

// The kGbkChinese and kBig5Chinese lines below are spelled in the code pages their names give.
const std::string kUtf8Chinese = "\xe4\xb8\xad\xe6\x96\x87";  // 中文
const std::string kGbkChinese = "\xd6\xd0\xce\xc4";
const std::string kBig5Chinese = "\xa4\xa4\xa4\xe5";
// 1100 spaces push the meta tag past the first 1024 bytes, where the charset is looked for.
const std::string kPadding(1100, ' ');

// Only a charset declared in a meta tag within the first 1024 bytes is used; an undeclared page
// passes through unchanged. With 1000 spaces, the 20-byte tag ends at byte 1020 and is found; with
// 1100 it is not. gbk and gb2312 stay as read, and GBK in capitals decodes through the same code
// page to the same bytes. An unknown name leaves the page as read. The last case is 23 bytes: the
// 20-byte tag, "a", a zero byte and "b", and the text stops at the zero.
INSTANTIATE_TEST_SUITE_P(
    WinHttpFetch, WinHttpCharsetTest,
    ::testing::Values(
        CharsetCase{"Utf8Declared", "<meta charset=\"utf-8\">" + kUtf8Chinese,
                    "<meta charset=\"utf-8\">" + kGbkChinese},
        CharsetCase{"Utf8InContentType",
                    "<META http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">" + kUtf8Chinese,
                    "<META http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">" + kGbkChinese},
        CharsetCase{"Utf8Undeclared", "<p>" + kUtf8Chinese, "<p>" + kUtf8Chinese},
        CharsetCase{"Big5Declared", "<meta charset=big5>" + kBig5Chinese, "<meta charset=big5>" + kGbkChinese},
        CharsetCase{"Big5Undeclared", "<p>" + kBig5Chinese, "<p>" + kBig5Chinese},
        CharsetCase{"GbkDeclared", "<meta charset=gbk>" + kGbkChinese, "<meta charset=gbk>" + kGbkChinese},
        CharsetCase{"Gb2312Declared", "<meta charset='gb2312'>" + kGbkChinese, "<meta charset='gb2312'>" + kGbkChinese},
        // Not one of the two names left alone, but the same code page.
        CharsetCase{"GbkInUpperCase", "<meta charset=GBK>" + kGbkChinese, "<meta charset=GBK>" + kGbkChinese},
        CharsetCase{"GbkUndeclared", "<p>" + kGbkChinese, "<p>" + kGbkChinese},
        CharsetCase{"Latin1", "<meta charset=iso-8859-1>caf\xe9", "<meta charset=iso-8859-1>caf\xa8\xa6"},
        CharsetCase{"Windows1252Quotes", "<meta charset=windows-1252>\x93q\x94",
                    "<meta charset=windows-1252>\xa1\xb0q\xa1\xb1"},
        CharsetCase{"UnknownCharsetLeftAsRead", "<meta charset=x-nonsense>" + kUtf8Chinese,
                    "<meta charset=x-nonsense>" + kUtf8Chinese},
        CharsetCase{"DeclaredBeyondTheFirst1024Bytes", kPadding + "<meta charset=utf-8>" + kUtf8Chinese,
                    kPadding + "<meta charset=utf-8>" + kUtf8Chinese},
        CharsetCase{"DeclaredJustWithinTheFirst1024Bytes",
                    std::string(1000, ' ') + "<meta charset=utf-8>" + kUtf8Chinese,
                    std::string(1000, ' ') + "<meta charset=utf-8>" + kGbkChinese},
        // "." does not cross a line feed.
        CharsetCase{"MetaAndCharsetOnDifferentLines", "<meta\ncharset=utf-8>" + kUtf8Chinese,
                    "<meta\ncharset=utf-8>" + kUtf8Chinese},
        CharsetCase{"DecodedTextEndsAtAZeroByte", std::string("<meta charset=utf-8>a\0b", 23),
                    "<meta charset=utf-8>a"}),
    [](const ::testing::TestParamInfo<CharsetCase>& p) { return std::string(p.param.name); });

// --- failures, time-outs, abort ------------------------------------------------

TEST_F(WinHttpFetchTest, UnreachablePortGives711AndTouchesNothingElse)
{
    // ClosedPort gives a port with nothing listening, so the connection is refused.
    const std::string url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
    // A duplicated name that a merge would change; it staying as given shows no cookie work is
    // done on failure.
    Text cookies = "a=1; a=2";
    Outputs out;
    out.receivedCookies = "untouched";
    EXPECT_EQ(Call(url, out, kGet, {}, &cookies), "");
    EXPECT_EQ(out.statusText, kSendFailed);
    EXPECT_EQ(out.responseHeaders, "untouched");
    EXPECT_EQ(out.redirectLocation, "untouched");
    EXPECT_EQ(out.receivedCookies, "untouched");
    EXPECT_EQ(out.bodyBytes, "untouched");
    EXPECT_EQ(cookies, "a=1; a=2");
}

TEST_F(WinHttpFetchTest, HostThatDoesNotResolveGives711)
{
    Outputs out;
    // A host under the reserved .invalid name fails to resolve, and the message is the same 711 as
    // for a refused port.
    EXPECT_EQ(Call("http://no-such-host.invalid/", out), "");
    EXPECT_EQ(out.statusText, kSendFailed);
}

struct NoHeadCase {
    const char* name;
    // Queued replies; an empty one means the server closes without writing.
    std::vector<std::string> replies;  // of a RawSocketServer
};

void PrintTo(const NoHeadCase& c, std::ostream* os)
{
    *os << c.name;
}

class WinHttpNoResponseTest : public ::testing::TestWithParam<NoHeadCase> {};

// The request reaches the server, which then closes with no head or with only part of one. Either
// way the call returns empty text, the status is 712 and the header and body outputs keep their
// markers.
TEST_P(WinHttpNoResponseTest, RequestSentButNoHeadGives712)
{
    RawSocketServer server(GetParam().replies);
    Outputs out;
    EXPECT_EQ(Call(server.url(), out), "");
    EXPECT_EQ(out.statusText, kNoResponse);
    EXPECT_EQ(out.responseHeaders, "untouched");
    EXPECT_EQ(out.bodyBytes, "untouched");
}

INSTANTIATE_TEST_SUITE_P(WinHttpFetch, WinHttpNoResponseTest,
                         ::testing::Values(NoHeadCase{"ClosedWithoutAnswer", {""}},
                                           NoHeadCase{"HeadCutShort", {"HTTP/1.1 200 OK\r\nContent-Le"}}),
                         [](const ::testing::TestParamInfo<NoHeadCase>& p) { return std::string(p.param.name); });

// The head came and the body broke off: what was read is processed as usual
// and the status text replaces message 713.
TEST_F(WinHttpFetchTest, BodyCutShortKeepsThePartRead)
{
    // The head promises 100 bytes, but only 10 follow before the close. The head still gives the
    // headers and the cookie, and the ten bytes read become both the text and the body bytes.
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nSet-Cookie: c=1\r\n\r\n";
    RawSocketServer server({head + "first part"});
    Outputs out;
    EXPECT_EQ(Call(server.url(), out), "first part");
    EXPECT_EQ(out.statusText, "200 OK");
    EXPECT_EQ(out.bodyBytes, "first part");
    EXPECT_EQ(out.responseHeaders, head);
    EXPECT_EQ(out.receivedCookies, "c=1");
}

// One limit for every phase: the phase that runs out names the message.
TEST_F(WinHttpFetchTest, ShortTimeOutEndsEachPhaseWithItsMessage)
{
    // A listener whose backlog is full, so a connect to it does not complete. Some systems still
    // answer, and the test is skipped there.
    FullListener neverAccepts;
    if (!neverAccepts.silent())
        GTEST_SKIP() << "this system answers connections beyond the backlog";
    // Accepts but never reads, so a large enough body blocks the send phase.
    fetchtest::NeverReadingListener neverReads;
    // With no replies, it reads the request but never answers, which leaves the call in the
    // receive phase.
    RawSocketServer neverAnswers;
    struct Case {
        std::string url;
        Text postText;
        Text message;
    };
    // 16 << 20 is 16,777,216 bytes.
    const Text largeBody(16 << 20, 'x');  // more than the connection's buffers hold
    for (const Case& c : {Case{"http://" + neverAccepts.host() + "/", {}, kSendFailed},
                          Case{neverReads.url(), largeBody, kSendFailed}, Case{neverAnswers.url(), {}, kNoResponse}}) {
        Outputs out;
        const auto start = std::chrono::steady_clock::now();
        // Runs on another thread so that a call which never returns is caught by the guard rather
        // than stalling the test program.
        auto call = std::async(std::launch::async, [&] {
            return Call(c.url, out, kPost, c.postText, nullptr, {}, false, /*timeoutSeconds=*/1);
        });
        ASSERT_EQ(call.wait_for(kHangGuard), std::future_status::ready) << c.url;
        EXPECT_EQ(call.get(), "");
        // The 900 ms floor shows the one-second limit was actually waited for, with 100 ms of
        // slack for timer rounding.
        EXPECT_GE(std::chrono::steady_clock::now() - start, 900ms) << "ended before its time-out";
        EXPECT_EQ(out.statusText, c.message) << c.url;
    }
}

// 0 and below mean 30 s, not "no time at all": the call is still waiting
// well after a second or two, and ends when cancelled.
TEST_F(WinHttpFetchTest, ZeroOrNegativeTimeOutWaitsLong)
{
    // Each value gets its own server and token.
    for (int timeoutSeconds : {0, -5}) {
        RawSocketServer server;  // never answers
        auto token = std::make_shared<FetchCancel>();
        Outputs out;
        auto call = std::async(std::launch::async, [&] {
            // The scope is made on the thread that makes the call, so it covers that call.
            FetchCancelScope scope(token);
            return Call(server.url(), out, kGet, {}, nullptr, {}, false, timeoutSeconds);
        });
        // Waiting until the request has arrived puts the call in the receive phase. Still running
        // three seconds later shows that the limit is not zero, and the cancel then ends the call
        // with 712.
        ASSERT_TRUE(server.waitForRequests(1, kHangGuard));
        EXPECT_EQ(call.wait_for(3s), std::future_status::timeout) << timeoutSeconds;
        token->cancel();
        ASSERT_EQ(call.wait_for(kHangGuard), std::future_status::ready);
        EXPECT_EQ(call.get(), "");
        EXPECT_EQ(out.statusText, kNoResponse) << timeoutSeconds;
    }
}

TEST_F(WinHttpFetchTest, AbortFromAnotherThreadEndsTheCallAtOnce)
{
    // No replies are queued, so only the cancel can end the call before the limit.
    RawSocketServer server;  // never answers; the call's limit is 30 s
    auto token = std::make_shared<FetchCancel>();
    Outputs out;
    auto call = std::async(std::launch::async, [&] {
        FetchCancelScope scope(token);
        return Call(server.url(), out);
    });
    ASSERT_TRUE(server.waitForRequests(1, kHangGuard));
    token->cancel();
    // Two seconds is far below the 30 s limit, so being ready in time shows the cancel acted at
    // once. The guard that follows makes sure get() never blocks.
    EXPECT_EQ(call.wait_for(2s), std::future_status::ready);
    ASSERT_EQ(call.wait_for(kHangGuard), std::future_status::ready);
    EXPECT_EQ(call.get(), "");
    EXPECT_EQ(out.statusText, kNoResponse);
    EXPECT_EQ(out.responseHeaders, "untouched");
}

TEST_F(WinHttpFetchTest, AlreadyCancelledTokenSendsNothing)
{
    RawSocketServer server({Reply("ok")});
    // Cancelled before the scope exists, so the call starts with its token already set.
    auto token = std::make_shared<FetchCancel>();
    token->cancel();
    FetchCancelScope scope(token);
    Outputs out;
    // A cancelled token stops the call before sending, which gives 711 and leaves the server with
    // no bytes.
    EXPECT_EQ(Call(server.url(), out), "");
    EXPECT_EQ(out.statusText, kSendFailed);
    EXPECT_TRUE(server.received().empty());
}

// --- the reported form ---------------------------------------------------------

TEST_F(WinHttpFetchTest, ReportedFormSaysWhy)
{
    RawSocketServer failing({Reply("<p>broken</p>", "", "500 Internal Server Error")});
    FetchReport report;
    Text status;
    // The 500 page comes back as text, and the report records HttpStatus with the code. The
    // report's host includes the port, and the status text still arrives through its pointer.
    EXPECT_EQ(WinHttpFetchReported(failing.url(), report, kGet, {}, 0, &status), "<p>broken</p>");
    EXPECT_EQ(report.failure, FetchFailure::HttpStatus);
    EXPECT_EQ(report.httpStatus, 500);
    EXPECT_EQ(report.host, failing.host());
    EXPECT_EQ(status, "500 Internal Server Error");

    const std::string refusedHost = "127.0.0.1:" + std::to_string(ClosedPort());
    // A refused connection is reported as Refused, with the host and port it tried, alongside
    // message 711.
    EXPECT_EQ(WinHttpFetchReported("http://" + refusedHost + "/", report, kGet, {}, 0, &status), "");
    EXPECT_EQ(report.failure, FetchFailure::Refused);
    EXPECT_EQ(report.host, refusedHost);
    EXPECT_EQ(status, kSendFailed);
    // The description is built in GBK from the report's host.
    EXPECT_EQ(DescribeFetchFailure(report), G("无法连接 " + refusedHost + "：连接被拒绝"));

    // An unsupported scheme maps to BadAddress, the reported form of a URL that does not split.
    EXPECT_EQ(WinHttpFetchReported("ftp://host/", report), "");
    EXPECT_EQ(report.failure, FetchFailure::BadAddress);

    RawSocketServer fine({Reply("ok")});
    // A plain success leaves the report ok, with the page size limit recorded.
    EXPECT_EQ(WinHttpFetchReported(fine.url(), report), "ok");
    EXPECT_TRUE(report.ok());
    EXPECT_EQ(report.limitBytes, kPageLimit);
}

// --- the conversions -------------------------------------------------------------

struct WideCase {
    const char* name;
    Text text;
    Bytes wide;
};

void PrintTo(const WideCase& c, std::ostream* os)
{
    *os << c.name;
}

class Wide936Test : public ::testing::TestWithParam<WideCase> {};

// Each case converts GBK text to little-endian two-byte units and compares the bytes exactly.
TEST_P(Wide936Test, TextToWideWithTerminator)
{
    EXPECT_EQ(TextToWide936(GetParam().text), GetParam().wide);
}

// Every non-empty result ends with a two-byte zero unit, but empty text gives no bytes at all.
// Conversion stops at the first zero byte of the input, so "a\0b" yields "a" plus the terminator.
// A zero byte first gives only the terminator. A lead byte with nothing after it becomes "?".
INSTANTIATE_TEST_SUITE_P(WinHttpFetch, Wide936Test,
                         ::testing::Values(WideCase{"EmptyHasNoTerminator", "", ""},
                                           WideCase{"Ascii", "Ab", Bytes("A\0b\0\0\0", 6)},
                                           WideCase{"Chinese", "\xd6\xd0", Bytes("\x2d\x4e\0\0", 4)},
                                           WideCase{"EuroSignSingleByte", "\x80", Bytes("\xac\x20\0\0", 4)},
                                           WideCase{"EndsAtZeroByte", Text("a\0b", 3), Bytes("a\0\0\0", 4)},
                                           WideCase{"ZeroByteFirst", Text("\0b", 2), Bytes("\0\0", 2)},
                                           WideCase{"LoneLeadByteAtTheEnd", "a\xd6", Bytes("a\0?\0\0\0", 6)}),
                         [](const ::testing::TestParamInfo<WideCase>& p) { return std::string(p.param.name); });

TEST(WideToText936Test, UnitsUpToTheTerminator)
{
    // Reading stops at the first zero unit, or at the end when there is none. A single trailing
    // byte is not a whole unit and is dropped.
    EXPECT_EQ(WideToText936(Bytes("A\0b\0\0\0z\0", 8)), "Ab");
    EXPECT_EQ(WideToText936(Bytes("\x2d\x4e\x87\x65", 4)), G("中文")) << "no terminator: up to the end";
    EXPECT_EQ(WideToText936(Bytes("A\0b", 3)), "A") << "an odd last byte is no unit";
    EXPECT_EQ(WideToText936(""), "");
    EXPECT_EQ(WideToText936(Bytes("\xac\x20", 2)), "\x80");
    // A character code page 936 lacks (U+0E01, Thai) keeps its four-byte sequence.
    EXPECT_EQ(WideToText936(Bytes("\x01\x0e", 2)), "\x81\x32\xCE\x39");
    // "e" and a combining acute accent are written as the precomposed "é".
    EXPECT_EQ(WideToText936(Bytes("e\0\x01\x03", 4)), "\xa8\xa6");
    // A mark with nothing to compose with stays a character of its own.
    EXPECT_EQ(WideToText936(Bytes("q\0\x01\x03", 4)), "q\x81\x30\xBC\x37");
}

TEST(WideToText936Test, RoundTripOfGbkText)
{
    // GBK punctuation, Chinese and ASCII mixed in one string must come back byte for byte after
    // both conversions.
    const Text text = G("影评：中文、English，标点");
    EXPECT_EQ(WideToText936(TextToWide936(text)), text);
}

TEST(DecodeCharsetTest, NamesFromMetaTags)
{
    // A charset name, the bytes to decode, and the expected text written as UTF-8.
    struct Case {
        std::string charset;
        Bytes body;
        std::string utf8;
    };
    // Names are matched in any letter case and with or without the hyphen ("UTF8"). Each decode
    // succeeds and overwrites the stale text.
    for (const Case& c : {Case{"utf-8", kUtf8Chinese, "中文"}, Case{"UTF8", kUtf8Chinese, "中文"},
                          Case{"big5", kBig5Chinese, "中文"}, Case{"gb18030", kGbkChinese, "中文"},
                          Case{"gb2312", kGbkChinese, "中文"}, Case{"shift_jis", "\x93\xfa\x96\x7b", "日本"},
                          Case{"ascii", "caf\xe9", "café"}, Case{"windows-1252", "\x93q\x94", "“q”"}}) {
        Text text = "stale";
        EXPECT_TRUE(DecodeCharset(c.body, c.charset, text)) << c.charset;
        EXPECT_EQ(text, G(c.utf8)) << c.charset;
    }
    Text text = "stale";
    // An unknown or empty name returns false and leaves the previous text in place.
    EXPECT_FALSE(DecodeCharset("abc", "x-nonsense", text));
    EXPECT_FALSE(DecodeCharset("abc", "", text));
    EXPECT_EQ(text, "stale");
}

}  // namespace

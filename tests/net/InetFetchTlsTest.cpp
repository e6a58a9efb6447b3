// InetFetch over TLS against loopback HTTPS servers with certificates made for
// each test: requests reach the server only when its certificate verifies and
// names the host that was asked for.
#include "net/InetFetch.h"

#include "net/FetchReport.h"
#include "net/FetchTestSupport.h"
#include "support/LoopbackServer.h"
#include "support/RawSocketServer.h"
#include "support/TlsLoopbackServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const std::string kDefaultAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
const std::string kSpaces(5000, ' ');
const std::string kPage = "secure page";

void ServePages(httplib::Server& server)
{
    server.Get("/a", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Set-Cookie", "s=1; Secure");
        res.set_content(kPage, "text/plain");
    });
    server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.body, "application/octet-stream");
    });
    // A redirect to the address in "to", with a cookie.
    server.Get("/go", [](const httplib::Request& req, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", req.get_param_value("to"));
        res.set_header("Set-Cookie", "hop=1");
        res.set_content("moved", "text/plain");
    });
}

// The server is up for every test; the program-wide settings a test changes
// are put back, so no other test sees them.
class InetFetchTlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only a bound for a fault that would leave a handshake hanging.
        SetFetchTimeouts({10000, 10000});
        ServePages(tls.server());
        tls.start();
    }
    void TearDown() override
    {
        SetFetchCaBundle({});
        SetFetchTimeouts(FetchTimeouts{});
    }
    TlsLoopbackServer tls;
};

TEST_F(InetFetchTlsTest, GetWithTheAuthorityTrustedCarriesTheHeaderText)
{
    SetFetchCaBundle(tls.caPemPath());
    Text requestHeaders, responseHeaders, received;
    EXPECT_EQ(InetFetch(tls.url("/a"), kGet, {}, nullptr, &received, &requestHeaders, &responseHeaders), kPage);
    EXPECT_EQ(responseHeaders.substr(0, 17), "HTTP/1.1 200 OK\r\n");
    EXPECT_EQ(responseHeaders.substr(responseHeaders.size() - 4), "\r\n\r\n");
    EXPECT_EQ(received, "s=1");

    const auto requests = tls.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& sent = requests[0];
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.target, "/a");
    EXPECT_EQ(sent.header("Accept"), "*/*");
    EXPECT_EQ(sent.header("Referer"), tls.url("/a"));
    EXPECT_EQ(sent.header("Accept-Language"), "zh-cn");
    EXPECT_EQ(sent.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(sent.header("User-Agent"), kDefaultAgent);
    EXPECT_EQ(requestHeaders, "Accept: */*\r\nReferer: " + tls.url("/a") +
                                  "\r\nAccept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded");
}

// Secure by its scheme in any letter case: the server speaks nothing but TLS.
TEST_F(InetFetchTlsTest, UpperCaseSchemeIsSentSecurely)
{
    SetFetchCaBundle(tls.caPemPath());
    const std::string url = "HTTPS://" + tls.host() + "/a";
    EXPECT_EQ(InetFetch(url), kPage);
    const auto requests = tls.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/a");
    EXPECT_EQ(requests[0].header("Referer"), url) << "the URL as the caller wrote it";
}

struct PostCase {
    const char* name;
    std::string postText;
    std::string postBytes;
    std::string contentType;  // empty: the default line
};

void PrintTo(const PostCase& c, std::ostream* os)
{
    *os << c.name;
}

// Every byte value, and more than one TLS record (16 KiB) each way.
std::string AllByteValues(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 % 256);
    return bytes;
}

class InetFetchTlsPostTest : public InetFetchTlsTest, public ::testing::WithParamInterface<PostCase> {};

TEST_P(InetFetchTlsPostTest, BodyArrivesExactlyAndComesBack)
{
    const PostCase& c = GetParam();
    SetFetchCaBundle(tls.caPemPath());
    Bytes postBytes = c.postBytes;
    Text requestHeaders = c.contentType.empty() ? "" : "Content-Type: " + c.contentType;
    const std::string expected = c.postBytes.empty() ? c.postText : c.postBytes;
    // Compared as a whole so that a failure does not print 100 kB.
    EXPECT_TRUE(InetFetch(tls.url("/echo"), kPost, c.postText, nullptr, nullptr, &requestHeaders, nullptr, false,
                          &postBytes) == expected);
    const auto requests = tls.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_TRUE(requests[0].body == expected);
    EXPECT_EQ(requests[0].header("Content-Length"), std::to_string(expected.size()));
    EXPECT_EQ(requests[0].header("Content-Type"),
              c.contentType.empty() ? "application/x-www-form-urlencoded" : c.contentType);
}

INSTANTIATE_TEST_SUITE_P(InetFetch, InetFetchTlsPostTest,
                         ::testing::Values(PostCase{"FormText", "id=1&x=2", "", ""},
                                           // The test server takes at most 8 kB of form data.
                                           PostCase{"BinaryBytes", "ignored", AllByteValues(100000),
                                                    "application/octet-stream"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- refused certificates -----------------------------------------------------

enum class Trust { SystemStore, MissingFile, OtherAuthority };

struct UntrustedCase {
    const char* name;
    Trust trust;
};

void PrintTo(const UntrustedCase& c, std::ostream* os)
{
    *os << c.name;
}

class InetFetchUntrustedTest : public InetFetchTlsTest, public ::testing::WithParamInterface<UntrustedCase> {};

// The handshake fails before any request: nothing arrives, nothing comes back,
// and the failure looks like any other (spaces for the header block).
TEST_P(InetFetchUntrustedTest, CertificateThatDoesNotVerifyGivesNothing)
{
    std::unique_ptr<TlsLoopbackServer> other;
    switch (GetParam().trust) {
    case Trust::SystemStore: break;
    case Trust::MissingFile: SetFetchCaBundle(tls.caPemPath() + ".missing"); break;
    case Trust::OtherAuthority:
        other = std::make_unique<TlsLoopbackServer>();
        SetFetchCaBundle(other->caPemPath());
        break;
    }
    Text responseHeaders, received = "stale";
    Text cookies = "k=v";
    EXPECT_EQ(InetFetch(tls.url("/a"), kGet, {}, &cookies, &received, nullptr, &responseHeaders), "");
    EXPECT_EQ(responseHeaders, kSpaces);
    EXPECT_EQ(received, "");
    EXPECT_EQ(cookies, "k=v");
    EXPECT_TRUE(tls.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(InetFetch, InetFetchUntrustedTest,
                         ::testing::Values(UntrustedCase{"SystemStore", Trust::SystemStore},
                                           UntrustedCase{"MissingFile", Trust::MissingFile},
                                           UntrustedCase{"OtherAuthority", Trust::OtherAuthority}),
                         [](const auto& info) { return std::string(info.param.name); });

struct HostNameCase {
    const char* name;
    std::string altNames;  // what the certificate names
    std::string host;      // what the URL names
    bool accepted;
};

void PrintTo(const HostNameCase& c, std::ostream* os)
{
    *os << c.name;
}

class InetFetchHostNameTest : public ::testing::TestWithParam<HostNameCase> {
protected:
    void TearDown() override { SetFetchCaBundle({}); }
};

// A trusted certificate counts only for the names it carries.
TEST_P(InetFetchHostNameTest, CertificateMustNameTheHost)
{
    const HostNameCase& c = GetParam();
    TlsLoopbackServer server(c.altNames);
    ServePages(server.server());
    server.start();
    SetFetchCaBundle(server.caPemPath());
    const std::string url = "https://" + c.host + ":" + std::to_string(server.port()) + "/a";
    Text responseHeaders;
    EXPECT_EQ(InetFetch(url, kGet, {}, nullptr, nullptr, nullptr, &responseHeaders), c.accepted ? kPage : "");
    EXPECT_EQ(responseHeaders == kSpaces, !c.accepted);
    EXPECT_EQ(server.requests().size(), c.accepted ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(InetFetch, InetFetchHostNameTest,
                         ::testing::Values(HostNameCase{"NameNamed", "DNS:localhost", "localhost", true},
                                           HostNameCase{"AddressNotNamed", "DNS:localhost", "127.0.0.1", false},
                                           HostNameCase{"AddressNamed", "IP:127.0.0.1", "127.0.0.1", true},
                                           HostNameCase{"NameNotNamed", "IP:127.0.0.1", "localhost", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- redirects from http to https ---------------------------------------------

class InetFetchTlsRedirectTest : public InetFetchTlsTest {
protected:
    void SetUp() override
    {
        InetFetchTlsTest::SetUp();
        SetFetchCaBundle(tls.caPemPath());
        plain.server().Get("/go", [this](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", tls.url("/a"));
            res.set_content("moved", "text/plain");
        });
        plain.start();
    }
    LoopbackServer plain;
};

TEST_F(InetFetchTlsRedirectTest, FollowedToTheSecureServer)
{
    Text responseHeaders;
    EXPECT_EQ(InetFetch(plain.url("/go"), kGet, {}, nullptr, nullptr, nullptr, &responseHeaders), kPage);
    EXPECT_EQ(responseHeaders.substr(0, 17), "HTTP/1.1 200 OK\r\n") << "the final block only";
    EXPECT_EQ(responseHeaders.find("Location:"), std::string::npos);
    ASSERT_EQ(plain.requests().size(), 1u);
    ASSERT_EQ(tls.requests().size(), 1u);
    EXPECT_EQ(tls.requests()[0].target, "/a");
}

TEST_F(InetFetchTlsRedirectTest, NotFollowedWithNoRedirect)
{
    Text responseHeaders;
    EXPECT_EQ(InetFetch(plain.url("/go"), kGet, {}, nullptr, nullptr, nullptr, &responseHeaders, true), "moved");
    EXPECT_EQ(responseHeaders.substr(0, 13), "HTTP/1.1 302 ");
    EXPECT_NE(responseHeaders.find("Location: " + tls.url("/a") + "\r\n"), std::string::npos);
    EXPECT_TRUE(tls.requests().empty());
}

// The hop to https is checked like any secure request.
TEST_F(InetFetchTlsRedirectTest, FollowedOnlyToATrustedServer)
{
    SetFetchCaBundle({});
    Text responseHeaders;
    EXPECT_EQ(InetFetch(plain.url("/go"), kGet, {}, nullptr, nullptr, nullptr, &responseHeaders), "");
    EXPECT_EQ(responseHeaders.substr(0, 13), "HTTP/1.1 302 ") << "the last block that arrived";
    EXPECT_TRUE(tls.requests().empty());
}

// --- redirects from https to http ---------------------------------------------

// What a secure page leads to must not go out in the clear: the plain server
// hears nothing, and the call fails like any other, keeping the redirect's
// block.
TEST_F(InetFetchTlsTest, RedirectToPlainHttpIsRefused)
{
    SetFetchCaBundle(tls.caPemPath());
    RawSocketServer plain({fetchtest::Reply("plain page")});
    for (const std::string& target : {plain.url("/p"), "HTTP://" + plain.host() + "/p"}) {
        const std::string url = tls.url("/go?to=" + target);
        Text responseHeaders, received = "stale";
        Text cookies = "k=v";
        EXPECT_EQ(InetFetch(url, kGet, {}, nullptr, &received, nullptr, &responseHeaders), "") << target;
        EXPECT_EQ(responseHeaders.substr(0, 13), "HTTP/1.1 302 ") << target;
        EXPECT_NE(responseHeaders.find("Location: " + target + "\r\n"), std::string::npos) << target;
        EXPECT_EQ(received, "");
        EXPECT_EQ(InetFetch(url, kGet, {}, &cookies), "") << "cookie mode";
        EXPECT_EQ(cookies, "k=v") << "merged with nothing";

        FetchReport report;
        EXPECT_EQ(InetFetchReported(url, report), "");
        EXPECT_EQ(report.failure, FetchFailure::RedirectLeavesTls) << DescribeFetchFailure(report);
        EXPECT_EQ(report.httpStatus, 302);
        EXPECT_EQ(report.host, tls.host());
    }
    EXPECT_TRUE(plain.received().empty()) << "a request went out in the clear";
    EXPECT_EQ(tls.requests().size(), 6u);
}

// Secure hops stay allowed, and so does leaving TLS when the caller asked for
// the redirect itself.
TEST_F(InetFetchTlsTest, RedirectBetweenSecureAddressesOrNotFollowedStillWorks)
{
    SetFetchCaBundle(tls.caPemPath());
    EXPECT_EQ(InetFetch(tls.url("/go?to=" + tls.url("/a"))), kPage);
    Text responseHeaders;
    EXPECT_EQ(InetFetch(tls.url("/go?to=http://127.0.0.1:1/p"), kGet, {}, nullptr, nullptr, nullptr, &responseHeaders,
                        /*noRedirect=*/true),
              "moved");
    EXPECT_EQ(responseHeaders.substr(0, 13), "HTTP/1.1 302 ");
}

}  // namespace

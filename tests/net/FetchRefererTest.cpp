// The address of an https page never reaches a server over plain http: both
// request routines leave such a Referer line out of a plain request, and keep
// every other one.
#include "net/InetFetch.h"
#include "net/WinHttpFetch.h"

#include "support/LoopbackServer.h"
#include "support/TlsLoopbackServer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One Referer case. secureTarget sends the request to the TLS server instead of the plain one.
// sent says whether that server must see a Referer line, and if it does, the line must carry the
// caller's value unchanged.
struct RefererCase {
    const char* name;
    bool secureTarget;
    std::string referer;  // the value of the caller's Referer line
    bool sent;
};

void PrintTo(const RefererCase& c, std::ostream* os)
{
    *os << c.name;
}

enum class Routine { Inet, WinHttp };

void PrintTo(Routine r, std::ostream* os)
{
    *os << (r == Routine::Inet ? "InetFetch" : "WinHttpFetch");
}

// Each test owns both servers, and both answer "/" with "ok". Only the server chosen by
// secureTarget gets the request, so its request list must hold exactly one entry.
class FetchRefererTest : public ::testing::TestWithParam<std::tuple<Routine, RefererCase>> {
protected:
    void SetUp() override
    {
        for (LoopbackServer* server : {static_cast<LoopbackServer*>(&plain), static_cast<LoopbackServer*>(&tls)}) {
            server->server().Get(
                "/", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
            server->start();
        }
        // Lets the routines trust the TLS server's certificate, so the https case completes.
        // TearDown clears the setting with an empty value so that it does not carry into other
        // tests.
        SetFetchCaBundle(tls.caPemPath());
    }
    void TearDown() override { SetFetchCaBundle({}); }

    LoopbackServer plain;
    TlsLoopbackServer tls;
};

TEST_P(FetchRefererTest, HttpsRefererOnlyToSecureAddresses)
{
    const auto& [routine, c] = GetParam();
    // Both arms of the conditional need the same type, so the TLS server is cast to its
    // LoopbackServer base, the same base the loop in SetUp casts to.
    LoopbackServer& server = c.secureTarget ? static_cast<LoopbackServer&>(tls) : plain;
    const std::string line = "Referer: " + c.referer;
    // The routines take header text differently: InetFetch takes a pointer to a Text it may
    // rewrite, and WinHttpFetch takes the line as a string.
    if (routine == Routine::Inet) {
        Text headers = line;
        EXPECT_EQ(InetFetch(server.url("/"), kGet, {}, nullptr, nullptr, &headers), "ok");
    } else {
        EXPECT_EQ(WinHttpFetch(server.url("/"), kGet, {}, nullptr, nullptr, line), "ok");
    }
    const auto requests = server.requests();
    // ASSERT ends the test when the count is not one, so requests[0] is never read out of range.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].hasHeader("Referer"), c.sent);
    if (c.sent)
        EXPECT_EQ(requests[0].header("Referer"), c.referer);
}

INSTANTIATE_TEST_SUITE_P(
    Fetch, FetchRefererTest,
    ::testing::Combine(
        ::testing::Values(Routine::Inet, Routine::WinHttp),
        ::testing::Values(RefererCase{"SecurePageToPlainAddress", false, "https://films.example/subject/1.html", false},
                          RefererCase{"SecurePageInCapitalsToPlainAddress", false, "HTTPS://films.example/", false},
                          RefererCase{"SecurePageToSecureAddress", true, "https://films.example/subject/1.html", true},
                          RefererCase{"PlainPageToPlainAddress", false, "http://films.example/subject/1.html", true},
                          RefererCase{"PlainPageToSecureAddress", true, "http://films.example/", true})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param) == Routine::Inet ? "Inet" : "WinHttp") +
               std::get<1>(info.param).name;
    });

}  // namespace

// Sending to real Transmission, qBittorrent and aria2 daemons on loopback
// ports: what arrives is checked through each daemon's own API by info-hash.
#include "clients/TorrentClient.h"
#include "demo/DemoTorrent.h"
#include "net/InetFetch.h"
#include "support/ClientDaemons.h"
#include "support/LoopbackServer.h"
#include "support/RawSocketServer.h"
#include "text/Encodings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// Each test asks for the daemon shared across the test binary, so items sent by earlier tests may
// still be listed there; the return after the switch is reached only for a value outside the three
// enumerators.
ClientDaemon& Daemon(ClientKind kind)
{
    switch (kind) {
    case ClientKind::Transmission: return SharedClientDaemon(DaemonKind::Transmission);
    case ClientKind::QBittorrent: return SharedClientDaemon(DaemonKind::QBittorrent);
    case ClientKind::Aria2: return SharedClientDaemon(DaemonKind::Aria2);
    }
    return SharedClientDaemon(DaemonKind::Transmission);
}

ClientSettings SettingsOf(ClientKind kind)
{
    const ClientDaemon& daemon = Daemon(kind);
    // aria2 is given an empty user name, and the others the daemon's own user; the secret always
    // comes from the daemon.
    return {kind, daemon.address(), kind == ClientKind::Aria2 ? "" : daemon.user(), daemon.secret()};
}

// Waits a little for the daemon to list the torrent: qBittorrent adds in the
// background.
bool Holds(const ClientDaemon& daemon, const std::string& hash)
{
    // Polls up to 100 times, 50 ms apart, so it gives up after about five seconds.
    for (int i = 0; i < 100; ++i) {
        const std::vector<std::string> hashes = daemon.infoHashes();
        if (std::find(hashes.begin(), hashes.end(), hash) != hashes.end())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// An item that fails to build is recorded as a test failure, and an empty item is returned so the
// calling test can still run to its end.
ClientItem DemoTorrentItem(size_t index)
{
    const std::optional<ClientItem> item = ClientItemOfTorrent(BuildDemoTorrent(DemoTorrents().at(index)));
    EXPECT_TRUE(item);
    return item.value_or(ClientItem{});
}

// A magnet link with no tracker: the client has nobody to ask and stays put.
ClientItem MagnetItem(size_t index)
{
    // Takes the info-hash from the demo torrent with the same index, so the magnet names a torrent
    // that exists, and a torrent file and a magnet of one index share a hash.
    const std::string hash = DemoTorrentItem(index).infoHash;
    const std::optional<ClientItem> item = ClientItemOfMagnet("magnet:?xt=urn:btih:" + hash + "&dn=velmora-demo");
    EXPECT_TRUE(item);
    return item.value_or(ClientItem{});
}

class EachClient : public ::testing::TestWithParam<ClientKind> {
protected:
    // A daemon that failed to start reports a non-empty error; the test stops here instead of
    // failing later with a misleading result.
    void SetUp() override { ASSERT_EQ(Daemon(GetParam()).error(), ""); }
};

// Uses the client kind's name as the parameter's name in the test names.
std::string KindName(const ::testing::TestParamInfo<ClientKind>& info)
{
    return ClientKindName(info.param);
}

}  // namespace

TEST_P(EachClient, TorrentFileArrivesOnceWithItsInfoHash)
{
    // The daemons are shared, so each test that expects Sent or checks the count uses its own
    // index: 0 here, 1 for the magnet, 2 for the wrong secret.
    const ClientItem item = DemoTorrentItem(0);
    const ClientOutcome sent = SendToClient(SettingsOf(GetParam()), item);
    EXPECT_EQ(sent.result, ClientResult::Sent) << GbkToUtf8(DescribeClientOutcome(GetParam(), sent));
    EXPECT_TRUE(Holds(Daemon(GetParam()), item.infoHash));

    // A second send must be recognised as already there, still count as a success, and leave
    // exactly one copy on the daemon.
    const ClientOutcome again = SendToClient(SettingsOf(GetParam()), item);
    EXPECT_EQ(again.result, ClientResult::AlreadyThere);
    EXPECT_TRUE(again.succeeded());
    const std::vector<std::string> hashes = Daemon(GetParam()).infoHashes();
    EXPECT_EQ(std::count(hashes.begin(), hashes.end(), item.infoHash), 1);
}

TEST_P(EachClient, MagnetLinkArrivesOnceWithItsInfoHash)
{
    const ClientItem item = MagnetItem(1);
    const ClientOutcome sent = SendToClient(SettingsOf(GetParam()), item);
    EXPECT_EQ(sent.result, ClientResult::Sent) << GbkToUtf8(DescribeClientOutcome(GetParam(), sent));
    EXPECT_TRUE(Holds(Daemon(GetParam()), item.infoHash));

    EXPECT_EQ(SendToClient(SettingsOf(GetParam()), item).result, ClientResult::AlreadyThere);
}

TEST_P(EachClient, CheckConnectsWithTheRightSecretOnly)
{
    ClientSettings settings = SettingsOf(GetParam());
    EXPECT_EQ(CheckClient(settings).result, ClientResult::Connected);

    // With a wrong secret both the check and the send must report WrongCredentials, and the item
    // must not reach the daemon.
    settings.secret = "wrong";
    EXPECT_EQ(CheckClient(settings).result, ClientResult::WrongCredentials);
    const ClientItem item = DemoTorrentItem(2);
    const ClientOutcome refused = SendToClient(settings, item);
    EXPECT_EQ(refused.result, ClientResult::WrongCredentials);
    EXPECT_FALSE(refused.succeeded());
    const std::vector<std::string> hashes = Daemon(GetParam()).infoHashes();
    EXPECT_EQ(std::count(hashes.begin(), hashes.end(), item.infoHash), 0);
}

TEST_P(EachClient, StoppedClientIsNotRunning)
{
    ClientSettings settings = SettingsOf(GetParam());
    // A loopback port with nothing listening: the refused connection becomes NotRunning, and the
    // GBK description, converted to UTF-8, must name the refusal.
    settings.address = "http://127.0.0.1:" + std::to_string(FreeLoopbackPort());
    const ClientOutcome outcome = SendToClient(settings, DemoTorrentItem(0));
    EXPECT_EQ(outcome.result, ClientResult::NotRunning);
    EXPECT_NE(GbkToUtf8(DescribeClientOutcome(GetParam(), outcome)).find("连接被拒绝"), std::string::npos);
}

// Every kind pointed at another kind's daemon, and at a plain web server.
TEST_P(EachClient, AnotherServerIsNotThatClient)
{
    // Each kind is pointed at the next one in a cycle: aria2 at Transmission, Transmission at
    // qBittorrent, qBittorrent at aria2.
    const ClientKind other = GetParam() == ClientKind::Aria2          ? ClientKind::Transmission
                             : GetParam() == ClientKind::Transmission ? ClientKind::QBittorrent
                                                                      : ClientKind::Aria2;
    ClientSettings settings = SettingsOf(GetParam());
    ASSERT_EQ(Daemon(other).error(), "");
    settings.address = Daemon(other).address();
    EXPECT_EQ(SendToClient(settings, DemoTorrentItem(0)).result, ClientResult::NotThatClient);

    // A server that answers every GET and POST with the same HTML page must not be taken for the
    // client either.
    LoopbackServer web;
    web.server().Get(".*", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<html>hello</html>", "text/html");
    });
    web.server().Post(".*", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<html>hello</html>", "text/html");
    });
    web.start();
    settings.address = web.url("");
    EXPECT_EQ(CheckClient(settings).result, ClientResult::NotThatClient);
}

INSTANTIATE_TEST_SUITE_P(Daemons, EachClient,
                         ::testing::Values(ClientKind::Transmission, ClientKind::QBittorrent, ClientKind::Aria2),
                         KindName);

TEST(ClientAddress, OnlyHttpAddressesWithAHostAreTried)
{
    // Each is refused: no scheme, ftp, a scheme with no host, credentials in the address, a query
    // string, control bytes in the path, and an empty address.
    for (const char* address : {"127.0.0.1:9091", "ftp://127.0.0.1:21", "http://", "http://user:pw@127.0.0.1:9091",
                                "http://127.0.0.1:9091/?q=1", "http://127.0.0.1:9091/\x1b[2J", ""}) {
        const ClientSettings settings{ClientKind::Transmission, address, "u", "p"};
        EXPECT_EQ(SendToClient(settings, DemoTorrentItem(0)).result, ClientResult::BadAddress) << address;
    }
}

TEST(ClientItems, OnlyRealTorrentsAndBtihLinksBecomeItems)
{
    EXPECT_FALSE(ClientItemOfTorrent("<html>no torrent</html>"));
    EXPECT_FALSE(ClientItemOfTorrent(""));
    EXPECT_FALSE(ClientItemOfMagnet("magnet:?dn=name-only"));
    EXPECT_FALSE(ClientItemOfMagnet("http://example.invalid/a.torrent"));
    const ClientItem item = DemoTorrentItem(0);
    // The info-hash comes out as 40 lowercase hex digits.
    EXPECT_EQ(item.infoHash.size(), 40u);
    EXPECT_EQ(item.infoHash.find_first_not_of("0123456789abcdef"), std::string::npos);
}

// A client's own words reach a message as bounded plain text.
TEST(ClientWords, RefusalReasonIsPlainAndBounded)
{
    LoopbackServer fake;
    // Acts out Transmission's session-id handshake: the first request gets 409 and the id, and the
    // retried request gets a refusal whose text holds an escape sequence and 5000 padding
    // characters.
    fake.server().Post("/transmission/rpc", [](const httplib::Request& request, httplib::Response& response) {
        if (request.get_header_value("X-Transmission-Session-Id") != "abc") {
            response.status = 409;
            response.set_header("X-Transmission-Session-Id", "abc");
            return;
        }
        response.set_content("{\"result\":\"invalid torrent\\u001b[31m" + std::string(5000, 'x') + "\"}",
                             "application/json");
    });
    fake.start();
    const ClientOutcome outcome = SendToClient({ClientKind::Transmission, fake.url(""), "u", "p"}, DemoTorrentItem(0));
    EXPECT_EQ(outcome.result, ClientResult::TorrentRefused);
    // The detail must start with the daemon's reason, lose the ESC byte, and be cut to at most 200
    // bytes.
    EXPECT_LE(outcome.detail.size(), 200u);
    EXPECT_EQ(outcome.detail.find('\x1b'), std::string::npos);
    EXPECT_EQ(outcome.detail.rfind("invalid torrent", 0), 0u);
}

// A client that takes the connection and never answers: a time-out, not a hang.
TEST(ClientTimeouts, SilentClientTimesOut)
{
    // Short time-outs keep the three sends quick against a server that never answers.
    SetFetchTimeouts({2000, 300, 5000});
    RawSocketServer silent;
    for (ClientKind kind : {ClientKind::Transmission, ClientKind::QBittorrent, ClientKind::Aria2}) {
        const ClientOutcome outcome = SendToClient({kind, silent.url(""), "u", "p"}, DemoTorrentItem(0));
        EXPECT_EQ(outcome.result, ClientResult::TimedOut) << ClientKindName(kind);
        EXPECT_NE(GbkToUtf8(DescribeClientOutcome(kind, outcome)).find("超时"), std::string::npos);
    }
    // Puts the default time-outs back for later tests; EXPECT failures above do not return early,
    // so this always runs.
    SetFetchTimeouts(FetchTimeouts{});
}

// velmora-cli send: the demo's torrents sent to real daemons on loopback
// ports, the client from the options or from the settings file.
#include "catalogue/MagnetLink.h"
#include "cli/Cli.h"
#include "cli/CliOverDemo.h"
#include "cli/CliRun.h"
#include "clients/ClientConfig.h"
#include "clients/TorrentClient.h"
#include "demo/DemoTorrent.h"
#include "support/ClientDaemons.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// Reads the info hash from the demo torrent's bytes. value_or returns a default ClientItem instead
// of throwing when the bytes do not parse.
std::string HashOf(const DemoTorrentEntry& entry)
{
    return ClientItemOfTorrent(BuildDemoTorrent(entry)).value_or(ClientItem{}).infoHash;
}

// Polls the daemon's list up to 100 times with 50 ms between tries, giving it about five seconds
// to show the hash.
bool Holds(const ClientDaemon& daemon, const std::string& hash)
{
    for (int i = 0; i < 100; ++i) {
        const std::vector<std::string> hashes = daemon.infoHashes();
        if (std::find(hashes.begin(), hashes.end(), hash) != hashes.end())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

class CliSendTest : public CliOverDemo {
protected:
    // Removes the secret from the environment after each test so it does not reach later tests.
    void TearDown() override { unsetenv("VELMORA_CLIENT_SECRET"); }

    // The send command's words for a daemon, its secret in the environment.
    std::vector<std::string> to(const ClientDaemon& daemon, const char* kind, std::vector<std::string> words)
    {
        // The secret reaches the command through VELMORA_CLIENT_SECRET, not its arguments. The 1
        // overwrites any earlier value.
        setenv("VELMORA_CLIENT_SECRET", daemon.secret().c_str(), 1);
        std::vector<std::string> args = site({"send", "--client", kind, "--client-url", daemon.address()});
        // aria2 is given no --client-user, while the other clients need one.
        if (std::string(kind) != "aria2")
            args.insert(args.end(), {"--client-user", daemon.user()});
        args.insert(args.end(), words.begin(), words.end());
        return args;
    }
};

}  // namespace

TEST_F(CliSendTest, TorrentAndMagnetReachEachClientOnce)
{
    const DemoTorrentEntry& file = DemoTorrents().at(0);
    const DemoTorrentEntry& link = DemoTorrents().at(1);
    // Each daemon kind is paired with the word that --client takes for it.
    for (const auto& [kind, name] : {std::pair{DaemonKind::Transmission, "transmission"},
                                     {DaemonKind::QBittorrent, "qbittorrent"},
                                     {DaemonKind::Aria2, "aria2"}}) {
        SCOPED_TRACE(name);
        const ClientDaemon& daemon = SharedClientDaemon(kind);
        // An empty error means the shared daemon started and can be used.
        ASSERT_EQ(daemon.error(), "");

        const CliResult sent = RunCliWith(to(daemon, name, {file.filmId, file.uhash}));
        EXPECT_EQ(sent.status, kCliFound) << sent.err;
        const Tsv table = ParseTsv(sent.out);
        EXPECT_EQ(table.header, (std::vector<std::string>{"result", "info_hash", "client", "message"}));
        ASSERT_EQ(table.rows.size(), 1u);
        EXPECT_EQ(table.rows[0][0], "sent");
        EXPECT_EQ(table.rows[0][1], HashOf(file));
        EXPECT_TRUE(Holds(daemon, HashOf(file)));

        // Sending the same torrent again still exits with kCliFound, but reports "already-there".
        const CliResult again = RunCliWith(to(daemon, name, {file.filmId, file.uhash}));
        EXPECT_EQ(again.status, kCliFound) << again.err;
        ASSERT_EQ(TsvRows(again.out).size(), 1u);
        EXPECT_EQ(TsvRows(again.out)[0][0], "already-there");

        // --magnet sends the second entry as a link, and the daemon must then list that entry's
        // hash.
        const CliResult magnet = RunCliWith(to(daemon, name, {"--magnet", link.filmId, link.uhash}));
        EXPECT_EQ(magnet.status, kCliFound) << magnet.err;
        EXPECT_TRUE(Holds(daemon, HashOf(link)));
    }
}

TEST_F(CliSendTest, FailuresExitThreeWithTheirReason)
{
    const ClientDaemon& daemon = SharedClientDaemon(DaemonKind::Transmission);
    ASSERT_EQ(daemon.error(), "");
    const DemoTorrentEntry& entry = DemoTorrents().at(2);

    std::vector<std::string> wrong = to(daemon, "transmission", {entry.filmId, entry.uhash});
    // Replaces the secret that to() just set, so only the password is wrong.
    setenv("VELMORA_CLIENT_SECRET", "wrong", 1);
    const CliResult refused = RunCliWith(wrong);
    EXPECT_EQ(refused.status, kCliSiteFailure);
    EXPECT_NE(refused.err.find("Transmission 拒绝登录：用户名或密码错误"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, "");

    // Nothing listens on a free loopback port, so the connection is refused and the command exits
    // with kCliSiteFailure.
    const CliResult stopped =
        RunCliWith(site({"send", "--client", "transmission", "--client-url",
                         "http://127.0.0.1:" + std::to_string(FreeLoopbackPort()), entry.filmId, entry.uhash}));
    EXPECT_EQ(stopped.status, kCliSiteFailure);
    EXPECT_NE(stopped.err.find("连接被拒绝"), std::string::npos) << stopped.err;

    // The site's error page instead of a torrent: nothing is sent.
    const CliResult noTorrent = RunCliWith(to(daemon, "transmission", {entry.filmId, "wrong"}));
    // The uhash "wrong" makes the site answer with an error page instead of a torrent. The daemon
    // must not hold this entry's hash afterwards.
    EXPECT_EQ(noTorrent.status, kCliSiteFailure);
    const std::vector<std::string> hashes = daemon.infoHashes();
    EXPECT_EQ(std::count(hashes.begin(), hashes.end(), HashOf(entry)), 0);
}

TEST_F(CliSendTest, TheClientComesFromTheSettingsFile)
{
    const ClientDaemon& daemon = SharedClientDaemon(DaemonKind::Aria2);
    ASSERT_EQ(daemon.error(), "");
    QTemporaryDir dir;
    const QString ini = dir.filePath("config.ini");
    QString error;
    // The secret given to WriteClientChoice is not saved, and the check below reads the file to
    // confirm it. At run time the secret comes from the environment.
    ASSERT_TRUE(WriteClientChoice(ini, ClientSettings{ClientKind::Aria2, daemon.address(), "", "not-written"}, error))
        << error.toStdString();
    QFile written(ini);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_FALSE(written.readAll().contains("not-written"));
    setenv("VELMORA_CLIENT_SECRET", daemon.secret().c_str(), 1);
    const DemoTorrentEntry& entry = DemoTorrents().at(3);
    // No --client options are given, so the kind and address come from the settings file.
    const CliResult sent = RunCliWith(site({"--config", ini.toStdString(), "send", entry.filmId, entry.uhash}));
    EXPECT_EQ(sent.status, kCliFound) << sent.err;
    EXPECT_TRUE(Holds(daemon, HashOf(entry)));
}

TEST_F(CliSendTest, UnusableClientChoicesAreUsageErrors)
{
    QTemporaryDir dir;
    const QString none = dir.filePath("none.ini");
    const QString unknown = dir.filePath("unknown.ini");
    // The temporary QSettings writes client/kind as "deluge" and saves it when it is destroyed at
    // the end of the statement.
    QSettings(unknown, QSettings::IniFormat).setValue("client/kind", "deluge");
    const std::string id = DemoTorrents().front().filmId, uhash = DemoTorrents().front().uhash;
    // The cases are: a missing settings file, an unknown kind in a file or an option, a kind
    // without an address, an address without a kind, a missing uhash, and client options given to
    // magnet.
    const std::vector<std::vector<std::string>> cases = {
        {"--config", none.toStdString(), "send", id, uhash},
        {"--config", unknown.toStdString(), "send", id, uhash},
        {"send", "--client", "deluge", "--client-url", "http://127.0.0.1:1", id, uhash},
        {"send", "--client", "aria2", id, uhash},
        {"send", "--client-url", "http://127.0.0.1:1", id, uhash},
        {"send", "--client", "aria2", "--client-url", "http://127.0.0.1:1", id},
        {"magnet", "--client", "aria2", id, uhash},
    };
    for (const std::vector<std::string>& words : cases) {
        const CliResult result = RunCliWith(site(words));
        // The third word from the end labels the failure. For example, in the first case's five
        // words it is index 2, "send".
        EXPECT_EQ(result.status, kCliUsage) << words[words.size() - 3] << ' ' << result.err;
        EXPECT_FALSE(result.err.empty());
        EXPECT_EQ(result.out, "");
    }
}

// velmora-cli with a config.ini whose sites cannot be used: status 2, the
// reason naming the file, section, key and value, and no request to any site.
#include "cli/CliRun.h"
#include "support/LoopbackServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(CliConfigTest, ABadSiteInTheFileStopsTheCommandBeforeAnyRequest)
{
    LoopbackServer subtitles;
    subtitles.server().Get(
        ".*", [](const httplib::Request&, httplib::Response& res) { res.set_content("<html></html>", "text/html"); });
    subtitles.start();
    QTemporaryDir dir;
    const QString ini = dir.filePath("config.ini");
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("; mine\n[sites]\ncatalogue=127.0.0.1:70000\n");
    }
    const std::string config = ini.toStdString();

    const CliResult bad = RunCliWith({"--config", config, "--subtitle-host", subtitles.host(), "subtitles", "x"});
    EXPECT_EQ(bad.status, kCliUsage);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err, QDir::toNativeSeparators(ini).toStdString() +
                           " 的 [sites] catalogue 的值 \"127.0.0.1:70000\" 不是有效的主机名（HOST[:PORT]）\n");
    EXPECT_TRUE(subtitles.requests().empty());

    // The file's catalogue is not read when an option names one.
    const CliResult given = RunCliWith({"--config", config, "--catalogue-host", subtitles.host(), "--subtitle-host",
                                        subtitles.host(), "subtitles", "x"});
    EXPECT_NE(given.status, kCliUsage) << given.err;
    EXPECT_FALSE(subtitles.requests().empty());
}

}  // namespace

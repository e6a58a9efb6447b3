// Where the three site hosts come from: options, then config.ini, then defaults.
#include "catalogue/SiteConfig.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(SiteConfigTest, HostNamesAreCheckedForForm)
{
    // A port must be in 1 to 65535. A scheme, a path, a space, an empty port or an empty string
    // each make a host invalid.
    const struct {
        const char* host;
        bool valid;
    } cases[] = {
        {"www.example.com", true}, {"127.0.0.1:8080", true}, {"host:65535", true},
        {"host:0", false},         {"host:65536", false},    {"", false},
        {"http://host", false},    {"host/path", false},     {"ho st", false},
        {"host:", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidHost(QString::fromUtf8(c.host)), c.valid) << c.host;
}

TEST(SiteConfigTest, OptionsWinOverTheIniFileWhichWinsOverDefaults)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("config.ini");
    {
        QSettings settings(ini, QSettings::IniFormat);
        settings.setValue("sites/catalogue", "cat.example:81");
        settings.setValue("sites/subtitle", "sub.example");
        // A key outside the sites section sits in the same file and must not disturb the lookup.
        settings.setValue("xiazaidakai/xiazaidakai", "1");
    }
    StartOptions options;
    QString output;
    bool exitNow = true;
    // Only the subtitle host is given as an option. It must win over sub.example from the file and
    // come back lower-cased.
    EXPECT_EQ(ParseStartOptions({"velmora", "--subtitle-host", "Given.Example:9000"}, options, output, exitNow), 0);
    EXPECT_FALSE(exitNow);
    EXPECT_FALSE(options.demo);

    // The catalogue host comes from the file, the subtitle host from the option, and the review
    // host from the defaults, since the file has no sites/review.
    const SiteHosts hosts = ResolveSiteHosts(options.given, ini);
    EXPECT_EQ(hosts.catalogue, "cat.example:81");
    EXPECT_EQ(hosts.subtitle, "given.example:9000");
    EXPECT_EQ(hosts.review, DefaultSiteHosts().review);
    EXPECT_EQ(DefaultSiteHosts().review, "movie.douban.com");

    // A file that does not exist leaves every host at its default.
    const SiteHosts noFile = ResolveSiteHosts({}, dir.filePath("missing.ini"));
    EXPECT_EQ(noFile.catalogue, DefaultSiteHosts().catalogue);
}

TEST(SiteConfigTest, HelpAndBadOptionsEndAtOnceWithAMessage)
{
    struct Case {
        QStringList arguments;
        int code;
        const char* mentions;
    };
    // Help exits with 0. A bad host, an unknown option or an option missing its value exits with
    // 2, and the message must name the offending part.
    const Case cases[] = {
        {{"velmora", "--help"}, 0, "--review-host"},
        {{"velmora", "--catalogue-host", "not a host"}, 2, "not a host"},
        {{"velmora", "--no-such-option"}, 2, "no-such-option"},
        {{"velmora", "--catalogue-host"}, 2, "catalogue-host"},
    };
    for (const auto& c : cases) {
        StartOptions options;
        QString output;
        bool exitNow = false;
        EXPECT_EQ(ParseStartOptions(c.arguments, options, output, exitNow), c.code) << c.mentions;
        EXPECT_TRUE(exitNow);
        EXPECT_TRUE(output.contains(QString::fromUtf8(c.mentions))) << output.toStdString();
    }
    // --demo is a plain flag: it sets options.demo and does not end startup.
    StartOptions options;
    QString output;
    bool exitNow = true;
    ParseStartOptions({"velmora", "--demo"}, options, output, exitNow);
    EXPECT_TRUE(options.demo);
    EXPECT_FALSE(exitNow);
}

} // namespace

// Where the three site hosts come from: options, then config.ini, then defaults.
#include "catalogue/SiteConfig.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// WriteOnly truncates an existing file, so each loop case replaces the previous contents; the file
// is flushed and closed when QFile leaves scope. A failed ASSERT here only returns from this
// helper.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(SiteConfigTest, HostNamesAreCheckedForForm)
{
    const struct {
        const char* host;
        bool valid;
    } cases[] = {
        {"www.example.com", true},
        {"127.0.0.1:8080", true},
        {"host:65535", true},
        {"host:0", false},
        {"host:65536", false},
        {"", false},
        {"http://host", false},
        {"host/path", false},
        {"ho st", false},
        {"host:", false},
        {"https://host", true},
        {"HTTPS://Host:8443", true},
        {"https://", false},
        {"https://host/path", false},
        {"https://user@host", false},
        {"ftp://host", false},
        {"https://https://host", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidHost(QString::fromUtf8(c.host)), c.valid) << c.host;
}

TEST(SiteConfigTest, OptionsWinOverTheIniFileWhichWinsOverDefaults)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("config.ini");
    {
        // The inner block ends QSettings' life before the file is read, which writes the values to
        // disk.
        QSettings settings(ini, QSettings::IniFormat);
        settings.setValue("sites/catalogue", "cat.example:81");
        settings.setValue("sites/subtitle", "sub.example");
        // A key in another section sits in the same file; the host checks below still pass with it
        // there.
        settings.setValue("xiazaidakai/xiazaidakai", "1");
    }
    StartOptions options;
    QString output;
    bool exitNow = true;
    // Returns 0 and leaves exitNow false, so the program goes on. The given host comes back
    // lower-cased as "given.example:9000".
    EXPECT_EQ(ParseStartOptions({"velmora", "--subtitle-host", "Given.Example:9000"}, options, output, exitNow), 0);
    EXPECT_FALSE(exitNow);
    EXPECT_FALSE(options.demo);

    // Precedence traced: catalogue comes from the file, subtitle from the option although the file
    // also sets one, and review from the defaults because neither source gives it.
    const SiteHosts hosts = ResolveSiteHosts(options.given, ini).hosts;
    EXPECT_EQ(hosts.catalogue, "cat.example:81");
    EXPECT_EQ(hosts.subtitle, "given.example:9000");
    EXPECT_EQ(hosts.review, DefaultSiteHosts().review);
    EXPECT_EQ(DefaultSiteHosts().review, "movie.douban.com");

    // With no file at all the defaults fill in.
    const SiteHosts noFile = ResolveSiteHosts({}, dir.filePath("missing.ini")).hosts;
    EXPECT_EQ(noFile.catalogue, DefaultSiteHosts().catalogue);
}

// A value the file cannot mean is an error naming where it stands, never the
// public default; the same values as options are refused the same way.
TEST(SiteConfigTest, BadHostInTheFileIsAProblemNotTheDefault)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("config.ini");
    // The message prefix names the file with native separators (backslashes on Windows) and then
    // the section.
    const QString where = QDir::toNativeSeparators(ini) + " 的 [sites] ";
    struct Case {
        QByteArray line;  // in [sites]
        QString quoted;   // as the message quotes it; empty: the value is fine
        Text catalogue;   // the host used when fine
    };
    const Case cases[] = {
        {"catalogue=127.0.0.1:70000", R"("127.0.0.1:70000")", {}},
        {"catalogue=host:123456", R"("host:123456")", {}},
        {"catalogue=host/path", R"("host/path")", {}},
        {"catalogue=user@host", R"("user@host")", {}},
        {"catalogue=[::1]:8080", R"("[::1]:8080")", {}},
        {"catalogue=host :8080", R"("host :8080")", {}},
        {"catalogue=ftp://host", R"("ftp://host")", {}},
        {"catalogue=a.example,b.example", R"("a.example,b.example")", {}},  // the reader's list form
        {"catalogue=\x1b[2Jhost", R"("\u001b[2Jhost")", {}},
        // Values that work today keep working; an empty one is not set.
        {"catalogue=127.0.0.1:8080", {}, "127.0.0.1:8080"},
        {"catalogue = Cat.Example:65535 ", {}, "cat.example:65535"},
        {"catalogue=", {}, DefaultSiteHosts().catalogue},
        {"catalogue=HTTPS://Cat.Example:8443", {}, "https://cat.example:8443"},
        {"review=r.example", {}, DefaultSiteHosts().catalogue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // Each case rewrites the whole file with one line under [sites].
        WriteBytes(ini, "[sites]\n" + c.line + "\n");
        const SiteSetup setup = ResolveSiteHosts({}, ini);
        if (c.quoted.isEmpty()) {
            EXPECT_EQ(setup.problem, QString());
            EXPECT_EQ(setup.hosts.catalogue, c.catalogue);
            continue;
        }
        EXPECT_EQ(setup.problem, where + "catalogue 的值 " + c.quoted + " 不是有效的主机名（HOST[:PORT]）");
        // On a problem all three hosts are empty, not only the bad key.
        EXPECT_EQ(setup.hosts.catalogue, "");
        EXPECT_EQ(setup.hosts.subtitle, "");
        EXPECT_EQ(setup.hosts.review, "");

        // The same text as an option is refused too.
        const QString value = QString::fromUtf8(c.line.mid(c.line.indexOf('=') + 1));
        StartOptions options;
        QString output;
        bool exitNow = false;
        // A refused option returns 2, the same code the help test below expects for any bad
        // option.
        EXPECT_EQ(ParseStartOptions({"velmora", "--catalogue-host", value}, options, output, exitNow), 2);
    }

    // A site given as an option is not read from the file; the others are.
    WriteBytes(ini, "[sites]\ncatalogue=127.0.0.1:70000\nsubtitle=sub.example\n");
    // The first field is the catalogue host. Because it is given, the file's invalid catalogue is
    // not read and no problem arises, while subtitle still comes from the file.
    SiteSetup setup = ResolveSiteHosts({"given.example", "", ""}, ini);
    EXPECT_EQ(setup.problem, QString());
    EXPECT_EQ(setup.hosts.subtitle, "sub.example");
    setup = ResolveSiteHosts({"given.example", "", ""}, dir.filePath("missing.ini"));
    EXPECT_EQ(setup.hosts.catalogue, "given.example");
    EXPECT_EQ(setup.hosts.review, DefaultSiteHosts().review);
    // A bad value in a key that no option gives is still reported.
    WriteBytes(ini, "[sites]\nreview=bad host\n");
    EXPECT_EQ(ResolveSiteHosts({"given.example", "", ""}, ini).problem,
              where + R"(review 的值 "bad host" 不是有效的主机名（HOST[:PORT]）)");

    // A file that is there but cannot be read is no reason for the defaults.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ini"));
    setup = ResolveSiteHosts({}, dir.filePath("folder.ini"));
    EXPECT_TRUE(setup.problem.contains(QDir::toNativeSeparators(dir.filePath("folder.ini"))))
        << setup.problem.toStdString();
    EXPECT_EQ(setup.hosts.catalogue, "");
}

TEST(SiteConfigTest, AProblemEmptiesTheHostsUntilHostsAreSet)
{
    // Sets process-wide state. While a problem stands, every getter returns an empty host even
    // though the defaults were passed; SetSiteHosts clears the problem and the defaults show
    // again.
    SetSiteSetup({DefaultSiteHosts(), "why"});
    EXPECT_EQ(SiteConfigProblem(), "why");
    EXPECT_EQ(CatalogueHost(), "");
    EXPECT_EQ(SubtitleHost(), "");
    EXPECT_EQ(ReviewHost(), "");
    SetSiteHosts(DefaultSiteHosts());
    EXPECT_EQ(SiteConfigProblem(), QString());
    EXPECT_EQ(CatalogueHost(), DefaultSiteHosts().catalogue);
}

TEST(SiteConfigTest, HelpAndBadOptionsEndAtOnceWithAMessage)
{
    struct Case {
        QStringList arguments;
        int code;
        const char* mentions;
    };
    // Each case must end at once: --help with 0, and a bad host, an unknown option or an option
    // missing its value with 2. In every case the output names the text in question.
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
    StartOptions options;
    QString output;
    bool exitNow = true;
    // --demo sets its flag and lets the program go on.
    ParseStartOptions({"velmora", "--demo"}, options, output, exitNow);
    EXPECT_TRUE(options.demo);
    EXPECT_FALSE(exitNow);
}

}  // namespace

// Which config.ini both programs use: --config, beside a program whose folder
// may hold it, the desktop's config folder for an installed one; and that
// --help names the file in use and --version the release.
#include "catalogue/ConfigLocation.h"
#include "app/startup/SettingsFile.h"
#include "catalogue/ProgramInfo.h"
#include "catalogue/RunDirectory.h"
#include "catalogue/SiteConfig.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ConfigLocationTest, ChoiceFollowsOptionFolderAndInstall)
{
    struct Case {
        const char* what;
        ConfigPlaces places;
        ConfigFile expected;
    };
    const Case cases[] = {
        {"portable folder",
         {"", "/opt/v", true, false, "/home/u/.config"},
         {"/opt/v/config.ini", ConfigSource::BesideProgram}},
        {"read-only folder",
         {"", "/usr/bin", false, false, "/home/u/.config"},
         {"/home/u/.config/velmora/config.ini", ConfigSource::DesktopConfigFolder}},
        {"installed in a writable prefix",
         {"", "/home/u/.local/bin", true, true, "/home/u/.config"},
         {"/home/u/.config/velmora/config.ini", ConfigSource::DesktopConfigFolder}},
        {"installed, no desktop config folder",
         {"", "/usr/bin", false, true, ""},
         {"/usr/bin/config.ini", ConfigSource::BesideProgram}},
        {"option wins over everything",
         {"/srv/my.ini", "/usr/bin", false, true, "/home/u/.config"},
         {"/srv/my.ini", ConfigSource::Option}},
    };
    for (const Case& c : cases) {
        const ConfigFile chosen = ChooseConfigFile(c.places);
        EXPECT_EQ(chosen.path, c.expected.path) << c.what;
        EXPECT_EQ(chosen.source, c.expected.source) << c.what;
    }
    // A relative --config counts from the current folder.
    const ConfigFile relative = ChooseConfigFile({"rel/my.ini", "/usr/bin", false, true, ""});
    EXPECT_EQ(relative.path, QDir::current().absoluteFilePath("rel/my.ini"));
}

// A temporary install tree (bin/ with share/applications/ beside it), the
// desktop's config folder pointed at a folder of the test, restored after.
class InstalledProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prefix.isValid() && home.isValid());
        savedXdg = qgetenv("XDG_CONFIG_HOME");
        hadXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
        ASSERT_TRUE(QDir(prefix.path()).mkpath("bin"));
        bin = prefix.filePath("bin");
        SetRunDirectory(bin);
        SetConfigFileOption({});
    }
    void TearDown() override
    {
        SetRunDirectory({});
        SetConfigFileOption({});
        if (hadXdg)
            qputenv("XDG_CONFIG_HOME", savedXdg);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    void install()
    {
        ASSERT_TRUE(QDir(prefix.path()).mkpath("share/applications"));
        QFile entry(prefix.filePath(QStringLiteral("share/applications/%1.desktop").arg(kDesktopId)));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    }
    QString help(QStringList extra = {})
    {
        StartOptions options;
        QString output;
        bool exitNow = false;
        EXPECT_EQ(ParseStartOptions(QStringList{"velmora", "--help"} + extra, options, output, exitNow), 0);
        EXPECT_TRUE(exitNow);
        return output;
    }

    QTemporaryDir prefix, home;
    QString bin;
    QByteArray savedXdg;
    bool hadXdg = false;
};

TEST_F(InstalledProgramTest, PortableCopyKeepsItsFileBesideIt)
{
    EXPECT_EQ(ConfigFilePath(), QDir(bin).filePath("config.ini"));
    EXPECT_TRUE(help().contains(QDir(bin).filePath("config.ini") + " (beside the program)"));
}

TEST_F(InstalledProgramTest, InstalledCopyWritesToTheDesktopConfigFolder)
{
    install();
    const QString expected = QDir(home.path()).filePath("velmora/config.ini");
    EXPECT_EQ(ConfigFilePath(), expected);
    EXPECT_TRUE(help().contains(expected + " (the desktop's config folder)")) << help().toStdString();

    // The first write makes the folder; nothing lands beside the program.
    QString error;
    ASSERT_TRUE(WriteDownloadAndOpen(true, error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(expected));
    EXPECT_TRUE(DownloadAndOpenIsOn());
    EXPECT_FALSE(QFile::exists(QDir(bin).filePath("config.ini")));
}

TEST_F(InstalledProgramTest, ConfigOptionNamesTheFileForSettingsAndHosts)
{
    install();
    const QString given = home.filePath("chosen.ini");
    {
        QSettings ini(given, QSettings::IniFormat);
        ini.setValue("sites/catalogue", "chosen.example:81");
        ini.setValue("xiazaidakai/xiazaidakai", "1");
    }
    EXPECT_TRUE(help({"--config", given}).contains(given + " (given with --config)"));

    StartOptions options;
    QString output;
    bool exitNow = true;
    ASSERT_EQ(ParseStartOptions({"velmora", "--config", given}, options, output, exitNow), 0);
    EXPECT_FALSE(exitNow);
    EXPECT_EQ(options.configFile, given);
    SetConfigFileOption(options.configFile);
    EXPECT_EQ(ConfigFilePath(), given);
    EXPECT_TRUE(DownloadAndOpenIsOn());
    EXPECT_EQ(ResolveSiteHosts(options.given, ConfigFilePath()).hosts.catalogue, "chosen.example:81");
}

TEST(StartOptionsTest, VersionAndBadConfigEndAtOnce)
{
    struct Case {
        QStringList arguments;
        int code;
        QString says;
    };
    QTemporaryDir folder;
    const Case cases[] = {
        {{"velmora", "--version"}, 0, QStringLiteral("velmora %1\n").arg(ProgramVersion())},
        {{"velmora", "--config", ""}, 2, "--config"},
        {{"velmora", "--config", folder.path()}, 2, folder.path()},
        {{"velmora", "--library", ""}, 2, "--library"},
    };
    for (const Case& c : cases) {
        StartOptions options;
        QString output;
        bool exitNow = false;
        EXPECT_EQ(ParseStartOptions(c.arguments, options, output, exitNow), c.code)
            << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(exitNow);
        EXPECT_TRUE(output.contains(c.says)) << output.toStdString();
    }
    EXPECT_TRUE(QString::fromLatin1(ProgramVersion()).contains(QRegularExpression("^\\d+\\.\\d+\\.\\d+$")));
}

}  // namespace

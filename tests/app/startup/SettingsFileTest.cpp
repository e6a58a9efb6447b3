// The setting "下载并打开" in the user's config.ini: a click changes the one
// line the INI reader reads it from (or adds it) and keeps every other byte;
// a write that fails leaves the file, and the program then goes by the file.
#include "app/startup/SettingsFile.h"
#include "catalogue/ConfigLocation.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <gtest/gtest.h>

namespace {

// The file's bytes; a string, so that a failure shows them as text.
std::string ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// What QSettings reads from `bytes`, from a file name it has never seen.
QVariantMap Keys(const QByteArray& bytes)
{
    QTemporaryFile file;
    EXPECT_TRUE(file.open());
    file.write(bytes);
    file.close();
    const QSettings ini(file.fileName(), QSettings::IniFormat);
    QVariantMap keys;
    for (const QString& key : ini.allKeys())
        keys.insert(key, ini.value(key));
    return keys;
}

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("config.ini");
        SetConfigFileOption(path);
    }
    void TearDown() override { SetConfigFileOption({}); }

    QTemporaryDir dir;
    QString path;
};

// The save dialogs' last folder reads back as written, whatever a path holds,
// beside the user's other settings.
TEST_F(SettingsFileTest, TheLastSaveFolderReadsBackAsWrittenAndKeepsTheRest)
{
    WriteBytes(path, "; mine\r\n[xiazaidakai]\r\nxiazaidakai=1\r\n");
    EXPECT_EQ(ReadLastSaveFolder(), QString());
    for (const QString& folder :
         {QStringLiteral("/home/u/桌面"), QStringLiteral("/tmp/a,b;c=\"d\" \\e %20 #f"), QStringLiteral("/")}) {
        SCOPED_TRACE(folder.toStdString());
        ASSERT_TRUE(WriteLastSaveFolder(folder));
        EXPECT_EQ(ReadLastSaveFolder(), folder);
        EXPECT_TRUE(DownloadAndOpenIsOn());
    }
    EXPECT_EQ(ReadBytes(path).rfind("; mine\r\n[xiazaidakai]\r\nxiazaidakai=1\r\n", 0), 0u);
}

TEST_F(SettingsFileTest, WritingChangesOnlyTheLineTheReaderReads)
{
    struct Case {
        const char* what;
        QByteArray before;  // null: no file
        QByteArray after;
    };
    const Case cases[] = {
        {"no file", {}, "[xiazaidakai]\nxiazaidakai=1\n"},
        {"empty file", "", "[xiazaidakai]\nxiazaidakai=1\n"},
        {"comments, spacing and other sections stay",
         "; mine\n[sites]\ncatalogue = 127.0.0.1:8080 ; local\n\n[xiazaidakai]\nxiazaidakai = 0 ; off\n# end\n",
         "; mine\n[sites]\ncatalogue = 127.0.0.1:8080 ; local\n\n[xiazaidakai]\nxiazaidakai = 1 ; off\n# end\n"},
        {"BOM, CRLF and a GBK comment", "\xEF\xBB\xBF;\xC4\xE3\xBA\xC3\r\n[xiazaidakai]\r\nxiazaidakai=0\r\n",
         "\xEF\xBB\xBF;\xC4\xE3\xBA\xC3\r\n[xiazaidakai]\r\nxiazaidakai=1\r\n"},
        {"no final line break", "[xiazaidakai]\nxiazaidakai=0", "[xiazaidakai]\nxiazaidakai=1"},
        {"CR line breaks", "[xiazaidakai]\rxiazaidakai=0\r[sites]\rreview=r\r",
         "[xiazaidakai]\rxiazaidakai=1\r[sites]\rreview=r\r"},
        {"blanks inside the brackets and around the key", "[ xiazaidakai ]\n\txiazaidakai\t=\t0\t\n",
         "[ xiazaidakai ]\n\txiazaidakai\t=\t1\t\n"},
        {"quoted value", "[xiazaidakai]\nxiazaidakai=\"0;x\" ; note\n", "[xiazaidakai]\nxiazaidakai=1 ; note\n"},
        {"the last of two lines counts", "[xiazaidakai]\nxiazaidakai=1\nxiazaidakai=0\n",
         "[xiazaidakai]\nxiazaidakai=1\nxiazaidakai=1\n"},
        {"the key in the first part of a split section", "[xiazaidakai]\nxiazaidakai=0\n[sites]\n[xiazaidakai]\nb=2\n",
         "[xiazaidakai]\nxiazaidakai=1\n[sites]\n[xiazaidakai]\nb=2\n"},
        {"a value carried over two lines is overridden, not cut", "[xiazaidakai]\nxiazaidakai=0\\\n0\n[sites]\n",
         "[xiazaidakai]\nxiazaidakai=0\\\n0\nxiazaidakai=1\n[sites]\n"},
        {"missing key goes after the section's last entry", "[xiazaidakai]\nother=x\n; about sites\n\n[sites]\n",
         "[xiazaidakai]\nother=x\nxiazaidakai=1\n; about sites\n\n[sites]\n"},
        {"commented out, other case and a carried-over line are not the key",
         "[xiazaidakai]\n;xiazaidakai=1\nXiazaidakai=0\nother=a\\\nxiazaidakai=0\n",
         "[xiazaidakai]\n;xiazaidakai=1\nXiazaidakai=0\nother=a\\\nxiazaidakai=0\nxiazaidakai=1\n"},
        {"missing section goes at the end, CRLF kept", "[sites]\r\nreview=r",
         "[sites]\r\nreview=r\r\n[xiazaidakai]\r\nxiazaidakai=1\r\n"},
        {"the key under another section", "[sites]\nxiazaidakai=0\n",
         "[sites]\nxiazaidakai=0\n[xiazaidakai]\nxiazaidakai=1\n"},
        {"the reader's other spelling of the key", "[General]\nxiazaidakai\\xiazaidakai=0\n",
         "[General]\nxiazaidakai\\xiazaidakai=0\n[xiazaidakai]\nxiazaidakai=1\n"},
        {"a later line in the section's other spelling",
         "[xiazaidakai]\nxiazaidakai=0\n[%78iazaidakai]\nxiazaidakai=0\n",
         "[xiazaidakai]\nxiazaidakai=0\n[%78iazaidakai]\nxiazaidakai=0\n[xiazaidakai]\nxiazaidakai=1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path);
        if (!c.before.isNull())
            WriteBytes(path, c.before);
        QString error;
        EXPECT_TRUE(WriteDownloadAndOpen(true, error)) << error.toStdString();
        EXPECT_EQ(ReadBytes(path), c.after.toStdString());

        QVariantMap expected = Keys(c.before);
        expected.insert("xiazaidakai/xiazaidakai", "1");
        EXPECT_EQ(Keys(QByteArray::fromStdString(ReadBytes(path))), expected);
        EXPECT_TRUE(DownloadAndOpenIsOn());
    }
}

TEST_F(SettingsFileTest, AFileTheOneLineCannotBeChangedInIsLeftAlone)
{
    // An open quote runs to the end of the file: a line added would be read as
    // part of that value, and the key's own value takes the lines after it.
    for (const QByteArray before :
         {QByteArray("[sites]\nreview=\"r\n"), QByteArray("[xiazaidakai]\nxiazaidakai=\"0\n[sites]\nreview=r\n")}) {
        SCOPED_TRACE(before.toStdString());
        WriteBytes(path, before);
        QString error;
        EXPECT_FALSE(WriteDownloadAndOpen(true, error));
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();
        EXPECT_EQ(ReadBytes(path), before.toStdString());
    }
}

TEST_F(SettingsFileTest, AFailedWriteLeavesTheFileAndTheProgramGoesByIt)
{
    // Permission bits stop no one running as root; a name of 250 bytes leaves
    // no room for the name of the temporary the file is replaced from, so the
    // write fails as on a full or read-only disk.
    path = dir.filePath(QString(246, 'c') + ".ini");
    SetConfigFileOption(path);
    const QByteArray before = "; mine\n[xiazaidakai]\nxiazaidakai=0\n";
    WriteBytes(path, before);
    EXPECT_FALSE(DownloadAndOpenIsOn());

    QString error;
    EXPECT_FALSE(WriteDownloadAndOpen(true, error));
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();
    EXPECT_EQ(ReadBytes(path), before.toStdString());
    EXPECT_FALSE(DownloadAndOpenIsOn());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
}

TEST_F(SettingsFileTest, ReadingGoesByTheFileEvenWhenItsSizeAndTimeLookUnchanged)
{
    // Two writes within one tick of the file system's clock, values of the
    // same length: only the content tells them apart.
    WriteBytes(path, "[xiazaidakai]\nxiazaidakai=0\n");
    const QDateTime written = QFileInfo(path).lastModified();
    EXPECT_FALSE(DownloadAndOpenIsOn());
    WriteBytes(path, "[xiazaidakai]\nxiazaidakai=1\n");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    }
    EXPECT_TRUE(DownloadAndOpenIsOn());
}

}  // namespace

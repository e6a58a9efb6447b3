// Opening the library file: versions brought up to date, files that are not a
// library or are damaged moved aside (never deleted), and a file that cannot
// be used leaving a library that keeps nothing, told once.
#include "library/LibraryFile.h"
#include "library/Library.h"
#include "library/LibrarySchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

namespace {

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Runs `sql` on `path` with SQLite itself, as another program (or an older
// version of this one) would.
void Sql(const QString& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(code, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

long long Number(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_stmt* statement = nullptr;
    long long value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

class LibraryFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path() const { return dir.filePath(QStringLiteral("library.sqlite")); }

    QTemporaryDir dir;
};

TEST_F(LibraryFileTest, EveryOlderVersionIsBroughtUpToTheNewestKeepingItsData)
{
    for (int version = 1; version < NewestLibraryVersion(); ++version) {
        SCOPED_TRACE(version);
        QFile::remove(path());
        // A file as that version left it, with a film on the watchlist.
        std::string steps;
        for (int step = 0; step < version; ++step)
            steps += LibraryMigrations()[static_cast<size_t>(step)];
        Sql(path(), "BEGIN;" + steps + "PRAGMA user_version = " + std::to_string(version) +
                        ";INSERT INTO films VALUES('42', 'old title', '6.0', 'http://h/subject/42.html');"
                        "INSERT INTO watchlist VALUES('42', 1000);INSERT INTO seen VALUES('42', 1000);"
                        "INSERT INTO searches(text, searched_at) VALUES('old search', 1000);COMMIT;");

        const auto library = Library::open(path());
        ASSERT_TRUE(library->available());
        EXPECT_FALSE(library->takeNotice());
        ASSERT_EQ(library->watchlist().size(), 1u);
        EXPECT_EQ(library->watchlist().front().film.title, "old title");
        EXPECT_EQ(library->watchlist().front().addedAt, 1000);
        EXPECT_EQ(library->seenIds().count("42"), 1u);
        EXPECT_EQ(library->searches(), (std::vector<Text>{"old search"}));
        // What the newer versions added works.
        library->recordDownload({"42", "t", DownloadKind::Torrent, "x", "9", "/f"});
        library->storeHomeList(HomeList::HotDownloads, {{"t", "", "http://h/subject/1.html"}});
        EXPECT_FALSE(library->takeNotice());
        EXPECT_EQ(library->downloads().size(), 1u);
        EXPECT_EQ(Number(path(), "PRAGMA user_version"), NewestLibraryVersion());
    }
}

TEST_F(LibraryFileTest, ANewFileIsMarkedAsTheProgramsAndUsesWal)
{
    Library::open(path());
    EXPECT_EQ(Number(path(), "PRAGMA application_id"), kLibraryApplicationId);
    EXPECT_EQ(Number(path(), "PRAGMA user_version"), NewestLibraryVersion());
    EXPECT_EQ(Number(path(), "SELECT count(*) FROM pragma_journal_mode WHERE journal_mode = 'wal'"), 1);
}

TEST_F(LibraryFileTest, AFileOfANewerVersionIsLeftAlone)
{
    Library::open(path())->addSearch("mine");
    Sql(path(), "PRAGMA user_version = " + std::to_string(NewestLibraryVersion() + 1));
    const QByteArray before = Contents(path());

    const auto library = Library::open(path());
    EXPECT_FALSE(library->available());
    const auto notice = library->takeNotice();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->kind, LibraryNotice::Kind::NewerVersion);
    library->addSearch("lost");
    EXPECT_EQ(Contents(path()), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("library.sqlite")});
}

// Not a library: moved aside as it was, a new library started, a notice that
// names both files, told once.
TEST_F(LibraryFileTest, AFileThatIsNoLibraryIsMovedAsideAndANewOneStarted)
{
    const struct {
        const char* name;
        std::function<void(const QString&)> make;
    } cases[] = {
        {"text",
         [](const QString& p) {
             Write(p, "name,title\n1,film\n");
         }},
        {"another program's database",
         [](const QString& p) {
             Sql(p, "CREATE TABLE notes(x); INSERT INTO notes VALUES(1);");
         }},
        {"another program's marked database",
         [](const QString& p) {
             Sql(p, "PRAGMA application_id = 7; PRAGMA user_version = 1;");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("library.sqlite"));
        c.make(file);
        const QByteArray before = Contents(file);

        const auto library = Library::open(file);
        ASSERT_TRUE(library->available());
        const auto notice = library->takeNotice();
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->kind, LibraryNotice::Kind::MovedAside);
        EXPECT_TRUE(notice->foreign);
        EXPECT_EQ(notice->file, file);
        EXPECT_TRUE(notice->movedTo.startsWith(file + QStringLiteral(".foreign-"))) << notice->movedTo.toStdString();
        EXPECT_EQ(Contents(notice->movedTo), before);
        EXPECT_FALSE(library->takeNotice());
        library->addSearch("new");
        EXPECT_EQ(library->searches(), (std::vector<Text>{"new"}));
    }
}

// Damaged: pages overwritten, or the file cut short (a copy that stopped
// half-way); the header still says SQLite and this program.
TEST_F(LibraryFileTest, ADamagedLibraryIsMovedAsideAndANewOneStarted)
{
    const struct {
        const char* name;
        std::function<void(QByteArray&)> damage;
    } cases[] = {
        {"pages overwritten",
         [](QByteArray& bytes) {
             for (qsizetype i = 4096; i < bytes.size(); i += 7)
                 bytes[i] = static_cast<char>(0xA5);
         }},
        {"cut short",
         [](QByteArray& bytes) {
             bytes.truncate(bytes.size() / 2);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("library.sqlite"));
        {
            const auto library = Library::open(file);
            for (int i = 0; i < 200; ++i)
                library->addToWatchlist({std::to_string(i + 1), std::string(300, 'x'), "", ""});
        }
        QByteArray bytes = Contents(file);
        ASSERT_GT(bytes.size(), 8 * 4096);
        c.damage(bytes);
        Write(file, bytes);

        const auto library = Library::open(file);
        ASSERT_TRUE(library->available());
        const auto notice = library->takeNotice();
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->kind, LibraryNotice::Kind::MovedAside);
        EXPECT_FALSE(notice->foreign);
        EXPECT_TRUE(notice->movedTo.startsWith(file + QStringLiteral(".damaged-")));
        EXPECT_EQ(Contents(notice->movedTo), bytes);
        EXPECT_TRUE(library->watchlist().empty());
        EXPECT_TRUE(library->addToWatchlist({"1", "", "", ""}));
    }
}

TEST_F(LibraryFileTest, AMovedAsideNameNeverReplacesAnotherFile)
{
    const QDateTime when(QDate(2026, 12, 13), QTime(5, 40, 0));
    const QString first = MovedAsideName(path(), false, when);
    EXPECT_EQ(first, path() + QStringLiteral(".damaged-20261213-054000"));
    Write(first, "older");
    const QString second = MovedAsideName(path(), false, when);
    EXPECT_EQ(second, first + QStringLiteral("-2"));
    EXPECT_EQ(MovedAsideName(path(), true, when), path() + QStringLiteral(".foreign-20261213-054000"));
}

// A file that cannot be opened: a library that keeps nothing, and says so once.
TEST_F(LibraryFileTest, AFileThatCannotBeOpenedLeavesALibraryThatKeepsNothing)
{
    Write(dir.filePath(QStringLiteral("plain")), "x");
    QDir(dir.path()).mkdir(QStringLiteral("folder.sqlite"));
    const QString cases[] = {
        dir.filePath(QStringLiteral("plain/library.sqlite")),  // its folder is a file
        dir.filePath(QStringLiteral("folder.sqlite")),         // a folder
        QString(),                                             // no data folder known
    };
    for (const QString& file : cases) {
        SCOPED_TRACE(file.toStdString());
        const auto library = Library::open(file);
        EXPECT_FALSE(library->available());
        const auto notice = library->takeNotice();
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->kind, LibraryNotice::Kind::CannotOpen);
        EXPECT_FALSE(notice->reason.isEmpty());
        EXPECT_FALSE(library->addToWatchlist({"1", "", "", ""}));
        library->addSearch("x");
        library->storeHomeList(HomeList::HotDownloads, {{"t", "", "http://h/subject/1.html"}});
        EXPECT_TRUE(library->searches().empty());
        EXPECT_TRUE(library->homeList(HomeList::HotDownloads).rows.empty());
        EXPECT_FALSE(library->takeNotice());
    }
    EXPECT_EQ(Contents(dir.filePath(QStringLiteral("plain"))), "x");
}

TEST_F(LibraryFileTest, AReadOnlyFolderLeavesALibraryThatKeepsNothing)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    QDir(dir.path()).mkdir(QStringLiteral("locked"));
    QFile::setPermissions(dir.filePath(QStringLiteral("locked")), QFile::ReadOwner | QFile::ExeOwner);
    const auto library = Library::open(dir.filePath(QStringLiteral("locked/library.sqlite")));
    EXPECT_FALSE(library->available());
    const auto notice = library->takeNotice();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->kind, LibraryNotice::Kind::CannotOpen);
    EXPECT_FALSE(library->takeNotice());
    QFile::setPermissions(dir.filePath(QStringLiteral("locked")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

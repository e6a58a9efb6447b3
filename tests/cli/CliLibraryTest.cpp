// velmora-cli's library commands over the demo site: the watchlist, the
// search history and the downloads that torrent and subtitle record, each
// run with its own library file; the demo's library kept apart from the
// user's; a library that cannot be used told without stopping a download.
#include "cli/Cli.h"
#include "cli/CliOverDemo.h"
#include "cli/CliRun.h"
#include "library/Library.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Fixture on top of the demo site. Each test gets a fresh temporary directory whose mine.sqlite is
// the library, so runs never touch the user's default library.
class CliLibraryTest : public CliOverDemo {
protected:
    void SetUp() override
    {
        // The base SetUp runs first so the demo site is up before the directory is checked.
        CliOverDemo::SetUp();
        ASSERT_TRUE(dir.isValid());
    }
    std::string libraryPath() const { return dir.filePath(QStringLiteral("mine.sqlite")).toStdString(); }
    // A command on the demo site with this test's library.
    CliResult run(std::vector<std::string> args)
    {
        // run() puts --library and the subtitle host in front, then site() adds the catalogue host
        // ahead of those.
        args.insert(args.begin(), {"--library", libraryPath(), "--subtitle-host", demo.host()});
        return RunCliWith(site(args));
    }
    // Returns an absolute path inside the temporary directory, used both for output files and for
    // comparing with the paths the library records.
    std::string file(const char* name) const { return dir.filePath(QString::fromUtf8(name)).toStdString(); }

    QTemporaryDir dir;
};

TEST_F(CliLibraryTest, WatchlistAddsListsAndRemovesAFilm)
{
    // Adding a film prints the stored row as TSV, with the title read from its page and the URL
    // built from the catalogue host.
    const CliResult added = run({"watchlist", "add", "23051"});
    ASSERT_EQ(added.status, kCliFound) << added.err;
    const Tsv row = ParseTsv(added.out);
    EXPECT_EQ(row.header, (std::vector<std::string>{"added", "id", "title", "site_title", "rating", "url"}));
    ASSERT_EQ(row.rows.size(), 1u);
    EXPECT_EQ(row.rows[0][1], "23051");
    EXPECT_FALSE(row.rows[0][2].empty());  // its title, from its page
    EXPECT_EQ(row.rows[0][5], "http://" + demo.host() + "/subject/23051.html");
    ASSERT_EQ(run({"watchlist", "add", "24618"}).status, kCliFound);

    const Tsv listed = ParseTsv(run({"watchlist"}).out);
    ASSERT_EQ(listed.rows.size(), 2u);
    // 24618 was added second yet comes first, because the list is newest first.
    EXPECT_EQ(listed.rows[0][1], "24618");  // newest first
    EXPECT_EQ(listed.rows[1][2], row.rows[0][2]);

    // JSON output is one object per line, and only the first line is parsed.
    const CliResult json = run({"--json", "watchlist"});
    const QJsonObject first =
        QJsonDocument::fromJson(QByteArray::fromStdString(json.out.substr(0, json.out.find('\n')))).object();
    EXPECT_EQ(first.value(QStringLiteral("id")).toString(), QStringLiteral("24618"));
    // The rating key is present with a JSON null value.
    EXPECT_TRUE(first.value(QStringLiteral("rating")).isNull());

    EXPECT_EQ(run({"watchlist", "remove", "24618"}).status, kCliFound);
    // Removing a film that is no longer there gives kCliNothingFound naming the id, and leaves one
    // film in the list.
    const CliResult again = run({"watchlist", "remove", "24618"});
    EXPECT_EQ(again.status, kCliNothingFound);
    EXPECT_NE(again.err.find("24618"), std::string::npos);
    EXPECT_EQ(TsvRows(run({"watchlist"}).out).size(), 1u);
}

// A film the library never saw is named by its page; with the site down it is
// still added, by its id, and the reason is told; one the site does not have
// is not.
TEST_F(CliLibraryTest, AFilmIsAddedByItsIdWhenItsPageCannotBeRead)
{
    // The catalogue host is loopback port 1, where the page request fails. The film is still
    // added, by its id with an empty title, and the error stream names the host.
    const CliResult added =
        RunCliWith({"--library", libraryPath(), "--catalogue-host", "127.0.0.1:1", "watchlist", "add", "777"});
    EXPECT_EQ(added.status, kCliFound);
    EXPECT_NE(added.err.find("127.0.0.1:1"), std::string::npos) << added.err;
    const auto rows = TsvRows(run({"watchlist"}).out);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "777");
    EXPECT_EQ(rows[0][2], "");

    // A film the site does not have is not added.
    const CliResult missing = run({"watchlist", "add", "99999999"});
    // An id the demo site reports as unknown is refused and not stored, so the count stays at 1.
    EXPECT_EQ(missing.status, kCliNothingFound);
    EXPECT_NE(missing.err.find("99999999"), std::string::npos);
    EXPECT_EQ(TsvRows(run({"watchlist"}).out).size(), 1u);
}

// Commands that keep nothing leave the library alone: no file is made.
TEST_F(CliLibraryTest, CommandsThatKeepNothingDoNotOpenTheLibrary)
{
    // None of these commands, including a torrent written to the output, creates the library file.
    ASSERT_EQ(run({"home"}).status, kCliFound);
    ASSERT_EQ(run({"detail", "23051"}).status, kCliFound);
    ASSERT_EQ(run({"torrent", "23051", "1b20b8cd6eae4abd752595af", "-o", "-"}).status, kCliFound);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(libraryPath())));
}

TEST_F(CliLibraryTest, WrongWordsAreUsageErrorsThatTouchNothing)
{
    // Each set of words is malformed: a missing id, an id "12a" that is not a number, the unknown
    // word "drop", an extra id, or an extra word after history or downloads. Each must give
    // kCliUsage with empty output.
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{{"watchlist", "add"},
                                                                                       {"watchlist", "add", "12a"},
                                                                                       {"watchlist", "drop", "1"},
                                                                                       {"watchlist", "add", "1", "2"},
                                                                                       {"history", "x"},
                                                                                       {"downloads", "x"}}) {
        const CliResult result = run(words);
        EXPECT_EQ(result.status, kCliUsage) << words[0];
        EXPECT_TRUE(result.out.empty());
    }
    // An empty --library path is a usage error too, and none of these runs creates the library
    // file.
    EXPECT_EQ(RunCliWith({"--library", "", "watchlist"}).status, kCliUsage);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(libraryPath())));
}

TEST_F(CliLibraryTest, TorrentAndSubtitleRecordTheirDownloads)
{
    // Adding the film first gives the library its title, which the torrent download row then
    // carries in film_title.
    ASSERT_EQ(run({"watchlist", "add", "23051"}).status, kCliFound);  // the library learns the film's title
    const std::string torrent = file("t.torrent");
    ASSERT_EQ(run({"torrent", "23051", "1b20b8cd6eae4abd752595af", "-o", torrent}).status, kCliFound);
    ASSERT_EQ(run({"subtitle", "310101", "-o", file("s.rar")}).status, kCliFound);
    // Written to the output: no file, nothing recorded.
    ASSERT_EQ(run({"torrent", "23051", "c1848fdb55f0f08a3fcbd23d", "-o", "-"}).status, kCliFound);

    // Two downloads went to files and were recorded. The one written to the output was not.
    const CliResult listed = run({"downloads"});
    ASSERT_EQ(listed.status, kCliFound);
    const Tsv downloads = ParseTsv(listed.out);
    EXPECT_EQ(downloads.header,
              (std::vector<std::string>{"saved", "kind", "film_id", "film_title", "title", "item_id", "file"}));
    ASSERT_EQ(downloads.rows.size(), 2u);
    // Newest first: the subtitle saved last is row 0 and the torrent is row 1.
    EXPECT_EQ(downloads.rows[0][1], "subtitle");
    EXPECT_EQ(downloads.rows[0][5], "310101");
    EXPECT_EQ(downloads.rows[0][6], file("s.rar"));
    EXPECT_EQ(downloads.rows[1][1], "torrent");
    EXPECT_EQ(downloads.rows[1][2], "23051");
    EXPECT_FALSE(downloads.rows[1][3].empty());
    EXPECT_EQ(downloads.rows[1][5], "1b20b8cd6eae4abd752595af");
    EXPECT_EQ(downloads.rows[1][6], torrent);

    // A relative name is kept as the file it named.
    const QString before = QDir::currentPath();
    // The working directory moves to the temporary directory so "r.torrent" resolves there. It is
    // restored before the status is asserted, so a failure does not leave it changed.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const CliResult relative = run({"torrent", "23051", "b80a75bb7916ab3d8810e645", "-o", "r.torrent"});
    QDir::setCurrent(before);
    ASSERT_EQ(relative.status, kCliFound);
    // The newest row records the absolute path the relative name resolved to.
    EXPECT_EQ(TsvRows(run({"downloads"}).out)[0][6], file("r.torrent"));
}

TEST_F(CliLibraryTest, HistoryListsTheSearchesNewestFirst)
{
    // An empty history is kCliNothingFound.
    EXPECT_EQ(run({"history"}).status, kCliNothingFound);
    {
        // The library is opened directly inside a block, so its object is gone before the CLI
        // opens the same file.
        const auto library = Library::open(QString::fromStdString(libraryPath()));
        library->addSearch("first");
        library->addSearch("\xc9\xf2\xc4\xab\xb0\xd7");  // GBK
        library->addSearch("tab\there");
    }
    const CliResult listed = run({"history"});
    ASSERT_EQ(listed.status, kCliFound);
    // Rows are numbered from 1, newest first, and the tab inside a search is written as the TSV
    // escape backslash-t.
    EXPECT_EQ(listed.out, "number\tsearch\n1\ttab\\there\n2\t\xe6\xb2\x88\xe5\xa2\xa8\xe7\x99\xbd\n3\tfirst\n");
    const std::string json = run({"--json", "history"}).out;
    // In JSON the number is a number and the tab uses JSON's own \t escape.
    EXPECT_EQ(json.substr(0, json.find('\n')), "{\"number\":1,\"search\":\"tab\\there\"}");
}

// --demo keeps a library of its own beside the user's.
TEST_F(CliLibraryTest, TheDemoUsesALibraryOfItsOwn)
{
    // --demo without --library keeps its watchlist in library-demo.sqlite under the generic data
    // location. A plain run reads library.sqlite, so it finds nothing there.
    ASSERT_EQ(RunCliWith({"--demo", "watchlist", "add", "23051"}).status, kCliFound);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/velmora/library-demo.sqlite")));
    EXPECT_EQ(RunCliWith({"--demo", "watchlist"}).status, kCliFound);
    EXPECT_EQ(RunCliWith({"watchlist"}).status, kCliNothingFound);
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/velmora/library.sqlite")));
}

TEST_F(CliLibraryTest, ALibraryThatCannotBeUsedIsToldAndDownloadsStillWork)
{
    const std::string folder = file("a-folder");
    // A directory stands where the library file should be, so the library cannot be opened.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));

    const CliResult listed = RunCliWith(site({"--library", folder, "watchlist"}));
    // Listing the watchlist then fails with kCliFileError, naming the path and printing nothing.
    EXPECT_EQ(listed.status, kCliFileError);
    EXPECT_NE(listed.err.find(folder), std::string::npos);
    EXPECT_TRUE(listed.out.empty());

    const std::string torrent = file("t.torrent");
    // A torrent download still succeeds and writes its file. The library problem is reported on
    // the error stream exactly once, since the first and last matches of the path are at the same
    // position.
    const CliResult saved =
        RunCliWith(site({"--library", folder, "torrent", "23051", "1b20b8cd6eae4abd752595af", "-o", torrent}));
    EXPECT_EQ(saved.status, kCliFound);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(torrent)));
    EXPECT_NE(saved.err.find(folder), std::string::npos);
    EXPECT_EQ(saved.err.find(folder), saved.err.rfind(folder));  // told once
}

TEST_F(CliLibraryTest, AFileThatIsNoLibraryIsMovedAsideAndNamed)
{
    {
        // The library path holds plain text rather than a database.
        QFile other(QString::fromStdString(libraryPath()));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("not a library\n");
    }
    const CliResult listed = run({"watchlist"});
    EXPECT_EQ(listed.status, kCliNothingFound);
    // The run names the file as not a library and tells where it was moved: the same name with a
    // ".foreign-" suffix. Exactly one such file must exist.
    EXPECT_NE(listed.err.find(libraryPath() + " is not a library"), std::string::npos) << listed.err;
    EXPECT_NE(listed.err.find(libraryPath() + ".foreign-"), std::string::npos) << listed.err;
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("mine.sqlite.foreign-*")}).size(), 1);
    // A second run starts a fresh library and reports nothing on the error stream.
    EXPECT_TRUE(run({"watchlist"}).err.empty());
}

}  // namespace

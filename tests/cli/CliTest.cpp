// velmora-cli over the demo site and loopback sites: each command's TSV and
// JSON Lines, exit statuses, reasons on the error stream, and the home lists
// printed exactly as the window shows them.
#include "cli/Cli.h"
#include "app/runs/HomeListRun.h"
#include "app/windows/MainWindow.h"
#include "catalogue/MagnetLink.h"
#include "catalogue/ProgramInfo.h"
#include "catalogue/SiteConfig.h"
#include "cli/CliCommands.h"
#include "cli/CliOverDemo.h"
#include "cli/CliRun.h"
#include "cli/CliTable.h"
#include "demo/DemoCatalogue.h"
#include "demo/DemoSite.h"
#include "demo/DemoTorrent.h"
#include "support/GuiWait.h"
#include "support/ListRows.h"
#include "support/LoopbackServer.h"
#include "support/TerminalControls.h"
#include "text/Encodings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace {

using CliRun = CliResult;

CliRun Cli(const std::vector<std::string>& args)
{
    return RunCliWith(args);
}

using CliDemoTest = CliOverDemo;

// Expects seven TSV columns, one row per demo film across both lists, and JSON Lines whose first
// object is the same first film.
TEST_F(CliDemoTest, HomePrintsBothListsAsTsvAndJson)
{
    const CliRun tsv = Cli(site({"home"}));
    EXPECT_EQ(tsv.status, kCliFound) << tsv.err;
    const Tsv table = ParseTsv(tsv.out);
    EXPECT_EQ(table.header, (std::vector<std::string>{"list", "number", "id", "title", "site_title", "rating", "url"}));
    // The row count equals DemoFilms().size(), so the hot and new lists together print every demo
    // film once in the table.
    ASSERT_EQ(table.rows.size(), DemoFilms().size());
    // For the first demo film, title and site_title are expected to be equal, and the url is built
    // from the demo host, "/subject/", the id and ".html".
    EXPECT_EQ(table.rows[0],
              (std::vector<std::string>{"hot", "1", DemoFilms()[0].id, DemoFilms()[0].title, DemoFilms()[0].title,
                                        DemoFilms()[0].rating,
                                        "http://" + demo.host() + "/subject/" + DemoFilms()[0].id + ".html"}));
    // Rows 0 to 59 belong to the hot list, so row 60 is the first new row and its number is "1"
    // again: numbering restarts in each list rather than running across the table.
    EXPECT_EQ(table.rows[60][0], "new");
    EXPECT_EQ(table.rows[60][1], "1");

    // With --json each row is its own JSON object on its own line, so reading only the first line
    // gives the first film.
    const CliRun json = Cli(site({"--json", "home"}));
    EXPECT_EQ(json.status, kCliFound);
    std::istringstream lines(json.out);
    std::string first;
    std::getline(lines, first);
    const QJsonObject row = QJsonDocument::fromJson(QByteArray::fromStdString(first)).object();
    EXPECT_EQ(row.value(QStringLiteral("title")).toString().toStdString(), DemoFilms()[0].title);
    EXPECT_EQ(row.value(QStringLiteral("list")).toString(), QStringLiteral("hot"));
}

// Checks a film whose site title carries markup: the plain title goes in the title column and the
// raw text in site_title, in both home and search output.
TEST_F(CliDemoTest, FilmRowsCarryTheIdAndTheTitleAsAPersonReadsIt)
{
    const DemoFilm& film = *FindDemoFilm(demo::kMarkupTitleFilm);
    // The id is found at row.size() - 5, counted from the end, so one lambda serves both tables.
    // Home has 7 columns, so 7 - 5 = 2; search has no list column and 6 columns, so 6 - 5 = 1.
    const auto rowOf = [&](const Tsv& table) {
        for (const auto& row : table.rows)
            if (row[row.size() - 5] == film.id)
                return row;
        // No matching row gives an empty vector, so the size ASSERT below fails instead of reading
        // past the end.
        return std::vector<std::string>();
    };
    const std::vector<std::string> home = rowOf(ParseTsv(Cli(site({"home"})).out));
    ASSERT_EQ(home.size(), 7u);
    EXPECT_EQ(home[3], film.title);  // the markup removed
    // site_title keeps the site's raw text: it still holds the font tag, with the plain title
    // inside it.
    EXPECT_NE(home[4].find("<font"), std::string::npos) << home[4];
    EXPECT_NE(home[4].find(film.title), std::string::npos) << home[4];

    const CliRun search = Cli(site({"search", film.title}));
    ASSERT_EQ(search.status, kCliFound) << search.err;
    // The search table is the home table without the leading list column.
    EXPECT_EQ(ParseTsv(search.out).header,
              (std::vector<std::string>{"number", "id", "title", "site_title", "rating", "url"}));
    const std::vector<std::string> found = rowOf(ParseTsv(search.out));
    ASSERT_EQ(found.size(), 6u);
    EXPECT_EQ(found[2], film.title);
}

// Two films served from a loopback site check the JSON types: number and rating become JSON
// numbers, id stays a string, and a missing rating becomes null. TSV keeps the raw texts.
TEST(CliJson, NumbersAreNumbersAndWhatIsAbsentIsNull)
{
    // Two films: a rating, and none.
    LoopbackServer site;
    // The home page gives film 7 a rating span followed by 8.1. Film 8 has no span and so no
    // rating.
    site.server().Get("/", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(
            "<a href=\"/subject/7.html\" target=\"_blank\">甲</a>\r\n<span class=\"allstar45\"></span>8.1\r\n"
            "<a href=\"/subject/8.html\" target=\"_blank\">乙</a>\r\n",
            "text/html; charset=utf-8");
    });
    site.start();
    // --catalogue-host sends the tool to the loopback site instead of the demo.
    const CliRun json = Cli({"--catalogue-host", site.host(), "--json", "home"});
    ASSERT_EQ(json.status, kCliFound) << json.err;
    std::vector<QJsonObject> rows;
    std::istringstream lines(json.out);
    // Each output line is parsed as its own object, so two films give two objects.
    for (std::string line; std::getline(lines, line);)
        rows.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
    ASSERT_EQ(rows.size(), 2u) << json.out;
    EXPECT_EQ(rows[0].value("number"), QJsonValue(1));
    EXPECT_EQ(rows[0].value("rating"), QJsonValue(8.1));
    // The id stays the string "7" even though it is all digits.
    EXPECT_EQ(rows[0].value("id"), QJsonValue("7"));
    EXPECT_EQ(rows[1].value("number"), QJsonValue(2));
    // No rating on the page gives JSON null, not 0 and not an empty string.
    EXPECT_TRUE(rows[1].value("rating").isNull()) << json.out;

    // TSV keeps the texts.
    const Tsv tsv = ParseTsv(Cli({"--catalogue-host", site.host(), "home"}).out);
    ASSERT_EQ(tsv.rows.size(), 2u);
    EXPECT_EQ(tsv.rows[0][5], "8.1");
    // In TSV the missing rating is an empty field.
    EXPECT_EQ(tsv.rows[1][5], "");

    // Sizes in bytes and counts; a rating that is no number; an empty text.
    std::ostringstream out;
    // The output is read back below as a single JSON object, so this table writes JSON rows.
    CliTable table(out, true, {"file", "bytes", "votes", "downloads", "rating", "author"});
    // Each cell kind is tested. count carries a byte size above 32 bits. numberText takes digits
    // from GBK text: "1532次" gives 1532. Text with no number gives null, and an empty text gives
    // null too.
    table.cellRow({CliCell::utf8Text("f"), CliCell::count(5368709120LL), CliCell::numberText("123"),
                   CliCell::numberText(Utf8ToGbk("1532次")), CliCell::numberText(Utf8ToGbk("暂无")),
                   CliCell::text("")});
    const QJsonObject sizes = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).object();
    // 5368709120 is larger than 4294967296, so it is compared as a double; a 32-bit integer could
    // not hold it.
    EXPECT_EQ(sizes.value("bytes"), QJsonValue(5368709120.0));
    EXPECT_EQ(sizes.value("votes"), QJsonValue(123));
    EXPECT_EQ(sizes.value("downloads"), QJsonValue(1532));
    EXPECT_TRUE(sizes.value("rating").isNull());
    EXPECT_TRUE(sizes.value("author").isNull());
}

// Covers search, no result, detail in JSON and --fields form, saving a torrent, and the refusals
// that write no file.
TEST_F(CliDemoTest, SearchDetailAndTorrent)
{
    const CliRun found = Cli(site({"search", demo::kThreePageKeyword}));
    EXPECT_EQ(found.status, kCliFound);
    // The keyword the demo names as spanning three pages is expected to give 11 rows.
    EXPECT_EQ(ParseTsv(found.out).rows.size(), 11u);

    const CliRun nothing = Cli(site({"search", demo::kNothingKeyword}));
    // No result is its own exit status, and the reason on the error stream repeats the keyword.
    EXPECT_EQ(nothing.status, kCliNothingFound);
    EXPECT_NE(nothing.err.find(demo::kNothingKeyword), std::string::npos);

    const CliRun detail = Cli(site({"--json", "detail", demo::kFullFilm}));
    EXPECT_EQ(detail.status, kCliFound) << detail.err;
    // The demo's full film has four torrents in its JSON torrents array.
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(detail.out))
                  .object()
                  .value(QStringLiteral("torrents"))
                  .toArray()
                  .size(),
              4);

    // A short cast line prints what it has.
    const CliRun few = Cli(site({"detail", "--fields", demo::kThreeActorFilm}));
    EXPECT_EQ(few.status, kCliFound) << few.err;
    // In --fields form each value is a name<TAB>value line, and a list field repeats its name once
    // per item: three cast lines for three actors.
    EXPECT_NE(few.out.find("cast\t傅景行\ncast\t黎思晨\ncast\t杜若衡\n"), std::string::npos) << few.out;
    EXPECT_NE(few.out.find("aliases\tBookshop in the Rainy Season\naliases\t雨季\n"), std::string::npos);

    QTemporaryDir dir;
    const std::string file = dir.filePath(QStringLiteral("t.torrent")).toStdString();
    const DemoTorrentEntry& entry = DemoTorrents().front();
    // The film id and uhash of the first demo torrent let the download succeed and create the -o
    // file.
    const CliRun saved = Cli(site({"torrent", entry.filmId, entry.uhash, "-o", file}));
    EXPECT_EQ(saved.status, kCliFound) << saved.err;
    EXPECT_TRUE(std::ifstream(file).good());

    // A wrong uhash: the site answers with an error page; no file is written.
    const std::string other = dir.filePath(QStringLiteral("u.torrent")).toStdString();
    // The same film with a bad uhash must fail as a site failure and leave the second path absent.
    const CliRun refused = Cli(site({"torrent", entry.filmId, "wrong", "-o", other}));
    EXPECT_EQ(refused.status, kCliSiteFailure);
    EXPECT_FALSE(refused.err.empty());
    EXPECT_FALSE(std::ifstream(other).good());

    // No uhash: no torrent, nothing posted, and the reason says so.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"torrent", entry.filmId, "", "-o", other}, {"magnet", "", ""}}) {
        const CliRun none = Cli(site(command));
        EXPECT_EQ(none.status, kCliSiteFailure);
        // An empty uhash (torrent) and an empty film and uhash (magnet) both give exactly this
        // one-line reason.
        EXPECT_EQ(none.err, "这一行不是种子文件\n");
    }
    // After the refused download and both empty-uhash runs, the second path still does not exist.
    EXPECT_FALSE(std::ifstream(other).good());
}

// The two commands that write the -o file, against the demo site.
std::vector<std::vector<std::string>> DownloadsTo(const DemoSite& demo, const std::string& file)
{
    // Both argument lists put the host option in the first two slots, so args[2] is always the
    // command name that the SCOPED_TRACE lines below print.
    const DemoTorrentEntry& entry = DemoTorrents().front();
    return {{"--catalogue-host", demo.host(), "torrent", entry.filmId, entry.uhash, "-o", file},
            {"--subtitle-host", demo.host(), "subtitle", "310101", "-o", file}};
}

// Reads the whole file as raw bytes. A path that cannot be opened gives an empty string, which is
// what the emptiness checks rely on.
std::string FileAt(const std::string& path)
{
    // A std::filesystem::path built from the std::string passes the name's bytes as they are,
    // including bytes that are not UTF-8.
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(CliDemoTest, TheOutputFileKeepsItsBytesAndIsPrintedAsGiven)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    // Latin-1 and a stray byte (no UTF-8), a character beyond GBK, a folder
    // whose name is no UTF-8.
    ASSERT_TRUE(std::filesystem::create_directory(folder + "\xe9t\xe9"));
    // Three names times two download commands make six runs. Each must write the file and print
    // its path byte for byte.
    for (const std::string name : {"caf\xe9_\xff.bin", "café_😀.bin", "\xe9t\xe9/film.bin"}) {
        for (const auto& args : DownloadsTo(demo, folder + name)) {
            SCOPED_TRACE(args[2] + " " + name);
            // The file is removed before each run, so the size check below measures this command's
            // file and not the previous command's.
            std::filesystem::remove(std::filesystem::path(folder + name));
            const CliRun run = Cli(args);
            ASSERT_EQ(run.status, kCliFound) << run.err;
            EXPECT_FALSE(FileAt(folder + name).empty());
            const Tsv table = ParseTsv(run.out);
            ASSERT_EQ(table.rows.size(), 1u);
            EXPECT_EQ(table.rows[0][0], folder + name);
            // The second TSV column is the number of bytes actually on disk.
            EXPECT_EQ(table.rows[0][1], std::to_string(FileAt(folder + name).size()));
        }
    }
}

// Five unwritable paths, for each download command: exit status kCliFileError, exactly one reason
// line built from the errno message, and nothing on standard output.
TEST_F(CliDemoTest, AFileThatCannotBeWrittenExitsWithFourAndTheSystemsReason)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    std::filesystem::create_directory(folder + "a folder");
    {
        // The extra block closes the stream, so "plain" holds "x" before any run tries to write
        // beneath it.
        std::ofstream(folder + "plain") << "x";
    }
    // The link points into "nowhere", a folder that does not exist, so writing through it must
    // fail with ENOENT.
    std::filesystem::create_symlink(folder + "nowhere/x.torrent", folder + "dangling");
    struct Case {
        std::string path;
        int error;
    };
    // Each path is paired with the errno whose std::generic_category() message the reason must end
    // with.
    const Case cases[] = {
        {folder + "a folder", EISDIR},
        {folder + "nowhere/x.torrent", ENOENT},
        {folder + "nowhere\xe9/x.torrent", ENOENT},  // named in bytes that are no UTF-8
        {folder + "dangling", ENOENT},
        {folder + "plain/x.torrent", ENOTDIR},
    };
    for (const Case& c : cases) {
        for (const auto& args : DownloadsTo(demo, c.path)) {
            SCOPED_TRACE(args[2] + " " + c.path);
            const CliRun run = Cli(args);
            EXPECT_EQ(run.status, kCliFileError);
            // The reason is "cannot write ", then the path exactly as given, ": ", the system's
            // message, and a newline.
            EXPECT_EQ(run.err, "cannot write " + c.path + ": " + std::generic_category().message(c.error) + "\n");
            EXPECT_EQ(run.out, "");
        }
    }
    // No run touched the existing file, and no run created the missing parent folder, not even
    // through the dangling link.
    EXPECT_EQ(FileAt(folder + "plain"), "x");
    EXPECT_FALSE(std::filesystem::exists(folder + "nowhere"));
}

// Each malformed command line exits with kCliUsage and says something on the error stream. The
// torrent case gives a film and uhash but no -o file.
TEST(CliUsage, MistakesExitWithTwo)
{
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{},
                                               {"bogus"},
                                               {"search"},
                                               {"detail"},
                                               {"detail", "abc"},
                                               {"torrent", "1", "2"},
                                               {"--catalogue-host", "bad host", "home"},
                                               {"--no-such-option", "home"}}) {
        const CliRun run = Cli(args);
        // args may be empty, so args[0] is read only when there is one.
        EXPECT_EQ(run.status, kCliUsage) << (args.empty() ? "" : args[0]);
        EXPECT_FALSE(run.err.empty());
    }
    // --help is no mistake: it exits 0 and writes to standard output.
    const CliRun help = Cli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("velmora-cli"), std::string::npos);
}

// Site failures exit with kCliSiteFailure, and the reason names the cause. Port 1 on loopback
// refuses connections, "/" answers 500, and subject 5 serves a page whose layout the parser cannot
// read.
TEST(CliFailures, SiteFailuresExitWithThreeAndSayWhy)
{
    LoopbackServer server;
    server.server().Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("down", "text/html");
    });
    server.server().Get("/subject/5.html", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html>another layout</html>", "text/html");
    });
    server.start();
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Each case pairs a command with a text its error output must contain.
    const Case cases[] = {
        {{"--catalogue-host", "127.0.0.1:1", "home"}, "连接被拒绝"},
        {{"--catalogue-host", server.host(), "home"}, "HTTP 500"},
        {{"--catalogue-host", server.host(), "detail", "5"}, "格式无法识别"},
        {{"--catalogue-host", "127.0.0.1:1", "search", "x"}, "连接被拒绝"},
    };
    for (const Case& c : cases) {
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.status, kCliSiteFailure) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

// TsvEscape turns tab, CR and LF into backslash escapes and doubles a backslash, so a field stays
// on one line and reads back unambiguously. Other C0 controls, DEL and C1 controls become \xNN per
// byte, while CJK text and the no-break space (c2 a0) pass unchanged.
TEST(CliTsv, ValuesStayOnOneLineAndHoldNoControls)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a\tb", "a\\tb"},
        {"a\r\nb", "a\\r\\nb"},
        {"a\\b", "a\\\\b"},
        {"片名", "片名"},
        // Terminal controls: colours, a line overwritten, the clipboard, an 8-bit CSI.
        {"\x1b[31m红\x1b[1A\x1b[2K", "\\x1b[31m红\\x1b[1A\\x1b[2K"},
        {"\x1b]52;c;cm0gLXJm\x07", "\\x1b]52;c;cm0gLXJm\\x07"},
        {"a\b\x7f\x01\x1f", "a\\x08\\x7f\\x01\\x1f"},
        {"\xc2\x9b"
         "2J \xc2\xa0",
         "\\xc2\\x9b2J \xc2\xa0"}};
    // The structured binding walks each input and its expected escaped form.
    for (const auto& [in, out] : cases)
        EXPECT_EQ(TsvEscape(in), out);
}

// Site text full of terminal controls must reach neither TSV nor JSON output raw, yet it must read
// back exactly after unescaping. The same holds for a host named in an error reason.
TEST(CliSiteText, NoControlOfASiteReachesTheTerminal)
{
    // A title that colours the terminal, sets its window title, writes the
    // clipboard, rings and rubs out.
    const std::string title = "雾港\x1b[31m来信\x1b]0;owned\x07\x1b]52;c;cm0gLXJm\x07\x08\x7f尾";
    LoopbackServer site;
    site.server().Get("/", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content("<a href=\"/subject/1.html\" target=\"_blank\">" + title +
                            "</a>\r\n<span class=\"allstar45\"></span>8.1\r\n",
                        "text/html; charset=utf-8");
    });
    site.start();

    const CliRun tsv = Cli({"--catalogue-host", site.host(), "home"});
    ASSERT_EQ(tsv.status, kCliFound) << tsv.err;
    // No raw control bytes appear, yet ParseTsv recovers the exact title below, so the escaping is
    // undone on reading.
    EXPECT_FALSE(HoldsControls(tsv.out)) << tsv.out;
    ASSERT_EQ(ParseTsv(tsv.out).rows.size(), 1u);
    EXPECT_EQ(ParseTsv(tsv.out).rows[0][4], title);  // the site's title: the escapes read back

    const CliRun json = Cli({"--catalogue-host", site.host(), "--json", "home"});
    ASSERT_EQ(json.status, kCliFound) << json.err;
    EXPECT_FALSE(HoldsControls(json.out)) << json.out;
    const QJsonObject row = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
    // The JSON string also round-trips to the original title.
    EXPECT_EQ(row.value(QStringLiteral("site_title")).toString().toStdString(), title);

    // JSON with a C1 control, which no GBK text holds but a file name may.
    std::ostringstream out;
    CliTable table(out, true, {"file"});
    // utf8Row writes a C1 control (c2 9b) and DEL into JSON. The output holds neither raw, yet
    // parsing gives them back.
    table.utf8Row({"a\xc2\x9b"
                   "2J\x7f"});
    EXPECT_FALSE(HoldsControls(out.str())) << out.str();
    EXPECT_EQ(
        QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).object().value(QStringLiteral("file")).toString(),
        QString::fromUtf8("a\xc2\x9b"
                          "2J\x7f"));

    // A reason on the error stream names the host a site redirected to.
    std::ostringstream none, err;
    // A context whose two streams are local strings, so the reason CliFail writes can be
    // inspected.
    CliContext context{{}, false, {}, none, err};
    LoadFailure failure = LoadFailure::layoutUnknown({});
    // The failure's host carries an escape sequence before a plain host name.
    failure.request.host = "\x1b]0;owned\x07"
                           "evil.example:80";
    EXPECT_EQ(CliFail(context, failure), kCliSiteFailure);
    EXPECT_FALSE(HoldsControls(err.str())) << err.str();
    // The controls are gone, but the readable part of the host is kept.
    EXPECT_NE(err.str().find("evil.example"), std::string::npos);
}

// Titles in scripts code page 936 lacks (Korean, emoji, Latin letters of
// original titles, a rare ideograph beyond the BMP) reach the window and the
// command-line tool's UTF-8 whole, where the old code page showed "????".
TEST(CliSiteText, TitlesOfEveryScriptComeOutWhole)
{
    // Hangul, emoji, accented Latin, and an ideograph beyond the BMP next to the euro sign.
    const std::vector<std::string> titles = {"한국영화", "😀 微笑", "Jörg Muñoz Façade", "𠀀字 €"};
    std::string page;
    // Builds one anchor per title, with ids 1 to 4 and ratings "8.0" to "8.3" from "8." followed
    // by the index.
    for (size_t i = 0; i < titles.size(); ++i)
        page += "<a href=\"/subject/" + std::to_string(i + 1) + ".html\" target=\"_blank\">" + titles[i] +
                "</a>\r\n<span class=\"allstar45\"></span>8." + std::to_string(i) + "\r\n";
    LoopbackServer site;
    site.server().Get("/", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(page, "text/html; charset=utf-8");
    });
    site.start();

    const CliRun tsv = Cli({"--catalogue-host", site.host(), "home"});
    ASSERT_EQ(tsv.status, kCliFound) << tsv.err;
    const Tsv table = ParseTsv(tsv.out);
    // std::find returns end() when there is no site_title header, which makes the index equal
    // header.size(); the ASSERT_LT below catches that.
    const size_t siteTitle = std::find(table.header.begin(), table.header.end(), "site_title") - table.header.begin();
    ASSERT_LT(siteTitle, table.header.size());
    std::vector<std::string> printed, readable;
    for (const auto& row : table.rows) {
        printed.push_back(row[siteTitle]);
        // The plain title column sits just before site_title, as in the header order title,
        // site_title.
        readable.push_back(row[siteTitle - 1]);
    }
    EXPECT_EQ(printed, titles);
    EXPECT_EQ(readable, titles);

    const CliRun json = Cli({"--catalogue-host", site.host(), "--json", "home"});
    ASSERT_EQ(json.status, kCliFound) << json.err;
    const QJsonObject first =
        QJsonDocument::fromJson(QByteArray::fromStdString(json.out.substr(0, json.out.find('\n')))).object();
    EXPECT_EQ(first.value(QStringLiteral("title")).toString().toStdString(), titles[0]);

    // Points all three site hosts at the loopback site, so the window loads the same page the tool
    // just read.
    SetSiteHosts({site.host(), site.host(), site.host()});
    MainWindow window;
    window.show();
    window.created();
    // Both lists together must reach four rows before their titles are read.
    ASSERT_TRUE(WaitUntil([&] { return window.filmList(0)->rowCount() + window.filmList(1)->rowCount() == 4; }));
    std::vector<std::string> shown;
    // Titles are collected from list 0 then list 1, the same order the tool prints its rows.
    for (int list = 0; list < 2; ++list) {
        const ReportList* films = window.filmList(list);
        for (int r = 0; r < films->rowCount(); ++r)
            shown.push_back(films->model()->data(films->cellIndex(r, kFilmTitle)).toString().toStdString());
    }
    EXPECT_EQ(shown, titles);
}

TEST_F(CliDemoTest, HomeOutputEqualsTheRowsTheWindowShows)
{
    SetSiteHosts({demo.host(), demo.host(), demo.host()});
    MainWindow window;
    window.show();
    window.created();
    // The hot list holds 60 rows, so the new list holds the rest of the demo films.
    const size_t fresh = DemoFilms().size() - 60;
    ASSERT_TRUE(WaitUntil([&] {
        return window.filmList(0)->rowCount() == 60 && window.filmList(1)->rowCount() == static_cast<int>(fresh);
    }));
    Rows shown;
    for (int list = 0; list < 2; ++list)
        for (auto row : ListRows(window.filmList(list), {kFilmNumber, kFilmTitle, kFilmRating, kFilmLink})) {
            row.insert(row.begin(), list == 0 ? "hot" : "new");
            shown.push_back(row);
        }
    // The window's columns: number, the site's title, rating, address.
    Rows printed;
    // TSV columns 0, 1, 4, 5 and 6 are list, number, site_title, rating and url; the id and the
    // plain title are skipped.
    for (const auto& row : ParseTsv(Cli(site({"home"})).out).rows)
        printed.push_back({row[0], row[1], row[4], row[5], row[6]});
    EXPECT_EQ(printed, shown);
}

TEST_F(CliDemoTest, MagnetPrintsTheTorrentsLinkOrWhyThereIsNone)
{
    const DemoTorrentEntry& entry = DemoTorrents().front();
    // The bare link, for a script or a click.
    const CliRun found = Cli(site({"magnet", entry.filmId, entry.uhash}));
    EXPECT_EQ(found.status, kCliFound) << found.err;
    // Standard output is just the magnet link of the torrent built from the same entry, plus a
    // newline: no header, no table.
    EXPECT_EQ(found.out, MagnetLinkOf(BuildDemoTorrent(entry)) + "\n");

    // The site's error page instead of a torrent: a site failure, no link.
    const CliRun refused = Cli(site({"magnet", entry.filmId, "wrong"}));
    EXPECT_EQ(refused.status, kCliSiteFailure);
    // On refusal nothing reaches standard output; only the error stream carries the reason.
    EXPECT_EQ(refused.out, "");
    EXPECT_FALSE(refused.err.empty());

    // magnet with a film id but no uhash is a usage error.
    const CliRun usage = Cli(site({"magnet", entry.filmId}));
    EXPECT_EQ(usage.status, kCliUsage);
}

TEST_F(CliDemoTest, ConfigOptionChoosesTheSettingsFile)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("sites.ini");
    // Writes the catalogue host into a temporary INI file. The temporary QSettings writes it out
    // when it is destroyed at the end of the statement.
    QSettings(ini, QSettings::IniFormat).setValue("sites/catalogue", QString::fromStdString(demo.host()));

    // No host option: the catalogue comes from the file named.
    const CliRun home = Cli({"--config", ini.toStdString(), "home"});
    // With no host option, the catalogue host comes from the --config file, and the full demo home
    // list loads.
    EXPECT_EQ(home.status, kCliFound) << home.err;
    EXPECT_EQ(ParseTsv(home.out).rows.size(), DemoFilms().size());

    const CliRun help = Cli({"--config", ini.toStdString(), "--help"});
    // The help names the settings file in use and says it came from --config.
    EXPECT_NE(help.out.find("Settings file: " + ini.toStdString() + " (given with --config)"), std::string::npos)
        << help.out;
    // The file holds for that run only.
    EXPECT_EQ(Cli({"--catalogue-host", "127.0.0.1:1", "--help"}).out.find(ini.toStdString()), std::string::npos);
}

TEST(CliUsage, VersionIsTheProgramsRelease)
{
    const CliRun run = Cli({"--version"});
    EXPECT_EQ(run.status, kCliFound);
    // The version line is the tool's name and ProgramVersion(), with no other text.
    EXPECT_EQ(run.out, std::string("velmora-cli ") + ProgramVersion() + "\n");
}

}  // namespace

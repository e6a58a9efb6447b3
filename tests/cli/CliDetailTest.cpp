// velmora-cli's detail command over the demo site: the one JSON object, the
// torrent rows, the fields as NAME<TAB>VALUE, a film the site does not have;
// and the downloads written to the output with "-o -".
#include "cli/CliRun.h"
#include "demo/DemoCatalogue.h"
#include "demo/DemoCompanions.h"
#include "demo/DemoSite.h"
#include "demo/DemoTorrent.h"
#include "support/LoopbackServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Fixture that starts a demo site for each test and sends both catalogue and subtitle requests to
// it.
class CliDetailTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(demo.start()); }
    std::vector<std::string> site(std::vector<std::string> args)
    {
        // The host options go in front of the command's words, so callers write only the command,
        // for example {"detail", id}.
        args.insert(args.begin(), {"--catalogue-host", demo.host(), "--subtitle-host", demo.host()});
        return args;
    }
    // Runs `--json detail id`, requires kCliFound and exactly one line feed in the output, then
    // parses that line. Output that is not JSON yields an empty object, so the field checks fail
    // instead of crashing.
    QJsonObject detailJson(const std::string& id)
    {
        const CliResult run = RunCliWith(site({"--json", "detail", id}));
        EXPECT_EQ(run.status, kCliFound) << run.err;
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << "one object, one line";
        return QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
    }
    DemoSite demo;
};

// Builds a QJsonArray of strings in the same order as the input, so list fields compare directly
// with the film's vectors.
QJsonArray Strings(const std::vector<std::string>& values)
{
    QJsonArray array;
    for (const std::string& value : values)
        array.append(QString::fromStdString(value));
    return array;
}

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

TEST_F(CliDetailTest, JsonIsOneObjectWithEveryFieldAndTheTorrents)
{
    const DemoFilm& film = *FindDemoFilm(demo::kFullFilm);
    const QJsonObject object = detailJson(demo::kFullFilm);
    EXPECT_EQ(object.value("id"), Q(film.id));
    EXPECT_EQ(object.value("title"), Q(film.title));
    EXPECT_EQ(object.value("aliases"), Strings(film.aliases));
    EXPECT_EQ(object.value("tags"), Strings(film.tags));
    EXPECT_EQ(object.value("region"), Q(film.regions.front()));
    // The demo stores the year as text. std::stod turns it into a double, for example "2010" into
    // 2010.0, and the check passes only if the JSON holds a number rather than a string.
    EXPECT_EQ(object.value("year"), QJsonValue(std::stod(film.year)));  // a number
    EXPECT_EQ(object.value("director"), Q(film.director));
    EXPECT_EQ(object.value("writer"), Q(film.writers.front()));
    EXPECT_EQ(object.value("cast"), Strings(film.cast));  // all ten, not the seven the window shows
    EXPECT_EQ(object.value("poster"), Q("http://" + demo.host() + "/poster/" + film.id + ".jpg"));

    const QJsonArray torrents = object.value("torrents").toArray();
    // The full film has four entries. Three are torrents, and the fourth is the link checked for
    // nulls below.
    ASSERT_EQ(torrents.size(), 4);
    const QJsonObject first = torrents[0].toObject();
    EXPECT_EQ(first.value("number"), QJsonValue(1));
    EXPECT_EQ(first.value("id"), Q(film.id));
    EXPECT_TRUE(first.value("title").toString().contains(QStringLiteral("720p")));
    EXPECT_FALSE(first.value("uhash").toString().isEmpty());
    // What the title says about the file, the size in bytes as a number.
    EXPECT_EQ(first.value("resolution"), Q("720p"));
    // The size is converted to GiB with 1024^3 and formatted to two decimals, and the title must
    // end with that figure. For example 1610612736 bytes is 1.50, giving " [1.50GB]".
    ASSERT_TRUE(first.value("size").isDouble());
    const double gb = first.value("size").toDouble() / (1024.0 * 1024 * 1024);
    EXPECT_TRUE(first.value("title").toString().endsWith(QStringLiteral(" [%1GB]").arg(gb, 0, 'f', 2)));
    // QJsonObject::value on an absent key gives undefined, not null, so these checks require the
    // keys to be present with a null value.
    EXPECT_TRUE(torrents[3].toObject().value("size").isNull());
    EXPECT_TRUE(torrents[3].toObject().value("resolution").isNull());
    // The link that is no torrent: no id, no uhash, as nulls.
    EXPECT_TRUE(torrents[3].toObject().value("id").isNull());
    EXPECT_TRUE(torrents[3].toObject().value("uhash").isNull());

    // What the sparse film lacks is null, or an empty list.
    const QJsonObject sparse = detailJson(demo::kSparseFilm);
    // The sparse film's missing poster and writer come out as null, while its lists keep their
    // real lengths of 2 aliases and 5 cast names.
    EXPECT_TRUE(sparse.value("poster").isNull());
    EXPECT_TRUE(sparse.value("writer").isNull());
    EXPECT_EQ(sparse.value("aliases").toArray().size(), 2);
    EXPECT_EQ(sparse.value("cast").toArray().size(), 5);
}

TEST_F(CliDetailTest, TsvPrintsTheTorrentRowsAndFieldsPrintsNameAndValue)
{
    const DemoFilm& film = *FindDemoFilm(demo::kFullFilm);
    // Without --json or --fields, detail prints one TSV row per torrent under a nine-column
    // header.
    const CliResult rows = RunCliWith(site({"detail", demo::kFullFilm}));
    EXPECT_EQ(rows.status, kCliFound) << rows.err;
    const Tsv torrents = ParseTsv(rows.out);
    EXPECT_EQ(torrents.header, (std::vector<std::string>{"number", "title", "id", "uhash", "resolution", "source",
                                                         "codec", "hdr", "size"}));
    ASSERT_EQ(torrents.rows.size(), 4u);
    // Row index 1 is the second torrent, and its number column is "2", so numbering starts at 1.
    EXPECT_EQ(torrents.rows[1][0], "2");
    EXPECT_EQ(torrents.rows[1][2], film.id);

    const CliResult fields = RunCliWith(site({"detail", "--fields", demo::kFullFilm}));
    EXPECT_EQ(fields.status, kCliFound) << fields.err;
    const Tsv table = ParseTsv(fields.out);
    EXPECT_EQ(table.header, (std::vector<std::string>{"name", "value"}));
    // A field with several values repeats its name on one row per value. Collecting the rows into
    // a map of vectors in order lets list fields compare directly with the film's data.
    std::map<std::string, std::vector<std::string>> values;
    for (const auto& row : table.rows) {
        ASSERT_EQ(row.size(), 2u);
        values[row[0]].push_back(row[1]);
    }
    EXPECT_EQ(values["id"], std::vector<std::string>{film.id});
    EXPECT_EQ(values["title"], std::vector<std::string>{film.title});
    EXPECT_EQ(values["year"], std::vector<std::string>{film.year});
    EXPECT_EQ(values["cast"], film.cast);  // one row per name
    EXPECT_EQ(values["aliases"], film.aliases);
    // --fields lists only the film's fields, not its torrents.
    EXPECT_EQ(values.count("torrents"), 0u);
}

TEST_F(CliDetailTest, AFilmTheSiteDoesNotHaveIsNothingFound)
{
    // An id the demo site lacks must give kCliNothingFound, an empty output and an error naming
    // the id, both in TSV and in JSON mode.
    for (const bool json : {false, true}) {
        std::vector<std::string> args = site({"detail", "999999"});
        // --json is put at the very front, ahead of the host options that site() added.
        if (json)
            args.insert(args.begin(), "--json");
        const CliResult run = RunCliWith(args);
        EXPECT_EQ(run.status, kCliNothingFound) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("999999"), std::string::npos) << run.err;
    }
    // Another failing status stays a site failure.
    LoopbackServer server;
    // Every request gets 503, and detail must then exit with kCliSiteFailure, unlike the not-found
    // case above.
    server.server().Get(".*", [](const httplib::Request&, httplib::Response& res) { res.status = 503; });
    server.start();
    EXPECT_EQ(RunCliWith({"--catalogue-host", server.host(), "detail", "5"}).status, kCliSiteFailure);
}

TEST_F(CliDetailTest, DashAsTheOutputFileWritesTheBytesToTheOutput)
{
    // "-o -" sends a download's bytes to the output. The torrent must match BuildDemoTorrent byte
    // for byte, and the subtitle archive must start with "PK", the ZIP signature.
    const DemoTorrentEntry& entry = DemoTorrents().front();
    const CliResult torrent = RunCliWith(site({"torrent", entry.filmId, entry.uhash, "-o", "-"}));
    EXPECT_EQ(torrent.status, kCliFound) << torrent.err;
    EXPECT_EQ(torrent.out, BuildDemoTorrent(entry));

    const CliResult archive = RunCliWith(site({"subtitle", "310101", "-o", "-"}));
    EXPECT_EQ(archive.status, kCliFound) << archive.err;
    EXPECT_EQ(archive.out.substr(0, 2), "PK");

    // Never a file's bytes onto a terminal.
    CliTerminal terminal;
    // Marking the output stream as a terminal makes both downloads refuse with kCliUsage, write
    // nothing to the output and give a reason on the error stream.
    terminal.out = true;
    for (const auto& args :
         {site({"torrent", entry.filmId, entry.uhash, "-o", "-"}), site({"subtitle", "310101", "-o", "-"})}) {
        const CliResult refused = RunCliWith(args, terminal);
        EXPECT_EQ(refused.status, kCliUsage);
        EXPECT_EQ(refused.out, "");
        EXPECT_FALSE(refused.err.empty());
    }
}

}  // namespace

// velmora-cli's subtitle and review commands over the demo site: rows, the
// archive written, and what a missing archive or a bad argument gives.
#include "cli/CliRun.h"
#include "demo/DemoSite.h"
#include "support/LoopbackServer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace {

class CompanionCliTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(demo.start()); }
    std::vector<std::string> at(std::vector<std::string> args)
    {
        args.insert(args.begin(),
                    {"--catalogue-host", demo.host(), "--subtitle-host", demo.host(), "--review-host", demo.host()});
        return args;
    }
    DemoSite demo;
};

TEST_F(CompanionCliTest, SubtitlesAndTheirArchive)
{
    const CliResult found = RunCliWith(at({"subtitles", "沙漠里的钢琴"}));
    EXPECT_EQ(found.status, kCliFound) << found.err;
    const auto rows = TsvRows(found.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][2], "310101");  // the hidden page id
    EXPECT_EQ(rows[0][3], "1532");

    QTemporaryDir dir;
    const std::string archive = dir.filePath(QStringLiteral("a.rar")).toStdString();
    EXPECT_EQ(RunCliWith(at({"subtitle", "310101", "-o", archive})).status, kCliFound);
    std::ifstream in(archive, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.substr(0, 2), "PK");

    // The demo's page states: no link, and a link to an archive that is gone.
    // Neither writes a file; an existing one stays as it was.
    const std::string kept = dir.filePath(QStringLiteral("kept.rar")).toStdString();
    for (const char* page : {"310104", "310105", "999999"}) {
        {
            std::ofstream(kept, std::ios::binary) << "mine";
        }
        const CliResult failed = RunCliWith(at({"subtitle", page, "-o", kept}));
        EXPECT_NE(failed.status, kCliFound) << page;
        std::ifstream again(kept, std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), "mine") << page;
    }

    EXPECT_EQ(RunCliWith(at({"subtitles", "不存在的片名"})).status, kCliNothingFound);
}

TEST_F(CompanionCliTest, ReviewsOfAFilm)
{
    const CliResult reviews = RunCliWith(at({"reviews", "23051"}));
    EXPECT_EQ(reviews.status, kCliFound) << reviews.err;
    const auto rows = TsvRows(reviews.out);
    ASSERT_GE(rows.size(), 19u);
    // One comment a TSV line: the one that runs over three lines keeps them,
    // escaped within its field.
    int multiLine = 0;
    for (const auto& row : rows)
        multiLine += row[1].find('\n') != std::string::npos;
    EXPECT_EQ(multiLine, 1);
    EXPECT_NE(reviews.out.find("\\n"), std::string::npos);
}

TEST(CompanionCliUsage, BadArgumentsExitWithTwoAndDeadSitesWithThree)
{
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"subtitles"}, {"subtitle", "12"}, {"subtitle", "x", "-o", "/tmp/f"}, {"reviews"}, {"reviews", "a"}})
        EXPECT_EQ(RunCliWith(args).status, kCliUsage);
    const CliResult dead = RunCliWith({"--subtitle-host", "127.0.0.1:1", "subtitles", "x"});
    EXPECT_EQ(dead.status, kCliSiteFailure);
    EXPECT_NE(dead.err.find("连接被拒绝"), std::string::npos);
}

// An archive the subtitle site no longer has (404) is gone: the reason says
// so, and no file is written.
TEST(CompanionCliGone, AMissingArchiveSaysTheSubtitleFileIsGone)
{
    LoopbackServer site;
    site.server().Get("/detail/101.html", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<a href=\"/download/101/a.rar\">下载字幕</a>", "text/html; charset=utf-8");
    });
    site.server().Get("/download/101/a.rar", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("<p>文件不存在</p>", "text/html; charset=utf-8");
    });
    site.start();
    QTemporaryDir dir;
    const std::string file = dir.filePath(QStringLiteral("a.rar")).toStdString();
    const CliResult gone = RunCliWith({"--subtitle-host", site.host(), "subtitle", "101", "-o", file});
    EXPECT_EQ(gone.status, kCliSiteFailure);
    EXPECT_EQ(gone.err, "字幕文件已不存在\n");
    EXPECT_FALSE(std::ifstream(file).good());
}

}  // namespace

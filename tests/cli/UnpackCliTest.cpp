// velmora-cli unpack and subtitle --unpack: what it writes, where, under
// which names, and how it says what it refused.
#include "cli/CliRun.h"
#include "demo/DemoSite.h"
#include "support/ArchiveFixtures.h"
#include "text/Encodings.h"

#include <gtest/gtest.h>

namespace {

// One plain cue with CRLF line ends; the unpack test expects it written out byte for byte under
// the video's name, with no conversion.
const std::string kSrt = "1\r\n00:00:01,000 --> 00:00:02,000\r\nHello\r\n";

// Builds the GBK subtitle from UTF-8 source text, so tests can compare what was written against
// GbkToUtf8 of the same bytes or against the GBK bytes themselves.
std::string GbkSubtitle()
{
    return Utf8ToGbk("1\r\n00:00:01,000 --> 00:00:02,000\r\n我们今天晚上去哪里吃饭？你还记得那个下雨的夏天吗？"
                     "这件事情我从来没有告诉过别人。他们说火车明天早上才会到达。\r\n");
}

}  // namespace

TEST(UnpackCli, WritesBesideTheArchiveIntoAFolderOrAfterAVideo)
{
    ScratchFolder folder;
    const std::string archive = folder / "subs.zip";
    // The Chinese subtitle sits in a folder inside the archive; the expected output name
    // "简体_Film.chs.srt" shows the folder separator turned into an underscore.
    WriteArchive(archive, "zip", {{"简体/Film.chs.srt", GbkSubtitle()}, {"Film.eng.srt", kSrt}});

    // Without -d or --video the files land in the archive's own folder, converted to UTF-8 by
    // default.
    CliResult run = RunCliWith({"unpack", archive});
    EXPECT_EQ(run.status, kCliFound) << run.err;
    Tsv tsv = ParseTsv(run.out);
    ASSERT_EQ(tsv.rows.size(), 2u);
    EXPECT_EQ(tsv.header, (std::vector<std::string>{"file", "entry", "language", "encoding"}));
    // Columns in header order: path written, entry name inside the archive, language tag taken
    // from the name (".chs"), and the encoding the file was written in.
    EXPECT_EQ(tsv.rows[0],
              (std::vector<std::string>{folder / "简体_Film.chs.srt", "简体/Film.chs.srt", "chs", "UTF-8"}));
    EXPECT_EQ(ReadBytes(folder / "简体_Film.chs.srt"), GbkToUtf8(GbkSubtitle()));

    // With --keep-encoding the GBK bytes are kept as they were; "kept" does not exist before this
    // run, and the file is expected inside it.
    run = RunCliWith({"unpack", archive, "-d", folder / "kept", "--keep-encoding"});
    EXPECT_EQ(run.status, kCliFound) << run.err;
    EXPECT_EQ(ReadBytes(folder / "kept/简体_Film.chs.srt"), GbkSubtitle());

    const std::string video = folder / "Film.2019.1080p.mkv";
    WriteBytes(video, "video");
    // With --video each subtitle takes the video's name without its extension, plus its own
    // language tag: "Film.2019.1080p.mkv" and tag "chs" give "Film.2019.1080p.chs.srt".
    run = RunCliWith({"unpack", archive, "--video", video});
    EXPECT_EQ(run.status, kCliFound) << run.err;
    EXPECT_EQ(ReadBytes(folder / "Film.2019.1080p.chs.srt"), GbkToUtf8(GbkSubtitle()));
    EXPECT_EQ(ReadBytes(folder / "Film.2019.1080p.eng.srt"), kSrt);

    // Again: the files are there, and stay as they are.
    WriteBytes(folder / "Film.2019.1080p.eng.srt", "mine");
    // Both targets now exist, so the whole run is refused: file-error status, no TSV rows at all,
    // and the file the user replaced still reads "mine".
    run = RunCliWith({"unpack", archive, "--video", video});
    EXPECT_EQ(run.status, kCliFileError);
    EXPECT_TRUE(ParseTsv(run.out).rows.empty());
    EXPECT_NE(run.err.find("exists (nothing is replaced)"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(folder / "Film.2019.1080p.eng.srt"), "mine");
}

TEST(UnpackCli, HostileAndBrokenArchivesSayWhy)
{
    ScratchFolder folder;
    const std::string hostile = folder / "hostile.tar";
    // Three entries in one pax tar: one path climbing out of the target folder, one symbolic link,
    // and one name carrying the terminal control bytes ESC and BEL.
    WriteArchive(hostile, "pax",
                 {{"../evil.srt", kSrt},
                  {"link.srt", "", FixtureEntry::Kind::Symlink, "/etc/passwd"},
                  {"\x1B]0;title\x07.srt", kSrt}});
    const CliResult run = RunCliWith({"unpack", hostile, "-d", folder / "out"});
    EXPECT_EQ(run.status, kCliFileError);
    EXPECT_NE(run.err.find("../evil.srt: its path leads out of the folder"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("link.srt: it is a link"), std::string::npos) << run.err;
    // The terminal sees no control a name carries.
    EXPECT_EQ(run.out.find('\x1B'), std::string::npos);
    EXPECT_EQ(run.err.find('\x1B'), std::string::npos);
    // Only the third entry is written, with ESC and BEL removed from its name; nothing lands
    // beside "out", and no link is made.
    EXPECT_EQ(folder.contents(), (std::vector<std::string>{"hostile.tar", "out", "out/]0;title.srt"}));

    // Every case overwrites the same case.rar and unpacks into "cases"; `says` is both the text
    // expected in stderr and the label printed when the status differs.
    const struct {
        std::string bytes;
        int status;
        const char* says;
    } cases[] = {
        {"<html></html>", kCliFileError, "is no archive velmora-cli reads"},
        {StoredRar4({{"readme.txt", "x"}}), kCliNothingFound, "no subtitle in"},
        {StoredRar4({{"a.srt", kSrt}}).substr(0, 60), kCliFileError, "damaged"},
        // Damaged past its one subtitle: the subtitle is written, and the damage told.
        {[] {
             // A 100-byte readme after the subtitle, cut by 20 bytes, is damaged, while the
             // subtitle before it is still whole.
             const std::string rar = StoredRar4({{"a.srt", kSrt}, {"readme.txt", std::string(100, 'x')}});
             return rar.substr(0, rar.size() - 20);
         }(),
         kCliFound, "the archive is damaged at readme.txt"},
    };
    for (const auto& c : cases) {
        WriteBytes(folder / "case.rar", c.bytes);
        const CliResult result = RunCliWith({"unpack", folder / "case.rar", "-d", folder / "cases"});
        EXPECT_EQ(result.status, c.status) << c.says;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
}

TEST(UnpackCli, OptionsOutOfPlaceAreUsageErrors)
{
    // Each line must be a usage error: no archive, two archives, -d together with --video, a video
    // that does not exist, options given to commands that do not take them, --video without
    // --unpack, and --unpack with "-" as the output.
    for (const std::vector<std::string>& words :
         std::vector<std::vector<std::string>>{{"unpack"},
                                               {"unpack", "a.zip", "b.zip"},
                                               {"unpack", "a.zip", "-d", "x", "--video", "/etc/hostname"},
                                               {"unpack", "a.zip", "--video", "/no/such/video.mkv"},
                                               {"home", "--keep-encoding"},
                                               {"search", "x", "-d", "dir"},
                                               {"subtitle", "1", "-o", "a.rar", "--video", "v.mkv"},
                                               {"home", "--unpack"},
                                               {"subtitle", "1", "-o", "-", "--unpack"}})
        EXPECT_EQ(RunCliWith(words).status, kCliUsage) << words.back();
}

TEST(UnpackCli, SubtitleDownloadsAndUnpacksInOneStep)
{
    // The demo site serves subtitle 310101 locally; --subtitle-host points the CLI at it.
    DemoSite demo;
    ASSERT_TRUE(demo.start());
    ScratchFolder folder;
    const std::string video = folder / "沙漠里的钢琴.mkv";
    WriteBytes(video, "video");
    const CliResult run = RunCliWith(
        {"--subtitle-host", demo.host(), "subtitle", "310101", "-o", folder / "a.rar", "--unpack", "--video", video});
    EXPECT_EQ(run.status, kCliFound) << run.err;
    const Tsv tsv = ParseTsv(run.out);
    ASSERT_EQ(tsv.rows.size(), 1u);
    EXPECT_EQ(tsv.rows[0][0], folder / "沙漠里的钢琴.chs-eng.srt");
    EXPECT_EQ(folder.contents(), (std::vector<std::string>{"a.rar", "沙漠里的钢琴.chs-eng.srt", "沙漠里的钢琴.mkv"}));
}

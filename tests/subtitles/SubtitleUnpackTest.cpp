// Subtitle archives of every kind the program reads, listed and unpacked; the
// hostile ones refused with their reason, the disk outside the target left
// untouched.
#include "subtitles/SubtitleUnpack.h"
#include "net/InetFetch.h"
#include "subtitles/SubtitleArchive.h"
#include "support/ArchiveFixtures.h"
#include "text/Encodings.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <sys/stat.h>

namespace {

using Kind = FixtureEntry::Kind;

// These are the fixed contents compared byte for byte after unpacking: one SRT cue and an ASS
// header.
const std::string kSrt = "1\r\n00:00:01,000 --> 00:00:02,000\r\nHello\r\n";
const std::string kAss = "[Script Info]\r\nTitle: x\r\n";

// The archive of `kind` holding `entries`, written as `folder`/name.
std::string MakeArchive(const ScratchFolder& folder, const std::string& kind, const std::vector<FixtureEntry>& entries)
{
    // RAR archives are assembled from bytes by the fixture builders, while the other kinds go
    // through WriteArchive with its own format name. "pax" plus the trailing true gives the
    // gzipped tar.
    const std::string path = folder / ("subs." + kind);
    if (kind == "rar")
        WriteBytes(path, StoredRar4(entries));
    else if (kind == "rar5")
        WriteBytes(path, StoredRar5(entries));
    else if (kind == "zip")
        WriteArchive(path, "zip", entries);
    else if (kind == "7z")
        WriteArchive(path, "7zip", entries);
    else if (kind == "tar.gz")
        WriteArchive(path, "pax", entries, {}, {}, true);
    // An unknown kind writes nothing but still returns the path.
    return path;
}

// A listing failure marks the test failed, but the filter still runs on whatever entries were
// listed.
std::vector<ArchiveEntry> Subtitles(const std::string& archive)
{
    const ArchiveListing listing = ListArchive(archive);
    EXPECT_FALSE(listing.problem.failed()) << listing.problem.detail;
    return SubtitleEntries(listing);
}

// The same limits bound both the listing and the unpacking.
UnpackReport UnpackAllBeside(const std::string& archive, const std::string& folder, bool keepEncoding = false,
                             const UnpackLimits& limits = {})
{
    // Listing, filtering, planning and unpacking run in that order, each taking the previous
    // step's result.
    return UnpackSubtitles(archive, PlanUnpack(SubtitleEntries(ListArchive(archive, limits)), folder), keepEncoding,
                           limits);
}

}  // namespace

TEST(SubtitleUnpack, EveryKindListsItsSubtitlesAndUnpacksThemBeside)
{
    // Each kind gets a fresh ScratchFolder, so the contents check sees only that kind's files.
    for (const std::string kind : {"zip", "7z", "tar.gz", "rar", "rar5"}) {
        SCOPED_TRACE(kind);
        ScratchFolder folder;
        const std::string archive = MakeArchive(folder, kind,
                                                {{"readme.txt", "not a subtitle"},
                                                 {"Film", "", Kind::Folder},
                                                 {"Film/Film.chs.srt", kSrt},
                                                 {"Film.eng.ass", kAss}});
        const std::vector<ArchiveEntry> subtitles = Subtitles(archive);
        // readme.txt and the folder entry are dropped, leaving the two subtitles in archive order.
        ASSERT_EQ(subtitles.size(), 2u);
        EXPECT_EQ(subtitles[0].name, "Film/Film.chs.srt");
        EXPECT_EQ(subtitles[0].language, SubtitleLanguage::Simplified);
        // The reported size is the uncompressed length.
        EXPECT_EQ(subtitles[0].size, static_cast<int64_t>(kSrt.size()));
        EXPECT_EQ(subtitles[1].language, SubtitleLanguage::English);

        const UnpackReport report = UnpackAllBeside(archive, folder.path());
        EXPECT_FALSE(report.problem.failed()) << report.problem.detail;
        EXPECT_EQ(report.written(), 2);
        // The nested entry is written flat, with its directory folded into the name, so no "Film"
        // folder appears.
        EXPECT_EQ(ReadBytes(folder / "Film_Film.chs.srt"), kSrt);
        EXPECT_EQ(ReadBytes(folder / "Film.eng.ass"), kAss);
        // The expected contents are sorted names, and the archive itself is the only other file.
        EXPECT_EQ(folder.contents(), (std::vector<std::string>{"Film.eng.ass", "Film_Film.chs.srt", "subs." + kind}));
    }
}

TEST(SubtitleUnpack, ChineseNamesReadInTheirArchivesEncodingInAnyLocale)
{
    ScratchFolder folder;
    // RAR 4 without its Unicode flag and ZIP without its UTF-8 flag store the
    // system's code page; RAR 5 and 7z store Unicode.
    const std::string gbkName = Utf8ToGbk("简体/电影.srt");
    // The same GBK-encoded path goes into RAR 4 and ZIP, and the UTF-8 path into RAR 5, 7z and
    // ZIP.
    WriteBytes(folder / "gbk.rar", StoredRar4({{gbkName, kSrt}}));
    WriteArchive(folder / "gbk.zip", "zip", {{gbkName, kSrt}});
    WriteBytes(folder / "utf8.rar", StoredRar5({{"简体/电影.srt", kSrt}}));
    WriteArchive(folder / "utf8.7z", "7zip", {{"简体/电影.srt", kSrt}});
    WriteArchive(folder / "utf8.zip", "zip", {{"简体/电影.srt", kSrt}});
    // The string is copied, since a later setlocale call may overwrite the one returned; the copy
    // restores the process-wide locale at the end.
    const std::string before = setlocale(LC_ALL, nullptr);
    for (const char* locale : {"C", "C.UTF-8"}) {
        // A locale this system cannot set is skipped rather than failed.
        if (!setlocale(LC_ALL, locale))
            continue;
        for (const char* archive : {"gbk.rar", "gbk.zip", "utf8.rar", "utf8.7z", "utf8.zip"}) {
            SCOPED_TRACE(std::string(locale) + " " + archive);
            const std::vector<ArchiveEntry> subtitles = Subtitles(folder / archive);
            ASSERT_EQ(subtitles.size(), 1u);
            // Whatever the stored encoding and the current locale, the name comes back as UTF-8
            // and flattened for writing.
            EXPECT_EQ(subtitles[0].name, "简体/电影.srt");
            EXPECT_EQ(subtitles[0].language, SubtitleLanguage::Simplified);
            EXPECT_EQ(subtitles[0].fileName, "简体_电影.srt");
        }
    }
    setlocale(LC_ALL, before.c_str());
}

TEST(SubtitleUnpack, HostileEntriesAreRefusedAndTheDiskOutsideIsUntouched)
{
    // Each hostile entry pairs with the refusal it must get.
    const struct {
        const char* what;
        FixtureEntry entry;
        EntryRefusal refusal;
    } cases[] = {
        {"absolute", {"/tmp/velmora-evil.srt", kSrt}, EntryRefusal::AbsolutePath},
        {"parent", {"../outside/evil.srt", kSrt}, EntryRefusal::ParentStep},
        {"deep parent", {"a/../../outside/evil.srt", kSrt}, EntryRefusal::ParentStep},
        {"symbolic link", {"evil.srt", "", Kind::Symlink, "../outside/victim.srt"}, EntryRefusal::Link},
        {"hard link", {"evil.srt", "", Kind::Hardlink, "../outside/victim.srt"}, EntryRefusal::Link},
        {"device", {"evil.srt", "", Kind::Device}, EntryRefusal::Device},
        {"pipe", {"evil.srt", "", Kind::Fifo}, EntryRefusal::Device},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch;
        // target and outside are siblings, so "../outside/victim.srt" seen from target reaches the
        // victim file.
        mkdir((scratch / "target").c_str(), 0755);
        mkdir((scratch / "outside").c_str(), 0755);
        WriteBytes(scratch / "outside/victim.srt", "victim");
        const std::string archive = scratch / "hostile.tar";
        // The hostile entry comes first and a good one follows, so a refusal must not stop the
        // rest.
        WriteArchive(archive, "pax", {c.entry, {"good.srt", kSrt}});

        const std::vector<ArchiveEntry> subtitles = Subtitles(archive);
        // A refused entry is still listed, with its reason, instead of being left out.
        ASSERT_EQ(subtitles.size(), 2u);
        EXPECT_EQ(subtitles[0].refusal, c.refusal);
        const UnpackReport report = UnpackSubtitles(archive, PlanUnpack(subtitles, scratch / "target"));
        ASSERT_EQ(report.files.size(), 2u);
        EXPECT_EQ(report.files[0].outcome, UnpackOutcome::Refused);
        EXPECT_EQ(report.files[0].refusal, c.refusal);
        EXPECT_EQ(report.files[1].outcome, UnpackOutcome::Written);
        // The exact contents show nothing appeared beside the good file, and the victim is not
        // replaced by a link.
        EXPECT_EQ(scratch.contents(), (std::vector<std::string>{"hostile.tar", "outside", "outside/victim.srt",
                                                                "target", "target/good.srt"}));
        EXPECT_EQ(ReadBytes(scratch / "outside/victim.srt"), "victim");
        struct stat outside {};
        // lstat is used so that a link left at the absolute path would also be found.
        EXPECT_NE(lstat("/tmp/velmora-evil.srt", &outside), 0);
    }
}

TEST(SubtitleUnpack, AnEncryptedEntryIsReportedNotWritten)
{
    ScratchFolder folder;
    const std::string archive = folder / "locked.zip";
    // The entry is encrypted with ZipCrypto under a password, so it is flagged at listing time.
    WriteArchive(archive, "zip", {{"secret.chs.srt", kSrt}}, "zip:encryption=zipcrypt", "password");
    const std::vector<ArchiveEntry> subtitles = Subtitles(archive);
    ASSERT_EQ(subtitles.size(), 1u);
    EXPECT_EQ(subtitles[0].refusal, EntryRefusal::Encrypted);
    const UnpackReport report = UnpackSubtitles(archive, PlanUnpack(subtitles, folder.path()));
    EXPECT_EQ(report.files[0].outcome, UnpackOutcome::Refused);
    EXPECT_EQ(report.files[0].refusal, EntryRefusal::Encrypted);
    // Only the archive remains: a refused entry leaves no empty or partial file.
    EXPECT_EQ(folder.contents(), std::vector<std::string>{"locked.zip"});
}

TEST(SubtitleUnpack, ADamagedArchiveNamesTheEntryItFailedOn)
{
    ScratchFolder folder;
    std::string rar = StoredRar4({{"first.srt", kSrt}, {"second.srt", kSrt + "more text"}});
    // Cut short in the middle of the second file's data.
    rar.resize(rar.rfind("more text"));
    const std::string archive = folder / "damaged.rar";
    WriteBytes(archive, rar);
    const UnpackReport report = UnpackAllBeside(archive, folder.path());
    EXPECT_EQ(report.problem.fault, ArchiveFault::Damaged);
    EXPECT_EQ(report.problem.entry, "second.srt");
    EXPECT_EQ(report.files[0].outcome, UnpackOutcome::Written);
    // The entry after the failure point is reported NotReached, not failed, and the first file
    // stays written.
    EXPECT_EQ(report.files[1].outcome, UnpackOutcome::NotReached);
    EXPECT_EQ(folder.contents(), (std::vector<std::string>{"damaged.rar", "first.srt"}));

    const std::string notArchive = folder / "page.rar";
    WriteBytes(notArchive, "<html>no archive</html>");
    // Bytes that are no archive and a path that cannot be opened get separate faults.
    EXPECT_EQ(ListArchive(notArchive).problem.fault, ArchiveFault::NotAnArchive);
    EXPECT_EQ(ListArchive(folder / "missing.rar").problem.fault, ArchiveFault::CannotOpen);
}

TEST(SubtitleUnpack, BombsStopTheExtractionWithTheirReason)
{
    ScratchFolder folder;
    // Ten MiB of zeros pack into a few KiB: far past 1:200.
    const std::string zeros = folder / "zeros.zip";
    // 10 << 20 is 10,485,760 bytes of zeros.
    WriteArchive(zeros, "zip", {{"bomb.srt", std::string(10 << 20, '\0')}});
    UnpackReport report = UnpackAllBeside(zeros, folder.path());
    EXPECT_EQ(report.problem.fault, ArchiveFault::RatioTooHigh);
    EXPECT_EQ(report.problem.entry, "bomb.srt");

    // Past the total: the files before it stay, the one that crossed it is not written.
    std::string noise;
    // Each entry is 3000 bytes of noise. With the total at 7000, a and b bring 6000 and c would
    // bring 9000, so c crosses the limit.
    for (int i = 0; i < 3000; ++i)
        noise += static_cast<char>((i * 7919 + 13) % 251);
    const std::string many = folder / "many.7z";
    WriteArchive(many, "7zip", {{"a.srt", noise}, {"b.srt", noise}, {"c.srt", noise}});
    UnpackLimits small;
    small.total = 7000;
    report = UnpackAllBeside(many, folder.path(), false, small);
    EXPECT_EQ(report.problem.fault, ArchiveFault::TotalTooLarge);
    EXPECT_EQ(report.problem.entry, "c.srt");
    EXPECT_EQ(report.written(), 2);

    // Entries that say they hold far more than the total stop the listing:
    // passing them may mean unpacking them.
    small = {};
    // Against a total of 2000, the declared sizes add up to 3000, 6000 and 9000; the expected
    // fault names c.srt.
    small.total = 2000;
    const ArchiveListing huge = ListArchive(many, small);
    EXPECT_EQ(huge.problem.fault, ArchiveFault::TotalTooLarge);
    EXPECT_EQ(huge.problem.entry, "c.srt");

    // An entry that says it is too large is refused at once.
    small = {};
    // Every entry's 3000 bytes exceed 2000; the listing still holds all three, and the first is
    // marked TooLarge.
    small.entry = 2000;
    const ArchiveListing listing = ListArchive(many, small);
    ASSERT_EQ(listing.entries.size(), 3u);
    EXPECT_EQ(listing.entries[0].refusal, EntryRefusal::TooLarge);
    // Listing wrote nothing, and the ratio stop left no bomb.srt; only a.srt and b.srt from the
    // total run remain.
    EXPECT_EQ(folder.contents(), (std::vector<std::string>{"a.srt", "b.srt", "many.7z", "zeros.zip"}));
}

TEST(SubtitleUnpack, NamedAfterTheVideoWithoutReplacingWhatIsThere)
{
    ScratchFolder folder;
    // All five entries sit in the directory x, which disappears from the names planned after the
    // video.
    const std::string archive = MakeArchive(folder, "zip",
                                            {{"x/Film.chs.srt", kSrt},
                                             {"x/Film.cht.srt", kSrt + "2"},
                                             {"x/Film.chs.idx", "idx"},
                                             {"x/Film.chs.sub", std::string("\0\0\x01\xBA", 4)},
                                             {"x/another.chs.srt", kSrt + "3"}});
    const std::string video = folder / "Film.2019.1080p.mkv";
    WriteBytes(video, "video");
    // This file already holds the name the cht subtitle will be planned for.
    WriteBytes(folder / "Film.2019.1080p.cht.srt", "mine");
    // The second chs srt would take the first one's name, so it gets a "-2" before its language
    // part.
    std::vector<UnpackItem> items = PlanUnpackForVideo(Subtitles(archive), video);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].fileName, "Film.2019.1080p.chs.srt");
    EXPECT_EQ(items[1].fileName, "Film.2019.1080p.cht.srt");
    EXPECT_EQ(items[2].fileName, "Film.2019.1080p.chs.idx");
    EXPECT_EQ(items[3].fileName, "Film.2019.1080p.chs.sub");
    EXPECT_EQ(items[4].fileName, "Film.2019.1080p.chs-2.srt");
    // UnpackTargetExists checks the disk for the planned name.
    EXPECT_FALSE(UnpackTargetExists(items[0]));
    EXPECT_TRUE(UnpackTargetExists(items[1]));

    UnpackReport report = UnpackSubtitles(archive, items);
    // An existing target is kept and reported Exists unless the item allows replacing it.
    EXPECT_EQ(report.files[1].outcome, UnpackOutcome::Exists);
    EXPECT_EQ(ReadBytes(folder / "Film.2019.1080p.cht.srt"), "mine");
    EXPECT_EQ(ReadBytes(folder / "Film.2019.1080p.chs.srt"), kSrt);
    EXPECT_EQ(ReadBytes(folder / "Film.2019.1080p.chs.sub"), std::string("\0\0\x01\xBA", 4));

    // Once the caller agreed, the file is replaced; the ones already there are still kept.
    items[1].mayReplace = true;
    report = UnpackSubtitles(archive, items);
    EXPECT_EQ(report.files[1].outcome, UnpackOutcome::Written);
    EXPECT_EQ(report.files[0].outcome, UnpackOutcome::Exists);
    EXPECT_EQ(ReadBytes(folder / "Film.2019.1080p.cht.srt"), kSrt + "2");
    // No temporary file left behind.
    EXPECT_EQ(folder.contents(),
              (std::vector<std::string>{"Film.2019.1080p.chs-2.srt", "Film.2019.1080p.chs.idx",
                                        "Film.2019.1080p.chs.srt", "Film.2019.1080p.chs.sub", "Film.2019.1080p.cht.srt",
                                        "Film.2019.1080p.mkv", "subs.zip"}));
}

TEST(SubtitleUnpack, TextSubtitlesAreWrittenAsUtf8UnlessKept)
{
    ScratchFolder folder;
    // These are the same sentences as the encoding test, written as one cue, then stored as GBK.
    const std::string utf8 = "1\r\n00:00:01,000 --> 00:00:02,000\r\n我们今天晚上去哪里吃饭？你还记得那个下雨的夏天吗？"
                             "这件事情我从来没有告诉过别人。他们说火车明天早上才会到达。\r\n";
    const std::string gbk = Utf8ToGbk(utf8);
    // The .idx entry carries the same GBK bytes, which must stay as they are.
    const std::string archive = MakeArchive(folder, "zip", {{"gbk.srt", gbk}, {"gbk.idx", gbk}});
    mkdir((folder / "converted").c_str(), 0755);
    mkdir((folder / "kept").c_str(), 0755);
    UnpackReport report = UnpackAllBeside(archive, folder / "converted");
    // GBK bytes are reported under the name GB18030.
    EXPECT_TRUE(report.files[0].converted);
    EXPECT_EQ(report.files[0].encoding, "GB18030");
    EXPECT_EQ(ReadBytes(folder / "converted/gbk.srt"), utf8);
    EXPECT_EQ(ReadBytes(folder / "converted/gbk.idx"), gbk);  // not a text subtitle: as it is
    // keepEncoding true writes the entry's bytes unchanged and reports no conversion.
    report = UnpackAllBeside(archive, folder / "kept", true);
    EXPECT_FALSE(report.files[0].converted);
    EXPECT_EQ(ReadBytes(folder / "kept/gbk.srt"), gbk);
}

TEST(SubtitleUnpack, ACancelledRunWritesNothingAndAMissingFolderFails)
{
    ScratchFolder folder;
    const std::string archive = MakeArchive(folder, "zip", {{"a.srt", kSrt}});
    const std::vector<UnpackItem> items = PlanUnpack(Subtitles(archive), folder.path());
    {
        // The token is cancelled before the scope installs it, so the unpack sees the cancel from
        // its start; the scope ends with the block.
        auto token = std::make_shared<FetchCancel>();
        token->cancel();
        FetchCancelScope scope(token);
        EXPECT_EQ(UnpackSubtitles(archive, items).problem.fault, ArchiveFault::Cancelled);
    }
    EXPECT_EQ(folder.contents(), std::vector<std::string>{"subs.zip"});

    // The plan for a folder that does not exist is still made; the failure shows up per file as
    // WriteFailed with a detail.
    const UnpackReport report = UnpackSubtitles(archive, PlanUnpack(Subtitles(archive), folder / "missing"));
    EXPECT_EQ(report.files[0].outcome, UnpackOutcome::WriteFailed);
    EXPECT_FALSE(report.files[0].detail.empty());
}

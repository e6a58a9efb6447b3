// What a subtitle's name tells: the kinds, the language hint, the name beside a video.
#include "subtitles/SubtitleNames.h"
#include "subtitles/ArchiveReader.h"

#include <gtest/gtest.h>

TEST(SubtitleNames, TheSubtitleKindsInAnyLetterCase)
{
    // The extension is matched in any letter case and the directory part is ignored; both halves
    // of an idx/sub pair count.
    for (const char* name : {"a.srt", "dir/b.ASS", "c.ssa", "d.sub", "d.idx", "e.Sup", "f.vtt"})
        EXPECT_TRUE(IsSubtitleName(name)) << name;
    // Only the last extension counts: "a.srt.exe" and "a.srtx" fail. A bare "srt", a trailing
    // slash or "srt" used as a directory also fails.
    for (const char* name : {"a.txt", "srt", "a.srt.exe", "a.srt/", "readme", "a.srtx", "srt/readme"})
        EXPECT_FALSE(IsSubtitleName(name)) << name;
}

TEST(SubtitleNames, LanguageHintsReadWholeWordsAndChineseMarks)
{
    // Each name pairs with the language hint LanguageOfName must read from it.
    const struct {
        const char* name;
        SubtitleLanguage language;
    } cases[] = {
        {"Film.2019.chs.srt", SubtitleLanguage::Simplified},
        {"Film.2019.SC.ass", SubtitleLanguage::Simplified},
        {"简体/Film.srt", SubtitleLanguage::Simplified},
        {"Film.简体中文.srt", SubtitleLanguage::Simplified},
        {"Film.cht.srt", SubtitleLanguage::Traditional},
        {"Film.TC.srt", SubtitleLanguage::Traditional},
        {"Film.繁体.ass", SubtitleLanguage::Traditional},
        {"Film.eng.srt", SubtitleLanguage::English},
        {"Film.英文.srt", SubtitleLanguage::English},
        {"Film.chs&eng.srt", SubtitleLanguage::Bilingual},
        {"Film.双语.ass", SubtitleLanguage::Bilingual},
        {"Film.中英.ass", SubtitleLanguage::Bilingual},
        {"Film.Bilingual.srt", SubtitleLanguage::Bilingual},
        // Letters inside a longer word are no hint.
        {"Matches.Teach.srt", SubtitleLanguage::Unknown},
        {"Scene.Tcp.Engine.srt", SubtitleLanguage::Unknown},
        {"Film.2019.srt", SubtitleLanguage::Unknown},
    };
    // A hint may come from a directory part, as in "简体/Film.srt". "chs&eng" holds a simplified and
    // an English mark and reads as Bilingual.
    for (const auto& c : cases)
        EXPECT_EQ(LanguageOfName(c.name), c.language) << c.name;
}

TEST(SubtitleNames, NamedAfterTheVideoWithLanguageAndExtension)
{
    // The video's own extension is replaced, and the hint goes between stem and new extension.
    // Unknown adds no part, Bilingual writes "chs-eng", and a name without an extension keeps its
    // whole stem.
    EXPECT_EQ(NameAfterVideo("Film.2019.1080p.mkv", SubtitleLanguage::Simplified, "srt"), "Film.2019.1080p.chs.srt");
    EXPECT_EQ(NameAfterVideo("Film.mp4", SubtitleLanguage::Unknown, "ass"), "Film.ass");
    EXPECT_EQ(NameAfterVideo("电影.mkv", SubtitleLanguage::Bilingual, "ass"), "电影.chs-eng.ass");
    EXPECT_EQ(NameAfterVideo("Film", SubtitleLanguage::Traditional, "idx"), "Film.cht.idx");
    // Made safe as a downloaded name: no separator, no hidden file.
    EXPECT_EQ(NameAfterVideo(".Film:x.mkv", SubtitleLanguage::English, "srt"), "Film_x.eng.srt");
}

TEST(SubtitleNames, PathsThatLeaveTheFolderAreRefused)
{
    // Each path pairs with the refusal PathRefusal must give it.
    const struct {
        const char* path;
        EntryRefusal refusal;
    } cases[] = {
        {"/etc/passwd.srt", EntryRefusal::AbsolutePath},
        {"\\windows\\x.srt", EntryRefusal::AbsolutePath},
        {"C:x.srt", EntryRefusal::AbsolutePath},
        {"../x.srt", EntryRefusal::ParentStep},
        {"a/../../x.srt", EntryRefusal::ParentStep},
        {"a\\..\\x.srt", EntryRefusal::ParentStep},
        {"a/..", EntryRefusal::ParentStep},
        {"a/..b.srt", EntryRefusal::None},
        {"./a/x.srt", EntryRefusal::None},
        {"", EntryRefusal::NoName},
    };
    // A backslash is a separator just like a slash, and "C:" counts as absolute even with no
    // separator after it. ".." refuses only as a whole component ("..b.srt" passes), while "./"
    // passes and an empty path is NoName.
    for (const auto& c : cases)
        EXPECT_EQ(PathRefusal(c.path), c.refusal) << c.path;
}

TEST(SubtitleNames, AnEntrysPathBecomesOneSafeName)
{
    // Directory parts are joined with '_'. Empty and "." components vanish ("./a//b\\c.ass" gives
    // "a_b_c.ass"), and the escape byte 0x1B becomes a space.
    EXPECT_EQ(EntryFileName("Film.chs.srt"), "Film.chs.srt");
    EXPECT_EQ(EntryFileName("简体/Film.srt"), "简体_Film.srt");
    EXPECT_EQ(EntryFileName("./a//b\\c.ass"), "a_b_c.ass");
    EXPECT_EQ(EntryFileName("a/\x1B[31mred.srt"), "a_ [31mred.srt");
    // A path without an extension yields an empty name.
    EXPECT_EQ(EntryFileName("noextension"), "");
}

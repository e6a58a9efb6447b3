// Titles as a person reads them: the site's markup gone, its entities decoded,
// everything else kept, GBK double-byte characters never split.
#include "catalogue/pages/PlainTitle.h"

#include "text/Encodings.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    std::string siteTitle;  // UTF-8, converted to GBK
    std::string plain;      // UTF-8
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class PlainTitleCases : public testing::TestWithParam<Case> {};

TEST_P(PlainTitleCases, GivesTheReadableTitle)
{
    EXPECT_EQ(GbkToUtf8(PlainTitle(Utf8ToGbk(GetParam().siteTitle))), GetParam().plain);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, PlainTitleCases,
    testing::Values(
        Case{"HomePageHighlight", R"(<font color="#CC0000">星河拾荒者</font>)", "星河拾荒者"},
        Case{"PlainTitleUnchanged", "沙漠里的钢琴 A Piano in the Desert (2017)",
             "沙漠里的钢琴 A Piano in the Desert (2017)"},
        Case{"UpperCaseTagsAndNesting", "<B><FONT COLOR=red>雾港</FONT>来信</B>", "雾港来信"},
        Case{"QuotedGreaterThanInsideATag", R"(<span title="a>b">午夜</span>列车)", "午夜列车"},
        Case{"SingleQuotedAttribute", "<font color='red'>夜</font>航", "夜航"},
        Case{"Comment", "<!-- hot -->纸飞机", "纸飞机"},
        Case{"NamedEntities", "Tom &amp; Jerry &lt;3&gt; &quot;猫&quot; &apos;鼠&apos;", "Tom & Jerry <3> \"猫\" '鼠'"},
        Case{"NonBreakingSpaceIsASpace", "星河&nbsp;拾荒者", "星河 拾荒者"},
        Case{"NumericEntities", "&#26143;&#x6CB3;&#X62FE;荒者", "星河拾荒者"},
        Case{"EntityOfACharacterGbkLacksStaysWhole", "A&#x1F600;B", "A😀B"},
        Case{"EscapedMarkupStaysAsText", "&lt;b&gt;粗体&lt;/b&gt;", "<b>粗体</b>"},
        Case{"UnknownOrBrokenEntitiesStay", "R&D &bogus; &#; &#xZZ; &#0; & 1", "R&D &bogus; &#; &#xZZ; &#0; & 1"},
        Case{"LessThanThatStartsNoTag", "1 < 2 <3", "1 < 2 <3"},
        Case{"UnclosedTagStaysAsText", "片名 <font color=", "片名 <font color="},
        Case{"LineBreaksAndTabsBecomeSpaces", "\r\n  雾港\t来信\r\n", "雾港 来信"},
        Case{"FullWidthSpacesTrimmed", "　<b>青瓦巷</b>　", "青瓦巷"},
        Case{"OnlyMarkup", "<font color=\"red\"></font>", ""}, Case{"Empty", "", ""}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(PlainTitle, NeverTakesATrailByteForMarkup)
{
    // GBK trail bytes go up to 0xFE and include "@".."~": a double-byte
    // character whose second byte is "|" or "`" must come through whole, and a
    // title ending in a lone lead byte is kept as it is.
    const Text title = std::string("\x81\x7C") + "<b>x</b>" + "\x81\x60" + "\xB0";
    EXPECT_EQ(PlainTitle(title), std::string("\x81\x7C") + "x" + "\x81\x60" + "\xB0");
}

}  // namespace

// The name a save dialog proposes for whatever title a site sends: a file of
// the right type in the folder the dialog shows, that any disk can hold.
TEST(FileNameOfTitle, IsASafeNameEndingInTheExtension)
{
    struct NameCase {
        const char* title;  // UTF-8, converted to GBK
        const char* extension;
        std::string name;  // UTF-8; empty: no name is proposed
    };
    const NameCase cases[] = {
        {"雾港来信", "torrent", "雾港来信.torrent"},
        {"<font color=\"#CC0000\">星河/拾荒者</font> A &amp; B", "torrent", "星河_拾荒者 A & B.torrent"},
        // A hidden file in the home folder that a login shell runs.
        {".bash_login", "torrent", "bash_login.torrent"},
        {"../../.bashrc", "torrent", "_.._.bashrc.torrent"},
        {"..", "torrent", ""},
        {"~root", "torrent", "root.torrent"},
        {"-rf --no-preserve-root", "torrent", "rf --no-preserve-root.torrent"},
        {" . -~.x", "torrent", "x.torrent"},
        // A dot in the title is no extension.
        {"The.Matrix.1999.1080p", "torrent", "The.Matrix.1999.1080p.torrent"},
        {"film.desktop", "torrent", "film.desktop.torrent"},
        {"film.TORRENT", "torrent", "film.torrent"},
        {"字幕.rar", "rar", "字幕.rar"},
        {"AC/DC a\\b", "torrent", "AC_DC a_b.torrent"},
        {"Who? Me: \"A|B\" <3>*", "torrent", "Who_ Me_ _A_B_ _3__.torrent"},
        // Terminal escapes and other controls become spaces.
        {"雾港\x1b[31m来信\x07\x7f尾", "torrent", "雾港 [31m来信  尾.torrent"},
        // Names that are devices on Windows, with any extension.
        {"CON", "torrent", "_CON.torrent"},
        {"nul.part1", "torrent", "_nul.part1.torrent"},
        {"Lpt9 .x", "rar", "_Lpt9 .x.rar"},
        {"com0", "torrent", "_com0.torrent"},
        {"COM10", "torrent", "COM10.torrent"},
        {"CONSOLE", "torrent", "CONSOLE.torrent"},
        // Windows drops dots and spaces at a name's end.
        {"片名. . ", "torrent", "片名.torrent"},
        {"", "torrent", ""},
        // Characters code page 936 lacks stay whole; order controls go.
        {"한국영화 😀 Jörg Muñoz Façade 𠀀", "torrent", "한국영화 😀 Jörg Muñoz Façade 𠀀.torrent"},
        {"\u202Egpj.exe\u2066x\u200F", "torrent", "gpj.exex.torrent"},
        {"&#54620;&#xAD6D;", "torrent", "한국.torrent"},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(GbkToUtf8(FileNameOfTitle(Utf8ToGbk(c.title), c.extension)), c.name) << c.title;
}

TEST(FileNameOfTitle, IsCutBetweenCharactersToTwoHundredFiftyFiveBytes)
{
    struct LengthCase {
        const char* what;
        std::string title;  // UTF-8
        std::string name;   // UTF-8
    };
    std::string cjk;
    for (int i = 0; i < 85; ++i)
        cjk += "星";  // 85 x 3 bytes: 263 with ".torrent"
    const LengthCase cases[] = {
        {"CJK", cjk, cjk.substr(0, 82 * 3) + ".torrent"},
        {"ASCII", std::string(300, 'a'), std::string(247, 'a') + ".torrent"},
        {"a dot where the cut falls", std::string(246, 'a') + "." + std::string(9, 'b'),
         std::string(246, 'a') + ".torrent"},
        {"just fits", std::string(247, 'a'), std::string(247, 'a') + ".torrent"},
    };
    for (const LengthCase& c : cases)
        EXPECT_EQ(GbkToUtf8(FileNameOfTitle(Utf8ToGbk(c.title), "torrent")), c.name) << c.what;
}

// Characters code page 936 cannot carry, as a title in UTF-16 may.
TEST(SafeFileName, DropsBidiControlsAndNeverSplitsACharacter)
{
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"\u202Egpj.exe", u"gpj.exe.torrent"},
        {u"a\u2066b\u2069c\u200Fd\u061Ce\u202Af", u"abcdef.torrent"},
        {u"a\u0085b\u2028c\u009Bd", u"a b c d.torrent"},
        {u"COM\u00B9", u"_COM\u00B9.torrent"},
    };
    for (const auto& [title, name] : cases)
        EXPECT_EQ(SafeFileName(title, u"torrent"), name);

    // 4-byte characters: 61 fit in the 247 bytes before ".torrent".
    std::u16string faces;
    for (int i = 0; i < 70; ++i)
        faces += u"\U0001F600";
    EXPECT_EQ(SafeFileName(faces, u"torrent"), faces.substr(0, 61 * 2) + u".torrent");
}

// Titles as a person reads them: the site's markup gone, its entities decoded,
// everything else kept, GBK double-byte characters never split.
#include "catalogue/pages/PlainTitle.h"

#include "web/Encodings.h"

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
        Case{"NamedEntities", "Tom &amp; Jerry &lt;3&gt; &quot;猫&quot; &apos;鼠&apos;",
             "Tom & Jerry <3> \"猫\" '鼠'"},
        Case{"NonBreakingSpaceIsASpace", "星河&nbsp;拾荒者", "星河 拾荒者"},
        Case{"NumericEntities", "&#26143;&#x6CB3;&#X62FE;荒者", "星河拾荒者"},
        Case{"EntityOfACharacterGbkLacksIsAQuestionMark", "A&#x1F600;B", "A?B"},
        Case{"EscapedMarkupStaysAsText", "&lt;b&gt;粗体&lt;/b&gt;", "<b>粗体</b>"},
        Case{"UnknownOrBrokenEntitiesStay", "R&D &bogus; &#; &#xZZ; &#0; & 1", "R&D &bogus; &#; &#xZZ; &#0; & 1"},
        Case{"LessThanThatStartsNoTag", "1 < 2 <3", "1 < 2 <3"},
        Case{"UnclosedTagStaysAsText", "片名 <font color=", "片名 <font color="},
        Case{"LineBreaksAndTabsBecomeSpaces", "\r\n  雾港\t来信\r\n", "雾港 来信"},
        Case{"FullWidthSpacesTrimmed", "　<b>青瓦巷</b>　", "青瓦巷"},
        Case{"OnlyMarkup", "<font color=\"red\"></font>", ""},
        Case{"Empty", "", ""}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(PlainTitle, NeverTakesATrailByteForMarkup)
{
    // GBK trail bytes go up to 0xFE and include "@".."~": a double-byte
    // character whose second byte is "|" or "`" must come through whole, and a
    // title ending in a lone lead byte is kept as it is.
    const Text title = std::string("\x81\x7C") + "<b>x</b>" + "\x81\x60" + "\xB0";
    EXPECT_EQ(PlainTitle(title), std::string("\x81\x7C") + "x" + "\x81\x60" + "\xB0");
}

} // namespace

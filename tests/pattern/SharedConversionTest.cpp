// One conversion shared by the patterns run over one page: the next subject on
// the same thread reuses it only when its text is byte for byte the same.
#include "pattern/RegexObject.h"
#include "pattern/WideSubject.h"
#include "text/Encodings.h"

#include <gtest/gtest.h>

namespace {

std::u16string Units(const WideSubject& w)
{
    return std::u16string(w.units(), w.size());
}

TEST(SharedConversion, ReusedOnlyForTheSameText)
{
    // Same length, different bytes, one double-byte character apart.
    const Text a = Utf8ToGbk("影片一 abc"), b = Utf8ToGbk("影片二 abc");
    ASSERT_EQ(a.size(), b.size());
    const Text sequence[] = {a, a, b, a, Text(), a, b, b};
    for (const Text& text : sequence) {
        const WideSubject wide(text);
        EXPECT_EQ(Units(wide), GbkToUtf16(text));
        EXPECT_EQ(wide.ByteOffset(wide.size()), text.size());
    }
}

TEST(SharedConversion, ObjectsAliveAtOnceKeepTheirOwnText)
{
    const Text a = Utf8ToGbk("第一页"), b = Utf8ToGbk("第二页");
    {
        const WideSubject warm(a);
    }
    const WideSubject outer(a);
    {
        const WideSubject inner(b);
        EXPECT_EQ(Units(inner), GbkToUtf16(b));
    }
    EXPECT_EQ(Units(outer), GbkToUtf16(a));
    const WideSubject after(a);  // whatever was kept last, the text decides
    EXPECT_EQ(Units(after), GbkToUtf16(a));
}

TEST(SharedConversion, PatternsOverOnePageSeeThatPage)
{
    Text page = Utf8ToGbk("<b>甲</b><i>乙</i>");
    RegexObject bold, italic;
    bold.create("<b>(.*?)</b>", page);
    italic.create("<i>(.*?)</i>", page);
    EXPECT_EQ(bold.subMatchText(1, 1), Utf8ToGbk("甲"));
    EXPECT_EQ(italic.subMatchText(1, 1), Utf8ToGbk("乙"));
    page[4] = 'x';  // the same buffer changed in place: converted anew
    RegexObject again;
    again.create("<b>(.*?)</b>", page);
    EXPECT_NE(again.subMatchText(1, 1), Utf8ToGbk("甲"));
}

}  // namespace

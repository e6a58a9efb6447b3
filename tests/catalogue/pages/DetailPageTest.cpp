/*
 * Tests ParseDetailPage, which reads a GBK film detail page into a FilmDetail. The result holds a
 * title line, a seven-line detail text (aliases, tags, region, year, director, writer, cast), the
 * region, the poster address, the first torrent link and the torrent rows. Each fixture starts
 * from a Fields value, which a test may strip or replace, and Page joins it into one UTF-8 page
 * that is converted to GBK. Parameterised suites cover a missing value on each line and the forms
 * of poster markup. Further tests cover torrent rows and the form TorrentDownloadBody builds.
 */
#include "catalogue/pages/DetailPage.h"

#include "support/CategoryLinks.h"
#include "text/Encodings.h"

#include <gtest/gtest.h>

namespace {

// Fixtures and expectations are written in UTF-8 and converted here, because the parser reads GBK
// text.
Text G(const std::string& utf8)
{
    return Utf8ToGbk(utf8);
}

// Puts the values first and the link kind second, so fixtures read as data.
std::string Links(const std::vector<std::string>& names, const std::string& kind)
{
    return CategoryLinks(kind, names);
}

// The defaults give most lines more values than the detail text keeps: four aliases where two
// show, two tags, regions and writers where the first shows, and nine cast names where seven show.
struct Fields {
    std::vector<std::string> aliases{"Letters", "港口的信", "港信", "Foggy"};
    std::string tags = Links({"剧情", "科幻"}, "tag");
    std::string regions = Links({"美国", "英国"}, "area");
    std::string year = Links({"2019"}, "year");
    std::string director = Links({"沈墨白"}, "director");
    std::string writer = Links({"赵以白", "沈墨白"}, "writer");
    std::vector<std::string> cast{"甲一", "乙二", "丙三", "丁四", "戊五", "己六", "庚七", "辛八", "壬九"};
    std::string poster = "<img src=\"http://127.0.0.1:8080/poster/23051.jpg\" alt=\"\" />";
    // Empty by default, so a default page has no torrent links at all.
    std::string torrents;
};

// Labels here end in an ASCII colon, while the expected text has full-width colons, so the detail
// text's labels come from the parser rather than from the page.
Text Page(const Fields& f)
{
    std::string page = "<html>\r\n<script src=\"/js/site.js\"></script>\r\n";
    page += "<div class=\"poster\">" + f.poster + "</div>\r\n<ul>\r\n";
    page += "<li>又名:" + Links(f.aliases, "alias") + "</li>\r\n";
    page += "<li>标签:" + f.tags + "</li>\r\n";
    page += "<li>地区:" + f.regions + "</li>\r\n";
    page += "<li>年份:" + f.year + "</li>\r\n";
    page += "<li>导演:" + f.director + "</li>\r\n";
    page += "<li>编剧:" + f.writer + "</li>\r\n";
    page += "<li>主演:" + Links(f.cast, "actor") + "</li>\r\n</ul>\r\n";
    page += f.torrents + "</html>\r\n";
    return G(page);
}

// The title appears twice, as the title attribute and as the link text.
std::string Torrent(const std::string& href, const std::string& title)
{
    return "<li><a href=\"" + href + "\" title=\"" + title + "\" target=\"_blank\">" + title + "</a></li>\r\n";
}

// With no cast the line is the label and fourteen spaces, because each of the seven slots is
// preceded by two spaces and holds an empty string.
const std::string kCastSpaces = "            ";  // six empty names' separators

// The title line equals the alias line alone. The region is the first of two region links. The
// seven lines are joined by CRLF, with none after the last.
TEST(DetailPage, ComposesTheSevenLines)
{
    const FilmDetail d = ParseDetailPage(Page(Fields{}));
    EXPECT_EQ(d.titleLine, G("又名： Letters  港口的信"));
    EXPECT_EQ(d.detailText, G("又名： Letters  港口的信\r\n"
                              "标签：  剧情\r\n"
                              "地区：  美国\r\n"
                              "年份：  2019\r\n"
                              "导演：  沈墨白\r\n"
                              "编剧：  赵以白\r\n"
                              "主演：  甲一  乙二  丙三  丁四  戊五  己六  庚七"));
    EXPECT_EQ(d.region, G("美国"));
}

// Even with no input every label keeps its separators, so the detail text always has seven lines.
TEST(DetailPage, EmptyPageGivesLabelsAndSeparatorsOnly)
{
    const FilmDetail d = ParseDetailPage(Text());
    EXPECT_EQ(d.titleLine, G("又名：   "));
    EXPECT_EQ(d.detailText,
              G("又名：   \r\n标签：  \r\n地区：  \r\n年份：  \r\n导演：  \r\n编剧：  \r\n主演：  " + kCastSpaces));
    EXPECT_EQ(d.region, "");
    EXPECT_EQ(d.posterUrl, "");
    EXPECT_EQ(d.firstTorrentLink, "");
    EXPECT_TRUE(d.torrents.empty());
}

// strip edits a default Fields, and line indexes the CRLF-split detail text.
struct MissingCase {
    const char* name;
    void (*strip)(Fields&);
    int line;  // 0-based line of the detail text that loses its value
    std::string expectedLine;
};

class MissingFieldCases : public testing::TestWithParam<MissingCase> {};

// The line count is asserted first so the index below stays in range.
TEST_P(MissingFieldCases, LineShowsItsLabelAlone)
{
    Fields f;
    GetParam().strip(f);
    const FilmDetail d = ParseDetailPage(Page(f));
    const std::vector<Text> lines = TextSplit(d.detailText, "\r\n");
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[static_cast<size_t>(GetParam().line)], G(GetParam().expectedLine));
}

// The alias line is the label, one space, the first alias, two spaces and the second alias. With
// one alias it ends in those two spaces, and with none it is the label and three spaces. The cast
// line puts two spaces before each of seven slots: five names leave two empty slots, so it ends in
// four spaces. Other lines show the label, two spaces and the first value. A year that is not
// digits shows the label alone.
INSTANTIATE_TEST_SUITE_P(
    Detail, MissingFieldCases,
    testing::Values(
        // Short alias and cast lines show what they have, and never take the
        // links of the next line.
        MissingCase{"ThreeAliasesShowTheFirstTwo", [](Fields& f) { f.aliases.resize(3); }, 0,
                    "又名： Letters  港口的信"},
        MissingCase{"TwoAliases", [](Fields& f) { f.aliases.resize(2); }, 0, "又名： Letters  港口的信"},
        MissingCase{"OneAlias", [](Fields& f) { f.aliases.resize(1); }, 0, "又名： Letters  "},
        MissingCase{"NoAlias", [](Fields& f) { f.aliases.clear(); }, 0, "又名：   "},
        MissingCase{"SixCastNames", [](Fields& f) { f.cast.resize(6); }, 6,
                    "主演：  甲一  乙二  丙三  丁四  戊五  己六  "},
        MissingCase{"FiveCastNames", [](Fields& f) { f.cast.resize(5); }, 6,
                    "主演：  甲一  乙二  丙三  丁四  戊五    "},
        MissingCase{"OneCastName", [](Fields& f) { f.cast.resize(1); }, 6, "主演：  甲一" + kCastSpaces},
        MissingCase{"NoCast", [](Fields& f) { f.cast.clear(); }, 6, "主演：  " + kCastSpaces},
        MissingCase{"ExactlySevenCastNames", [](Fields& f) { f.cast.resize(7); }, 6,
                    "主演：  甲一  乙二  丙三  丁四  戊五  己六  庚七"},
        MissingCase{"NoTag", [](Fields& f) { f.tags.clear(); }, 1, "标签：  "},
        MissingCase{"YearMustBeDigits", [](Fields& f) { f.year = Links({"二〇一九"}, "year"); }, 3, "年份：  "},
        MissingCase{"NoDirector", [](Fields& f) { f.director.clear(); }, 4, "导演：  "},
        MissingCase{"NoWriter", [](Fields& f) { f.writer.clear(); }, 5, "编剧：  "}),
    [](const testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.name); });

struct PosterCase {
    const char* name;
    std::string img;  // the poster markup
    Text expected;    // posterUrl
};

class PosterTest : public testing::TestWithParam<PosterCase> {};

// The poster pattern takes the attribute's opening quote into its capture; the
// address must come out without it, or an https poster would be fetched as
// plain http from a host named '"https'.
TEST_P(PosterTest, AddressComesOutWithoutTheAttributeQuote)
{
    Fields f;
    f.poster = GetParam().img;
    EXPECT_EQ(ParseDetailPage(Page(f)).posterUrl, GetParam().expected);
}

// A single quote before a scheme is dropped, whatever the scheme's case. A relative path keeps its
// quote, two quotes are both kept, and markup with no image gives an empty address.
INSTANTIATE_TEST_SUITE_P(
    Addresses, PosterTest,
    testing::Values(
        PosterCase{"QuotedHttp", R"(<img src="http://127.0.0.1:8080/poster/23051.jpg" alt="" />)",
                   "http://127.0.0.1:8080/poster/23051.jpg"},
        PosterCase{"QuotedHttps", R"(<img src="https://img.example/p/23051.jpg" alt="" />)",
                   "https://img.example/p/23051.jpg"},
        PosterCase{"QuotedUpperCaseScheme", R"(<img src="HTTPS://img.example/p/1.jpg" />)",
                   "HTTPS://img.example/p/1.jpg"},
        PosterCase{"UnquotedHttps", R"(<img src=https://img.example/p/1.jpg" />)", "https://img.example/p/1.jpg"},
        // Only a quote before a scheme is dropped; anything else stays as captured.
        PosterCase{"QuotedRelative", R"(<img src="/poster/1.jpg" />)", "\"/poster/1.jpg"},
        PosterCase{"TwoQuotes", R"(<img src=""https://img.example/p/1.jpg" />)", "\"\"https://img.example/p/1.jpg"},
        PosterCase{"NoPoster", "<span>暂无海报</span>", ""}),
    [](const testing::TestParamInfo<PosterCase>& info) { return std::string(info.param.name); });

// The first torrent link follows the poster's quote rule, and the row's id is still read from its
// query.
TEST(DetailPage, FirstTorrentLinkLosesAQuoteBeforeItsScheme)
{
    Fields f;
    f.torrents = Torrent("\"https://dl.example/download.php?id=7&uhash=ab", "t");
    const FilmDetail d = ParseDetailPage(Page(f));
    EXPECT_EQ(d.firstTorrentLink, "https://dl.example/download.php?id=7&uhash=ab");
    ASSERT_EQ(d.torrents.size(), 1u);
    EXPECT_EQ(d.torrents[0].id, "7");
}

// The first torrent link is the first row's href as written. An id and uhash are read only when
// the href has id followed by uhash, and uhash keeps the rest of the query. A topic link, or
// parameters in the other order, still make a row, with both fields empty.
TEST(DetailPage, TorrentLinksInPageOrder)
{
    Fields f;
    f.torrents = Torrent("/download.php?id=23051&uhash=1b20b8cd", "甲.720p") +
                 Torrent("/download.php?id=23051&uhash=c1848fdb&from=detail&mirror=2", "甲.1080p") +
                 Torrent("/topic/23051.html", "幕后花絮") + Torrent("/download.php?uhash=ab&id=7", "参数倒序");
    const FilmDetail d = ParseDetailPage(Page(f));
    EXPECT_EQ(d.firstTorrentLink, "/download.php?id=23051&uhash=1b20b8cd");
    ASSERT_EQ(d.torrents.size(), 4u);
    const std::vector<TorrentRow> expected{{G("甲.720p"), "23051", "1b20b8cd"},
                                           {G("甲.1080p"), "23051", "c1848fdb&from=detail&mirror=2"},
                                           {G("幕后花絮"), "", ""},
                                           {G("参数倒序"), "", ""}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(d.torrents[i].title, expected[i].title) << i;
        EXPECT_EQ(d.torrents[i].id, expected[i].id) << i;
        EXPECT_EQ(d.torrents[i].uhash, expected[i].uhash) << i;
    }
}

// The category links on the field lines never count as torrent rows.
TEST(DetailPage, FieldLinksAreNoTorrents)
{
    EXPECT_TRUE(ParseDetailPage(Page(Fields{})).torrents.empty());
}

// The URL is plain http to the host with a fixed path. Id and uhash go into the body unescaped, so
// a uhash carrying "&from=detail" adds its own parameter, and empty values leave empty parameters.
TEST(TorrentForm, BodyHoldsIdAndUhashAsTheyStand)
{
    EXPECT_EQ(TorrentDownloadUrl("127.0.0.1:8080"), "http://127.0.0.1:8080/download1.php");
    EXPECT_EQ(TorrentDownloadBody("23051", "c1848fdb&from=detail"),
              "action=download&id=23051&uhash=c1848fdb&from=detail&imageField.x=81&imageField.y=26");
    EXPECT_EQ(TorrentDownloadBody("", ""), "action=download&id=&uhash=&imageField.x=81&imageField.y=26");
}

}  // namespace

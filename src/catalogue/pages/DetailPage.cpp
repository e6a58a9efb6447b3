/*
 * Builds a FilmDetail by running a fixed set of GBK regex patterns over a detail page and joining
 * their first matches into labelled lines. The pattern set is built once and shared. The
 * torrent-link pattern gives both the first link and every TorrentRow, and each row's address is
 * then matched again for its id and uhash. The separate facts come from ParseFilmFacts over the
 * same page. The Text and WidePage overloads share one template.
 */
#include "catalogue/pages/DetailPage.h"
#include "text/SiteUrl.h"

#include "catalogue/pages/CapturedAddress.h"
#include "pattern/RegexObject.h"
#include "pattern/WidePage.h"
#include "text/Encodings.h"

namespace {

// The page's field names are followed by an ASCII ":"; the labels of the
// detail text use the full-width "：". The alias line takes the first two
// alias links of its line, the second one optional.
struct DetailPatterns {
    // Group 1 is the address and group 2 the title. Every match becomes a TorrentRow, and match 1
    // also gives firstTorrentLink.
    Text torrentLink;
    Text poster;
    Text alias;
    Text tag;
    Text region;
    Text year;
    Text director;
    Text writer;
    Text cast;
    // Run over one link's address, not over the page: group 1 holds the digits after "id=", and
    // group 2 holds everything after "&uhash=".
    Text id;

    // Labels that start each line of detailText. Their trailing spaces are part of the label, so a
    // missing field still shows the label and its spaces.
    Text aliasLabel;
    Text tagLabel;
    Text regionLabel;
    Text yearLabel;
    Text directorLabel;
    Text writerLabel;
    Text castLabel;
};

// The number of optional cast groups in CastPattern and also the number of name slots in the cast
// line. Both loops read this one constant.
constexpr int kCastNames = 7;

// ">主演:" and one to seven cast links on one line: each further name is
// optional, so a short cast still matches and its names fill the first groups.
Text CastPattern()
{
    // With kCastNames = 3 the text is first + further + further + ")?" + ")?". Each further group
    // nests inside the optional group before it, so name n can match only when names 1 to n-1 did.
    const std::string first = R"re(>主演:<a title="(.*?)")re";
    const std::string further = R"re((?: target="_blank" href=.*?<a title="(.*?)")re";
    std::string pattern = first;
    for (int g = 2; g <= kCastNames; ++g)
        pattern += further;
    for (int g = 2; g <= kCastNames; ++g)
        pattern += ")?";
    // The source literals are UTF-8 and the pages are GBK. Only the Chinese label changes bytes;
    // the ASCII parts stay the same.
    return Utf8ToGbk(pattern);
}

const DetailPatterns& Patterns()
{
    // Built once, on the first call; initialising a function-local static is thread-safe in C++11.
    // The values follow the struct's member order, so a new member needs its value at the same
    // place here.
    static const DetailPatterns patterns{
        R"re( href="(.*?)" title="(.*?)" target="_blank">)re",
        R"re(src=(.*?\.jpg)")re",
        Utf8ToGbk(R"re(又名:<a title="(.*?)"(?: target="_blank" href="/category.php?.*?<a title="(.*?)")?)re"),
        Utf8ToGbk(R"re(标签:<a title="(.*?)".*?target)re"),
        Utf8ToGbk(R"re(地区:<a title="(.*?)".*?target)re"),
        Utf8ToGbk(R"re(年份:<a title="(\d+)".*?target)re"),
        Utf8ToGbk(R"re(导演:<a title="(.*?)".*?target)re"),
        Utf8ToGbk(R"re(编剧:<a title="(.*?)" target)re"),
        CastPattern(),
        R"re(id=(\d+)&uhash=(.*))re",

        Utf8ToGbk("又名： "),
        Utf8ToGbk("标签：  "),
        Utf8ToGbk("地区：  "),
        Utf8ToGbk("年份：  "),
        Utf8ToGbk("导演：  "),
        Utf8ToGbk("编剧：  "),
        Utf8ToGbk("主演：  "),
    };
    return patterns;
}

// Group 1 of match 1 of `pattern` over `page`.
template <class Page> Text FirstField(const Text& pattern, const Page& page)
{
    // A field the page lacks yields empty text here, which is how the header's empty fields come
    // about.
    RegexObject field;
    field.create(pattern, page);
    return field.subMatchText(1, 1);
}

}  // namespace

namespace {

template <class Page> FilmDetail ParseDetailPageOver(const Page& page)
{
    const DetailPatterns& p = Patterns();
    FilmDetail detail;

    RegexObject links;
    links.create(p.torrentLink, page);
    // Only match 1's address; the quote stripping matters when the page quotes the href.
    detail.firstTorrentLink = CapturedAddress(links.subMatchText(1, 1));

    detail.posterUrl = CapturedAddress(FirstField(p.poster, page));

    RegexObject alias;
    alias.create(p.alias, page);
    // Groups 1 and 2 of the same first match. Group 2 is empty when the line has a single alias
    // link.
    const Text alias1 = alias.subMatchText(1, 1);
    const Text alias2 = alias.subMatchText(1, 2);

    const Text tag = FirstField(p.tag, page);
    detail.region = FirstField(p.region, page);
    const Text year = FirstField(p.year, page);
    const Text director = FirstField(p.director, page);
    const Text writer = FirstField(p.writer, page);

    RegexObject cast;
    cast.create(p.cast, page);
    // A separator of two spaces goes before every slot after the first, even an empty one. A cast
    // of five names therefore ends in two pairs of spaces.
    Text castLine = p.castLabel;
    for (int g = 1; g <= kCastNames; ++g) {
        if (g > 1)
            castLine += "  ";
        castLine += cast.subMatchText(1, g);
    }

    // The two spaces are always there, even when there is no second alias.
    detail.titleLine = p.aliasLabel + alias1 + "  " + alias2;
    // The title line comes first and the cast line last, with no CR LF after it.
    detail.detailText = detail.titleLine + "\r\n" + p.tagLabel + tag + "\r\n" + p.regionLabel + detail.region + "\r\n" +
                        p.yearLabel + year + "\r\n" + p.directorLabel + director + "\r\n" + p.writerLabel + writer +
                        "\r\n" + castLine;

    const int count = links.matchCount();
    detail.torrents.reserve(static_cast<size_t>(count));
    for (int i = 1; i <= count; ++i) {
        // A link whose address has no "id=N&uhash=" is still added, with id and uhash left empty.
        TorrentRow row;
        row.title = links.subMatchText(i, 2);
        // "(.*)" runs to the end of the address, so there is one match at most.
        RegexObject idAndHash;
        // Matched on the address as captured, without CapturedAddress.
        idAndHash.create(p.id, links.subMatchText(i, 1));
        for (int j = 1; j <= idAndHash.matchCount(); ++j) {
            row.id = idAndHash.subMatchText(j, 1);
            row.uhash = idAndHash.subMatchText(j, 2);
        }
        detail.torrents.push_back(std::move(row));
    }
    // The facts run their own patterns over the whole page, so their lists may hold more than the
    // seven-name cast line.
    detail.facts = ParseFilmFacts(page);
    return detail;
}

}  // namespace

// Both overloads run the same template; its create calls accept either page type.
FilmDetail ParseDetailPage(const Text& page)
{
    return ParseDetailPageOver(page);
}

FilmDetail ParseDetailPage(const WidePage& page)
{
    return ParseDetailPageOver(page);
}

Text TorrentDownloadUrl(const Text& catalogueHost)
{
    return SiteBaseUrl(catalogueHost) + "/download1.php";
}

Text TorrentDownloadBody(const Text& id, const Text& uhash)
{
    // Nothing is percent-encoded here. A uhash that took further parameters from the link carries
    // them into the body.
    return "action=download&id=" + id + "&uhash=" + uhash + "&imageField.x=81&imageField.y=26";
}

/*
 * Builds the site's search URLs and reads its search answers with GBK patterns that are built
 * once. The page count comes from the first answer. In a result page, each result match is paired
 * with the score match at the same index, and the title is cleaned of its highlight markup. The
 * Text and WidePage overloads share templates.
 */
#include "catalogue/pages/SearchPage.h"
#include "text/SiteUrl.h"

#include "pattern/RegexObject.h"
#include "pattern/WidePage.h"
#include "text/Encodings.h"

namespace {

struct SearchPatterns {
    Text pageCountBold;
    Text pageCountPlain;
    // Group 1 is the film id and group 2 the title text up to "</p>".
    Text result;
    // Three groups: the whole part, the separator and the fraction digits of a Douban score.
    Text score;
    // Matched literally by CleanTitle; a <font> tag with other attributes stays.
    Text highlightOpen;
};

// The patterns hold Chinese text; the source is UTF-8, the pages are GBK.
const SearchPatterns& Patterns()
{
    static const SearchPatterns patterns{
        Utf8ToGbk(R"re(<b>(\d+)</b>页)re"),
        Utf8ToGbk(R"re(共(\d+)页)re"),
        R"re(</span><a.*?href="/subject/(\d+)\.html" target="_blank">(.*?)</p>)re",
        Utf8ToGbk(R"re(豆瓣评分：<strong>(\d+)</strong><em class="dian">(.*?)</em><em class="fm">(\d+)</em>)re"),
        "<font color='red'>",
    };
    return patterns;
}

Text EncodedKeyword(const Text& keyword)
{
    // Both request URLs encode the keyword the same way, so page n repeats the first search.
    return UrlEncode(TextTrim(keyword), true, true);
}

Text DomainOf(const Text& host)
{
    if (host.size() >= 4 && TextLower(host.substr(0, 4)) == "www.")
        return host.substr(4);
    return host;
}

Text CleanTitle(const Text& captured)
{
    // Removes the listed tags wherever they occur, then the font tags in a second pass over the
    // result.
    const Text once =
        ReplaceMany(captured, kReplaceAll, 1, false, "<b>", {}, "<i>", {}, "</i>", {}, "</a>", {}, "</b>", {});
    return ReplaceMany(once, kReplaceAll, 1, false, "</font>", {}, Patterns().highlightOpen, {});
}

}  // namespace

Text SearchFirstUrl(const Text& catalogueHost, const Text& keyword)
{
    return SiteBaseUrl(catalogueHost) + "/s.php?q=" + EncodedKeyword(keyword) +
           "&sitesearch=" + SiteHostName(catalogueHost) + "&domains=" + DomainOf(SiteHostName(catalogueHost)) +
           "&hl=zh-CN&ie=UTF-8&oe=UTF-8";
}

Text SearchResultUrl(const Text& catalogueHost, const Text& keyword, int pageNo)
{
    // pageNo is inserted as given, without a range check.
    return SiteBaseUrl(catalogueHost) + "/s.php?q=" + EncodedKeyword(keyword) + "&PageNo=" + std::to_string(pageNo);
}

namespace {

template <class Page> int ParseSearchPageCountOver(const Page& firstPage)
{
    RegexObject bold;
    RegexObject plain;
    bold.create(Patterns().pageCountBold, firstPage);
    plain.create(Patterns().pageCountPlain, firstPage);
    // The bold form wins whenever it matches, even if "共N页" is on the page too.
    if (bold.matchCount() >= 1)
        return TextToInt(bold.subMatchText(1, 1));
    return TextToInt(plain.subMatchText(1, 1));
}

}  // namespace

int ParseSearchPageCount(const Text& firstPage)
{
    return ParseSearchPageCountOver(firstPage);
}

int ParseSearchPageCount(const WidePage& firstPage)
{
    return ParseSearchPageCountOver(firstPage);
}

namespace {

template <class Page> std::vector<FilmRow> ParseSearchResultsOver(const Page& resultPage, const Text& catalogueHost)
{
    RegexObject results;
    RegexObject scores;
    results.create(Patterns().result, resultPage);
    scores.create(Patterns().score, resultPage);

    std::vector<FilmRow> rows;
    const int count = results.matchCount();
    rows.reserve(static_cast<size_t>(count));
    for (int j = 1; j <= count; ++j) {
        FilmRow row;
        row.title = CleanTitle(results.subMatchText(j, 2));
        row.url = FilmDetailUrl(catalogueHost, results.subMatchText(j, 1));
        // "8" + "." + "5" gives "8.5". Past the last score match, all three parts are empty, so
        // the rating is empty.
        row.rating = scores.subMatchText(j, 1) + scores.subMatchText(j, 2) + scores.subMatchText(j, 3);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

std::vector<FilmRow> ParseSearchResults(const Text& resultPage, const Text& catalogueHost)
{
    return ParseSearchResultsOver(resultPage, catalogueHost);
}

std::vector<FilmRow> ParseSearchResults(const WidePage& resultPage, const Text& catalogueHost)
{
    return ParseSearchResultsOver(resultPage, catalogueHost);
}

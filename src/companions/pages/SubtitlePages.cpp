/*
 * Builds the subtitle site's request URLs and reads its pages with case-insensitive global
 * patterns: search results with their download counts, the first download link of a subtitle page,
 * and whether fetched bytes start like a RAR, ZIP or 7z archive. Each parser is a template over
 * the page type, and its Text and WidePage overloads share that one body. Results and counts come
 * from two separate pattern runs and are paired only by match index.
 */
#include "companions/pages/SubtitlePages.h"
#include "text/SiteUrl.h"

#include "pattern/RegexObject.h"
#include "pattern/WidePage.h"
#include "text/Encodings.h"

namespace {

// Every pattern runs with the defaults: letter case ignored, multi-line, global.
constexpr const char* kResultPattern = R"re(<a href="/detail/(\d+)\.html" target="_blank" title="(.*?)"><b>)re";
// Lazy up to the first "</td>", so a cell like "</span>1520 downloads</td>" yields "1520
// downloads".
constexpr const char* kCountPattern = R"re(</span>(\d+.*?)</td>)re";
// Matches any detail link at all; it is used only to tell a layout the result pattern misses from
// a page that has no results.
constexpr const char* kDetailLinkPattern = R"re(/detail/\d+\.html)re";
constexpr const char* kDownloadLinkPattern = R"re(<a href="/download/(.*?)">)re";

// Input shorter than the magic, including empty bytes, is never a match.
bool StartsWith(const Bytes& bytes, const char* magic, size_t length)
{
    return bytes.size() >= length && bytes.compare(0, length, magic, length) == 0;
}

}  // namespace

Text SubtitleSearchUrl(const Text& subtitleHost, const Text& filmTitle)
{
    return SiteBaseUrl(subtitleHost) + "/search?q=" + UrlEncode(filmTitle, true, true);
}

namespace {

template <class Page> std::vector<SubtitleRow> ParseSubtitleResultsOver(const Page& searchPage)
{
    RegexObject results;
    RegexObject counts;
    results.create(kResultPattern, searchPage);
    counts.create(kCountPattern, searchPage);

    std::vector<SubtitleRow> rows;
    const int n = results.matchCount();
    rows.reserve(static_cast<size_t>(n));
    // Match indexes start at 1; with 3 results and 2 counts, the third row's downloads stay empty.
    for (int i = 1; i <= n; ++i)
        rows.push_back({results.subMatchText(i, 2), results.subMatchText(i, 1), counts.subMatchText(i, 1)});
    return rows;
}

}  // namespace

std::vector<SubtitleRow> ParseSubtitleResults(const Text& searchPage)
{
    return ParseSubtitleResultsOver(searchPage);
}

std::vector<SubtitleRow> ParseSubtitleResults(const WidePage& searchPage)
{
    return ParseSubtitleResultsOver(searchPage);
}

namespace {

template <class Page> bool HasUnknownSubtitleLinksOver(const Page& searchPage)
{
    // Any parsed result means the layout is known, so detail links are counted only when parsing
    // found none.
    if (!ParseSubtitleResults(searchPage).empty())
        return false;
    RegexObject links;
    links.create(kDetailLinkPattern, searchPage);
    return links.matchCount() > 0;
}

}  // namespace

bool HasUnknownSubtitleLinks(const Text& searchPage)
{
    return HasUnknownSubtitleLinksOver(searchPage);
}

bool HasUnknownSubtitleLinks(const WidePage& searchPage)
{
    return HasUnknownSubtitleLinksOver(searchPage);
}

Text SubtitlePageUrl(const Text& subtitleHost, const Text& pageId)
{
    return SiteBaseUrl(subtitleHost) + "/detail/" + pageId + ".html";
}

namespace {

template <class Page> Text ParseSubtitleDownloadLinkOver(const Page& subtitlePage)
{
    RegexObject link;
    link.create(kDownloadLinkPattern, subtitlePage);
    // Group 1 of match 1 is taken, so later links are ignored and an empty tail reads as no link.
    return link.subMatchText(1, 1);
}

}  // namespace

Text ParseSubtitleDownloadLink(const Text& subtitlePage)
{
    return ParseSubtitleDownloadLinkOver(subtitlePage);
}

Text ParseSubtitleDownloadLink(const WidePage& subtitlePage)
{
    return ParseSubtitleDownloadLinkOver(subtitlePage);
}

Text SubtitleArchiveUrl(const Text& subtitleHost, const Text& linkTail)
{
    return SiteBaseUrl(subtitleHost) + "/download/" + linkTail;
}

std::string SubtitleArchiveExtension(const Bytes& bytes)
{
    static const char kRar[] = "Rar!\x1A\x07";  // RAR 1.5 to 4 (then 00) and 5 (then 01 00)
    static const char kZip[] = "PK\x03\x04";    // a first entry
    static const char kSevenZip[] = "7z\xBC\xAF\x27\x1C";
    // sizeof minus one leaves out the literal's terminating NUL, so only the listed bytes are
    // compared.
    if (StartsWith(bytes, kRar, sizeof kRar - 1))
        return "rar";
    if (StartsWith(bytes, kZip, sizeof kZip - 1))
        return "zip";
    if (StartsWith(bytes, kSevenZip, sizeof kSevenZip - 1))
        return "7z";
    return {};
}

bool IsSubtitleArchive(const Bytes& bytes)
{
    return !SubtitleArchiveExtension(bytes).empty();
}

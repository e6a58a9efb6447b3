// The subtitle site: its search, a subtitle's page and its archive download.
// Request URLs and pure functions over GBK page text; safe on any thread.
#pragma once

#include "text/Text.h"

#include <vector>

class WidePage;

// One result of the subtitle site's search.
struct SubtitleRow {
    Text title;      // the result's title attribute as the site writes it
    Text pageId;     // digits: the subtitle's page is "/detail/" + pageId + ".html"
    Text downloads;  // download count as the site shows it (digits and what follows up to the cell's end)
};

// SiteBaseUrl(host) + "/search?q=" + the title's UTF-8 form percent-encoded
// (upper-case hex; letters, digits, "-" and "." kept). The title goes in as
// given: callers pass a plain title (see PlainTitle).
Text SubtitleSearchUrl(const Text& subtitleHost, const Text& filmTitle);

// The results of a search page in page order. Each result takes the download
// count of the same position: the n-th count of the page, empty when the page
// shows fewer counts than results.
std::vector<SubtitleRow> ParseSubtitleResults(const Text& searchPage);
std::vector<SubtitleRow> ParseSubtitleResults(const WidePage& searchPage);

// True when the page links to subtitle pages ("/detail/N.html") although
// ParseSubtitleResults finds no result in it: a layout the patterns do not
// know, not a search without results.
bool HasUnknownSubtitleLinks(const Text& searchPage);
bool HasUnknownSubtitleLinks(const WidePage& searchPage);

// SiteBaseUrl(host) + "/detail/" + pageId + ".html"
Text SubtitlePageUrl(const Text& subtitleHost, const Text& pageId);

// The tail of the page's first download link `<a href="/download/TAIL">`;
// empty when the page has none (a link with an empty tail counts as none).
Text ParseSubtitleDownloadLink(const Text& subtitlePage);
Text ParseSubtitleDownloadLink(const WidePage& subtitlePage);

// SiteBaseUrl(host) + "/download/" + tail
Text SubtitleArchiveUrl(const Text& subtitleHost, const Text& linkTail);

// True when `bytes` begin like an archive a subtitle comes in: RAR (versions
// 1.5 to 5), ZIP with at least one entry, or 7z. An empty answer, an HTML
// page or any other file is not one.
bool IsSubtitleArchive(const Bytes& bytes);

// The file extension of such an archive, by its first bytes: "rar", "zip" or
// "7z"; empty for anything else.
std::string SubtitleArchiveExtension(const Bytes& bytes);

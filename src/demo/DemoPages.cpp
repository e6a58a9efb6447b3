/*
 * Builds the catalogue site's pages as strings. Stored files are read with DemoFile, and snippets
 * and templates get their "{{NAME}}" placeholders replaced by Fill, using the catalogue's film and
 * torrent records. A detail page is a hand-written file when one exists; otherwise it is the
 * subject.html template filled field by field. The search page matches films, slices the matches
 * into pages of demo::kResultsPerPage and wraps the result list in search.html. Torrent downloads
 * look up an entry and bencode it with BuildDemoTorrent.
 */
#include "demo/DemoPages.h"

#include "text/SiteUrl.h"

#include "demo/DemoCatalogue.h"
#include "demo/DemoSite.h"
#include "demo/DemoTemplates.h"
#include "demo/DemoTorrent.h"

#include <QString>
#include <QUrl>

#include <vector>

using demo::Escaped;
using demo::Fill;
using demo::Snippet;

namespace {

// Percent-encodes the UTF-8 text as a query value, so names with spaces or non-ASCII letters
// survive inside the href.
std::string PercentEncoded(const std::string& text)
{
    return QUrl::toPercentEncoding(QString::fromUtf8(text)).toStdString();
}

// The field links of a detail page: "<a title=… target=… href=/category.php?…>" joined by " / ".
std::string FieldLinks(const std::string& kind, const std::vector<std::string>& names)
{
    // The snippet is read once per call and copied for each name; an empty list gives an empty
    // string, which leaves the field blank.
    const std::string link = Snippet("subject-link.html");
    std::string out;
    for (const std::string& name : names) {
        std::string one = link;
        Fill(one, "KIND", kind);
        Fill(one, "QNAME", PercentEncoded(name));
        Fill(one, "NAME", name);
        if (!out.empty())
            out += " / ";
        out += one;
    }
    return out;
}

std::string TorrentItems(const DemoFilm& film)
{
    const std::string item = Snippet("subject-torrent.html");
    std::string out;
    // Every catalogue torrent whose film id matches becomes one item, in catalogue order, with
    // items joined by CRLF.
    for (const DemoTorrentEntry& t : DemoTorrents()) {
        if (t.filmId != film.id)
            continue;
        std::string stem = t.fileName;
        // Only the last extension is removed: "1080p.mkv" becomes "1080p", and a name without a
        // dot is kept whole.
        if (const size_t dot = stem.rfind('.'); dot != std::string::npos)
            stem.erase(dot);
        // The size is shown in GiB with two decimals: 1610612736 bytes gives "1.50".
        const std::string gb =
            QString::number(static_cast<double>(t.size) / (1024.0 * 1024 * 1024), 'f', 2).toStdString();
        std::string one = item;
        Fill(one, "ID", t.filmId);
        Fill(one, "UHASH", t.uhash);
        Fill(one, "NAME", film.title + "." + stem + " [" + gb + "GB]");
        if (!out.empty())
            out += "\r\n";
        out += one;
    }
    return out;
}

std::string RenderDetail(const DemoFilm& film)
{
    std::string page = DemoFile("subject.html");
    Fill(page, "ALIASES", FieldLinks("alias", film.aliases));
    Fill(page, "TAGS", FieldLinks("tag", film.tags));
    Fill(page, "REGIONS", FieldLinks("area", film.regions));
    // The director is a single name, wrapped in a one-element list so it gets the same link markup
    // as the other fields.
    Fill(page, "DIRECTOR", FieldLinks("director", {film.director}));
    Fill(page, "WRITERS", FieldLinks("writer", film.writers));
    Fill(page, "CAST", FieldLinks("actor", film.cast));
    Fill(page, "TORRENTS", TorrentItems(film));
    Fill(page, "TITLE", film.title);
    Fill(page, "YEAR", film.year);
    Fill(page, "RATING", film.rating);
    Fill(page, "ID", film.id);
    return page;
}

std::vector<const DemoFilm*> Matches(const QString& keyword)
{
    std::vector<const DemoFilm*> found;
    // An empty keyword matches nothing, so Highlighted is never given an empty keyword.
    if (keyword.isEmpty())
        return found;
    for (const DemoFilm& film : DemoFilms()) {
        // Only the title and the director are searched, ignoring letter case, in catalogue order;
        // a film that matches both is added once.
        if (QString::fromUtf8(film.title).contains(keyword, Qt::CaseInsensitive) ||
            QString::fromUtf8(film.director).contains(keyword, Qt::CaseInsensitive))
            found.push_back(&film);
    }
    return found;
}

// The title with every occurrence of the keyword marked as the site marks it.
std::string Highlighted(const std::string& title, const QString& keyword)
{
    const QString text = QString::fromUtf8(title);
    QString out;
    qsizetype from = 0;
    // Each match keeps the title's own spelling, is wrapped in the red font tag, and the search
    // resumes after it. Title "Red Alert" with keyword "re" gives "<font color='red'>Re</font>d
    // Alert".
    for (qsizetype at = text.indexOf(keyword, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(keyword, from, Qt::CaseInsensitive)) {
        out += text.mid(from, at - from);
        out += QStringLiteral("<font color='red'>") + text.mid(at, keyword.size()) + QStringLiteral("</font>");
        from = at + keyword.size();
    }
    out += text.mid(from);
    return out.toStdString();
}

std::string ResultItem(const DemoFilm& film, int number, const QString& keyword)
{
    std::string item = Snippet("search-item.html");
    // The rating is split at its first point: "8.5" gives WHOLE "8" and FRACTION "5", and "8" with
    // no point gives "8" and "0".
    const size_t point = film.rating.find('.');
    Fill(item, "NO", std::to_string(number));
    Fill(item, "ID", film.id);
    Fill(item, "TITLE", Highlighted(film.title, keyword));
    Fill(item, "DIRECTOR", film.director);
    // Only the first region is shown; a film with no regions gets an empty field.
    Fill(item, "REGION", film.regions.empty() ? std::string() : film.regions.front());
    Fill(item, "YEAR", film.year);
    Fill(item, "WHOLE", film.rating.substr(0, point));
    Fill(item, "FRACTION", point == std::string::npos ? "0" : film.rating.substr(point + 1));
    return item;
}

}  // namespace

Bytes DemoHomePage()
{
    return DemoFile("index.html");
}

Bytes DemoDetailPage(const std::string& filmId, const Text& host)
{
    const DemoFilm* film = FindDemoFilm(filmId);
    if (!film)
        return {};
    // A few films have hand-written pages; the others come from the template.
    std::string page = DemoFile("subject/" + filmId + ".html");
    if (page.empty())
        page = RenderDetail(*film);
    // HOSTBASE is filled last, on both hand-written and rendered pages, so the base address made
    // from host by SiteBaseUrl appears however the page was made.
    Fill(page, "HOSTBASE", SiteBaseUrl(host));
    return page;
}

Bytes DemoSearchPage(const std::string& keyword, int pageNo)
{
    // The keyword is trimmed once here and reused for matching, highlighting, the page links and
    // the shown keyword, so all four agree.
    const QString trimmed = QString::fromUtf8(keyword).trimmed();
    const std::string shown = Escaped(trimmed.toStdString());
    const std::vector<const DemoFilm*> found = Matches(trimmed);

    std::string body;
    if (found.empty()) {
        body = Snippet("search-empty.html");
    } else {
        const int perPage = demo::kResultsPerPage;
        // Ceiling division: at 20 per page, 45 matches give 3 pages.
        const int pages = static_cast<int>((found.size() + perPage - 1) / perPage);
        // A pageNo of 0 lists page 1. A negative pageNo fails the page >= 1 test below and lists
        // nothing. A page past the last starts beyond the matches and also lists nothing. In both
        // cases the count and the page links are still shown.
        const int page = pageNo == 0 ? 1 : pageNo;
        std::string results;
        for (int i = (page - 1) * perPage; page >= 1 && i < page * perPage && i < static_cast<int>(found.size()); ++i) {
            if (!results.empty())
                results += "\r\n";
            // Numbering runs on across pages, so the first item of page 2 is number perPage + 1.
            results += ResultItem(*found[static_cast<size_t>(i)], i + 1, trimmed);
        }
        std::string links;
        for (int p = 1; p <= pages; ++p) {
            links += "<a href=\"/s.php?q=" + PercentEncoded(trimmed.toStdString()) +
                     "&amp;PageNo=" + std::to_string(p) + "\">" + std::to_string(p) + "</a> ";
        }
        body = Snippet("search-results.html");
        Fill(body, "RESULTS", results);
        Fill(body, "PAGELINKS", links);
        Fill(body, "COUNT", std::to_string(found.size()));
        Fill(body, "PAGES", std::to_string(pages));
        Fill(body, "PAGE", std::to_string(page));
    }
    std::string html = DemoFile("search.html");
    Fill(html, "BODY", body);
    Fill(html, "KEYWORD", shown);  // last: the keyword may not add placeholders
    return html;
}

Bytes DemoTorrentFile(const std::string& filmId, const std::string& uhash)
{
    const DemoTorrentEntry* entry = FindDemoTorrent(filmId, uhash);
    // An unknown film id or uhash gives empty bytes, which the server answers with the download
    // error page.
    return entry ? BuildDemoTorrent(*entry) : Bytes();
}

Bytes DemoDownloadErrorPage()
{
    return DemoFile("download-error.html");
}

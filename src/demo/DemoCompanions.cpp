/*
 * Builds the demo site's subtitle and review pages from stored HTML snippets and the data files
 * subtitles.txt and reviews.txt by filling named placeholders. A subtitle's state decides whether
 * its detail page shows a download link and whether its archive is served; an unknown id gives an
 * empty answer. Review subject ids are "10" followed by the film id, which lets DemoJumpPage and
 * DemoCommentPage map between them. Data is loaded once into function-local statics and only read
 * after that.
 */
#include "demo/DemoCompanions.h"

#include "text/SiteUrl.h"

#include "demo/DemoCatalogue.h"
#include "demo/DemoSite.h"
#include "demo/DemoTemplates.h"

#include <QString>

#include <algorithm>

using demo::DataLines;
using demo::Escaped;
using demo::Fill;
using demo::Snippet;
using demo::Split;

namespace {

// The data lines of a stored tab-separated file, each split into its fields.
std::vector<std::vector<std::string>> Records(const char* file)
{
    std::vector<std::vector<std::string>> records;
    for (const std::string& line : DataLines(file))
        records.push_back(Split(line, '\t'));
    return records;
}

std::vector<DemoSubtitle> LoadSubtitles()
{
    std::vector<DemoSubtitle> subtitles;
    for (const auto& f : Records("subtitles.txt")) {
        // Records with fewer than five fields are skipped; fields past the fifth are ignored.
        if (f.size() < 5)
            continue;
        DemoSubtitle s{f[0], f[1], f[2], f[3]};
        // The fifth field picks the state; any other word, including an empty field, means Ok.
        s.state = f[4] == "nolink"    ? DemoSubtitle::State::NoLink
                  : f[4] == "missing" ? DemoSubtitle::State::Missing
                                      : DemoSubtitle::State::Ok;
        subtitles.push_back(std::move(s));
    }
    return subtitles;
}

struct DemoComment {
    std::string author;
    std::string votes;
    std::string date;
    std::string text;
};

const std::vector<DemoComment>& DemoComments()
{
    static const std::vector<DemoComment> comments = [] {
        std::vector<DemoComment> loaded;
        for (const auto& f : Records("reviews.txt")) {
            if (f.size() < 4)
                continue;
            std::string text = f[3];
            // A stored two-character backslash-n becomes a line feed. The search resumes one past
            // the replaced spot, so consecutive escapes are all converted.
            for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
                text.replace(at, 2, "\n");
            loaded.push_back({f[0], f[1], f[2], text});
        }
        return loaded;
    }();
    return comments;
}

const DemoSubtitle* FindSubtitle(const std::string& pageId)
{
    for (const DemoSubtitle& s : DemoSubtitles()) {
        if (s.pageId == pageId)
            return &s;
    }
    return nullptr;
}

std::string Language(const std::string& title)
{
    // The checks run in this order and the first match wins. The third label applies only when the
    // title also lacks the string of the last check, and any other title gets the default label.
    if (title.find("双") != std::string::npos)
        return "双语";
    if (title.find("英文") != std::string::npos)
        return "英文";
    if (title.find("繁体") != std::string::npos && title.find("简体") == std::string::npos)
        return "繁体中文";
    return "简体中文";
}

bool FilmMatches(const DemoFilm& film, const QString& keyword)
{
    if (QString::fromUtf8(film.title).contains(keyword, Qt::CaseInsensitive))
        return true;
    // Besides the title, only the first alias is searched, letter case ignored.
    return !film.aliases.empty() && QString::fromUtf8(film.aliases.front()).contains(keyword, Qt::CaseInsensitive);
}

}  // namespace

const std::vector<DemoSubtitle>& DemoSubtitles()
{
    static const std::vector<DemoSubtitle> subtitles = LoadSubtitles();
    return subtitles;
}

Bytes DemoSubtitleSearchPage(const std::string& keyword)
{
    const QString trimmed = QString::fromUtf8(keyword).trimmed();
    std::string results;
    int count = 0;
    // A keyword that is blank after trimming matches nothing and yields the empty-results snippet.
    if (!trimmed.isEmpty()) {
        const std::string item = Snippet("subtitle/search-item.html");
        for (const DemoSubtitle& s : DemoSubtitles()) {
            const DemoFilm* film = FindDemoFilm(s.filmId);
            if (!film || !FilmMatches(*film, trimmed))
                continue;
            std::string one = item;
            Fill(one, "ID", s.pageId);
            Fill(one, "LANG", Language(s.title));
            Fill(one, "COUNT", s.downloads);
            Fill(one, "TITLE", Escaped(s.title));
            if (!results.empty())
                results += "\n";
            results += one;
            ++count;
        }
    }
    std::string body;
    if (count == 0) {
        body = Snippet("subtitle/search-empty.html");
    } else {
        body = Snippet("subtitle/search-results.html");
        Fill(body, "COUNT", std::to_string(count));
        Fill(body, "RESULTS", results);
    }
    std::string page = DemoFile("subtitle/search.html");
    Fill(page, "BODY", body);
    Fill(page, "KEYWORD", Escaped(trimmed.toStdString()));  // last: the keyword may not add placeholders
    return page;
}

Bytes DemoSubtitlePage(const std::string& pageId)
{
    // An unknown page id yields an empty answer rather than a page.
    const DemoSubtitle* s = FindSubtitle(pageId);
    if (!s)
        return {};
    const DemoFilm* film = FindDemoFilm(s->filmId);
    // Only NoLink gets the snippet without a link; Missing and Ok both show the link, and they
    // differ only when the archive is fetched.
    std::string download =
        Snippet(s->state == DemoSubtitle::State::NoLink ? "subtitle/no-download.html" : "subtitle/download-link.html");
    Fill(download, "ID", s->pageId);
    std::string page = DemoFile("subtitle/detail.html");
    Fill(page, "DOWNLOAD", download);
    Fill(page, "LANG", Language(s->title));
    Fill(page, "COUNT", s->downloads);
    Fill(page, "FILM", Escaped(film ? film->title : std::string()));
    Fill(page, "TITLE", Escaped(s->title));
    return page;
}

Bytes DemoSubtitleArchive(const std::string& tail)
{
    // The tail is looked up as a page id; only Ok subtitles get the stored archive, and the rest
    // get an empty answer.
    const DemoSubtitle* s = FindSubtitle(tail);
    if (!s || s->state != DemoSubtitle::State::Ok)
        return {};
    return DemoFile("subtitle/demo-subtitle.rar");
}

Bytes DemoSubtitleMissingPage()
{
    return DemoFile("subtitle/missing.html");
}

std::string DemoReviewSubject(const std::string& filmId)
{
    // For example, film "23051" becomes subject "1023051"; DemoCommentPage strips the two leading
    // characters back off.
    return "10" + filmId;
}

Bytes DemoJumpPage(const std::string& filmId, const Text& host)
{
    const DemoFilm* film = FindDemoFilm(filmId);
    if (!film)
        return DemoFile("review/jump-missing.html");
    std::string page = DemoFile("review/jump.html");
    Fill(page, "REVIEWBASE", SiteBaseUrl(host));
    Fill(page, "SUBJECT", DemoReviewSubject(film->id));
    Fill(page, "TITLE", Escaped(film->title));
    return page;
}

Bytes DemoCommentPage(const std::string& subjectId, const Text& host)
{
    // Ids that are just "10" or lack that prefix give an empty answer, as do unknown films and an
    // empty comment pool.
    if (subjectId.size() <= 2 || subjectId.compare(0, 2, "10") != 0)
        return {};
    const DemoFilm* film = FindDemoFilm(subjectId.substr(2));
    const std::vector<DemoComment>& pool = DemoComments();
    if (!film || pool.empty())
        return {};

    // Each film shows the comments in an order of its own.
    const size_t first = static_cast<size_t>(std::stoll(film->id) % static_cast<long long>(pool.size()));
    const std::string item = Snippet("review/comment.html");
    const std::string dateSpan = Snippet("review/comment-date.html");
    std::string comments;
    // Every film shows the whole pool, rotated to start at its id modulo the pool size: with 5
    // comments, film 23051 starts at index 1 and runs 1, 2, 3, 4, 0.
    for (size_t k = 0; k < pool.size(); ++k) {
        const size_t index = (first + k) % pool.size();
        const DemoComment& c = pool[index];
        std::string date;
        // Leaving the date span out gives the page fewer dates than comments, so ParseComments
        // gives its last row an empty date.
        if (k + 1 < pool.size()) {  // the page's last comment shows no date
            date = dateSpan;
            Fill(date, "DATE", c.date);
        }
        std::string one = item;
        // CID is the subject id followed by 100 plus the position, e.g. "1023051100" for the first
        // comment. UID follows the pool index, so a comment keeps its author id across films.
        Fill(one, "CID", subjectId + std::to_string(100 + k));
        Fill(one, "UID", std::to_string(5000 + index));
        Fill(one, "REVIEWBASE", SiteBaseUrl(host));
        Fill(one, "VOTES", c.votes);
        Fill(one, "DATE", date);
        Fill(one, "AUTHOR", Escaped(c.author));
        Fill(one, "TEXT", Escaped(c.text));
        if (!comments.empty())
            comments += "\n";
        comments += one;
    }
    std::string page = DemoFile("review/comments.html");
    Fill(page, "COMMENTS", comments);
    // COUNT is the pool size, since every comment is shown.
    Fill(page, "COUNT", std::to_string(pool.size()));
    Fill(page, "TITLE", Escaped(film->title));
    return page;
}

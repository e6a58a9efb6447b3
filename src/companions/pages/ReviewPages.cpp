#include "companions/pages/ReviewPages.h"
#include "text/SiteUrl.h"

#include "pattern/RegexObject.h"
#include "pattern/WidePage.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Every pattern runs with the defaults: letter case ignored, multi-line,
// global, "." never matching a line feed.
constexpr const char* kFilmIdPattern = R"re(id=(\d+)&)re";
constexpr const char* kCommentPattern = R"re(<p class="">(.*))re";
constexpr const char* kLineBreakPattern = R"re(<br\s*/?>)re";
// A comment runs over its lines to its "</p>" when that comes within this many
// bytes and before the next comment.
constexpr size_t kLongestComment = 64 * 1024;
constexpr const char* kVotesPattern = R"re(votes pr5">(\d+)</span>)re";
constexpr const char* kAuthorPattern = R"re(<a title="(.*?)" href)re";

// The date sits on a line of its own inside the span: line feed, 20 spaces,
// the date, line feed, 16 spaces.
const Text& DatePattern()
{
    static const Text pattern =
        "<span class=\"\">\n" + Text(20, ' ') + R"re((\d+-\d+-\d+))re" + "\n" + Text(16, ' ') + "</span>";
    return pattern;
}

}  // namespace

Text FilmIdFromTorrentLink(const Text& firstTorrentLink)
{
    RegexObject filmId;
    filmId.create(kFilmIdPattern, firstTorrentLink);
    return filmId.subMatchText(1, 1);
}

Text JumpPageUrl(const Text& catalogueHost, const Text& filmId)
{
    return SiteBaseUrl(catalogueHost) + "/jumpto.php?aid=" + filmId;
}

Text SubjectLinkPattern(const Text& reviewHost)
{
    Text pattern;
    // The host alone: the jump page may link the service over either scheme.
    for (const char c : SiteHostName(reviewHost)) {
        // "." stays unescaped on purpose; the rest of the syntax is literal.
        if (c != '\0' && std::strchr("\\^$|?*+()[]{}", c))
            pattern += '\\';
        pattern += c;
    }
    return pattern + R"re(/subject/(\d+)/")re";
}

namespace {

template <class Page> Text ParseSubjectIdOver(const Page& jumpPage, const Text& reviewHost)
{
    RegexObject subject;
    subject.create(SubjectLinkPattern(reviewHost), jumpPage);
    return subject.subMatchText(1, 1);
}

}  // namespace

Text ParseSubjectId(const Text& jumpPage, const Text& reviewHost)
{
    return ParseSubjectIdOver(jumpPage, reviewHost);
}

Text ParseSubjectId(const WidePage& jumpPage, const Text& reviewHost)
{
    return ParseSubjectIdOver(jumpPage, reviewHost);
}

Text CommentPageUrl(const Text& reviewHost, const Text& subjectId)
{
    return SiteBaseUrl(reviewHost) + "/subject/" + subjectId + "/comments?sort=new_score";
}

namespace {

// The comment's lines as the page breaks them (line ends, <br>), joined by
// line feeds, without the blanks that start or end the text.
Text CommentText(const Text& raw)
{
    RegexObject lineBreaks;
    const Text broken =
        raw.find('<') == Text::npos || !lineBreaks.create(kLineBreakPattern, raw) ? raw : lineBreaks.replace("\n");
    Text text;
    text.reserve(broken.size());
    for (size_t i = 0; i < broken.size(); ++i) {
        if (broken[i] == '\r') {
            text += '\n';
            if (i + 1 < broken.size() && broken[i + 1] == '\n')
                ++i;
        } else {
            text += broken[i];
        }
    }
    const size_t end = text.find_last_not_of(" \t\n");
    if (end == Text::npos)
        return {};
    return text.substr(0, end + 1).substr(text.find_first_not_of(" \t\n"));
}

// Where `what` (lower-case ASCII) starts in `text`, letter case ignored.
size_t FindNoCase(std::string_view text, std::string_view what)
{
    const auto at = std::search(text.begin(), text.end(), what.begin(), what.end(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
    return at == text.end() ? std::string_view::npos : static_cast<size_t>(at - text.begin());
}

// The comment whose first line `firstLine` starts at byte `start` of `page`:
// up to its "</p>", or its first line when no "</p>" ends it in time.
Text WholeComment(const Text& page, size_t start, const Text& firstLine)
{
    const std::string_view rest = std::string_view(page).substr(std::min(start, page.size()));
    if (const size_t end = FindNoCase(firstLine, "</p>"); end != std::string_view::npos)
        return firstLine.substr(0, end);
    std::string_view reach = rest.substr(0, kLongestComment);
    reach = reach.substr(0, FindNoCase(reach, "<p class=\"\">"));
    const size_t end = FindNoCase(reach, "</p>");
    return end == std::string_view::npos ? firstLine : Text(reach.substr(0, end));
}

}  // namespace

std::vector<ReviewRow> ParseComments(const Text& commentPage)
{
    RegexObject comments;
    RegexObject votes;
    RegexObject authors;
    RegexObject dates;
    comments.create(kCommentPattern, commentPage);
    votes.create(kVotesPattern, commentPage);
    authors.create(kAuthorPattern, commentPage);
    dates.create(DatePattern(), commentPage);

    std::vector<ReviewRow> rows;
    const int n = comments.matchCount();
    rows.reserve(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i) {
        int matchStart = 0;
        comments.matchText(i, &matchStart);
        const Text firstLine = comments.subMatchText(i, 1);
        // The comment starts right after `<p class="">`.
        const size_t start = static_cast<size_t>(matchStart) + std::strlen("<p class=\"\">");
        rows.push_back({CommentText(WholeComment(commentPage, start, firstLine)), votes.subMatchText(i, 1),
                        authors.subMatchText(i, 1), dates.subMatchText(i, 1)});
    }
    return rows;
}

// A comment runs past its first line up to a byte position of the page, so
// the comment page is read as text: one conversion of a small page.
std::vector<ReviewRow> ParseComments(const WidePage& commentPage)
{
    return ParseComments(commentPage.TextOf(0, commentPage.size()));
}

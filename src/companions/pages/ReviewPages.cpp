#include "companions/pages/ReviewPages.h"

#include "pattern/RegexObject.h"

#include <cstring>

namespace {

// Every pattern runs with the defaults: letter case ignored, multi-line,
// global, "." never matching a line feed.
constexpr const char* kFilmIdPattern = R"re(id=(\d+)&)re";
// The comment runs to the next tag but a line break (<br>), over as many
// lines as it takes.
constexpr const char* kCommentPattern = R"re(<p class="">((?:[^<]|<br\s*/?>)*))re";
constexpr const char* kLineBreakPattern = R"re(<br\s*/?>)re";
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
    return "http://" + catalogueHost + "/jumpto.php?aid=" + filmId;
}

Text SubjectLinkPattern(const Text& reviewHost)
{
    Text pattern;
    for (const char c : reviewHost) {
        // "." stays unescaped on purpose; the rest of the syntax is literal.
        if (c != '\0' && std::strchr("\\^$|?*+()[]{}", c))
            pattern += '\\';
        pattern += c;
    }
    return pattern + R"re(/subject/(\d+)/")re";
}

Text ParseSubjectId(const Text& jumpPage, const Text& reviewHost)
{
    RegexObject subject;
    subject.create(SubjectLinkPattern(reviewHost), jumpPage);
    return subject.subMatchText(1, 1);
}

Text CommentPageUrl(const Text& reviewHost, const Text& subjectId)
{
    return "http://" + reviewHost + "/subject/" + subjectId + "/comments?sort=new_score";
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
        rows.push_back({CommentText(comments.subMatchText(i, 1)), votes.subMatchText(i, 1), authors.subMatchText(i, 1),
                        dates.subMatchText(i, 1)});
    }
    return rows;
}

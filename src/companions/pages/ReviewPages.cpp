#include "companions/pages/ReviewPages.h"

#include "pattern/RegexObject.h"
#include "pattern/WidePage.h"

#include <cstring>

namespace {

// Every pattern runs with the defaults: letter case ignored, multi-line,
// global, "." never matching a line feed.
constexpr const char* kFilmIdPattern = R"re(id=(\d+)&)re";
constexpr const char* kCommentPattern = R"re(<p class="">(.*))re";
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
    return "http://" + reviewHost + "/subject/" + subjectId + "/comments?sort=new_score";
}

namespace {

template <class Page> std::vector<ReviewRow> ParseCommentsOver(const Page& commentPage)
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
        rows.push_back({comments.subMatchText(i, 1), votes.subMatchText(i, 1), authors.subMatchText(i, 1),
                        dates.subMatchText(i, 1)});
    }
    return rows;
}

}  // namespace

std::vector<ReviewRow> ParseComments(const Text& commentPage)
{
    return ParseCommentsOver(commentPage);
}

std::vector<ReviewRow> ParseComments(const WidePage& commentPage)
{
    return ParseCommentsOver(commentPage);
}

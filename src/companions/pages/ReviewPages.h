// The film's short reviews: the catalogue's jump page that links a film to the
// review service, and the service's comment page. Request URLs and pure
// functions over GBK page text; safe on any thread.
#pragma once

#include "text/Text.h"

#include <vector>

class WidePage;

// One short review, as the comment page shows it.
struct ReviewRow {
    Text comment;  // from `<p class="">` to the next tag but <br>, each line break a line feed, blanks around it left
                   // out
    Text votes;    // digits
    Text author;
    Text date;  // "2019-05-01": three runs of digits joined by "-"
};

// The digits of the first "id=N&" in the film's first torrent link; empty
// when it has none.
Text FilmIdFromTorrentLink(const Text& firstTorrentLink);

// SiteBaseUrl(catalogue host) + "/jumpto.php?aid=" + film id (also an empty one).
Text JumpPageUrl(const Text& catalogueHost, const Text& filmId);

// The pattern that finds the review service's subject link in a jump page: the
// service's host as it stands, each "." matching any character, followed by
// `/subject/(\d+)/"`. Characters a valid host cannot hold are matched
// literally.
Text SubjectLinkPattern(const Text& reviewHost);

// Group 1 of the first match of SubjectLinkPattern in the jump page; empty
// when the page has no such link.
Text ParseSubjectId(const Text& jumpPage, const Text& reviewHost);
Text ParseSubjectId(const WidePage& jumpPage, const Text& reviewHost);

// SiteBaseUrl(review host) + "/subject/" + subject id (also an empty one) +
// "/comments?sort=new_score"
Text CommentPageUrl(const Text& reviewHost, const Text& subjectId);

// One row per comment text of the page, in page order. The votes, authors and
// dates are matched up with the comments by position only: row i takes the
// i-th of each, empty when the page has fewer of them.
std::vector<ReviewRow> ParseComments(const Text& commentPage);
std::vector<ReviewRow> ParseComments(const WidePage& commentPage);

// The demo site's companion services, served by the same loopback server as
// its catalogue: a subtitle site (search, subtitle pages, archive downloads)
// and a review service (the catalogue's jump pages, comment pages), read once
// from the stored files subtitles.txt and reviews.txt. Bodies are UTF-8 bytes
// as the server sends them; `host` is the serving "127.0.0.1:port", which
// stands for the review service in the pages that link to it. Pure functions
// of their arguments; safe on any thread.
#pragma once

#include "text/Text.h"

#include <string>
#include <vector>

struct DemoSubtitle {
    std::string pageId;  // digits, as in "/detail/ID.html"
    std::string filmId;
    std::string title;
    std::string downloads;
    enum class State { Ok, NoLink, Missing } state = State::Ok;
};

// In the order of subtitles.txt.
const std::vector<DemoSubtitle>& DemoSubtitles();

// "/search?q=": the subtitles of every film whose title or English title
// contains the trimmed UTF-8 keyword (letter case ignored), in stored order;
// a page saying nothing was found when there are none.
Bytes DemoSubtitleSearchPage(const std::string& keyword);

// "/detail/ID.html"; empty when there is no such subtitle. A subtitle in state
// NoLink gets a page without a download link.
Bytes DemoSubtitlePage(const std::string& pageId);

// "/download/TAIL": the archive (a ZIP archive of one .srt file, stored under
// a .rar name) for the page id TAIL of a subtitle in state Ok; empty otherwise.
Bytes DemoSubtitleArchive(const std::string& tail);

// What the download answers for an archive it does not have: an HTML page.
Bytes DemoSubtitleMissingPage();

// The review service's subject id of a film: "10" + film id.
std::string DemoReviewSubject(const std::string& filmId);

// "/jumpto.php?aid=ID": a page that links the film's subject on the review
// service at `host`; for an unknown or empty id a page without such a link.
Bytes DemoJumpPage(const std::string& filmId, const Text& host);

// "/subject/ID/comments": the film's short comments (all of reviews.txt, in
// an order of the film's own; the last one without its date); empty for an
// unknown subject.
Bytes DemoCommentPage(const std::string& subjectId, const Text& host);

namespace demo {
// Three subtitles, all downloadable; the second has "/" in its title.
inline constexpr const char* kSubtitleFilm = "23296";
// One downloadable subtitle, one whose page has no download link, one whose
// archive is gone (the download answers an HTML page).
inline constexpr const char* kBrokenSubtitleFilm = "23162";
// A film of a subtitle region without subtitles.
inline constexpr const char* kNoSubtitleFilm = "23576";
inline constexpr int kCommentsPerPage = 20;
}  // namespace demo

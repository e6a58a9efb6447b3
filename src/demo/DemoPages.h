// The demo site's answers, built from its stored pages, templates and
// catalogue (see DemoCatalogue.h). Bodies are UTF-8 bytes as the server sends
// them. Pure functions of their arguments; safe on any thread.
#pragma once

#include "text/Text.h"

#include <string>

// "/": the stored home page.
Bytes DemoHomePage();

// "/subject/ID.html" with the serving host ("127.0.0.1:port") written into the
// poster address; empty when there is no such film.
Bytes DemoDetailPage(const std::string& filmId, const Text& host);

// "/s.php". `keyword` is the decoded UTF-8 query text, searched (trimmed,
// ignoring letter case) in the films' titles and directors. `pageNo` 0 is the
// first answer, which states the page count in both forms ("<b>N</b>页" and
// "共N页") and lists page 1; n >= 1 is result page n (no results past the
// last page). A keyword that finds nothing gives a page without a page count.
Bytes DemoSearchPage(const std::string& keyword, int pageNo);

// POST "/download1.php": the torrent for a known film id and uhash, else empty.
Bytes DemoTorrentFile(const std::string& filmId, const std::string& uhash);

// What the download form answers for an unknown torrent: an HTML page.
Bytes DemoDownloadErrorPage();

// A film's detail page of the catalogue site, and the torrent download form.
// Pure functions over GBK page text; safe on any thread.
#pragma once

#include "catalogue/pages/FilmFacts.h"
#include "text/Text.h"

#include <vector>

class WidePage;

// One link of the detail page that has an address, a title and target "_blank"
// in that order; not every such link is a torrent.
struct TorrentRow {
    Text title;  // the link's title attribute
    Text id;     // digits after "id=" in the address; empty when the address has no "id=N&uhash="
    Text uhash;  // everything after "&uhash=" to the end of the address, further parameters included
};

struct FilmDetail {
    Text firstTorrentLink;             // address of the first such link (site-relative), see CapturedAddress
    Text posterUrl;                    // poster address as captured, without the attribute's opening quote
                                       // before its scheme (see CapturedAddress); empty when the page has none
    Text region;                       // the first region named on the page
    Text titleLine;                    // "又名： " + alias 1 + "  " + alias 2
    Text detailText;                   // seven labelled lines joined by CR LF, no line end after the last
    std::vector<TorrentRow> torrents;  // every link as above, in page order
    FilmFacts facts;                   // the same fields one by one (ParseFilmFacts)
};

// Fields the page lacks read as empty: their lines show the label and the
// separating spaces only. The alias line shows the first two alias links after
// "又名:" and the cast line the first seven names after "主演:", as many as the
// line has (one alias, five names), each line read on its own; the slots of
// missing names stay empty between their separators. An empty page gives every
// field empty.
FilmDetail ParseDetailPage(const Text& page);
FilmDetail ParseDetailPage(const WidePage& page);

// SiteBaseUrl(host) + "/download1.php"
Text TorrentDownloadUrl(const Text& catalogueHost);

// "action=download&id=" + id + "&uhash=" + uhash + "&imageField.x=81&imageField.y=26",
// id and uhash inserted as they stand.
Text TorrentDownloadBody(const Text& id, const Text& uhash);

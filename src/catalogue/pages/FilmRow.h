// One film of the catalogue site's film lists (home lists and search results):
// the texts of columns 1, 2 and 3 of the program's film lists.
#pragma once

#include "text/SiteUrl.h"

#include "text/Text.h"

struct FilmRow {
    Text title;   // as the site shows it (home page: markup inside the link kept)
    Text rating;  // Douban rating text as captured; empty when the page had none for this row
    Text url;     // the film's detail page, FilmDetailUrl
};

// The detail page of film `filmId` (digits) on the catalogue:
// SiteBaseUrl(host) + "/subject/" + id + ".html".
inline Text FilmDetailUrl(const Text& catalogueHost, const Text& filmId)
{
    return SiteBaseUrl(catalogueHost) + "/subject/" + filmId + ".html";
}

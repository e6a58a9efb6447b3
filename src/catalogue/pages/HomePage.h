// The catalogue site's home page: every film link it offers, in page order.
// Pure functions over GBK page text; safe on any thread.
#pragma once

#include "catalogue/pages/FilmRow.h"

#include <vector>

class WidePage;

// SiteBaseUrl(host), no path.
Text HomePageUrl(const Text& catalogueHost);

// Every film link of the home page in page order. A link counts only where its
// "</a>" is followed at once by a carriage return. Rating i is paired with film
// i by position alone (empty when the page has fewer ratings), so a rating the
// page writes without a point moves every later rating one row up.
// url = FilmDetailUrl(host, id). An empty page gives no row.
std::vector<FilmRow> ParseHomePage(const Text& page, const Text& catalogueHost);
std::vector<FilmRow> ParseHomePage(const WidePage& page, const Text& catalogueHost);

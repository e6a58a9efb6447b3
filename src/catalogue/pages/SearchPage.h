// The catalogue site's search: request URLs, the page count of the first answer
// and the films of one result page. Pure functions over GBK text; safe on any
// thread.
#pragma once

#include "catalogue/pages/FilmRow.h"

#include <vector>

class WidePage;

// The first request, which states the number of result pages. `keyword` is the
// search box text as typed: it is trimmed and percent-encoded in its UTF-8 form
// (letters, digits, "-" and "." kept). The domain sent is the host without a
// leading "www."; a ":port" stays on both.
Text SearchFirstUrl(const Text& catalogueHost, const Text& keyword);

// Result page `pageNo` (1-based) for the same keyword, without the site tail.
Text SearchResultUrl(const Text& catalogueHost, const Text& keyword, int pageNo);

// Number of result pages stated by the first answer: the bold form "<b>N</b>页"
// when present, else "共N页"; neither gives 0. A number beyond int is INT_MAX.
int ParseSearchPageCount(const Text& firstPage);
int ParseSearchPageCount(const WidePage& firstPage);

// The films of one result page in page order: the title with the highlighting
// and link markup removed ("<b>", "<i>", "</i>", "</a>", "</b>", "</font>",
// "<font color='red'>", any letter case; other markup stays), the Douban score
// as whole part + separator + fraction digits, paired with the results of the
// page by position (empty when the page has fewer scores).
std::vector<FilmRow> ParseSearchResults(const Text& resultPage, const Text& catalogueHost);
std::vector<FilmRow> ParseSearchResults(const WidePage& resultPage, const Text& catalogueHost);

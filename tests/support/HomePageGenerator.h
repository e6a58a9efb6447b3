// A synthetic catalogue home page in the site's shape, for benchmarks and
// tests: UTF-8 bytes with CR LF line ends, mostly Chinese text in ASCII markup.
//
// Each film i (1..films) has one line
//   <a href="/subject/<id>.html" target="_blank"><title></a>CR LF
// and, further down its block, one rating
//   <span class="allstarNN"></span><rating>
// in page order, between head, navigation and description markup that
// matches neither. 5000 films give about 1 MB. The page is the same on every
// call; any thread.
#pragma once

#include "text/Text.h"

#include <string>

Bytes GenerateHomePage(int films);

// The same page behind one hostile line: about `lineBytes` bytes of film link
// openings, each with a rating span, that never close (no "</a>", no rating
// value), then CR LF. The line adds no film and no rating, so the page holds
// exactly the films and ratings of GenerateHomePage(films).
Bytes GenerateHostileHomePage(int films, size_t lineBytes = 1 << 20);

// What the page holds for film i (1-based): its numeric id, its title (UTF-8)
// and its rating text such as "8.7".
std::string HomePageFilmId(int film);
std::string HomePageFilmTitle(int film);
std::string HomePageFilmRating(int film);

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

#include "web/Text.h"

#include <string>

Bytes GenerateHomePage(int films);

// What the page holds for film i (1-based): its numeric id, its title (UTF-8)
// and its rating text such as "8.7".
std::string HomePageFilmId(int film);
std::string HomePageFilmTitle(int film);
std::string HomePageFilmRating(int film);

// A film's id on the catalogue: the digits of its detail-page address
// ("…/subject/23051.html" is film 23051). The library keys every film by it.
#pragma once

#include "text/Text.h"

// The id in `url`; empty when the address names no film (no "/subject/",
// no digits, more than 20 digits, or no ".html" after them). Pure.
Text FilmIdOfUrl(const Text& url);

// True for 1 to 20 ASCII digits, the form of an id the user types. Pure.
bool IsFilmId(const Text& id);

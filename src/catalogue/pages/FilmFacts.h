// A film's facts as separate values, for a front end that prints them one by
// one rather than as the detail text: the film's title and every alias, tag,
// region, writer and cast name its detail page lists. Pure; safe on any
// thread.
#pragma once

#include "text/Text.h"

#include <vector>

class WidePage;

struct FilmFacts {
    Text title;                   // the page's heading as a person reads it; empty when it has none
    std::vector<Text> aliases;    // every name on the "又名:" line, in page order
    std::vector<Text> tags;       // "标签:"
    std::vector<Text> regions;    // "地区:"
    Text year;                    // digits; empty when the page names none
    std::vector<Text> directors;  // "导演:"
    std::vector<Text> writers;    // "编剧:"
    std::vector<Text> cast;       // "主演:", all of them (the detail text shows seven)
};

// Each list holds the title attributes of the links on its field's line (the
// field name and an ASCII ":", up to the line's end), their entities decoded
// and their markup removed (PlainTitle); the title is the text of the page's
// <h1> up to its first tag. Work is bounded by the page's size.
// The page as text, or as its UTF-16 form (the same results).
FilmFacts ParseFilmFacts(const Text& page);
FilmFacts ParseFilmFacts(const WidePage& page);

/*
 * Lists the home page's films with two independent regex passes: one for film links (id and title)
 * and one for ratings in "allstar" spans. Rows are built from the film matches, and row i takes
 * rating match i by position alone.
 */
#include "catalogue/pages/HomePage.h"
#include "text/SiteUrl.h"

#include "pattern/RegexObject.h"
#include "pattern/WidePage.h"

namespace {

// The film link must end a CR LF line: the pattern's last character is a real
// carriage return.
const Text& FilmPattern()
{
    // The raw literal cannot hold a real carriage return, so it is added as a separate literal
    // that joins the first.
    static const Text pattern = R"re(<a href="/subject/(\d+)\.html" target="_blank">(.*?)</a>)re"
                                "\r";
    return pattern;
}

const Text& RatingPattern()
{
    // Needs digits, a point and digits: "8.5" matches, but a bare "8" is not counted.
    static const Text pattern = R"re("allstar.*?"></span>(\d+\.\d+))re";
    return pattern;
}

}  // namespace

Text HomePageUrl(const Text& catalogueHost)
{
    return SiteBaseUrl(catalogueHost);
}

namespace {

template <class Page> std::vector<FilmRow> ParseHomePageOver(const Page& page, const Text& catalogueHost)
{
    RegexObject films;
    RegexObject ratings;
    films.create(FilmPattern(), page);
    ratings.create(RatingPattern(), page);

    std::vector<FilmRow> rows;
    const int count = films.matchCount();
    rows.reserve(static_cast<size_t>(count));
    for (int i = 1; i <= count; ++i) {
        FilmRow row;
        row.title = films.subMatchText(i, 2);
        // When i is past the last rating match this reads empty, as the header states.
        row.rating = ratings.subMatchText(i, 1);
        row.url = FilmDetailUrl(catalogueHost, films.subMatchText(i, 1));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

std::vector<FilmRow> ParseHomePage(const Text& page, const Text& catalogueHost)
{
    return ParseHomePageOver(page, catalogueHost);
}

std::vector<FilmRow> ParseHomePage(const WidePage& page, const Text& catalogueHost)
{
    return ParseHomePageOver(page, catalogueHost);
}

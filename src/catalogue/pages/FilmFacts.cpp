/*
 * Reads a detail page's heading and each labelled field line into separate values. For each field,
 * one regex finds the text after the field name and an ASCII colon up to the line's end, and a
 * second regex collects the link titles on that text. Each title goes through PlainTitle, and
 * titles that come out empty are dropped. The Text and WidePage overloads share one template.
 */
#include "catalogue/pages/FilmFacts.h"

#include "catalogue/pages/PlainTitle.h"
#include "pattern/RegexObject.h"
#include "pattern/WidePage.h"
#include "text/Encodings.h"

namespace {

// The title attributes of the links on the line that starts with `field`.
template <class Page> std::vector<Text> FieldLinks(const Page& page, const char* field)
{
    RegexObject line;
    // Only the first place the name and ":" occur counts, and "[^\r\n]*" stops at the line end, so
    // links on later lines are not read.
    line.create(Utf8ToGbk(field) + R"re(:([^\r\n]*))re", page);
    RegexObject links;
    // When the field is missing, the captured line is empty and so is the list.
    links.create(R"re(<a title="(.*?)")re", line.subMatchText(1, 1));
    std::vector<Text> values;
    for (int i = 1; i <= links.matchCount(); ++i) {
        Text value = PlainTitle(links.subMatchText(i, 1));
        if (!value.empty())
            values.push_back(std::move(value));
    }
    return values;
}

template <class Page> FilmFacts ParseFilmFactsOver(const Page& page)
{
    FilmFacts facts;
    RegexObject heading;
    // The heading is the text of the first <h1> up to its first "<"; markup inside the heading
    // cuts it short there.
    heading.create(R"re(<h1[^>]*>([^<]*))re", page);
    facts.title = PlainTitle(heading.subMatchText(1, 1));
    facts.aliases = FieldLinks(page, "又名");
    facts.tags = FieldLinks(page, "标签");
    facts.regions = FieldLinks(page, "地区");
    const std::vector<Text> years = FieldLinks(page, "年份");
    // Only an all-digit first value is kept: "2019" gives the year, while "2019年" leaves it empty.
    if (!years.empty() && years.front().find_first_not_of("0123456789") == Text::npos)
        facts.year = years.front();
    facts.directors = FieldLinks(page, "导演");
    facts.writers = FieldLinks(page, "编剧");
    facts.cast = FieldLinks(page, "主演");
    return facts;
}

}  // namespace

FilmFacts ParseFilmFacts(const Text& page)
{
    return ParseFilmFactsOver(page);
}

FilmFacts ParseFilmFacts(const WidePage& page)
{
    return ParseFilmFactsOver(page);
}

// The search answer parsers (page count and result rows) over any page text.
#include "FuzzTarget.h"

#include "catalogue/pages/SearchPage.h"

namespace {

// A line feed of its own; a byte 0x0A after a lead byte belongs to that
// (malformed) double-byte character, which "." matches as one character.
bool HasLineFeed(const Text& text)
{
    for (size_t at = 0; at < text.size(); at += static_cast<size_t>(CharLength(text, at)))
        if (text[at] == '\n')
            return true;
    return false;
}

}  // namespace

VELMORA_FUZZ_TARGET(search_page)
{
    static const Text kHost = "www.example.test:8080";
    const Text page = FuzzText(data, size);
    FUZZ_CHECK(ParseSearchPageCount(page) >= 0);
    const Text prefix = "http://" + kHost + "/subject/";
    for (const FilmRow& row : ParseSearchResults(page, kHost)) {
        FUZZ_CHECK(row.url.rfind(prefix, 0) == 0);
        FUZZ_CHECK(!HasLineFeed(row.title));
    }
    return 0;
}

// The search answer parsers (page count and result rows) over any page text.
#include "FuzzTarget.h"

#include "catalogue/pages/SearchPage.h"

VELMORA_FUZZ_TARGET(search_page)
{
    static const Text kHost = "www.example.test:8080";
    const Text page = FuzzText(data, size);
    FUZZ_CHECK(ParseSearchPageCount(page) >= 0);
    const Text prefix = "http://" + kHost + "/subject/";
    for (const FilmRow& row : ParseSearchResults(page, kHost)) {
        FUZZ_CHECK(row.url.rfind(prefix, 0) == 0);
        FUZZ_CHECK(row.title.find('\n') == Text::npos);
    }
    return 0;
}

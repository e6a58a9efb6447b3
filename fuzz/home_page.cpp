// The home page parser over any page text.
#include "FuzzTarget.h"

#include "catalogue/pages/HomePage.h"

VELMORA_FUZZ_TARGET(home_page)
{
    static const Text kHost = "127.0.0.1:8080";
    const std::vector<FilmRow> rows = ParseHomePage(FuzzText(data, size), kHost);
    const Text prefix = "http://" + kHost + "/subject/";
    for (const FilmRow& row : rows) {
        // The address is built from the captured digits alone.
        FUZZ_CHECK(row.url.rfind(prefix, 0) == 0);
        FUZZ_CHECK(row.url.size() > prefix.size() + 5);
        FUZZ_CHECK(row.url.compare(row.url.size() - 5, 5, ".html") == 0);
        for (size_t i = prefix.size(); i + 5 < row.url.size(); ++i)
            FUZZ_CHECK(row.url[i] >= '0' && row.url[i] <= '9');
        FUZZ_CHECK(row.title.find('\n') == Text::npos);
    }
    return 0;
}

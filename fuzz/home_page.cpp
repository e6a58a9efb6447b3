// The home page parser over any page text.
#include "FuzzTarget.h"

#include "catalogue/pages/HomePage.h"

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
        FUZZ_CHECK(!HasLineFeed(row.title));
    }
    return 0;
}

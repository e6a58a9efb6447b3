// The detail page parser over any page text.
#include "FuzzTarget.h"

#include "catalogue/pages/DetailPage.h"

#include <algorithm>

VELMORA_FUZZ_TARGET(detail_page)
{
    const FilmDetail d = ParseDetailPage(FuzzText(data, size));
    // No field reaches past a line feed, so the seven lines stay seven.
    FUZZ_CHECK(std::count(d.detailText.begin(), d.detailText.end(), '\n') == 6);
    FUZZ_CHECK(d.detailText.rfind(d.titleLine, 0) == 0);
    // A quote captured before a scheme is never handed on.
    FUZZ_CHECK(d.posterUrl.rfind("\"http://", 0) != 0 && d.posterUrl.rfind("\"https://", 0) != 0);
    for (const TorrentRow& row : d.torrents) {
        for (char c : row.id) FUZZ_CHECK(c >= '0' && c <= '9');
        FUZZ_CHECK(row.uhash.empty() || !row.id.empty());
    }
    return 0;
}

// The detail page parser over any page text.
#include "FuzzTarget.h"

#include "catalogue/pages/DetailPage.h"

namespace {

// Line feeds of their own; a byte 0x0A after a lead byte belongs to that
// (malformed) double-byte character, which "." matches as one character.
int LineFeeds(const Text& text)
{
    int count = 0;
    for (size_t at = 0; at < text.size(); at += static_cast<size_t>(CharLength(text, at)))
        count += text[at] == '\n';
    return count;
}

}  // namespace

VELMORA_FUZZ_TARGET(detail_page)
{
    const FilmDetail d = ParseDetailPage(FuzzText(data, size));
    // No field reaches past a line feed, so the seven lines stay seven.
    FUZZ_CHECK(LineFeeds(d.detailText) == 6);
    FUZZ_CHECK(d.detailText.rfind(d.titleLine, 0) == 0);
    // A quote captured before a scheme is never handed on.
    FUZZ_CHECK(d.posterUrl.rfind("\"http://", 0) != 0 && d.posterUrl.rfind("\"https://", 0) != 0);
    for (const TorrentRow& row : d.torrents) {
        for (char c : row.id)
            FUZZ_CHECK(c >= '0' && c <= '9');
        FUZZ_CHECK(row.uhash.empty() || !row.id.empty());
    }
    return 0;
}

// The two ways a page reaches the parsers: any bytes as a UTF-8 body, decoded
// once to UTF-16 (WidePage) as the loaders do, must give the same results as
// the body decoded to text first.
#include "FuzzTarget.h"

#include "catalogue/pages/DetailPage.h"
#include "catalogue/pages/HomePage.h"
#include "catalogue/pages/SearchPage.h"
#include "companions/pages/ReviewPages.h"
#include "companions/pages/SubtitlePages.h"
#include "pattern/WidePage.h"
#include "text/Encodings.h"

namespace {

// Compares two row lists by position, field by field, and returns false as soon as the sizes or
// any title, rating or url differ.
bool SameRows(const std::vector<FilmRow>& a, const std::vector<FilmRow>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].title != b[i].title || a[i].rating != b[i].rating || a[i].url != b[i].url)
            return false;
    return true;
}

// Checks the single fields and the torrent count first, then each torrent's title, id and uhash in
// order, so two details match only when every field listed here agrees.
bool SameDetail(const FilmDetail& a, const FilmDetail& b)
{
    if (a.firstTorrentLink != b.firstTorrentLink || a.posterUrl != b.posterUrl || a.region != b.region ||
        a.titleLine != b.titleLine || a.detailText != b.detailText || a.torrents.size() != b.torrents.size())
        return false;
    for (size_t i = 0; i < a.torrents.size(); ++i)
        if (a.torrents[i].title != b.torrents[i].title || a.torrents[i].id != b.torrents[i].id ||
            a.torrents[i].uhash != b.torrents[i].uhash)
            return false;
    return true;
}

// Review rows are compared by position on comment, votes, author and date.
bool SameComments(const std::vector<ReviewRow>& a, const std::vector<ReviewRow>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].comment != b[i].comment || a[i].votes != b[i].votes || a[i].author != b[i].author ||
            a[i].date != b[i].date)
            return false;
    return true;
}

// Subtitle rows are compared by position on title, pageId and downloads.
bool SameSubtitles(const std::vector<SubtitleRow>& a, const std::vector<SubtitleRow>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].title != b[i].title || a[i].pageId != b[i].pageId || a[i].downloads != b[i].downloads)
            return false;
    return true;
}

}  // namespace

VELMORA_FUZZ_TARGET(page_paths)
{
    static const Text kHost = "127.0.0.1:8080";
    const Bytes body = FuzzText(data, size);
    // On the text path, the body is converted once to the program's text encoding, and every
    // parser call below that takes `text` reads this result.
    const Text text = Utf8ToAnsi(body);
    const WidePage page(body);
    // The page's units are the text's characters.
    FUZZ_CHECK(std::u16string(page.units(), page.size()) == GbkToUtf16(text));
    // Decoding units 0 up to size back to text must give the whole converted text, byte for byte.
    FUZZ_CHECK(page.TextOf(0, page.size()) == text);
    // The end unit's offset must map to the end byte, so unit positions and byte positions also
    // agree at the far end.
    FUZZ_CHECK(page.ByteOffset(page.size()) == text.size());
    // Every block decoder this processor runs reads it alike.
    for (const WidePageBlocks blocks : {WidePageBlocks::Ascii, WidePageBlocks::Ssse3, WidePageBlocks::Avx2,
                                        WidePageBlocks::Avx512, WidePageBlocks::Avx512Vbmi2}) {
        // A false return skips that decoder, so the loop checks only the block decoders the setter
        // accepts on this machine.
        if (!SetWidePageBlocksForTests(blocks))
            continue;
        const WidePage other(body);
        // Best is restored straight after `other` is built, so each forced choice lasts for that
        // one construction only.
        SetWidePageBlocksForTests(WidePageBlocks::Best);
        FUZZ_CHECK(std::u16string(other.units(), other.size()) == std::u16string(page.units(), page.size()));
    }

    // Each parser runs on both paths with the same host, and the results must agree field by field
    // for the structs and by plain equality for the count, link and id.
    FUZZ_CHECK(SameRows(ParseHomePage(text, kHost), ParseHomePage(page, kHost)));
    FUZZ_CHECK(SameRows(ParseSearchResults(text, kHost), ParseSearchResults(page, kHost)));
    FUZZ_CHECK(ParseSearchPageCount(text) == ParseSearchPageCount(page));
    FUZZ_CHECK(SameDetail(ParseDetailPage(text), ParseDetailPage(page)));
    FUZZ_CHECK(SameComments(ParseComments(text), ParseComments(page)));
    FUZZ_CHECK(SameSubtitles(ParseSubtitleResults(text), ParseSubtitleResults(page)));
    FUZZ_CHECK(ParseSubtitleDownloadLink(text) == ParseSubtitleDownloadLink(page));
    FUZZ_CHECK(ParseSubjectId(text, kHost) == ParseSubjectId(page, kHost));
    return 0;
}

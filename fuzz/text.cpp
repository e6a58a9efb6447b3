// The text routines of web/Text.h over any bytes. Input: source, a zero byte,
// a second text (search text, separator, marker, ...), a zero byte, a third
// text; all GBK.
#include "FuzzTarget.h"

#include "text/Text.h"

namespace {

// Joins pieces with a separator.
Text Join(const std::vector<Text>& pieces, const Text& separator)
{
    Text out;
    // The separator goes only between pieces: an empty list gives empty text and a single piece
    // comes back unchanged.
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            out += separator;
        out += pieces[i];
    }
    return out;
}

}  // namespace

VELMORA_FUZZ_TARGET(text)
{
    const std::vector<std::string> pieces = FuzzPieces(data, size, 3);
    const Text& source = pieces[0];
    const Text& what = pieces[1];
    const Text& other = pieces[2];

    // Every byte offset is probed, not just character starts, so a length of 2 or 4 must fit
    // inside the source wherever CharLength is asked.
    for (size_t at = 0; at < source.size(); ++at) {
        const int length = CharLength(source, at);
        FUZZ_CHECK(length == 1 || ((length == 2 || length == 4) && at + size_t(length) <= source.size()));
    }
    FUZZ_CHECK(TextLower(source).size() == source.size());
    FUZZ_CHECK(TextUpper(source).size() == source.size());

    for (bool ignoreCase : {false, true}) {
        // Positions are 1-based: start 1 is the first byte, `at - 1` is the 0-based offset and -1
        // means not found.
        int start = 1;
        // The guard caps each scan at 64 matches so that long repetitive inputs stay quick.
        for (int guard = 0; guard < 64; ++guard) {
            const int at = TextFind(source, what, start, ignoreCase);
            if (at == -1)
                break;
            FUZZ_CHECK(at >= start && static_cast<size_t>(at - 1) + what.size() <= source.size());
            if (!ignoreCase)
                FUZZ_CHECK(source.compare(static_cast<size_t>(at - 1), what.size(), what) == 0);
            else
                FUZZ_CHECK(TextLower(source.substr(static_cast<size_t>(at - 1), what.size())) == TextLower(what));
            // The next search starts one character after the match start, so overlapping matches
            // are found: "aaa" searched for "aa" gives 1, then 2.
            start = at + CharLength(source, static_cast<size_t>(at - 1));
        }
        const Text replaced = TextReplace(source, what, other, ignoreCase);
        // Replacing may change the source only when `what` is non-empty and found.
        if (what.empty() || TextFind(source, what, 1, ignoreCase) == -1)
            FUZZ_CHECK(replaced == source);
    }

    const std::vector<Text> split = TextSplit(source, what);
    if (source.empty()) {
        FUZZ_CHECK(split.empty());
    } else if (what.empty()) {
        FUZZ_CHECK(split.size() == 1 && split[0] == source);
    } else {
        const Text joined = Join(split, what);
        // The second case allows a split that drops the empty piece after a trailing separator:
        // "a;" split on ";" joins back as "a".
        FUZZ_CHECK(joined == source || joined + what == source);
    }

    const Text trimmed = TextTrim(source);
    // Trimming removes only from the ends, so the result lies within the source and a second trim
    // changes nothing.
    FUZZ_CHECK(source.find(trimmed) != Text::npos);
    FUZZ_CHECK(TextTrim(trimmed) == trimmed);
    FUZZ_CHECK(TextToInt(source) >= 0);

    const Text between = TextBetween(source, what, other);
    FUZZ_CHECK(between.size() <= source.size());
    FUZZ_CHECK(TextAfterColon(source).size() <= source.size());

    for (bool keepPort : {false, true}) {
        const Text host = UrlHost(source, keepPort);
        // With or without the port, the host comes back lower-cased and never longer than the
        // source.
        FUZZ_CHECK(host == TextLower(host));
        FUZZ_CHECK(host.size() <= source.size());
    }
    FUZZ_CHECK(UrlPort(source) >= 0);
    const Text path = UrlPath(source);
    // Even for empty input, UrlPath gives a path that begins with "/".
    FUZZ_CHECK(!path.empty() && path[0] == '/');
    return 0;
}

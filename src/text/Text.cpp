/*
 * Implements the GB18030-aware text routines. Step decides each character's byte length, and
 * MatchesAt, FindFrom and ChangeCase walk the text by those steps, so no match starts or ends
 * inside a multi-byte character and no trail byte has its case changed. FindFrom is the search
 * under TextFind, TextReplace, TextSplit, TextBetween and the URL splitting; positions are 0-based
 * inside and become 1-based only in TextFind. The URL routines share SplitHost, which lower-cases
 * the URL and finds the host through TextBetween.
 */
#include "text/Text.h"

#include "text/Encodings.h"

#include <climits>

namespace {

inline unsigned char Byte(const Text& text, size_t at)
{
    return static_cast<unsigned char>(text[at]);
}

inline bool IsLeadByte(unsigned char c)
{
    return c >= 0x81 && c <= 0xFE;
}

// Byte length of the character at `at` (see CharLength).
inline size_t Step(const Text& text, size_t at)
{
    const size_t n = text.size();
    // A lead byte at the very end has no partner and counts as one byte.
    if (!IsLeadByte(Byte(text, at)) || at + 1 >= n)
        return 1;
    const unsigned char second = Byte(text, at + 1);
    // A lead byte followed by a digit is four bytes only when the full pattern fits; "81 30" with
    // nothing after it is a two-byte character.
    if (second >= 0x30 && second <= 0x39 && at + 3 < n && IsLeadByte(Byte(text, at + 2)) &&
        Byte(text, at + 3) >= 0x30 && Byte(text, at + 3) <= 0x39)
        return 4;
    return 2;
}

inline unsigned char FoldAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

// Whether `what` matches `source` at 0-based `at`, an offset on a character
// boundary. The source's characters decide the steps, so a match never ends in
// the middle of a multi-byte character and a trail byte is never case-folded.
bool MatchesAt(const Text& source, size_t at, const Text& what, bool ignoreCase)
{
    const size_t n = source.size();
    size_t k = 0;
    while (k < what.size()) {
        if (at + k >= n)
            return false;
        unsigned char s = Byte(source, at + k);
        unsigned char w = Byte(what, k);
        const size_t length = Step(source, at + k);
        // A multi-byte character of the source must match byte for byte as a whole, and a pattern
        // that stops inside it fails.
        if (length > 1) {
            if (k + length > what.size() || source.compare(at + k, length, what, k, length) != 0)
                return false;
            k += length;
            continue;
        }
        if (ignoreCase ? FoldAscii(s) != FoldAscii(w) : s != w)
            return false;
        ++k;
    }
    return true;
}

// 0-based offset of the first match at or after `from` (a character boundary), or npos.
size_t FindFrom(const Text& source, const Text& what, size_t from, bool ignoreCase)
{
    if (what.empty() || what.size() > source.size())
        return Text::npos;
    const size_t n = source.size();
    const size_t last = n - what.size();
    // The folded first byte filters positions cheaply before the full MatchesAt runs.
    const unsigned char first = ignoreCase ? FoldAscii(Byte(what, 0)) : Byte(what, 0);
    size_t at = from;
    while (at <= last) {
        unsigned char c = Byte(source, at);
        if ((ignoreCase ? FoldAscii(c) : c) == first && MatchesAt(source, at, what, ignoreCase))
            return at;
        // Advancing by the source's character length keeps every candidate on a character
        // boundary.
        at += Step(source, at);
    }
    return Text::npos;
}

Text ChangeCase(const Text& text, bool upper)
{
    Text out = text;
    const size_t n = out.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = Byte(out, i);
        // Multi-byte characters are skipped whole, so a trail byte that falls in the ASCII letter
        // range keeps its value.
        if (const size_t length = Step(out, i); length > 1) {
            i += length;
            continue;
        }
        if (upper && c >= 'a' && c <= 'z')
            out[i] = static_cast<char>(c - 32);
        else if (!upper && c >= 'A' && c <= 'Z')
            out[i] = static_cast<char>(c + 32);
        ++i;
    }
    return out;
}

const Text& QuoteMarker()
{
    // Built once from a UTF-8 literal into the program's code page.
    static const Text marker = Utf8ToGbk("#引号");
    return marker;
}

}  // namespace

int CharLength(const Text& text, size_t at)
{
    return static_cast<int>(Step(text, at));
}

int TextCharCount(const Text& text)
{
    int count = 0;
    for (size_t i = 0; i < text.size(); i += Step(text, i))
        ++count;
    return count;
}

Text TextLower(const Text& text)
{
    return ChangeCase(text, false);
}

Text TextUpper(const Text& text)
{
    return ChangeCase(text, true);
}

int TextFind(const Text& source, const Text& what, int start, bool ignoreCase)
{
    if (start < 1)
        start = 1;
    // Example: source "abcabc", what "c" and start 4 search from offset 3, find offset 5 and
    // return 6.
    if (static_cast<size_t>(start) > source.size())
        return -1;
    size_t at = FindFrom(source, what, static_cast<size_t>(start - 1), ignoreCase);
    return at == Text::npos ? -1 : static_cast<int>(at + 1);
}

Text TextReplace(const Text& source, const Text& find, const Text& replacement, bool ignoreCase)
{
    if (find.empty())
        return source;
    Text out;
    size_t from = 0;
    for (;;) {
        size_t at = FindFrom(source, find, from, ignoreCase);
        if (at == Text::npos)
            break;
        out.append(source, from, at - from);
        out += replacement;
        from = at + find.size();
    }
    // Because find is not empty, from stays 0 only when nothing matched, and the source is then
    // returned as it is.
    if (from == 0)
        return source;
    out.append(source, from, Text::npos);
    return out;
}

std::vector<Text> TextSplit(const Text& source, const Text& separator)
{
    std::vector<Text> pieces;
    if (source.empty())
        return pieces;
    if (separator.empty()) {
        pieces.push_back(source);
        return pieces;
    }
    size_t from = 0;
    for (;;) {
        size_t at = FindFrom(source, separator, from, false);
        if (at == Text::npos)
            break;
        pieces.emplace_back(source, from, at - from);
        from = at + separator.size();
    }
    // A trailing separator leaves from at the end, so "a,,b," split on "," gives "a", "" and "b".
    if (from < source.size())
        pieces.emplace_back(source, from, Text::npos);
    return pieces;
}

Text TextTrim(const Text& text)
{
    const size_t n = text.size();
    size_t begin = Text::npos;
    size_t end = 0;
    for (size_t i = 0; i < n;) {
        int length = CharLength(text, i);
        // The second byte is read only when Step found a two-byte character, so it is in range.
        bool space = Byte(text, i) == ' ' || (length == 2 && Byte(text, i) == 0xA1 && Byte(text, i + 1) == 0xA1);
        if (!space) {
            if (begin == Text::npos)
                begin = i;
            end = i + static_cast<size_t>(length);
        }
        i += static_cast<size_t>(length);
    }
    if (begin == Text::npos)
        return {};
    return text.substr(begin, end - begin);
}

int TextToInt(const Text& text)
{
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        // Saturates at INT_MAX instead of overflowing; a leading "-" or any other non-digit stops
        // the loop at once, so "-5" gives 0.
        if (value > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(value);
}

Text TextBetween(const Text& source, const Text& startMarker, const Text& endMarker)
{
    const Text start = TextReplace(startMarker, QuoteMarker(), "\"");
    const Text end = TextReplace(endMarker, QuoteMarker(), "\"");
    // The end marker is searched for only after the start marker, so a copy of it earlier in the
    // source is ignored.
    size_t at = FindFrom(source, start, 0, false);
    if (at == Text::npos)
        return {};
    const size_t valueStart = at + start.size();
    size_t stop = FindFrom(source, end, valueStart, false);
    if (stop == Text::npos)
        return {};
    return source.substr(valueStart, stop - valueStart);
}

Text TextAfterColon(const Text& text)
{
    size_t at = FindFrom(text, ":", 0, false);
    if (at == Text::npos)
        return {};
    return TextTrim(text.substr(at + 1));
}

namespace {

struct HostSpan {
    Text host;         // lower-cased, port included
    size_t hostStart;  // 0-based offset of the host in the URL as given
};

// The host is what lies after the scheme up to the next "/"; a URL that names
// no "http://" anywhere is read as plain HTTP.
HostSpan SplitHost(const Text& url)
{
    Text lowered = TextLower(url);
    // The trailing "/" gives TextBetween an end marker when the host is the last part of the URL.
    if (lowered.empty() || lowered.back() != '/')
        lowered += '/';
    if (lowered.compare(0, 8, "https://") == 0)
        return {TextBetween(lowered, "https://", "/"), 8};
    size_t scheme = FindFrom(lowered, "http://", 0, false);
    if (scheme == Text::npos)
        return {TextBetween("http://" + lowered, "http://", "/"), 0};
    return {TextBetween(lowered, "http://", "/"), scheme + 7};
}

}  // namespace

Text UrlHost(const Text& url, bool keepPort)
{
    Text host = SplitHost(url).host;
    if (!keepPort) {
        // The first colon ends the host, which drops the port.
        size_t colon = FindFrom(host, ":", 0, false);
        if (colon != Text::npos)
            host.resize(colon);
    }
    return host;
}

int UrlPort(const Text& url)
{
    const Text host = UrlHost(url, true);
    size_t colon = host.rfind(':');
    // A port that is not digits reads as 0 through TextToInt.
    if (colon != Text::npos)
        return TextToInt(host.substr(colon + 1));
    // Without a port the scheme decides; only the first five letters are checked, in any case.
    return TextLower(url.substr(0, 5)) == "https" ? 443 : 80;
}

Text UrlPath(const Text& url)
{
    // The path starts at the first "/" after the host itself. (Looking the host
    // up again in the URL would find a short host such as "t" inside "http://".)
    const size_t hostStart = SplitHost(url).hostStart;
    size_t slash = FindFrom(url, "/", hostStart, false);
    if (slash == Text::npos)
        return "/";
    return url.substr(slash);
}

/*
 * Merges cookie texts. Both sides are stripped of spaces and split at ';', and received items win
 * over old ones of the same name. Deletion markers drop out, and repeated items are removed when
 * the result is joined with "; ".
 */
#include "text/Cookies.h"

namespace {

// Drops every ASCII space and full-width space (A1 A1), values included.
Text WithoutSpaces(const Text& text)
{
    Text out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // CharLength gives the length of the character at i, so a full-width space is recognised
        // only as a whole two-byte character.
        const int length = CharLength(text, i);
        const bool fullWidth = length == 2 && static_cast<unsigned char>(text[i]) == 0xA1 &&
                               static_cast<unsigned char>(text[i + 1]) == 0xA1;
        if (text[i] != ' ' && !fullWidth)
            out.append(text, i, static_cast<size_t>(length));
        i += static_cast<size_t>(length);
    }
    return out;
}

bool IsDeletion(const Text& item)
{
    static const Text kMarker = "=deleted";
    return item.size() >= kMarker.size() && item.compare(item.size() - kMarker.size(), kMarker.size(), kMarker) == 0;
}

void CutEnd(Text& text, size_t count)
{
    text.resize(text.size() > count ? text.size() - count : 0);
}

}  // namespace

Text MergeCookies(Text& cookies, Text& receivedCookies)
{
    cookies = WithoutSpaces(cookies);
    receivedCookies = WithoutSpaces(receivedCookies);

    std::vector<Text> items = TextSplit(receivedCookies, ";");
    // Example: cookies "a=1; b=2" and received "a=3; c=deleted" start items as [a=3, c=deleted];
    // a=1 is skipped and b=2 is added, giving "a=3; b=2".
    for (const Text& old : TextSplit(cookies, ";")) {
        // Old items added here count too, so of several with one name the first stays.
        if (!HasCookieName(items, CookieName(old)))
            items.push_back(old);
    }

    Text merged;
    for (const Text& item : items) {
        if (!IsDeletion(item)) {
            merged += item;
            merged += "; ";
        }
    }
    // Removes the trailing "; " and leaves empty text empty.
    CutEnd(merged, 2);
    cookies = DistinctItems(merged, "; ");
    return cookies;
}

Text CookieName(const Text& item)
{
    const int equals = TextFind(item, "=");
    // TextFind counts from 1, so equals - 1 is the length before the '='. For example, "sid=7"
    // gives 4 and the name "sid".
    return TextTrim(equals < 0 ? item : item.substr(0, static_cast<size_t>(equals - 1)));
}

bool HasCookieName(const std::vector<Text>& items, const Text& name)
{
    for (const Text& item : items)
        if (CookieName(item) == name)
            return true;
    return false;
}

Text DistinctItems(const Text& text, const Text& separator)
{
    // Pieces are compared whole and exactly. For example, "a; b; a" gives "a; b".
    std::vector<Text> seen;
    Text out;
    for (const Text& piece : TextSplit(text, separator)) {
        if (IndexOfText(seen, piece) == -1) {
            seen.push_back(piece);
            out += piece;
            out += separator;
        }
    }
    CutEnd(out, separator.size());
    return out;
}

int IndexOfText(const std::vector<Text>& items, const Text& text)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == text)
            return static_cast<int>(i + 1);
    return -1;
}

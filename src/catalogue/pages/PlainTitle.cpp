/*
 * Turns a site title into text to show and into a file name. PlainTitle works on GBK bytes in a
 * fixed order: tags are removed, then entities decoded, then control bytes made spaces, then the
 * ends trimmed. Because decoding comes after tag removal, "&lt;b&gt;" ends up as visible "<b>"
 * text and is not removed as a tag. The byte scans step by CharLength, so each check lands on the
 * start of a character and multi-byte characters are copied whole. SafeFileName works on UTF-16,
 * and FileNameOfTitle converts GBK to UTF-16, applies it and converts back.
 */
#include "catalogue/pages/PlainTitle.h"

#include "text/Encodings.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool StartsTag(const Text& text, size_t at)
{
    // A "<" in the last byte, or one followed by a space as in "a < b", starts no tag.
    if (text[at] != '<' || at + 1 >= text.size())
        return false;
    const char next = text[at + 1];
    return IsAsciiLetter(next) || next == '/' || next == '!' || next == '?';
}

// Offset just past the ">" that closes the tag opened at `at`, or npos when
// it never closes. Quoted attribute values may hold ">".
size_t TagEnd(const Text& text, size_t at)
{
    // The quote character that opened a value is the only one that closes it: in <a title="x>y">
    // the tag ends after the last ">".
    char quote = 0;
    for (size_t i = at + 1; i < text.size(); i += static_cast<size_t>(CharLength(text, i))) {
        const char c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return Text::npos;
}

Text WithoutTags(const Text& text)
{
    Text out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (StartsTag(text, i)) {
            const size_t end = TagEnd(text, i);
            // An unclosed tag falls through: only its "<" is copied, and scanning goes on, so
            // later tags are still removed.
            if (end != Text::npos) {
                i = end;
                continue;
            }
        }
        const size_t length = static_cast<size_t>(CharLength(text, i));
        out.append(text, i, length);
        i += length;
    }
    return out;
}

struct NamedEntity {
    const char* name;
    uint32_t codePoint;
};

// The entities a site writes into titles; "nbsp" reads as a plain space.
constexpr NamedEntity kNamedEntities[] = {
    {"amp", '&'},      {"lt", '<'},        {"gt", '>'},       {"quot", '"'},      {"apos", '\''},
    {"nbsp", ' '},     {"middot", 0x00B7}, {"times", 0x00D7}, {"hellip", 0x2026}, {"mdash", 0x2014},
    {"ndash", 0x2013}, {"ldquo", 0x201C},  {"rdquo", 0x201D}, {"lsquo", 0x2018},  {"rsquo", 0x2019},
    {"copy", 0x00A9},  {"reg", 0x00AE},    {"trade", 0x2122}, {"deg", 0x00B0},
};

bool ValidCodePoint(uint64_t codePoint)
{
    // Rejects zero, values past U+10FFFF and surrogates, so "&#0;" and "&#xD800;" stay as text.
    return codePoint != 0 && codePoint <= 0x10FFFF && (codePoint < 0xD800 || codePoint > 0xDFFF);
}

// The entity that starts at `at` (an "&"): its length through ";" and its
// character; false when there is no entity the routine knows there.
bool ReadEntity(const Text& text, size_t at, size_t& length, uint32_t& codePoint)
{
    const size_t semicolon = text.find(';', at + 1);
    // The body must be 1 to 12 characters, so "&;" and an "&" far from any ";" are plain text.
    if (semicolon == Text::npos || semicolon - at - 1 > 12 || semicolon == at + 1)
        return false;
    const Text body = text.substr(at + 1, semicolon - at - 1);
    // Counts the "&" and the ";": "&amp;" has length 5.
    length = semicolon - at + 1;
    if (body[0] == '#') {
        // For "&#x661F;" the body is "#x661F", reading starts at index 2, and the value is 0x661F.
        // For "&#x;" no digits are left, so it is not an entity.
        const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
        const size_t first = hex ? 2 : 1;
        if (first >= body.size())
            return false;
        uint64_t value = 0;
        for (size_t i = first; i < body.size(); ++i) {
            const char c = body[i];
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                return false;
            value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
            // Checked after each digit, so the value never exceeds 0x10FFFF before the next
            // multiply and cannot overflow. "&#1114112;" (0x110000) is refused here.
            if (value > 0x10FFFF)
                return false;
        }
        if (!ValidCodePoint(value))
            return false;
        codePoint = static_cast<uint32_t>(value);
        return true;
    }
    // Names compare exactly, so "&AMP;" stays as it is.
    for (const NamedEntity& entity : kNamedEntities) {
        if (body == entity.name) {
            codePoint = entity.codePoint;
            return true;
        }
    }
    return false;
}

Text EntitiesDecoded(const Text& text)
{
    Text out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t length = 0;
        uint32_t codePoint = 0;
        if (text[i] == '&' && ReadEntity(text, i, length, codePoint)) {
            if (codePoint < 0x80) {
                out += static_cast<char>(codePoint);
            } else {
                std::string utf8;
                AppendUtf8(utf8, codePoint);
                out += Utf8ToGbk(utf8);
            }
            i += length;
            continue;
        }
        const size_t step = static_cast<size_t>(CharLength(text, i));
        out.append(text, i, step);
        i += step;
    }
    return out;
}

Text ControlsAsSpaces(Text text)
{
    for (size_t i = 0; i < text.size(); i += static_cast<size_t>(CharLength(text, i))) {
        // Only the first byte of each character is tested; tabs, CR and LF become spaces.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F)
            text[i] = ' ';
    }
    return text;
}

// Marks that change the order in which text is shown: a name holding one reads
// as another (U+202E before "gpj.exe" shows "exe.jpg").
bool IsBidiControl(char16_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool IsSpace(char16_t c)
{
    // An ASCII space or U+3000, the ideographic space.
    return c == u' ' || c == 0x3000;
}

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

template <typename Predicate> void TrimEnd(std::u16string& text, Predicate drop)
{
    while (!text.empty() && drop(text.back()))
        text.pop_back();
}

std::u16string AsciiLower(std::u16string text)
{
    for (char16_t& c : text) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return text;
}

// Bytes of `text` in UTF-8; a surrogate pair counts four, a lone one three.
size_t Utf8Size(const std::u16string& text)
{
    // "é" (U+00E9) counts 2 and "星" counts 3.
    size_t size = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            size += 1;
        } else if (c < 0x800) {
            size += 2;
        } else if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            size += 4;
            ++i;
        } else {
            size += 3;
        }
    }
    return size;
}

// Windows opens a device for these names, whatever extension follows (and
// spaces before the first dot do not count): "CON.torrent" is no file there.
bool IsReservedDeviceName(const std::u16string& name)
{
    // The base runs up to the first dot, and its trailing spaces are dropped: "Con .txt" gives
    // "con", which is reserved.
    std::u16string base = AsciiLower(name.substr(0, name.find(u'.')));
    TrimEnd(base, [](char16_t c) { return c == u' '; });
    if (base == u"con" || base == u"prn" || base == u"aux" || base == u"nul")
        return true;
    if (base.size() != 4 || (base.compare(0, 3, u"com") != 0 && base.compare(0, 3, u"lpt") != 0))
        return false;
    const char16_t digit = base[3];
    // Superscript one, two and three count as digits too, so "COM¹" is reserved; "COM0" is
    // reserved here as well.
    return (digit >= u'0' && digit <= u'9') || digit == 0x00B9 || digit == 0x00B2 || digit == 0x00B3;
}

}  // namespace

Text PlainTitle(const Text& siteTitle)
{
    return TextTrim(ControlsAsSpaces(EntitiesDecoded(WithoutTags(siteTitle))));
}

std::u16string SafeFileName(const std::u16string& title, const std::u16string& extension)
{
    std::u16string name;
    name.reserve(title.size());
    for (const char16_t c : title) {
        // Removed outright, not replaced, so they leave no gap.
        if (IsBidiControl(c))
            continue;
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029)
            name += u' ';
        else if (std::u16string_view(u"/\\<>:\"|?*").find(c) != std::u16string_view::npos)
            name += u'_';
        else
            name += c;
    }

    // "-" and "~" are dropped only at the start; at the end only dots and spaces go. "..~-Film . "
    // becomes "Film".
    const auto atStart = [](char16_t c) {
        return c == u'.' || c == u'-' || c == u'~' || IsSpace(c);
    };
    const auto atEnd = [](char16_t c) {
        return c == u'.' || IsSpace(c);
    };
    size_t first = 0;
    while (first < name.size() && atStart(name[first]))
        ++first;
    name.erase(0, first);
    TrimEnd(name, atEnd);
    // A title that names its file already ("film.torrent") keeps one extension.
    const std::u16string dotExtension = u"." + extension;
    if (name.size() >= dotExtension.size() &&
        AsciiLower(name.substr(name.size() - dotExtension.size())) == AsciiLower(dotExtension)) {
        name.resize(name.size() - dotExtension.size());
        TrimEnd(name, atEnd);
    }
    // Checked before the extension is added, so a title of only dots yields empty and not
    // ".torrent".
    if (name.empty())
        return {};

    // At most 255 bytes in UTF-8 (the limit of the usual file systems), cut
    // between characters, never inside a surrogate pair.
    const size_t room = 255 - Utf8Size(dotExtension);
    size_t bytes = 0;
    size_t keep = 0;
    while (keep < name.size()) {
        const bool pair = IsHighSurrogate(name[keep]) && keep + 1 < name.size() && IsLowSurrogate(name[keep + 1]);
        const size_t units = pair ? 2 : 1;
        const size_t size = Utf8Size(name.substr(keep, units));
        // Stops at the first character that would not fit. For a title of three-byte Chinese
        // characters, 82 of them use 246 bytes, and the 83rd would reach 249, so 82 are kept.
        if (bytes + size > room)
            break;
        bytes += size;
        keep += units;
    }
    name.resize(keep);
    // Cutting can leave a dot or space at the end, so the end is trimmed again.
    TrimEnd(name, atEnd);

    // Tested on the final cut and trimmed base, so the check sees the name as it will be saved.
    if (IsReservedDeviceName(name))
        name.insert(0, u"_");
    return name + dotExtension;
}

Text FileNameOfTitle(const Text& siteTitle, const std::string& extension)
{
    const std::u16string name =
        SafeFileName(GbkToUtf16(PlainTitle(siteTitle)), std::u16string(extension.begin(), extension.end()));
    return Utf16ToGbk(name);
}

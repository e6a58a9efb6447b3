#include "catalogue/pages/PlainTitle.h"

#include "web/Encodings.h"

#include <cstdint>
#include <cstring>

namespace {

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool StartsTag(const Text& text, size_t at)
{
    if (text[at] != '<' || at + 1 >= text.size())
        return false;
    const char next = text[at + 1];
    return IsAsciiLetter(next) || next == '/' || next == '!' || next == '?';
}

// Offset just past the ">" that closes the tag opened at `at`, or npos when
// it never closes. Quoted attribute values may hold ">".
size_t TagEnd(const Text& text, size_t at)
{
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

std::string Utf8Of(uint32_t codePoint)
{
    std::string out;
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return out;
}

struct NamedEntity {
    const char* name;
    uint32_t codePoint;
};

// The entities a site writes into titles; "nbsp" reads as a plain space.
constexpr NamedEntity kNamedEntities[] = {
    {"amp", '&'},       {"lt", '<'},         {"gt", '>'},         {"quot", '"'},       {"apos", '\''},
    {"nbsp", ' '},      {"middot", 0x00B7},  {"times", 0x00D7},   {"hellip", 0x2026},  {"mdash", 0x2014},
    {"ndash", 0x2013},  {"ldquo", 0x201C},   {"rdquo", 0x201D},   {"lsquo", 0x2018},   {"rsquo", 0x2019},
    {"copy", 0x00A9},   {"reg", 0x00AE},     {"trade", 0x2122},   {"deg", 0x00B0},
};

bool ValidCodePoint(uint64_t codePoint)
{
    return codePoint != 0 && codePoint <= 0x10FFFF && (codePoint < 0xD800 || codePoint > 0xDFFF);
}

// The entity that starts at `at` (an "&"): its length through ";" and its
// character; false when there is no entity the routine knows there.
bool ReadEntity(const Text& text, size_t at, size_t& length, uint32_t& codePoint)
{
    const size_t semicolon = text.find(';', at + 1);
    if (semicolon == Text::npos || semicolon - at - 1 > 12 || semicolon == at + 1)
        return false;
    const Text body = text.substr(at + 1, semicolon - at - 1);
    length = semicolon - at + 1;
    if (body[0] == '#') {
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
            if (value > 0x10FFFF)
                return false;
        }
        if (!ValidCodePoint(value))
            return false;
        codePoint = static_cast<uint32_t>(value);
        return true;
    }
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
            out += codePoint < 0x80 ? Text(1, static_cast<char>(codePoint)) : Utf8ToGbk(Utf8Of(codePoint));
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
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F)
            text[i] = ' ';
    }
    return text;
}

} // namespace

Text PlainTitle(const Text& siteTitle)
{
    return TextTrim(ControlsAsSpaces(EntitiesDecoded(WithoutTags(siteTitle))));
}

Text FileNameOfTitle(const Text& siteTitle)
{
    return TextReplace(TextReplace(PlainTitle(siteTitle), "/", "_"), "\\", "_");
}

/*
 * Converts between UTF-8, UTF-16 and the program's GB18030 text with TextEncodeTable and
 * TextDecodeTable, falling back to the four-byte forms of Gb18030.h where the table marks them;
 * ICU handles only the UTF-8 and UTF-16 steps. Utf8ToAnsi encodes straight from UTF-8, while the
 * other paths pass through UTF-16, including TextToWide and WideToText with their little-endian,
 * zero-terminated byte form. UrlEncode and ReplaceMany work on the same Text type, and ReplaceMany
 * counts positions from 1.
 */
#include "text/Encodings.h"

#include "text/Gb18030.h"

#include <cstdint>
#include <cstring>

namespace {

inline void PutFourByte(char32_t codePoint, unsigned char*& out)
{
    FourByteSequence(codePoint, out);
    out += 4;
}

// Writes the character of a BMP unit (never a surrogate).
inline void PutUnit(char16_t unit, const uint16_t* table, unsigned char*& out)
{
    // A value below 0x100 is one byte, and kFourByteMark asks for the four-byte form of the unit
    // itself. Anything else is a lead byte in the high half and a trail byte in the low half.
    const uint16_t value = table[unit];
    if (value < 0x100) {
        *out++ = static_cast<unsigned char>(value);
    } else if (value == kFourByteMark) {
        PutFourByte(unit, out);
    } else {
        *out++ = static_cast<unsigned char>(value >> 8);
        *out++ = static_cast<unsigned char>(value);
    }
}

inline bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Decodes the UTF-8 sequence that starts with the non-ASCII byte s[i] and writes
// its text form (at most four bytes). Returns the bytes consumed. A malformed
// sequence (its maximal valid prefix, at least one byte) becomes one "?", where
// ICU's converter would give one U+FFFD.
inline size_t EncodeSequence(const unsigned char* s, size_t i, size_t n, const uint16_t* table, unsigned char*& out)
{
    const unsigned char c = s[i];
    // 0xC0 and 0xC1 are left out because they could only start overlong forms.
    if (c >= 0xC2 && c <= 0xDF) {
        if (i + 1 < n && IsContinuation(s[i + 1])) {
            PutUnit(char16_t((c & 0x1Fu) << 6 | (s[i + 1] & 0x3Fu)), table, out);
            return 2;
        }
        *out++ = '?';
        return 1;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        // After 0xE0 the second byte must be at least 0xA0, which excludes overlong forms, and
        // after 0xED at most 0x9F, which excludes surrogates. A good second byte followed by a bad
        // third consumes two bytes for one '?'.
        const unsigned char low = c == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = c == 0xED ? 0x9F : 0xBF;
        if (i + 1 >= n || s[i + 1] < low || s[i + 1] > high) {
            *out++ = '?';
            return 1;
        }
        if (i + 2 >= n || !IsContinuation(s[i + 2])) {
            *out++ = '?';
            return 2;
        }
        PutUnit(char16_t((c & 0x0Fu) << 12 | (s[i + 1] & 0x3Fu) << 6 | (s[i + 2] & 0x3Fu)), table, out);
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        // 0xF0 needs 0x90 or more (no overlong forms) and 0xF4 at most 0x8F (nothing above
        // U+10FFFF). The length then grows over the continuation bytes that follow, up to four.
        const unsigned char low = c == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = c == 0xF4 ? 0x8F : 0xBF;
        size_t length = 1;
        if (i + 1 < n && s[i + 1] >= low && s[i + 1] <= high) {
            length = 2;
            while (length < 4 && i + length < n && IsContinuation(s[i + length]))
                ++length;
        }
        if (length == 4) {
            // A complete sequence is always supplementary, so it goes straight to the four-byte
            // form. For example, F0 9F 98 80 gives 0x1F000 + 0x600 = 0x1F600.
            PutFourByte(char32_t(c & 0x07u) << 18 | char32_t(s[i + 1] & 0x3Fu) << 12 | char32_t(s[i + 2] & 0x3Fu) << 6 |
                            char32_t(s[i + 3] & 0x3Fu),
                        out);
            return 4;
        }
        *out++ = '?';
        return length;
    }
    *out++ = '?';
    return 1;
}

// Any byte of 0x80 or above sets one of these bits in a word.
constexpr uint64_t kHighBits = 0x8080808080808080ull;

Text EncodeGbk(const char16_t* units, size_t n)
{
    const uint16_t* table = TextEncodeTable();
    // Four bytes for a unit at most; a surrogate pair takes four for two.
    Text out(n * 4, '\0');
    auto* d = reinterpret_cast<unsigned char*>(out.data());
    auto* begin = d;
    for (size_t i = 0; i < n; ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDFFF) {
            if (u <= 0xDBFF && i + 1 < n && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
                // A high surrogate followed by a low one is one supplementary character. For
                // example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                PutFourByte(0x10000 + (char32_t(u - 0xD800) << 10) + (units[i + 1] - 0xDC00), d);
                ++i;
            } else {
                *d++ = '?';  // a lone surrogate is no character
            }
            continue;
        }
        PutUnit(u, table, d);
    }
    out.resize(static_cast<size_t>(d - begin));
    return out;
}

// Code page numbers: 0 (the program's own), 936 and 54936 are the program's
// GB18030, 65001 UTF-8.
enum class Page { Gbk, Utf8, Unknown };

Page PageOf(int codePage)
{
    if (codePage == 0 || codePage == 936 || codePage == 54936)
        return Page::Gbk;
    if (codePage == 65001)
        return Page::Utf8;
    return Page::Unknown;
}

}  // namespace

Text Utf8ToAnsi(const Bytes& body)
{
    const auto* s = reinterpret_cast<const unsigned char*>(body.data());
    size_t n = body.size();
    if (const void* zero = std::memchr(s, 0, n))
        n = static_cast<size_t>(static_cast<const unsigned char*>(zero) - s);
    if (n == 0)
        return {};
    const uint16_t* table = TextEncodeTable();
    // A character takes at most twice as many bytes as in UTF-8 (ö: two, four).
    Text out(n * 2, '\0');
    auto* d = reinterpret_cast<unsigned char*>(out.data());
    auto* begin = d;
    size_t i = 0;
    while (i < n) {
        if (s[i] < 0x80) {
            // Markup is mostly ASCII: copy it eight bytes at a time.
            while (i + 8 <= n) {
                uint64_t word;
                std::memcpy(&word, s + i, 8);
                // A word with any high byte stops the fast copy; the byte loop below then copies
                // whatever ASCII is left before that byte.
                if (word & kHighBits)
                    break;
                std::memcpy(d, &word, 8);
                d += 8;
                i += 8;
            }
            while (i < n && s[i] < 0x80)
                *d++ = s[i++];
            continue;
        }
        i += EncodeSequence(s, i, n, table, d);
    }
    out.resize(static_cast<size_t>(d - begin));
    return out;
}

std::u16string GbkToUtf16(const Text& text)
{
    const char16_t* table = TextDecodeTable();
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    std::u16string out(n, u'\0');
    char16_t* d = out.data();
    char16_t* begin = d;
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        // A lead byte needs a byte after it; a lead byte at the very end is looked up as a single
        // byte.
        if (c >= 0x81 && c <= 0xFE && i + 1 < n) {
            // The four-byte form is tried before the two-byte one. A result above U+FFFF is split
            // into a surrogate pair, so four bytes give at most two units and n units are enough
            // room.
            if (i + 3 < n && IsFourByteSequence(s + i)) {
                const char32_t cp = FourByteCharacter(s + i);
                if (cp >= 0x10000) {
                    *d++ = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
                    *d++ = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
                } else {
                    *d++ = static_cast<char16_t>(cp);
                }
                i += 4;
                continue;
            }
            *d++ = table[256 + (c - 0x81) * 256 + s[i + 1]];
            i += 2;
        } else {
            *d++ = table[c];
            ++i;
        }
    }
    out.resize(static_cast<size_t>(d - begin));
    return out;
}

Text Utf16ToGbk(const std::u16string& text)
{
    return EncodeGbk(text.data(), text.size());
}

Text Utf16ToGbk(const char16_t* units, size_t count)
{
    return EncodeGbk(units, count);
}

void AppendUtf8(std::string& out, uint32_t codePoint)
{
    // Code points above U+10FFFF and surrogates cannot be written as UTF-8 and become U+FFFD. For
    // example, U+20AC comes out as E2 82 AC.
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        codePoint = 0xFFFD;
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
}

std::string GbkToUtf8(const Text& text)
{
    return IcuUtf16ToUtf8(GbkToUtf16(text));
}

Text Utf8ToGbk(const std::string& utf8)
{
    return Utf16ToGbk(IcuUtf8ToUtf16(utf8));
}

Text AnsiToUtf8(const Text& text)
{
    // Decodes as code page 936 into the wide byte form, then writes that as UTF-8 (65001).
    return WideToText(TextToWide(text, 936), 65001);
}

Bytes TextToWide(const Text& text, int codePage)
{
    // The text ends at its terminator, as a zero-terminated string would.
    const Text source = text.substr(0, text.find('\0'));
    std::u16string wide;
    switch (PageOf(codePage)) {
    case Page::Gbk: wide = GbkToUtf16(source); break;
    case Page::Utf8: wide = IcuUtf8ToUtf16(source); break;
    case Page::Unknown: return {};
    }
    // The wide form is UTF-16 little-endian with a zero unit at the end, so "A" becomes 41 00 00
    // 00. An unknown code page returns empty bytes before this point, not just a terminator.
    wide.push_back(u'\0');
    Bytes out(wide.size() * 2, '\0');
    for (size_t i = 0; i < wide.size(); ++i) {
        out[2 * i] = static_cast<char>(wide[i] & 0xFF);
        out[2 * i + 1] = static_cast<char>(wide[i] >> 8);
    }
    return out;
}

Text WideToText(const Bytes& wide, int codePage)
{
    std::u16string units;
    units.reserve(wide.size() / 2);
    // Reads little-endian pairs up to the first zero unit; an odd last byte is ignored.
    for (size_t i = 0; i + 1 < wide.size(); i += 2) {
        char16_t u =
            static_cast<char16_t>(static_cast<unsigned char>(wide[i]) | static_cast<unsigned char>(wide[i + 1]) << 8);
        if (u == 0)
            break;
        units.push_back(u);
    }
    switch (PageOf(codePage)) {
    case Page::Gbk: return Utf16ToGbk(units);
    case Page::Utf8: return IcuUtf16ToUtf8(units);
    case Page::Unknown: break;
    }
    return {};
}

Text UrlEncode(const Text& text, bool keepUnreserved, bool toUtf8)
{
    if (text.empty())
        return {};
    // With toUtf8 set, the text is read as code page 936 and encoded as UTF-8 bytes first.
    const Text bytes = toUtf8 ? AnsiToUtf8(text) : text;
    static const char kHex[] = "0123456789ABCDEF";
    Text out;
    out.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // Only digits, ASCII letters, '-' and '.' count as unreserved. With keepUnreserved false
        // every byte is escaped, so "a b" becomes "%61%20%62"; with it true it becomes "a%20b".
        const bool unreserved =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '.';
        if (keepUnreserved && unreserved) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

namespace {

Text ReplaceFrom(const Text& text, int count, int start, bool caseSensitive, const Text& find, const Text& replacement)
{
    // Positions count from 1. An empty find, or a start past the end, returns the text unchanged.
    if (find.empty() || static_cast<size_t>(start) > text.size())
        return text;
    Text out = text.substr(0, static_cast<size_t>(start - 1));
    int from = start;
    int done = 0;
    // A count of zero or less replaces every match. For example, "aXbX" with find "X", replacement
    // "-", start 1 and count 1 gives "a-bX".
    while (count <= 0 || done < count) {
        int at = TextFind(text, find, from, !caseSensitive);
        if (at < 0)
            break;
        out.append(text, static_cast<size_t>(from - 1), static_cast<size_t>(at - from));
        out += replacement;
        from = at + static_cast<int>(find.size());
        ++done;
    }
    if (static_cast<size_t>(from - 1) < text.size())
        out.append(text, static_cast<size_t>(from - 1), Text::npos);
    return out;
}

}  // namespace

Text ReplaceMany(const Text& text, int count, int start, bool caseSensitive, const Text& find1, const Text& replace1,
                 const Text& find2, const Text& replace2, const Text& find3, const Text& replace3, const Text& find4,
                 const Text& replace4, const Text& find5, const Text& replace5)
{
    if (start < 1)
        start = 1;
    // Each pass works on the result of the one before, with the same count and start, so a later
    // find can match text that an earlier replacement inserted. An empty find leaves its pass
    // unchanged.
    Text out = ReplaceFrom(text, count, start, caseSensitive, find1, replace1);
    out = ReplaceFrom(out, count, start, caseSensitive, find2, replace2);
    out = ReplaceFrom(out, count, start, caseSensitive, find3, replace3);
    out = ReplaceFrom(out, count, start, caseSensitive, find4, replace4);
    return ReplaceFrom(out, count, start, caseSensitive, find5, replace5);
}

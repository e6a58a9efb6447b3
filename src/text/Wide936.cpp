/*
 * Converts between code page 936 text and UTF-16LE byte strings by way of UTF-16 units, using
 * GbkToUtf16 and Utf16ToGbk. TextToWide936 cuts the text at its first zero byte, converts it, and
 * writes each unit low byte first, followed by a two-byte terminator. WideToText936 reads units up
 * to a zero unit and precomposes combining sequences with ICU's NFC data before converting back. A
 * zero byte from the conversion then ends the text.
 */
#include "text/Wide936.h"

#include "text/Encodings.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <cstring>

namespace {

// Folds each base character and the combining marks after it into the
// precomposed character where Unicode has one; marks that do not compose
// stay as they are.
std::u16string Precompose(const std::u16string& units)
{
    UErrorCode err = U_ZERO_ERROR;
    // If ICU cannot supply its NFC data, the units come back unchanged, so conversion still works
    // without precomposition.
    const UNormalizer2* nfc = unorm2_getNFCInstance(&err);
    if (U_FAILURE(err) || !nfc)
        return units;
    std::u16string out;
    out.reserve(units.size());
    size_t i = 0;
    while (i < units.size()) {
        UChar32 base;
        U16_NEXT(units.data(), i, units.size(), base);
        std::u16string marks;  // the marks that did not compose, in order
        while (i < units.size()) {
            size_t next = i;
            UChar32 mark;
            U16_NEXT(units.data(), next, units.size(), mark);
            if (u_getCombiningClass(mark) == 0)
                break;
            // A mark composes onto the base only while no earlier mark has been kept aside. After
            // one stays, every later mark stays too, in its order. For example, "e" followed by
            // U+0301 becomes U+00E9.
            const UChar32 composed = marks.empty() ? unorm2_composePair(nfc, base, mark) : -1;
            if (composed >= 0) {
                base = composed;
            } else {
                UChar pair[2];
                int32_t length = 0;
                // One code point gives one or two units, so two slots are enough even for a
                // surrogate pair.
                U16_APPEND_UNSAFE(pair, length, mark);
                marks.append(reinterpret_cast<const char16_t*>(pair), static_cast<size_t>(length));
            }
            i = next;
        }
        UChar pair[2];
        int32_t length = 0;
        U16_APPEND_UNSAFE(pair, length, base);
        out.append(reinterpret_cast<const char16_t*>(pair), static_cast<size_t>(length));
        out += marks;
    }
    return out;
}

}  // namespace

Bytes TextToWide936(const Text& text)
{
    if (text.empty())
        return {};
    const std::u16string units = GbkToUtf16(text.substr(0, text.find('\0')));
    Bytes wide;
    // Two bytes per unit, plus two for the terminator.
    wide.reserve(units.size() * 2 + 2);
    for (char16_t unit : units) {
        wide += static_cast<char>(unit & 0xFF);
        wide += static_cast<char>(unit >> 8);
    }
    wide.append(2, '\0');
    return wide;
}

Text WideToText936(const Bytes& wide)
{
    std::u16string units;
    // The bound `at + 1 < size` drops an odd last byte instead of reading past the end.
    for (size_t at = 0; at + 1 < wide.size(); at += 2) {
        const char16_t unit =
            static_cast<char16_t>(static_cast<unsigned char>(wide[at]) | static_cast<unsigned char>(wide[at + 1]) << 8);
        if (unit == 0)
            break;
        units += unit;
    }
    Text text = Utf16ToGbk(Precompose(units));
    return text.substr(0, text.find('\0'));
}

#include "pattern/WideSubject.h"

#include "web/Encodings.h"

namespace {

// Slow but exact: converts the text a piece at a time and, where a piece does
// not give one unit per character, a character at a time, so that every unit
// knows the character it came from whatever the converter did.
void ConvertByPieces(const Text& text, WideSubject& out)
{
    constexpr size_t kPiece = 256;
    out.units.clear();
    out.byteOffset.clear();
    size_t at = 0;
    while (at < text.size()) {
        std::vector<uint32_t> starts;
        size_t end = at;
        while (end < text.size() && end - at < kPiece) {
            starts.push_back(static_cast<uint32_t>(end));
            end += GbkCharLength(text, end);
        }
        const std::u16string piece = GbkToUtf16(text.substr(at, end - at));
        if (piece.size() == starts.size()) {
            out.units += piece;
            out.byteOffset.insert(out.byteOffset.end(), starts.begin(), starts.end());
        } else {
            for (size_t k = 0; k < starts.size(); ++k) {
                const size_t charEnd = k + 1 < starts.size() ? starts[k + 1] : end;
                const std::u16string one = GbkToUtf16(text.substr(starts[k], charEnd - starts[k]));
                out.units += one;
                out.byteOffset.insert(out.byteOffset.end(), one.size(), starts[k]);
            }
        }
        at = end;
    }
    out.byteOffset.push_back(static_cast<uint32_t>(text.size()));
}

void ReplaceLoneSurrogates(std::u16string& units)
{
    const size_t n = units.size();
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = units[i];
        if (c < 0xD800 || c > 0xDFFF) continue;
        if (c <= 0xDBFF && i + 1 < n && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            ++i;
            continue;
        }
        units[i] = 0xFFFD;
    }
}

}  // namespace

size_t GbkCharLength(const Text& text, size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    return lead >= 0x81 && lead <= 0xFE && at + 1 < text.size() ? 2 : 1;
}

WideSubject MakeWideSubject(const Text& text)
{
    WideSubject out;
    out.units = GbkToUtf16(text);
    // Fast path: the whole text in one conversion, offsets from walking the
    // bytes, trusted only when the walk gives exactly one unit per character.
    out.byteOffset.resize(out.units.size() + 1);
    uint32_t* offsets = out.byteOffset.data();
    const size_t unitCount = out.units.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    size_t unit = 0;
    size_t at = 0;
    bool fits = true;
    while (at < size) {
        if (unit == unitCount) {
            fits = false;
            break;
        }
        offsets[unit++] = static_cast<uint32_t>(at);
        const unsigned char b = bytes[at];
        at += b >= 0x81 && b <= 0xFE && at + 1 < size ? 2 : 1;
    }
    if (fits && unit == unitCount) {
        offsets[unit] = static_cast<uint32_t>(size);
    } else {
        ConvertByPieces(text, out);
    }
    ReplaceLoneSurrogates(out.units);
    return out;
}

// The conversions and clean-ups of web/Encodings.h over any bytes. Input: one
// byte of options, then a text, a zero byte and up to three further texts (the
// find-and-replace pairs); the text is read as UTF-8, as GBK and as UTF-16.
#include "FuzzTarget.h"

#include "text/Encodings.h"

namespace {

// Whether every surrogate of `units` is half of a pair.
bool PairsWhole(const std::u16string& units)
{
    for (size_t i = 0; i < units.size(); ++i) {
        if (units[i] >= 0xDC00 && units[i] <= 0xDFFF)
            return false;
        if (units[i] >= 0xD800 && units[i] <= 0xDBFF) {
            if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF)
                return false;
            ++i;
        }
    }
    return true;
}

size_t CharacterCount(const Text& text)
{
    size_t count = 0;
    for (size_t at = 0; at < text.size(); at += static_cast<size_t>(CharLength(text, at)))
        ++count;
    return count;
}

bool IsUrlByte(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '.' ||
           c == '%';
}

}  // namespace

VELMORA_FUZZ_TARGET(encodings)
{
    if (size == 0)
        return 0;
    const uint8_t options = data[0];
    const std::vector<std::string> pieces = FuzzPieces(data + 1, size - 1, 4);
    const Text& text = pieces[0];

    const Text fromUtf8 = Utf8ToAnsi(text);
    FUZZ_CHECK(fromUtf8.size() <= 2 * text.size());
    FUZZ_CHECK(fromUtf8.find('\0') == Text::npos);

    const std::u16string wide = GbkToUtf16(text);
    // One unit per character, two for one beyond the BMP; nothing lost on the
    // way back.
    FUZZ_CHECK(wide.size() >= CharacterCount(text) && wide.size() <= 2 * CharacterCount(text));
    FUZZ_CHECK(PairsWhole(wide));
    FUZZ_CHECK(GbkToUtf16(Utf16ToGbk(wide)) == wide);
    (void)GbkToUtf8(text);
    (void)Utf8ToGbk(text);
    (void)AnsiToUtf8(text);

    for (int codePage : {65001, 936, 0, 1252}) {
        const Bytes units = TextToWide(text, codePage);
        FUZZ_CHECK(units.size() % 2 == 0);
        if (!units.empty())
            FUZZ_CHECK(units[units.size() - 1] == '\0' && units[units.size() - 2] == '\0');
        (void)WideToText(units, codePage);
    }
    // Raw units, terminated or not.
    (void)WideToText(text, options & 1 ? 65001 : 0);

    const bool keepUnreserved = options & 2;
    const Text encoded = UrlEncode(text, keepUnreserved, options & 4);
    for (char c : encoded)
        FUZZ_CHECK(IsUrlByte(c));
    if (!keepUnreserved)
        FUZZ_CHECK(encoded.size() % 3 == 0);

    const int count = static_cast<int8_t>(options) >> 4;  // -8..7
    const int start = static_cast<int>(options & 0x38) >> 1;
    const Text replaced =
        ReplaceMany(text, count, start, options & 0x40, pieces[1], pieces[2], pieces[3], {}, pieces[2], pieces[1]);
    // The text before `start` is kept as it is.
    const size_t kept = start > 1 ? static_cast<size_t>(start - 1) : 0;
    FUZZ_CHECK(replaced.compare(0, kept, text, 0, kept) == 0);
    if (pieces[1].empty() && pieces[3].empty() && pieces[2].empty())
        FUZZ_CHECK(replaced == text);
    return 0;
}

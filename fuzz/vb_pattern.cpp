// The pattern translator over any UTF-16 text: the first byte picks the
// multi-line mode, the rest is read as little-endian code units (lone
// surrogates included).
#include "FuzzTarget.h"

#include "pattern/VbPatternTranslator.h"

VELMORA_FUZZ_TARGET(vb_pattern)
{
    if (size == 0)
        return 0;
    const bool multiline = (data[0] & 1) != 0;
    std::u16string pattern;
    for (size_t i = 1; i + 1 < size; i += 2)
        pattern += static_cast<char16_t>(data[i] | data[i + 1] << 8);
    const std::optional<std::u16string> once = TranslateVbPattern(pattern, multiline);
    const std::optional<std::u16string> again = TranslateVbPattern(pattern, multiline);
    FUZZ_CHECK(once.has_value() == again.has_value());
    if (once) {
        FUZZ_CHECK(*once == *again);
        // Every group the input opens is closed in the output.
        int depth = 0;
        bool escaped = false;
        bool inClass = false;
        for (char16_t c : *once) {
            if (escaped) {
                escaped = false;
                continue;
            }
            if (c == u'\\') {
                escaped = true;
                continue;
            }
            if (inClass) {
                inClass = c != u']';
                continue;
            }
            if (c == u'[')
                inClass = true;
            else if (c == u'(')
                ++depth;
            else if (c == u')')
                FUZZ_CHECK(--depth >= 0);
        }
        FUZZ_CHECK(depth == 0);
    }
    return 0;
}

// RegexObject with a hostile pattern over a hostile subject. Input: one byte
// of options (case-sensitive, multi-line, global, quote marker), the pattern,
// a zero byte, the subject; both GBK. Every operation is then asked about
// every match and group, and the answers are checked against the subject.
#include "FuzzTarget.h"

#include "pattern/RegexObject.h"

VELMORA_FUZZ_TARGET(regex)
{
    // Hostile runs end at the deadline; a short one keeps the fuzzer moving.
    static const bool deadlineSet = (SetRegexRunDeadline(250), true);
    (void)deadlineSet;
    if (size == 0)
        return 0;
    const uint8_t options = data[0];
    const std::vector<std::string> pieces = FuzzPieces(data + 1, size - 1, 2);
    const Text& patternText = pieces[0];
    const Text& subject = pieces[1];

    RegexObject re;
    const bool created = re.create(patternText, subject, options & 1, options & 2, options & 4, options & 8);
    const int count = re.matchCount();
    FUZZ_CHECK(count >= 0);
    FUZZ_CHECK(created || count == 0);
    FUZZ_CHECK(!(options & 4) ? count <= 1 : true);
    const int groups = re.subMatchCount();
    FUZZ_CHECK(groups >= 0);
    FUZZ_CHECK(count > 0 || groups == 0);

    const int shown = count < 64 ? count : 64;
    for (int m = 0; m <= shown + 1; ++m) {
        int position = -1;
        const Text match = re.matchText(m, &position);
        if (m < 1 || m > count) {
            FUZZ_CHECK(match.empty() && position == 0);
            continue;
        }
        FUZZ_CHECK(position >= 0 && static_cast<size_t>(position) + match.size() <= subject.size());
        if (!match.empty())
            FUZZ_CHECK(subject.compare(position, match.size(), match) == 0);
        for (int g = 0; g <= groups + 1; ++g) {
            int groupPosition = -1;
            const Text group = re.subMatchText(m, g, &groupPosition);
            if (g < 1 || g > groups) {
                FUZZ_CHECK(group.empty());
                continue;
            }
            FUZZ_CHECK(group.size() <= subject.size());
            if (group.empty())
                FUZZ_CHECK(groupPosition == 0);
            else
                FUZZ_CHECK(groupPosition == -2 ||
                           (groupPosition >= 0 && static_cast<size_t>(groupPosition) < subject.size()));
        }
    }
    const Text replaced = re.replace("[$1$&$$$99]");
    FUZZ_CHECK(created || replaced.empty());
    (void)re.pattern();
    return 0;
}

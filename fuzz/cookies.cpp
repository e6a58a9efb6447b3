// Cookie merging over any two cookie texts. Input: the cookie state, a zero
// byte, the received cookies; both GBK.
#include "FuzzTarget.h"

#include "text/Cookies.h"

VELMORA_FUZZ_TARGET(cookies)
{
    std::vector<std::string> pieces = FuzzPieces(data, size, 2);
    Text cookies = pieces[0];
    Text received = pieces[1];
    const Text merged = MergeCookies(cookies, received);
    FUZZ_CHECK(merged == cookies);
    // Items lose their spaces; only the separators bring new ones.
    for (size_t at = 0; at < merged.size(); at += static_cast<size_t>(CharLength(merged, at)))
        FUZZ_CHECK(merged[at] != ' ' || (at > 0 && merged[at - 1] == ';'));

    Text again = merged;
    Text nothing;
    (void)MergeCookies(again, nothing);

    const std::vector<Text> items = TextSplit(merged, "; ");
    for (const Text& item : items) {
        FUZZ_CHECK(HasCookieName(items, CookieName(item)));
        FUZZ_CHECK(IndexOfText(items, item) >= 1);
    }
    (void)DistinctItems(pieces[0], pieces[1].empty() ? Text(";") : pieces[1]);
    return 0;
}

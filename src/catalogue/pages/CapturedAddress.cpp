/*
 * Drops the double quote a page pattern captures in front of an address's scheme; every other
 * capture passes through unchanged.
 */
#include "catalogue/pages/CapturedAddress.h"

namespace {

bool StartsWithScheme(const Text& text, size_t at)
{
    const Text rest = TextLower(text.substr(at, 8));
    return rest.rfind("http://", 0) == 0 || rest.rfind("https://", 0) == 0;
}

}  // namespace

Text CapturedAddress(const Text& captured)
{
    if (!captured.empty() && captured[0] == '"' && StartsWithScheme(captured, 1))
        return captured.substr(1);
    return captured;
}

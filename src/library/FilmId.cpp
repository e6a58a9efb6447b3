/*
 * Reads and checks film ids: digits only, at most kMostIdDigits of them, taken after the last
 * "/subject/" in an address.
 */
#include "library/FilmId.h"

namespace {

constexpr size_t kMostIdDigits = 20;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

Text FilmIdOfUrl(const Text& url)
{
    const size_t at = url.rfind("/subject/");
    if (at == Text::npos)
        return {};
    const size_t start = at + 9;
    size_t end = start;
    // The scan stops one digit past the limit, so 21 digits are seen and rejected rather than cut
    // to 20. "/subject/23051.html" gives "23051".
    while (end < url.size() && end - start <= kMostIdDigits && IsDigit(url[end]))
        ++end;
    if (end == start || end - start > kMostIdDigits || url.compare(end, 5, ".html") != 0)
        return {};
    return url.substr(start, end - start);
}

bool IsFilmId(const Text& id)
{
    if (id.empty() || id.size() > kMostIdDigits)
        return false;
    for (char c : id)
        if (!IsDigit(c))
            return false;
    return true;
}

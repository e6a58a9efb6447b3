/*
 * Converts names between UTF-8 and UTF-16 with ICU so that SafeFileName, which works on UTF-16,
 * can clean UTF-8 names. It also checks bytes for well-formed UTF-8, and decodes archive name
 * bytes that fail that check through GbkToUtf8.
 */
#include "subtitles/Utf8Names.h"

#include "catalogue/pages/PlainTitle.h"
#include "text/Encodings.h"

#include <unicode/ustring.h>

namespace {

std::u16string Utf16Of(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    UErrorCode error = U_ZERO_ERROR;
    int32_t needed = 0;
    // Two passes: a preflight with no buffer only measures the UTF-16 length, then the real call
    // fills a string of that size. The preflight leaves an overflow status, so error is reset
    // between them; malformed bytes become U+FFFD.
    u_strFromUTF8WithSub(nullptr, 0, &needed, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &error);
    std::u16string out(static_cast<size_t>(needed), u'\0');
    error = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out.data(), needed, &needed, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr,
                         &error);
    return U_FAILURE(error) ? std::u16string() : out;
}

std::string Utf8Of(const std::u16string& text)
{
    if (text.empty())
        return {};
    UErrorCode error = U_ZERO_ERROR;
    int32_t needed = 0;
    u_strToUTF8WithSub(nullptr, 0, &needed, text.data(), static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &error);
    std::string out(static_cast<size_t>(needed), '\0');
    error = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), needed, &needed, text.data(), static_cast<int32_t>(text.size()), 0xFFFD, nullptr,
                       &error);
    return U_FAILURE(error) ? std::string() : out;
}

}  // namespace

bool IsUtf8(const std::string& bytes)
{
    UErrorCode error = U_ZERO_ERROR;
    int32_t needed = 0;
    // A preflight with no buffer reports U_BUFFER_OVERFLOW_ERROR for non-empty well-formed input,
    // while malformed bytes give an error status instead, so only the accepted statuses count as
    // UTF-8.
    u_strFromUTF8(nullptr, 0, &needed, bytes.data(), static_cast<int32_t>(bytes.size()), &error);
    return error == U_BUFFER_OVERFLOW_ERROR || error == U_STRING_NOT_TERMINATED_WARNING || U_SUCCESS(error);
}

std::string NameBytesToUtf8(const std::string& bytes)
{
    if (IsUtf8(bytes))
        return bytes;
    return GbkToUtf8(bytes);
}

std::string SafeUtf8FileName(const std::string& name, const std::string& extension)
{
    return Utf8Of(SafeFileName(Utf16Of(name), Utf16Of(extension)));
}

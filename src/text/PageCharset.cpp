#include "text/PageCharset.h"

#include "text/Encodings.h"

#include <unicode/ucnv.h>

#include <memory>
#include <string_view>

namespace {

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The converter for a label: the labels whose ICU converter is narrower than
// what pages under that label really hold are read as browsers read them.
std::string ConverterName(const std::string& label)
{
    static constexpr std::pair<std::string_view, std::string_view> kWider[] = {
        {"gb2312", "windows-936-2000"},     {"gbk", "windows-936-2000"},      {"x-gbk", "windows-936-2000"},
        {"gb_2312-80", "windows-936-2000"}, {"csgb2312", "windows-936-2000"}, {"chinese", "windows-936-2000"},
        {"euc-kr", "windows-949-2000"},     {"cseuckr", "windows-949-2000"},  {"korean", "windows-949-2000"},
        {"iso-8859-1", "windows-1252"},     {"iso8859-1", "windows-1252"},    {"iso_8859-1", "windows-1252"},
        {"latin1", "windows-1252"},         {"l1", "windows-1252"},           {"ascii", "windows-1252"},
        {"us-ascii", "windows-1252"},       {"cp819", "windows-1252"},        {"csisolatin1", "windows-1252"},
    };
    const std::string lower = Lower(label);
    for (const auto& [name, converter] : kWider)
        if (lower == name)
            return std::string(converter);
    return label;
}

}  // namespace

bool DecodeCharset(const Bytes& body, const std::string& charset, Text& text)
{
    // ICU opens UTF-8 for an empty name; an empty label names nothing.
    if (charset.empty())
        return false;
    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> conv(ucnv_open(ConverterName(charset).c_str(), &err));
    if (U_FAILURE(err) || !conv)
        return false;
    if (body.empty()) {
        text.clear();
        return true;
    }
    // No character takes fewer than one byte, so the body's length in units
    // (plus room for a surrogate pair at the end) always suffices; ask ICU
    // when it does not.
    std::u16string units(body.size() + 2, u'\0');
    err = U_ZERO_ERROR;
    int32_t n = ucnv_toUChars(conv.get(), reinterpret_cast<UChar*>(units.data()), static_cast<int32_t>(units.size()),
                              body.data(), static_cast<int32_t>(body.size()), &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
        units.assign(static_cast<size_t>(n), u'\0');
        err = U_ZERO_ERROR;
        ucnv_resetToUnicode(conv.get());
        n = ucnv_toUChars(conv.get(), reinterpret_cast<UChar*>(units.data()), static_cast<int32_t>(units.size()),
                          body.data(), static_cast<int32_t>(body.size()), &err);
    }
    if (U_FAILURE(err))
        return false;
    units.resize(static_cast<size_t>(n));
    text = Utf16ToGbk(units);
    return true;
}

#include "subtitles/SubtitleEncoding.h"

#include "subtitles/Utf8Names.h"

#include <uchardet/uchardet.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <memory>

namespace {

struct DetectorDelete {
    void operator()(uchardet* detector) const { uchardet_delete(detector); }
};

struct ConverterClose {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

std::string DetectedCharset(const std::string& bytes)
{
    const std::unique_ptr<uchardet, DetectorDelete> detector(uchardet_new());
    if (!detector)
        return {};
    // The detector settles on its answer long before the end of a subtitle.
    const size_t sample = std::min<size_t>(bytes.size(), 1 << 20);
    if (uchardet_handle_data(detector.get(), bytes.data(), sample) != 0)
        return {};
    uchardet_data_end(detector.get());
    const char* name = uchardet_get_charset(detector.get());
    return name ? name : "";
}

// The bytes decoded from `charset` with ICU and encoded as UTF-8; false when
// any byte is malformed or unassigned there.
bool StrictlyToUtf8(const std::string& bytes, const char* charset, std::string& out)
{
    UErrorCode error = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, ConverterClose> from(ucnv_open(charset, &error));
    if (U_FAILURE(error))
        return false;
    ucnv_setToUCallBack(from.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    const std::unique_ptr<UConverter, ConverterClose> to(ucnv_open("UTF-8", &error));
    if (U_FAILURE(error))
        return false;
    // Every character of these encodings takes at most 4 UTF-8 bytes per 2 bytes in.
    out.assign(bytes.size() * 2 + 16, '\0');
    char* target = out.data();
    const char* source = bytes.data();
    ucnv_convertEx(to.get(), from.get(), &target, out.data() + out.size(), &source, bytes.data() + bytes.size(),
                   nullptr, nullptr, nullptr, nullptr, true, true, &error);
    if (U_FAILURE(error))
        return false;
    out.resize(static_cast<size_t>(target - out.data()));
    return true;
}

bool StartsWith(const std::string& bytes, const char* mark, size_t length)
{
    return bytes.size() >= length && bytes.compare(0, length, mark, length) == 0;
}

}  // namespace

SubtitleText SubtitleToUtf8(const std::string& original)
{
    SubtitleText result{original, {}, false};
    const char* charset = nullptr;
    size_t skip = 0;
    if (StartsWith(original, "\xFF\xFE", 2)) {
        charset = "UTF-16LE";
        skip = 2;
    } else if (StartsWith(original, "\xFE\xFF", 2)) {
        charset = "UTF-16BE";
        skip = 2;
    } else if (IsUtf8(original)) {
        const bool ascii =
            std::all_of(original.begin(), original.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        result.encoding = ascii ? "ASCII" : "UTF-8";
        return result;
    } else {
        const std::string detected = DetectedCharset(original);
        if (detected == "GB18030" || detected == "GBK" || detected == "GB2312")
            charset = "GB18030";
        else if (detected == "BIG5" || detected == "BIG5-HKSCS")
            charset = "BIG5";
        else if (detected == "UTF-16LE" || detected == "UTF-16BE")
            charset = detected == "UTF-16LE" ? "UTF-16LE" : "UTF-16BE";
        if (!charset)
            return result;
    }
    std::string converted;
    const std::string body = original.substr(skip);
    // Big5 as Windows has it (code page 950) holds the characters subtitle makers type.
    const char* icuName = std::string(charset) == "BIG5" ? "windows-950-2000" : charset;
    if (!StrictlyToUtf8(body, icuName, converted))
        return result;
    // A UTF-8 byte-order mark of a UTF-16 file's own is dropped, not carried over.
    if (StartsWith(converted, "\xEF\xBB\xBF", 3))
        converted.erase(0, 3);
    return {std::move(converted), charset, true};
}

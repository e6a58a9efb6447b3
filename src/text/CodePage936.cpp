/*
 * Wraps ICU's windows-936-2000 converter, one per thread, and builds from it the two lookup tables
 * for code page 936. The from-Unicode side writes '?' for characters it lacks, and the to-Unicode
 * side stops on bad bytes, so the table builders see every failure and store '?'. IcuGbkToUtf16
 * switches to substitution for its own call only and then restores the stop callback, because
 * every routine here reuses the same per-thread converter. The UTF-8 helpers use ICU's string
 * functions and need no converter.
 */
#include "text/CodePage936.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>

#include <memory>
#include <vector>

namespace {

// Windows writes "?" for every character the code page lacks; ICU's own
// substitution skips default-ignorable code points instead.
void WriteQuestionMark(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t, UChar32,
                       UConverterCallbackReason reason, UErrorCode* err)
{
    // Only unassigned, illegal and irregular input is replaced; the other reasons ICU sends, such
    // as reset, close and clone, are left alone.
    if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR)
        return;
    *err = U_ZERO_ERROR;
    ucnv_cbFromUWriteBytes(args, "?", 1, 0, err);
}

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

UConverter* OpenGbk()
{
    UErrorCode err = U_ZERO_ERROR;
    UConverter* conv = ucnv_open("windows-936-2000", &err);
    if (U_FAILURE(err) || !conv)
        return nullptr;
    // Fallback on lets best-fit mappings encode characters that have no exact place in the code
    // page.
    ucnv_setFallback(conv, true);
    ucnv_setFromUCallBack(conv, WriteQuestionMark, nullptr, nullptr, nullptr, &err);
    ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    return conv;
}

// ICU converters hold conversion state and may not be shared between threads.
UConverter* ThreadConverter()
{
    // Opened once per thread on first call and closed when the thread ends. It is null if ICU
    // could not open the converter, and each caller here checks for that.
    thread_local std::unique_ptr<UConverter, ConverterCloser> conv(OpenGbk());
    return conv.get();
}

bool MapsToControlByte(char16_t unit)
{
    return (unit >= 0xFFE9 && unit <= 0xFFEC) || unit == 0xFFEE;
}

struct EncodeTable {
    uint16_t entries[0x10000];
    EncodeTable()
    {
        for (uint32_t unit = 0; unit < 0x10000; ++unit) {
            // ASCII maps to itself and surrogates keep '?'. Any other unit is encoded once through
            // ICU: a single byte is stored as is, and a pair is packed lead-high, so bytes B0 A1
            // become 0xB0A1. Any other length, such as the empty result of a failed conversion,
            // leaves '?'.
            entries[unit] = unit < 0x80 ? uint16_t(unit) : uint16_t('?');
            if (unit < 0x80 || (unit >= 0xD800 && unit <= 0xDFFF))
                continue;
            Text bytes = IcuUtf16ToGbk(std::u16string(1, char16_t(unit)));
            if (bytes.size() == 1)
                entries[unit] = uint8_t(bytes[0]);
            else if (bytes.size() == 2)
                entries[unit] = uint16_t(uint8_t(bytes[0]) << 8 | uint8_t(bytes[1]));
        }
    }
};

struct DecodeTable {
    // 256 single bytes plus 126 lead bytes times 256 trails. For example, lead 0x81 with trail
    // 0x40 sits at 256 + 0 + 0x40 = 320.
    char16_t entries[256 + 126 * 256];
    DecodeTable()
    {
        UConverter* conv = ThreadConverter();
        auto decodeOne = [conv](const char* bytes, int32_t length) -> char16_t {
            if (!conv)
                return u'?';
            UChar out[4];
            UErrorCode err = U_ZERO_ERROR;
            int32_t n = ucnv_toUChars(conv, out, 4, bytes, length, &err);
            // Only a result of exactly one UTF-16 unit is stored. Anything that fails under the
            // stop callback, or yields more than one unit, becomes '?'.
            return (U_SUCCESS(err) && n == 1) ? char16_t(out[0]) : u'?';
        };
        for (int byte = 0; byte < 256; ++byte) {
            char c = char(byte);
            entries[byte] = byte < 0x80 ? char16_t(byte) : decodeOne(&c, 1);
        }
        for (int lead = 0x81; lead <= 0xFE; ++lead)
            for (int trail = 0; trail < 256; ++trail) {
                const char pair[2] = {char(lead), char(trail)};
                entries[256 + (lead - 0x81) * 256 + trail] = decodeOne(pair, 2);
            }
    }
};

}  // namespace

const uint16_t* Cp936EncodeTable()
{
    // A local static is built once, on the first call, even when several threads call at once. It
    // lives on the heap because the table takes 128 KB.
    static const std::unique_ptr<EncodeTable> table = std::make_unique<EncodeTable>();
    return table->entries;
}

const char16_t* Cp936DecodeTable()
{
    static const std::unique_ptr<DecodeTable> table = std::make_unique<DecodeTable>();
    return table->entries;
}

Text IcuUtf16ToGbk(const std::u16string& text)
{
    UConverter* conv = ThreadConverter();
    if (text.empty() || !conv)
        return {};
    // A copy, so units that would become control bytes can be turned into '?' without touching the
    // caller's text.
    std::u16string source = text;
    for (char16_t& unit : source)
        if (MapsToControlByte(unit))
            unit = u'?';
    UErrorCode err = U_ZERO_ERROR;
    const auto* src = reinterpret_cast<const UChar*>(source.data());
    // Preflight: with no buffer ICU reports the needed size along with U_BUFFER_OVERFLOW_ERROR,
    // which is expected here. Any other failure yields empty text.
    int32_t needed = ucnv_fromUChars(conv, nullptr, 0, src, int32_t(source.size()), &err);
    if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err))
        return {};
    Text out(size_t(needed), '\0');
    err = U_ZERO_ERROR;
    ucnv_fromUChars(conv, out.data(), needed, src, int32_t(source.size()), &err);
    if (U_FAILURE(err))
        return {};
    return out;
}

std::u16string IcuGbkToUtf16(const Text& text)
{
    UConverter* conv = ThreadConverter();
    if (text.empty() || !conv)
        return {};
    // Stop-on-error would end the conversion at the first bad byte; substitute here.
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &err);
    // Room for one unit per input byte, plus one for the terminator ICU writes.
    std::u16string out(text.size() + 1, u'\0');
    err = U_ZERO_ERROR;
    int32_t n = ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), text.data(),
                              int32_t(text.size()), &err);
    UErrorCode restore = U_ZERO_ERROR;
    // Restored even when the conversion failed, because the table builders rely on the stop
    // callback of this same converter.
    ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &restore);
    if (U_FAILURE(err))
        return {};
    out.resize(size_t(n));
    return out;
}

std::u16string IcuUtf8ToUtf16(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    UErrorCode err = U_ZERO_ERROR;
    int32_t needed = 0;
    u_strFromUTF8WithSub(nullptr, 0, &needed, utf8.data(), int32_t(utf8.size()), 0xFFFD, nullptr, &err);
    std::u16string out(size_t(needed), u'\0');
    err = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), needed, &needed, utf8.data(), int32_t(utf8.size()),
                         0xFFFD, nullptr, &err);
    if (U_FAILURE(err))
        return {};
    return out;
}

std::string IcuUtf16ToUtf8(const std::u16string& text)
{
    if (text.empty())
        return {};
    const auto* src = reinterpret_cast<const UChar*>(text.data());
    UErrorCode err = U_ZERO_ERROR;
    int32_t needed = 0;
    u_strToUTF8WithSub(nullptr, 0, &needed, src, int32_t(text.size()), 0xFFFD, nullptr, &err);
    std::string out(size_t(needed), '\0');
    err = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), needed, &needed, src, int32_t(text.size()), 0xFFFD, nullptr, &err);
    if (U_FAILURE(err))
        return {};
    return out;
}

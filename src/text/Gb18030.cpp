/*
 * Converts between the program's GB18030 text and UTF-16 or UTF-8 by pairing ICU's gb18030
 * converter with lookup tables built from that converter. A per-thread converter backs IcuEncode
 * and IcuDecode; its callbacks write and read "?" and keep 0x80 as the euro sign. DecodeTable is
 * filled by decoding every one- and two-byte code and every BMP four-byte index through that
 * converter, and EncodeTable is then read off DecodeTable, so Decoder must exist before Encoder;
 * Encoder's constructor ensures this by calling it. Both tables are built once on first use and
 * only read afterwards, while characters beyond the BMP and all UTF-8 work go through ICU on every
 * call.
 */
#include "text/Gb18030.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <memory>

namespace {

constexpr char16_t kEuro = 0x20AC;
// Four-byte sequences whose linear index lies below this one stand for BMP
// characters (81 30 81 30 .. 84 31 A4 39).
constexpr uint32_t kBmpFourByteCount = 39420;

// A lone surrogate is the only thing GB18030 cannot write.
void WriteQuestionMark(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t, UChar32,
                       UConverterCallbackReason reason, UErrorCode* err)
{
    // Other reasons, such as the converter being reset or closed, pass through untouched; only a
    // character that cannot be written is replaced, and clearing the error lets conversion go on
    // after the replacement.
    if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR)
        return;
    *err = U_ZERO_ERROR;
    ucnv_cbFromUWriteBytes(args, "?", 1, 0, err);
}

// Malformed bytes read as "?", except the single byte 0x80: code page 936's
// euro sign.
void ReadQuestionMark(const void*, UConverterToUnicodeArgs* args, const char* codeUnits, int32_t length,
                      UConverterCallbackReason reason, UErrorCode* err)
{
    if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR)
        return;
    *err = U_ZERO_ERROR;
    // Only a one-byte malformed sequence that is exactly 0x80 becomes the euro sign; any other
    // malformed sequence is one "?".
    const UChar unit = (length == 1 && static_cast<unsigned char>(codeUnits[0]) == 0x80) ? kEuro : u'?';
    ucnv_cbToUWriteUChars(args, &unit, 1, 0, err);
}

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

UConverter* OpenGb18030()
{
    UErrorCode err = U_ZERO_ERROR;
    UConverter* conv = ucnv_open("gb18030", &err);
    // When opening fails the thread keeps a null converter, and IcuEncode and IcuDecode then
    // return empty text instead of converting.
    if (U_FAILURE(err) || !conv)
        return nullptr;
    ucnv_setFromUCallBack(conv, WriteQuestionMark, nullptr, nullptr, nullptr, &err);
    ucnv_setToUCallBack(conv, ReadQuestionMark, nullptr, nullptr, nullptr, &err);
    return conv;
}

// ICU converters hold conversion state and may not be shared between threads.
UConverter* ThreadConverter()
{
    // Opened on a thread's first call and closed by ConverterCloser when that thread ends.
    thread_local std::unique_ptr<UConverter, ConverterCloser> conv(OpenGb18030());
    return conv.get();
}

Text IcuEncode(const char16_t* units, size_t n)
{
    UConverter* conv = ThreadConverter();
    if (n == 0 || !conv)
        return {};
    ucnv_resetFromUnicode(conv);
    UErrorCode err = U_ZERO_ERROR;
    const auto* src = reinterpret_cast<const UChar*>(units);
    // The first call has no buffer and only measures: ICU reports U_BUFFER_OVERFLOW_ERROR with the
    // byte count, which is expected here and not a failure; the second call fills exactly that
    // many bytes.
    int32_t needed = ucnv_fromUChars(conv, nullptr, 0, src, int32_t(n), &err);
    if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err))
        return {};
    Text out(size_t(needed), '\0');
    err = U_ZERO_ERROR;
    ucnv_fromUChars(conv, out.data(), needed, src, int32_t(n), &err);
    return U_FAILURE(err) ? Text() : out;
}

std::u16string IcuDecode(const char* bytes, size_t n)
{
    UConverter* conv = ThreadConverter();
    if (n == 0 || !conv)
        return {};
    ucnv_resetToUnicode(conv);
    // One unit per input byte plus one is enough: a one- or two-byte character gives one unit, a
    // four-byte one at most a surrogate pair, and the extra unit takes ICU's terminating zero,
    // which the resize below drops.
    std::u16string out(n + 1, u'\0');
    UErrorCode err = U_ZERO_ERROR;
    int32_t length =
        ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), bytes, int32_t(n), &err);
    if (U_FAILURE(err))
        return u"?";
    out.resize(size_t(length));
    return out;
}

// The four bytes of linear index `index` (81 30 81 30 is index 0).
void FourByteOfIndex(uint32_t index, unsigned char out[4])
{
    // Mixed-radix digits, lowest first: the last byte takes 10 values, the third 126 and the
    // second 10. Index 10 gives 81 30 82 30, and index 1260 gives 81 31 81 30.
    out[3] = static_cast<unsigned char>(0x30 + index % 10);
    index /= 10;
    out[2] = static_cast<unsigned char>(0x81 + index % 126);
    index /= 126;
    out[1] = static_cast<unsigned char>(0x30 + index % 10);
    out[0] = static_cast<unsigned char>(0x81 + index / 10);
}

uint32_t IndexOfFourByte(const unsigned char* s)
{
    // Inverse of FourByteOfIndex. The bytes are not range-checked, so the caller must have matched
    // IsFourByteSequence first, or else the subtractions wrap.
    return ((uint32_t(s[0] - 0x81) * 10 + uint32_t(s[1] - 0x30)) * 126 + uint32_t(s[2] - 0x81)) * 10 +
           uint32_t(s[3] - 0x30);
}

struct DecodeTable {
    char16_t entries[256 + 126 * 256];
    char16_t fourByte[kBmpFourByteCount];
    DecodeTable()
    {
        // Any result other than exactly one unit, such as a malformed pair that decodes to two
        // units, is stored as "?".
        auto decodeOne = [](const char* bytes, size_t length) -> char16_t {
            const std::u16string units = IcuDecode(bytes, length);
            return units.size() == 1 ? units[0] : u'?';
        };
        // Single bytes are set directly rather than decoded: ASCII maps to itself, 0x80 to the
        // euro sign, and every byte from 0x81 up, standing alone, to "?".
        for (int byte = 0; byte < 256; ++byte)
            entries[byte] = byte < 0x80 ? char16_t(byte) : byte == 0x80 ? kEuro : u'?';
        for (int lead = 0x81; lead <= 0xFE; ++lead)
            for (int trail = 0; trail < 256; ++trail) {
                const char pair[2] = {char(lead), char(trail)};
                entries[256 + (lead - 0x81) * 256 + trail] = decodeOne(pair, 2);
            }
        // Every BMP four-byte index is decoded once here, so FourByteCharacter reads this array
        // instead of asking ICU.
        for (uint32_t index = 0; index < kBmpFourByteCount; ++index) {
            unsigned char bytes[4];
            FourByteOfIndex(index, bytes);
            fourByte[index] = decodeOne(reinterpret_cast<const char*>(bytes), 4);
        }
    }
};

const DecodeTable& Decoder()
{
    // A function-local static is initialised once even when the first calls are concurrent; that
    // first call pays for decoding every code through ICU.
    static const std::unique_ptr<DecodeTable> table = std::make_unique<DecodeTable>();
    return *table;
}

// The way back, read off the decode table: every unit the decoder gives for
// a two-byte sequence or a four-byte one of the BMP is written as that
// sequence. GB18030 maps each unit but the surrogates to one sequence, so
// this is what the converter writes unit by unit, for a fraction of the time
// (the decode table is wanted anyway by the first page read).
struct EncodeTable {
    uint16_t entries[0x10000];
    uint32_t fourByte[0x10000];  // the sequence, first byte highest, where entries holds the mark
    EncodeTable()
    {
        // ASCII maps to itself and every other unit starts as "?", which also marks a unit that
        // has no sequence yet.
        for (uint32_t unit = 0; unit < 0x10000; ++unit) {
            fourByte[unit] = 0;
            entries[unit] = unit < 0x80 ? uint16_t(unit) : uint16_t('?');
        }
        const DecodeTable& decoder = Decoder();
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0; trail < 256; ++trail) {
                const char16_t unit = decoder.entries[256 + (lead - 0x81) * 256 + trail];
                // When several pairs decode to the same unit, the first in ascending lead and
                // trail order wins; pairs that decoded to "?" fall under the 0x80 bound and are
                // skipped.
                if (unit >= 0x80 && entries[unit] == '?')
                    entries[unit] = uint16_t(lead << 8 | trail);
            }
        }
        for (uint32_t index = 0; index < kBmpFourByteCount; ++index) {
            const char16_t unit = decoder.fourByte[index];
            // Four-byte sequences are used only for units no pair gave; surrogates never come out
            // of the decode table and so stay "?".
            if (unit < 0x80 || entries[unit] != '?')
                continue;
            unsigned char bytes[4];
            FourByteOfIndex(index, bytes);
            entries[unit] = kFourByteMark;
            fourByte[unit] = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
        }
        // Code page 936's euro sign, one byte.
        entries[kEuro] = 0x80;
        // The euro's entry overrides whatever pair the loop gave it, and its four-byte slot is
        // cleared because it now has a one-byte form.
        fourByte[kEuro] = 0;
    }
};

const EncodeTable& Encoder()
{
    static const std::unique_ptr<EncodeTable> table = std::make_unique<EncodeTable>();
    return *table;
}

}  // namespace

const uint16_t* TextEncodeTable()
{
    // The array lasts for the program's lifetime; the first call builds both tables.
    return Encoder().entries;
}

const char16_t* TextDecodeTable()
{
    return Decoder().entries;
}

void FourByteSequence(char32_t codePoint, unsigned char out[4])
{
    if (codePoint < 0x10000) {
        // A BMP code point's packed sequence is split high byte first; a code point with a shorter
        // form keeps 0 in its slot and so yields four zero bytes.
        const uint32_t bytes = Encoder().fourByte[codePoint];
        out[0] = static_cast<unsigned char>(bytes >> 24);
        out[1] = static_cast<unsigned char>(bytes >> 16);
        out[2] = static_cast<unsigned char>(bytes >> 8);
        out[3] = static_cast<unsigned char>(bytes);
        return;
    }
    // Beyond the BMP the surrogate pair goes through ICU, and any of the four bytes that do not
    // come back are written as "?".
    const char16_t pair[2] = {char16_t(U16_LEAD(codePoint)), char16_t(U16_TRAIL(codePoint))};
    const Text bytes = IcuEncode(pair, 2);
    for (size_t i = 0; i < 4; ++i)
        out[i] = i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : '?';
}

char32_t FourByteCharacter(const unsigned char* s)
{
    const uint32_t index = IndexOfFourByte(s);
    // Indexes past the BMP range go to ICU, and only a proper surrogate pair or a single
    // non-surrogate unit is accepted as a character.
    if (index < kBmpFourByteCount)
        return Decoder().fourByte[index];
    const std::u16string units = IcuDecode(reinterpret_cast<const char*>(s), 4);
    if (units.size() == 2 && U16_IS_LEAD(units[0]) && U16_IS_TRAIL(units[1]))
        return U16_GET_SUPPLEMENTARY(units[0], units[1]);
    return units.size() == 1 && !U16_IS_SURROGATE(units[0]) ? units[0] : u'?';
}

Text IcuUtf16ToGbk(const std::u16string& text)
{
    // ICU writes the euro sign as A2 E3; the program keeps code page 936's byte.
    Text out;
    size_t from = 0;
    // The text is split at each euro sign: runs between them go through ICU and each euro is
    // written as 0x80. For u"a€b" the loop encodes "a", writes 80, then encodes "b" with euro set
    // to the size; the "<=" lets a final empty run end the loop after a trailing euro.
    while (from <= text.size()) {
        size_t euro = text.find(kEuro, from);
        if (euro == std::u16string::npos)
            euro = text.size();
        out += IcuEncode(text.data() + from, euro - from);
        if (euro < text.size())
            out += '\x80';
        from = euro + 1;
    }
    return out;
}

std::u16string IcuGbkToUtf16(const Text& text)
{
    return IcuDecode(text.data(), text.size());
}

std::u16string IcuUtf8ToUtf16(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    UErrorCode err = U_ZERO_ERROR;
    int32_t needed = 0;
    // The first call measures the units and the second converts them; malformed UTF-8 becomes
    // U+FFFD instead of failing.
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
    // Same two-pass pattern; a lone surrogate becomes U+FFFD.
    u_strToUTF8WithSub(nullptr, 0, &needed, src, int32_t(text.size()), 0xFFFD, nullptr, &err);
    std::string out(size_t(needed), '\0');
    err = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), needed, &needed, src, int32_t(text.size()), 0xFFFD, nullptr, &err);
    if (U_FAILURE(err))
        return {};
    return out;
}

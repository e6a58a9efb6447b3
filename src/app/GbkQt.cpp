/*
 * Converts between the program's GBK-family byte text and Qt strings by way of UTF-16, and turns
 * UTF-8 source literals into program text.
 */
#include "app/GbkQt.h"

#include "text/Encodings.h"

QString ToQString(const Text& text)
{
    const std::u16string wide = GbkToUtf16(text);
    return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

Text FromQString(const QString& text)
{
    return Utf16ToGbk(
        std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())));
}

Text Gbk(const char* utf8)
{
    return Utf8ToGbk(utf8);
}

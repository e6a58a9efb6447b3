#include "cli/CliTable.h"

#include "text/Encodings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cstdio>

namespace {

std::string HexEscape(unsigned char byte)
{
    static const char kDigits[] = "0123456789abcdef";
    return {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 0xF]};
}

// A C1 control (U+0080 to U+009F) in UTF-8 starts at `i`: a terminal may read
// U+009B as the start of an escape sequence.
bool IsC1At(const std::string& text, size_t i)
{
    return static_cast<unsigned char>(text[i]) == 0xC2 && i + 1 < text.size() &&
           static_cast<unsigned char>(text[i + 1]) >= 0x80 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
}

// Qt's JSON escapes C0 but writes DEL and C1 raw; in compact JSON they stand
// only inside strings, where \u007f and \u0080 to \u009f mean the same.
std::string JsonWithoutRawControls(const std::string& json)
{
    std::string out;
    out.reserve(json.size());
    for (size_t i = 0; i < json.size(); ++i) {
        if (json[i] == '\x7F') {
            out += "\\u007f";
        } else if (IsC1At(json, i)) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(json[i + 1]));
            out += escape;
            ++i;
        } else {
            out += json[i];
        }
    }
    return out;
}

}  // namespace

CliTable::CliTable(std::ostream& out, bool json, std::vector<std::string> columns)
    : out_(out), json_(json), columns_(std::move(columns))
{
}

void CliTable::header()
{
    if (headerDone_ || json_)
        return;
    headerDone_ = true;
    for (size_t i = 0; i < columns_.size(); ++i)
        out_ << (i ? "\t" : "") << columns_[i];
    out_ << '\n';
}

void CliTable::row(const std::vector<Text>& cells)
{
    std::vector<std::string> utf8;
    utf8.reserve(cells.size());
    for (const Text& cell : cells)
        utf8.push_back(GbkToUtf8(cell));
    utf8Row(utf8);
}

void CliTable::utf8Row(const std::vector<std::string>& cells)
{
    header();
    ++rows_;
    if (json_) {
        QJsonObject object;
        for (size_t i = 0; i < columns_.size(); ++i) {
            const std::string cell = i < cells.size() ? cells[i] : std::string();
            object.insert(QString::fromStdString(columns_[i]), QString::fromStdString(cell));
        }
        out_ << JsonWithoutRawControls(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString()) << '\n';
        return;
    }
    for (size_t i = 0; i < columns_.size(); ++i) {
        const std::string cell = i < cells.size() ? cells[i] : std::string();
        out_ << (i ? "\t" : "") << TsvEscape(cell);
    }
    out_ << '\n';
}

void CliTable::finish()
{
    header();
    out_.flush();
}

std::string TsvEscape(const std::string& value)
{
    std::string escaped;
    escaped.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\t': escaped += "\\t"; break;
        case '\n': escaped += "\\n"; break;
        case '\r': escaped += "\\r"; break;
        case '\\': escaped += "\\\\"; break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                escaped += HexEscape(byte);
            } else if (IsC1At(value, i)) {
                escaped += HexEscape(byte) + HexEscape(static_cast<unsigned char>(value[i + 1]));
                ++i;
            } else {
                escaped += c;
            }
        }
    }
    return escaped;
}

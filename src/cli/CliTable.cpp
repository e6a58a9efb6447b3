/*
 * Writes command results as tab-separated lines under a header or as compact JSON Lines, escaping
 * text so no control character reaches a terminal raw. A CliCell carries UTF-8 text and a flag
 * marking it numeric. CliTable pairs cells with its columns by position, filling missing ones with
 * an empty TSV field or JSON null. The header is written lazily by the first row or by finish().
 * The progress line is cleared before each write to the output.
 */
#include "cli/CliTable.h"

#include "text/Encodings.h"

#include "cli/CliProgress.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

std::string HexEscape(unsigned char byte)
{
    static const char kDigits[] = "0123456789abcdef";
    // Two lowercase hex digits: 0x1B gives \x1b.
    return {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 0xF]};
}

// A C1 control (U+0080 to U+009F) in UTF-8 starts at `i`: a terminal may read
// U+009B as the start of an escape sequence.
bool IsC1At(const std::string& text, size_t i)
{
    // The second byte is read only after the bounds check, so a lone 0xC2 at the end is not taken
    // for a C1 character.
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

// The decimal number a text starts with ("8.1", "1532", "1532次"), as the
// text of a JSON number; empty when it starts with none.
std::string LeadingNumber(const std::string& text)
{
    size_t end = 0;
    // At most 15 whole digits and 6 fraction digits: "1532" gives "1532", "8.1" gives "8.1", and
    // "8." gives "8", because a dot counts only with a digit after it.
    while (end < text.size() && end < 15 && text[end] >= '0' && text[end] <= '9')
        ++end;
    // Text that starts with no digit, such as ".5" or "n/a", has no number.
    if (end == 0)
        return {};
    if (end + 1 < text.size() && text[end] == '.' && text[end + 1] >= '0' && text[end + 1] <= '9') {
        const size_t whole = end++;
        while (end < text.size() && end - whole <= 6 && text[end] >= '0' && text[end] <= '9')
            ++end;
    }
    return text.substr(0, end);
}

}  // namespace

CliCell CliCell::text(const Text& gbk)
{
    return {GbkToUtf8(gbk), false};
}

CliCell CliCell::utf8Text(std::string utf8)
{
    return {std::move(utf8), false};
}

CliCell CliCell::numberText(const Text& gbk)
{
    return {GbkToUtf8(gbk), true};
}

CliCell CliCell::count(long long value)
{
    return {std::to_string(value), true};
}

QJsonValue CliJsonValue(const CliCell& cell)
{
    if (cell.number) {
        // "8.1" becomes the JSON number 8.1, and a cell with no leading digits becomes null rather
        // than a string.
        const std::string number = LeadingNumber(cell.utf8);
        if (number.empty())
            return QJsonValue(QJsonValue::Null);
        return std::strtod(number.c_str(), nullptr);
    }
    // Empty text is written as null, not as an empty string.
    if (cell.utf8.empty())
        return QJsonValue(QJsonValue::Null);
    return QString::fromStdString(cell.utf8);
}

std::string CliJsonLine(const QJsonObject& object)
{
    return JsonWithoutRawControls(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString());
}

CliTable::CliTable(std::ostream& out, bool json, std::vector<std::string> columns, CliProgress* progress)
    : out_(out), json_(json), columns_(std::move(columns)), progress_(progress)
{
}

void CliTable::header()
{
    // JSON Lines name every field in each object, so they get no header; headerDone_ keeps the TSV
    // header to one line.
    if (headerDone_ || json_)
        return;
    headerDone_ = true;
    if (progress_)
        progress_->clear();
    for (size_t i = 0; i < columns_.size(); ++i)
        out_ << (i ? "\t" : "") << columns_[i];
    out_ << '\n';
}

void CliTable::row(const std::vector<Text>& cells)
{
    std::vector<CliCell> typed;
    typed.reserve(cells.size());
    for (const Text& cell : cells)
        typed.push_back(CliCell::text(cell));
    cellRow(typed);
}

void CliTable::utf8Row(const std::vector<std::string>& cells)
{
    std::vector<CliCell> typed;
    typed.reserve(cells.size());
    for (const std::string& cell : cells)
        typed.push_back(CliCell::utf8Text(cell));
    cellRow(typed);
}

void CliTable::cellRow(const std::vector<CliCell>& cells)
{
    header();
    if (progress_)
        progress_->clear();
    // Counted before writing, so rows() already includes this row for any later caller.
    ++rows_;
    if (json_) {
        QJsonObject object;
        // The columns drive the loop: cells beyond them are dropped, and missing ones become null.
        for (size_t i = 0; i < columns_.size(); ++i)
            object.insert(QString::fromStdString(columns_[i]),
                          i < cells.size() ? CliJsonValue(cells[i]) : QJsonValue(QJsonValue::Null));
        out_ << CliJsonLine(object) << '\n';
        return;
    }
    for (size_t i = 0; i < columns_.size(); ++i)
        out_ << (i ? "\t" : "") << (i < cells.size() ? TsvEscape(cells[i].utf8) : std::string());
    out_ << '\n';
}

void CliTable::finish()
{
    // Calling header() here gives a header-only TSV when no row came.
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
        // Tab, newline and carriage return get short escapes, and the backslash is doubled so
        // every escape reads back unambiguously. Other C0 controls and DEL become \xHH. A C1
        // character's two UTF-8 bytes become \xc2\xHH, so U+009B gives \xc2\x9b.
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

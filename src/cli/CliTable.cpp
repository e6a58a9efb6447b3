#include "cli/CliTable.h"

#include "web/Encodings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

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
    header();
    ++rows_;
    if (json_) {
        QJsonObject object;
        for (size_t i = 0; i < columns_.size(); ++i) {
            const Text cell = i < cells.size() ? cells[i] : Text();
            object.insert(QString::fromStdString(columns_[i]), QString::fromStdString(GbkToUtf8(cell)));
        }
        out_ << QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() << '\n';
        return;
    }
    for (size_t i = 0; i < columns_.size(); ++i) {
        const Text cell = i < cells.size() ? cells[i] : Text();
        out_ << (i ? "\t" : "") << TsvEscape(GbkToUtf8(cell));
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
    for (char c : value) {
        switch (c) {
        case '\t': escaped += "\\t"; break;
        case '\n': escaped += "\\n"; break;
        case '\r': escaped += "\\r"; break;
        case '\\': escaped += "\\\\"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

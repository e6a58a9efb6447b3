// What velmora-cli prints: tables of rows, as tab-separated values under a
// header line, or as JSON Lines (one object a row, keys as the header names).
// Site texts arrive as GBK and leave as UTF-8. Nothing a site sends reaches
// the terminal as a control: in TSV a tab, line break or backslash inside a
// value is written \t, \n, \r or \\ so that each row stays one line, and
// every other control character (C0, DEL, and C1 as its UTF-8 bytes) as \xHH
// per byte; JSON escapes them as \uXXXX.
//
// In JSON a number column (a rating, a count, a size) is a JSON number, read
// from the leading decimal number of its text, and an empty value or a number
// column without a number is null; TSV prints every value as its text.
#pragma once

#include "text/Text.h"

#include <QJsonObject>

#include <ostream>
#include <string>
#include <vector>

class CliProgress;

// One value of a row: its UTF-8 text, and whether JSON reads it as a number.
struct CliCell {
    std::string utf8;
    bool number = false;

    static CliCell text(const Text& gbk);
    static CliCell utf8Text(std::string utf8);
    static CliCell numberText(const Text& gbk);  // a site's "8.1", "1532"
    static CliCell count(long long value);
};

class CliTable {
public:
    // `progress`, when given, is cleared before each line this table writes.
    CliTable(std::ostream& out, bool json, std::vector<std::string> columns, CliProgress* progress = nullptr);

    // One row, a GBK text per column (missing ones print empty). The header
    // line goes out before the first row, or with finish() for a table
    // without rows.
    void row(const std::vector<Text>& cells);
    // The same with UTF-8 cells, or bytes printed as they are (a file name
    // as the user gave it; in JSON, which is UTF-8, a byte that is no UTF-8
    // reads as U+FFFD).
    void utf8Row(const std::vector<std::string>& cells);
    void cellRow(const std::vector<CliCell>& cells);
    void finish();
    int rows() const { return rows_; }

private:
    void header();

    std::ostream& out_;
    bool json_;
    std::vector<std::string> columns_;
    CliProgress* progress_;
    bool headerDone_ = false;
    int rows_ = 0;
};

// The TSV form of one value (UTF-8 in, UTF-8 out).
std::string TsvEscape(const std::string& value);

// A cell's JSON value: its number, its text, or null when empty.
QJsonValue CliJsonValue(const CliCell& cell);

// One compact JSON line (without its line end) with every control escaped.
std::string CliJsonLine(const QJsonObject& object);

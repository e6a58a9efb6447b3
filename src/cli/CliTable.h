// What velmora-cli prints: tables of rows, as tab-separated values under a
// header line, or as JSON Lines (one object a row, keys as the header names).
// Site texts arrive as GBK and leave as UTF-8. Nothing a site sends reaches
// the terminal as a control: in TSV a tab, line break or backslash inside a
// value is written \t, \n, \r or \\ so that each row stays one line, and
// every other control character (C0, DEL, and C1 as its UTF-8 bytes) as \xHH
// per byte; JSON escapes them as \uXXXX.
#pragma once

#include "text/Text.h"

#include <ostream>
#include <string>
#include <vector>

class CliTable {
public:
    CliTable(std::ostream& out, bool json, std::vector<std::string> columns);

    // One row, a GBK text per column (missing ones print empty). The header
    // line goes out before the first row, or with finish() for a table
    // without rows.
    void row(const std::vector<Text>& cells);
    // The same with UTF-8 cells, or bytes printed as they are (a file name
    // as the user gave it; in JSON, which is UTF-8, a byte that is no UTF-8
    // reads as U+FFFD).
    void utf8Row(const std::vector<std::string>& cells);
    void finish();
    int rows() const { return rows_; }

private:
    void header();

    std::ostream& out_;
    bool json_;
    std::vector<std::string> columns_;
    bool headerDone_ = false;
    int rows_ = 0;
};

// The TSV form of one value (UTF-8 in, UTF-8 out).
std::string TsvEscape(const std::string& value);

// What velmora-cli prints: tables of rows, as tab-separated values under a
// header line, or as JSON Lines (one object a row, keys as the header names).
// Every text arrives as GBK and leaves as UTF-8. In TSV a tab, line break or
// backslash inside a value is written \t, \n, \r or \\ so that each row stays
// one line.
#pragma once

#include "web/Text.h"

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

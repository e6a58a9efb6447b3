// Running velmora-cli in-process for tests, and reading its TSV back.
#pragma once

#include "cli/Cli.h"

#include <sstream>
#include <string>
#include <vector>

struct CliResult {
    int status = -1;
    std::string out, err;
};

inline CliResult RunCliWith(const std::vector<std::string>& args)
{
    QStringList arguments{QStringLiteral("velmora-cli")};
    for (const auto& a : args)
        arguments << QString::fromStdString(a);
    std::ostringstream out, err;
    CliResult result;
    result.status = RunCli(arguments, out, err, false);
    result.out = out.str();
    result.err = err.str();
    return result;
}

// A TSV table read back: the header's names and each row's values, with the
// escapes undone.
struct Tsv {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
};

inline std::vector<std::string> SplitTsvLine(const std::string& line)
{
    std::vector<std::string> cells(1);
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\t') {
            cells.emplace_back();
        } else if (line[i] == '\\' && i + 1 < line.size()) {
            const char e = line[++i];
            cells.back() += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
        } else {
            cells.back() += line[i];
        }
    }
    return cells;
}

inline Tsv ParseTsv(const std::string& text)
{
    Tsv tsv;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (tsv.header.empty())
            tsv.header = SplitTsvLine(line);
        else
            tsv.rows.push_back(SplitTsvLine(line));
    }
    return tsv;
}

inline std::vector<std::vector<std::string>> TsvRows(const std::string& text)
{
    return ParseTsv(text).rows;
}

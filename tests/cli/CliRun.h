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

// `args` are the words after the program's name, bytes as a shell passes them.
inline CliResult RunCliWith(const std::vector<std::string>& args, const CliTerminal& terminal = {})
{
    std::vector<std::string> arguments{"velmora-cli"};
    arguments.insert(arguments.end(), args.begin(), args.end());
    std::ostringstream out, err;
    CliResult result;
    result.status = RunCli(arguments, out, err, terminal);
    result.out = out.str();
    result.err = err.str();
    return result;
}

// A TSV table read back: the header's names and each row's values, with the
// escapes undone (\t, \n, \r, \\ and \xHH).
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
        } else if (line[i] == '\\' && line.compare(i, 2, "\\x") == 0 && i + 3 < line.size()) {
            cells.back() += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
            i += 3;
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

// Reading a report list's cells in tests, as UTF-8 strings.
#pragma once

#include "app/lists/ReportList.h"
#include "text/Encodings.h"

#include <string>
#include <vector>

using Rows = std::vector<std::vector<std::string>>;

// Every row of `list`, the given columns in order.
inline Rows ListRows(const ReportList* list, const std::vector<int>& columns)
{
    Rows rows;
    for (int r = 0; r < list->rowCount(); ++r) {
        std::vector<std::string> row;
        for (int c : columns)
            row.push_back(GbkToUtf8(list->cell(r, c)));
        rows.push_back(row);
    }
    return rows;
}

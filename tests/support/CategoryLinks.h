// Test fixtures: the catalogue's category links as a detail page writes them
// after a field name, e.g. 主演:<a title="甲" target="_blank" href="/category.php?cast=甲">甲</a> / …
#pragma once

#include <string>
#include <vector>

inline std::string CategoryLinks(const std::string& field, const std::vector<std::string>& names)
{
    std::string line;
    for (const auto& n : names) {
        if (!line.empty())
            line += " / ";
        line += "<a title=\"" + n + "\" target=\"_blank\" href=\"/category.php?" + field + "=" + n + "\">" + n + "</a>";
    }
    return line;
}
